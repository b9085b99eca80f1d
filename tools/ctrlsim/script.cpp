/*
 * Turns the simulator's command text into ScriptCommand values and plays them against a
 * ControllerEngine as time passes. parseScript reads the text one line at a time: it splits off a
 * lower-cased command name, tokenizes the rest with the helpers above it, and fails the whole text
 * at the first line it cannot read. ScriptRunner keeps the parsed commands in one queue and the
 * frames passed to noteReceived in another. run pops commands from the head until a wait or await
 * is still pending, and resumes from that command on the next call. A single deadline is shared by
 * whichever wait or await is at the head.
 */
#include "ctrlsim/script.h"

#include "ctrlsim/controllerengine.h"
#include "ctrlsim/dataframe.h"
#include "device/frames.h"

#include <cctype>

namespace strevant::ctrlsim {

namespace {

// One argument of a command line. quoted marks a token written in double quotes; parseField treats
// such a token as raw text even when it reads as a number.
struct Token {
    QString text;
    bool quoted = false;
};

// Splits at blanks; "..." keeps blanks and may hold \" (escapes are kept for
// unescapeBytes). nullopt for an unterminated quote.
std::optional<std::vector<Token>> tokenize(QStringView text)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        Token token;
        // A quote opens a quoted token only at the start of a token; inside an unquoted token such
        // as a"b it is an ordinary character.
        if (text[i] == QLatin1Char('"')) {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                // A backslash and the character after it are copied together, so \" does not close
                // the token. A backslash that is the very last character falls through and is
                // copied alone.
                if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
                    token.text += text[i];
                    token.text += text[i + 1];
                    i += 2;
                    continue;
                }
                if (text[i] == QLatin1Char('"')) {
                    closed = true;
                    // Text right after the closing quote starts a new token, so "ab"cd gives the
                    // quoted token ab and the plain token cd.
                    ++i;
                    break;
                }
                token.text += text[i++];
            }
            // Example: x "y finds no closing quote, so the whole line fails; "" gives one empty
            // quoted token.
            if (!closed) {
                return std::nullopt;
            }
        } else {
            while (i < text.size() && !text[i].isSpace()) {
                token.text += text[i++];
            }
        }
        tokens.push_back(token);
    }
    return tokens;
}

std::optional<qint64> parseMs(const QString& text)
{
    // Decimal milliseconds only. Zero is accepted, so wait 0 finishes on the first run call that
    // reaches it; a minus sign or any other text is refused.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> parseOnOff(const QString& text)
{
    // Case-insensitive, so On and OFF are accepted; any other word is refused.
    if (text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    return std::nullopt;
}

std::optional<quint8> parseByte(const QString& text)
{
    // toInt is called with its default base 10, so only decimal 0..255 passes and 0x0D is refused.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > 255) {
        return std::nullopt;
    }
    return quint8(value);
}

std::optional<QByteArray> parseHexBytes(QStringView text)
{
    // Pairing happens after every blank is stripped, so 0F 20 31, 0F2031 and 0 F2031 give the same
    // three bytes.
    QString digits;
    for (const QChar c : text) {
        if (!c.isSpace()) {
            digits += c;
        }
    }
    // An odd digit count, such as 0F2, is refused rather than padded.
    if (digits.size() % 2 != 0) {
        return std::nullopt;
    }
    const QByteArray latin = digits.toLatin1();
    // QByteArray::fromHex skips characters that are not hex digits, so they are refused here
    // first. A non-Latin-1 character becomes ? in toLatin1 and fails as well.
    for (const char c : latin) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    return QByteArray::fromHex(latin);
}

// A data-frame field: a quoted raw text or a number.
std::optional<QByteArray> parseField(const Token& token)
{
    if (token.quoted) {
        return rawField(unescapeBytes(token.text));
    }
    bool ok = false;
    const double value = token.text.toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return formatField(value);
}

// The text argument of "text" and "await": the rest of the line, without
// surrounding quotes.
QString restArgument(QStringView rest)
{
    // Only one pair of quotes around the whole argument is removed; a lone quote, or a quote at
    // one end only, stays part of the text.
    QStringView text = rest.trimmed();
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) {
        text = text.sliced(1, text.size() - 2);
    }
    return text.toString();
}

} // namespace

std::optional<std::vector<ScriptCommand>> parseScript(QStringView text, QString* error)
{
    std::vector<ScriptCommand> commands;
    int lineNumber = 0;
    // Every line is counted, including blank and comment lines, so messages point at the right
    // line of the source text. The trimming below also drops a trailing \r.
    for (QStringView line : text.split(u'\n')) {
        ++lineNumber;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        qsizetype space = 0;
        while (space < line.size() && !line[space].isSpace()) {
            ++space;
        }
        // The name is lower-cased, so WAIT and Wait both mean wait. rest keeps its leading blank,
        // which tokenize and restArgument both skip.
        const QString name = line.first(space).toString().toLower();
        const QStringView rest = line.sliced(space);
        const auto fail = [&](const QString& message) {
            if (error) {
                *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(message);
            }
            return std::nullopt;
        };
        // Every line is tokenized, even await and text, which read rest directly. An unterminated
        // quote in their text, as in text say "hi, therefore still fails the line.
        const auto tokens = tokenize(rest);
        if (!tokens) {
            return fail(QStringLiteral("unterminated quote"));
        }
        const auto argCount = [&](std::size_t n) { return tokens->size() == n; };

        // op defaults to Send. send, text, frame and reply only fill bytes and rely on that
        // default.
        ScriptCommand command;
        command.line = lineNumber;
        if (name == QLatin1String("wait") || name == QLatin1String("timeout")) {
            // A wrong argument count gives nullopt here, so it gets the same message as a bad
            // number.
            const auto ms = argCount(1) ? parseMs((*tokens)[0].text) : std::nullopt;
            if (!ms) {
                return fail(name + QStringLiteral(" needs a number of milliseconds"));
            }
            command.op = name == QLatin1String("wait") ? ScriptCommand::Op::Wait
                                                        : ScriptCommand::Op::Timeout;
            command.ms = *ms;
        } else if (name == QLatin1String("await")) {
            command.op = ScriptCommand::Op::Await;
            command.bytes = unescapeBytes(restArgument(rest));
            if (command.bytes.isEmpty()) {
                return fail(QStringLiteral("await needs a text"));
            }
        } else if (name == QLatin1String("send")) {
            const auto bytes = parseHexBytes(rest);
            if (!bytes || bytes->isEmpty()) {
                return fail(QStringLiteral("send needs bytes in hex"));
            }
            command.bytes = *bytes;
        } else if (name == QLatin1String("text")) {
            command.bytes = unescapeBytes(restArgument(rest));
            if (command.bytes.isEmpty()) {
                return fail(QStringLiteral("text needs a text"));
            }
        } else if (name == QLatin1String("frame")) {
            if (tokens->size() != 3 && tokens->size() != 4) {
                return fail(QStringLiteral("frame needs load, displacement, extension and an optional state"));
            }
            std::optional<QByteArray> fields[3];
            for (int i = 0; i < 3; ++i) {
                fields[i] = parseField((*tokens)[std::size_t(i)]);
                if (!fields[i]) {
                    return fail(QStringLiteral("bad field \"%1\"").arg((*tokens)[std::size_t(i)].text));
                }
            }
            // Without a fourth token the frame carries StatusData; with one, that token must pass
            // parseByte.
            const auto state = tokens->size() == 4 ? parseByte((*tokens)[3].text)
                                                   : std::optional<quint8>(StatusData);
            if (!state) {
                return fail(QStringLiteral("state must be 0..255"));
            }
            command.bytes = dataFrameFromFields(*fields[0], *fields[1], *fields[2], *state);
        } else if (name == QLatin1String("status")) {
            const auto state = argCount(1) ? parseByte((*tokens)[0].text) : std::nullopt;
            if (!state) {
                return fail(QStringLiteral("status needs a state 0..255"));
            }
            command.op = ScriptCommand::Op::Status;
            command.state = *state;
        } else if (name == QLatin1String("reply")) {
            bool ok = false;
            // ok stays false when the count is not 3, so a wrong count reaches the same message as
            // a bad address.
            const int address = argCount(3) ? (*tokens)[1].text.toInt(&ok) : 0;
            if (!ok || address < 0 || address > 65535) {
                return fail(QStringLiteral("reply needs a function code, an address and 4 data bytes"));
            }
            // The code and data tokens go through unescapeBytes, so the data can be written as
            // escapes such as \x00\x00\x01\x02 to give exactly four bytes.
            const QByteArray code = unescapeBytes((*tokens)[0].text);
            const QByteArray data = unescapeBytes((*tokens)[2].text);
            if (code.size() != 2 || data.size() != 4) {
                return fail(QStringLiteral("reply needs a 2-character code and 4 data bytes"));
            }
            command.bytes = device::buildReply162(code, address, data);
        } else if (name == QLatin1String("stream") || name == QLatin1String("answers")) {
            const auto on = argCount(1) ? parseOnOff((*tokens)[0].text) : std::nullopt;
            if (!on) {
                return fail(name + QStringLiteral(" needs on or off"));
            }
            command.op = name == QLatin1String("stream") ? ScriptCommand::Op::Stream
                                                          : ScriptCommand::Op::Answers;
            command.on = *on;
        } else if (name == QLatin1String("break") || name == QLatin1String("specimen")
                   || name == QLatin1String("quit")) {
            if (!argCount(0)) {
                return fail(name + QStringLiteral(" takes no argument"));
            }
            command.op = name == QLatin1String("break")      ? ScriptCommand::Op::Break
                         : name == QLatin1String("specimen") ? ScriptCommand::Op::Specimen
                                                             : ScriptCommand::Op::Quit;
        } else {
            return fail(QStringLiteral("unknown command \"%1\"").arg(name));
        }
        // A failure on any later line returns nullopt. The commands gathered so far are then
        // discarded, and nothing of the text is kept.
        commands.push_back(std::move(command));
    }
    return commands;
}

void ScriptRunner::append(std::vector<ScriptCommand> commands)
{
    // New commands go behind those already queued, so a run in progress still finishes the old
    // head first.
    for (ScriptCommand& command : commands) {
        queue_.push_back(std::move(command));
    }
}

bool ScriptRunner::append(QStringView text, QString* error)
{
    auto commands = parseScript(text, error);
    if (!commands) {
        return false;
    }
    append(std::move(*commands));
    return true;
}

void ScriptRunner::noteReceived(const QByteArray& frame)
{
    received_.push_back(frame);
    // Only the newest MaxKeptFrames frames are kept; an older frame is dropped and can no longer
    // satisfy an await.
    while (received_.size() > MaxKeptFrames) {
        received_.pop_front();
    }
}

bool ScriptRunner::takeMatch(const QByteArray& text)
{
    // Searches oldest first and, on a hit, erases the matching frame and every frame before it.
    // Example: with frames A, B, C and a match in B, only C remains, so a later await cannot match
    // A or B again.
    for (std::size_t i = 0; i < received_.size(); ++i) {
        if (received_[i].contains(text)) {
            received_.erase(received_.begin(), received_.begin() + std::ptrdiff_t(i) + 1);
            return true;
        }
    }
    return false;
}

ScriptRunner::Output ScriptRunner::run(qint64 nowMs, ControllerEngine& engine)
{
    Output out;
    // Each finished command is popped at the bottom of the loop and the deadline cleared, so the
    // next wait or await starts its own clock.
    while (!queue_.empty()) {
        const ScriptCommand& command = queue_.front();
        switch (command.op) {
        case ScriptCommand::Op::Wait:
            // The deadline is set by the first call that reaches this command. A wait 500 reached
            // at nowMs 1200 ends at the first call with nowMs of 1700 or more.
            if (!deadline_) {
                deadline_ = nowMs + command.ms;
            }
            if (nowMs < *deadline_) {
                return out;
            }
            break;
        case ScriptCommand::Op::Await:
            // A frame noted before the await was reached also matches. The match is tried again on
            // every call, before the deadline is checked.
            if (!takeMatch(command.bytes)) {
                if (!deadline_) {
                    // The timeout in force when the await is first reached applies; a timeout
                    // command later in the queue does not change it.
                    deadline_ = nowMs + awaitTimeoutMs_;
                }
                if (nowMs < *deadline_) {
                    return out;
                }
                // A timed-out await only adds a message, and the script goes on with the next
                // command.
                out.messages << QStringLiteral("line %1: await \"%2\" timed out")
                                    .arg(command.line)
                                    .arg(escapeBytes(command.bytes));
            }
            break;
        case ScriptCommand::Op::Timeout:
            awaitTimeoutMs_ = command.ms;
            break;
        case ScriptCommand::Op::Send:
            // Several send, text, frame or reply commands due in one call are joined into one byte
            // array, in queue order.
            out.send += command.bytes;
            break;
        case ScriptCommand::Op::Status:
            out.send += engine.frame(command.state);
            break;
        case ScriptCommand::Op::Stream:
            engine.setStreaming(command.on);
            break;
        case ScriptCommand::Op::Answers:
            engine.setAnswering(command.on);
            break;
        case ScriptCommand::Op::Break:
            engine.model().breakSpecimen();
            break;
        case ScriptCommand::Op::Specimen:
            engine.model().fitSpecimen();
            break;
        case ScriptCommand::Op::Quit:
            // Quit pops itself and returns at once, so any commands behind it stay queued and are
            // not run in this call.
            out.quit = true;
            queue_.pop_front();
            deadline_.reset();
            return out;
        }
        queue_.pop_front();
        deadline_.reset();
    }
    return out;
}

} // namespace strevant::ctrlsim
