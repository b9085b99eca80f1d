/*
 * Drives the parameter read one address at a time. beginRead stops the stream and asks for the
 * first word. Each reply through onParaReply stores four bytes at ParaIndex and advances ParaIndex
 * and ParaAddress. ParaRead then sends the next request or, past EndAddress, evaluates the block
 * and switches the port to streaming. The evaluation turns ParamBuffer words into load-cell, menu
 * and chart settings. Steps run inside ErrorScope attempts and the last failure is raised at the
 * end, so a bad value leaves its target unchanged while later steps still run.
 */
#include "device/paramblock.h"

#include "core/appstate.h"
#include "core/modulesub.h"
#include "device/devicesettings.h"
#include "device/frames.h"
#include "platform/commport.h"
#include "platform/deferrederror.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QThread>

#include <cfloat>
#include <cmath>
#include <limits>

namespace strevant::device {

namespace vb = platform::vb;
using platform::VbError;
using platform::VbException;
namespace vberr = platform::vberr;

namespace {

// Bytes of a data frame: the receive threshold once the stream runs.
constexpr int StreamThreshold = 23;

constexpr int TableSize = ParamBlockState::ParamBufferSize;

bool inTable(int index)
{
    return index >= 0 && index < TableSize;
}

// A value stored into a 16-bit integer; 6 when it does not fit.
qint16 int16Of(qint64 value)
{
    // Outside the 16-bit range the overflow is thrown, so the enclosing step reports it and the
    // target field keeps its old value.
    if (value < -32768 || value > 32767) {
        throw VbException(vberr::Overflow);
    }
    return qint16(value);
}

// A value stored into a single; 6 beyond its range.
float singleOf(double value)
{
    // NaN, infinities and magnitudes beyond FLT_MAX are refused rather than cast.
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX)) {
        throw VbException(vberr::Overflow);
    }
    return float(value);
}

} // namespace

// ---------------------------------------------------------------------------
// Readings of a word

qint32 ParaInteger(const ParamTable& buffer, qint16 index, platform::Prompts& prompts)
{
    const int first = index;
    qint32 value = 0;
    bool outside = false;
    // Positions outside the table are skipped but remembered, so the in-range digits still add up
    // to the returned value.
    for (int i = first; i <= first + 3; ++i) {
        if (!inTable(i)) {
            outside = true;
            continue;
        }
        const int code = buffer[std::size_t(i)];
        // Letters and digits map to their values, for example 'F' (70) gives 15 and '9' (57) gives
        // 9.
        const int digit = code >= 64 ? code - 55 : code - 48;
        // Weight 16^(3 - offset): the first byte is multiplied by 4096, so "0259" gives 0 + 512 +
        // 80 + 9 = 601.
        value += (1 << (4 * (first + 3 - i))) * digit;
    }
    if (outside) {
        platform::ErrorScope err(prompts, QStringLiteral("ParaInteger"));
        err.raise(vberr::SubscriptOutOfRange);
    }
    return value;
}

qint32 BTOResult(const ParamTable& buffer, qint16 index, platform::Prompts& prompts)
{
    const int first = index;
    // The four bytes are contiguous, so checking the first and the last covers all of them.
    if (!inTable(first) || !inTable(first + 3)) {
        platform::ErrorScope err(prompts, QStringLiteral("BTOResult"));
        err.raise(vberr::SubscriptOutOfRange);
        return 0;
    }
    const auto byte = [&](int i) { return quint32(buffer[std::size_t(first + i)]); };
    // byte(0) is least significant, for example 01 00 00 00 gives 1 and four 0xFF bytes give -1
    // through the signed cast.
    return qint32(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
}

// ---------------------------------------------------------------------------

ParamBlock::ParamBlock(ParamBlockState& block, LinkState& link, LoadCellState& loadCell,
                       RunState& run, const core::UnitState& units, ControllerLink& controller,
                       platform::CommPort& port, const core::ModuleSub& texts,
                       platform::Prompts& prompts, ProgressView& progress,
                       LinkWindowPort& window, DisplacementSensor& sensor, Sleeper sleep)
    : block_(block), link_(link), loadCell_(loadCell), run_(run), units_(units),
      controller_(controller), port_(port), texts_(texts), prompts_(prompts),
      progress_(progress), window_(window), sensor_(sensor), sleep_(std::move(sleep))
{
    if (!sleep_) {
        sleep_ = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    }
}

qint32 ParamBlock::ParaInteger(qint16 index) const
{
    return device::ParaInteger(block_.ParamBuffer, index, prompts_);
}

qint32 ParamBlock::BTOResult(qint16 index) const
{
    return device::BTOResult(block_.ParamBuffer, index, prompts_);
}

void ParamBlock::beginRead()
{
    // ParaIndex is reset before ParaRead, so the first reply lands at index 0.
    link_.ParaAddress = para::FirstAddress;
    controller_.SendCmdToDeviceTwo(CmdStopStream);
    controller_.SendCmdToDeviceTwo(CmdStopStream);
    link_.ParaIndex = 0;
    ParaRead();
}

void ParamBlock::onParaReply(QByteArrayView block)
{
    const int index = link_.ParaIndex;
    // Both ends of the destination word must lie in the table. A rejected block leaves ParaAddress
    // unchanged, so ParaRead asks for the same address again.
    if (isReply162(block) && block.size() >= WordDataPos + para::WordBytes && inTable(index)
        && inTable(index + para::WordBytes - 1)) {
        const QByteArray word = reply162Data(block);
        for (int i = 0; i < para::WordBytes; ++i) {
            block_.ParamBuffer[std::size_t(index + i)] = quint8(word[i]);
        }
        // For example, after the reply for 350 stored at index 0, ParaIndex becomes 4 and the next
        // request is for 355.
        link_.ParaIndex = qint16(index + para::WordBytes);
        link_.ParaAddress = qint16(link_.ParaAddress + para::AddressStep);
    }
    ParaRead();
}

void ParamBlock::ParaRead()
{
    platform::ErrorScope err(prompts_, QStringLiteral("ParaRead()"));
    // Procedures called from here close scopes of their own, which clears a
    // pending failure of this one: the last failure is kept here.
    VbError failure;
    // Each step runs in its own attempt. A failure is remembered and the following steps still
    // run.
    const auto step = [&](auto&& statement) {
        if (!err.attempt(statement)) {
            failure = err.error();
        }
    };

    const qint32 a = link_.ParaAddress;
    if (port_.PortOpen() && a > 360) {
        // Share of the 700-address span already read, for example address 1000 gives 650 / 700 *
        // 100 = 92.857.
        const double p = double(a - para::FirstAddress) / 700.0 * 100.0;
        step([&] { progress_.show(texts_.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr130"))); });
        step([&] {
            progress_.update(vb::CInt(p), vb::Format(p, QStringLiteral("#.0")) + QLatin1Char('%'));
        });
    }
    // The request is sent for every address, including the one past EndAddress that ends the read.
    step([&] { controller_.ParaE2rom(a); });
    step([&] { window_.setLabel6(QString::number(a)); });

    if (a > para::EndAddress) {
        link_.Streaming = true;
        step([&] { progress_.update(100, QStringLiteral("100%")); });
        step([&] { progress_.close(); });
        // The evaluation shares this scope and failure, so its errors are reported under
        // "ParaRead()" too.
        paralistData(err, failure);
        // Leftover parameter-mode bytes are dropped, and the threshold is set before the start
        // command.
        step([&] { port_.setInBufferCount(0); });
        step([&] { port_.setRThreshold(StreamThreshold); });
        step([&] { controller_.SendCmdToDeviceTwo(CmdStartStream); });
        sleep_(50);
        step([&] { sensor_.qovencoderZero_Click(); });
        sleep_(100);
        step([&] { window_.ShowDot(); });
        sleep_(100);
    }
    // Only the last failure of all steps is reported, once.
    err.raise(failure);
}

void ParamBlock::ParalistData()
{
    platform::ErrorScope err(prompts_, QStringLiteral("ParaRead()"));
    VbError failure;
    paralistData(err, failure);
    err.raise(failure);
}

void ParamBlock::paralistData(platform::ErrorScope& err, VbError& failure)
{
    // Runs in the caller's scope; its last failure goes to failure.
    const auto step = [&](auto&& statement) {
        if (!err.attempt(statement)) {
            failure = err.error();
        }
    };
    using Menu = LinkWindowPort::Menu;
    // A channel or source outside 0..2 throws MenuItemMissing, so no item gets checked. For
    // example, LoadChannel 0 gives index -1.
    const auto menuIndex = [](qint32 index) {
        if (index < 0 || index > 2) {
            throw VbException(MenuItemMissing);
        }
        return int(index);
    };

    // LoadChannel must be read before LoadcellPara, which takes it as the channel to calibrate.
    step([&] { block_.LoadcellCount = int16Of(ParaInteger(para::LoadcellCount)); });
    step([&] { block_.LoadChannel = int16Of(ParaInteger(para::LoadChannel)); });
    step([&] { LoadcellPara(block_.LoadChannel); });

    // The capacities are copied after LoadcellPara, so the captions show the values just computed.
    const float capacities[] = {block_.Capacity1, block_.Capacity2, block_.Capacity3};
    for (int i = 0; i < 3; ++i) {
        step([&] {
            window_.setMenuCaption(Menu::SysPort, i, vb::CStr(capacities[i]) + QStringLiteral("kg"));
        });
    }
    for (int i = 0; i < 3; ++i) {
        step([&] { window_.setMenuChecked(Menu::SysPort, i, false); });
    }
    // A count of 1 to 3 enables only the first count items, for example 2 enables items 0 and 1
    // and disables item 2. Any other count leaves the enabled states as they were.
    switch (block_.LoadcellCount) {
    case 1:
    case 2:
    case 3:
        for (int i = 0; i < 3; ++i) {
            step([&] { window_.setMenuEnabled(Menu::SysPort, i, i < block_.LoadcellCount); });
        }
        break;
    default:
        break;
    }
    step([&] { window_.setMenuChecked(Menu::SysPort, menuIndex(block_.LoadChannel - 1), true); });
    step([&] { window_.setMenuEnabled(Menu::ToolCom, 0, true); });
    step([&] { controller_.SendCmdToDeviceTwo(CmdLoadChannel(block_.LoadChannel)); });
    sleep_(50);

    // The word is 1-based and the source 0-based, so a word of 1 gives source 0.
    step([&] { loadCell_.DisplacementSource = int16Of(qint64(ParaInteger(para::ExtSource)) - 1); });
    for (int i = 0; i < 3; ++i) {
        step([&] { window_.setMenuChecked(Menu::EncoderLvdt, i, false); });
    }
    step([&] {
        window_.setMenuChecked(Menu::EncoderLvdt, menuIndex(loadCell_.DisplacementSource), true);
    });
    // Only disables the item; nothing here enables it again when ControllerPort is 0.
    if (link_.ControllerPort != 0) {
        step([&] { window_.setMenuEnabled(Menu::ToolMoto, 0, false); });
    }

    sleep_(50);
    step([&] { controller_.SendCmdToDeviceTwo(CmdExtSource(loadCell_.DisplacementSource)); });
    sleep_(50);
    step([&] { controller_.SendCmdToDeviceTwo(CmdExtSource(loadCell_.DisplacementSource)); });
    sleep_(50);

    step([&] {
        // A quotient that is not finite or beyond the single range throws, and FullStrokeCoef
        // keeps its old value.
        block_.FullStrokeCoef = singleOf(vb::Divide<double>(ParaInteger(para::FullStrokeNumerator),
                                                          ParaInteger(para::FullStrokeDenominator)));
    });
    step([&] { run_.LvdtZeroOffset = float(ParaInteger(para::LvdtZeroValue)); });
}

// ---------------------------------------------------------------------------
// Load-cell calibration

void ParamBlock::LoadcellPara(qint16 channel)
{
    // A marker of 601 selects hexadecimal-text words; any other value selects binary words.
    if (ParaInteger(para::FormatMarker) == para::HexTextFormat) {
        LoadcellParaOld(channel);
    } else {
        LoadcellParaNew(channel);
    }
}

void ParamBlock::LoadcellParaOld(qint16 channel)
{
    loadcellPara(channel, true);
}

void ParamBlock::LoadcellParaNew(qint16 channel)
{
    loadcellPara(channel, false);
}

void ParamBlock::loadcellPara(qint16 channel, bool hexText)
{
    platform::ErrorScope err(prompts_,
                             hexText ? QStringLiteral("LoadcellParaOld") : QStringLiteral("LoadcellParaNew"));
    VbError failure;
    const auto step = [&](auto&& statement) {
        if (!err.attempt(statement)) {
            failure = err.error();
        }
    };
    const auto word = [&](int index) {
        return hexText ? ParaInteger(qint16(index)) : BTOResult(qint16(index));
    };
    // CapacityA × CapacityB: exact for hexadecimal words (0..65535 each), a
    // 32-bit product for binary ones.
    const auto product = [&](int channelNo) {
        // The product is formed in 64 bits; for hexadecimal words it stays at most 65535 × 65535
        // and needs no check.
        const qint64 p = qint64(word(para::CapacityA(channelNo))) * word(para::CapacityB(channelNo));
        if (!hexText && (p < std::numeric_limits<qint32>::min() || p > std::numeric_limits<qint32>::max())) {
            throw VbException(vberr::Overflow);
        }
        return double(p);
    };

    step([&] {
        // Only channel 1's product is divided by CapacityDiv; channels 2 and 3 are used undivided.
        block_.Capacity1 = singleOf(vb::Divide<double>(product(1), word(para::CapacityDiv)));
    });
    step([&] { block_.Capacity2 = singleOf(product(2)); });
    step([&] { block_.Capacity3 = singleOf(product(3)); });

    // A channel outside 1..3 leaves FullScaleForce and LoadZeroOffset as they were, and the chart
    // and limits below use the old full scale.
    if (channel >= 1 && channel <= 3) {
        const float capacity = channel == 1   ? block_.Capacity1
                               : channel == 2 ? block_.Capacity2
                                              : block_.Capacity3;
        // For example, a capacity of 500 gives 500 × 9.8065 = 4903.25.
        step([&] { loadCell_.FullScaleForce = singleOf(double(capacity) * 9.8065); });
        step([&] { run_.LoadZeroOffset = float(word(para::ChZero(channel))); });
    }
    loadCell_.BreakPointPermille = hexText ? 10 : 4;

    step([&] { window_.setXShowMax(5); });
    step([&] {
        // Full scale in the force unit, divided by 100, for example 4903.25 with a factor of 1
        // gives 49.0325.
        window_.setYShowMax(
            singleOf(vb::Divide<float>(loadCell_.FullScaleForce, units_.ForceUnitFactor) / 100.0f));
    });
    step([&] { window_.setLastDrawnIndex(0); });

    // For example, full scale 4903.25 gives StartForce 4.90325 and LimitForce 4658.09.
    loadCell_.StartForce = loadCell_.FullScaleForce * 1.0f / 1000.0f;
    step([&] { loadCell_.LimitForce = singleOf(double(loadCell_.FullScaleForce) * 0.95); });

    // Runs after the chart limits above are set, so the redraw uses the new full scale.
    step([&] { window_.InitialDraw(); });
    err.raise(failure);
}

} // namespace strevant::device
