/*
 * Sends single controller requests for EEPROM and memory words over the comm port, with waits
 * between steps through a replaceable sleeper. Each method opens an ErrorScope with the prompts
 * and its own name, and runs its port calls through attempt. Writes send the frame twice, each
 * send followed by a wait. A read clears the receive buffer, sends once, and accepts only a long
 * enough reply with ":" and four hex digits.
 */
#include "controller/e2romsenders.h"

#include "core/modulesub.h"
#include "device/frames.h"
#include "platform/commport.h"
#include "platform/deferrederror.h"
#include "platform/programname.h"
#include "platform/prompts.h"

#include <QByteArray>
#include <QThread>

namespace strevant::controller {

namespace {

// The reply's data field: bytes 9 to 12 of a block that starts with ":".
constexpr int ReplyDataEnd = device::WordDataPos + 4;

} // namespace

E2romSenders::E2romSenders(platform::CommPort& port, const core::ModuleSub& texts,
                           platform::Prompts& prompts, Sleeper sleep)
    : port_(port), texts_(texts), prompts_(prompts), sleep_(std::move(sleep))
{
    // With no sleeper given, the thread is blocked; a zero or negative wait does nothing.
    if (!sleep_) {
        sleep_ = [](int ms) {
            if (ms > 0) {
                QThread::msleep(static_cast<unsigned long>(ms));
            }
        };
    }
}

qint32 E2romSenders::Write162E2ROM(qint32 address, qint32 value)
{
    platform::ErrorScope err(prompts_, QStringLiteral("Write162E2ROM"));
    // Only the upper bound is clamped: 70000 goes out as 65535.
    if (value > MaxWord) {
        value = MaxWord;
    }
    const QByteArray frame = device::buildRequest162(device::FuncWriteE2rom, address, value);
    if (!port_.PortOpen()) {
        return 0;
    }
    err.attempt([&] { port_.Output(frame); });
    sleep_(E2romWaitMs);
    err.attempt([&] { port_.Output(frame); });
    sleep_(E2romWaitMs);
    return 1;
}

E2romRead E2romSenders::readE2rom(qint32 address)
{
    platform::ErrorScope err(prompts_, QStringLiteral("Read162E2rom"));
    const QByteArray frame = device::buildRequest162(device::FuncReadE2rom, address, 0);
    E2romRead result;
    if (!port_.PortOpen()) {
        prompts_.message(texts_.loadStr(QStringLiteral("Hareware"), QStringLiteral("Ctr36")),
                         platform::MsgIcon::None, QString(platform::ProgramName));
        result.status = E2romRead::Status::PortClosed;
    } else {
        // Emptying the buffer first keeps bytes left from an earlier request from being read as
        // this reply.
        err.attempt([&] { port_.setInBufferCount(0); });
        err.attempt([&] { port_.setRThreshold(0); });
        err.attempt([&] { port_.Output(frame); });
        sleep_(E2romWaitMs);
        // Bytes that came during the wait are pulled in by the read itself.
        QByteArray reply;
        err.attempt([&] { reply = port_.InputBytes(); });
        // The size is checked before the data field is sliced, so a short block is never read past
        // its end. A failed hex parse leaves the status at Unread.
        if (reply.size() >= ReplyDataEnd && device::isReply162(reply)) {
            if (const auto word = device::parseHexWord(device::reply162Data(reply))) {
                result.status = E2romRead::Status::Read;
                result.value = *word;
            }
        }
    }
    // This trailing wait runs on every path, including a closed port.
    sleep_(E2romWaitMs);
    return result;
}

qint32 E2romSenders::Read162E2rom(qint32 address)
{
    const E2romRead read = readE2rom(address);
    return read.ok() ? read.value : 0;
}

qint32 E2romSenders::WriteMemory162(qint32 address, qint32 value)
{
    platform::ErrorScope err(prompts_, QStringLiteral("WriteMemory162"));
    const QByteArray frame = device::buildRequest162(device::FuncWriteMemory, address, value);
    if (!port_.PortOpen()) {
        return 0;
    }
    err.attempt([&] { port_.Output(frame); });
    sleep_(MemoryWaitMs);
    err.attempt([&] { port_.Output(frame); });
    sleep_(MemoryWaitMs);
    return 1;
}

} // namespace strevant::controller
