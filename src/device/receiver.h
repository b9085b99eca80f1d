#pragma once

// The receive path of the controller link: the main window's serial receive
// event. In stream mode it collects the byte stream, cuts 23-byte data frames
// out of it and hands each one on (DealDataPower); in parameter mode it hands
// the block of one reply to the parameter read.

#include "device/devicestate.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaObject>
#include <QtGlobal>

#include <array>
#include <functional>
#include <utility>

namespace strevant::platform {
class CommPort;
}

namespace strevant::device {

class DataFramePath;
class ParamBlock;

// ReceiveBuffer: the stream bytes received and not yet cut into frames, the
// valid ones at the front.
class FrameCutter {
public:
    static constexpr int Capacity = 4201;

    // Appends the bytes; when they would carry the buffer past its capacity
    // the oldest bytes are dropped first (of a longer chunk only its last
    // Capacity bytes are kept). Then, from the first FrameHead on, every
    // 23-byte step that starts with a FrameHead and holds no other one is
    // appended to `frames`; any other step is skipped up to the next
    // FrameHead, so the cutter falls back into step after a stray byte or a
    // frame cut short. What follows the last step moves to the front; bytes
    // before the first FrameHead are dropped. Without a FrameHead the bytes
    // stay. True when a FrameHead was found.
    bool feed(QByteArrayView bytes, QByteArray& frames);

    // ReceiveBuffer's valid bytes and ReceiveCount.
    QByteArrayView buffer() const { return QByteArrayView(buffer_.data(), count_); }
    qint16 count() const { return count_; }
    // Bytes dropped so far because the buffer was full.
    qint64 dropped() const { return dropped_; }
    // Bytes skipped so far to find the start of a frame.
    qint64 skipped() const { return skipped_; }

private:
    std::array<char, Capacity> buffer_{};
    qint16 count_ = 0;
    qint64 dropped_ = 0;
    qint64 skipped_ = 0;
};

// MSComData_OnComm and its members. Connects itself to the port's OnComm.
//
// A receive event may be raised while an earlier one is still running (a
// message box opened from frame handling runs an event loop). Each event
// therefore first takes its complete frames out of ReceiveBuffer into a queue
// of frames to decode, and every event decodes that queue from its front: a
// nested event decodes what the outer one had not reached yet and then its
// own frames, so frames are decoded once each, in the order they arrived, and
// supervision goes on while a box is open.
class Receiver {
public:
    // DealDataPower: one call per 23-byte frame, in arrival order.
    using FrameHandler = std::function<void(QByteArrayView frame)>;
    // The parameter read's handling of one reply block (ParamBlock::onParaReply:
    // stores bytes 9-12 of a block starting with ":", then ParaRead).
    using ReplyHandler = std::function<void(QByteArrayView block)>;
    // The link picture imgComm: picture 1 or 2 of the image list imgListRe.
    using PictureSink = std::function<void(int picture)>;

    // CommBlinkCount runs 0 .. BlinkPeriod, one step per frame.
    static constexpr qint16 BlinkPeriod = 16;

    // ReturnRequested and ReturnDelay: the automatic return's request and its
    // start delay, counted down here once per stream event that held a
    // FrameHead.
    Receiver(platform::CommPort& port, LinkState& link, bool& ReturnRequested, qint16& ReturnDelay,
             FrameHandler onFrame, ReplyHandler onReply);
    // The same with DataFramePath::DealDataPower and ParamBlock::onParaReply.
    Receiver(platform::CommPort& port, LinkState& link, bool& ReturnRequested, qint16& ReturnDelay,
             DataFramePath& frames, ParamBlock& block);
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    void setPictureSink(PictureSink sink) { picture_ = std::move(sink); }

    // The receive event. Only CommEvent 2 (data received) is handled.
    //
    // Stream mode: AwaitingData := 0; every waiting byte is taken; while
    // ReceiveSkipCount > 0 it is decreased and the bytes are dropped;
    // otherwise they are cut into frames (FrameCutter), each frame advances
    // CommBlinkCount and the picture and goes to DealDataPower, and when the
    // bytes held a FrameHead, ReturnDelay is decreased by 1 while
    // ReturnRequested is true and it is not 0.
    //
    // Parameter mode: every waiting byte goes as one block to the reply
    // handler.
    //
    // A failure ends the event silently; a failure in one frame's handling
    // does not stop the frames after it.
    void MSComData_OnComm();

    QByteArrayView ReceiveBuffer() const { return cutter_.buffer(); }
    qint16 ReceiveCount() const { return cutter_.count(); }
    qint16 CommBlinkCount() const { return CommBlinkCount_; }
    // The picture imgComm shows: (CommBlinkCount \ 8) Mod 2 + 1.
    int commPicture() const { return (CommBlinkCount_ / 8) % 2 + 1; }
    // Frames taken out of ReceiveBuffer and not yet decoded.
    int framesPending() const;
    const FrameCutter& cutter() const { return cutter_; }

private:
    void streamEvent();
    void paraEvent();
    void decodePending();

    platform::CommPort& port_;
    LinkState& link_;
    bool& ReturnRequested_;
    qint16& ReturnDelay_;
    FrameHandler onFrame_;
    ReplyHandler onReply_;
    PictureSink picture_;
    QMetaObject::Connection connection_;

    FrameCutter cutter_;
    qint16 CommBlinkCount_ = 0;
    QByteArray pending_;       // cut frames, 23 bytes each
    qsizetype pendingPos_ = 0; // start of the first frame not yet decoded
};

} // namespace strevant::device
