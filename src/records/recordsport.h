#pragma once

// What saving and reopening tests share with the rest of the program: the
// saved-test state, the result storage of the evaluation, the history window
// and the main window's effects, each with a stand-in for tests.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace strevant::records {

// The shared texts of saved and reopened tests.
struct TestFileState {
    // After a save: the new stamp alone, without ",". After the history
    // window's OK: the chosen stamps in list order, each followed by ",". A
    // run start sets it to "".
    QString SaveStampList;
    // TestDate of the batch last chosen in the history window.
    QString CurrentTestDate;
};

// The two header fields of the special report that a reopening writes: the
// test speed (in front of "mm/min") and the reference standard.
class SpecialReportFields {
public:
    virtual ~SpecialReportFields() = default;
    virtual void setField276(const QString& text) = 0;
    virtual void setField279(const QString& text) = 0;
};

// Keeps the two texts.
class SpecialReportFieldsStandIn : public SpecialReportFields {
public:
    SpecialReportFieldsStandIn() = default;
    SpecialReportFieldsStandIn(QString speed, QString standard)
        : Field276(std::move(speed)), Field279(std::move(standard))
    {
    }
    void setField276(const QString& text) override { Field276 = text; }
    void setField279(const QString& text) override { Field279 = text; }

    QString Field276;
    QString Field279;
};

// One row of the result list listvResult: Text, SubItems[1] .. SubItems[5]
// (SubItems[0] is not used) and the image key of its icon ("Split" for the
// heading row of a reopened test, "result" for a stored result).
struct ResultListRow {
    QString Text;
    std::array<QString, 6> SubItems;
    QString image;

    friend bool operator==(const ResultListRow&, const ResultListRow&) = default;
};

// What the save asks of the result evaluation: SaveTextinfo, which runs
// SaveFormualResule itself. It reads the stamp of the test from
// TestFileState::SaveStampList, which the save sets first.
class TestResultStorage {
public:
    virtual ~TestResultStorage() = default;

    // Adds the TestData row of the test saved under SaveStampList (the stamp
    // alone, 14 digits: its savepath), with averpr and breakpr in N, then
    // evaluates the selected results into ReportTable rows whose TestNo is
    // that stamp and into the result list. Called once per saved test, after
    // the curve file is written and the sample store cut at the break
    // sample. Reports its own failures, except one that keeps the rows from
    // being stored whole: then none of them is stored and it throws
    // VbException for the save to report.
    virtual void SaveTextinfo(float averpr, float breakpr) = 0;
};

// Records the calls, with SaveStampList as it stood then; onSave runs inside
// each call (and may throw, as a failed store does).
class TestResultStorageStandIn : public TestResultStorage {
public:
    struct Call {
        QString SaveStampList;
        float averpr = 0;
        float breakpr = 0;
    };

    explicit TestResultStorageStandIn(const TestFileState& files) : files_(files) {}

    void SaveTextinfo(float averpr, float breakpr) override
    {
        calls.push_back({files_.SaveStampList, averpr, breakpr});
        if (onSave) {
            onSave();
        }
    }

    std::vector<Call> calls;
    std::function<void()> onSave;

private:
    const TestFileState& files_;
};

// The history window frmHistory as the reopening uses it.
class HistoryWindow {
public:
    virtual ~HistoryWindow() = default;

    // Shows the window modally and returns once it has closed. OK with a
    // choice sets SaveStampList, CurrentStuffId, CurrentTestName and
    // CurrentTestDate; Cancel and the close box set the cancel code (the
    // close box counts as Cancel).
    virtual void showModal() = 0;
    // QovListViewEnable: CancelCode after Cancel, otherwise 0.
    virtual qint16 QovListViewEnable() const = 0;
    virtual void setQovListViewEnable(qint16 value) = 0;

    static constexpr qint16 CancelCode = 8;
};

// Counts the showings; onShow plays the operator's part.
class HistoryWindowStandIn : public HistoryWindow {
public:
    void showModal() override
    {
        ++shown;
        if (onShow) {
            onShow(*this);
        }
    }
    qint16 QovListViewEnable() const override { return code; }
    void setQovListViewEnable(qint16 value) override { code = value; }

    int shown = 0;
    qint16 code = 0;
    std::function<void(HistoryWindowStandIn&)> onShow;
};

// What saving and reopening do to the main window frmMain.
class RecordsWindowPort {
public:
    virtual ~RecordsWindowPort() = default;

    // Chart.
    virtual qint16 stbPicshowTab() const = 0;                    // the current chart view
    virtual void ChkCYValue(qint16 IndexTab, bool SetModify) = 0; // refit the axes
    virtual float XShowMax() const = 0;
    virtual float YShowMax() const = 0;
    virtual void DrawText(float xNumData, float yNumData) = 0;   // axis numbers and titles
    virtual void setLastDrawnIndex(qint32 index) = 0;
    virtual void DrawLineGrid(qint16 TestType) = 0;
    // Mean force (N) between the chart's average markers.
    virtual float GetAverPower() = 0;
    // The average markers, their labels and the average button.
    virtual void ShowAverage(bool show) = 0;

    // Menus: the print and export group, and the print items for one or
    // several tests.
    virtual void PrinterEnable(bool ShowMenus) = 0;
    virtual void EnPrintf(bool OneTest) = 0;

    // Label7, the count of tests saved since the wizard's last batch.
    virtual void setCounterCaption(const QString& text) = 0;

    // Result list listvResult: drawing suspended (false) and resumed
    // (true), emptied, one row appended, striped (Cls_LvSB).
    virtual void setResultListUpdates(bool enabled) = 0;
    virtual void clearResultList() = 0;
    virtual void addResultRow(const ResultListRow& row) = 0;
    virtual void stripeResultList() = 0;
};

// Keeps what is set and records every call by name ("ChkCYValue(3,1)",
// "EnPrintf(1)", "addResultRow", ...).
class RecordsWindowStandIn : public RecordsWindowPort {
public:
    qint16 stbPicshowTab() const override { return tab; }
    void ChkCYValue(qint16 IndexTab, bool SetModify) override
    {
        calls << QStringLiteral("ChkCYValue(%1,%2)").arg(IndexTab).arg(int(SetModify));
    }
    float XShowMax() const override { return xShowMax; }
    float YShowMax() const override { return yShowMax; }
    void DrawText(float xNumData, float yNumData) override
    {
        calls << QStringLiteral("DrawText(%1,%2)").arg(xNumData).arg(yNumData);
    }
    void setLastDrawnIndex(qint32 index) override { calls << QStringLiteral("LastDrawnIndex=%1").arg(index); }
    void DrawLineGrid(qint16 TestType) override { calls << QStringLiteral("DrawLineGrid(%1)").arg(TestType); }
    float GetAverPower() override
    {
        calls << QStringLiteral("GetAverPower");
        return averPower;
    }
    void ShowAverage(bool show) override { calls << QStringLiteral("ShowAverage(%1)").arg(int(show)); }
    void PrinterEnable(bool ShowMenus) override
    {
        calls << QStringLiteral("PrinterEnable(%1)").arg(int(ShowMenus));
        printMenusShown = ShowMenus;
    }
    void EnPrintf(bool OneTest) override { calls << QStringLiteral("EnPrintf(%1)").arg(int(OneTest)); }
    void setCounterCaption(const QString& text) override { Label7 = text; }
    void setResultListUpdates(bool enabled) override
    {
        calls << QStringLiteral("setResultListUpdates(%1)").arg(int(enabled));
    }
    void clearResultList() override
    {
        calls << QStringLiteral("clearResultList");
        rows.clear();
    }
    void addResultRow(const ResultListRow& row) override
    {
        calls << QStringLiteral("addResultRow");
        rows.push_back(row);
    }
    void stripeResultList() override { calls << QStringLiteral("stripeResultList"); }

    qint16 tab = 0;
    float xShowMax = 0;
    float yShowMax = 0;
    float averPower = 0;
    bool printMenusShown = false;
    QString Label7 = QStringLiteral("0");
    std::vector<ResultListRow> rows;
    QStringList calls;
};

} // namespace strevant::records
