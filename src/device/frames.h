#pragma once

// The controller's command and parameter frames: the 17-byte ASCII frame
// Request162 (":" station function address data LRC CR LF), its hex rule and
// LRC, the function codes, the controller's memory words and the command
// register's table; and ControllerLink, which builds and sends them through
// the serial port.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace strevant::platform {
class CommPort;
class Prompts;
} // namespace strevant::platform

namespace strevant::core {
class ModuleSub;
}

namespace strevant::device {

// ---------------------------------------------------------------------------
// Frame layout

inline constexpr int Request162Size = 17; // also the size of a Reply162
inline constexpr char FrameStart = ':';
inline constexpr char Station[] = "01";
// Byte positions of the fields.
inline constexpr int StationPos = 1;  // 2 characters
inline constexpr int FuncCodePos = 3; // 2 characters
inline constexpr int WordAddrPos = 5; // 4 characters
inline constexpr int WordDataPos = 9; // 4 characters
inline constexpr int LrcPos = 13;     // 2 characters, then CR LF

// Function codes.
inline constexpr char FuncWriteMemory[] = "26"; // write a memory word, no answer
inline constexpr char FuncReadPara[] = "03";    // read a parameter word, answered by a Reply162
inline constexpr char FuncWriteE2rom[] = "06";  // write a parameter word, no answer
inline constexpr char FuncReadE2rom[] = "23";   // read a parameter word, answered by a Reply162

// Controller memory words (addresses for FuncWriteMemory).
inline constexpr qint32 CmdWord = 0;
inline constexpr qint32 EncoderPresetHi = 20;
inline constexpr qint32 EncoderPresetLo = 24;
inline constexpr qint32 SpeedHi = 28;
inline constexpr qint32 SpeedLo = 32;

// Motor directions (MotionState).
inline constexpr qint16 DirectionStop = 0;
inline constexpr qint16 DirectionRise = 1;
inline constexpr qint16 DirectionFall = 3;

// The port search's identification exchange: ten characters "?IDENTIFY" CR,
// answered by the one character "!".
inline constexpr char ProbeQuery[] = "?IDENTIFY\r";
inline constexpr char ProbeReply[] = "!";
inline constexpr int ProbeQueryLength = 10;
inline constexpr int ProbeReplyLength = 1;
static_assert(sizeof(ProbeQuery) == ProbeQueryLength + 1);
static_assert(sizeof(ProbeReply) == ProbeReplyLength + 1);

// ---------------------------------------------------------------------------
// The command register CmdWord: command × 256 + parameter.

struct ControllerCommand {
    quint8 cmd = 0;
    qint16 param = 0;

    constexpr qint32 word() const { return qint32(cmd) * 256 + param; }
    friend constexpr bool operator==(ControllerCommand, ControllerCommand) = default;
};

inline constexpr ControllerCommand CmdStopMotor{2, 0};
inline constexpr ControllerCommand CmdStopStream{3, 0};
inline constexpr ControllerCommand CmdStartStream{3, 1};
// Load-cell channel 1, 2 or 3.
constexpr ControllerCommand CmdLoadChannel(int channel)
{
    return {4, qint16(channel)};
}
// Displacement source 0 (encoder), 1 (two-point extensometer), 2 (large
// deformation), sent as parameter 4 + source.
constexpr ControllerCommand CmdExtSource(int source)
{
    return {4, qint16(4 + source)};
}
inline constexpr ControllerCommand CmdEncoderZero{5, 0};
inline constexpr ControllerCommand CmdLoadZero{5, 1};
inline constexpr ControllerCommand CmdDeviceZero{5, 2};
inline constexpr ControllerCommand CmdTestZero{5, 3};
inline constexpr ControllerCommand CmdRunRise{6, 11};
inline constexpr ControllerCommand CmdRunFall{6, 55};

// The command and parameter of a CmdWord value as the controller reads it
// (high byte, low byte of the 16-bit word).
constexpr ControllerCommand commandOfWord(quint16 word)
{
    return {quint8(word >> 8), qint16(word & 0xFF)};
}

// ---------------------------------------------------------------------------
// Pure frame functions

// The hex rule for WordAddr and WordData: upper-case hexadecimal of the value
// (a negative one as its 32-bit two's complement), zero-padded to four
// characters, of a longer text the first four. 0 -> "0000", 350 -> "015E",
// 65536 -> "1000", any negative value -> "FFFF".
QByteArray hexRule(qint32 value);

// The LRC over a text read as two-character hexadecimal numbers (first
// character the high digit): a character below 64 counts its code minus 48,
// any other its code minus 55. The result is 256 minus the sum modulo 256, and
// 0 when that is 0. Over bytes 1-12 of a frame (six pairs); an odd last
// character is ignored.
int lrcOf(QByteArrayView text);

// The LRC as two upper-case hex digits ("D7", "0A", "00").
QByteArray lrcText(int lrc);

// A frame from raw fields: ":" "01" funcCode addressField dataField LRC CR LF.
// funcCode takes 2 bytes and the fields 4 bytes each (shorter ones are padded
// with "0" at the end, longer ones cut); the fields may hold any bytes (the
// new-format parameter block carries binary words in the data field).
QByteArray frame162(QByteArrayView funcCode, QByteArrayView addressField,
                    QByteArrayView dataField);

// Request162: address and data through the hex rule. Read requests pass 0 as
// data ("0000").
QByteArray buildRequest162(QByteArrayView funcCode, qint32 address, qint32 data = 0);

// A Reply162 with the four given bytes as its data field (hex text or binary),
// as the controller sends it.
QByteArray buildReply162(QByteArrayView funcCode, qint32 address, QByteArrayView dataField);

// Four hexadecimal digits (either case) as a number 0..65535; nullopt when
// the text is not exactly four hex digits.
std::optional<quint16> parseHexWord(QByteArrayView text);

// A Reply162 block as the program reads it: a block whose first byte is ":"
// is a reply; its bytes 9-12 are the data word, taken as they come. Nothing
// else (station, code, address, LRC, CR LF) is examined.
bool isReply162(QByteArrayView block);
// Bytes 9-12 of a block (fewer when the block is shorter).
QByteArray reply162Data(QByteArrayView block);

// A received Request162 taken apart (the controller's side of the link).
struct Request162Fields {
    QByteArray funcCode;           // 2 characters
    quint16 address = 0;           // WordAddr
    QByteArray dataField;          // the 4 bytes of WordData as received
    std::optional<quint16> data;   // WordData when it is 4 hex digits
    bool lrcValid = false;         // the Lrc characters match the computed LRC
};
// nullopt unless the frame has 17 bytes, starts with ":", ends with CR LF and
// its WordAddr is four hex digits.
std::optional<Request162Fields> parseRequest162(QByteArrayView frame);

// A 32-bit count split into two words: lo = count modulo 65536 with the sign
// of the count, hi = (count - lo) / 65536. Each goes through the hex rule when
// sent, so a negative part is sent as FFFF.
struct SplitCount {
    qint32 hi = 0;
    qint32 lo = 0;
};
constexpr SplitCount splitCount(qint32 count)
{
    const qint32 lo = count % 65536;
    return {(count - lo) / 65536, lo};
}

// The motor speed count of a speed text in mm/min: the number at the start of
// the text (0 without one) × 10000, rounded to the nearest 32-bit integer
// (halves to even). Throws VbException 6 (overflow) when it does not fit.
qint32 speedCount(QStringView speed);

// ---------------------------------------------------------------------------
// Sending frames

// The four sending operations of the controller link. Frames go out through
// the serial port; each memory write is followed by a plain 20 ms wait that
// lets no receive event through. Errors follow the program's convention: an
// operation runs on after a failing step and shows "Name(number) description"
// at its end through the prompts.
class ControllerLink {
public:
    // A plain blocking wait in milliseconds (the default sleeps the thread).
    using Sleeper = std::function<void(int ms)>;
    // Where FrequenceCtl shows its speed text (the main window's debugLabel).
    using LabelSink = std::function<void(const QString&)>;

    static constexpr int WriteWaitMs = 20;

    ControllerLink(platform::CommPort& port, const core::ModuleSub& texts,
                   platform::Prompts& prompts, Sleeper sleep = {});

    void setDebugLabelSink(LabelSink sink) { debugLabel_ = std::move(sink); }

    // Writes one memory word (FuncWriteMemory). 0 at once when the port is
    // closed; otherwise writes the frame, waits 20 ms and returns 1 (also
    // after a failed write).
    qint32 WriteMemory162(qint32 address, qint32 data);

    // Asks for one parameter word (FuncReadPara): with the port open, empties
    // the receive buffer, sets the receive threshold to 17 and writes the
    // frame, without waiting. Returns 1 in every case.
    qint32 ParaE2rom(qint32 address);

    // Writes command × 256 + parameter into CmdWord. False at once when the
    // port is closed, otherwise True.
    bool SendCmdToDeviceTwo(quint8 command, qint16 parameter);
    bool SendCmdToDeviceTwo(ControllerCommand command)
    {
        return SendCmdToDeviceTwo(command.cmd, command.param);
    }

    // Writes SpeedHi and SpeedLo from the speed text, then the command of the
    // direction (1 CmdRunRise, 3 CmdRunFall, 0 CmdStopMotor twice, other
    // none), shows the speed text in debugLabel and returns the status text
    // Main/Ctr96, Main/Ctr97, Main/Ctr12 or "".
    QString FrequenceCtl(qint16 direction, const QString& speed);

private:
    bool portOpen() const;

    platform::CommPort& port_;
    const core::ModuleSub& texts_;
    platform::Prompts& prompts_;
    Sleeper sleep_;
    LabelSink debugLabel_;
};

} // namespace strevant::device
