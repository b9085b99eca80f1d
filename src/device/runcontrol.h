#pragma once

// The operator's commands that start and stop a test run and move the
// crosshead (the start sequence, stop, jogging, the speed field), and the
// automatic return of the crosshead after a run that the supervision timer
// carries out.

#include "device/devicestate.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace strevant::platform {
class Prompts;
}

namespace strevant::core {
struct RunParams;
class Lookups;
class MainWindowPort;
class ModuData;
class ModuleSub;
struct BatchState;
struct SpecimenState;
} // namespace strevant::core

namespace strevant::device {

class ChartPort;
class ControllerLink;
class DisplacementSensor;
class RunWindowPort;
class Zeroing;

// Everything the run control reads and writes. References must outlive it.
struct RunControlBindings {
    RunState& run;
    SampleStore& store;
    const LoadCellState& loadCell;      // FullScaleForce, BreakPointPermille, DisplacementSource
    LinkState& link;                    // Streaming; ReceiveSkipCount
    const DeviceSettings& settings;     // SetEncoderData, AddHomeEncoder
    const core::RunParams& standard;   // StdDirection, StdRunSpeed, StdReturnSpeed
    const core::SpecimenState& specimen; // CurrentStuffId, AutoZeroFlag
    const core::BatchState& batch;      // qovform1counter
    float& TypedSpeed;                  // the number in txtSpeed, kept for shut-down
    bool& DataSaved;                    // the shown samples are saved
    QString& SaveStampList;             // the saved tests shown; "" from a run start
    DisplacementSensor& sensor;
    Zeroing& zeroing;
    ControllerLink& controller;
    core::Lookups& lookups;             // ReadStuffInfo
    core::ModuData& journal;            // InOperateRec
    const core::ModuleSub& texts;
    core::MainWindowPort& mainWindow;   // labstate
    RunWindowPort& window;
    ChartPort& chart;                   // the current tab, the axis fit
    platform::Prompts& prompts;
};

class RunControl {
public:
    // A plain blocking wait in milliseconds.
    using Sleeper = std::function<void(int ms)>;

    // Tests saved since the wizard's last new batch at which a start is
    // refused.
    static constexpr qint16 BatchLimit = 25;
    // Samples of an unsaved test above which a start asks first.
    static constexpr qint32 UnsavedQuestionSamples = 10;
    // Receive events dropped after the start's zero commands.
    static constexpr qint16 StartSkipCount = 3;
    static constexpr int TestZeroPauseMs = 10;
    static constexpr int ReturnStartWaitMs = 200;
    static constexpr int ReturnEndWaitMs = 200;
    static constexpr int ReturnZeroWaitMs = 50;
    static constexpr qint16 ChartTabCount = 6;
    static constexpr qint16 ResultsTab = 5;
    static constexpr qint16 LoadDisplacementTab = 1;

    // An empty sleeper waits on the thread.
    explicit RunControl(const RunControlBindings& bindings, Sleeper sleep = {});

    // The start sequence (tool-strip button 0, Test menu "开始运行", F1):
    // the unsaved-test question "Main"/"Ctr91", the refusals without a
    // specimen ("Ctr92") and with a full batch ("Ctr136"); then any automatic
    // return is ended, the specimen re-read, the displacement and (for an
    // auto-zero specimen) the device zeroed, the test zero sent, the run
    // state reset, the motor started at the standard's speed and direction,
    // the journal written and the run marked started with only the current
    // chart tab enabled (tab 1 in place of the results tab). Failures of its
    // own steps end it there and are thrown to the caller; the procedures it
    // calls report their own.
    void startTest();

    // Tool-strip button 1, Test menu "停止", Space while running: the start
    // button shown again, cmdStop_Click, TestRunning False.
    void stopTest();

    // The stop button: the motor stopped (FrequenceCtl with direction 0 and
    // the typed speed), a running test ended, the chart tabs enabled, the
    // automatic return ended and one still waiting or being set up dropped.
    // Every step runs; a failure is reported as "cmdStop_Click(...)".
    void cmdStop_Click();

    // Jogging up (1) and down (3) at the typed speed until cmdStop_Click;
    // refused silently while a test runs. A jog takes over from an automatic
    // return, which is ended (waiting or under way).
    void cmdRise_Click();
    void cmdFall_Click();

    // TypedSpeed := the leading number of the trimmed text ("." decimal
    // sign, 0 without one). A number beyond the single range keeps the speed
    // typed before and is reported as "txtSpeed_Change(6) ...".
    void txtSpeed_Change(const QString& text);

    // The motor: 0 stop, 1 up, 3 down.
    qint16 MotionState() const;

    // Steps 6 and 7 of the supervision timer, the automatic return. Starts
    // the return movement back against the test's direction at the
    // standard's return speed when one was asked for, its delay has run out,
    // no test runs and the encoder is the displacement source; ends it once
    // the displacement has come back to origin + travel + AddHomeEncoder
    // (stop, "Main"/"Ctr127", the displacement zero). A return under way whose
    // displacement source is no longer the encoder is ended at once (motor
    // stopped). A failure is thrown to the timer, whose error path stops the
    // machine.
    void AutomaticReturn();

    // The speed text the speed field gets for a speed: its shortest form
    // with "." as decimal sign, as the motor commands read it back.
    static QString speedText(float speed);

private:
    void jog(qint16 direction, const char* procedure);
    // A return waiting, being set up or under way is given up; a movement
    // under way is not stopped here.
    void dropReturn();
    void stopMotorState();

    RunControlBindings b_;
    Sleeper sleep_;
};

} // namespace strevant::device
