#pragma once

// Saving the run that has just ended: the cut at the break sample, the curve
// file, the test's rows and results, the redraw and the count of saves.

#include "records/recordsport.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace strevant::platform {
class ProgramFolder;
class Prompts;
} // namespace strevant::platform

namespace strevant::core {
class AlarmCentre;
class ModuleSub;
struct BatchState;
} // namespace strevant::core

namespace strevant::device {
struct RunState;
struct SampleStore;
} // namespace strevant::device

namespace strevant::results {
class CurveResults;
}

namespace strevant::records {

// What the save works with; everything lives longer than the save.
struct SaveBindings {
    const platform::ProgramFolder& folder;
    const core::ModuleSub& sub;
    platform::Prompts& prompts;
    core::AlarmCentre& alarms;
    const device::RunState& run;         // TestRunning
    device::SampleStore& store;          // Samples, SampleCount
    const results::CurveResults& curve;  // GetBreakPower, on the same store
    core::BatchState& batch;             // qovform1counter
    TestFileState& files;                // SaveStampList
    bool& DataSaved;
    TestResultStorage& results;
    RecordsWindowPort& window;
    // The present local time; empty: the system clock.
    std::function<QDateTime()> clock;
};

// The save command of the main window (File "保存", Ctrl+S, tool-strip
// button 2, F2 and the automatic save at the end of a run).
class SaveTest {
public:
    explicit SaveTest(SaveBindings bindings);

    // Saves the ended run once. Does nothing while a run is active, after
    // the run was saved, or while a save is still in progress (a modal box of
    // the result storage lets events in). Fewer than 3 samples raise the
    // alarm "Main"/"Ctr86" of kind 2. Otherwise the store is cut before the
    // break sample and records 0 .. N - 1 go to the curve file of a new
    // stamp, in the folder Data, which is created when missing. Only when the
    // file is complete do SampleCount, SaveStampList, the rows (SaveTextinfo),
    // DataSaved, the redraw and qovform1counter follow; a file that cannot be
    // written leaves all of them as they were, so that a retry saves the
    // same samples, and shows the error box "menuFileSave_Click". Rows that
    // cannot be stored whole do the same and remove the new file again.
    void menuFileSave_Click();

    // "yyyymmddhhmmss" of the time.
    static QString SaveStamp(const QDateTime& now);

private:
    void save();

    SaveBindings b_;
    bool saving_ = false;
};

} // namespace strevant::records
