/*
 * Turns the port's receive events into calls on the frame and reply handlers. The port's OnComm
 * signal reaches MSComData_OnComm. Stream-mode events go through the FrameCutter into the pending_
 * queue, which decodePending then works through; parameter-mode events go straight to the reply
 * handler as one block. All nested events share pending_ and pendingPos_, so the event that is
 * running decodes from the front of the queue.
 */
#include "device/receiver.h"

#include "device/dataframe.h"
#include "device/paramblock.h"
#include "platform/commport.h"
#include "platform/vberrors.h"

#include <QLoggingCategory>

#include <cstring>
#include <exception>

namespace strevant::device {

Q_LOGGING_CATEGORY(lcReceiver, "strevant.receiver", QtInfoMsg)

namespace {

// Runs one statement of the event; a failure is dropped without a message.
template <class F>
void silently(F&& statement) noexcept
{
    // Catches only VbException and std::exception and logs them at debug level, so the event's
    // next statement still runs.
    try {
        statement();
    } catch (const platform::VbException& e) {
        qCDebug(lcReceiver) << "receive event:" << e.error().number << e.error().description;
    } catch (const std::exception& e) {
        qCDebug(lcReceiver) << "receive event:" << e.what();
    }
}

} // namespace

// ---------------------------------------------------------------------------

bool FrameCutter::feed(QByteArrayView bytes, QByteArray& frames)
{
    const char* in = bytes.data();
    qsizetype n = bytes.size();
    // E.g. a 5000-byte chunk fed into a buffer holding 10 bytes adds 10 + 799 to dropped_ and
    // keeps the chunk's last 4201 bytes.
    if (n >= Capacity) {
        dropped_ += count_ + (n - Capacity);
        in += n - Capacity;
        n = Capacity;
        count_ = 0;
    } else if (count_ + n > Capacity) {
        // E.g. 4190 bytes held plus 20 new gives drop 9: the 9 oldest bytes go, and 4181 bytes
        // move to the front before the copy.
        const qsizetype drop = count_ + n - Capacity;
        std::memmove(buffer_.data(), buffer_.data() + drop, std::size_t(count_ - drop));
        count_ = qint16(count_ - drop);
        dropped_ += drop;
    }
    if (n > 0) {
        std::memcpy(buffer_.data() + count_, in, std::size_t(n));
        count_ = qint16(count_ + n);
    }

    const char* const data = buffer_.data();
    const auto find = [&](qsizetype from, qsizetype length) -> qsizetype {
        const void* at = std::memchr(data + from, FrameHead, std::size_t(length));
        return at == nullptr ? -1 : static_cast<const char*>(at) - data;
    };
    const qsizetype head = find(0, count_);
    if (head < 0) {
        return false;
    }
    // These bytes are counted here but leave the buffer only through the final move, since i
    // starts at head.
    skipped_ += head;
    qsizetype i = head;
    // A trailing partial frame ends the loop and is kept. E.g. 50 bytes with FrameHeads at 2 and
    // 25 give two frames; i ends at 48, and 2 bytes move to the front.
    while (count_ - i >= DataFrameSize) {
        // A step that does not start with a FrameHead is out of step with the
        // frames (a stray byte, a frame cut short): the next one starts at the
        // next FrameHead.
        if (static_cast<quint8>(data[i]) != FrameHead) {
            const qsizetype next = find(i, count_ - i);
            // With no further FrameHead the rest is skipped, i reaches count_, and the buffer
            // empties.
            const qsizetype to = next < 0 ? count_ : next;
            skipped_ += to - i;
            i = to;
            continue;
        }
        // No other byte of a frame is a FrameHead: a step holding one is no
        // frame, and a frame may start there.
        const qsizetype inner = find(i + 1, DataFrameSize - 1);
        if (inner >= 0) {
            skipped_ += inner - i;
            i = inner;
            continue;
        }
        frames.append(data + i, DataFrameSize);
        i += DataFrameSize;
    }
    if (i > 0) {
        std::memmove(buffer_.data(), buffer_.data() + i, std::size_t(count_ - i));
        count_ = qint16(count_ - i);
    }
    return true;
}

// ---------------------------------------------------------------------------

Receiver::Receiver(platform::CommPort& port, LinkState& link, bool& ReturnRequested,
                   qint16& ReturnDelay, FrameHandler onFrame, ReplyHandler onReply)
    : port_(port),
      link_(link),
      ReturnRequested_(ReturnRequested),
      ReturnDelay_(ReturnDelay),
      onFrame_(std::move(onFrame)),
      onReply_(std::move(onReply))
{
    // The connection's context is the port, not this object, so the destructor must disconnect it,
    // or the lambda could run on a destroyed Receiver.
    connection_ = QObject::connect(&port_, &platform::CommPort::OnComm, &port_,
                                   [this] { MSComData_OnComm(); });
}

// frames and block are held by reference and must outlive the Receiver.
Receiver::Receiver(platform::CommPort& port, LinkState& link, bool& ReturnRequested,
                   qint16& ReturnDelay, DataFramePath& frames, ParamBlock& block)
    : Receiver(
          port, link, ReturnRequested, ReturnDelay,
          [&frames](QByteArrayView frame) { frames.DealDataPower(frame); },
          [&block](QByteArrayView reply) { block.onParaReply(reply); })
{
}

Receiver::~Receiver()
{
    QObject::disconnect(connection_);
}

int Receiver::framesPending() const
{
    return int((pending_.size() - pendingPos_) / DataFrameSize);
}

void Receiver::MSComData_OnComm()
{
    if (port_.CommEvent() != platform::CommPort::comEvReceive) {
        return;
    }
    if (link_.Streaming) {
        streamEvent();
    } else {
        paraEvent();
    }
}

void Receiver::streamEvent()
{
    // Cleared first, even for an event that is skipped or fails to read; this ends LinkStart's
    // retries of the parameter read.
    link_.AwaitingData = 0;
    QByteArray bytes;
    silently([&] { bytes = port_.InputBytes(); });
    // Whole events are dropped, not a count of bytes; startTest sets this to StartSkipCount.
    if (link_.ReceiveSkipCount > 0) {
        link_.ReceiveSkipCount = qint16(link_.ReceiveSkipCount - 1);
        return;
    }
    // The frames leave ReceiveBuffer before any of them is decoded: an event
    // nested in the decoding appends behind the bytes kept here.
    if (!cutter_.feed(bytes, pending_)) {
        return;
    }
    decodePending();
    // AutomaticReturn starts the return only once this countdown reaches 0.
    if (ReturnRequested_ && ReturnDelay_ != 0) {
        ReturnDelay_ = qint16(ReturnDelay_ - 1);
    }
}

void Receiver::decodePending()
{
    while (pending_.size() - pendingPos_ >= DataFrameSize) {
        std::array<char, DataFrameSize> frame;
        // The frame is copied out before the handlers run: a nested event may append to pending_
        // and reallocate it, which would leave a pointer into it dangling.
        std::memcpy(frame.data(), pending_.constData() + pendingPos_, frame.size());
        pendingPos_ += DataFrameSize;
        // The queue is emptied only once it is fully decoded, so it does not keep growing; a
        // nested event's frames are appended behind pendingPos_.
        if (pendingPos_ == pending_.size()) {
            pending_.resize(0);
            pendingPos_ = 0;
        }

        // Cycles through 0..16, which is 17 values; commPicture gives picture 1 for 0-7 and 16,
        // and picture 2 for 8-15.
        CommBlinkCount_ = CommBlinkCount_ < BlinkPeriod ? qint16(CommBlinkCount_ + 1) : qint16(0);
        if (picture_) {
            silently([&] { picture_(commPicture()); });
        }
        if (onFrame_) {
            silently([&] { onFrame_(QByteArrayView(frame.data(), frame.size())); });
        }
    }
}

void Receiver::paraEvent()
{
    QByteArray block;
    silently([&] { block = port_.InputBytes(); });
    if (onReply_) {
        // A failed read passes an empty block to the handler.
        silently([&] { onReply_(block); });
    }
}

} // namespace strevant::device
