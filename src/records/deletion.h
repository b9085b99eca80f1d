#pragma once

// Deleting stored tests from the history window: one record, one batch
// without tests, and the purge of the whole history behind the access code.

#include <QString>
#include <QStringList>

#include <optional>

namespace strevant::platform {
class CommPort;
class ProgramFolder;
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {
class DbConnection;
class ModuData;
class ModuleSub;
} // namespace strevant::core

namespace strevant::records {

// The access code of the purge: a setting, never shown and never logged.
inline constexpr const char* PurgeCodeSection = "SysConfig";
inline constexpr const char* PurgeCodeKey = "PurgeCode";
inline constexpr const char* PurgeCodeDefault = "71803925";

// "SysConfig"/"PurgeCode", the default when absent.
QString purgeCode(const platform::SettingsStore& settings);

// The journal entry of a deletion: "Operate", "Delete Data:" + key.
inline constexpr const char* DeleteJournalType = "Operate";
QString deleteJournalAffair(const QString& key);

// Receive threshold of the data-frame mode, set again after the purge.
inline constexpr int DataFrameThreshold = 23;

// The serial receive of the main window's port, which the purge pauses.
class SerialReceive {
public:
    virtual ~SerialReceive() = default;
    // 0 drops the bytes received so far.
    virtual void setInBufferCount(int count) = 0;
    // Bytes per receive event; 0 stops the events.
    virtual void setRThreshold(int threshold) = 0;
};

// Over the program's port. A closed port has no bytes to drop, so emptying
// its buffer does nothing.
class CommPortReceive : public SerialReceive {
public:
    explicit CommPortReceive(platform::CommPort& port) : port_(port) {}
    void setInBufferCount(int count) override;
    void setRThreshold(int threshold) override;

private:
    platform::CommPort& port_;
};

// Records the calls ("InBufferCount=0", "RThreshold=23") and the threshold.
class SerialReceiveStandIn : public SerialReceive {
public:
    void setInBufferCount(int count) override { calls << QStringLiteral("InBufferCount=%1").arg(count); }
    void setRThreshold(int threshold) override
    {
        calls << QStringLiteral("RThreshold=%1").arg(threshold);
        RThreshold = threshold;
    }

    int RThreshold = DataFrameThreshold;
    QStringList calls;
};

// The information window frmOutInfo as the purge uses it.
class PurgeProgress {
public:
    virtual ~PurgeProgress() = default;
    // labinfo := text, and the window shown without waiting.
    virtual void showRunning(const QString& text) = 0;
    // labinfo := text; the window is not shown by this.
    virtual void setDone(const QString& text) = 0;
};

class PurgeProgressStandIn : public PurgeProgress {
public:
    void showRunning(const QString& text) override
    {
        labinfo = text;
        shown = true;
        calls << QStringLiteral("show:") + text;
    }
    void setDone(const QString& text) override
    {
        labinfo = text;
        calls << QStringLiteral("done:") + text;
    }

    QString labinfo;
    bool shown = false;
    QStringList calls;
};

// What the deletions work with; everything lives longer than they do.
struct DeletionBindings {
    core::DbConnection& db;
    core::ModuData& journal; // InOperateRec
    const core::ModuleSub& sub;
    platform::Prompts& prompts;
    const platform::SettingsStore& settings; // the purge code
    const platform::ProgramFolder& folder;   // the curve files in Data
    SerialReceive& receive;
};

// What a purge did.
struct PurgeResult {
    bool started = false; // the code matched: both lists are to be emptied
    QStringList purged;   // batch numbers deleted, in the order of the purge
    QStringList kept;     // batch numbers whose deletion failed and was undone
};

// The three deleting commands of the history window. Every statement binds
// its keys; a journal entry is written only for a deletion that succeeded.
class StoredTestDeletion {
public:
    explicit StoredTestDeletion(DeletionBindings bindings);

    // cmdDelHead: after "History"/"Ctr8" answered Yes, deletes the TestData
    // rows of the savepath (the curve file and ReportTable rows stay). True
    // when they were deleted: the list drops the row. Failures end in the
    // box "cmdDelHead_Click".
    bool cmdDelHead_Click(const QString& savepath);

    // cmdData: refused with "History"/"Ctr9" while the test list shows rows
    // or while any TestData row still carries the batch number; otherwise,
    // after "Ctr10" & number & "Ctr11" answered Yes, deletes the TestParm row.
    // No batch: error 91 in the box "cmdData_Click". True when deleted.
    bool cmdData_Click(const std::optional<QString>& batchNo, int shownRecords);

    // Command1: asks the access code in a masked box ("History"/"Ctr31");
    // anything but the exact code is refused with "History"/"Ctr30";
    // the code starts QovShowData.
    PurgeResult Command1_Click(PurgeProgress& progress);

    // The purge: receive paused, every batch by TestDate through purgeBatch,
    // the information window "Main"/"Ctr114" while it runs and "OK" after,
    // receive resumed with the threshold 23. Failures of the batch query end
    // in "system"/"DataErr " and the box "QovShowData"; nothing is deleted.
    PurgeResult QovShowData(PurgeProgress& progress);

    // One batch in one transaction: its TestData rows, then its TestParm row
    // (only once no TestData row carries its number). Only after the commit
    // are the curve files deleted (for savepaths of 14 digits only; a missing
    // file is passed over) and the journal entries written, the records'
    // newest first, then the batch's. A failure undoes the batch's deletions
    // and keeps it: false.
    bool purgeBatch(const QString& batchNo);

private:
    void showDataError() const;
    void journal(const QString& key) const;
    QString loadStr(const char* section, const char* key) const;

    DeletionBindings b_;
};

} // namespace strevant::records
