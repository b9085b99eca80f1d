/*
 * Builds and takes apart the controller's 17-byte ASCII frames, and sends them over the serial
 * port through ControllerLink. hexRule turns addresses and data into four-character fields, and
 * frame162 pads the fields, appends the LRC over the station-to-data bytes, and ends the frame
 * with CR LF; parseRequest162 reverses this for the controller side. In ControllerLink,
 * FrequenceCtl writes the speed words and then a command, SendCmdToDeviceTwo packs a command into
 * CmdWord, and WriteMemory162 sends the frame and then blocks for the write wait. ParaE2rom
 * prepares the receive side and sends a read request without waiting for its reply.
 */
#include "device/frames.h"

#include "core/modulesub.h"
#include "platform/commport.h"
#include "platform/deferrederror.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QThread>

namespace strevant::device {

namespace {

QByteArray fitField(QByteArrayView field, qsizetype size)
{
    // A field is first cut to its size, then padded with '0' at the end, so "5" as a 2-byte field
    // becomes "50".
    QByteArray out = field.first(qMin(field.size(), size)).toByteArray();
    while (out.size() < size) {
        out.append('0');
    }
    return out;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

QByteArray hexRule(qint32 value)
{
    // Casting to quint32 turns a negative value into eight hex digits, and left(4) then keeps the
    // top four; for example, 70000 gives "11170" and then "1117".
    QByteArray text = QByteArray::number(quint32(value), 16).toUpper();
    if (text.size() < 4) {
        text.prepend(QByteArray(4 - text.size(), '0'));
    }
    return text.left(4);
}

int lrcOf(QByteArrayView text)
{
    const auto digit = [](char c) {
        // Digits '0'–'9' map to 0–9 and 'A'–'F' to 10–15 by their character codes.
        const int code = static_cast<unsigned char>(c);
        return code < 64 ? code - 48 : code - 55;
    };
    int sum = 0;
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        sum += digit(text[i]) * 16 + digit(text[i + 1]);
    }
    // The two's complement of the low byte; a character code below 48 makes a
    // pair negative, and the sum is still taken modulo 256 into 0..255.
    const int low = ((sum % 256) + 256) % 256;
    return low == 0 ? 0 : 256 - low;
}

QByteArray lrcText(int lrc)
{
    // Masking with 0xFF keeps the text at one or two digits for any input.
    QByteArray text = QByteArray::number(lrc & 0xFF, 16).toUpper();
    if (text.size() < 2) {
        text.prepend('0');
    }
    return text;
}

QByteArray frame162(QByteArrayView funcCode, QByteArrayView addressField,
                    QByteArrayView dataField)
{
    QByteArray frame;
    frame.reserve(Request162Size);
    frame.append(FrameStart);
    frame.append(Station);
    frame.append(fitField(funcCode, 2));
    frame.append(fitField(addressField, 4));
    frame.append(fitField(dataField, 4));
    // The LRC is computed after padding, so the padded characters are part of the checksum.
    frame.append(lrcText(lrcOf(QByteArrayView(frame).sliced(StationPos, LrcPos - StationPos))));
    frame.append('\r');
    frame.append('\n');
    return frame;
}

QByteArray buildRequest162(QByteArrayView funcCode, qint32 address, qint32 data)
{
    return frame162(funcCode, hexRule(address), hexRule(data));
}

QByteArray buildReply162(QByteArrayView funcCode, qint32 address, QByteArrayView dataField)
{
    return frame162(funcCode, hexRule(address), dataField);
}

std::optional<quint16> parseHexWord(QByteArrayView text)
{
    if (text.size() != 4) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        const int d = hexDigitValue(c);
        if (d < 0) {
            return std::nullopt;
        }
        // Four hex digits reach at most 65535, so the value always fits in quint16.
        value = value * 16 + d;
    }
    return quint16(value);
}

bool isReply162(QByteArrayView block)
{
    return !block.isEmpty() && block[0] == FrameStart;
}

QByteArray reply162Data(QByteArrayView block)
{
    // A block of 9 bytes or fewer has no data bytes, so the result is empty.
    if (block.size() <= WordDataPos) {
        return {};
    }
    return block.sliced(WordDataPos, qMin<qsizetype>(4, block.size() - WordDataPos)).toByteArray();
}

std::optional<Request162Fields> parseRequest162(QByteArrayView frame)
{
    // Length and delimiters are checked first, so every fixed-offset slice below stays inside the
    // frame.
    if (frame.size() != Request162Size || frame[0] != FrameStart || frame[15] != '\r'
        || frame[16] != '\n') {
        return std::nullopt;
    }
    const auto address = parseHexWord(frame.sliced(WordAddrPos, 4));
    if (!address) {
        return std::nullopt;
    }
    Request162Fields fields;
    fields.funcCode = frame.sliced(FuncCodePos, 2).toByteArray();
    fields.address = *address;
    fields.dataField = frame.sliced(WordDataPos, 4).toByteArray();
    // Binary data bytes leave data as nullopt, while dataField still holds them.
    fields.data = parseHexWord(fields.dataField);
    // A wrong LRC does not reject the frame; it is only recorded in lrcValid.
    fields.lrcValid = frame.sliced(LrcPos, 2)
                      == lrcText(lrcOf(frame.sliced(StationPos, LrcPos - StationPos)));
    return fields;
}

qint32 speedCount(QStringView speed)
{
    // For example, "1.5 mm/min" gives 1.5 × 10000 = 15000.
    return platform::vb::CLng(platform::vb::Val(speed) * 10000.0);
}

// ---------------------------------------------------------------------------

ControllerLink::ControllerLink(platform::CommPort& port, const core::ModuleSub& texts,
                               platform::Prompts& prompts, Sleeper sleep)
    : port_(port), texts_(texts), prompts_(prompts), sleep_(std::move(sleep))
{
    if (!sleep_) {
        sleep_ = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    }
}

bool ControllerLink::portOpen() const
{
    return port_.PortOpen();
}

qint32 ControllerLink::WriteMemory162(qint32 address, qint32 data)
{
    if (!portOpen()) {
        // The function returns before an ErrorScope exists, so a closed port produces no prompt.
        return 0;
    }
    platform::ErrorScope err(prompts_, QStringLiteral("WriteMemory162"));
    const QByteArray frame = buildRequest162(FuncWriteMemory, address, data);
    if (!portOpen()) {
        return 0;
    }
    // A failed Output is caught here, and the wait and the return value of 1 follow regardless.
    err.attempt([&] { port_.Output(frame); });
    sleep_(WriteWaitMs);
    return 1;
}

qint32 ControllerLink::ParaE2rom(qint32 address)
{
    platform::ErrorScope err(prompts_, QStringLiteral("ParaE2rom"));
    const QByteArray frame = buildRequest162(FuncReadPara, address, 0);
    if (portOpen()) {
        // The receive buffer is emptied before sending, and the threshold is set to one frame
        // length for the reply.
        err.attempt([&] { port_.setInBufferCount(0); });
        err.attempt([&] { port_.setRThreshold(Request162Size); });
        err.attempt([&] { port_.Output(frame); });
    }
    return 1;
}

bool ControllerLink::SendCmdToDeviceTwo(quint8 command, qint16 parameter)
{
    if (!portOpen()) {
        return false;
    }
    platform::ErrorScope err(prompts_, QStringLiteral("SendCmdToDeviceTwo"));
    // For example, CmdRunFall gives 6 × 256 + 55 = 1591; any command of 128 or more exceeds 32767
    // and is raised as Overflow without writing.
    const qint32 word = qint32(command) * 256 + parameter;
    if (word < -32768 || word > 32767) {
        // The command word is a 16-bit integer: it cannot be formed.
        err.raise(platform::vberr::Overflow);
    } else {
        WriteMemory162(CmdWord, word);
    }
    return true;
}

QString ControllerLink::FrequenceCtl(qint16 direction, const QString& speed)
{
    platform::ErrorScope err(prompts_, QStringLiteral("FrequenceCtl"));
    qint32 count = 0;
    // When the speed text fails, count stays 0, so both speed words are written as 0.
    err.attempt([&] { count = speedCount(speed); });
    const SplitCount words = splitCount(count);
    // The speed words are written before the direction command, so the run command is sent after
    // them.
    WriteMemory162(SpeedHi, words.hi);
    WriteMemory162(SpeedLo, words.lo);

    QString status;
    switch (direction) {
    case DirectionRise:
        status = texts_.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr96"));
        SendCmdToDeviceTwo(CmdRunRise);
        break;
    case DirectionFall:
        status = texts_.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr97"));
        SendCmdToDeviceTwo(CmdRunFall);
        break;
    case DirectionStop:
        status = texts_.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr12"));
        SendCmdToDeviceTwo(CmdStopMotor);
        SendCmdToDeviceTwo(CmdStopMotor);
        break;
    default:
        break;
    }
    if (debugLabel_) {
        debugLabel_(speed);
    }
    return status;
}

} // namespace strevant::device
