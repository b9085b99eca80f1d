/*
 * Tests CommPort, a serial port object with property setters, numbered errors and an OnComm
 * signal. The tests cover settings-string parsing, port numbers mapped to device paths through
 * STREVANT_PORTS or setPortMap, open and close errors, input modes and buffer handling, receive
 * events, and closing on device errors. Two fixtures drive it. FakePortFixture runs over a
 * FakeSerialDevice whose feed, error injection and write hook keep timing deterministic.
 * PtyPortFixture runs over a real pseudo-terminal, whose master end the test reads and writes as
 * the far end of the line. Events are checked by pumping the Qt event loop, because OnComm is
 * expected only from the loop.
 */
#include "platform/commport.h"
#include "platform/fakeserialdevice.h"
#include "platform/vberrors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <time.h>
#include <unistd.h>

using namespace strevant::platform;

namespace {

// Error numbers the tests expect from VbException: 380 for a rejected property value, the 80xx
// numbers for port problems.
constexpr int InvalidPropertyValue = 380;
constexpr int InvalidPortNumber = 8002;
constexpr int PortAlreadyOpen = 8005;
constexpr int CouldNotSetCommState = 8015;
constexpr int PortNotOpen = 8018;

// Returns the number of the VbException the statement throws, or 0 when it returns normally. Any
// other exception propagates to the test.
template <class F>
int errorNumberOf(F&& statement)
{
    try {
        statement();
    } catch (const VbException& e) {
        return e.error().number;
    }
    return 0;
}

// Handles events and sleeps about 2 ms per pass until done holds or timeoutMs passes. It then
// checks once more, so a condition that became true on the last pass still counts.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return done();
}

// The predicate never holds, so this always runs the full time. Tests use it to show that no event
// arrives within a span.
void pumpFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}

// Sets an environment variable for one test and restores it afterwards.
class EnvGuard {
public:
    // had_ is read before qputenv, so the destructor can unset a variable that did not exist
    // instead of leaving it set to empty.
    EnvGuard(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// A CommPort on a fake device present at "/dev/fake1" (port 1).
struct FakePortFixture : ::testing::Test {
    // The fixture keeps a raw pointer to the fake after handing ownership to the port, so tests
    // can drive the very device the port uses; the pointer is only good while port lives. The map
    // has one entry, so the port number used without setCommPort opens /dev/fake1. events counts
    // every OnComm.
    FakePortFixture()
    {
        auto device = std::make_unique<FakeSerialDevice>();
        fake = device.get();
        fake->addDevice(QStringLiteral("/dev/fake1"));
        port = std::make_unique<CommPort>(std::move(device));
        port->setPortMap({QStringLiteral("/dev/fake1")});
        QObject::connect(port.get(), &CommPort::OnComm, [this] { ++events; });
    }

    // Settings and mode are set before opening, so they take effect at open.
    void openBinary()
    {
        port->setSettings(QStringLiteral("19200,n,8,1"));
        port->setInputMode(CommPort::comInputModeBinary);
        port->setPortOpen(true);
    }

    FakeSerialDevice* fake = nullptr;
    std::unique_ptr<CommPort> port;
    int events = 0;
};

// A pseudo-terminal pair: the test plays the line's far end on the master.
class PtyPair {
public:
    PtyPair()
    {
        // posix_openpt, grantpt and unlockpt must all succeed before ptsname gives the slave path.
        // On any failure slave_ stays empty and valid() reports false.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            slave_ = QString::fromLocal8Bit(::ptsname(master_));
        }
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool valid() const { return master_ >= 0 && !slave_.isEmpty(); }
    const QString& slave() const { return slave_; }

    // Loops because write may take fewer bytes than asked while the pty is full. ASSERT_GT returns
    // only from this function, so a failed write stops the loop but not the test.
    void write(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
            ASSERT_GT(n, 0);
            done += n;
        }
    }

    // Reads until `count` bytes came or the time ran out.
    QByteArray read(qsizetype count, int timeoutMs)
    {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        char buf[4096];
        // Polls in 20 ms slices so the deadline is checked even while nothing arrives. A read of 0
        // or an error ends the wait early. One read can bring more than count bytes, so the result
        // may be longer.
        while (got.size() < count && timer.elapsed() < timeoutMs) {
            pollfd fd{master_, POLLIN, 0};
            if (::poll(&fd, 1, 20) > 0 && (fd.revents & POLLIN)) {
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n <= 0) {
                    break;
                }
                got.append(buf, n);
            }
        }
        return got;
    }

    // Closing the master plays the far end going away. master_ is reset so the destructor does not
    // close it again.
    void closeMaster()
    {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }

private:
    int master_ = -1;
    QString slave_;
};

struct PtyPortFixture : ::testing::Test {
    // The pty is made in the fixture's constructor. SetUp stops the test if it failed, then maps
    // port 1 to the slave and opens it in binary mode at 19200,n,8,1.
    void SetUp() override
    {
        ASSERT_TRUE(pty.valid());
        port.setPortMap({pty.slave()});
        port.setSettings(QStringLiteral("19200,n,8,1"));
        port.setInputMode(CommPort::comInputModeBinary);
        port.setPortOpen(true);
        ASSERT_TRUE(port.PortOpen());
    }

    PtyPair pty;
    CommPort port;
};

// CPU time of the whole process, every thread included, in milliseconds. It tells a busy loop
// apart from idle waiting.
double processCpuMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

} // namespace

// ---------------------------------------------------------------------------
// Settings strings

TEST(PortSettings, ParsesTheSettingsStrings)
{
    struct Case {
        const char* text;
        bool valid;
        qint32 baud;
        PortSettings::Parity parity;
        int dataBits;
        int stopBitsX10;
    };
    using P = PortSettings::Parity;
    // Valid strings allow spaces around fields and either case for the parity letter. Stop bits
    // are kept in tenths, so "1.5" becomes 15. Rejected are: too few or too many fields, a baud
    // rate such as 19201, a non-number, a parity word instead of a letter, 9 or 3 data bits, 3
    // stop bits, and "1.0".
    const Case cases[] = {
        {"300,n,7,2", true, 300, P::None, 7, 20},
        {"19200,n,8,1", true, 19200, P::None, 8, 10},
        {" 9600 , E , 7 , 1.5 ", true, 9600, P::Even, 7, 15},
        {"115200,o,5,1", true, 115200, P::Odd, 5, 10},
        {"2400,M,8,1", true, 2400, P::Mark, 8, 10},
        {"110,s,4,2", true, 110, P::Space, 4, 20},
        {"", false, 0, P::None, 0, 0},
        {"19200,n,8", false, 0, P::None, 0, 0},
        {"19200,n,8,1,1", false, 0, P::None, 0, 0},
        {"19201,n,8,1", false, 0, P::None, 0, 0},
        {"abc,n,8,1", false, 0, P::None, 0, 0},
        {"19200,x,8,1", false, 0, P::None, 0, 0},
        {"19200,no,8,1", false, 0, P::None, 0, 0},
        {"19200,n,9,1", false, 0, P::None, 0, 0},
        {"19200,n,3,1", false, 0, P::None, 0, 0},
        {"19200,n,8,3", false, 0, P::None, 0, 0},
        {"19200,n,8,1.0", false, 0, P::None, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = PortSettings::parse(QString::fromLatin1(c.text));
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (!c.valid) {
            continue;
        }
        EXPECT_EQ(parsed->baud, c.baud);
        EXPECT_EQ(parsed->parity, c.parity);
        EXPECT_EQ(parsed->dataBits, c.dataBits);
        EXPECT_EQ(parsed->stopBitsX10, c.stopBitsX10);
        // text() of a parsed value must parse back to the same value, so text() has to write a
        // form parse accepts.
        EXPECT_EQ(PortSettings::parse(parsed->text()), parsed);
    }
    // text() writes the parity letter in lower case whatever case was parsed.
    EXPECT_EQ(PortSettings::parse(u"300,N,7,2")->text(), QStringLiteral("300,n,7,2"));
}

TEST_F(FakePortFixture, InvalidPropertyValuesRaise380AndKeepTheOldValue)
{
    EXPECT_EQ(errorNumberOf([&] { port->setSettings(QStringLiteral("19200,q,8,1")); }),
              InvalidPropertyValue);
    // A rejected value leaves the previous one in place, here 9600,n,8,1, what a fresh port
    // reports.
    EXPECT_EQ(port->Settings(), QStringLiteral("9600,n,8,1"));
    // Input mode 2 and negative thresholds or lengths are refused, and text mode stays in force.
    EXPECT_EQ(errorNumberOf([&] { port->setInputMode(2); }), InvalidPropertyValue);
    EXPECT_EQ(errorNumberOf([&] { port->setRThreshold(-1); }), InvalidPropertyValue);
    EXPECT_EQ(errorNumberOf([&] { port->setInputLen(-1); }), InvalidPropertyValue);
    EXPECT_EQ(port->InputMode(), CommPort::comInputModeText);
}

TEST_F(FakePortFixture, SettingsGoToTheDeviceAtOpenAndAtOnceWhileOpen)
{
    port->setSettings(QStringLiteral("300,n,7,2"));
    port->setPortOpen(true);
    EXPECT_EQ(fake->settings().text(), QStringLiteral("300,n,7,2"));
    port->setSettings(QStringLiteral("19200,n,8,1"));
    EXPECT_EQ(fake->settings().text(), QStringLiteral("19200,n,8,1"));
    EXPECT_EQ(port->Settings(), QStringLiteral("19200,n,8,1"));

    // Once the device refuses, the port raises CouldNotSetCommState and keeps reporting the
    // settings the device last accepted.
    fake->setRefuseSettings(true);
    EXPECT_EQ(errorNumberOf([&] { port->setSettings(QStringLiteral("9600,n,8,1")); }),
              CouldNotSetCommState);
    EXPECT_EQ(port->Settings(), QStringLiteral("19200,n,8,1"));
}

// ---------------------------------------------------------------------------
// Port numbers and opening

TEST(CommPortMap, PortNumbersFollowStrevantPorts)
{
    // STREVANT_PORTS is split on ':', and port n maps to the nth entry. An empty entry, a number
    // past the list, 0, or 33 give no device.
    EnvGuard env("STREVANT_PORTS", "/dev/ttyA::/dev/ttyC");
    EXPECT_EQ(CommPort::systemPortMap(),
              QStringList({QStringLiteral("/dev/ttyA"), QString(), QStringLiteral("/dev/ttyC")}));
    EXPECT_EQ(CommPort::portDevice(1), QStringLiteral("/dev/ttyA"));
    EXPECT_EQ(CommPort::portDevice(2), QString());
    EXPECT_EQ(CommPort::portDevice(3), QStringLiteral("/dev/ttyC"));
    EXPECT_EQ(CommPort::portDevice(4), QString());
    EXPECT_EQ(CommPort::portDevice(0), QString());
    EXPECT_EQ(CommPort::portDevice(33), QString());

    CommPort port;
    port.setCommPort(3);
    EXPECT_EQ(port.deviceName(), QStringLiteral("/dev/ttyC"));
}

TEST(CommPortMap, OpensTheDeviceNamedByStrevantPorts)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    // The leading "::" leaves ports 1 and 2 empty, so the pty slave is port 3. The port number a
    // fresh CommPort uses finds no device there, so opening fails with InvalidPortNumber.
    EnvGuard env("STREVANT_PORTS", (QStringLiteral("::") + pty.slave()).toLocal8Bit());
    CommPort port;
    EXPECT_EQ(errorNumberOf([&] { port.setPortOpen(true); }), InvalidPortNumber); // port 1: none
    port.setCommPort(3);
    port.setPortOpen(true);
    EXPECT_TRUE(port.PortOpen());
    port.setPortOpen(false);
    EXPECT_FALSE(port.PortOpen());
}

TEST_F(FakePortFixture, OpenErrorsCarryTheCommNumbers)
{
    // Four entries: a working device, an empty slot, a path the fake does not know, and a device
    // the fake marks busy.
    port->setPortMap({QStringLiteral("/dev/fake1"), QString(), QStringLiteral("/dev/gone"),
                      QStringLiteral("/dev/busy")});
    fake->addDevice(QStringLiteral("/dev/busy"));
    fake->setBusy(QStringLiteral("/dev/busy"));

    // Out-of-range numbers are refused at once and the old number stays. Numbers with an empty or
    // missing device are accepted and fail only when opened.
    EXPECT_EQ(errorNumberOf([&] { port->setCommPort(0); }), InvalidPortNumber);
    EXPECT_EQ(errorNumberOf([&] { port->setCommPort(33); }), InvalidPortNumber);
    EXPECT_EQ(port->commPort(), 1);

    port->setCommPort(2); // no device for the number
    EXPECT_EQ(errorNumberOf([&] { port->setPortOpen(true); }), InvalidPortNumber);
    port->setCommPort(3); // the path does not exist
    EXPECT_EQ(errorNumberOf([&] { port->setPortOpen(true); }), InvalidPortNumber);
    port->setCommPort(4); // in use elsewhere
    EXPECT_EQ(errorNumberOf([&] { port->setPortOpen(true); }), PortAlreadyOpen);
    EXPECT_FALSE(port->PortOpen());

    // While the port is open, a second open and a change of port number both raise PortAlreadyOpen
    // and leave the open port as it was.
    port->setCommPort(1);
    port->setPortOpen(true);
    EXPECT_EQ(errorNumberOf([&] { port->setPortOpen(true); }), PortAlreadyOpen);
    EXPECT_EQ(errorNumberOf([&] { port->setCommPort(2); }), PortAlreadyOpen);
    EXPECT_EQ(port->commPort(), 1);
    EXPECT_TRUE(port->PortOpen());
}

TEST_F(FakePortFixture, ClosedPortRefusesTrafficWith8018)
{
    // Data access on a closed port raises PortNotOpen, while closing a closed port raises nothing.
    EXPECT_EQ(errorNumberOf([&] { port->Output(QByteArray("x")); }), PortNotOpen);
    EXPECT_EQ(errorNumberOf([&] { port->Input(); }), PortNotOpen);
    EXPECT_EQ(errorNumberOf([&] { port->InBufferCount(); }), PortNotOpen);
    EXPECT_EQ(errorNumberOf([&] { port->setInBufferCount(0); }), PortNotOpen);
    // Properties that configure the next open are fine while closed.
    EXPECT_EQ(errorNumberOf([&] { port->setRThreshold(23); }), 0);
    EXPECT_EQ(errorNumberOf([&] { port->setPortOpen(false); }), 0);
}

TEST(CommPortPty, SecondOpenOfTheSameDeviceIsBusy)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    // Both ports name the same device. The second open must fail as busy even though the first
    // holder is another object in the same process.
    CommPort first;
    CommPort second;
    first.setPortMap({pty.slave()});
    second.setPortMap({pty.slave()});
    first.setPortOpen(true);
    EXPECT_EQ(errorNumberOf([&] { second.setPortOpen(true); }), PortAlreadyOpen);
    EXPECT_FALSE(second.PortOpen());
}

// ---------------------------------------------------------------------------
// Input

TEST_F(FakePortFixture, InputFollowsInputModeAndInputLen)
{
    // Text mode returns a QString. Input removes what it returns, so a second call right after
    // gives an empty string.
    port->setPortOpen(true); // text mode
    fake->feed("!");
    const QVariant text = port->Input();
    EXPECT_EQ(text.typeId(), QMetaType::QString);
    EXPECT_EQ(text.toString(), QStringLiteral("!"));
    EXPECT_EQ(port->Input().toString(), QString()); // taken

    port->setInputMode(CommPort::comInputModeBinary);
    // Binary mode returns a QByteArray with every byte, the trailing NUL included.
    fake->feed(QByteArray("\x0f" "ab\x00", 4));
    EXPECT_EQ(port->InBufferCount(), 4);
    const QVariant bytes = port->Input();
    EXPECT_EQ(bytes.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(bytes.toByteArray(), QByteArray("\x0f" "ab\x00", 4));

    // InputLen caps each read: 3 takes "123" and leaves 6 bytes, and 0 takes everything waiting.
    port->setInputLen(3);
    fake->feed("123456789");
    EXPECT_EQ(port->InputBytes(), QByteArray("123"));
    EXPECT_EQ(port->InBufferCount(), 6);
    port->setInputLen(0);
    EXPECT_EQ(port->InputBytes(), QByteArray("456789"));
}

TEST_F(FakePortFixture, InputSeesBytesThatCameWithoutAnEventLoop)
{
    openBinary();
    // The quiet feed raises no ready notification. Input must therefore also read the device
    // directly, not only what the event loop has collected.
    fake->feed("!", /*quiet=*/true); // still in the system's buffer
    EXPECT_EQ(port->InputBytes(), QByteArray("!"));
}

TEST_F(FakePortFixture, InBufferCountZeroDropsEverythingWaiting)
{
    openBinary();
    // Bytes wait in two places: those already delivered to the port and those left quietly in the
    // device. Setting the count to 0 must clear both. Any other value is refused with 380.
    fake->feed("abc");
    fake->feed("def", /*quiet=*/true);
    port->setInBufferCount(0);
    EXPECT_EQ(port->InBufferCount(), 0);
    EXPECT_EQ(fake->waitingBytes(), 0);
    EXPECT_EQ(errorNumberOf([&] { port->setInBufferCount(5); }), InvalidPropertyValue);
}

TEST_F(FakePortFixture, ReopeningStartsWithAnEmptyBuffer)
{
    openBinary();
    // Bytes left over from the earlier session must not show after reopening.
    fake->feed("stale");
    port->setPortOpen(false);
    port->setPortOpen(true);
    EXPECT_EQ(port->InBufferCount(), 0);
}

// ---------------------------------------------------------------------------
// Receive events (fake device: deterministic)

TEST_F(FakePortFixture, OnCommComesFromTheEventLoopOnceTheThresholdIsReached)
{
    // With a threshold of 17, the 16 bytes raise nothing even while the loop is pumped. The 17th
    // byte raises one event, only once the loop runs, and that event covers all 17 bytes. After
    // Input empties the buffer, no further event comes.
    openBinary();
    port->setRThreshold(17);
    fake->feed(QByteArray(16, 'a'));
    pumpFor(30);
    EXPECT_EQ(events, 0);

    fake->feed("b");
    EXPECT_EQ(events, 0); // never from inside the feeding call
    ASSERT_TRUE(pumpUntil([&] { return events == 1; }, 1000));
    EXPECT_EQ(port->CommEvent(), CommPort::comEvReceive);
    EXPECT_EQ(port->InputBytes(), QByteArray(16, 'a') + "b");
    pumpFor(30);
    EXPECT_EQ(events, 1);
}

TEST_F(FakePortFixture, ThresholdZeroRaisesNoEvent)
{
    openBinary();
    // Threshold 0 raises no receive event however many bytes wait. Setting a nonzero threshold
    // while the 100 bytes still wait raises one event from the loop.
    port->setRThreshold(0);
    fake->feed(QByteArray(100, 'x'));
    pumpFor(30);
    EXPECT_EQ(events, 0);
    // Turning events on with bytes waiting raises one.
    port->setRThreshold(23);
    ASSERT_TRUE(pumpUntil([&] { return events == 1; }, 1000));
}

TEST_F(FakePortFixture, AReplyToAWriteIsDeliveredAfterTheWriteNotInsideIt)
{
    openBinary();
    port->setRThreshold(1);
    bool inSend = false;
    bool eventInsideSend = false;
    QObject::connect(port.get(), &CommPort::OnComm, [&] { eventInsideSend |= inSend; });
    // The fake answers each write by feeding a byte from inside that write. The event for the
    // reply must wait until the loop runs after Output returns, so the handler never sees inSend
    // true.
    fake->setOnWrite([&](const QString&, const QByteArray&) { fake->feed("!"); });
    inSend = true;
    port->Output(QByteArray("?"));
    inSend = false;
    ASSERT_TRUE(pumpUntil([&] { return events == 1; }, 1000));
    EXPECT_FALSE(eventInsideSend);
}

// ---------------------------------------------------------------------------
// Port errors

TEST_F(FakePortFixture, TimeoutAndUnsupportedErrorsKeepThePortOpen)
{
    openBinary();
    // The device reports these two kinds of error, yet neither may close the port.
    fake->injectError(SerialDevice::ErrorKind::Timeout);
    fake->injectError(SerialDevice::ErrorKind::Unsupported);
    EXPECT_TRUE(port->PortOpen());
}

TEST_F(FakePortFixture, AnyOtherErrorClosesThePortAndTellsWhy)
{
    openBinary();
    QStringList reasons;
    // PortOpen turns false at once, but closedOnError may arrive later from the loop, so the test
    // pumps for it.
    QObject::connect(port.get(), &CommPort::closedOnError,
                     [&](const QString& reason) { reasons.append(reason); });
    fake->injectError(SerialDevice::ErrorKind::Fatal, QStringLiteral("device gone"));
    EXPECT_FALSE(port->PortOpen());
    ASSERT_TRUE(pumpUntil([&] { return !reasons.isEmpty(); }, 1000));
    EXPECT_EQ(reasons, QStringList{QStringLiteral("device gone")});
}

TEST_F(FakePortFixture, AFailedWriteRaisesAndClosesThePort)
{
    openBinary();
    // A fatal write failure makes Output raise 57 and closes the port, so the next Output raises
    // PortNotOpen.
    fake->failNextWrite(SerialDevice::ErrorKind::Fatal);
    EXPECT_EQ(errorNumberOf([&] { port->Output(QByteArray("x")); }), 57);
    EXPECT_FALSE(port->PortOpen());
    EXPECT_EQ(errorNumberOf([&] { port->Output(QByteArray("x")); }), PortNotOpen);
}

// ---------------------------------------------------------------------------
// A real serial device: a pseudo-terminal

TEST_F(PtyPortFixture, OutputReturnsOnlyWhenEveryByteIsWritten)
{
    // More than the pseudo-terminal holds at once, so the write must go on
    // while the far end reads; no event loop runs until the reader is done.
    QByteArray payload(20000, '\0');
    // A repeating alphabet, so a lost or reordered byte shows in the comparison.
    for (qsizetype i = 0; i < payload.size(); ++i) {
        payload[i] = char('A' + i % 26);
    }
    QByteArray received;
    // The reader runs on its own thread because Output blocks until every byte is written, and the
    // pty takes no more once full until someone reads. After Output returns, nothing is left
    // queued in the device.
    std::thread reader([&] { received = pty.read(payload.size(), 5000); });
    port.Output(payload);
    EXPECT_EQ(port.device().bytesToWrite(), 0);
    reader.join();
    EXPECT_EQ(received, payload);
}

TEST_F(PtyPortFixture, ProbeTextGoesOutAsText)
{
    // The far end must receive exactly the string's 10 characters.
    port.OutputText(QStringLiteral("?IDENTIFY\r"));
    EXPECT_EQ(pty.read(10, 1000), QByteArray("?IDENTIFY\r"));
    // The reply is waited for without running an event loop, so Input must reach the device
    // itself. Switching to text mode returns the reply as a string.
    pty.write("!");
    QThread::msleep(20); // a plain wait, no event loop
    port.setInputMode(CommPort::comInputModeText);
    EXPECT_EQ(port.Input().toString(), QStringLiteral("!"));
}

TEST_F(PtyPortFixture, OnCommFiresAtTheThresholdAndNotBelow)
{
    int events = 0;
    qsizetype waitingAtEvent = 0;
    QObject::connect(&port, &CommPort::OnComm, [&] {
        ++events;
        waitingAtEvent = port.InBufferCount();
    });
    // 22 bytes stay below the threshold of 23 through 150 ms of pumping. The 23rd byte raises
    // exactly one event, and at that moment at least 23 bytes wait.
    port.setRThreshold(23);
    pty.write(QByteArray(22, 'x'));
    pumpFor(150);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(port.InBufferCount(), 22);

    pty.write("y");
    ASSERT_TRUE(pumpUntil([&] { return events > 0; }, 2000));
    EXPECT_EQ(events, 1);
    EXPECT_GE(waitingAtEvent, 23);
    EXPECT_EQ(port.InputBytes(), QByteArray(22, 'x') + "y");
}

TEST_F(PtyPortFixture, NoEventIsRaisedInsideASend)
{
    bool inSend = false;
    int events = 0;
    int eventsInsideSend = 0;
    QObject::connect(&port, &CommPort::OnComm, [&] {
        ++events;
        eventsInsideSend += inSend ? 1 : 0;
        port.InputBytes();
    });
    port.setRThreshold(17);
    // A reply is already on the line when the next frame is sent.
    pty.write(QByteArray(30, 'r'));
    QThread::msleep(50);
    inSend = true;
    port.Output(QByteArray(17, 's'));
    port.Output(QByteArray(17, 't'));
    inSend = false;
    EXPECT_EQ(pty.read(34, 1000).size(), 34);
    ASSERT_TRUE(pumpUntil([&] { return events > 0; }, 2000));
    EXPECT_EQ(eventsInsideSend, 0);
}

TEST_F(PtyPortFixture, NestedEventDuringAHandlerLeavesTheOuterBytesAlone)
{
    // The outer handler takes its bytes, then runs an event loop as a message
    // box would; bytes arriving meanwhile raise a nested event.
    int depth = 0;
    int maxDepth = 0;
    int calls = 0;
    QByteArray outerBytes;
    QByteArray outerBytesAfterLoop;
    QByteArray nestedBytes;
    QObject::connect(&port, &CommPort::OnComm, [&] {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        ++calls;
        // The first call takes the five A's, sends six B's and runs a nested loop. That loop quits
        // once the nested handler has stored bytes, or after 2 s. The nested event must take only
        // the B's, and the outer copy must still read "AAAAA". A maximum depth of 2 shows the
        // second event ran inside the first.
        if (calls == 1) {
            outerBytes = port.InputBytes();
            pty.write("BBBBBB");
            QEventLoop loop;
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (!nestedBytes.isEmpty()) {
                    loop.quit();
                }
            });
            poll.start(5);
            loop.exec();
            outerBytesAfterLoop = outerBytes;
        } else {
            nestedBytes = port.InputBytes();
        }
        --depth;
    });
    // With threshold 5, the five A's raise the outer event and the six B's the nested one.
    port.setRThreshold(5);
    pty.write("AAAAA");
    ASSERT_TRUE(pumpUntil([&] { return calls >= 2 && depth == 0; }, 3000));
    EXPECT_EQ(maxDepth, 2);
    EXPECT_EQ(outerBytesAfterLoop, QByteArray("AAAAA"));
    EXPECT_EQ(nestedBytes, QByteArray("BBBBBB"));
    EXPECT_EQ(port.InBufferCount(), 0);
}

TEST_F(PtyPortFixture, FarEndClosingClosesThePortWithoutSpinning)
{
    int closures = 0;
    QObject::connect(&port, &CommPort::closedOnError, [&] { ++closures; });
    port.setRThreshold(23);
    // With the master closed, the slave side fails. The port must close once and report it once.
    // The loop must not keep waking on the dead descriptor, which the test checks by keeping CPU
    // use under 250 ms over 500 ms of pumping.
    pty.closeMaster();

    const double cpuBefore = processCpuMs();
    pumpFor(500);
    const double cpuUsed = processCpuMs() - cpuBefore;

    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(closures, 1);
    EXPECT_LT(cpuUsed, 250.0);
    EXPECT_EQ(errorNumberOf([&] { port.Output(QByteArray("x")); }), PortNotOpen);
}

TEST_F(PtyPortFixture, WriteAfterTheFarEndClosedFailsAndClosesThePort)
{
    pty.closeMaster();
    // Output may or may not see the loss itself. If it raises, the number must be 57, and either
    // way the port must be closed within a second of pumping.
    const int error = errorNumberOf([&] { port.Output(QByteArray(17, 'w')); });
    // The loss shows in the write itself or, at the latest, closes the port
    // from the event loop.
    if (error != 0) {
        EXPECT_EQ(error, 57);
    }
    ASSERT_TRUE(pumpUntil([&] { return !port.PortOpen(); }, 1000));
}

TEST_F(PtyPortFixture, StreamReadInsideEventsKeepsThePortOpenAndLosesNoByte)
{
    // Input inside the event takes bytes the event loop's own read
    // notification was about to read; that empty read is not a port failure.
    constexpr int Frames = 200;
    QByteArray received;
    QObject::connect(&port, &CommPort::OnComm, [&] { received += port.InputBytes(); });
    port.setRThreshold(23);
    // The writer sends 200 frames of 23 bytes, each frame its own letter, 1 ms apart. Meanwhile
    // the main thread pumps, and the handler takes input at each event. The first pump waits for
    // all 4600 bytes; the one after join gives the loop another chance at the tail. Each frame is
    // checked in place, so a lost, doubled or reordered byte fails at its frame index.
    std::thread writer([&] {
        for (int i = 0; i < Frames; ++i) {
            pty.write(QByteArray(23, char('a' + i % 26)));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    pumpUntil([&] { return received.size() >= Frames * 23; }, 5000);
    writer.join();
    pumpUntil([&] { return received.size() >= Frames * 23; }, 1000);
    EXPECT_TRUE(port.PortOpen());
    ASSERT_EQ(received.size(), Frames * 23);
    for (int i = 0; i < Frames; ++i) {
        ASSERT_EQ(received.mid(i * 23, 23), QByteArray(23, char('a' + i % 26))) << i;
    }
}
