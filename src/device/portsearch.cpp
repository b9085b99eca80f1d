/*
 * Finds the controller's serial port and switches it between the probe and data settings.
 * Find_Rs232_number puts the port at the probe setting and closes it through Initial_Rs232, then
 * tries the port numbers in order, opening each one and running probe. The first exact reply
 * leaves that port open at the data setting through Reset_Rs232, and sets ControllerPort and
 * AwaitingData 1 in the shared LinkState. OperateComm runs the search at start-up and reports when
 * the port did not end as asked. LinkStart, driven by the timer, then keeps starting the parameter
 * read until the receiver clears AwaitingData.
 */
#include "device/portsearch.h"

#include "core/alarm.h"
#include "core/modulesub.h"
#include "device/frames.h"
#include "device/paramblock.h"
#include "platform/commport.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"

#include <QLatin1String>
#include <QLoggingCategory>
#include <QThread>

#include <chrono>
#include <exception>
#include <utility>

namespace strevant::device {

Q_LOGGING_CATEGORY(lcPortSearch, "strevant.portsearch", QtInfoMsg)

namespace {

// The alarm kind of a notice.
constexpr qint16 NoticeKind = 4;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 ceilDiv(qint64 value, qint64 divisor)
{
    // Rounds a quotient of non-negative values up, e.g. ceilDiv(367, 100) = 466 / 100 = 4, so that
    // no wait derived from a line time comes out shorter than that time.
    return (value + divisor - 1) / divisor;
}

// Runs one step of the search whose failure only means "no controller here".
template <class F>
bool quietly(F&& step) noexcept
{
    // Catches only VbException and std::exception and logs them at debug level. Any other
    // exception leaves a noexcept function, which ends the program.
    try {
        step();
        return true;
    } catch (const platform::VbException& e) {
        qCDebug(lcPortSearch) << "skipped:" << e.error().number;
    } catch (const std::exception& e) {
        qCDebug(lcPortSearch) << "skipped:" << e.what();
    }
    return false;
}

} // namespace

qint64 characterTimeUs(const platform::PortSettings& settings)
{
    const int parityBits = settings.parity == platform::PortSettings::Parity::None ? 0 : 1;
    // Bits per character, times ten (1.5 stop bits).
    const qint64 bitsX10 = 10 + qint64(settings.dataBits + parityBits) * 10 + settings.stopBitsX10;
    // bitsX10 is ten times the bit count, so multiplying it by 100000 gives bits times 10^6, and
    // dividing by the baud gives microseconds. A baud of 0 or less is taken as 1, so there is no
    // division by zero.
    return ceilDiv(bitsX10 * 100000, qMax<qint64>(1, settings.baud));
}

int probeTimeoutMs(const platform::PortSettings& settings)
{
    const qint64 lineUs = characterTimeUs(settings) * (ProbeQueryLength + ProbeReplyLength);
    return int(ceilDiv(lineUs, 1000)) + 10;
}

int probeQuietMs(const platform::PortSettings& settings)
{
    return int(ceilDiv(characterTimeUs(settings), 1000));
}

// ---------------------------------------------------------------------------

PortSearch::PortSearch(platform::CommPort& port, LinkState& link, core::AlarmCentre& alarms,
                       const platform::SettingsStore& settings, const core::ModuleSub& texts,
                       platform::Prompts& prompts, Clock clock, Sleeper sleep)
    : port_(port),
      link_(link),
      alarms_(alarms),
      settings_(settings),
      texts_(texts),
      prompts_(prompts),
      clock_(clock ? std::move(clock) : Clock(steadyMs)),
      sleep_(sleep ? std::move(sleep)
                   : Sleeper([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }))
{
}

void PortSearch::Initial_Rs232()
{
    platform::ErrorScope err(prompts_, QStringLiteral("Initial_Rs232"));
    err.attempt([&] { port_.setSettings(QLatin1String(ProbeSettings)); });
    err.attempt([&] { port_.setInputMode(platform::CommPort::comInputModeText); });
    err.attempt([&] {
        if (port_.PortOpen()) {
            port_.setPortOpen(false);
        }
    });
}

void PortSearch::Reset_Rs232()
{
    platform::ErrorScope err(prompts_, QStringLiteral("Reset_Rs232"));
    err.attempt([&] { port_.setSettings(QLatin1String(DataSettings)); });
    err.attempt([&] { port_.setInputMode(platform::CommPort::comInputModeBinary); });
    err.attempt([&] { port_.setRThreshold(0); });
    err.attempt([&] { port_.setInputLen(0); });
    // Parameter mode: from now on the receiver hands each receive event to the parameter read
    // rather than to the frame cutter.
    link_.Streaming = false;
}

QString PortSearch::probe()
{
    const platform::PortSettings settings = port_.portSettings();
    const int timeout = probeTimeoutMs(settings);
    const int quiet = probeQuietMs(settings);

    port_.OutputText(QLatin1String(ProbeQuery));
    // Timing starts after the write returns, which matches probeTimeoutMs counting from the end of
    // the write.
    const qint64 start = clock_();
    // -1 means no byte has come yet, so the quiet-time exit cannot fire before the first byte;
    // until then only the timeout ends the wait.
    qint64 lastArrival = -1;
    int received = 0;
    for (;;) {
        const int waiting = port_.InBufferCount();
        const qint64 now = clock_();
        // Only a growing buffer count counts as an arrival, so a count that stays the same lets
        // the quiet time run out.
        if (waiting > received) {
            received = waiting;
            lastArrival = now;
        }
        if (lastArrival >= 0 && now - lastArrival >= quiet) {
            break;
        }
        if (now - start >= timeout) {
            break;
        }
        sleep_(ProbePollMs);
    }
    // Everything buffered is returned even after a timeout, so a partial or longer reply reaches
    // the caller and fails its exact comparison.
    return port_.InputText();
}

void PortSearch::Find_Rs232_number()
{
    platform::ErrorScope err(prompts_, QStringLiteral("Find_Rs232_number"));
    Initial_Rs232();
    link_.ControllerPort = 0;
    for (int number = platform::CommPort::MinPort; number <= platform::CommPort::MaxPort; ++number) {
        if (!quietly([&] {
                port_.setCommPort(number);
                port_.setPortOpen(true);
            })) {
            continue;
        }
        QString answer;
        const bool probed = quietly([&] { answer = probe(); });
        // A probe that threw leaves answer empty and so fails here too; the port must also still
        // be open after the read.
        if (probed && answer == QLatin1String(ProbeReply) && port_.PortOpen()) {
            qCDebug(lcPortSearch) << "controller on port" << number << port_.deviceName();
            // The data setting is applied while the port stays open, before AwaitingData 1 lets
            // LinkStart begin the parameter read.
            Reset_Rs232();
            link_.AwaitingData = 1;
            link_.ControllerPort = qint16(number);
            return;
        }
        // A failed close is ignored, so the search goes on with the next number.
        quietly([&] { port_.setPortOpen(false); });
    }
}

bool PortSearch::OperateComm(bool open)
{
    platform::ErrorScope err(prompts_, QStringLiteral("OperateComm"));
    core::AlarmState& state = alarms_.state();
    err.attempt([&] { state.AlarmAutoSave = core::readAlarmSwitch(settings_, core::AlarmAutoSaveKey); });
    state.AlarmAutoShow = false;
    Find_Rs232_number();
    // With open false, success means the port ended closed, that is, the search found no
    // controller.
    if (port_.PortOpen() == open) {
        return true;
    }
    const QString text = texts_.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr74"))
                         + QString::number(port_.commPort())
                         + texts_.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr77"));
    err.attempt([&] {
        prompts_.message(text, platform::MsgIcon::Critical,
                         texts_.loadStr(QStringLiteral("system"), QStringLiteral("Errinfo")));
    });
    err.attempt([&] { alarms_.raiseAlarm(text, NoticeKind); });
    return false;
}

// ---------------------------------------------------------------------------

LinkStart::LinkStart(LinkState& link, const platform::CommPort& port, BeginRead beginRead)
    : link_(link), port_(port), beginRead_(std::move(beginRead))
{
}

// The lambda holds block by reference, so the ParamBlock must outlive this LinkStart.
LinkStart::LinkStart(LinkState& link, const platform::CommPort& port, ParamBlock& block)
    : LinkStart(link, port, [&block] { block.beginRead(); })
{
}

void LinkStart::tick()
{
    ++ReadStartTicks_;
    if (ReadStartTicks_ > TickWrap) {
        ReadStartTicks_ = 0;
    }
    // Counting from 0, the read first starts on the 51st tick. While AwaitingData stays 1 it
    // starts again every 51 ticks; the receiver's first stream event sets AwaitingData to 0 and
    // ends the retries.
    if (ReadStartTicks_ > StartTicks && link_.AwaitingData == 1) {
        ReadStartTicks_ = 0;
        // The count has already been reset, so a tick whose checks refuse the start still waits
        // another 51 ticks.
        if (!link_.Streaming && link_.ParaAddress <= 350 && port_.PortOpen() && beginRead_) {
            beginRead_();
        }
    }
}

} // namespace strevant::device
