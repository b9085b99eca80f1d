#pragma once

// The controller's side of the serial protocol, without the line: bytes from
// the host go in, the bytes to answer with come out, and a tick of the clock
// yields the next data frame while the stream is on.
//
// What the controller does:
// - "?IDENTIFY" CR is answered with "!"; the stream goes off and the motor
//   stops (a host starting the link again).
// - "03" and "23" requests are answered with a Reply162 carrying the word
//   from the parameter block; "06" stores a word into it.
// - "26" writes memory words: 0 the command register, 20/24 the encoder
//   preset, 28/32 the speed. Commands: stop motor, stream off/on, load
//   channel, displacement source, the four zeros, run up and run down.
// - A zero command is answered at once by a data frame carrying the zeroed
//   readings (the host takes the next measurement frame as the acknowledge).
// - Requests with a wrong LRC, another station or bad hex digits are ignored;
//   so is anything else that is not a frame.

#include "ctrlsim/dataframe.h"
#include "ctrlsim/machinemodel.h"
#include "ctrlsim/parameterblock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <map>
#include <random>
#include <vector>

namespace strevant::device {
struct Request162Fields;
}

namespace strevant::ctrlsim {

// Cuts the bytes from the host into frames. A frame that starts with ":"
// ends with LF, one that starts with "?" with CR (and an LF right after it,
// when already there). Bytes before a ":" or "?" form a frame of their own, as
// do the bytes of an unfinished frame when a new ":" or "?" starts, and a
// frame that grows past MaxFrameLength without its end.
class RequestCutter {
public:
    static constexpr int MaxFrameLength = 64;

    std::vector<QByteArray> feed(QByteArrayView bytes);
    const QByteArray& pending() const { return buffer_; }
    void clear() { buffer_.clear(); }

private:
    QByteArray buffer_;
};

enum class FrameKind {
    Probe,   // the identification query
    Request, // a well-formed Request162 (it may still be ignored, see note)
    Invalid, // anything else
};

struct ReceivedFrame {
    QByteArray bytes;
    FrameKind kind = FrameKind::Invalid;
    QString note; // what the controller made of it
};

// "probe", "request" or "invalid".
QString frameKindName(FrameKind kind);
// One line of the record file: milliseconds, kind, escaped bytes and note,
// separated by tabs, ending with LF.
QString recordLine(qint64 ms, const ReceivedFrame& frame);

struct ReceiveResult {
    std::vector<ReceivedFrame> frames;
    QByteArray reply; // bytes to send back at once
};

struct EngineOptions {
    ModelOptions model;
    // The unzeroed reading of an unloaded load cell, kgf.
    double loadCellOffsetKgf = 0.8;
    // Gaussian noise (standard deviations) when noise is on.
    bool noise = false;
    double forceNoiseKgf = 0.05;
    double lengthNoiseMm = 0.002;
    unsigned seed = 1;
    // A test zero fits a fresh specimen (the operator clamped a new one).
    bool freshSpecimenAtTestZero = true;
};

class ControllerEngine {
public:
    explicit ControllerEngine(ParameterBlock block = ParameterBlock::builtIn(),
                              EngineOptions options = {});

    // Bytes from the host.
    ReceiveResult receive(QByteArrayView bytes);

    // Advances the machine by the given time. Returns what to send: a data
    // frame while the stream is on, after a stop frame when a limit switch
    // stopped the motor in this step.
    QByteArray tick(double seconds);

    // A frame of the present readings with the given state.
    QByteArray frame(quint8 state = StatusData);
    // The present readings (with noise when it is on).
    Readings readings();

    // The host went away or came anew: stream off, motor stopped, partial
    // input dropped.
    void resetLink();

    bool streaming() const { return streaming_; }
    void setStreaming(bool on) { streaming_ = on; }
    // Whether probes and reads are answered (off: a mute controller that
    // still takes writes and commands).
    bool answering() const { return answering_; }
    void setAnswering(bool on) { answering_ = on; }

    int loadChannel() const { return loadChannel_; }
    // 0 encoder, 1 two-point extensometer, 2 large deformation.
    int displacementSource() const { return displacementSource_; }
    // Memory word as last written (0 when never written).
    quint16 memoryWord(int address) const;
    // Encoder preset count from words 20 and 24.
    qint32 encoderPresetCount() const;
    // Speed from words 28 and 32, mm/min.
    double speedMmPerMin() const;

    ParameterBlock& block() { return block_; }
    const ParameterBlock& block() const { return block_; }
    MachineModel& model() { return model_; }
    const MachineModel& model() const { return model_; }

private:
    void handleFrame(const QByteArray& bytes, ReceiveResult& out);
    QString handleRequest(const device::Request162Fields& fields, const QByteArray& bytes,
                          QByteArray& reply);
    QString writeMemory(quint16 address, quint16 value, QByteArray& reply);
    QString runCommand(quint16 word, QByteArray& reply);
    void zeroLoad();
    void zeroDisplacement();
    double rawLoadKgf() const;
    double gauss(double sigma);

    ParameterBlock block_;
    EngineOptions options_;
    MachineModel model_;
    RequestCutter cutter_;
    std::mt19937 random_;
    std::map<int, quint16> memory_;
    bool streaming_ = false;
    bool answering_ = true;
    int loadChannel_ = 1;
    int displacementSource_ = 0;
    std::array<double, 4> loadZeroKgf_{}; // per channel 1..3
    double encoderRefMm_ = 0;             // crosshead position at the last displacement zero
    double encoderPresetMm_ = 0;          // reading given to that position
    double extensometerZeroMm_ = 0;
    double largeDeformZeroMm_ = 0;
};

} // namespace strevant::ctrlsim
