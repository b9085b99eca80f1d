#pragma once

// The program's serial port control: numbered ports, a settings string, text
// or byte input, a receive threshold with a receive event on the GUI thread.
// The device underneath is a SerialDevice: QSerialPort in the program, a fake
// in tests.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace strevant::platform {

// A settings string "baud,parity,data bits,stop bits", e.g. "19200,n,8,1".
struct PortSettings {
    enum class Parity { None, Even, Odd, Mark, Space };

    qint32 baud = 9600;
    Parity parity = Parity::None;
    int dataBits = 8;    // 4 .. 8
    int stopBitsX10 = 10; // 10, 15 or 20 (1, 1.5, 2 stop bits)

    // Blanks around each part are ignored; the parity letter is one of
    // n, e, o, m, s in either case; the baud is one of the standard rates
    // 110 .. 256000. nullopt for anything else.
    static std::optional<PortSettings> parse(QStringView text);
    // "19200,n,8,1", "300,n,7,2", "9600,e,7,1.5".
    QString text() const;

    friend bool operator==(const PortSettings&, const PortSettings&) = default;
};

// The device under a CommPort. Opened by device path; reports received bytes
// through readyRead and failures through errorOccurred.
class SerialDevice : public QObject {
    Q_OBJECT
public:
    enum class ErrorKind {
        None,
        Timeout,     // a wait ran out: not a failure of the port
        Unsupported, // e.g. DTR/RTS on a pseudo-terminal: harmless
        NotFound,    // no such device
        Busy,        // in use (lock file) or access denied
        Fatal,       // read/write failure, device gone, anything else
    };

    using QObject::QObject;
    ~SerialDevice() override = default;

    virtual bool open(const QString& path, const PortSettings& settings) = 0;
    virtual bool applySettings(const PortSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Queues bytes; false when refused at once.
    virtual bool write(QByteArrayView data) = 0;
    // Waits until some queued bytes are handed to the system; false on
    // time-out or failure (lastError tells which).
    virtual bool waitForBytesWritten(int msecs) = 0;
    virtual qint64 bytesToWrite() const = 0;

    // Moves bytes the system has received into the device's buffer without
    // waiting (a plain wait lets no event loop run). May emit readyRead.
    virtual void pollInput() = 0;
    virtual QByteArray readAll() = 0;
    // Drops every received byte, the system's included.
    virtual void clearInput() = 0;

    virtual ErrorKind lastError() const = 0;
    virtual QString errorString() const = 0;

Q_SIGNALS:
    void readyRead();
    void errorOccurred(strevant::platform::SerialDevice::ErrorKind kind);
};

// The QSerialPort-backed device.
std::unique_ptr<SerialDevice> makeSystemSerialDevice(QObject* parent = nullptr);

// The serial port control. Members carry the names of the classic comm
// control; the port number property is commPort()/setCommPort() because the
// class bears the name CommPort.
//
// Errors are thrown as VbException with the classic comm numbers:
//   380  invalid property value (Settings, InputMode, InputLen, RThreshold,
//        InBufferCount other than 0)
//   8002 invalid port number (outside 1..32, or no device for the number)
//   8005 port already open (CommPort changed or opened again while open; the
//        device is busy or locked by another program)
//   8012 the device is not open (it could not be opened otherwise)
//   8015 could not set comm state (settings refused by the open device)
//   8018 operation valid only when the port is open (Output, Input,
//        InBufferCount on a closed port)
//   57   device I/O error (a write that failed or could not finish)
//
// Receive events: OnComm is emitted with CommEvent() == comEvReceive on the
// GUI thread, from the event loop, once at least RThreshold bytes wait
// (RThreshold 0: never). It is never emitted inside a call of this class (so
// never inside Output). A handler that runs an event loop (a message box) can
// receive a nested OnComm for bytes that arrive meanwhile; a handler should
// therefore take its bytes with Input() before anything else.
//
// Any port error other than a time-out or an unsupported operation closes the
// port (a vanished device must not keep raising errors); closedOnError tells
// why.
class CommPort : public QObject {
    Q_OBJECT
public:
    static constexpr int MinPort = 1;
    static constexpr int MaxPort = 32;

    static constexpr int comInputModeText = 0;
    static constexpr int comInputModeBinary = 1;

    static constexpr int comEvReceive = 2;

    // Output waits at most this long for the system to take more bytes.
    static constexpr int WriteStallTimeoutMs = 2000;

    // The QSerialPort-backed port.
    explicit CommPort(QObject* parent = nullptr);
    // A port on the given device (a fake in tests).
    explicit CommPort(std::unique_ptr<SerialDevice> device, QObject* parent = nullptr);
    ~CommPort() override;

    // Port number -> device path. On Linux the colon-separated paths of
    // STREVANT_PORTS (the first is port 1; an empty entry is no device), or,
    // when that is unset or empty, the system's serial ports ordered by name
    // (numbers compared as numbers: ttyS2 before ttyS10). On Windows "COMn".
    // "" when the number has no device.
    static QStringList systemPortMap();
    static QString portDevice(int number);
    // Fixes the map of this port (instead of asking the system at each open).
    void setPortMap(QStringList devices);
    void clearPortMap();
    // The device path of the current port number ("" when none).
    QString deviceName() const;

    // "19200,n,8,1"; applied at once when the port is open.
    QString Settings() const { return settingsText_; }
    void setSettings(const QString& text);
    PortSettings portSettings() const { return settings_; }

    int InputMode() const { return inputMode_; }
    void setInputMode(int mode);

    int commPort() const { return commPort_; }
    void setCommPort(int number);

    bool PortOpen() const;
    void setPortOpen(bool open);

    // Bytes Input takes at most; 0 = all.
    int InputLen() const { return inputLen_; }
    void setInputLen(int length);

    int RThreshold() const { return rThreshold_; }
    void setRThreshold(int threshold);

    // Bytes waiting; setting it to 0 drops them.
    int InBufferCount();
    void setInBufferCount(int count);

    // Writes all bytes and returns once the system has taken them.
    void Output(QByteArrayView bytes);
    // Output of a text: it goes out in the ANSI code page.
    void OutputText(const QString& text);

    // Takes the waiting bytes (at most InputLen): a QString (ANSI code page)
    // in text mode, a QByteArray in binary mode.
    QVariant Input();
    // The same as bytes or as text, whatever the InputMode.
    QByteArray InputBytes();
    QString InputText();

    int CommEvent() const { return commEvent_; }

    // The device underneath (tests reach their fake through it).
    SerialDevice& device() { return *device_; }

Q_SIGNALS:
    void OnComm();
    void closedOnError(const QString& reason);

private:
    void onReadyRead();
    void onDeviceError(SerialDevice::ErrorKind kind);
    void postDelivery();
    void deliver();
    void pull();
    QByteArray take();
    void requireOpen() const;
    void closeNow();
    void closeForError(const QString& reason);

    class Busy;
    friend class Busy;

    std::unique_ptr<SerialDevice> device_;
    std::optional<QStringList> portMap_;
    QString settingsText_ = QStringLiteral("9600,n,8,1");
    PortSettings settings_;
    int inputMode_ = comInputModeText;
    int commPort_ = 1;
    int inputLen_ = 0;
    int rThreshold_ = 0;
    int commEvent_ = 0;
    QByteArray inBuffer_;
    bool deliveryPosted_ = false;
    int busyDepth_ = 0;
    bool closePending_ = false;
    QString closeReason_;
};

} // namespace strevant::platform
