#pragma once

// The operator's zero commands with the wait for the controller's
// acknowledge, and the choice of the displacement sensor.

#include "device/devicestate.h"

#include <QtGlobal>

#include <functional>

namespace strevant::platform {
class Prompts;
}

namespace strevant::core {
class AlarmCentre;
class MainWindowPort;
class ModuleSub;
class Units;
} // namespace strevant::core

namespace strevant::device {

class ControllerLink;
class DisplacementSensor;
class LinkWindowPort;
class RunWindowPort;

// Everything the zero commands read and write. References must outlive them.
struct ZeroingBindings {
    RunState& run;
    SampleStore& store;
    const LoadCellState& loadCell;
    LinkState& link;
    const DeviceSettings& settings; // SetEncoderData
    DisplacementSensor& sensor;
    ControllerLink& controller;
    core::Units& units; // ShowDot
    core::AlarmCentre& alarms;
    const core::ModuleSub& texts;
    core::MainWindowPort& mainWindow; // labstate
    LinkWindowPort& linkWindow;       // the sensor menu's checks
    RunWindowPort& window;            // the window's input
    platform::Prompts& prompts;
};

class Zeroing {
public:
    // A monotonic clock in ms (must not run backwards, also across midnight).
    using Clock = std::function<qint64()>;
    // Lets pending window, serial and timer events run once.
    using EventPump = std::function<void()>;
    // A plain blocking wait in milliseconds.
    using Sleeper = std::function<void(int ms)>;

    static constexpr int AckWaitMs = 1000;
    static constexpr int SensorPauseMs = 50;
    static constexpr qint16 SkipAfterChange = 6;
    // The alarm kind of an acknowledge that did not come (a notice).
    static constexpr qint16 AckAlarmKind = 4;
    static constexpr int MenuItemMissing = 340; // control array element doesn't exist

    // Empty functions take the defaults: a steady clock, processEvents with a
    // 1 ms pause, a thread sleep.
    explicit Zeroing(const ZeroingBindings& bindings, Clock clock = {}, EventPump pump = {},
                     Sleeper sleep = {});

    // The force frame's "Zero": MaxForce, ForceHoldStart and CurrentTime 0,
    // the readouts 0, the window disabled, CmdLoadZero, then the acknowledge
    // wait. Nothing while a test runs.
    void loadcellZero_Click();

    // The device zero (Test menu, button 7, F3, the automatic zero of a run
    // start): as the load zero, with the displacement zero
    // (EncoderZero_Click(SetEncoderData)) and CmdDeviceZero. Nothing while a
    // test runs.
    void menuTestZero_Click();

    // The displacement sensor Index (0 encoder, 1 two-point extensometer, 2
    // large deformation): the menu check, CmdExtSource between two 50 ms
    // pauses, DisplacementSource, and 6 receive events dropped. A change
    // away from the source in use cancels a waiting automatic return and
    // stops one under way. Not refused while a test runs; an Index outside
    // 0..2 is reported (340) and changes nothing.
    void sysEncoderLvdt_Click(qint16 Index);

    // The acknowledge wait: ZeroAckPending := 1, events run until the next
    // measured frame clears it or 1 s has passed; on a time-out the alarm
    // "Main"/"Ctr87" of kind 4 (ZeroAckPending stays 1); the window enabled
    // again. True when acknowledged.
    bool awaitZeroAck();

private:
    void clearPeakWithoutCurve();
    ZeroingBindings b_;
    Clock clock_;
    EventPump pump_;
    Sleeper sleep_;
};

} // namespace strevant::device
