#pragma once

// A controller that disappears: the port closing on an error (the device
// gone, the line hung up) is told to the operator once, and a run it
// interrupts ends as by the stop button. Nothing reconnects: the port search
// of the next start finds the controller again.

#include "device/devicestate.h"

#include <QMetaObject>
#include <QString>
#include <QtGlobal>

namespace strevant::platform {
class CommPort;
class Prompts;
} // namespace strevant::platform

namespace strevant::core {
class AlarmCentre;
class MainWindowPort;
class ModuleSub;
} // namespace strevant::core

namespace strevant::device {

class ProgressView;
class RunControl;

// Everything the loss reads and writes. References must outlive it.
struct LinkLossBindings {
    platform::CommPort& port;
    LinkState& link;          // ControllerLost, Streaming
    RunState& run;            // TestRunning
    RunControl& control;      // the stop
    ProgressView& progress;   // the parameter read's window
    core::AlarmCentre& alarms;
    const core::ModuleSub& texts;
    core::MainWindowPort& mainWindow; // labstate, the live readouts
    platform::Prompts& prompts;
};

class LinkLoss {
public:
    // The alarm kind of the loss: a system error.
    static constexpr qint16 AlarmKind = 1;
    // What the live readouts show once no frame can come.
    static QString noValue() { return QStringLiteral("---"); }

    // Connects itself to the port's closedOnError.
    explicit LinkLoss(const LinkLossBindings& bindings);
    ~LinkLoss();
    LinkLoss(const LinkLoss&) = delete;
    LinkLoss& operator=(const LinkLoss&) = delete;

    // The port closed on an error. The first time only: ControllerLost; a
    // parameter read under way gives up its window; Streaming goes false, so
    // no run can start without data; a run ends as by the
    // stop button (stopTest: the samples stay and can be saved, no end-of-run
    // steps), otherwise the stop button's reset (motor state, a waiting
    // return dropped); the live readouts and the raw fields show "---";
    // labstate shows "Main"/"Ctr140" in red; the alarm "Main"/"Ctr140" of
    // kind 1 is raised. Commands sent to the closed port do nothing, so no
    // further box follows. Failures are reported as "MSComData_Closed(...)".
    void MSComData_Closed(const QString& reason);

private:
    LinkLossBindings b_;
    QMetaObject::Connection connection_;
};

} // namespace strevant::device
