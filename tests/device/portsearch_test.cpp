/*
 * Tests the serial search for a controller, the probe timing helpers and the timer that starts the
 * parameter read. The fixture wires a PortSearch to a CommPort over a FakeSerialDevice and hands
 * it a fake clock and a sleep callback. Each write of the probe query schedules that port's
 * configured answers at the current fake time plus their delay. Each sleep advances the clock and
 * feeds the bytes that are due. Tests then check which ports were opened, probed and closed, the
 * final port settings and link state, and the report and alarm log when nothing answers. A second
 * fixture records the ticks at which LinkStart calls its begin callback.
 */
#include "device/portsearch.h"

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "device/frames.h"
#include "platform/commport.h"
#include "platform/fakeserialdevice.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace strevant;
using namespace strevant::device;
using platform::CommPort;
using platform::FakeSerialDevice;
using platform::PortSettings;

namespace {

// Written blocks are compared with this query, so other writes neither count as probes nor
// schedule answers.
const QByteArray Query(ProbeQuery, ProbeQueryLength);

// Texts of the failure report.
const QByteArray LanguageText = "[system]\r\nErrinfo=Error\r\n"
                                "[Main]\r\nCtr74=No controller found up to COM\r\nCtr77=.\r\n";

// Port n maps to "/dev/fakeN", e.g. 3 gives "/dev/fake3"; port maps list these so that index n-1
// names port n.
QString fakePath(int number)
{
    return QStringLiteral("/dev/fake%1").arg(number);
}

// A search over a fake line with a fake clock: each sleep advances the clock,
// and bytes a device answers with arrive at their scheduled times.
class PortSearchTest : public ::testing::Test {
protected:
    struct Answer {
        qint64 afterMs; // after the end of the query's write
        QByteArray bytes;
    };

    PortSearchTest()
    {
        auto fake = std::make_unique<FakeSerialDevice>();
        // The raw pointer is taken before ownership moves into the CommPort; any test that
        // replaces port must also reset dev, as the case loop below does.
        dev = fake.get();
        port = std::make_unique<CommPort>(std::move(fake));
        // The failure box text is built from these entries, giving "No controller found up to COM"
        // plus the port number and ".".
        language.LangFilePath = folder.write(QStringLiteral("lngEN.ini"), LanguageText);
        dev->setOnWrite([this](const QString& path, const QByteArray& data) {
            // Settings are stored for every write, query or not, so probeSettings shows the line
            // settings in force when the query went out.
            probeSettings[path] = dev->settings();
            if (data != Query) {
                return;
            }
            ++probes[path];
            for (const Answer& a : answers[path]) {
                // Delays count from the write; at now = 1000, an answer with afterMs 340 falls due
                // at 1340.
                schedule.push_back({now + a.afterMs, path, a.bytes});
            }
        });
    }

    // Ports 1..count present as /dev/fakeN.
    void presentPorts(int count)
    {
        QStringList map;
        for (int n = 1; n <= count; ++n) {
            dev->addDevice(fakePath(n));
            map << fakePath(n);
        }
        port->setPortMap(map);
    }

    // Due bytes are dropped from the schedule whether or not they are fed, so an answer from a
    // port that was closed in the meantime never reaches the next port opened.
    void sleep(int ms)
    {
        now += ms;
        for (auto it = schedule.begin(); it != schedule.end();) {
            if (it->at <= now) {
                // Bytes are delivered only while the device is open on the same path they were
                // scheduled for.
                if (dev->isOpen() && dev->path() == it->path) {
                    dev->feed(it->bytes);
                }
                it = schedule.erase(it);
            } else {
                ++it;
            }
        }
    }

    PortSearch search()
    {
        // The search sees time move only through its own sleeps, which keeps every timing check
        // exact.
        return PortSearch(*port, link, centre, settings, texts, prompts, [this] { return now; },
                          [this](int ms) { sleep(ms); });
    }

    // The text is empty when the alarm log was never written.
    QString logText() const { return QString::fromLatin1(folder.read(core::AlarmLog::fileName())); }

    test::TempFolder folder;
    platform::ProgramFolder program{folder.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub texts{program, language, prompts};
    platform::SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    core::AlarmState alarmState;
    core::MainWindowStandIn mainWindow;
    // Members are built in declaration order, and the centre uses the state, texts, settings,
    // folder, window and prompts declared above it.
    core::AlarmCentre centre{alarmState, texts, settings, program, mainWindow, prompts};
    LinkState link;

    FakeSerialDevice* dev = nullptr;
    std::unique_ptr<CommPort> port;
    qint64 now = 1000;
    std::map<QString, std::vector<Answer>> answers;
    std::map<QString, int> probes;
    std::map<QString, PortSettings> probeSettings;
    struct Scheduled {
        qint64 at;
        QString path;
        QByteArray bytes;
    };
    std::vector<Scheduled> schedule;
};

} // namespace

// Check the arithmetic: 1 start + 7 data + 2 stop bits at 300 baud is 10/300 s, 33333.3 µs, giving
// 33334, and the quiet time rounds that up to 34 ms. The timeout is 11 × 33.334 ms ≈ 366.7, plus
// 10, giving 377. 521 is ten bits at 19200 baud (520.8 µs), and "9600,e,7,1.5" is 1 + 7 + 1 parity
// + 1.5 bits = 10.5 bits, giving 1093.75, so 1094.
TEST(ProbeTiming, FollowsTheProbeSettingsCharacterTime)
{
    const PortSettings probe = *PortSettings::parse(QString::fromLatin1(ProbeSettings));
    const PortSettings data = *PortSettings::parse(QString::fromLatin1(DataSettings));
    // 300 baud, 1 + 7 + 2 bits: 33.3 ms a character.
    EXPECT_EQ(characterTimeUs(probe), 33334);
    EXPECT_EQ(probeQuietMs(probe), 34);
    // Ten characters out, one back, plus 10 ms.
    EXPECT_EQ(probeTimeoutMs(probe), 377);
    EXPECT_EQ(characterTimeUs(data), 521);
    EXPECT_EQ(characterTimeUs(*PortSettings::parse(u"9600,e,7,1.5")), 1094);
}

TEST_F(PortSearchTest, FindsTheControllerOnPort3AfterTryingPorts1And2)
{
    // Port 1 exists but stays silent, port 2 has no device, port 3 answers
    // as a real 300-baud line would: after the query has gone out.
    dev->addDevice(fakePath(1));
    dev->addDevice(fakePath(3));
    dev->addDevice(fakePath(4));
    // The empty entry is port 2: the open attempts show it is skipped without an open. Port 4 is
    // never tried because the search stops at the first port that answers.
    port->setPortMap({fakePath(1), QString(), fakePath(3), fakePath(4)});
    answers[fakePath(3)] = {{340, "!"}};

    PortSearch s = search();
    s.Find_Rs232_number();

    EXPECT_EQ(dev->openAttempts(), QStringList({fakePath(1), fakePath(3)}));
    EXPECT_EQ(probes[fakePath(1)], 1);
    EXPECT_EQ(probes[fakePath(3)], 1);
    EXPECT_EQ(probeSettings[fakePath(3)].text(), QStringLiteral("300,n,7,2"));
    EXPECT_EQ(dev->closeCount(), 1); // port 1
    ASSERT_TRUE(port->PortOpen());
    EXPECT_EQ(dev->path(), fakePath(3));
    EXPECT_EQ(port->commPort(), 3);
    EXPECT_EQ(port->Settings(), QStringLiteral("19200,n,8,1"));
    EXPECT_EQ(dev->settings().text(), QStringLiteral("19200,n,8,1"));
    EXPECT_EQ(port->InputMode(), CommPort::comInputModeBinary);
    EXPECT_EQ(port->RThreshold(), 0);
    EXPECT_EQ(port->InputLen(), 0);
    EXPECT_EQ(link.ControllerPort, 3);
    EXPECT_EQ(link.AwaitingData, 1);
    EXPECT_FALSE(link.Streaming);
    EXPECT_TRUE(prompts.calls().empty());
}

// With a 377 ms wait, a reply at 376 ms counts and one at 378 ms does not. After a reply at 5 ms
// the search waits one 34 ms quiet time, so bytes due at 35 or 38 spoil the reply. A byte due at
// 40 does not change the result.
TEST_F(PortSearchTest, AcceptsOnlyTheExactReplyWithinTheProbeWait)
{
    // Port 1 gives the answer of the case; port 2 always answers properly.
    const struct {
        const char* name;
        std::vector<Answer> answer;
        bool accepted;
    } cases[] = {
        {"exact reply", {{0, "!"}}, true},
        {"reply near the end of the wait", {{376, "!"}}, true},
        {"reply after the wait", {{378, "!"}}, false},
        {"nothing", {}, false},
        {"longer text starting with the reply", {{5, "!!"}}, false},
        {"second byte within one character time", {{5, "!"}, {35, "x"}}, false},
        {"second byte just within one character time", {{5, "!"}, {38, "x"}}, false},
        {"a stray byte after the quiet time", {{5, "!"}, {40, "x"}}, true},
        {"another text", {{5, "OK"}}, false},
        {"the query echoed", {{5, Query}}, false},
        {"a different character", {{5, "?"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device and port for each case keep open attempts and close counts per case. This
        // hook only schedules answers; it does not count probes.
        auto fake = std::make_unique<FakeSerialDevice>();
        dev = fake.get();
        port = std::make_unique<CommPort>(std::move(fake));
        dev->setOnWrite([this](const QString& path, const QByteArray& data) {
            if (data == Query) {
                for (const Answer& a : answers[path]) {
                    schedule.push_back({now + a.afterMs, path, a.bytes});
                }
            }
        });
        schedule.clear();
        presentPorts(2);
        answers[fakePath(1)] = c.answer;
        // Because port 2 always answers, a rejected port 1 shows up as ControllerPort 2 with one
        // close.
        answers[fakePath(2)] = {{0, "!"}};
        // The link is cleared so the previous case's controller port cannot satisfy this case's
        // check.
        link = {};

        PortSearch s = search();
        s.Find_Rs232_number();

        EXPECT_EQ(link.ControllerPort, c.accepted ? 1 : 2);
        EXPECT_TRUE(port->PortOpen());
        EXPECT_EQ(dev->closeCount(), c.accepted ? 0 : 1);
    }
}

// probe is called directly on ports opened by hand after Initial_Rs232 set the probe settings. A
// silent port returns empty exactly 377 ms after the query. An answer at 100 ms returns "!" after
// a further 34 ms quiet time.
TEST_F(PortSearchTest, WaitsOneCharacterTimeAfterTheReplyOrTheTimeOut)
{
    presentPorts(2);
    answers[fakePath(2)] = {{100, "!"}};
    qint64 probeStart = 0;
    // This hook replaces the fixture's and records when the query was written.
    dev->setOnWrite([&](const QString& path, const QByteArray& data) {
        if (data == Query) {
            probeStart = now;
            for (const Answer& a : answers[path]) {
                schedule.push_back({now + a.afterMs, path, a.bytes});
            }
        }
    });
    PortSearch s = search();
    s.Initial_Rs232();

    port->setCommPort(1);
    port->setPortOpen(true);
    EXPECT_EQ(s.probe(), QString());
    EXPECT_EQ(now - probeStart, 377);
    port->setPortOpen(false);

    port->setCommPort(2);
    port->setPortOpen(true);
    EXPECT_EQ(s.probe(), QStringLiteral("!"));
    EXPECT_EQ(now - probeStart, 100 + 34);
}

TEST_F(PortSearchTest, SkipsPortsThatAreBusyMissingOrFailWithoutAMessage)
{
    presentPorts(4);
    // A busy port and a removed device both fail to open, yet both still appear among the open
    // attempts. Port 1 never opens, so the next write is port 2's query, which fails, leaving port
    // 2 unprobed.
    dev->setBusy(fakePath(1));
    dev->removeDevice(fakePath(3));
    // Port 2 would answer, but its write fails (and the error closes it).
    answers[fakePath(2)] = {{0, "!"}};
    answers[fakePath(4)] = {{0, "!"}};
    dev->failNextWrite();

    PortSearch s = search();
    s.Find_Rs232_number();
    // Queued error handling runs here so that any message it raised would show up in prompts
    // before the check.
    QCoreApplication::processEvents();

    EXPECT_EQ(dev->openAttempts(), QStringList({fakePath(1), fakePath(2), fakePath(3), fakePath(4)}));
    EXPECT_EQ(probes[fakePath(2)], 0);
    EXPECT_EQ(link.ControllerPort, 4);
    EXPECT_TRUE(port->PortOpen());
    EXPECT_EQ(dev->path(), fakePath(4));
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
}

// All 32 ports are present but silent; each is opened and closed, and the box names the last port
// tried.
TEST_F(PortSearchTest, WithoutAControllerTriesAll32PortsAndReportsPort32)
{
    presentPorts(32);
    // Set beforehand so the check below shows the search turning it off.
    alarmState.AlarmAutoShow = true;

    PortSearch s = search();
    EXPECT_FALSE(s.OperateComm(true));

    EXPECT_EQ(dev->openAttempts().size(), 32);
    EXPECT_EQ(dev->closeCount(), 32);
    EXPECT_FALSE(port->PortOpen());
    EXPECT_EQ(link.ControllerPort, 0);
    EXPECT_EQ(link.AwaitingData, 0);
    const auto boxes = prompts.messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("No controller found up to COM32."));
    EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Error"));
    EXPECT_FALSE(alarmState.AlarmAutoShow);
    // SysAlarm/AutoSave missing: the alarm is recorded, kind 4.
    EXPECT_TRUE(alarmState.AlarmAutoSave);
    // The log line starts with the alarm kind, 4, and a semicolon.
    EXPECT_TRUE(logText().startsWith(QStringLiteral("4;")));
    EXPECT_TRUE(logText().contains(QStringLiteral("No controller found up to COM32.")));
}

TEST_F(PortSearchTest, RecordsTheFailureOnlyWhenAutoSaveIsOn)
{
    const struct {
        const char* stored; // nullptr: never written
        bool recorded;
    } cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {"True", true}, {"False", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        // Both the log and the settings file are removed each case, so the stored value and the
        // log come from this case alone.
        QFile::remove(program.path(core::AlarmLog::fileName()));
        QFile::remove(settings.filePath());
        if (c.stored) {
            ASSERT_TRUE(settings.write(core::AlarmSection, core::AlarmAutoSaveKey, QLatin1String(c.stored)));
        }
        // With an empty port map no port is opened, and the failure path runs straight away.
        port->setPortMap({});
        PortSearch s = search();
        EXPECT_FALSE(s.OperateComm(true));
        EXPECT_EQ(alarmState.AlarmAutoSave, c.recorded);
        EXPECT_EQ(QFile::exists(program.path(core::AlarmLog::fileName())), c.recorded);
    }
}

TEST_F(PortSearchTest, OperateCommSucceedsWhenTheControllerAnswers)
{
    presentPorts(2);
    // 200 ms lies within the 377 ms wait, so port 2 is accepted.
    answers[fakePath(2)] = {{200, "!"}};
    alarmState.AlarmAutoShow = true;

    PortSearch s = search();
    EXPECT_TRUE(s.OperateComm(true));
    EXPECT_FALSE(alarmState.AlarmAutoShow);
    EXPECT_EQ(link.ControllerPort, 2);
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_FALSE(QFile::exists(program.path(core::AlarmLog::fileName())));
}

TEST_F(PortSearchTest, InitialRs232ClosesAnOpenPortAndResetSwitchesToParameterMode)
{
    presentPorts(1);
    port->setSettings(QStringLiteral("9600,n,8,1"));
    port->setPortOpen(true);
    port->setRThreshold(23);
    link.Streaming = true;
    PortSearch s = search();

    // Initial_Rs232 closes the open port and sets 300,n,7,2 in text mode. Reset_Rs232 then leaves
    // the reopened port open at 19200,n,8,1 in binary mode, with RThreshold 0 and Streaming off.
    s.Initial_Rs232();
    EXPECT_FALSE(port->PortOpen());
    EXPECT_EQ(port->Settings(), QStringLiteral("300,n,7,2"));
    EXPECT_EQ(port->InputMode(), CommPort::comInputModeText);

    port->setPortOpen(true);
    s.Reset_Rs232();
    EXPECT_TRUE(port->PortOpen());
    EXPECT_EQ(dev->settings().text(), QStringLiteral("19200,n,8,1"));
    EXPECT_EQ(port->InputMode(), CommPort::comInputModeBinary);
    EXPECT_EQ(port->RThreshold(), 0);
    EXPECT_FALSE(link.Streaming);
    EXPECT_TRUE(prompts.calls().empty());
}

// ---------------------------------------------------------------------------
// The timer's start of the parameter read

class LinkStartTest : public ::testing::Test {
protected:
    // Each test starts with an open port and AwaitingData 1, the state in which the read can
    // begin.
    LinkStartTest()
    {
        auto fake = std::make_unique<FakeSerialDevice>();
        fake->addDevice(fakePath(1));
        port = std::make_unique<CommPort>(std::move(fake));
        port->setPortMap({fakePath(1)});
        port->setPortOpen(true);
        link.AwaitingData = 1;
    }

    // The ticks (1-based) at which the read began, over `count` ticks.
    std::vector<int> run(LinkStart& start, int count)
    {
        std::vector<int> at;
        for (int t = 1; t <= count; ++t) {
            // A begin is detected as a change in the callback's counter across one tick.
            const int before = begun;
            start.tick();
            if (begun != before) {
                at.push_back(t);
            }
        }
        return at;
    }

    std::unique_ptr<CommPort> port;
    LinkState link;
    int begun = 0;
};

// In 160 ticks the read begins at 51, 102 and 153. 160 - 153 = 7 leaves the count at 7, so the
// count restarts at each begin. The callback puts ParaAddress back to 350, without which a later
// start would be blocked as in the "reply stored" case.
TEST_F(LinkStartTest, BeginsEvery51TicksWhileTheControllerStaysSilent)
{
    LinkStart start(link, *port, [this] {
        ++begun;
        link.ParaAddress = 350;
        link.ParaIndex = 0;
    });
    EXPECT_EQ(run(start, 160), (std::vector<int>{51, 102, 153}));
    EXPECT_EQ(start.ReadStartTicks(), 7);
}

TEST_F(LinkStartTest, DoesNotBeginAgainOnceAReplyWasStoredOrDataCame)
{
    // None of these starts the read within 51 ticks. Only with AwaitingData 0 does the count reach
    // 51; in the other cases it stays at 0.
    const struct {
        const char* name;
        qint16 awaiting;
        bool streaming;
        qint16 address;
        bool open;
        int resetsAt51; // ReadStartTicks after tick 51
    } cases[] = {
        {"a reply was stored", 1, false, 355, true, 0},
        {"streaming", 1, true, 1025, true, 0},
        {"first data event came", 0, false, 350, true, 51},
        {"port closed", 1, false, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link.AwaitingData = c.awaiting;
        link.Streaming = c.streaming;
        link.ParaAddress = c.address;
        if (!c.open) {
            // The closed case comes last, so the port is not reopened for any later case.
            port->setPortOpen(false);
        }
        begun = 0;
        LinkStart start(link, *port, [this] { ++begun; });
        EXPECT_TRUE(run(start, 51).empty());
        EXPECT_EQ(start.ReadStartTicks(), c.resetsAt51);
    }
}

TEST_F(LinkStartTest, TickCountWrapsAbove10000)
{
    // With AwaitingData 0 nothing begins. The count climbs to 10000, and the next tick wraps it to
    // 0.
    link.AwaitingData = 0;
    LinkStart start(link, *port, [this] { ++begun; });
    run(start, 10000);
    EXPECT_EQ(start.ReadStartTicks(), 10000);
    start.tick();
    EXPECT_EQ(start.ReadStartTicks(), 0);
    EXPECT_EQ(begun, 0);
}
