#pragma once

#include "results/resultlist.h"

#include <QString>

namespace strevant::core {
struct BatchState;
struct SpecimenState;
struct UnitState;
class Units;
} // namespace strevant::core

namespace strevant::device {
struct DeviceSettings;
struct SampleStore;
} // namespace strevant::device

namespace strevant::results {

// The captions of the main window's labels that a saved test stores.
class ResultWindowPort {
public:
    virtual ~ResultWindowPort() = default;

    virtual QString standardCaption() const = 0; // labGB: the test standard
    virtual QString testNameCaption() const = 0; // labinfo: the test name
};

// The built-in captions; for tests and until the main window exists.
class ResultWindowStandIn : public ResultWindowPort {
public:
    QString standardCaption() const override { return labGB; }
    QString testNameCaption() const override { return labinfo; }

    QString labGB = QStringLiteral("Test GB");
    QString labinfo = QStringLiteral("Test Name");
};

// The state a save reads; BreakTotalLength of the specimen is written.
struct ResultSources {
    const device::SampleStore& store;
    core::SpecimenState& specimen;
    const device::DeviceSettings& settings; // AskBreakLength, the yield settings
    const core::BatchState& batch;          // CurrentBatchNo, SpecimenSerial
    const core::UnitState& units;           // ForceUnitFactor
    // The SaveStamp of the test being saved (the save command sets it first).
    const QString& SaveStampList;
    // ChangeUnit(0, 1): the force unit of the item captions the save writes
    // again with the values; none leaves the captions as they are.
    const core::Units* unitTexts = nullptr;
};

// Stores a saved test: its TestData row, one ReportTable row per checked
// result of the current language's catalogue, and the values in the result
// list, row i of the list taking the i-th checked row.
class ResultStorage {
public:
    // The length question of a save.
    static inline const QString LengthPrompt = QStringLiteral("请输入试样断裂后总长度(mm) ");
    static inline const QString LengthTitle = QStringLiteral("断裂后总长");
    static inline const QString LengthAgain = QStringLiteral("请重新输入，因为断后总长不可能会小于标距！");

    ResultStorage(const ResultContext& context, const ResultSources& sources, ResultWindowPort& window,
                  ResultListView& list);

    // Writes the TestData row (asking for the length after fracture first
    // when AskBreakLength is 1), shows the "SaveTextinfo" box of its own
    // failures, then runs SaveFormualResule. averpr is the mean force between
    // the chart markers, breakpr the force of the break sample (N).
    //
    // The TestData row and the ReportTable rows are one transaction: when a
    // statement of them fails (the catalogue query included), none of them
    // is stored and the engine's error is thrown (VbException) for the
    // caller to report; the boxes of this save then show nothing else.
    void SaveTextinfo(float averpr, float breakpr);

    // Evaluates every checked catalogue row into one ReportTable row and the
    // value column of the matching list row. A failed catalogue query raises
    // the alarm "system"/"DataErr " of kind 3 and throws; so does a refused
    // insert, leaving the rest unevaluated. A failed computation leaves that
    // result as far as it got and the rest run on, reported in the
    // "SaveFormualResule" box.
    void SaveFormualResule();

private:
    void askBreakLength();

    ResultContext context_;
    ResultSources sources_;
    ResultWindowPort& window_;
    ResultListView& list_;
};

} // namespace strevant::results
