/*
 * Runs the operator's load zero and device zero and the choice of displacement sensor, using
 * bindings to shared run state, the controller link and the window ports. Both zero handlers do
 * nothing while a test runs; otherwise they reset the run timers, disable the window, send a
 * command and block in awaitZeroAck until a frame clears ZeroAckPending or AckWaitMs passes. The
 * clock, event pump and sleeper are injected, so the waits can be driven without real time. Each
 * window and controller step runs inside err.attempt of an ErrorScope named after its handler.
 */
#include "device/zeroing.h"

#include "core/alarm.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "device/devicesettings.h"
#include "device/frames.h"
#include "device/paramblock.h"
#include "device/runsupervisor.h"
#include "device/runwindowport.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>
#include <utility>

namespace strevant::device {

namespace {

// Uses steady_clock so that wall-clock changes cannot shorten or stretch the acknowledge wait.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Handles pending events for at most 10 ms, then sleeps 1 ms so the wait loop does not spin a
// core.
void pumpEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
}

} // namespace

// An empty std::function would throw bad_function_call when called, so each empty argument is
// replaced by its default.
Zeroing::Zeroing(const ZeroingBindings& bindings, Clock clock, EventPump pump, Sleeper sleep)
    : b_(bindings),
      clock_(clock ? std::move(clock) : Clock(steadyMs)),
      pump_(pump ? std::move(pump) : EventPump(pumpEvents)),
      sleep_(sleep ? std::move(sleep) : Sleeper([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }))
{
}

bool Zeroing::awaitZeroAck()
{
    RunState& r = b_.run;
    // The loop below can only end early when something run by pump_ sets this back to 0.
    r.ZeroAckPending = 1;
    const qint64 start = clock_();
    // The elapsed time is a difference of clock readings: a start of 5000 ends the wait once the
    // clock reads 6000 or more.
    while (r.ZeroAckPending != 0 && clock_() - start < AckWaitMs) {
        pump_();
    }
    const bool acknowledged = r.ZeroAckPending == 0;
    if (!acknowledged) {
        // ZeroAckPending stays 1: a frame that comes later is still taken as
        // the acknowledge.
        b_.alarms.raiseAlarm(b_.texts.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr87")), AckAlarmKind);
    }
    // The window is re-enabled on both outcomes, after any alarm.
    b_.window.setMainEnabled(true);
    return acknowledged;
}

// A finished curve keeps its peak through a zero: its results and its save
// read MaxForce. Only a store without a curve starts over from 0.
void Zeroing::clearPeakWithoutCurve()
{
    // Zero or one sample counts as having no curve.
    if (b_.store.SampleCount < 2) {
        b_.store.MaxForce = 0;
    }
}

void Zeroing::loadcellZero_Click()
{
    platform::ErrorScope err(b_.prompts, QStringLiteral("loadcellZero_Click"));
    RunState& r = b_.run;
    if (r.TestRunning) {
        return;
    }
    clearPeakWithoutCurve();
    r.ForceHoldStart = 0;
    r.CurrentTime = 0;
    err.attempt([&] { b_.units.ShowDot(); });
    err.attempt([&] { b_.window.setMainEnabled(false); });
    // The window is disabled before the command goes out, so no second click can start while the
    // acknowledge is awaited.
    err.attempt([&] { b_.controller.SendCmdToDeviceTwo(CmdLoadZero); });
    // The result is discarded; a time-out shows only as the alarm raised inside awaitZeroAck.
    err.attempt([&] { awaitZeroAck(); });
}

void Zeroing::menuTestZero_Click()
{
    platform::ErrorScope err(b_.prompts, QStringLiteral("menuTestZero_Click"));
    RunState& r = b_.run;
    if (r.TestRunning) {
        return;
    }
    clearPeakWithoutCurve();
    r.ForceHoldStart = 0;
    r.CurrentTime = 0;
    err.attempt([&] { b_.units.ShowDot(); });
    // The displacement zero is issued before CmdDeviceZero, and the window is disabled only after
    // the command is sent.
    err.attempt([&] { b_.sensor.EncoderZero_Click(b_.settings.SetEncoderData); });
    err.attempt([&] { b_.controller.SendCmdToDeviceTwo(CmdDeviceZero); });
    err.attempt([&] { b_.window.setMainEnabled(false); });
    err.attempt([&] { awaitZeroAck(); });
}

void Zeroing::sysEncoderLvdt_Click(qint16 Index)
{
    platform::ErrorScope err(b_.prompts, QStringLiteral("sysEncoderLvdt_Click"));
    // The range is checked before any state is touched, so an index of 3 or -1 changes nothing.
    if (Index < 0 || Index > 2) {
        err.raise(MenuItemMissing);
        return;
    }
    RunState& r = b_.run;
    // Choosing the source already in use skips the return cancellation below but still resends the
    // command and parameters.
    const bool changes = b_.loadCell.DisplacementSource != Index;
    if (changes) {
        // The return is measured on the source in use: a change ends a return
        // under way (the motor stops) and drops one still waiting.
        r.ReturnPending = false;
        r.ReturnRequested = false;
        if (r.Returning) {
            // The stop caption comes from the controller's FrequenceCtl reply to the stop request.
            r.MotionState = DirectionStop;
            err.attempt([&] {
                b_.mainWindow.setStateCaption(b_.controller.FrequenceCtl(DirectionStop, StopSpeedText));
            });
            err.attempt([&] { b_.mainWindow.setStateColour(StateNormal); });
            r.Returning = false;
        }
    }
    // All three checks are cleared first, so exactly one item ends up checked.
    for (int i = 0; i <= 2; ++i) {
        err.attempt([&] { b_.linkWindow.setMenuChecked(LinkWindowPort::Menu::EncoderLvdt, i, false); });
    }
    err.attempt([&] { b_.linkWindow.setMenuChecked(LinkWindowPort::Menu::EncoderLvdt, Index, true); });
    // The 50 ms pauses on both sides separate the source command from the menu change and the
    // parameter request.
    sleep_(SensorPauseMs);
    err.attempt([&] { b_.controller.SendCmdToDeviceTwo(CmdExtSource(Index)); });
    sleep_(SensorPauseMs);
    err.attempt([&] { b_.sensor.GetEncoderLvdtParm(Index); });
    // Set last, so the receive discards the next 6 events, which may still belong to the old
    // source.
    b_.link.ReceiveSkipCount = SkipAfterChange;
}

} // namespace strevant::device
