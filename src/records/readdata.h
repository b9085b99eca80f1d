#pragma once

// Reopening stored tests: their curve files loaded one after another into the
// sample store (ReadData), the result list rebuilt from their stored results
// in the current units, and the state set so that the chart draws them one
// colour per test and the reports and exports work on them.

#include "records/recordsport.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace strevant::platform {
class ErrorScope;
class ProgramFolder;
class Prompts;
} // namespace strevant::platform

namespace strevant::core {
struct StoredTests;
class AlarmCentre;
class DbConnection;
class Lookups;
class ModuleSub;
class Recordset;
class Units;
struct SpecimenState;
struct UnitState;
} // namespace strevant::core

namespace strevant::device {
struct RunState;
struct SampleStore;
} // namespace strevant::device

namespace strevant::records {

// What the reopening works with; everything lives longer than it.
struct ReopenBindings {
    const platform::ProgramFolder& folder;
    const core::ModuleSub& sub;
    platform::Prompts& prompts;
    core::AlarmCentre& alarms;
    core::DbConnection& db;
    core::Lookups& lookups;          // ReadStuffInfo, Qovstardand, AddData
    core::Units& units;              // ChangeUnit, QovLenUnit, QovLenUnit01; ShowDot
    const core::UnitState& unitState; // ForceUnitFactor, LengthUnitFactor
    core::SpecimenState& specimen;   // CurrentStuffId; GaugeLength, SectionArea restored
    device::RunState& run;           // TestRunning; CurrentTime reset
    device::SampleStore& store;
    core::StoredTests& stored; // ShowingStoredTests, TestSampleEnd
    TestFileState& files;            // SaveStampList
    SpecialReportFields& vasko;
    bool& DataSaved;
    qint16& QovFileNumer;
    qint16& QovListViewCounter;
    HistoryWindow& history;
    RecordsWindowPort& window;
};

// The stored result row as reopening shows it, in the units of the moment.
struct DisplayUnits {
    QString force;  // ChangeUnit(0, 1): "Gf", "KGf", "N", "KN", "Lbf"
    QString area;   // QovLenUnit: "mm2", "cm2", "m2", "in2"
    QString length; // QovLenUnit01: "mm", "cm", "m", "in"
    float ForceUnitFactor = 0;
    float LengthUnitFactor = 0;
};

class Reopening {
public:
    explicit Reopening(ReopenBindings bindings);

    // File "打开文档" (Ctrl+O), System "历史文档", tool-strip button 5, F7.
    // Refused with "Main"/"Ctr93" while a run is active. A run not saved
    // (DataSaved False, more than 3 samples) is dropped only after OK to
    // "Main"/"Ctr138". Shows the history window; after Cancel (or its close
    // box) the cancel code is set back to 0 and nothing changes; otherwise
    // loadChosenTests(), which also sets CurrentTime to 0 and the readouts
    // to 0 (ShowDot). Failures end in
    // the error box "menuFileOpen_Click".
    void menuFileOpen_Click();

    // File "新建" (Ctrl+N): leaves the stored-test view, nothing else.
    void menuFileNew_Click();

    // The reopening of the tests the history window chose (SaveStampList,
    // CurrentStuffId): the specimen record, ShowingStoredTests, the curves
    // (ReadData), the result list, the special report's fields, DataSaved,
    // QovFileNumer and the print menus. Failures are recorded in err.
    void loadChosenTests(platform::ErrorScope& err);

    // Loads the curve files of the list, each stamp followed by ",", into
    // the sample store, TestSampleEnd starting again from its entry 0: the
    // walk ends at the first empty item or at a stamp without its
    // ","; a stamp that is not 14 digits, or whose file is missing, raises
    // the alarm "Main"/"Ctr86" of kind 3 and takes no slot; a broken file is
    // skipped quietly. Each file read completely calls EnPrintf (True for the
    // first, False after); then SampleCount, the maxima and the chart's
    // refit and redraw follow. TestSampleEnd ends with one entry per loaded
    // test after entry 0.
    void ReadData(const QString& list);

    // The unit text of a result code and the value cell of its stored text
    // (nullopt where the cell stays empty); a value that cannot be formed
    // throws VbException (13 not a number, 11 a unit factor of 0).
    static QString unitText(const QString& code, const DisplayUnits& units);
    static std::optional<QString> valueText(const QString& code, const QString& resultv, const DisplayUnits& units);

private:
    void listStoredResults(platform::ErrorScope& err);
    void listRows(core::Recordset& rs, platform::ErrorScope& err);
    DisplayUnits displayUnits(platform::ErrorScope& err) const;

    ReopenBindings b_;
};

} // namespace strevant::records
