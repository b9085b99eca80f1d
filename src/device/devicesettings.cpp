/*
 * Loads the device settings from ParamInfo.ini into DeviceSettings, and handles the choice and
 * zeroing of the displacement source. GetEncoderLvdtParm records the source in
 * LoadCellState.DisplacementSource, and that value later picks the branches of EncoderZero_Click
 * and SetEncoder. Zeroing writes the extensometer offset to the settings store, converts a
 * millimetre preset into encoder counts, and sends the preset and the zero command through
 * ControllerLink. Each method runs its steps inside an ErrorScope, keeps the last failure, and
 * raises it only after every step has run, so one failing key or write does not stop the rest.
 */
#include "device/devicesettings.h"

#include "core/modulesub.h"
#include "device/frames.h"
#include "platform/deferrederror.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QFileInfo>

#include <cfloat>
#include <cmath>

namespace strevant::device {

namespace vb = platform::vb;
using platform::VbException;
namespace vberr = platform::vberr;

namespace {

// A number text of the locale as a single.
float singleOf(const QString& text)
{
    const double value = vb::CDbl(text);
    // The magnitude is checked against the single-precision range before narrowing, so a text such
    // as "1e39" raises Overflow instead of becoming a float.
    if (std::fabs(value) > double(FLT_MAX)) {
        throw VbException(vberr::Overflow);
    }
    return vb::f32(value);
}

} // namespace

DeviceSettingsFile::DeviceSettingsFile(DeviceSettings& settings, const core::ModuleSub& params,
                                       const platform::ProgramFolder& folder,
                                       platform::Prompts& prompts)
    : settings_(settings), params_(params), folder_(folder), prompts_(prompts)
{
}

bool DeviceSettingsFile::GetdevParm(qint16 channel)
{
    platform::ErrorScope err(prompts_, QStringLiteral("GetdevParm"));
    // Without the file nothing is read and every setting keeps its earlier value.
    if (!QFileInfo(folder_.path(fileName())).isFile()) {
        return false;
    }
    // Each key is read through loadParStr, whose own scope clears a pending
    // failure of this one: the last failure is kept here and reported at the
    // end.
    platform::VbError failure;
    // The text is fetched outside the attempt, and the target is assigned only after singleOf
    // returns, so a conversion failure leaves the target untouched.
    const auto number = [&](const QString& section, const QString& key, float& target) {
        const QString text = params_.loadParStr(section, key);
        if (!err.attempt([&] { target = singleOf(text); })) {
            failure = err.error();
        }
    };
    // The value passes through single precision before widening, so "0.1" is stored as
    // 0.100000001490116… and not as the double nearest 0.1.
    const auto numberInDouble = [&](const QString& section, const QString& key, double& target) {
        const QString text = params_.loadParStr(section, key);
        if (!err.attempt([&] { target = double(singleOf(text)); })) {
            failure = err.error();
        }
    };
    const auto integer = [&](const QString& section, const QString& key, qint16& target) {
        const QString text = params_.loadParStr(section, key);
        if (!err.attempt([&] { target = vb::CInt(text); })) {
            failure = err.error();
        }
    };
    const QString moveLen = QStringLiteral("MoveLen");
    const QString frequence = QStringLiteral("CtlFrequence");

    // The section name is built from the channel, so channel 2 reads "Sensorsetting2"; the
    // returned text is discarded.
    params_.loadParStr(QStringLiteral("Sensorsetting") + QString::number(channel),
                       QStringLiteral("Maxpower"));
    numberInDouble(moveLen, QStringLiteral("SetEncoderData"), settings_.SetEncoderData);
    number(moveLen, QStringLiteral("yieldValue"), settings_.YieldSlopeRatio);
    integer(moveLen, QStringLiteral("YieldType"), settings_.YieldMethod);
    integer(moveLen, QStringLiteral("LvdtADDir"), settings_.LvdtADDir);
    numberInDouble(moveLen, QStringLiteral("AddHomeEncoder"), settings_.AddHomeEncoder);
    number(frequence, QStringLiteral("FreMax"), settings_.FreMax);
    number(frequence, QStringLiteral("FreMin"), settings_.FreMin);
    integer(moveLen, QStringLiteral("Peel"), settings_.Peel);
    integer(moveLen, QStringLiteral("Qovdebug"), settings_.Qovdebug);
    number(moveLen, QStringLiteral("QovYieldCounder"), settings_.QovYieldCounder);
    number(moveLen, QStringLiteral("QovBreak"), settings_.QovBreak);
    number(moveLen, QStringLiteral("LvdtYieldMod"), settings_.LvdtYieldMod);
    integer(moveLen, QStringLiteral("lvdtEnable"), settings_.lvdtEnable);
    // Several keys differ from the fields they fill: InputArea goes into AskBreakLength, and modUp
    // and modDown go into ElasticUpper and ElasticLower.
    integer(moveLen, QStringLiteral("InputArea"), settings_.AskBreakLength);
    number(moveLen, QStringLiteral("modUp"), settings_.ElasticUpper);
    number(moveLen, QStringLiteral("modDown"), settings_.ElasticLower);

    // This runs only after all seventeen reads, so every key that converts is stored even when an
    // earlier one failed.
    err.raise(failure);
    // The result is true once the file exists, even when a failure was just raised.
    return true;
}

// ---------------------------------------------------------------------------

DisplacementSensor::DisplacementSensor(LoadCellState& loadCell, RunState& run,
                                       const ParamBlockState& block,
                                       const DeviceSettings& settings,
                                       ControllerLink& controller,
                                       const platform::SettingsStore& store,
                                       platform::Prompts& prompts)
    : loadCell_(loadCell), run_(run), block_(block), settings_(settings),
      controller_(controller), store_(store), prompts_(prompts)
{
}

bool DisplacementSensor::GetEncoderLvdtParm(qint16 index)
{
    switch (index) {
    case 0:
        loadCell_.DisplacementSource = 0;
        break;
    case 1:
        loadCell_.DisplacementSource = 1;
        // Only the extensometer clears its raw value, so a zero made before a new capture stores
        // an offset of 0.
        run_.LvdtRawValue = 0;
        break;
    case 2:
        loadCell_.DisplacementSource = 2;
        break;
    default:
        break;
    }
    return true;
}

void DisplacementSensor::qovencoderZero_Click()
{
    platform::ErrorScope err(prompts_, QStringLiteral("qovencoderZero_Click"));
    // Zeroing during a test would reset CurrentDisplacement and DisplacementOrigin of the running
    // test.
    if (run_.TestRunning) {
        return;
    }
    EncoderZero_Click(settings_.SetEncoderData);
}

void DisplacementSensor::EncoderZero_Click(double mm)
{
    platform::ErrorScope err(prompts_, QStringLiteral("EncoderZero_Click"));
    platform::VbError failure;
    const auto step = [&](auto&& statement) {
        if (!err.attempt(statement)) {
            failure = err.error();
        }
    };
    if (loadCell_.DisplacementSource == 1) {
        // The offset is taken before the raw value is cleared further down; reversing the order
        // would always store 0.
        run_.LvdtZeroOffset = run_.LvdtRawValue;
        step([&] {
            if (!store_.write(QStringLiteral("SysConfig"), QStringLiteral("LvdtZeroPower"),
                              vb::CStr(run_.LvdtZeroOffset))) {
                // A store write that returns false becomes a PathFileAccessError, which is kept
                // like any other failed step.
                throw VbException(vberr::PathFileAccessError);
            }
        });
    }
    // Source 2 gets no preset and no stored offset, only the controller command below.
    if (loadCell_.DisplacementSource == 0) {
        step([&] { SetEncoder(mm); });
    }
    // The zero command is sent for every source, even after an earlier step has failed.
    step([&] { controller_.SendCmdToDeviceTwo(CmdEncoderZero); });
    run_.LvdtRawValue = 0;
    run_.CurrentDisplacement = 0;
    run_.DisplacementOrigin = 0;
    err.raise(failure);
}

void DisplacementSensor::SetEncoder(double mm)
{
    platform::ErrorScope err(prompts_, QStringLiteral("SetEncoder"));
    err.attempt([&] {
        const double coef = block_.FullStrokeCoef;
        if (coef == 0) {
            // With a coefficient of 0, mm 0 is reported as Overflow and any other mm as
            // DivisionByZero.
            throw VbException(mm == 0 ? vberr::Overflow : vberr::DivisionByZero);
        }
        // For example, mm 100 with coefficient 0.001 rounds to 100000 counts, which splits into hi
        // 1 and lo 34464.
        const qint32 count = vb::CLng(mm / coef);
        const SplitCount words = splitCount(count);
        // The members change only when the conversion succeeds, so after a failure they still hold
        // the previous preset.
        presetCount_ = count;
        presetHigh_ = words.hi;
        presetLow_ = words.lo;
    });
    // Written after a failure too: the words of the previous conversion. The
    // writes' own scopes would clear the pending failure, so it is kept.
    const platform::VbError failure = err.error();
    // For the extensometer and large-deformation sources the count is computed and kept but not
    // sent.
    if (loadCell_.DisplacementSource == 0) {
        controller_.WriteMemory162(EncoderPresetHi, presetHigh_);
        controller_.WriteMemory162(EncoderPresetLo, presetLow_);
    }
    err.raise(failure);
}

} // namespace strevant::device
