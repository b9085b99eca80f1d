/*
 * Implements the CommPort serial control over a SerialDevice, with QtSerialDevice as the system
 * implementation on QSerialPort. CommPort checks property values and throws VbException with comm
 * or VB error numbers. Received bytes reach inBuffer_ through pull() or the device's readyRead,
 * capped at InBufferSize, and take() hands them out by InputLen; with RThreshold above zero a
 * queued deliver() raises OnComm once enough bytes wait. Busy counts nested calls, so a device
 * error met inside one only sets closePending_; the port closes when the outermost call ends and
 * closedOnError is posted to the event loop.
 */
#include "platform/commport.h"

#include "platform/codepage.h"
#include "platform/vberrors.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/ioctl.h>
#endif

namespace strevant::platform {

Q_LOGGING_CATEGORY(lcSerial, "strevant.serial")

namespace {

// Classic comm error numbers.
constexpr int InvalidPortNumber = 8002;
constexpr int PortAlreadyOpen = 8005;
constexpr int DeviceNotOpen = 8012;
constexpr int CouldNotSetCommState = 8015;
constexpr int PortNotOpen = 8018;

// Bytes kept waiting at most; beyond it the oldest are dropped (a stream
// nobody reads while receive events are off).
constexpr qsizetype InBufferSize = 65536;

// PortSettings::parse accepts only these baud rates.
const qint32 standardBauds[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000};

// Names compared with their digit runs as numbers: ttyS2 before ttyS10.
bool naturalLess(const QString& a, const QString& b)
{
    // i walks a and j walks b separately, since digit runs of different length are compared as
    // whole numbers.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // "ttyS2" against "ttyS10": the letters match, then the runs 2 and 10 are compared as
        // numbers, so ttyS2 comes first.
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit()) {
                ++ei;
            }
            while (ej < b.size() && b[ej].isDigit()) {
                ++ej;
            }
            const QString da = a.mid(i, ei - i);
            const QString db = b.mid(j, ej - j);
            const qulonglong na = da.toULongLong();
            const qulonglong nb = db.toULongLong();
            if (na != nb) {
                return na < nb;
            }
            // Equal values written with different digit counts: the shorter run comes first, so
            // "7" sorts before "07".
            if (da.size() != db.size()) {
                return da.size() < db.size();
            }
            i = ei;
            j = ej;
            continue;
        }
        // Non-digit characters compare by their UTF-16 value, so case matters.
        if (a[i] != b[j]) {
            return a[i] < b[j];
        }
        ++i;
        ++j;
    }
    // When one name runs out, the one with less left over sorts first, so a prefix sorts before
    // its longer form.
    return (a.size() - i) < (b.size() - j);
}

// PermissionError and OpenError both become Busy, which setPortOpen reports as PortAlreadyOpen;
// errors not listed become Fatal.
SerialDevice::ErrorKind kindOf(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
        return SerialDevice::ErrorKind::None;
    case QSerialPort::TimeoutError:
        return SerialDevice::ErrorKind::Timeout;
    case QSerialPort::UnsupportedOperationError:
        return SerialDevice::ErrorKind::Unsupported;
    case QSerialPort::DeviceNotFoundError:
        return SerialDevice::ErrorKind::NotFound;
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        return SerialDevice::ErrorKind::Busy;
    default:
        return SerialDevice::ErrorKind::Fatal;
    }
}

// Reports errors through last_ and lastText_ plus errorOccurred, and hides the empty reads
// QSerialPort reports as errors.
class QtSerialDevice final : public SerialDevice {
public:
    explicit QtSerialDevice(QObject* parent) : SerialDevice(parent), port_(this)
    {
        // Data arrived, so the run of empty reads counted by isSpuriousReadError starts again from
        // zero.
        connect(&port_, &QSerialPort::readyRead, this, [this] {
            spuriousReads_ = 0;
            Q_EMIT readyRead();
        });
        connect(&port_, &QSerialPort::errorOccurred, this,
                [this](QSerialPort::SerialPortError error) {
                    const ErrorKind kind = kindOf(error);
                    if (kind == ErrorKind::None) {
                        return;
                    }
                    // An empty read is reported as ReadError, or as
                    // ResourceError with a stale errno (which also switches the
                    // read notifications off: a peek turns them back on and
                    // leaves the bytes waiting).
                    if ((error == QSerialPort::ReadError || error == QSerialPort::ResourceError)
                        && isSpuriousReadError()) {
                        port_.clearError();
                        char byte = 0;
                        port_.peek(&byte, 1);
                        return;
                    }
                    // Stored before the signal, so a handler that asks lastError or errorString
                    // sees this error.
                    last_ = kind;
                    lastText_ = port_.errorString();
                    if (error == QSerialPort::ReadError) {
                        // A read error on a line that poll shows as hung up gets a plainer text.
                        if (lineHungUp()) {
                            lastText_ = QStringLiteral("The line hung up");
                        }
                    }
                    Q_EMIT errorOccurred(kind);
                });
    }

    bool open(const QString& path, const PortSettings& settings) override
    {
        // Reset first, so a later failure reports only what this attempt met.
        last_ = ErrorKind::None;
        lastText_.clear();
        port_.setPortName(path);
        if (!port_.open(QIODevice::ReadWrite)) {
            last_ = kindOf(port_.error());
            lastText_ = port_.errorString();
            // The port's own error is cleared once copied, so it is not seen again by the next
            // call.
            port_.clearError();
            return false;
        }
        if (!applySettings(settings)) {
            // Copied because close() may change last_ and lastText_; the failure recorded by
            // applySettings is what the caller sees.
            const ErrorKind kind = last_;
            const QString text = lastText_;
            port_.close();
            // A failure that left no kind behind is reported as Fatal, so a failed open never
            // reads as None.
            last_ = kind == ErrorKind::None ? ErrorKind::Fatal : kind;
            lastText_ = text;
            return false;
        }
        port_.setFlowControl(QSerialPort::NoFlowControl);
        // DTR on, as the classic control does; a pseudo-terminal refuses it
        // harmlessly.
        port_.setDataTerminalReady(true);
        // Errors from the flow-control and DTR settings are dropped, so they do not fail the open.
        port_.clearError();
        return true;
    }

    bool applySettings(const PortSettings& s) override
    {
        // Refused before the port is touched; QSerialPort has no data size below five bits.
        if (s.dataBits < 5) {
            last_ = ErrorKind::Unsupported;
            lastText_ = QStringLiteral("Unsupported data bits");
            return false;
        }
        QSerialPort::Parity parity = QSerialPort::NoParity;
        switch (s.parity) {
        case PortSettings::Parity::None:
            parity = QSerialPort::NoParity;
            break;
        case PortSettings::Parity::Even:
            parity = QSerialPort::EvenParity;
            break;
        case PortSettings::Parity::Odd:
            parity = QSerialPort::OddParity;
            break;
        case PortSettings::Parity::Mark:
            parity = QSerialPort::MarkParity;
            break;
        case PortSettings::Parity::Space:
            parity = QSerialPort::SpaceParity;
            break;
        }
        // stopBitsX10 of 20 means two, 15 one and a half, and any other value one stop bit.
        const QSerialPort::StopBits stop = s.stopBitsX10 == 20   ? QSerialPort::TwoStop
                                           : s.stopBitsX10 == 15 ? QSerialPort::OneAndHalfStop
                                                                 : QSerialPort::OneStop;
        // A pseudo-terminal carries bytes, not characters: it refuses a
        // character size, parity or stop bits it cannot honour. Such a refusal
        // is harmless (the line has no framing) and leaves the port usable.
        const auto framing = [this](bool set) {
            // A setting that failed passes only when the port says the operation is unsupported;
            // that error is cleared and the setting counts as done.
            if (set || port_.error() != QSerialPort::UnsupportedOperationError) {
                return set;
            }
            port_.clearError();
            return true;
        };
        // The && chain stops at the first real failure, leaving later settings unapplied; the baud
        // rate is not wrapped, so an unsupported rate fails.
        const bool ok = port_.setBaudRate(s.baud)
                        && framing(port_.setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)))
                        && framing(port_.setParity(parity)) && framing(port_.setStopBits(stop));
        // Only an open port has an error to copy; otherwise last_ keeps what was set before.
        if (!ok && port_.isOpen()) {
            last_ = kindOf(port_.error());
            lastText_ = port_.errorString();
            port_.clearError();
        }
        return ok;
    }

    void close() override
    {
        if (port_.isOpen()) {
            port_.close();
        }
        // Cleared even when the port was already closed, so the next open starts without an old
        // error.
        port_.clearError();
    }

    bool isOpen() const override { return port_.isOpen(); }

    bool write(QByteArrayView data) override
    {
        // True only when every byte was taken into the write buffer.
        return port_.write(data.data(), data.size()) == data.size();
    }

    bool waitForBytesWritten(int msecs) override { return port_.waitForBytesWritten(msecs); }
    qint64 bytesToWrite() const override { return port_.bytesToWrite(); }

    void pollInput() override
    {
        // Bounded: a burst is taken in a few reads, a flood is not chased.
        for (int i = 0; i < 4 && port_.isOpen() && systemBytesWaiting(); ++i) {
            // A zero wait reads what is waiting without blocking; at most four rounds, and only
            // while the system reports bytes waiting.
            if (!port_.waitForReadyRead(0)) {
                break;
            }
        }
        // A zero wait that found nothing leaves TimeoutError behind; cleared so it stays out of
        // port_.error().
        if (port_.isOpen() && port_.error() == QSerialPort::TimeoutError) {
            port_.clearError();
        }
    }

    QByteArray readAll() override { return port_.isOpen() ? port_.readAll() : QByteArray(); }

    // clear drops what the system and QSerialPort hold; readAll also discards any bytes already
    // read into the device.
    void clearInput() override
    {
        if (port_.isOpen()) {
            port_.clear(QSerialPort::Input);
            port_.readAll();
        }
    }

    ErrorKind lastError() const override { return last_; }
    QString errorString() const override { return lastText_; }

private:
    // True when the system holds received bytes that QSerialPort has not read.
    bool systemBytesWaiting() const
    {
#ifdef Q_OS_UNIX
        // FIONREAD gives the number of bytes the system holds unread; a failed ioctl counts as
        // none.
        int waiting = 0;
        return ::ioctl(static_cast<int>(port_.handle()), FIONREAD, &waiting) == 0 && waiting > 0;
#else
        // Without FIONREAD this is always true, so pollInput is bounded only by its four rounds
        // and a failed wait.
        return true;
#endif
    }

    // QSerialPort reports a read of no bytes as an error. That happens when
    // the event loop's read notification comes after a direct read (Input
    // from a receive event) already took the bytes: the line is fine. A line
    // that hung up or failed shows it in poll; a run of empty reads without
    // any data in between is taken as a failure too.
    bool isSpuriousReadError()
    {
#ifdef Q_OS_UNIX
        // The count goes up only for an open port; after MaxSpuriousReads empty reads with no data
        // between them, the error is treated as real.
        return port_.isOpen() && ++spuriousReads_ <= MaxSpuriousReads && !lineHungUp();
#else
        return false;
#endif
    }

    bool lineHungUp() const
    {
#ifdef Q_OS_UNIX
        // Zero timeout: the line is only inspected. A failing poll counts as hung up too.
        pollfd fd{static_cast<int>(port_.handle()), POLLIN, 0};
        return ::poll(&fd, 1, 0) < 0 || (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
        return false;
#endif
    }

    static constexpr int MaxSpuriousReads = 50;

    QSerialPort port_;
    ErrorKind last_ = ErrorKind::None;
    QString lastText_;
    int spuriousReads_ = 0;
};

} // namespace

// ---------------------------------------------------------------------------

std::optional<PortSettings> PortSettings::parse(QStringView text)
{
    // Text has the form "baud,parity,data bits,stop bits"; "9600,n,8,1" gives baud 9600, no
    // parity, 8 data bits and stopBitsX10 10. Spaces around each part are allowed; any wrong part
    // gives nullopt.
    const QList<QStringView> parts = text.split(u',');
    if (parts.size() != 4) {
        return std::nullopt;
    }
    PortSettings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    // The baud rate must be one of standardBauds; 9601 is refused.
    if (!ok || std::find(std::begin(standardBauds), std::end(standardBauds), s.baud)
                   == std::end(standardBauds)) {
        return std::nullopt;
    }
    const QStringView parity = parts[1].trimmed();
    if (parity.size() != 1) {
        return std::nullopt;
    }
    // One letter, either case: n, e, o, m or s.
    switch (parity[0].toLower().unicode()) {
    case u'n':
        s.parity = Parity::None;
        break;
    case u'e':
        s.parity = Parity::Even;
        break;
    case u'o':
        s.parity = Parity::Odd;
        break;
    case u'm':
        s.parity = Parity::Mark;
        break;
    case u's':
        s.parity = Parity::Space;
        break;
    default:
        return std::nullopt;
    }
    s.dataBits = parts[2].trimmed().toInt(&ok);
    // Four to eight data bits pass here.
    if (!ok || s.dataBits < 4 || s.dataBits > 8) {
        return std::nullopt;
    }
    const QStringView stop = parts[3].trimmed();
    // Exactly "1", "1.5" or "2"; "1.0" is refused.
    if (stop == u"1") {
        s.stopBitsX10 = 10;
    } else if (stop == u"1.5") {
        s.stopBitsX10 = 15;
    } else if (stop == u"2") {
        s.stopBitsX10 = 20;
    } else {
        return std::nullopt;
    }
    return s;
}

QString PortSettings::text() const
{
    // Indexed by the Parity value as an integer, so the letters must follow the enum's order.
    static const char parityLetters[] = {'n', 'e', 'o', 'm', 's'};
    const QString stop = stopBitsX10 == 15 ? QStringLiteral("1.5")
                         : stopBitsX10 == 20 ? QStringLiteral("2")
                                             : QStringLiteral("1");
    // Gives text that parse accepts again, e.g. baud 4800, even, 7 bits and 15 give
    // "4800,e,7,1.5".
    return QStringLiteral("%1,%2,%3,%4")
        .arg(baud)
        .arg(QLatin1Char(parityLetters[static_cast<int>(parity)]))
        .arg(dataBits)
        .arg(stop);
}

std::unique_ptr<SerialDevice> makeSystemSerialDevice(QObject* parent)
{
    return std::make_unique<QtSerialDevice>(parent);
}

// ---------------------------------------------------------------------------

// Marks a call in progress: a port error met inside it closes the port when the
// outermost call ends, not under the device's feet.
class CommPort::Busy {
public:
    // Entering a call raises busyDepth_; onDeviceError looks at it to decide whether to close now
    // or later.
    explicit Busy(CommPort& port) : port_(port) { ++port_.busyDepth_; }
    ~Busy()
    {
        // Only the outermost Busy acts on a deferred close; closePending_ is cleared first.
        if (--port_.busyDepth_ == 0 && port_.closePending_) {
            port_.closePending_ = false;
            port_.closeForError(port_.closeReason_);
        }
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    CommPort& port_;
};

CommPort::CommPort(QObject* parent) : CommPort(makeSystemSerialDevice(), parent) {}

CommPort::CommPort(std::unique_ptr<SerialDevice> device, QObject* parent)
    : QObject(parent), device_(std::move(device))
{
    // The initial settingsText_ must parse: the result is dereferenced without a check.
    settings_ = *PortSettings::parse(settingsText_);
    connect(device_.get(), &SerialDevice::readyRead, this, &CommPort::onReadyRead);
    connect(device_.get(), &SerialDevice::errorOccurred, this, &CommPort::onDeviceError);
}

CommPort::~CommPort()
{
    // Only an open device is closed; a moved-from or closed one is left alone.
    if (device_ && device_->isOpen()) {
        device_->close();
    }
}

// Entry k - 1 is the device of port k. On Windows the names are COM1 up to COM MaxPort; elsewhere
// STREVANT_PORTS, split on ':', wins over the ports the system lists, which are sorted in natural
// name order.
QStringList CommPort::systemPortMap()
{
    QStringList devices;
#ifdef Q_OS_WIN
    for (int n = MinPort; n <= MaxPort; ++n) {
        devices.append(QStringLiteral("COM%1").arg(n));
    }
#else
    const QString fromEnv = qEnvironmentVariable("STREVANT_PORTS");
    if (!fromEnv.isEmpty()) {
        // Returned as given: port 1 is the first name, and ports past the end find no device.
        return fromEnv.split(u':');
    }
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    std::sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return naturalLess(a.portName(), b.portName());
    });
    for (const QSerialPortInfo& info : ports) {
        devices.append(info.systemLocation());
    }
#endif
    return devices;
}

QString CommPort::portDevice(int number)
{
    if (number < MinPort || number > MaxPort) {
        return {};
    }
    // value() gives an empty string for a number past the end of the map, which setPortOpen
    // reports as InvalidPortNumber.
    return systemPortMap().value(number - 1);
}

void CommPort::setPortMap(QStringList devices)
{
    // A set map replaces systemPortMap for deviceName until clearPortMap.
    portMap_ = std::move(devices);
}

void CommPort::clearPortMap()
{
    portMap_.reset();
}

QString CommPort::deviceName() const
{
    if (portMap_) {
        // Also index commPort_ - 1; a port beyond the list finds an empty name.
        return portMap_->value(commPort_ - 1);
    }
    return portDevice(commPort_);
}

void CommPort::setSettings(const QString& text)
{
    // Bad text throws before anything changes, so the previous settings stay.
    const auto parsed = PortSettings::parse(text);
    if (!parsed) {
        throw VbException(vberr::InvalidPropertyValue);
    }
    // On an open port the settings apply at once; a refusal throws CouldNotSetCommState and keeps
    // the previous settings and text.
    if (device_->isOpen()) {
        Busy busy(*this);
        if (!device_->applySettings(*parsed)) {
            throw VbException(CouldNotSetCommState);
        }
    }
    // Stored only after they were accepted, and used by the next open.
    settings_ = *parsed;
    settingsText_ = text;
}

void CommPort::setInputMode(int mode)
{
    // Only the text and binary modes are accepted.
    if (mode != comInputModeText && mode != comInputModeBinary) {
        throw VbException(vberr::InvalidPropertyValue);
    }
    inputMode_ = mode;
}

void CommPort::setCommPort(int number)
{
    if (number < MinPort || number > MaxPort) {
        throw VbException(InvalidPortNumber);
    }
    // The port number cannot change while the port is open.
    if (device_->isOpen()) {
        throw VbException(PortAlreadyOpen);
    }
    commPort_ = number;
}

bool CommPort::PortOpen() const
{
    return device_->isOpen();
}

void CommPort::setPortOpen(bool open)
{
    if (!open) {
        // Closing a port that is not open does nothing.
        if (device_->isOpen()) {
            closeNow();
        }
        return;
    }
    if (device_->isOpen()) {
        throw VbException(PortAlreadyOpen);
    }
    // An override map set by setPortMap wins over the system map.
    const QString path = deviceName();
    if (path.isEmpty()) {
        throw VbException(InvalidPortNumber);
    }
    int failure = 0;
    {
        // Busy holds errors raised during open until the scope ends.
        Busy busy(*this);
        if (!device_->open(path, settings_)) {
            qCDebug(lcSerial) << "open" << path << "failed:" << device_->errorString();
            // NotFound becomes InvalidPortNumber, Busy becomes PortAlreadyOpen, any other kind
            // DeviceNotOpen.
            switch (device_->lastError()) {
            case SerialDevice::ErrorKind::NotFound:
                failure = InvalidPortNumber;
                break;
            case SerialDevice::ErrorKind::Busy:
                failure = PortAlreadyOpen;
                break;
            default:
                failure = DeviceNotOpen;
                break;
            }
            // Cleared so Busy's destructor does not act on an error the failed open already
            // reports.
            closePending_ = false;
        }
    }
    if (failure != 0) {
        throw VbException(failure);
    }
    // An error during open set closePending_ and Busy's destructor closed the port again.
    if (!device_->isOpen()) {
        // Failed right after opening.
        throw VbException(DeviceNotOpen);
    }
    // A fresh open starts with no waiting bytes and no event.
    inBuffer_.clear();
    commEvent_ = 0;
}

void CommPort::setInputLen(int length)
{
    // Zero means Input takes everything waiting.
    if (length < 0) {
        throw VbException(vberr::InvalidPropertyValue);
    }
    inputLen_ = length;
}

void CommPort::setRThreshold(int threshold)
{
    if (threshold < 0) {
        throw VbException(vberr::InvalidPropertyValue);
    }
    rThreshold_ = threshold;
    // A threshold of zero turns receive events off.
    if (threshold > 0 && device_->isOpen()) {
        // Bytes already waiting count too; the event comes from the event loop.
        postDelivery();
    }
}

int CommPort::InBufferCount()
{
    requireOpen();
    Busy busy(*this);
    // pull first, so the count includes bytes the system still held.
    pull();
    return static_cast<int>(inBuffer_.size());
}

void CommPort::setInBufferCount(int count)
{
    requireOpen();
    // Only zero is accepted: it empties the device's input and the buffer.
    if (count != 0) {
        throw VbException(vberr::InvalidPropertyValue);
    }
    Busy busy(*this);
    device_->clearInput();
    inBuffer_.clear();
}

void CommPort::Output(QByteArrayView bytes)
{
    requireOpen();
    // An empty write does nothing, once the port is known open.
    if (bytes.isEmpty()) {
        return;
    }
    Busy busy(*this);
    if (!device_->write(bytes)) {
        qCWarning(lcSerial) << "write refused:" << device_->errorString();
        throw VbException(vberr::DeviceIoError);
    }
    // Waits until all bytes left the device. A wait that failed but made progress goes on, e.g.
    // 100 bytes left before and 60 after; only a wait with no progress throws.
    while (device_->isOpen() && !closePending_ && device_->bytesToWrite() > 0) {
        const qint64 before = device_->bytesToWrite();
        if (!device_->waitForBytesWritten(WriteStallTimeoutMs)
            && device_->isOpen() && !closePending_ && device_->bytesToWrite() >= before) {
            qCWarning(lcSerial) << "write stalled with" << before << "bytes left";
            throw VbException(vberr::DeviceIoError);
        }
    }
    // The port closed or took an error during the write; the exception unwinds Busy, whose
    // destructor then closes the port.
    if (!device_->isOpen() || closePending_) {
        throw VbException(vberr::DeviceIoError);
    }
}

void CommPort::OutputText(const QString& text)
{
    // Text goes out in the ANSI code page, an unrepresentable character as '?'.
    Output(encodeAnsi(text));
}

QVariant CommPort::Input()
{
    // Any mode other than binary reads as text.
    if (inputMode_ == comInputModeBinary) {
        return InputBytes();
    }
    return InputText();
}

QByteArray CommPort::InputBytes()
{
    requireOpen();
    Busy busy(*this);
    // Bytes the system holds are brought in first, then take() hands them out.
    pull();
    return take();
}

QString CommPort::InputText()
{
    // Decoding of a cut-off multibyte character ends in U+FFFD.
    return decodeAnsi(InputBytes());
}

QByteArray CommPort::take()
{
    // With InputLen 4 and 10 bytes waiting, 4 are returned and 6 stay; with 4 or fewer waiting,
    // all go.
    if (inputLen_ > 0 && inBuffer_.size() > inputLen_) {
        QByteArray head = inBuffer_.left(inputLen_);
        inBuffer_.remove(0, inputLen_);
        return head;
    }
    // Hands over the whole buffer and leaves it empty.
    return std::exchange(inBuffer_, QByteArray());
}

void CommPort::requireOpen() const
{
    if (!device_->isOpen()) {
        throw VbException(PortNotOpen);
    }
}

void CommPort::pull()
{
    // pollInput may raise readyRead, which appends through onReadyRead before readAll below.
    device_->pollInput();
    if (device_->isOpen()) {
        inBuffer_.append(device_->readAll());
    }
    if (inBuffer_.size() > InBufferSize) {
        // Drops the oldest bytes: with 100 bytes over InBufferSize, the first 100 go.
        inBuffer_.remove(0, inBuffer_.size() - InBufferSize);
    }
}

void CommPort::onReadyRead()
{
    // A notification that comes after the port closed is ignored.
    if (!device_->isOpen()) {
        return;
    }
    inBuffer_.append(device_->readAll());
    if (inBuffer_.size() > InBufferSize) {
        inBuffer_.remove(0, inBuffer_.size() - InBufferSize);
    }
    // Bytes brought in by the event loop can raise OnComm.
    postDelivery();
}

void CommPort::onDeviceError(SerialDevice::ErrorKind kind)
{
    // None, Timeout and Unsupported leave the port open; every other kind closes it.
    switch (kind) {
    case SerialDevice::ErrorKind::None:
    case SerialDevice::ErrorKind::Timeout:
    case SerialDevice::ErrorKind::Unsupported:
        return;
    default:
        break;
    }
    if (!device_->isOpen()) {
        return;
    }
    const QString reason = device_->errorString();
    // Inside a call only the first reason is kept, and closing waits for the outermost Busy.
    if (busyDepth_ > 0) {
        closePending_ = true;
        closeReason_ = reason;
        return;
    }
    closeForError(reason);
}

void CommPort::postDelivery()
{
    // At most one delivery is queued at a time; a threshold of zero turns delivery off.
    if (deliveryPosted_ || rThreshold_ <= 0) {
        return;
    }
    deliveryPosted_ = true;
    // Queued, so OnComm is raised from the event loop after the current call returns.
    QMetaObject::invokeMethod(this, &CommPort::deliver, Qt::QueuedConnection);
}

void CommPort::deliver()
{
    // Counts what the event loop has brought in; bytes still in the system
    // come with their own read notification.
    deliveryPosted_ = false;
    // The threshold is checked when the delivery runs, so bytes taken by Input in the meantime no
    // longer count.
    if (!device_->isOpen() || rThreshold_ <= 0 || inBuffer_.size() < rThreshold_) {
        return;
    }
    // commEvent_ is set before OnComm so a handler can read it.
    commEvent_ = comEvReceive;
    Q_EMIT OnComm();
}

void CommPort::closeNow()
{
    // commEvent_ is kept; only the waiting bytes are dropped.
    device_->close();
    inBuffer_.clear();
}

void CommPort::closeForError(const QString& reason)
{
    // Already closed, e.g. by a deferred close: nothing more is reported.
    if (!device_->isOpen()) {
        return;
    }
    // deviceName is read before closing so the message names the port.
    qCWarning(lcSerial) << "closing" << deviceName() << "after a port error:" << reason;
    closeNow();
    // Told from the event loop, never from inside a call of the port.
    QMetaObject::invokeMethod(
        this, [this, reason] { Q_EMIT closedOnError(reason); }, Qt::QueuedConnection);
}

} // namespace strevant::platform
