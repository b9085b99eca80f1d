// The controller link against the controller simulator on a pseudo-terminal,
// in real time: port search, parameter read, streaming into the sample store,
// and a controller that vanishes.

#include "core/alarm.h"
#include "support/eventwait.h"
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
#include "device/portsearch.h"
#include "device/receiver.h"
#include "platform/commport.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <functional>
#include <vector>

using namespace strevant;
using namespace strevant::device;

namespace {

using strevant::test::PortsVariable;
using strevant::test::waitFor;

// Records what the parameter read does to its progress view: whether it was shown or closed, and
// the last value.
class ProgressStandIn : public ProgressView {
public:
    void show(const QString&) override { shown = true; }
    void update(int value, const QString&) override { last = value; }
    void close() override { closed = true; }

    bool shown = false;
    bool closed = false;
    int last = -1;
};

// Ends the simulator when the test ends early.
class Reaper {
public:
    // Holds only a reference to the process, so copying is deleted. The destructor kills a
    // still-running simulator and waits up to 5 s, so an early ASSERT return leaves no process
    // behind.
    explicit Reaper(QProcess& process) : process_(process) {}
    ~Reaper()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;

private:
    QProcess& process_;
};

// The simulator's record: the address of every parameter read, and the
// notes of everything else, in order.
struct Record {
    std::vector<int> reads;
    QStringList notes;

    // Returns an empty record if the file cannot be opened, which lets callers poll before the
    // simulator has written anything. Lines are tab-split, lines with fewer than four fields are
    // skipped, and the fourth field is the note.
    static Record load(const QString& path)
    {
        Record r;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            return r;
        }
        // The static pattern is compiled once and reused on every poll. Its captured number
        // becomes the read address.
        static const QRegularExpression readNote(QStringLiteral("^read (\\d+):"));
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QStringList fields = QString::fromUtf8(line).split(u'\t');
            if (fields.size() < 4) {
                continue;
            }
            const QString note = fields[3];
            r.notes << note;
            const auto match = readNote.match(note);
            if (match.hasMatch()) {
                r.reads.push_back(match.captured(1).toInt());
            }
        }
        return r;
    }
};

} // namespace

TEST(LinkIntegration, FindsTheSimulatorReadsTheBlockStreamsAndSurvivesItsLoss)
{
    test::TempFolder folder;
    const QString recordPath = folder.file(QStringLiteral("ctrlsim.record"));

    // Separate channels keep stdout apart, because the simulator's first output line is the path
    // of its pseudo-terminal.
    QProcess sim;
    sim.setProgram(QStringLiteral(STREVANT_CTRLSIM));
    sim.setArguments({QStringLiteral("--record"), recordPath, QStringLiteral("--rate"), QStringLiteral("50")});
    sim.setProcessChannelMode(QProcess::SeparateChannels);
    sim.start();
    const Reaper reaper(sim);
    ASSERT_TRUE(sim.waitForStarted(5000)) << sim.errorString().toStdString();
    // Waits up to 5 s for that line before reading the device path from it.
    ASSERT_TRUE(waitFor([&] { return sim.canReadLine(); }, 5000));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_TRUE(QFileInfo::exists(device)) << device.toStdString();

    // COM1 has no entry, COM2 names a device that does not exist, COM3 is the
    // simulator.
    const PortsVariable ports(
        QStringList({QString(), folder.file(QStringLiteral("no-such-tty")), device}).join(u':'));

    platform::ProgramFolder program{folder.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub texts{program, language, prompts};
    platform::SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    core::AlarmState alarmState;
    core::MainWindowStandIn mainWindow;
    core::AlarmCentre alarms{alarmState, texts, settings, program, mainWindow, prompts};
    core::UnitState units;
    // Factors of 1 leave forces and lengths unscaled, so values compare directly with the block's
    // values.
    units.ForceUnitFactor = 1;
    units.LengthUnitFactor = 1;
    units.ValueFormat = QStringLiteral("0.00");
    core::Units unitProcs{units, settings, texts, mainWindow, prompts};

    LinkState link;
    ParamBlockState block;
    LoadCellState loadCell;
    RunState run;
    SampleStore store;
    DeviceSettings deviceSettings;
    bool ReturnRequested = false;
    qint16 ReturnDelay = 0;

    platform::CommPort port;
    ControllerLink controller(port, texts, prompts);
    DisplacementSensor sensor(loadCell, run, block, deviceSettings, controller, settings, prompts);
    ProgressStandIn progress;
    LinkWindowStandIn window;
    ParamBlock para(block, link, loadCell, run, units, controller, port, texts, prompts, progress, window, sensor);
    RunSupervisorStandIn supervisor;
    ChartStandIn chart;
    DataFramePath frames(run, store, loadCell, units, unitProcs, texts, settings, mainWindow, chart, supervisor,
                         prompts);
    Receiver receiver(port, link, ReturnRequested, ReturnDelay, frames, para);
    int pictures = 0;
    // The sink counts every picture event the receiver raises while streaming.
    receiver.setPictureSink([&](int) { ++pictures; });
    PortSearch search(port, link, alarms, settings, texts, prompts);
    LinkStart start(link, port, para);

    // --- Port search -------------------------------------------------------
    ASSERT_TRUE(search.OperateComm(true)) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(link.ControllerPort, 3);
    EXPECT_EQ(port.commPort(), 3);
    EXPECT_EQ(port.deviceName(), device);
    EXPECT_EQ(port.Settings(), QStringLiteral("19200,n,8,1"));
    // After the search the link awaits data but is not yet streaming.
    EXPECT_EQ(link.AwaitingData, 1);
    EXPECT_FALSE(link.Streaming);

    // --- Parameter read, started by the 51st timer tick ----------------------
    for (int tick = 0; tick < LinkStart::StartTicks; ++tick) {
        start.tick();
    }
    EXPECT_EQ(link.ParaAddress, 0);
    start.tick();
    EXPECT_EQ(link.ParaAddress, 350);
    // Allows up to 30 s in real time and reports the address where the read stopped.
    ASSERT_TRUE(waitFor([&] { return link.Streaming; }, 30000))
        << "read stalled at " << link.ParaAddress;
    // After the read, the state ends at index 540 and address 1025, and the receive threshold
    // becomes 23.
    EXPECT_EQ(link.ParaIndex, 540);
    EXPECT_EQ(link.ParaAddress, 1025);
    EXPECT_EQ(port.RThreshold(), 23);
    EXPECT_TRUE(progress.closed);

    // Every address in order, each once, after the stream was switched off
    // twice.
    ASSERT_TRUE(waitFor([&] { return Record::load(recordPath).reads.size() >= 136; }, 5000));
    const Record record = Record::load(recordPath);
    std::vector<int> expected;
    for (int address = 350; address <= 1025; address += 5) {
        expected.push_back(address);
    }
    EXPECT_EQ(record.reads, expected);
    // Locates the first read note so the two notes before it can be checked as "stream off".
    qsizetype firstRead = -1;
    for (qsizetype i = 0; i < record.notes.size() && firstRead < 0; ++i) {
        if (record.notes[i].startsWith(QStringLiteral("read 350:"))) {
            firstRead = i;
        }
    }
    ASSERT_GE(firstRead, 2);
    EXPECT_TRUE(record.notes[firstRead - 1].endsWith(QStringLiteral("stream off")));
    EXPECT_TRUE(record.notes[firstRead - 2].endsWith(QStringLiteral("stream off")));
    EXPECT_TRUE(record.notes.filter(QStringLiteral("stream on")).size() == 1);

    // The built-in block: one 500 kg cell on channel 1, encoder, 0.001 mm a count.
    EXPECT_EQ(block.LoadcellCount, 1);
    EXPECT_EQ(block.LoadChannel, 1);
    EXPECT_FLOAT_EQ(block.Capacity1, 500);
    EXPECT_FLOAT_EQ(loadCell.FullScaleForce, 500 * 9.8065f);
    EXPECT_FLOAT_EQ(loadCell.StartForce, 500 * 9.8065f / 1000);
    EXPECT_EQ(loadCell.DisplacementSource, 0);
    EXPECT_FLOAT_EQ(block.FullStrokeCoef, 0.001f);
    const auto caption = window.captions.find({LinkWindowPort::Menu::SysPort, 0});
    ASSERT_NE(caption, window.captions.end());
    EXPECT_EQ(caption->second, QStringLiteral("500kg"));

    // --- Streaming ----------------------------------------------------------
    ASSERT_TRUE(waitFor([&] { return supervisor.calls.count(QStringLiteral("OverloadCheck")) >= 10; }, 5000));
    EXPECT_EQ(link.AwaitingData, 0);
    EXPECT_GE(pictures, 10);
    EXPECT_EQ(store.SampleCount, 0);

    // A run: the crosshead rises and stretches the specimen.
    run.TestRunning = true;
    // The speed text "300" becomes a count of 3000000 through speedCount, well inside qint32.
    controller.FrequenceCtl(DirectionRise, QStringLiteral("300"));
    ASSERT_TRUE(waitFor([&] { return store.SampleCount > 25; }, 15000)) << store.SampleCount;
    run.TestRunning = false;
    controller.FrequenceCtl(DirectionStop, QStringLiteral("0"));
    // Time is taken when a frame is decoded: frames of one event share it.
    double lastTime = -1;
    // Starts at index 2, and checks that times never decrease and that the last time is later than
    // the first.
    for (qint32 i = 2; i < store.SampleCount; ++i) {
        const SampleRecord& sample = store.at(i);
        EXPECT_GE(sample.Time, lastTime) << i;
        lastTime = sample.Time;
    }
    EXPECT_GT(lastTime, store.at(2).Time);
    EXPECT_GT(store.at(store.SampleCount - 1).Force, store.at(2).Force);
    EXPECT_GT(store.at(store.SampleCount - 1).Displacement, 0.0);
    EXPECT_GT(store.MaxForce, loadCell.StartForce);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();

    // --- The controller vanishes ---------------------------------------------
    bool closedOnError = false;
    // Connected before the kill so the closedOnError signal cannot be missed.
    QObject::connect(&port, &platform::CommPort::closedOnError, [&] { closedOnError = true; });
    sim.kill();
    ASSERT_TRUE(sim.waitForFinished(5000));
    ASSERT_TRUE(waitFor([&] { return !port.PortOpen(); }, 5000));
    EXPECT_TRUE(waitFor([&] { return closedOnError; }, 1000));

    // Nothing spins once it is gone, and the link's calls return at once.
    const std::clock_t cpuBefore = std::clock();
    QElapsedTimer wall;
    wall.start();
    waitFor([] { return false; }, 500);
    const double cpuMs = double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC;
    EXPECT_LT(cpuMs, 0.5 * double(wall.elapsed())) << cpuMs << " ms CPU in " << wall.elapsed() << " ms";
    // After the loss, sending fails and a start tick and a receive event run without reopening the
    // port.
    EXPECT_FALSE(controller.SendCmdToDeviceTwo(CmdStopStream));
    start.tick();
    receiver.MSComData_OnComm();
    EXPECT_FALSE(port.PortOpen());
}
