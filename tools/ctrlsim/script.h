#pragma once

// The simulator's command language, for script files and for lines typed on
// standard input. One command a line; blank lines and lines starting with
// "#" are skipped.
//
//   wait MS                 pause the script
//   await TEXT              wait for a received frame containing TEXT
//                           (escapes as below); frames are searched in the
//                           order they came, each match consumes the frames
//                           up to it; gives up after the await timeout
//   timeout MS              await timeout from here on (default 10000)
//   send HEX                raw bytes in hex ("0F 20 31" or "0F2031")
//   text STRING             bytes of the text; \r \n \t \\ \xNN escapes,
//                           surrounding double quotes are removed
//   frame LOAD DISP EXT [STATE]
//                           a data frame; each field a number (formatted as
//                           the controller does) or a "quoted" raw text of
//                           up to 7 bytes; STATE defaults to 13
//   status STATE            a frame of the present readings with that state
//   reply CODE ADDR DATA    a Reply162: function code, address, 4 data bytes
//   stream on|off           data stream on or off
//   answers on|off          answer probes and reads, or stay mute
//   break                   break the specimen now
//   specimen                fit a fresh specimen
//   quit                    end the simulator

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <deque>
#include <optional>
#include <vector>

namespace strevant::ctrlsim {

class ControllerEngine;

struct ScriptCommand {
    enum class Op { Wait, Await, Timeout, Send, Status, Stream, Answers, Break, Specimen, Quit };

    Op op = Op::Send;
    int line = 0;       // line number in its text, for messages
    qint64 ms = 0;      // Wait, Timeout
    QByteArray bytes;   // Send: what goes out; Await: what to look for
    quint8 state = 0;   // Status
    bool on = false;    // Stream, Answers
};

// Parses a script. nullopt with "line N: message" when a line is not
// understood (then nothing of the text is taken).
std::optional<std::vector<ScriptCommand>> parseScript(QStringView text, QString* error = nullptr);

// Runs commands against an engine as time passes.
class ScriptRunner {
public:
    static constexpr qint64 DefaultAwaitTimeoutMs = 10000;
    static constexpr std::size_t MaxKeptFrames = 10000;

    void append(std::vector<ScriptCommand> commands);
    // parseScript and append; false (nothing appended) on a parse error.
    bool append(QStringView text, QString* error = nullptr);

    // A frame the controller received, for await.
    void noteReceived(const QByteArray& frame);

    struct Output {
        QByteArray send;       // bytes to write to the host
        bool quit = false;     // a quit command was reached
        QStringList messages;  // notices (await time-outs)
    };
    // Runs every command that is due at nowMs (milliseconds of any steady
    // clock), stopping at a wait or await that has not ended yet.
    Output run(qint64 nowMs, ControllerEngine& engine);

    // No command left.
    bool finished() const { return queue_.empty(); }

private:
    bool takeMatch(const QByteArray& text);

    std::deque<ScriptCommand> queue_;
    std::deque<QByteArray> received_;
    std::optional<qint64> deadline_;
    qint64 awaitTimeoutMs_ = DefaultAwaitTimeoutMs;
};

} // namespace strevant::ctrlsim
