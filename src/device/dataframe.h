#pragma once

// The controller's 23-byte data frame and the path that turns each frame into
// live readouts and, while a run is active, into records of the sample store.

#include "device/devicestate.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace strevant::platform {
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {
class MainWindowPort;
class ModuleSub;
class Units;
struct UnitState;
} // namespace strevant::core

namespace strevant::device {

// ---------------------------------------------------------------------------
// Frame layout

inline constexpr int DataFrameSize = 23;
inline constexpr quint8 FrameHead = 0x0F;
inline constexpr int TextFieldLength = 7;
inline constexpr int LoadTextPos = 1;  // load in kgf
inline constexpr int DispTextPos = 8;  // displacement in mm
inline constexpr int ExtTextPos = 15;  // extensometer reading, signed
inline constexpr int FrameStatePos = 22;

// FrameState values.
inline constexpr quint8 StatusStop = 1;
inline constexpr quint8 StatusAlarm2 = 2;
inline constexpr quint8 StatusAlarm3 = 3;
inline constexpr quint8 StatusNotice = 4;
inline constexpr quint8 StatusData = 13;

// Newtons per kgf of the load text (9.8065, not 9.80665).
inline constexpr double KgfFactor = 9.8065;

// The status label's alarm colour, red (&HFF).
inline constexpr quint32 StateRed = 0xFF;

// True for a character a text field may hold: a digit, a blank, a sign or the
// decimal point.
constexpr bool isFieldCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '.';
}

// A text field that reads as a number: blanks ignored, then an optional
// leading sign, digits with at most one decimal point, at least one digit.
bool isNumberField(QByteArrayView field);

// A frame as the controller sends it: 23 bytes, the FrameHead, field
// characters in bytes 1-21, a known FrameState; the three fields of a
// measurement frame also read as numbers. Line noise fails this.
bool isWellFormedFrame(QByteArrayView frame);

// ---------------------------------------------------------------------------
// Hooks the data-frame path calls

// Over-load supervision, the end rules and the end of a run. Each hook reads
// and writes the same state objects the path is given (RunState, SampleStore,
// LoadCellState).
class RunSupervisor {
public:
    virtual ~RunSupervisor() = default;

    // A StatusStop, StatusAlarm2 or StatusAlarm3 frame: the same as the stop
    // button.
    virtual void stopflag() = 0;
    // Every measured frame after the live readouts, run or not (the check
    // itself acts only while a run is active).
    virtual void OverloadCheck() = 0;
    // Frames of an active run past the start threshold, after the maxima.
    // May set endMark, never clears it.
    virtual void LimitLoadCheck(bool& endMark) = 0;
    // End rules 30, 40, 50, 10 and 20, after the axis fit. May set endMark,
    // never clears it.
    virtual void EndRules(bool& endMark) = 0;
    // The rolling maximum of the force-decay rule, fed at every ordinary
    // append with the force in single precision; the path keeps the result
    // in RunState::RollingMax.
    virtual float LoadcellTmpData(float value) = 0;
    // The end of the run: after an ordinary append with the end mark set.
    virtual void EndOfRun() = 0;
};

// Does nothing; records the names of the hooks called, in order.
class RunSupervisorStandIn : public RunSupervisor {
public:
    void stopflag() override { calls << QStringLiteral("stopflag"); }
    void OverloadCheck() override { calls << QStringLiteral("OverloadCheck"); }
    void LimitLoadCheck(bool&) override { calls << QStringLiteral("LimitLoadCheck"); }
    void EndRules(bool&) override { calls << QStringLiteral("EndRules"); }
    float LoadcellTmpData(float) override
    {
        calls << QStringLiteral("LoadcellTmpData");
        return 0;
    }
    void EndOfRun() override { calls << QStringLiteral("EndOfRun"); }

    QStringList calls;
};

// The chart drawing of the main window.
class ChartPort {
public:
    virtual ~ChartPort() = default;

    // The current tab of the chart tab strip stbPicshow (the chart view).
    virtual qint16 stbPicshowTab() const = 0;
    // Fits the axis maxima of a view to the running maxima.
    virtual void ChkCYValue(qint16 IndexTab, bool SetModify) = 0;
    // The live drawing entry: draws the new records at most every third tick.
    virtual void DrawLineGridTimeCounter(qint16 TestType) = 0;
};

// Does nothing; counts the calls.
class ChartStandIn : public ChartPort {
public:
    qint16 stbPicshowTab() const override { return tab; }
    void ChkCYValue(qint16 IndexTab, bool SetModify) override
    {
        ++fitCount;
        lastFitTab = IndexTab;
        lastSetModify = SetModify;
    }
    void DrawLineGridTimeCounter(qint16 TestType) override
    {
        ++drawCount;
        lastDrawTab = TestType;
    }

    qint16 tab = 0;
    int fitCount = 0;
    qint16 lastFitTab = -1;
    bool lastSetModify = false;
    int drawCount = 0;
    qint16 lastDrawTab = -1;
};

// The system tick count in ms, a 32-bit signed value that wraps.
using TickClock = std::function<qint32()>;
qint32 systemTickCount();

// ---------------------------------------------------------------------------
// The data-frame path

// DealDataPower, one call per complete frame, in the order the frames came.
// All calls run on the GUI thread. A call may be entered again from inside
// itself (a message box, the alarm centre or the automatic save runs an
// event loop); it keeps no state of its own between calls.
class DataFramePath {
public:
    DataFramePath(RunState& run, SampleStore& store, const LoadCellState& loadCell,
                  const core::UnitState& units, core::Units& unitProcs, const core::ModuleSub& texts,
                  const platform::SettingsStore& settings, core::MainWindowPort& mainWindow,
                  ChartPort& chart, RunSupervisor& supervisor, platform::Prompts& prompts,
                  TickClock clock = systemTickCount);

    // Acts on one frame: byte k of the frame is frame[k]. A frame that is
    // not well formed (isWellFormedFrame: line noise, a frame cut short or
    // shifted) is dropped and counted, whatever its FrameState; bytes past
    // DataFrameSize are not looked at. The frame's bytes are read before any
    // outside call is made, so the caller may reuse its buffer once a nested
    // call could run.
    //
    // Status frames (FrameHead and FrameState 1..4) act on the status label;
    // measurement frames (FrameHead and StatusData) are decoded into the
    // current values and the readouts and, while TestRunning, appended to the
    // sample store from the first frame whose force reaches StartForce. A
    // pending ZeroAckPending consumes a measurement frame as the zero
    // acknowledge instead. Failures are reported as "DealDataPower(n) ..."
    // only at the end of an ordinary append; earlier ends drop them.
    void DealDataPower(QByteArrayView frame);

    // labData(0) and labLen(0), the frame that raised MaxForce, shown again
    // in the units of the moment (after a unit change). Failures are
    // reported as "ShowPeak(n) ...".
    void ShowPeak();

    // Frames dropped as not well formed since the path was made.
    qint64 droppedFrames() const { return droppedFrames_; }

private:
    // MaxForce in the force unit when it passed StartForce, else 0.
    double peakForceShown() const;

    RunState& run_;
    SampleStore& store_;
    const LoadCellState& loadCell_;
    const core::UnitState& units_;
    core::Units& unitProcs_;
    const core::ModuleSub& texts_;
    const platform::SettingsStore& settings_;
    core::MainWindowPort& mainWindow_;
    ChartPort& chart_;
    RunSupervisor& supervisor_;
    platform::Prompts& prompts_;
    TickClock clock_;
    qint64 droppedFrames_ = 0;
};

} // namespace strevant::device
