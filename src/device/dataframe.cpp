#include "device/dataframe.h"

#include "core/appstate.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "platform/deferrederror.h"
#include "platform/programname.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace strevant::device {

namespace vb = platform::vb;
using platform::VbException;
using Readout = core::MainWindowPort::Readout;
using RawLabel = core::MainWindowPort::RawLabel;

namespace {

const QString ProcedureName = QStringLiteral("DealDataPower");
const QString MainSection = QStringLiteral("Main");
const QString SysConfig = QStringLiteral("SysConfig");
const QString ZeroPowerKey = QStringLiteral("ZeroPower");
const QString LvdtZeroPowerKey = QStringLiteral("LvdtZeroPower");

// The own statements of one call. A failing statement is skipped and the call
// runs on; the scope of a procedure it calls clears the pending error when it
// ends, so the last own failure is kept here and shown, if at all, at the end.
class Statements {
public:
    explicit Statements(platform::ErrorScope& err) : err_(err) {}

    template <class F>
    void operator()(F&& statement)
    {
        if (!err_.attempt(std::forward<F>(statement))) {
            last_ = err_.error();
        }
    }

    // Ends the call without a message.
    void drop() { err_.clear(); }

    // Ends the call with the message of the last failure, if any.
    void show()
    {
        err_.clear();
        err_.raise(last_);
        err_.finish();
    }

private:
    platform::ErrorScope& err_;
    platform::VbError last_;
};

// A result beyond the double range fails as an overflow, as the classic
// arithmetic does.
double checked(double value)
{
    if (!std::isfinite(value)) {
        throw VbException(platform::vberr::Overflow);
    }
    return value;
}

// Division with the classic failures: x / 0 is error 11, 0 / 0 error 6.
double divide(double value, double divisor)
{
    if (divisor == 0) {
        throw VbException(value == 0 ? platform::vberr::Overflow : platform::vberr::DivisionByZero);
    }
    return checked(value / divisor);
}

// Elapsed milliseconds from start to now, across a wrap of the tick count.
qint32 ticksSince(qint32 start, qint32 now)
{
    return static_cast<qint32>(static_cast<quint32>(now) - static_cast<quint32>(start));
}

} // namespace

bool isNumberField(QByteArrayView field)
{
    bool sign = false;
    bool point = false;
    bool digit = false;
    for (const char c : field) {
        if (c == ' ') {
            continue;
        }
        if (c == '+' || c == '-') {
            if (sign || point || digit) {
                return false;
            }
            sign = true;
        } else if (c == '.') {
            if (point) {
                return false;
            }
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    return digit;
}

bool isWellFormedFrame(QByteArrayView frame)
{
    if (frame.size() < DataFrameSize || static_cast<quint8>(frame[0]) != FrameHead) {
        return false;
    }
    for (qsizetype i = LoadTextPos; i < FrameStatePos; ++i) {
        if (!isFieldCharacter(frame[i])) {
            return false;
        }
    }
    switch (static_cast<quint8>(frame[FrameStatePos])) {
    case StatusStop:
    case StatusAlarm2:
    case StatusAlarm3:
    case StatusNotice:
        return true;
    case StatusData:
        return isNumberField(frame.sliced(LoadTextPos, TextFieldLength))
               && isNumberField(frame.sliced(DispTextPos, TextFieldLength))
               && isNumberField(frame.sliced(ExtTextPos, TextFieldLength));
    default:
        return false;
    }
}

qint32 systemTickCount()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(ms)));
}

DataFramePath::DataFramePath(RunState& run, SampleStore& store, const LoadCellState& loadCell,
                             const core::UnitState& units, core::Units& unitProcs,
                             const core::ModuleSub& texts, const platform::SettingsStore& settings,
                             core::MainWindowPort& mainWindow, ChartPort& chart, RunSupervisor& supervisor,
                             platform::Prompts& prompts, TickClock clock)
    : run_(run),
      store_(store),
      loadCell_(loadCell),
      units_(units),
      unitProcs_(unitProcs),
      texts_(texts),
      settings_(settings),
      mainWindow_(mainWindow),
      chart_(chart),
      supervisor_(supervisor),
      prompts_(prompts),
      clock_(clock ? std::move(clock) : TickClock(systemTickCount))
{
}

void DataFramePath::DealDataPower(QByteArrayView frame)
{
    // Noise must neither stop the machine nor become a sample.
    if (!isWellFormedFrame(frame)) {
        ++droppedFrames_;
        return;
    }
    // Everything the call needs of the frame is taken before any outside call.
    const quint8 frameState = static_cast<quint8>(frame[FrameStatePos]);
    const bool measured = frameState == StatusData;
    QString loadText;
    QString dispText;
    QString extText;
    if (measured) {
        loadText = QString::fromLatin1(frame.sliced(LoadTextPos, TextFieldLength));
        dispText = QString::fromLatin1(frame.sliced(DispTextPos, TextFieldLength));
        extText = QString::fromLatin1(frame.sliced(ExtTextPos, TextFieldLength));
    }

    platform::ErrorScope err(prompts_, ProcedureName);
    Statements run(err);
    RunState& r = run_;
    SampleStore& s = store_;

    const auto format = [&](double value) { return vb::Format(value, units_.ValueFormat); };
    const auto text = [&](const char* key) { return texts_.loadStr(MainSection, QLatin1String(key)); };
    const auto save = [&](const QString& key, float value) {
        if (!settings_.write(SysConfig, key, vb::CStr(value))) {
            throw VbException(platform::vberr::PathFileAccessError);
        }
    };

    // 1. Status.
    switch (frameState) {
    case StatusStop:
        run([&] { supervisor_.stopflag(); });
        run([&] { mainWindow_.setStateCaption(text("Ctr119")); });
        break;
    case StatusAlarm2:
    case StatusAlarm3:
        run([&] { supervisor_.stopflag(); });
        run([&] { mainWindow_.setStateCaption(text(frameState == StatusAlarm2 ? "Ctr120" : "Ctr121")); });
        run([&] { mainWindow_.setStateColour(StateRed); });
        break;
    case StatusNotice:
        if (r.NoticeShown != 4) {
            QString notice;
            run([&] { notice = text("Ctr125"); });
            run([&] { mainWindow_.setStateCaption(notice); });
            run([&] { mainWindow_.setStateColour(StateRed); });
            // Set before the box: frames that arrive while it is open
            // enter this call again and must not open a second one.
            r.NoticeShown = 4;
            run([&] {
                prompts_.message(notice, platform::MsgIcon::None,
                                 platform::ProgramName);
            });
        }
        break;
    default:
        break;
    }

    // 2. Only measurement frames go on.
    if (!measured) {
        run.drop();
        return;
    }

    // 3. Zero acknowledge: the frame is consumed undecoded.
    if (r.ZeroAckPending != 0) {
        r.ZeroAckPending = static_cast<qint16>(r.ZeroAckPending - 1);
        r.LoadZeroOffset = vb::f32(r.CurrentForce);
        run([&] { save(ZeroPowerKey, r.LoadZeroOffset); });
        if (loadCell_.DisplacementSource == 1) {
            r.LvdtZeroOffset = r.LvdtRawValue;
            run([&] { save(LvdtZeroPowerKey, r.LvdtZeroOffset); });
        }
        run.drop();
        return;
    }

    // 4. Decode.
    run([&] { mainWindow_.setRawLabel(RawLabel::Load, loadText); });
    run([&] { r.CurrentForce = std::abs(checked(vb::Val(loadText) * KgfFactor)); });
    run([&] { mainWindow_.setRawLabel(RawLabel::Disp, dispText); });
    run([&] { r.CurrentDisplacement = std::abs(vb::Val(dispText)); });
    run([&] { mainWindow_.setRawLabel(RawLabel::Ext, extText); });
    run([&] { r.CurrentExtension = vb::Val(extText); });

    // 5. Displacement source.
    if (loadCell_.DisplacementSource != 0) {
        r.CurrentDisplacement = r.CurrentExtension;
    }

    // 6. Relative displacement (the two-point extensometer is used as it comes).
    if (s.SampleCount != 0 && loadCell_.DisplacementSource != 1) {
        run([&] { r.CurrentDisplacement = std::abs(checked(r.CurrentDisplacement - r.DisplacementOrigin)); });
    }

    // 7. Clock.
    {
        const qint32 now = clock_();
        if (s.SampleCount == 0) {
            r.RunStartTick = now;
        }
        r.FrameTick = now;
        if (!r.TestRunning) {
            r.RunStartTick = now;
        } else {
            r.CurrentTime = ticksSince(r.RunStartTick, r.FrameTick) / 1000.0;
        }
    }

    // 8. Live readouts of the current frame.
    run([&] {
        mainWindow_.setReadout(Readout::Data, 1,
                               format(vb::f32(r.CurrentForce) > loadCell_.StartForce
                                          ? divide(r.CurrentForce, units_.ForceUnitFactor)
                                          : 0.0));
    });
    run([&] { mainWindow_.setReadout(Readout::Len, 1, format(divide(r.CurrentDisplacement, units_.LengthUnitFactor))); });
    run([&] { mainWindow_.setReadout(Readout::Time, 1, format(r.CurrentTime)); });

    // 9. Over-load check.
    run([&] { supervisor_.OverloadCheck(); });

    // 10. Nothing more without a run.
    if (!r.TestRunning) {
        run.drop();
        return;
    }

    // 11. Waiting for the start threshold: the origin follows the frames.
    if (vb::f32(r.CurrentForce) < loadCell_.StartForce && s.SampleCount == 0) {
        run([&] { unitProcs_.ShowDot(); });
        r.DisplacementOrigin = r.CurrentDisplacement;
        r.ReturnOrigin = r.DisplacementOrigin;
        run([&] { mainWindow_.setReadout(Readout::Len, 1, format(divide(r.ReturnOrigin, units_.LengthUnitFactor))); });
        r.RunStartTick = clock_();
        run.drop();
        return;
    }

    // 12. Peak force and the readouts of its frame.
    if (r.CurrentForce > s.MaxForce) {
        s.MaxForce = r.CurrentForce;
        s.PeakDisplacement = r.CurrentDisplacement;
        run([&] { mainWindow_.setReadout(Readout::Data, 0, format(peakForceShown())); });
        run([&] { mainWindow_.setReadout(Readout::Len, 0, format(divide(s.PeakDisplacement, units_.LengthUnitFactor))); });
        run([&] { mainWindow_.setReadout(Readout::Time, 0, format(r.CurrentTime)); });
    }

    // 13. Running maxima.
    if (r.CurrentDisplacement > s.MaxDisplacement) {
        s.MaxDisplacement = r.CurrentDisplacement;
    }
    if (r.CurrentExtension > s.MaxExtension) {
        s.MaxExtension = r.CurrentExtension;
    }
    if (r.CurrentTime > s.MaxTime) {
        s.MaxTime = r.CurrentTime;
    }

    // 14. Limit-load check; 15. axis fit; 16. end rules.
    bool endMark = false;
    run([&] { supervisor_.LimitLoadCheck(endMark); });
    run([&] { chart_.ChkCYValue(chart_.stbPicshowTab(), false); });
    run([&] { supervisor_.EndRules(endMark); });

    // 17. Growth by whole blocks, contents kept (a larger store left by an
    // earlier test shrinks at the opening record).
    if (s.SampleCount % SampleStore::GrowthBlock == 0) {
        run([&] {
            const qint64 size = qint64(s.SampleCount) + SampleStore::GrowthBlock + 1;
            if (size <= 0) {
                throw VbException(platform::vberr::SubscriptOutOfRange);
            }
            s.Samples.resize(static_cast<std::size_t>(size));
        });
    }

    // 18. Append. A record is counted only once it is written.
    if (s.SampleCount == 0) {
        // The opening frame: the origin record, time zero of the run.
        r.CurrentDisplacement = 0;
        r.CurrentForce = 0;
        run([&] {
            s.put(1, {0, 0, r.CurrentExtension, r.CurrentTime});
            s.SampleCount = 1;
        });
        run.drop();
        return;
    }
    if (s.SampleCount == 1 && vb::f32(r.CurrentForce) >= loadCell_.StartForce) {
        // Written at 2 and counted, but the next append writes 2 again.
        run([&] {
            s.put(2, {r.CurrentForce, r.CurrentDisplacement, r.CurrentExtension, r.CurrentTime});
            s.SampleCount = 2;
        });
        run.drop();
        return;
    }
    run([&] { r.RollingMax = supervisor_.LoadcellTmpData(vb::f32(r.CurrentForce)); });
    run([&] {
        s.put(s.SampleCount, {r.CurrentForce, r.CurrentDisplacement, r.CurrentExtension, r.CurrentTime});
        ++s.SampleCount;
    });
    run([&] { chart_.DrawLineGridTimeCounter(chart_.stbPicshowTab()); });
    if (endMark) {
        run([&] { supervisor_.EndOfRun(); });
    }
    run.show();
}

double DataFramePath::peakForceShown() const
{
    return vb::f32(store_.MaxForce) > loadCell_.StartForce ? divide(store_.MaxForce, units_.ForceUnitFactor) : 0.0;
}

void DataFramePath::ShowPeak()
{
    platform::ErrorScope err(prompts_, QStringLiteral("ShowPeak"));
    const auto format = [&](double value) { return vb::Format(value, units_.ValueFormat); };
    err.attempt([&] { mainWindow_.setReadout(Readout::Data, 0, format(peakForceShown())); });
    err.attempt([&] {
        mainWindow_.setReadout(Readout::Len, 0, format(divide(store_.PeakDisplacement, units_.LengthUnitFactor)));
    });
}

} // namespace strevant::device
