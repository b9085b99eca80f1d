/*
 * Plays the controller's side of the serial link: host bytes are cut into frames by RequestCutter,
 * each frame is classified and acted on by ControllerEngine, and the bytes to answer with come
 * back with a note per frame. The engine's shared state is the parameter block, a map of written
 * memory words, the stream and answering flags, the selected load channel and displacement source,
 * and the zero offsets taken by zero commands. Readings are the machine model's values minus those
 * zeros, plus optional Gaussian noise. tick() advances the model and, while streaming, yields data
 * frames.
 */
#include "ctrlsim/controllerengine.h"

#include "device/frames.h"

#include <cmath>

namespace strevant::ctrlsim {

namespace dev = strevant::device;

// ---------------------------------------------------------------------------
// RequestCutter

std::vector<QByteArray> RequestCutter::feed(QByteArrayView bytes)
{
    // The buffer holds any unfinished frame between calls, so a frame split across two feeds is
    // joined here.
    buffer_.append(bytes);
    std::vector<QByteArray> frames;
    const auto isStart = [](char c) { return c == ':' || c == '?'; };
    const auto take = [&](qsizetype n) {
        frames.push_back(buffer_.left(n));
        buffer_.remove(0, n);
    };

    while (!buffer_.isEmpty()) {
        const char first = buffer_[0];
        if (!isStart(first)) {
            // Stray bytes up to the next frame start.
            qsizetype n = 1;
            while (n < buffer_.size() && !isStart(buffer_[n])) {
                ++n;
            }
            take(n);
            continue;
        }
        // Example: ":0103...\n" ends at LF, while "?IDENTIFY\r\n" ends at CR and keeps the LF
        // through the step below.
        const char end = first == ':' ? '\n' : '\r';
        qsizetype i = 1;
        while (i < buffer_.size() && buffer_[i] != end && !isStart(buffer_[i])) {
            ++i;
        }
        // No end byte and no new start in the buffer; at MaxFrameLength the whole buffer goes out
        // as one frame, so the buffer never grows past that size.
        if (i == buffer_.size()) {
            // Unfinished: wait for more, unless it cannot be a frame any more.
            if (buffer_.size() >= MaxFrameLength) {
                take(buffer_.size());
            }
            break;
        }
        if (isStart(buffer_[i])) {
            take(i); // cut short by the next frame
            continue;
        }
        qsizetype n = i + 1;
        // The LF is taken only if it is already buffered; an LF arriving in a later feed becomes a
        // one-byte stray frame of its own.
        if (end == '\r' && n < buffer_.size() && buffer_[n] == '\n') {
            ++n;
        }
        take(n);
    }
    return frames;
}

// ---------------------------------------------------------------------------

QString frameKindName(FrameKind kind)
{
    switch (kind) {
    case FrameKind::Probe:
        return QStringLiteral("probe");
    case FrameKind::Request:
        return QStringLiteral("request");
    case FrameKind::Invalid:
        break;
    }
    // Invalid and any value outside the enum both end up here.
    return QStringLiteral("invalid");
}

QString recordLine(qint64 ms, const ReceivedFrame& frame)
{
    // The bytes are escaped, so tabs or line ends inside a frame cannot split the record line; the
    // note is written as it is.
    return QString::number(ms) + QLatin1Char('\t') + frameKindName(frame.kind) + QLatin1Char('\t')
           + escapeBytes(frame.bytes) + QLatin1Char('\t') + frame.note + QLatin1Char('\n');
}

// ---------------------------------------------------------------------------
// ControllerEngine

ControllerEngine::ControllerEngine(ParameterBlock block, EngineOptions options)
    : block_(std::move(block)), options_(options), model_(options.model), random_(options.seed)
{
    // Out-of-range parameter values fall back to channel 1 and source 0; ExtSource counts 1..3
    // while displacementSource_ counts 0..2.
    const qint32 channel = block_.value(param::LoadChannel);
    loadChannel_ = (channel >= 1 && channel <= 3) ? channel : 1;
    const qint32 source = block_.value(param::ExtSource) - 1;
    displacementSource_ = (source >= 0 && source <= 2) ? source : 0;
}

ReceiveResult ControllerEngine::receive(QByteArrayView bytes)
{
    ReceiveResult out;
    for (const QByteArray& frame : cutter_.feed(bytes)) {
        handleFrame(frame, out);
    }
    return out;
}

void ControllerEngine::handleFrame(const QByteArray& bytes, ReceiveResult& out)
{
    ReceivedFrame received;
    received.bytes = bytes;
    const QByteArrayView probe(dev::ProbeQuery, dev::ProbeQueryLength);
    // The cutter keeps an LF that follows the CR, so the query is also accepted with one extra
    // trailing LF.
    if (bytes == probe || (bytes.size() == probe.size() + 1 && bytes.startsWith(probe)
                           && bytes.endsWith('\n'))) {
        received.kind = FrameKind::Probe;
        // A host starting the link: nothing may come between query and reply.
        streaming_ = false;
        // The stream is stopped and the motor halted even when the controller is mute.
        model_.setDirection(dev::DirectionStop);
        if (answering_) {
            out.reply += QByteArray(dev::ProbeReply, dev::ProbeReplyLength);
            received.note = QStringLiteral("identify: answered");
        } else {
            received.note = QStringLiteral("identify: not answered (mute)");
        }
    } else if (const auto fields = dev::parseRequest162(bytes)) {
        received.kind = FrameKind::Request;
        received.note = handleRequest(*fields, bytes, out.reply);
    } else {
        received.kind = FrameKind::Invalid;
        received.note = QStringLiteral("not a frame: ignored");
    }
    out.frames.push_back(std::move(received));
}

QString ControllerEngine::handleRequest(const device::Request162Fields& fields,
                                       const QByteArray& bytes, QByteArray& reply)
{
    // Checks run in order: LRC, then station, then function; a request failing any of them gets no
    // reply.
    if (!fields.lrcValid) {
        return QStringLiteral("wrong LRC: ignored");
    }
    const QByteArrayView station = QByteArrayView(bytes).sliced(dev::StationPos, 2);
    if (station != QByteArrayView(dev::Station)) {
        return QStringLiteral("station %1: ignored").arg(QString::fromLatin1(station));
    }
    const QByteArray& code = fields.funcCode;
    const int address = fields.address;

    // Reads reply with the block's wire word; when mute, only the note is produced and nothing is
    // sent.
    if (code == dev::FuncReadPara || code == dev::FuncReadE2rom) {
        const QByteArray word = block_.wireWord(address);
        QString note = QStringLiteral("read %1: %2").arg(address).arg(block_.value(address));
        if (!answering_) {
            return note + QStringLiteral(" (mute, not answered)");
        }
        reply += dev::buildReply162(code, address, word);
        return note;
    }
    // Every write function needs a data field that parsed as hex.
    if (!fields.data) {
        return QStringLiteral("data not hex: ignored");
    }
    const quint16 data = *fields.data;
    if (code == dev::FuncWriteE2rom) {
        block_.setValue(address, data);
        return QStringLiteral("parameter %1 := %2").arg(address).arg(data);
    }
    if (code == dev::FuncWriteMemory) {
        return writeMemory(quint16(address), data, reply);
    }
    return QStringLiteral("function %1: ignored").arg(QString::fromLatin1(code));
}

QString ControllerEngine::writeMemory(quint16 address, quint16 value, QByteArray& reply)
{
    // The word is stored before the derived values are worked out, so they already include it;
    // each half of a pair recomputes the value from the new half and the old other half.
    memory_[address] = value;
    const QString head = QStringLiteral("memory %1 := %2").arg(address).arg(
        QString::fromLatin1(dev::hexRule(value)));
    switch (address) {
    case dev::CmdWord:
        return head + QStringLiteral(": ") + runCommand(value, reply);
    case dev::EncoderPresetHi:
    case dev::EncoderPresetLo:
        // After writing only one half, the note shows the value combined with the other half's old
        // word.
        return head + QStringLiteral(": encoder preset %1").arg(encoderPresetCount());
    case dev::SpeedHi:
    case dev::SpeedLo:
        return head + QStringLiteral(": speed %1 mm/min").arg(speedMmPerMin());
    default:
        return head;
    }
}

QString ControllerEngine::runCommand(quint16 word, QByteArray& reply)
{
    const dev::ControllerCommand command = dev::commandOfWord(word);
    // Zero commands answer with a data frame of the zeroed readings, but only while streaming;
    // otherwise the next tick frame is the only sign.
    const auto acknowledge = [&] {
        if (streaming_) {
            reply += frame(StatusData);
        }
    };

    if (command == dev::CmdStopMotor) {
        model_.setDirection(dev::DirectionStop);
        return QStringLiteral("stop motor");
    }
    if (command == dev::CmdStopStream) {
        streaming_ = false;
        return QStringLiteral("stream off");
    }
    if (command == dev::CmdStartStream) {
        streaming_ = true;
        return QStringLiteral("stream on");
    }
    // Command 4 with parameter 1..3 selects the load channel; with 4..6 it selects the
    // displacement source, e.g. parameter 5 gives source 1.
    if (command.cmd == 4 && command.param >= 1 && command.param <= 3) {
        loadChannel_ = command.param;
        return QStringLiteral("load channel %1").arg(loadChannel_);
    }
    if (command.cmd == 4 && command.param >= 4 && command.param <= 6) {
        displacementSource_ = command.param - 4;
        return QStringLiteral("displacement source %1").arg(displacementSource_);
    }
    if (command == dev::CmdEncoderZero) {
        zeroDisplacement();
        acknowledge();
        return QStringLiteral("encoder zero");
    }
    if (command == dev::CmdLoadZero) {
        zeroLoad();
        acknowledge();
        return QStringLiteral("load zero");
    }
    if (command == dev::CmdDeviceZero) {
        zeroLoad();
        zeroDisplacement();
        acknowledge();
        return QStringLiteral("device zero");
    }
    if (command == dev::CmdTestZero) {
        // A fresh specimen is fitted before zeroing, so the zeros are taken from the new
        // specimen's readings.
        if (options_.freshSpecimenAtTestZero) {
            model_.fitSpecimen();
        }
        zeroLoad();
        zeroDisplacement();
        acknowledge();
        return QStringLiteral("test zero");
    }
    if (command == dev::CmdRunRise) {
        model_.setDirection(dev::DirectionRise);
        return QStringLiteral("run up");
    }
    if (command == dev::CmdRunFall) {
        model_.setDirection(dev::DirectionFall);
        return QStringLiteral("run down");
    }
    return QStringLiteral("unknown command %1/%2: ignored").arg(command.cmd).arg(command.param);
}

void ControllerEngine::zeroLoad()
{
    // Each channel keeps its own zero, indexed 1..3 (index 0 is unused); switching channels later
    // subtracts that channel's stored zero.
    loadZeroKgf_[std::size_t(loadChannel_)] = rawLoadKgf();
}

void ControllerEngine::zeroDisplacement()
{
    // After this, the displacement reading equals the preset, e.g. a preset count of 1000 with a
    // coefficient of 0.001 reads 1.0 mm at the present crosshead position.
    encoderRefMm_ = model_.crossheadMm();
    encoderPresetMm_ = encoderPresetCount() * block_.fullStrokeCoef();
    extensometerZeroMm_ = model_.extensometerMm();
    largeDeformZeroMm_ = model_.elongationMm();
}

quint16 ControllerEngine::memoryWord(int address) const
{
    const auto it = memory_.find(address);
    return it == memory_.end() ? 0 : it->second;
}

// Example: words FFFF and FFFE join to the count -2.
qint32 ControllerEngine::encoderPresetCount() const
{
    // A negative count reaches the controller only as FFFF words; the words
    // are joined as they come.
    return qint32(quint32(memoryWord(dev::EncoderPresetHi)) << 16
                  | memoryWord(dev::EncoderPresetLo));
}

double ControllerEngine::speedMmPerMin() const
{
    // The sign is dropped, e.g. a count of 25000 gives 2.5 mm/min; direction comes only from the
    // run commands.
    const qint32 count = qint32(quint32(memoryWord(dev::SpeedHi)) << 16 | memoryWord(dev::SpeedLo));
    return std::abs(double(count)) / 10000.0;
}

double ControllerEngine::rawLoadKgf() const
{
    // A channel without a cell reads nothing.
    if (block_.capacityKg(loadChannel_) <= 0) {
        return 0;
    }
    // The offset makes an unloaded, unzeroed cell read nonzero; zeroLoad captures it, so zeroed
    // readings cancel it.
    return model_.forceKgf() + options_.loadCellOffsetKgf;
}

double ControllerEngine::gauss(double sigma)
{
    if (!options_.noise || sigma <= 0) {
        return 0;
    }
    // Draws come from random_, seeded from the options, so a given seed repeats the same noise;
    // when noise is off, no draw is used.
    std::normal_distribution<double> distribution(0.0, sigma);
    return distribution(random_);
}

Readings ControllerEngine::readings()
{
    Readings r;
    // The load uses the zero of the channel selected now, not the one active when the zero was
    // taken.
    r.loadKgf = rawLoadKgf() - loadZeroKgf_[std::size_t(loadChannel_)]
                + gauss(options_.forceNoiseKgf);
    r.displacementMm = model_.crossheadMm() - encoderRefMm_ + encoderPresetMm_
                       + gauss(options_.lengthNoiseMm);
    // Source 0 (encoder) reports no extension; the encoder's travel is already in the displacement
    // field.
    switch (displacementSource_) {
    case 1:
        r.extension = model_.extensometerMm() - extensometerZeroMm_ + gauss(options_.lengthNoiseMm);
        break;
    case 2:
        r.extension = model_.elongationMm() - largeDeformZeroMm_ + gauss(options_.lengthNoiseMm);
        break;
    default:
        r.extension = 0;
    }
    return r;
}

QByteArray ControllerEngine::frame(quint8 state)
{
    return dataFrame(readings(), state);
}

QByteArray ControllerEngine::tick(double seconds)
{
    // The speed is read back from the memory words on every tick, so a speed write takes effect at
    // the next tick.
    model_.setSpeed(speedMmPerMin());
    const bool limited = model_.advance(seconds);
    // The model still moves while the stream is off; only the output is withheld.
    if (!streaming_) {
        return {};
    }
    QByteArray out;
    // The stop frame comes first, so the host sees the limit before the next data frame.
    if (limited) {
        out += frame(StatusStop);
    }
    out += frame(StatusData);
    return out;
}

void ControllerEngine::resetLink()
{
    streaming_ = false;
    model_.setDirection(dev::DirectionStop);
    // Dropping partial input keeps the new link's first frame from being joined to leftover bytes.
    cutter_.clear();
}

} // namespace strevant::ctrlsim
