#include "device/runsupervisor.h"

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "device/devicesettings.h"
#include "device/frames.h"
#include "device/runwindowport.h"
#include "platform/commport.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QThread>
#include <QVariant>

#include <cmath>
#include <exception>
#include <new>
#include <utility>

namespace strevant::device {

namespace vb = platform::vb;
namespace vberr = platform::vberr;
using platform::VbException;

namespace {

const QString MainSection = QStringLiteral("Main");

// Alarm kind of the over-load and limit-load stops.
constexpr qint16 LoadAlarmKind = 2;

// The statements of a hook that is a step of DealDataPower: a failing one is
// skipped, and the last failure is thrown at the end for the caller's report.
class Steps {
public:
    template <class F>
    void operator()(F&& statement) noexcept
    {
        try {
            statement();
        } catch (const VbException& e) {
            last_ = e.error();
        } catch (const std::bad_alloc&) {
            last_ = platform::vbError(vberr::OutOfMemory);
        } catch (const std::exception& e) {
            last_ = {vberr::InvalidProcedureCall, QString::fromLocal8Bit(e.what())};
        }
    }

    void finish() const
    {
        if (last_.isSet()) {
            throw VbException(last_);
        }
    }

private:
    platform::VbError last_;
};

QString mainText(const RunSupervisionBindings& b, const QString& key)
{
    return b.texts.loadStr(MainSection, key);
}

// Milliseconds from start to now, across a wrap of the tick count.
qint32 elapsedSince(qint32 start, qint32 now)
{
    return static_cast<qint32>(static_cast<quint32>(now) - static_cast<quint32>(start));
}

// A hold start as kept: 0 means "no hold", so a tick count of exactly 0 is
// kept as 1.
qint32 holdStartOf(qint32 now)
{
    return now == 0 ? 1 : now;
}

// FrequenceCtl(0, "00.0") into labstate, in red.
void stopMotorRed(const RunSupervisionBindings& b, Steps& step)
{
    step([&] { b.mainWindow.setStateCaption(b.controller.FrequenceCtl(DirectionStop, StopSpeedText)); });
    step([&] { b.mainWindow.setStateColour(StateRed); });
}

// The specimen's force-decay percentage: no value switches the rule off like
// 0; a text is read as a number of the locale (13 when it is none).
double forceDecayPercent(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        return 0;
    }
    if (value.typeId() == QMetaType::QString) {
        return vb::CDbl(value.toString());
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok) {
        throw VbException(vberr::TypeMismatch);
    }
    return number;
}

// Rule 30: the force has dropped to BreakDropPercent of a peak that lies above
// the standard's null force and the break threshold of the load cell.
bool ruleBreak(const RunSupervisionBindings& b)
{
    const float percent = b.specimen.BreakDropPercent;
    const double maxForce = b.store.MaxForce;
    const float breakPoint =
        b.loadCell.FullScaleForce * static_cast<float>(b.loadCell.BreakPointPermille) / 1000.0f;
    return percent > 0 && b.run.CurrentForce <= double(percent) * maxForce / 100.0
           && vb::f32(maxForce) > b.standard.StdNullForce && vb::f32(maxForce) > breakPoint;
}

// Rule 40: the peak has reached the load cell's full scale.
bool ruleMaxLoad(const RunSupervisionBindings& b)
{
    return vb::f32(b.store.MaxForce) >= b.loadCell.FullScaleForce;
}

// Rule 50: the force has decayed to ForceDecayPercent of the rolling maximum
// of the previous append.
bool ruleForceDecay(const RunSupervisionBindings& b)
{
    const double percent = forceDecayPercent(b.specimen.ForceDecayPercent);
    return percent > 0 && vb::f32(b.store.MaxForce) > b.standard.StdNullForce && b.store.SampleCount > 10
           && b.run.CurrentForce <= percent * double(b.run.RollingMax) / 100.0;
}

// Rule 10 with its motor phases: the motor stops when the force target is
// reached, runs again below 95 % of it and stops again at it; the rule fires
// StdHoldTime after the target was first reached.
bool ruleForceHold(const RunSupervisionBindings& b, qint32 now, Steps& step)
{
    RunState& r = b.run;
    const float target = b.standard.StdForceTarget;
    const float force = vb::f32(r.CurrentForce);
    if (force >= target && target != 0 && r.ForceHoldStart == 0) {
        r.ForceHoldStart = holdStartOf(now);
        r.HoldPhase = HoldTargetReached;
    }
    if (r.ForceHoldStart == 0) {
        return false;
    }
    if (force < target * 95.0f / 100.0f) {
        if (r.HoldPhase != HoldMotorRestarted) {
            step([&] {
                b.mainWindow.setStateCaption(
                    b.controller.FrequenceCtl(r.MotionState, OutMotoFre(b.window.txtSpeedText())));
            });
            step([&] { b.mainWindow.setStateColour(StateNormal); });
            r.HoldPhase = HoldMotorRestarted;
        }
    } else if (force >= target && r.HoldPhase != HoldMotorStopped) {
        stopMotorRed(b, step);
        r.HoldPhase = HoldMotorStopped;
    }
    const float held = static_cast<float>(elapsedSince(r.ForceHoldStart, now));
    if (held > b.standard.StdHoldTime * 1000.0f) {
        r.ForceHoldStart = 0;
        return true;
    }
    return false;
}

// Rule 20: the motor stops once when the displacement target is reached; the
// rule fires StdHoldTime after that.
bool ruleDispHold(const RunSupervisionBindings& b, qint32 now, Steps& step)
{
    RunState& r = b.run;
    const float target = b.standard.StdDispTarget;
    if (target == 0) {
        return false;
    }
    if (vb::f32(std::fabs(r.CurrentDisplacement)) >= target && r.DispTargetReached == 0) {
        r.DispTargetReached = DispTargetMark;
        r.DispHoldStart = holdStartOf(now);
        stopMotorRed(b, step);
    }
    if (r.DispHoldStart != 0
        && double(elapsedSince(r.DispHoldStart, now)) > double(b.standard.StdHoldTime * 1000.0f)) {
        r.DispHoldStart = 0;
        return true;
    }
    return false;
}

// "Settings"/"AtuoSave" holds the number 1.
bool autoSaveOn(const platform::SettingsStore& settings)
{
    const QString value = settings.read(QStringLiteral("Settings"), QStringLiteral("AtuoSave"), QStringLiteral("0"));
    try {
        return vb::CDbl(value) == 1;
    } catch (const VbException&) {
        return false;
    }
}

} // namespace

QString OutMotoFre(const QString& text)
{
    // The speed words are read back from this text with "." as the decimal
    // sign, whatever the machine's locale.
    return vb::Format(vb::Val(text), QStringLiteral("#0.00"), vb::DecimalSign::Point);
}

// ---------------------------------------------------------------------------

TestRunSupervisor::TestRunSupervisor(const RunSupervisionBindings& bindings, TickClock clock, Sleeper sleep)
    : b_(bindings), clock_(clock ? std::move(clock) : TickClock(systemTickCount)), sleep_(std::move(sleep))
{
    if (!sleep_) {
        sleep_ = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    }
}

QString TestRunSupervisor::endReasonKey(qint16 reason)
{
    switch (reason) {
    case EndByForceHold:
        return QStringLiteral("Ctr122");
    case EndByDispHold:
        return QStringLiteral("Ctr123");
    case EndByBreak:
        return QStringLiteral("Ctr124");
    case EndByMaxLoad:
        return QStringLiteral("Ctr131");
    case EndByForceDecay:
        return QStringLiteral("Ctr132");
    default:
        return {};
    }
}

void TestRunSupervisor::stopflag()
{
    platform::ErrorScope err(b_.prompts, QStringLiteral("stopflag"));
    err.attempt([&] { b_.window.cmdStop_Click(); });
    // No automatic movement follows a stop.
    b_.run.ReturnPending = false;
    b_.run.ReturnRequested = false;
}

void TestRunSupervisor::OverloadCheck()
{
    const RunState& r = b_.run;
    if (!r.TestRunning || !(r.CurrentForce >= double(b_.loadCell.FullScaleForce) * 1.01)) {
        return;
    }
    Steps step;
    stopMotorRed(b_, step);
    step([&] { b_.controller.SendCmdToDeviceTwo(CmdStopMotor); });
    step([&] { b_.alarms.raiseAlarm(mainText(b_, QStringLiteral("Ctr89")), LoadAlarmKind); });
    step.finish();
}

void TestRunSupervisor::LimitLoadCheck(bool& endMark)
{
    RunState& r = b_.run;
    if (!(vb::f32(r.CurrentForce) >= b_.loadCell.LimitForce && !r.LimitLatch && r.TestRunning)) {
        return;
    }
    // Latched before anything that can run an event loop.
    r.LimitLatch = true;
    endMark = true;
    Steps step;
    stopMotorRed(b_, step);
    step([&] { b_.controller.SendCmdToDeviceTwo(CmdStopMotor); });
    step([&] { b_.alarms.raiseAlarm(mainText(b_, QStringLiteral("Ctr90")), LoadAlarmKind); });
    step([&] { b_.window.showRunningStrip(false); });
    step.finish();
}

void TestRunSupervisor::EndRules(bool& endMark)
{
    RunState& r = b_.run;
    Steps step;
    const qint32 now = clock_();
    const auto test = [&](qint16 reason, auto&& rule) {
        bool fired = false;
        step([&] { fired = rule(); });
        if (fired) {
            endMark = true;
            step([&] { b_.window.showRunningStrip(false); });
            r.EndReason = reason;
        }
    };
    test(EndByBreak, [&] { return ruleBreak(b_); });
    test(EndByMaxLoad, [&] { return ruleMaxLoad(b_); });
    test(EndByForceDecay, [&] { return ruleForceDecay(b_); });
    test(EndByForceHold, [&] { return ruleForceHold(b_, now, step); });
    test(EndByDispHold, [&] { return ruleDispHold(b_, now, step); });
    step.finish();
}

float TestRunSupervisor::LoadcellTmpData(float value)
{
    auto& reg = b_.run.DecayRegister;
    float m = -100000.0f;
    for (std::size_t i = 10; i >= 1; --i) {
        if (reg[i] > m) {
            m = reg[i];
        }
        reg[i] = reg[i - 1];
    }
    reg[0] = value;
    return m;
}

void TestRunSupervisor::EndOfRun()
{
    RunState& r = b_.run;
    Steps step;
    // First: the displacement zero of the return set-up is refused while a
    // run is active.
    r.TestRunning = false;
    r.ReturnTravel = r.CurrentDisplacement;
    step([&] { b_.window.setSaveButtonEnabled(true); });
    if (b_.standard.StdReturnSpeed != 0 && r.CurrentDisplacement != 0) {
        r.ReturnPending = true;
    }
    step([&] { SendCmdToDeviceHome(CmdStopMotor.cmd, CmdStopMotor.param); });
    step([&] { b_.window.stbPicEnable(); });
    const QString key = endReasonKey(r.EndReason);
    if (!key.isEmpty()) {
        step([&] { b_.mainWindow.setStateCaption(mainText(b_, key)); });
        step([&] { b_.mainWindow.setStateColour(StateNormal); });
        if (r.EndReason == EndByDispHold) {
            r.Returning = false;
        }
    }
    step([&] {
        if (autoSaveOn(b_.settings)) {
            b_.window.menuFileSave_Click();
        }
    });
    step.finish();
}

bool TestRunSupervisor::SendCmdToDeviceHome(quint8 command, qint16 parameter)
{
    if (!b_.port.PortOpen()) {
        return false;
    }
    platform::ErrorScope err(b_.prompts, QStringLiteral("SendCmdToDeviceHome"));
    // The scopes of the procedures called clear this one's pending error, so
    // the last own failure is kept here.
    platform::VbError failure;
    const auto run = [&](auto&& statement) {
        if (!err.attempt(statement)) {
            failure = err.error();
        }
    };
    RunState& r = b_.run;
    const qint32 word = qint32(command) * 256 + parameter;
    run([&] {
        if (word < -32768 || word > 32767) {
            throw VbException(vberr::Overflow);
        }
        b_.controller.WriteMemory162(CmdWord, word);
    });
    run([&] { b_.window.ShowAverage(b_.store.SampleCount > 10); });
    run([&] { b_.mainWindow.setStateColour(StateNormal); });
    if (b_.standard.StdReturnSpeed != 0 && r.CurrentDisplacement != 0 && r.ReturnPending) {
        sleep_(ReturnSetUpWaitMs);
        run([&] { b_.sensor.qovencoderZero_Click(); });
        // The zero may have shown a box, inside which a stop or a new run
        // start may have run: the return is asked for only when it is still
        // pending, and only after the zero, with its full delay.
        if (r.ReturnPending) {
            r.ReturnDelay = ReturnStartDelay;
            r.ReturnRequested = true;
        }
        r.ReturnPending = false;
    }
    err.raise(failure);
    return true;
}

} // namespace strevant::device
