/*
 * Starts, stops and jogs the test machine's motor, and runs the automatic return after a run, all
 * through the shared state reached via RunControlBindings. startTest either refuses a run or sets
 * one up and starts the motor. cmdStop_Click and jog both drop any automatic return before
 * changing MotionState. The receiver counts ReturnDelay down; AutomaticReturn, called repeatedly,
 * starts the reverse movement once the count is 0 and stops it at the target displacement. Motor
 * commands go through FrequenceCtl, whose result becomes the main window's state caption.
 */
#include "device/runcontrol.h"

#include "core/appstate.h"
#include "core/lookups.h"
#include "core/mainwindowport.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "device/dataframe.h"
#include "device/devicesettings.h"
#include "device/frames.h"
#include "device/runsupervisor.h"
#include "device/runwindowport.h"
#include "device/zeroing.h"
#include "platform/deferrederror.h"
#include "platform/programname.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QThread>

#include <cmath>
#include <utility>

namespace strevant::device {

namespace vb = platform::vb;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

const QString MainSection = QStringLiteral("Main");

} // namespace

RunControl::RunControl(const RunControlBindings& bindings, Sleeper sleep)
    : b_(bindings), sleep_(std::move(sleep))
{
    // An empty Sleeper gets a blocking thread sleep, so the waits in startTest and AutomaticReturn
    // hold up the calling thread.
    if (!sleep_) {
        sleep_ = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    }
}

QString RunControl::speedText(float speed)
{
    // The speed text always uses a point as its decimal sign.
    return vb::CStr(speed, vb::DecimalSign::Point);
}

qint16 RunControl::MotionState() const
{
    return b_.run.MotionState;
}

void RunControl::dropReturn()
{
    // With all three cleared, AutomaticReturn neither starts a new return nor ends one that is
    // under way.
    b_.run.ReturnPending = false;
    b_.run.ReturnRequested = false;
    b_.run.Returning = false;
}

// ---------------------------------------------------------------------------
// Start

void RunControl::startTest()
{
    RunState& r = b_.run;
    SampleStore& s = b_.store;
    const auto text = [&](const char* section, const char* key) {
        return b_.texts.loadStr(QLatin1String(section), QLatin1String(key));
    };

    // 1.-3. The questions and refusals; nothing changes after a refusal.
    // Without the controller's data stream nothing would watch the run.
    if (!b_.link.Streaming) {
        b_.prompts.message(text("Main", "Ctr139"), MsgIcon::Information, text("system", "Hintinfo"));
        return;
    }
    // A Yes answer refuses the start; any other answer lets it go on.
    if (s.SampleCount > UnsavedQuestionSamples && !b_.DataSaved) {
        const MsgAnswer answer = b_.prompts.message(text("Main", "Ctr91"), MsgIcon::Information,
                                                    text("system", "Hintinfo"), MsgButtons::YesNo);
        if (answer == MsgAnswer::Yes) {
            return;
        }
    }
    if (b_.specimen.CurrentStuffId == 0) {
        b_.prompts.message(text("Main", "Ctr92"), MsgIcon::Information, text("system", "Hintinfo"));
        return;
    }
    if (b_.batch.qovform1counter >= BatchLimit) {
        b_.prompts.message(text("Main", "Ctr136"), MsgIcon::None,
                           platform::ProgramName);
        return;
    }

    // An automatic return of the last run would move the crosshead, or stop
    // the new run's motor, in the middle of the start: it ends here.
    dropReturn();

    // 4.-9. Specimen, tool strip, zeroes.
    b_.lookups.ReadStuffInfo(b_.specimen.CurrentStuffId);
    b_.window.showRunningStrip(true);
    b_.sensor.EncoderZero_Click(b_.settings.SetEncoderData);
    // The receiver drops, whole, the bytes of this many following stream events before it cuts
    // frames again.
    b_.link.ReceiveSkipCount = StartSkipCount;
    if (b_.specimen.AutoZeroFlag == 1) {
        b_.zeroing.menuTestZero_Click();
    }
    b_.controller.SendCmdToDeviceTwo(CmdTestZero);
    sleep_(TestZeroPauseMs);

    // 10. The run state.
    r.ForceHoldStart = 0;
    r.CurrentDisplacement = 0;
    s.SampleCount = 0;
    b_.SaveStampList.clear();
    r.CurrentTime = 0;
    r.ReturnPending = false;
    r.HoldPhase = 0;
    r.DispHoldStart = 0;
    r.DispTargetReached = 0;
    r.CurrentForce = 0;
    b_.window.resetPlot();

    // 11. The result list.
    b_.window.AddResuletStr();

    // 12.-13. Direction and speed; the motor starts.
    r.MotionState = b_.standard.StdDirection;
    r.Jogging = false;
    // The speed goes into the field and through txtSpeed_Change into TypedSpeed. FrequenceCtl then
    // reads it back from the field, so the motor command uses the text as shown.
    const QString speed = speedText(b_.standard.StdRunSpeed);
    b_.window.setTxtSpeedText(speed);
    txtSpeed_Change(speed);
    b_.mainWindow.setStateCaption(b_.controller.FrequenceCtl(r.MotionState, OutMotoFre(b_.window.txtSpeedText())));
    b_.mainWindow.setStateColour(StateNormal);

    // 14.-16. Saved flag, axis extents, origins.
    b_.DataSaved = false;
    s.MaxDisplacement = 5.0;
    s.MaxTime = 5.0;
    // E.g. FullScaleForce 10000 with BreakPointPermille 50 gives 10000 × 50 / 5000 = 100 as the
    // starting force axis extent.
    s.MaxForce = double(b_.loadCell.FullScaleForce * float(b_.loadCell.BreakPointPermille) / 5000.0f);
    s.PeakDisplacement = 0;
    r.DisplacementOrigin = 0;
    r.ReturnOrigin = 0;
    r.ReturnTravel = 0;
    r.ReturnRequested = false;

    // 17.-19. The empty chart, the print menus, the journal.
    b_.chart.ChkCYValue(b_.chart.stbPicshowTab(), true);
    b_.window.drawChartFrame();
    b_.window.EnPrintf(true);
    b_.journal.InOperateRec(QStringLiteral("Operate"), QStringLiteral("Operate system"));

    // 20.-24. Running, with only the current tab to choose.
    r.TestRunning = true;
    // Every tab is disabled, then only the tab shown is enabled again; a run shown on ResultsTab
    // first moves to LoadDisplacementTab.
    for (qint16 t = 0; t < ChartTabCount; ++t) {
        b_.window.setChartTabEnabled(t, false);
    }
    b_.window.PrinterEnable(false);
    qint16 tab = b_.chart.stbPicshowTab();
    if (tab == ResultsTab) {
        tab = LoadDisplacementTab;
        b_.window.setChartTab(tab);
    }
    b_.window.setChartTabEnabled(tab, true);
}

// ---------------------------------------------------------------------------
// Stop

void RunControl::stopTest()
{
    // The strip is hidden here in every case, while cmdStop_Click hides it only when TestRunning
    // is set.
    b_.window.showRunningStrip(false);
    cmdStop_Click();
    b_.run.TestRunning = false;
}

void RunControl::cmdStop_Click()
{
    platform::ErrorScope err(b_.prompts, QStringLiteral("cmdStop_Click"));
    RunState& r = b_.run;
    // No automatic movement follows a stop: a return waiting for its delay
    // or still being set up is dropped with the one under way.
    dropReturn();
    // MotionState and Jogging are set before the attempt, so the state reads as stopped whatever
    // the caption call does.
    const auto stopMotor = [&] {
        r.MotionState = DirectionStop;
        r.Jogging = false;
        err.attempt([&] {
            b_.mainWindow.setStateCaption(
                b_.controller.FrequenceCtl(DirectionStop, OutMotoFre(b_.window.txtSpeedText())));
        });
    };
    // During a run, the strip is hidden and the motor stopped before the picture controls are
    // enabled; otherwise the controls are enabled first.
    if (r.TestRunning) {
        err.attempt([&] { b_.window.showRunningStrip(false); });
        stopMotor();
        err.attempt([&] { b_.window.stbPicEnable(); });
        r.TestRunning = false;
    } else {
        err.attempt([&] { b_.window.stbPicEnable(); });
        stopMotor();
    }
    err.attempt([&] { b_.mainWindow.setStateColour(StateNormal); });
}

// ---------------------------------------------------------------------------
// Jogging and the speed field

void RunControl::jog(qint16 direction, const char* procedure)
{
    platform::ErrorScope err(b_.prompts, QString::fromLatin1(procedure));
    RunState& r = b_.run;
    // During a run, jogging changes nothing, not even a pending return.
    if (r.TestRunning) {
        return;
    }
    // The operator takes over from an automatic return.
    dropReturn();
    r.MotionState = direction;
    r.Jogging = true;
    err.attempt([&] {
        b_.mainWindow.setStateCaption(b_.controller.FrequenceCtl(direction, OutMotoFre(b_.window.txtSpeedText())));
    });
    err.attempt([&] { b_.mainWindow.setStateColour(StateNormal); });
    err.attempt([&] { b_.window.focusChart(); });
}

void RunControl::cmdRise_Click()
{
    jog(DirectionRise, "cmdRise_Click");
}

void RunControl::cmdFall_Click()
{
    jog(DirectionFall, "cmdFall_Click");
}

void RunControl::txtSpeed_Change(const QString& text)
{
    platform::ErrorScope err(b_.prompts, QStringLiteral("txtSpeed_Change"));
    err.attempt([&] {
        // The text is trimmed before Val. A value that is not finite as a float raises Overflow
        // inside the attempt, and TypedSpeed keeps its old value.
        const double value = vb::Val(text.trimmed());
        const float speed = vb::f32(value);
        if (!std::isfinite(speed)) {
            throw platform::VbException(platform::vberr::Overflow);
        }
        b_.TypedSpeed = speed;
    });
}

// ---------------------------------------------------------------------------
// The automatic return

void RunControl::stopMotorState()
{
    RunState& r = b_.run;
    r.MotionState = DirectionStop;
    r.Jogging = false;
    // Uses StopSpeedText rather than the speed field, so a stop does not depend on what the field
    // holds.
    b_.mainWindow.setStateCaption(b_.controller.FrequenceCtl(DirectionStop, StopSpeedText));
    b_.mainWindow.setStateColour(StateNormal);
}

void RunControl::AutomaticReturn()
{
    RunState& r = b_.run;
    // Only DisplacementSource 0 counts as the encoder.
    const bool encoder = b_.loadCell.DisplacementSource == 0;

    // The return is measured on the encoder: with another source it cannot
    // find its end, so it ends here.
    if (r.Returning && !encoder) {
        r.Returning = false;
        stopMotorState();
        return;
    }

    // 6. Start.
    if (r.ReturnRequested && r.ReturnDelay == 0 && encoder && !r.TestRunning) {
        // ReturnDelay reaches 0 through the receiver's count of stream events; during a run the
        // request stays waiting.
        r.ReturnRequested = false;
        r.Returning = true;
        sleep_(ReturnStartWaitMs);
        // Reverses the last direction: Fall becomes Rise, and any other state, stop included,
        // becomes Fall.
        r.MotionState = r.MotionState == DirectionFall ? DirectionRise : DirectionFall;
        const QString speed = speedText(b_.standard.StdReturnSpeed);
        b_.window.setTxtSpeedText(speed);
        txtSpeed_Change(speed);
        b_.mainWindow.setStateCaption(b_.controller.FrequenceCtl(r.MotionState, OutMotoFre(b_.window.txtSpeedText())));
        b_.mainWindow.setStateColour(StateNormal);
    }

    // 7. End, also in the tick that started it.
    if (r.Returning && encoder
        && r.CurrentDisplacement >= r.ReturnOrigin + r.ReturnTravel + b_.settings.AddHomeEncoder) {
        // E.g. with ReturnOrigin 0, ReturnTravel 0 and AddHomeEncoder 2, the return stops once
        // CurrentDisplacement reaches 2. A return that starts already past its target stops in the
        // same call.
        stopMotorState();
        b_.mainWindow.setStateCaption(b_.texts.loadStr(MainSection, QStringLiteral("Ctr127")));
        sleep_(ReturnEndWaitMs);
        // The encoder is zeroed again between the two waits; then the return's origin and travel
        // are reset for the next run.
        b_.sensor.EncoderZero_Click(b_.settings.SetEncoderData);
        sleep_(ReturnZeroWaitMs);
        r.Returning = false;
        r.ReturnOrigin = 0;
        r.ReturnTravel = 0;
    }
}

} // namespace strevant::device
