#include "device/receiver.h"

#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "device/dataframe.h"
#include "device/devicesettings.h"
#include "device/devicestate.h"
#include "device/frames.h"
#include "device/paramblock.h"
#include "platform/commport.h"
#include "platform/fakeserialdevice.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "support/testenv.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using namespace strevant;
using namespace strevant::device;
using platform::CommPort;
using platform::FakeSerialDevice;

namespace {

const QString FakePath = QStringLiteral("/dev/fake1");

QByteArray field(const QByteArray& text)
{
    return text.rightJustified(TextFieldLength, ' ', true);
}

// A data frame: load in kgf, displacement in mm, extensometer reading.
QByteArray frameOf(double kgf, double mm = 0, double ext = 0, quint8 state = StatusData)
{
    QByteArray frame(1, char(FrameHead));
    frame += field(QByteArray::number(kgf, 'f', 2));
    frame += field(QByteArray::number(mm, 'f', 3));
    frame += field(QByteArray::number(ext, 'f', 3));
    frame.append(char(state));
    return frame;
}

// Bytes without a FrameHead.
QByteArray noise(int n, char first = 'a')
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) {
        bytes[i] = char(first + i % 26);
    }
    return bytes;
}

// The receive event as written plainly: the whole buffer appended, the
// oldest bytes beyond 4201 dropped, then from the first FrameHead on a
// 23-byte step is a frame when it starts with a FrameHead and holds no other;
// otherwise the cut moves on to the next FrameHead.
struct ReferenceCutter {
    QByteArray buffer;
    QByteArrayList frames;

    void event(const QByteArray& bytes)
    {
        buffer += bytes;
        if (buffer.size() > FrameCutter::Capacity) {
            buffer.remove(0, buffer.size() - FrameCutter::Capacity);
        }
        const char head = char(FrameHead);
        qsizetype i = buffer.indexOf(head);
        if (i < 0) {
            return;
        }
        while (buffer.size() - i >= DataFrameSize) {
            const QByteArray step = buffer.mid(i, DataFrameSize);
            if (step[0] != head) {
                const qsizetype next = buffer.indexOf(head, i);
                i = next < 0 ? buffer.size() : next;
            } else if (step.indexOf(head, 1) > 0) {
                i += step.indexOf(head, 1);
            } else {
                frames << step;
                i += DataFrameSize;
            }
        }
        buffer.remove(0, i);
    }
};

// A receiver on a fake line; each delivered chunk is one receive event.
class ReceiverTest : public ::testing::Test {
protected:
    ReceiverTest()
    {
        auto fake = std::make_unique<FakeSerialDevice>();
        dev = fake.get();
        dev->addDevice(FakePath);
        port = std::make_unique<CommPort>(std::move(fake));
        port->setPortMap({FakePath});
        port->setSettings(QStringLiteral("19200,n,8,1"));
        port->setInputMode(CommPort::comInputModeBinary);
        port->setPortOpen(true);
        port->setRThreshold(1);
        link.Streaming = true;
        rx = std::make_unique<Receiver>(
            *port, link, ReturnRequested, ReturnDelay,
            [this](QByteArrayView frame) { frames << frame.toByteArray(); },
            [this](QByteArrayView block) { replies << block.toByteArray(); });
        rx->setPictureSink([this](int picture) { pictures.push_back(picture); });
    }

    // One receive event carrying the bytes.
    void deliver(const QByteArray& bytes)
    {
        dev->feed(bytes);
        QCoreApplication::processEvents();
    }

    FakeSerialDevice* dev = nullptr;
    std::unique_ptr<CommPort> port;
    LinkState link;
    bool ReturnRequested = false;
    qint16 ReturnDelay = 0;
    std::unique_ptr<Receiver> rx;
    QByteArrayList frames;
    QByteArrayList replies;
    std::vector<int> pictures;
};

} // namespace

// ---------------------------------------------------------------------------
// Cutting

TEST_F(ReceiverTest, CutsWholeFramesFromTheFirstFrameHeadAndKeepsTheTail)
{
    const QByteArray a = frameOf(1.5);
    const QByteArray b = frameOf(2.5);
    const QByteArray c = frameOf(3.5);

    // 46 bytes: two frames at 0 and 23, nothing left.
    deliver(a + b);
    EXPECT_EQ(frames, QByteArrayList({a, b}));
    EXPECT_EQ(rx->ReceiveCount(), 0);

    // 30 bytes: 3 of noise, a frame at 3, 4 bytes of the next one kept.
    frames.clear();
    deliver(noise(3) + c + b.left(4));
    EXPECT_EQ(frames, QByteArrayList({c}));
    EXPECT_EQ(rx->ReceiveCount(), 4);
    EXPECT_EQ(rx->ReceiveBuffer().toByteArray(), b.left(4));
    // The next event's bytes go after them.
    deliver(b.mid(4));
    EXPECT_EQ(frames, QByteArrayList({c, b}));
    EXPECT_EQ(rx->ReceiveCount(), 0);

    // No FrameHead: the bytes wait; a later FrameHead drops all before it.
    frames.clear();
    deliver(noise(10));
    EXPECT_EQ(rx->ReceiveCount(), 10);
    EXPECT_TRUE(frames.isEmpty());
    deliver(noise(5, 'k') + a);
    EXPECT_EQ(frames, QByteArrayList({a}));
    EXPECT_EQ(rx->ReceiveCount(), 0);
}

TEST_F(ReceiverTest, FramesComeOutTheSameAtEveryChunkBoundary)
{
    const QByteArray stream = noise(5) + frameOf(1) + frameOf(2) + frameOf(3, 1.5, -0.25, StatusStop);
    for (int split = 1; split < stream.size(); ++split) {
        SCOPED_TRACE(split);
        frames.clear();
        deliver(stream.left(split));
        deliver(stream.mid(split));
        EXPECT_EQ(frames, QByteArrayList({frameOf(1), frameOf(2), frameOf(3, 1.5, -0.25, StatusStop)}));
        EXPECT_EQ(rx->ReceiveCount(), 0);
    }
    // One byte an event.
    frames.clear();
    for (char byte : stream) {
        deliver(QByteArray(1, byte));
    }
    EXPECT_EQ(frames.size(), 3);
}

TEST_F(ReceiverTest, RandomBytesAreCutAsThePlainAlgorithmCutsThem)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 120);
    std::uniform_int_distribution<int> kind(0, 9);
    ReferenceCutter reference;
    for (int event = 0; event < 3000; ++event) {
        QByteArray chunk;
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            // Mostly frame material, with random bytes and frame heads mixed in.
            switch (kind(random)) {
            case 0:
                chunk.append(char(FrameHead));
                break;
            case 1:
                chunk += frameOf(byte(random) / 10.0, 0, 0, quint8(byte(random)));
                break;
            default:
                chunk.append(char(byte(random)));
                break;
            }
        }
        // Now and then a long stretch without any FrameHead.
        if (event % 500 == 250) {
            chunk = noise(3000);
        }
        if (chunk.isEmpty()) {
            continue; // no bytes, no event
        }
        deliver(chunk);
        reference.event(chunk);
        ASSERT_EQ(rx->ReceiveBuffer().toByteArray(), reference.buffer) << "event " << event;
        ASSERT_LE(rx->ReceiveCount(), FrameCutter::Capacity);
    }
    EXPECT_EQ(frames, reference.frames);
    EXPECT_GT(frames.size(), 100);
}

TEST_F(ReceiverTest, BufferDropsTheOldestBytesOnlyBeyond4201)
{
    const QByteArray first = noise(FrameCutter::Capacity);
    deliver(first);
    EXPECT_EQ(rx->ReceiveCount(), 4201);
    EXPECT_EQ(rx->cutter().dropped(), 0);

    const QByteArray more = noise(10, 'A');
    deliver(more);
    EXPECT_EQ(rx->ReceiveCount(), 4201);
    EXPECT_EQ(rx->cutter().dropped(), 10);
    EXPECT_EQ(rx->ReceiveBuffer().toByteArray(), QByteArray(first + more).right(4201));

    // A frame still comes through a full buffer.
    deliver(frameOf(7));
    EXPECT_EQ(frames, QByteArrayList({frameOf(7)}));
    EXPECT_EQ(rx->ReceiveCount(), 0);

    // A chunk longer than the buffer keeps its last 4201 bytes.
    frames.clear();
    deliver(noise(6000) + frameOf(8) + frameOf(9).left(5));
    EXPECT_EQ(frames, QByteArrayList({frameOf(8)}));
    EXPECT_EQ(rx->ReceiveBuffer().toByteArray(), frameOf(9).left(5));
}

// ---------------------------------------------------------------------------
// Per-event state

TEST_F(ReceiverTest, SkipCountDropsWholeEventsAndClearsAwaitingData)
{
    deliver(noise(4));
    ASSERT_EQ(rx->ReceiveCount(), 4);
    link.ReceiveSkipCount = 3;

    for (int i = 0; i < 3; ++i) {
        link.AwaitingData = 1;
        deliver(frameOf(i));
        EXPECT_EQ(link.AwaitingData, 0);
        EXPECT_EQ(link.ReceiveSkipCount, 2 - i);
        EXPECT_EQ(rx->ReceiveCount(), 4);
        EXPECT_TRUE(frames.isEmpty());
    }
    deliver(frameOf(5));
    EXPECT_EQ(frames, QByteArrayList({frameOf(5)}));
    EXPECT_EQ(link.ReceiveSkipCount, 0);
}

TEST_F(ReceiverTest, LinkPictureBlinksWithTheFrames)
{
    QByteArray seventeen;
    for (int i = 0; i < 17; ++i) {
        seventeen += frameOf(i);
    }
    deliver(seventeen);
    ASSERT_EQ(pictures.size(), 17u);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), 1), 9);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), 2), 8);
    // Frames 8 .. 15 show picture 2; the 17th wraps the count to 0.
    EXPECT_EQ(pictures[6], 1);
    EXPECT_EQ(pictures[7], 2);
    EXPECT_EQ(pictures[14], 2);
    EXPECT_EQ(pictures[15], 1);
    EXPECT_EQ(rx->CommBlinkCount(), 0);
    EXPECT_EQ(rx->commPicture(), 1);
}

TEST_F(ReceiverTest, ReturnDelayCountsEventsWithAFrameHead)
{
    ReturnRequested = true;
    ReturnDelay = 30;
    // Events without a FrameHead and skipped events do not count.
    deliver(noise(7));
    link.ReceiveSkipCount = 1;
    deliver(frameOf(1));
    EXPECT_EQ(ReturnDelay, 30);

    // An event with a head but no complete frame counts; so does one with
    // several frames, once.
    deliver(QByteArray(1, char(FrameHead)));
    EXPECT_EQ(ReturnDelay, 29);
    deliver(QByteArray(22, 'x') + frameOf(1) + frameOf(2));
    EXPECT_EQ(ReturnDelay, 28);
    for (int i = 0; i < 40; ++i) {
        deliver(frameOf(i));
    }
    EXPECT_EQ(ReturnDelay, 0);

    ReturnRequested = false;
    ReturnDelay = 5;
    deliver(frameOf(1));
    EXPECT_EQ(ReturnDelay, 5);
}

TEST_F(ReceiverTest, ParameterModeHandsEachEventOverAsOneBlock)
{
    link.Streaming = false;
    link.ReceiveSkipCount = 2;
    link.AwaitingData = 1;
    const QByteArray reply = buildReply162(FuncReadPara, 350, "0064");
    deliver(reply);
    deliver("garbage" + QByteArray(1, char(FrameHead)) + "more");
    EXPECT_EQ(replies, QByteArrayList({reply, "garbage" + QByteArray(1, char(FrameHead)) + "more"}));
    // Nothing of the stream path changes.
    EXPECT_TRUE(frames.isEmpty());
    EXPECT_EQ(rx->ReceiveCount(), 0);
    EXPECT_EQ(link.ReceiveSkipCount, 2);
    EXPECT_EQ(link.AwaitingData, 1);
}

TEST_F(ReceiverTest, OtherEventsAndAClosedPortChangeNothing)
{
    // No data-received event has been raised yet (CommEvent 0).
    dev->feed(frameOf(1), /*quiet=*/true);
    rx->MSComData_OnComm();
    EXPECT_TRUE(frames.isEmpty());
    EXPECT_EQ(port->InBufferCount(), DataFrameSize);

    QCoreApplication::processEvents();
    deliver(noise(3));
    ASSERT_EQ(port->CommEvent(), CommPort::comEvReceive);
    frames.clear();

    // The device vanishes: the port closes; a late event ends silently.
    dev->injectError(FakeSerialDevice::ErrorKind::Fatal, QStringLiteral("gone"));
    QCoreApplication::processEvents();
    ASSERT_FALSE(port->PortOpen());
    const qint16 kept = rx->ReceiveCount();
    link.AwaitingData = 1;
    EXPECT_NO_THROW(rx->MSComData_OnComm());
    EXPECT_EQ(link.AwaitingData, 0);
    EXPECT_EQ(rx->ReceiveCount(), kept);
    EXPECT_TRUE(frames.isEmpty());

    // In parameter mode the read is still asked to go on (with an empty block).
    link.Streaming = false;
    EXPECT_NO_THROW(rx->MSComData_OnComm());
    EXPECT_EQ(replies, QByteArrayList({QByteArray()}));
}

TEST_F(ReceiverTest, AFailingFrameHandlerDoesNotStopTheFramesAfterIt)
{
    rx = std::make_unique<Receiver>(
        *port, link, ReturnRequested, ReturnDelay,
        [this](QByteArrayView frame) {
            frames << frame.toByteArray();
            if (frames.size() == 1) {
                throw platform::VbException(platform::vberr::Overflow);
            }
        },
        Receiver::ReplyHandler());
    deliver(frameOf(1) + frameOf(2));
    EXPECT_EQ(frames, QByteArrayList({frameOf(1), frameOf(2)}));
}

// ---------------------------------------------------------------------------
// With the real data-frame path

namespace {

// Records the force each over-load check saw and whether a box was open.
class Supervisor : public RunSupervisorStandIn {
public:
    explicit Supervisor(const RunState& run) : run_(run) {}
    void OverloadCheck() override
    {
        RunSupervisorStandIn::OverloadCheck();
        checks.push_back({run_.CurrentForce, boxOpen});
    }

    struct Check {
        double force;
        bool inBox;
    };
    std::vector<Check> checks;
    bool boxOpen = false;

private:
    const RunState& run_;
};

class ReceiverPathTest : public ReceiverTest {
protected:
    ReceiverPathTest()
    {
        language.LangFilePath = folder.write(QStringLiteral("lngEN.ini"), "[Main]\r\nCtr125=Check the machine\r\n");
        loadCell.FullScaleForce = 4903.25f;
        loadCell.StartForce = 4.90325f;
        loadCell.LimitForce = 4658.0875f;
        units.ForceUnitFactor = 1;
        units.LengthUnitFactor = 1;
        units.ValueFormat = QStringLiteral("0.00");
        rx = std::make_unique<Receiver>(
            *port, link, ReturnRequested, ReturnDelay,
            [this](QByteArrayView frame) {
                frames << frame.toByteArray();
                path.DealDataPower(frame);
            },
            Receiver::ReplyHandler());
    }

    test::TempFolder folder;
    platform::ProgramFolder program{folder.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    platform::SettingsStore settings{folder.file(QStringLiteral("Strevant.ini"))};
    core::UnitState units;
    core::MainWindowStandIn window;
    core::Units unitProcs{units, settings, sub, window, prompts};
    RunState run;
    SampleStore store;
    LoadCellState loadCell;
    Supervisor supervisor{run};
    ChartStandIn chart;
    DataFramePath path{run, store, loadCell, units, unitProcs, sub, settings, window, chart, supervisor, prompts};
};

} // namespace

TEST_F(ReceiverPathTest, SupervisionGoesOnWhileANoticeBoxIsOpen)
{
    const QByteArray notice = frameOf(0, 0, 0, StatusNotice);
    const QByteArray a = frameOf(10);
    const QByteArray b = frameOf(20);
    const QByteArray overload = frameOf(490); // 4805 N, beyond LimitForce
    const QByteArray after = frameOf(30);

    // Inside the box: the rest of frame b and the over-load frame arrive.
    prompts.setOnMessage([&](const platform::MessageRequest&) {
        supervisor.boxOpen = true;
        // The outer event has already taken its frames out of the buffer.
        EXPECT_EQ(rx->ReceiveBuffer().toByteArray(), b.left(5));
        deliver(b.mid(5) + overload);
        supervisor.boxOpen = false;
    });
    // One event: the notice, frame a and the start of frame b.
    deliver(notice + a + b.left(5));
    deliver(after);

    // Each frame decoded once, in the order of arrival.
    EXPECT_EQ(frames, QByteArrayList({notice, a, b, overload, after}));
    EXPECT_EQ(prompts.messages().size(), 1u);
    ASSERT_EQ(supervisor.checks.size(), 4u);
    EXPECT_NEAR(supervisor.checks[0].force, 10 * KgfFactor, 1e-9);
    EXPECT_TRUE(supervisor.checks[0].inBox);
    EXPECT_NEAR(supervisor.checks[2].force, 490 * KgfFactor, 1e-9);
    EXPECT_TRUE(supervisor.checks[2].inBox);
    EXPECT_FALSE(supervisor.checks[3].inBox);
    EXPECT_EQ(rx->ReceiveCount(), 0);
    EXPECT_EQ(rx->framesPending(), 0);
}

TEST_F(ReceiverPathTest, TruncatedFramesUnknownStatesAndGarbageDoNoHarm)
{
    QByteArray bad = frameOf(3, 0, 0, 99);            // unknown state byte
    QByteArray letters = frameOf(0);
    letters.replace(1, 7, "abc-def");                 // text that is no number
    const QByteArray truncated = frameOf(40).left(10); // cut short by the next head
    deliver(bad + letters + truncated + frameOf(41) + frameOf(42));
    // Only the two well-formed frames act; the cutter falls back into step
    // at the head after the frame cut short.
    EXPECT_NEAR(run.CurrentForce, 42 * KgfFactor, 1e-9);
    EXPECT_EQ(supervisor.checks.size(), 2u);
    EXPECT_NEAR(supervisor.checks[0].force, 41 * KgfFactor, 1e-9);
    EXPECT_EQ(path.droppedFrames(), 2);
    deliver(frameOf(43));
    EXPECT_NEAR(run.CurrentForce, 43 * KgfFactor, 1e-9);

    // The same through a run (samples appended) with random bytes.
    run.TestRunning = true;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int event = 0; event < 500; ++event) {
        QByteArray chunk;
        for (int i = 0; i < 60; ++i) {
            chunk.append(i % 23 == 0 ? char(FrameHead) : char(byte(random)));
        }
        deliver(chunk);
    }
    EXPECT_EQ(store.SampleCount, 0);
    deliver(frameOf(44));
    EXPECT_EQ(window.rawLabels[core::MainWindowPort::RawLabel::Load], QStringLiteral("  44.00"));
    EXPECT_LE(rx->ReceiveCount(), DataFrameSize);
}

// ---------------------------------------------------------------------------
// With the real parameter read

namespace {

class ProgressStandIn : public ProgressView {
public:
    void show(const QString&) override {}
    void update(int, const QString&) override {}
    void close() override {}
};

} // namespace

TEST_F(ReceiverTest, ParameterRepliesAreStoredOrAskedForAgain)
{
    test::TempFolder folder;
    platform::ProgramFolder program{folder.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    platform::SettingsStore settings{folder.file(QStringLiteral("Strevant.ini"))};
    core::UnitState units;
    ControllerLink controller(*port, sub, prompts, [](int) {});
    ParamBlockState block;
    LoadCellState loadCell;
    RunState run;
    DeviceSettings deviceSettings;
    DisplacementSensor sensor(loadCell, run, block, deviceSettings, controller, settings, prompts);
    ProgressStandIn progress;
    LinkWindowStandIn window;
    ParamBlock para(block, link, loadCell, run, units, controller, *port, sub, prompts, progress, window,
                    sensor, [](int) {});
    core::MainWindowStandIn mainWindow;
    core::Units unitProcs{units, settings, sub, mainWindow, prompts};
    RunSupervisorStandIn supervisor;
    ChartStandIn chart;
    SampleStore store;
    DataFramePath path{run, store, loadCell, units, unitProcs, sub, settings, mainWindow, chart, supervisor, prompts};
    rx.reset(); // the wired receiver takes the port's events
    Receiver wired(*port, link, ReturnRequested, ReturnDelay, path, para);

    link.Streaming = false;
    link.ParaAddress = 350;
    link.ParaIndex = 0;
    dev->clearWrites();

    deliver(buildReply162(FuncReadPara, 350, "0064"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block.ParamBuffer.data()), 4), QByteArray("0064"));
    EXPECT_EQ(link.ParaIndex, 4);
    EXPECT_EQ(link.ParaAddress, 355);
    ASSERT_FALSE(dev->writes().isEmpty());
    EXPECT_EQ(dev->writes().last(), buildRequest162(FuncReadPara, 355));

    // A block without ":" in front: nothing stored, the same word again.
    QByteArray other = buildReply162(FuncReadPara, 355, "0259");
    other[0] = '?';
    deliver(other);
    EXPECT_EQ(link.ParaIndex, 4);
    EXPECT_EQ(link.ParaAddress, 355);
    EXPECT_EQ(block.ParamBuffer[4], 0);
    EXPECT_EQ(dev->writes().last(), buildRequest162(FuncReadPara, 355));
}
