#pragma once

// Over-load supervision, the end rules of a test run, the end of the run with
// the set-up of the automatic return, and the small procedures on that road
// (the rolling maximum, the end-of-run command, the controller's stop status,
// the speed text).

#include "device/dataframe.h"
#include "device/devicestate.h"
#include "platform/screenunits.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace strevant::platform {
class CommPort;
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {
struct RunParams;
class AlarmCentre;
class MainWindowPort;
class ModuleSub;
struct SpecimenState;
} // namespace strevant::core

namespace strevant::device {

class ControllerLink;
class DisplacementSensor;
class RunWindowPort;

// EndReason values: the end rule that fired last.
inline constexpr qint16 EndByForceHold = 10;
inline constexpr qint16 EndByDispHold = 20;
inline constexpr qint16 EndByBreak = 30;
inline constexpr qint16 EndByMaxLoad = 40;
inline constexpr qint16 EndByForceDecay = 50;

// HoldPhase values of the force hold.
inline constexpr qint16 HoldTargetReached = 3;
inline constexpr qint16 HoldMotorStopped = 0;
inline constexpr qint16 HoldMotorRestarted = 11;

// DispTargetReached once the displacement target was reached.
inline constexpr qint16 DispTargetMark = 88;

// The automatic return: receive events before it starts, and the wait before
// the displacement zero of its set-up.
inline constexpr qint16 ReturnStartDelay = 30;
inline constexpr int ReturnSetUpWaitMs = 1000;

// The speed text a motor command takes: the number at the start of text
// (blanks ignored, "." decimal sign, 0 without one) formatted "#0.00" with the
// locale's decimal sign. "40" -> "40.00", "" -> "0.00".
QString OutMotoFre(const QString& text);

// The speed text of a motor stop through FrequenceCtl.
inline const QString StopSpeedText = QStringLiteral("00.0");

// The status label's normal colour: the system button-text colour.
inline constexpr platform::OleColor StateNormal = platform::SystemColorFlag | 18;

// Everything the supervision reads and writes. References must outlive it.
struct RunSupervisionBindings {
    RunState& run;
    SampleStore& store;
    const LoadCellState& loadCell;
    const core::RunParams& standard;    // StdForceTarget, StdDispTarget, StdHoldTime, ...
    const core::SpecimenState& specimen; // BreakDropPercent, ForceDecayPercent
    const platform::CommPort& port;
    ControllerLink& controller;
    DisplacementSensor& sensor;
    core::AlarmCentre& alarms;
    const core::ModuleSub& texts;
    const platform::SettingsStore& settings;
    core::MainWindowPort& mainWindow; // labstate
    RunWindowPort& window;
    platform::Prompts& prompts;
};

// The data-frame path's supervision hooks. All calls run on the GUI thread,
// inside DealDataPower, and may be entered again from a nested event loop (an
// alarm centre, a message box, the automatic save): once-only actions set
// their flag before they act.
//
// The hooks that are steps of DealDataPower (OverloadCheck, LimitLoadCheck,
// EndRules, EndOfRun) run every statement; a failing one is skipped, and the
// last failure is thrown at the end for DealDataPower's own report.
class TestRunSupervisor : public RunSupervisor {
public:
    // A plain blocking wait in milliseconds (the default sleeps the thread).
    using Sleeper = std::function<void(int ms)>;

    explicit TestRunSupervisor(const RunSupervisionBindings& bindings, TickClock clock = systemTickCount,
                               Sleeper sleep = {});

    // cmdStop_Click of the main window; then no automatic return is left
    // waiting (ReturnPending and ReturnRequested cleared).
    void stopflag() override;

    // While a run is active and CurrentForce >= 1.01 x FullScaleForce: the
    // motor stops (FrequenceCtl(0), CmdStopMotor once more), labstate red, and
    // the alarm "Main"/"Ctr89" of kind 2. Every frame while it holds; no end
    // mark, TestRunning stays true.
    void OverloadCheck() override;

    // Once per program run, at CurrentForce >= LimitForce during a run:
    // LimitLatch, end mark, motor stop, labstate red, alarm "Main"/"Ctr90" of
    // kind 2, the start button shown again. EndReason is left as it was.
    void LimitLoadCheck(bool& endMark) override;

    // Rules 30 (break by force drop), 40 (maximum load), 50 (force decay),
    // 10 (force target held) and 20 (displacement target held), each tested
    // on every call; each that fires sets the end mark, shows the start button
    // and stores its reason, so the last one in this order decides. Rule 10
    // also stops the motor at the target and restarts it below 95 % of it;
    // rule 20 stops it once when the displacement target is reached.
    void EndRules(bool& endMark) override;

    // The rolling maximum: the largest of DecayRegister(10..1) before the
    // register shifts; value becomes DecayRegister(0).
    float LoadcellTmpData(float value) override;

    // The end of the run: TestRunning false, ReturnTravel, the save button
    // enabled, the return asked for (a return speed and a displacement not
    // 0), SendCmdToDeviceHome(2, 0), the chart tabs enabled, the end text of
    // EndReason, and the automatic save when "Settings"/"AtuoSave" is 1.
    void EndOfRun() override;

    // The end-of-run command with its post-actions. False, doing nothing,
    // when the port is closed. Otherwise: the command word, the average
    // markers (shown with more than 10 samples), labstate's normal colour,
    // and for a requested return: a wait of 1 s, the displacement zero,
    // then ReturnDelay := 30 and ReturnRequested := True (only when no stop
    // or run start came in between), ReturnPending := False. True.
    bool SendCmdToDeviceHome(quint8 command, qint16 parameter);

    // The language key of an end reason's status text; empty for others.
    static QString endReasonKey(qint16 reason);

private:
    RunSupervisionBindings b_;
    TickClock clock_;
    Sleeper sleep_;
};

} // namespace strevant::device
