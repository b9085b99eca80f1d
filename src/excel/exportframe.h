#pragma once

// The frame every workbook export runs in: the serial receive paused, an
// optional progress window, a template opened beside the program, the
// export's work on it, the result saved under "excel" and shown, one failure
// report, and the receive resumed on every way out.

#include "platform/vberrors.h"
#include "platform/workbook.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace strevant::platform {
class ProgramFolder;
class Prompts;
} // namespace strevant::platform

namespace strevant::core {
class AlarmCentre;
class ModuleSub;
} // namespace strevant::core

namespace strevant::device {
class ProgressView;
struct LinkState;
struct RunState;
} // namespace strevant::device

namespace strevant::records {
class SerialReceive;
}

namespace strevant::excel {

// Receive threshold after an export: one event per data frame.
inline constexpr int DataFrameThreshold = 23;
// After the special-report grid workbook.
inline constexpr int GridWorkbookThreshold = 10;

// One row of the frame's table.
struct ExportRow {
    QString templateName;          // "novix.xlsx", "novix1.xlsx", "max.xlsx", "hardware.xlsx", "read.xlsx", "write.xlsx"
    bool progressWindow = false;
    QString reopenSheet;           // sheet fetched after reopening ("Sheet2", "Sheet3", "Sheet1")
    bool screenUpdating = false;   // recorded only (nothing to set here)
    int resumeThreshold = DataFrameThreshold;
    bool saveAndReopen = true;     // false: the import's own tail (close unsaved, no save, no show)
};

// The frame's table, one row per export.
struct ExportRows {
    static ExportRow currentTest();     // novix.xlsx, progress, "Sheet2", 23
    static ExportRow specialGrid();     // novix1.xlsx, progress, "Sheet3", 10
    static ExportRow peakData();        // max.xlsx, "Sheet2", 23
    static ExportRow parameterSheet();  // hardware.xlsx, "Sheet1", 23
    static ExportRow parameterWords();  // read.xlsx, "Sheet1", 23
    static ExportRow parameterImport(); // write.xlsx, not saved nor reopened, 23
};

// The mouse pointer of the screen: 11 the hourglass, 0 the default.
class MousePointer {
public:
    static constexpr int Default = 0;
    static constexpr int Hourglass = 11;
    virtual ~MousePointer() = default;
    virtual void set(int pointer) = 0;
};

// Over the application's override cursor: the hourglass pushes one, the
// default pointer takes back the one it pushed.
class OverrideCursorPointer : public MousePointer {
public:
    ~OverrideCursorPointer() override;
    void set(int pointer) override;

private:
    bool pushed_ = false;
};

// Records the pointers set, in order.
class MousePointerStandIn : public MousePointer {
public:
    void set(int pointer) override
    {
        pointers << pointer;
        current = pointer;
    }
    QList<int> pointers;
    int current = Default;
};

// What the frame works with; everything lives longer than the frame.
struct FrameBindings {
    platform::Prompts& prompts;
    const core::ModuleSub& sub;
    const platform::ProgramFolder& folder; // the templates; results go to its "excel"
    core::AlarmCentre& alarm;
    // The main window's serial port: its receive, whether it is open, and
    // the link's mode (a parameter read runs while the port is open and no
    // data frames stream yet).
    records::SerialReceive& receive;
    std::function<bool()> portOpen;
    const device::LinkState& link;
    // A test run, a moving motor and a waiting return refuse every export.
    const device::RunState& run;
    device::ProgressView& progress;
    MousePointer& pointer;
    // The history window's test standard and test name of the batch last
    // clicked (QovAccessData05, QovAccessData03): Title and Subject.
    std::function<QString()> testStandard;
    std::function<QString()> testName;
};

// What an export's gates and work see while the frame runs.
class ExportRun {
public:
    ExportRun(const FrameBindings& b, const ExportRow& row);

    platform::xlsx::Workbook& workbook() { return workbook_; }   // opened from the template (may hold a deferred failure)
    platform::xlsx::Worksheet& sheet() { return sheet_; }        // its "Sheet1"
    void progress(int value, const QString& label);               // bar then label; no-op without a progress window
    QString programFolder() const;                                // the template folder
    QString excelFolder() const;                                  // programFolder()/excel (never created)
    platform::Prompts& prompts();

    // Extras for the exports.
    const ExportRow& row() const { return row_; }
    const core::ModuleSub& sub() const { return b_.sub; }
    // "excel/<name>.xlsx" and "excel/<name>.bmp" under the program folder.
    QString workbookPath(const QString& saveName) const;
    QString bitmapPath(const QString& saveName) const;
    // The path of the workbook the frame saved ("" before the save).
    const QString& savedPath() const { return savedPath_; }

private:
    friend class ExportFrame;

    const FrameBindings& b_;
    ExportRow row_;
    bool progressShown_ = false;
    int lastValue_ = -1;
    QString lastLabel_;
    platform::xlsx::Workbook workbook_;
    platform::xlsx::Worksheet sheet_;
    QString savedPath_;
};

// The gate of the exports of stored samples: the shown samples must be
// saved, else the "Main"/"Ctr80" box and false.
bool samplesSavedGate(ExportRun& run, bool DataSaved);

struct Export {
    ExportRow row;
    // The procedure's name for a failure of the frame's own tail.
    QString name;
    // Before the receive pause (peak data only): false ends, port untouched.
    std::function<bool(ExportRun&)> gatesBeforePause;
    // After the pause, before the progress window (frame step 2): false ends by the exit rule.
    std::function<bool(ExportRun&)> gates;
    // After the progress window is shown, before the pending-failure gate (current-test: DataSaved).
    std::function<bool(ExportRun&)> gatesAfterProgress;
    // Frame step 10: the export's work after arming; returns the save name (without extension).
    // Throws platform::VbException on the first failure (the frame reports it once).
    std::function<QString(ExportRun&)> work;
    // Runs on every way out after the work began (chart colours and tab back, etc.).
    std::function<void()> restore;
};

// How a run ended.
enum class ExportOutcome {
    Refused,   // a run, the motor or a return was busy: "Main"/"Ctr93"
    Gated,     // a gate of the export ended it
    PendingFailure, // "Main"/"Ctr81": a step before the template failed
    Failed,    // the failure report was shown
    Done,      // saved and shown (or, without save, the work finished)
};

class ExportFrame {
public:
    explicit ExportFrame(FrameBindings bindings);

    void run(const Export& e); // steps 1-14 and the exit rule

    // What the last run did, and the failure it reported.
    ExportOutcome lastOutcome() const { return outcome_; }
    const platform::VbError& lastFailure() const { return failure_; }

    // True while a test runs, the motor moves or a return waits.
    bool machineBusy() const;

    // The two boxes, then the alarm ("Main"/"Ctr85", CR, description; kind 3)
    // through the alarm centre's switches.
    void reportFailure(const platform::VbError& failure);

private:
    // The link's parameter read: the port open and no data frames yet. The
    // frame then leaves the receive alone, so the read's reply still comes.
    bool parameterReadRunning() const;
    void pause(std::optional<platform::VbError>& pending);
    void resume(const ExportRow& row, std::optional<platform::VbError>& pending);
    QString text(const char* section, const char* key) const;

    FrameBindings b_;
    ExportOutcome outcome_ = ExportOutcome::Done;
    platform::VbError failure_;
};

} // namespace strevant::excel
