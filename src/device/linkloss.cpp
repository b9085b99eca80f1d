/*
 * Reacts once to the port closing on an error by marking the controller lost, ending streaming and
 * any run or reset, blanking the live readouts, and raising a red state caption and an alarm. The
 * constructor ties MSComData_Closed to the port's closedOnError signal, with the port as the
 * context. The destructor breaks that connection, so a later close cannot reach a destroyed
 * object. Each step runs in its own attempt of one ErrorScope, so a failing step does not stop the
 * ones after it.
 */
#include "device/linkloss.h"

#include "core/alarm.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "device/dataframe.h"
#include "device/paramblock.h"
#include "device/runcontrol.h"
#include "platform/commport.h"
#include "platform/deferrederror.h"

#include <QLoggingCategory>

namespace strevant::device {

Q_LOGGING_CATEGORY(lcLinkLoss, "strevant.linkloss", QtInfoMsg)

using Readout = core::MainWindowPort::Readout;
using RawLabel = core::MainWindowPort::RawLabel;

LinkLoss::LinkLoss(const LinkLossBindings& bindings) : b_(bindings)
{
    connection_ = QObject::connect(&b_.port, &platform::CommPort::closedOnError, &b_.port,
                                   [this](const QString& reason) { MSComData_Closed(reason); });
}

LinkLoss::~LinkLoss()
{
    QObject::disconnect(connection_);
}

void LinkLoss::MSComData_Closed(const QString& reason)
{
    // A second closedOnError, including one that arrives through an event loop run below, ends
    // here with nothing shown again.
    if (b_.link.ControllerLost) {
        return;
    }
    // Set first: the boxes and windows below may run an event loop.
    b_.link.ControllerLost = true;
    qCWarning(lcLinkLoss) << "controller link lost:" << reason;

    platform::ErrorScope err(b_.prompts, QStringLiteral("MSComData_Closed"));
    if (!b_.link.Streaming) {
        // A parameter read waits for replies that cannot come.
        err.attempt([&] { b_.progress.close(); });
    }
    // No frame can come: a start is refused from here on.
    b_.link.Streaming = false;
    // TestRunning picks how the run ends: stopTest for a running test, otherwise the stop button's
    // own handler.
    if (b_.run.TestRunning) {
        err.attempt([&] { b_.control.stopTest(); });
    } else {
        err.attempt([&] { b_.control.cmdStop_Click(); });
    }

    const QString none = noValue();
    // Each readout is blanked at index 1 in its own attempt, so a failure on Data still blanks Len
    // and Time.
    for (const Readout readout : {Readout::Data, Readout::Len, Readout::Time}) {
        err.attempt([&] { b_.mainWindow.setReadout(readout, 1, none); });
    }
    for (const RawLabel label : {RawLabel::Load, RawLabel::Disp, RawLabel::Ext}) {
        err.attempt([&] { b_.mainWindow.setRawLabel(label, none); });
    }

    // The text is loaded once and used for both the caption and the alarm, so they always match.
    const QString text = b_.texts.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr140"));
    err.attempt([&] { b_.mainWindow.setStateCaption(text); });
    err.attempt([&] { b_.mainWindow.setStateColour(StateRed); });
    err.attempt([&] { b_.alarms.raiseAlarm(text, AlarmKind); });
}

} // namespace strevant::device
