#pragma once

// The controller's serial port at start-up: the search over ports 1..32 with
// the identification exchange at the probe setting, the switch to the data
// setting, the link modes, and the timer's start of the parameter read.
//
// Link modes (LinkState::Streaming):
// - parameter mode (false): the port is open at DataSettings; a receive event,
//   armed by each parameter request with a threshold of 17, carries one reply
//   of the parameter read;
// - stream mode (true): set at the end of the parameter read together with a
//   threshold of 23; receive events carry data frames. Only the loss of the
//   controller (LinkLoss) ends it.

#include "device/devicestate.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace strevant::platform {
class CommPort;
class Prompts;
class SettingsStore;
struct PortSettings;
} // namespace strevant::platform

namespace strevant::core {
class AlarmCentre;
class ModuleSub;
} // namespace strevant::core

namespace strevant::device {

class ParamBlock;

// The probe setting (text input) and the data setting (byte input).
inline constexpr char ProbeSettings[] = "300,n,7,2";
inline constexpr char DataSettings[] = "19200,n,8,1";

// The time one character takes on the line at a setting, in microseconds:
// start bit, data bits, parity bit (when any) and stop bits. 33334 at
// "300,n,7,2", 521 at "19200,n,8,1".
qint64 characterTimeUs(const platform::PortSettings& settings);

// How long the probe waits for the reply at a setting, counted from the end
// of the write: the query and the reply on the line plus 10 ms (377 ms at
// "300,n,7,2").
int probeTimeoutMs(const platform::PortSettings& settings);

// The quiet time that ends the probe's wait once bytes have come: one
// character time, rounded up to whole milliseconds (34 ms at "300,n,7,2").
int probeQuietMs(const platform::PortSettings& settings);

// The module Rs232: the port search and the two port settings.
class PortSearch {
public:
    // A monotonic clock in milliseconds, and a plain blocking wait that lets
    // no event through (the defaults use the system's steady clock and sleep
    // the thread).
    using Clock = std::function<qint64()>;
    using Sleeper = std::function<void(int ms)>;

    // The wait polls the port this often.
    static constexpr int ProbePollMs = 1;

    // AlarmAutoSave and AlarmAutoShow are those of the alarm centre's state.
    PortSearch(platform::CommPort& port, LinkState& link, core::AlarmCentre& alarms,
               const platform::SettingsStore& settings, const core::ModuleSub& texts,
               platform::Prompts& prompts, Clock clock = {}, Sleeper sleep = {});

    // Settings "300,n,7,2", text input; an open port is closed.
    void Initial_Rs232();

    // Settings "19200,n,8,1", byte input, receive threshold 0, InputLen 0,
    // Streaming false (parameter mode). Applies at once to the open port.
    void Reset_Rs232();

    // Probes ports 1..32 in order. The first port that answers the query with
    // exactly the reply is left open at the data setting, with ControllerPort
    // its number and AwaitingData 1; otherwise the port ends closed and
    // ControllerPort is 0. A port that cannot be opened, probed or read is
    // skipped silently.
    void Find_Rs232_number();

    // The start-up entry: AlarmAutoSave from "SysAlarm"/"AutoSave" (default
    // on), AlarmAutoShow off, the search. True when the port's open state
    // then equals `open`; otherwise a critical box Main/Ctr74 + port number +
    // Main/Ctr77 titled system/Errinfo, the same text raised as an alarm of
    // kind 4, and false.
    bool OperateComm(bool open);

    // The identification exchange on the open port: sends ProbeQuery as text
    // in one write, waits (see probeTimeoutMs and probeQuietMs) and returns
    // everything received, as text. Throws VbException when the port fails.
    QString probe();

private:
    platform::CommPort& port_;
    LinkState& link_;
    core::AlarmCentre& alarms_;
    const platform::SettingsStore& settings_;
    const core::ModuleSub& texts_;
    platform::Prompts& prompts_;
    Clock clock_;
    Sleeper sleep_;
};

// Step 1 of the supervision timer's tick: the start of the parameter read
// while the controller, found by the search, has not yet sent data.
class LinkStart {
public:
    using BeginRead = std::function<void()>;

    // The read starts on a tick at which the count is above this.
    static constexpr qint16 StartTicks = 50;
    // Above this the count starts again from 0.
    static constexpr qint16 TickWrap = 10000;

    // beginRead: ParaAddress := 350, CmdStopStream twice, ParaIndex := 0,
    // ParaRead (ParamBlock::beginRead).
    LinkStart(LinkState& link, const platform::CommPort& port, BeginRead beginRead);
    LinkStart(LinkState& link, const platform::CommPort& port, ParamBlock& block);

    // ReadStartTicks + 1 (0 above 10000); above 50 with AwaitingData 1 the
    // count goes back to 0, and with Streaming false, ParaAddress <= 350 and
    // the port open the read begins.
    void tick();

    qint16 ReadStartTicks() const { return ReadStartTicks_; }

private:
    LinkState& link_;
    const platform::CommPort& port_;
    BeginRead beginRead_;
    qint16 ReadStartTicks_ = 0;
};

} // namespace strevant::device
