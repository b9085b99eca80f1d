// The program's start-up, supervision timer, shut-down and language switch,
// in a temporary program folder: against the controller simulator on a
// pseudo-terminal, and with files missing.

#include "admin/frmlogin.h"
#include "support/eventwait.h"
#include "support/simprogram.h"
#include "support/simrecord.h"
#include "admin/passwordhash.h"
#include "core/alarm.h"
#include "core/dbconnection.h"
#include "core/frmoutinfo.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "core/power.h"
#include "device/frames.h"
#include "device/paramblock.h"
#include "device/portsearch.h"
#include "mainwindow/chart/chartsurface.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/mainprogram.h"
#include "mkdb/dbbuilder.h"
#include "platform/commport.h"
#include "platform/prompts.h"
#include "platform/screenunits.h"
#include "platform/settingsstore.h"
#include "support/openpyxl.h"
#include "support/stagedfolder.h"
#include "support/testenv.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace strevant;
using mainwindow::MainProgram;
using platform::MsgAnswer;
using platform::MsgIcon;

namespace {

using strevant::test::PortsVariable;
using strevant::test::waitFor;

// The keep-awake service: counts the inhibits asked for.
class CountingInhibitor : public core::IdleInhibitor {
public:
    // Holds a reference to a counter owned by the fixture, and that counter outlives every program
    // a test makes, because each test's program is a local that is destroyed before the fixture.
    // The count starts wherever the test last set it.
    explicit CountingInhibitor(int& count) : count_(count) {}
    // Counts every keep-awake request, and the program never gets an id. The timer test can
    // therefore read the number of keep-awake points straight from the counter: ticks 2 to 60
    // reach 20, 40 and 60, which gives three.
    std::optional<quint32> inhibit(const QString&, const QString&) override
    {
        ++count_;
        return std::nullopt; // refused: every keep-awake call asks again
    }
    // No id is ever handed out, so nothing can be held, and the release that follows does nothing.
    bool holds(quint32) const override { return false; }
    void uninhibit(quint32) override {}

private:
    int& count_;
};

using strevant::test::Simulator;

using strevant::test::recordedNotes;

// A staged program folder, a scripted operator and a program made on it.
class StartupTest : public ::testing::Test {
protected:
    // Only stages the folder. Each test builds its own program through makeProgram, so it can
    // first change files, settings, the clock or the modal handler.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(test::stageProgramFolder(folder));
    }

    // Opens a new store on the same ini file the program's options name, so the tests can write
    // settings before a start and read back what the program stored.
    platform::SettingsStore settings() const
    {
        return platform::SettingsStore(folder.file(QStringLiteral("config/Strevant.ini")));
    }

    // Reads the fixture's fields at the moment it is called. realTime, clock and o_showModal must
    // therefore be set before makeProgram, or the program will not see them.
    MainProgram::Options options()
    {
        MainProgram::Options o;
        o.folder = folder.root();
        o.settingsFile = folder.file(QStringLiteral("config/Strevant.ini"));
        o.lockFile = lockDir.filePath(QStringLiteral("Strevant.lock"));
        // Records the exit code instead of ending the process. Tests compare quits with {0} to see
        // that exactly one exit was asked for.
        o.quit = [this](int code) { quits.push_back(code); };
        // The default handler answers only the log-in. Any other modal window returns at once
        // without action.
        o.showModal = o_showModal ? o_showModal : [this](QDialog& dialog) {
            if (auto* login = dynamic_cast<admin::frmLogIn*>(&dialog)) {
                ++logIns;
                // The number of prompt calls is taken before activation. If activation raises a
                // prompt, such as an error box, the password button is not pressed.
                const std::size_t before = prompts.calls().size();
                login->Form_Activate();
                if (prompts.calls().size() == before) {
                    login->cmdInputpsd_Click(); // an empty table lets anyone in
                }
            }
        };
        // Simulator tests need the real waits between frames; the others skip every sleep so they
        // run without delay.
        if (!realTime) {
            o.sleep = [](int) {};
        }
        // Copies whatever clock the test set. The timer test fixes it so the clock labels can be
        // compared with exact texts.
        o.clock = clock;
        // The inhibitor is created anew for each program, and every one of them counts into the
        // same fixture field.
        o.inhibitor = std::make_unique<CountingInhibitor>(inhibits);
        return o;
    }

    // Each call builds fresh options, so one test can make several programs that share the lock
    // file, as the single-instance tests do.
    std::unique_ptr<MainProgram> makeProgram() { return std::make_unique<MainProgram>(prompts, options()); }

    // Looks the text up in the English file on its own, with a separate prompt recorder. A lookup
    // made here can never add an entry to the messages the test checks.
    QString text(const char* section, const char* key) const
    {
        core::LanguageState language;
        language.LangFilePath = folder.file(QStringLiteral("lngEN.ini"));
        platform::ScriptedPrompts quiet;
        return core::ModuleSub(platform::ProgramFolder(folder.root()), language, quiet)
            .loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
    }

    // An exact match against any box shown so far. A text that only contains the message does not
    // count.
    bool shown(const QString& message) const { return prompts.messageTexts().contains(message); }

    test::TempFolder folder;
    // The lock file lives outside the program folder, in a directory shared by every program made
    // in one test.
    QTemporaryDir lockDir;
    platform::ScriptedPrompts prompts;
    std::vector<int> quits;
    int logIns = 0;
    int inhibits = 0;
    bool realTime = false;
    // An empty function unless a test sets one.
    std::function<QDateTime()> clock;
    // When set, it replaces the whole default handler, so the test must answer the log-in itself.
    std::function<void(QDialog&)> o_showModal; // replaces the scripted log-in
};

} // namespace

// ---------------------------------------------------------------------------
// Against the simulator

TEST_F(StartupTest, LogsInFindsTheControllerReadsTheBlockStreamsAndShutsDownCleanly)
{
    // The controller exchange needs real time to pass between frames.
    realTime = true;
    const QString recordPath = folder.file(QStringLiteral("ctrlsim.record"));
    // The simulator writes notes into this file, and the end of the test reads them to check the
    // order of the shut-down commands.
    Simulator sim(recordPath);
    ASSERT_TRUE(QFileInfo::exists(sim.device())) << sim.device().toStdString();
    // COM1 has no device, COM2 names one that does not exist, COM3 is the
    // simulator.
    const PortsVariable ports(
        QStringList({QString(), folder.file(QStringLiteral("no-such-tty")), sim.device()}).join(u':'));

    // The closedOnError signal is connected before start so that a port failure at any moment is
    // kept for the failure messages below.
    auto program = makeProgram();
    mainwindow::FrmMain& window = program->window();
    QString closedOnError;
    QObject::connect(&program->port(), &platform::CommPort::closedOnError,
                     [&](const QString& reason) { closedOnError = reason; });
    ASSERT_TRUE(program->start()) << prompts.messageTexts().join(u'|').toStdString();

    // Logged in on the empty user table, controller found on COM3, the
    // window open with the timer running.
    EXPECT_EQ(logIns, 1);
    EXPECT_EQ(program->user().CurrentUserType, 0);
    EXPECT_TRUE(program->db().isOpen());
    // The port search skipped the empty first entry and the missing second one, and found the
    // controller at the third.
    EXPECT_EQ(program->link().ControllerPort, 3);
    EXPECT_TRUE(program->port().PortOpen());
    // Stays 1 until the first data frames arrive; the wait further down waits for it to fall to 0.
    EXPECT_EQ(program->link().AwaitingData, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.controls().tmrTime->isActive());
    EXPECT_EQ(window.controls().tmrTime->interval(), 100);
    EXPECT_TRUE(quits.empty());
    // Index 2 goes with the English file that the staged folder supplies.
    EXPECT_EQ(program->language().LangIndex, 2);
    EXPECT_EQ(program->units().ValueFormat, QStringLiteral("0.00"));

    // The parameter read starts from the timer and shows its progress window.
    bool progressSeen = false;
    // The progress window is loaded only while the read is running. Each poll therefore records
    // whether it was ever seen, and after the read it must be gone again.
    ASSERT_TRUE(waitFor(
        [&] {
            progressSeen = progressSeen || program->outInfo().isLoaded();
            return program->link().Streaming;
        },
        40000))
        << "read stalled at " << program->link().ParaAddress;
    EXPECT_TRUE(progressSeen);
    EXPECT_EQ(program->link().ParaAddress, 1025);
    EXPECT_FALSE(program->outInfo().isLoaded());
    // The capacity comes from the simulator's parameter block, so this check confirms that the
    // block was read and not only requested.
    EXPECT_FLOAT_EQ(program->paramState().Capacity1, 500);

    // Streaming: the first data frames clear AwaitingData; the live force
    // follows the machine as the crosshead stretches the specimen.
    ASSERT_TRUE(waitFor([&] { return program->link().AwaitingData == 0; }, 5000));
    // Taken before the motor moves. Any change in the live force afterwards proves that frames are
    // being received and applied.
    const QString before = window.readout(core::MainWindowPort::Readout::Data, 1);
    program->controller().FrequenceCtl(device::DirectionRise, QStringLiteral("300"));
    EXPECT_TRUE(waitFor([&] { return window.readout(core::MainWindowPort::Readout::Data, 1) != before; }, 15000))
        << before.toStdString() << " port open " << program->port().PortOpen() << " " << closedOnError.toStdString()
        << " messages " << prompts.messageTexts().join(u'|').toStdString();
    // The motor is stopped here so that the later shut-down stop comes from the typed speed and
    // not from a motion already under way.
    program->controller().FrequenceCtl(device::DirectionStop, QStringLiteral("0"));
    EXPECT_FALSE(window.controls().lblYear->text().isEmpty());
    EXPECT_FALSE(window.controls().lblTime->text().isEmpty());

    // Shut-down through the close box with a speed typed: the question, the
    // motor stopped, then stream off three times, port and database closed,
    // the program ended.
    window.controls().txtSpeed->setText(QStringLiteral("35"));
    // Typing updates the stored speed at once. A non-zero typed speed is one of the conditions
    // that makes the shut-down stop the motor.
    EXPECT_FLOAT_EQ(program->runFlags().TypedSpeed, 35.0f);
    prompts.clear();
    // One queued Ok answers the exit question. If a second box were shown it would get no scripted
    // answer, and the size check below would fail.
    prompts.queueAnswer(MsgAnswer::Ok);
    EXPECT_TRUE(window.close());
    ASSERT_EQ(prompts.messages().size(), 1u);
    // No samples were taken, so the plain exit question appears and not the one about unsaved
    // data.
    EXPECT_EQ(prompts.messages()[0].text, text("Main", "Ctr79"));
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Question);
    EXPECT_EQ(program->ExitConfirmed(), 1);
    EXPECT_FALSE(program->port().PortOpen());
    EXPECT_FALSE(program->db().isOpen());
    EXPECT_FALSE(window.controls().tmrTime->isActive());
    EXPECT_EQ(quits, std::vector<int>{0});

    // The simulator may record its notes after close() has already returned, so the test polls
    // until the three newest notes are all stream-off.
    ASSERT_TRUE(waitFor(
        [&] {
            const QStringList notes = recordedNotes(recordPath);
            return notes.size() >= 3 && notes.mid(notes.size() - 3).filter(QStringLiteral("stream off")).size() == 3;
        },
        5000))
        << recordedNotes(recordPath).mid(recordedNotes(recordPath).size() - 5).join(u'|').toStdString();
    const QStringList notes = recordedNotes(recordPath);
    // Walks back to the last stream-on note. Everything after it belongs to the shut-down alone.
    qsizetype lastOn = notes.size() - 1;
    while (lastOn >= 0 && !notes[lastOn].endsWith(QStringLiteral("stream on"))) {
        --lastOn;
    }
    ASSERT_GE(lastOn, 0);
    const QStringList shutDown = notes.mid(lastOn + 1);
    EXPECT_EQ(shutDown.filter(QStringLiteral("stream off")).size(), 3);
    // Six notes are needed so that the five-note window near the end can be taken: two motor
    // stops, then the three stream-offs.
    ASSERT_GE(shutDown.size(), 6);
    // The motor stop just before the stream goes off.
    EXPECT_EQ(shutDown.mid(shutDown.size() - 5, 2).filter(QStringLiteral("stop motor")).size(), 2)
        << shutDown.join(u'|').toStdString();
    // The status text after the shut-down's motor stop is the same one that a stopped run shows.
    EXPECT_EQ(window.controls().labstate->text(), text("Main", "Ctr12"));
}

// ---------------------------------------------------------------------------
// Files missing

TEST_F(StartupTest, WithoutParamInfoTheLogInStillGuardsTheWindowAndTheRestIsSkipped)
{
    // An empty port list, so the start makes no port search at all.
    const PortsVariable ports(QStringLiteral(":"));
    QFile::remove(folder.file(QStringLiteral("ParamInfo.ini")));
    auto program = makeProgram();

    ASSERT_TRUE(program->start());
    EXPECT_EQ(logIns, 1);
    EXPECT_TRUE(program->db().isOpen());
    EXPECT_TRUE(program->window().isVisible());
    EXPECT_TRUE(program->window().controls().tmrTime->isActive());
    // No units, no port search, no device settings.
    EXPECT_EQ(program->units().ForceUnitFactor, 0.0f);
    EXPECT_FALSE(program->port().PortOpen());
    // The port search's failure box must not appear; without the parameter file the search does
    // not run at all.
    EXPECT_FALSE(shown(text("Main", "Ctr74") + QStringLiteral("32") + text("Main", "Ctr77")));
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(quits.empty());
}

TEST_F(StartupTest, WithoutDatabaseTheLogInRefusesAndTheProgramEnds)
{
    // autoSave is the stored text of the alarm switch, written before each program is made.
    struct Case {
        bool withParamInfo;
        const char* autoSave;
    };
    // The database is missing in every case: with the parameter file, without it, and with the
    // alarm saving switched off.
    for (const Case c : {Case{true, "1"}, Case{false, "1"}, Case{true, "0"}}) {
        const bool withParamInfo = c.withParamInfo;
        SCOPED_TRACE(withParamInfo ? "with ParamInfo.ini" : "without ParamInfo.ini");
        SCOPED_TRACE(c.autoSave);
        settings().write(QStringLiteral("SysAlarm"), QStringLiteral("AutoSave"), QString::fromLatin1(c.autoSave));
        const PortsVariable ports(QStringLiteral(":"));
        QFile::remove(folder.file(QStringLiteral("DataBase.dat")));
        if (!withParamInfo) {
            QFile::remove(folder.file(QStringLiteral("ParamInfo.ini")));
        }
        // The alarm file is removed each time, so whether it exists afterwards depends only on
        // this iteration's program.
        QFile::remove(folder.file(QStringLiteral("AlarmInfo.ref")));
        // The fixture's counters carry over between iterations and are reset here by hand.
        prompts.clear();
        quits.clear();
        logIns = 0;

        auto program = makeProgram();
        EXPECT_FALSE(program->start());
        EXPECT_EQ(logIns, 1);
        EXPECT_TRUE(shown(text("system", "DataErr ")));
        EXPECT_EQ(quits, std::vector<int>{0});
        EXPECT_TRUE(program->ended());
        EXPECT_FALSE(program->window().isVisible());
        EXPECT_FALSE(program->port().PortOpen());
        // The database alarm is recorded when the stored switch says so.
        EXPECT_EQ(folder.read(QStringLiteral("AlarmInfo.ref")).contains(text("Main", "Ctr99").toUtf8()),
                  c.autoSave[0] == '1');
    }
}

TEST_F(StartupTest, TheThirdWrongPasswordEndsTheProgramOnceWithoutTheWindow)
{
    const PortsVariable ports(QStringLiteral(":"));
    {
        // The connection closes when this block ends, before the program opens the same database
        // file.
        core::DbConnection db;
        db.open(folder.file(QStringLiteral("DataBase.dat")), core::databasePassword(settings()));
        // The hash is made by the same function and with the same iteration count that the test
        // expects the log-in to check against.
        db.execute(QStringLiteral("insert into Admin (UserNo, UserName, pwd, UserType) values (?,?,?,?)"),
                   {7, QStringLiteral("Lena"), admin::hashPassword(QStringLiteral("right"), 1000), 1});
    }
    // The reference cast throws if any other modal window arrives here, so an unexpected dialog
    // fails the test.
    o_showModal = [this](QDialog& dialog) {
        auto& login = dynamic_cast<admin::frmLogIn&>(dialog);
        ++logIns;
        login.Form_Activate();
        login.cmbUserName->setCurrentText(QStringLiteral("Lena"));
        // Stops as soon as an exit is recorded, so at most three wrong passwords are sent and the
        // check on quits sees exactly one exit.
        for (int i = 0; i < 3 && quits.empty(); ++i) {
            login.txtPwd->setText(QStringLiteral("wrong"));
            login.cmdInputpsd_Click();
        }
    };
    auto program = makeProgram();
    EXPECT_FALSE(program->start());
    EXPECT_EQ(logIns, 1);
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_TRUE(program->ended());
    EXPECT_FALSE(program->window().isVisible());
    EXPECT_FALSE(program->port().PortOpen());
    // The chosen name remains the current user even though the log-in failed.
    EXPECT_EQ(program->user().CurrentUserName, QStringLiteral("Lena"));
}

TEST_F(StartupTest, WithoutTheLanguageFileTheWindowKeepsItsBuiltInTextsAndRuns)
{
    const PortsVariable ports(QStringLiteral(":"));
    QFile::remove(folder.file(QStringLiteral("lngEN.ini")));
    auto program = makeProgram();
    // The caption is read before start, while the window still shows the texts built into the
    // code.
    const QString builtIn = program->window().menuEntry(QStringLiteral("menuFileClose"))->text();

    ASSERT_TRUE(program->start());
    // The path still points at the English file even though that file does not exist.
    EXPECT_EQ(program->language().LangFilePath, folder.file(QStringLiteral("lngEN.ini")));
    EXPECT_EQ(program->window().menuEntry(QStringLiteral("menuFileClose"))->text(), builtIn);
    // No caption pass: the print menu stays visible.
    EXPECT_TRUE(program->window().menuEntry(QStringLiteral("menuFilePrint"))->isVisible());
    EXPECT_TRUE(program->window().menuEntry(QStringLiteral("menuLangu(2)"))->isChecked());
    // Units applied all the same; the port search's box has an empty text.
    EXPECT_EQ(program->units().ValueFormat, QStringLiteral("0.00"));
    EXPECT_TRUE(quits.empty());
}

TEST_F(StartupTest, WithTheLanguageFileTheCaptionPassHidesThePrintMenus)
{
    const PortsVariable ports(QStringLiteral(":"));
    auto program = makeProgram();
    ASSERT_TRUE(program->start());
    // With the file in place, the caption pass replaces the built-in text with the file's text.
    EXPECT_EQ(program->window().menuEntry(QStringLiteral("menuFileClose"))->text(), text("system", "BtnClose"));
    EXPECT_FALSE(program->window().menuEntry(QStringLiteral("menuFilePrint"))->isVisible());
    // Nothing has been closed yet, so the exit flag is still 0.
    EXPECT_EQ(program->ExitConfirmed(), 0);
    EXPECT_EQ(program->language().ImageFolder, folder.file(QStringLiteral("image")) + QStringLiteral("/2"));
}

// ---------------------------------------------------------------------------
// The load sequence's choices

TEST_F(StartupTest, NoSettingsGiveKgfMillimetresTwoDecimalsAndChannelOne)
{
    const PortsVariable ports(QStringLiteral(":"));
    auto program = makeProgram();
    ASSERT_TRUE(program->start());
    // The force factor of the unit chosen when no setting is stored, with the length factor at 1
    // for millimetres.
    EXPECT_FLOAT_EQ(program->units().ForceUnitFactor, 9.8065f);
    EXPECT_FLOAT_EQ(program->units().LengthUnitFactor, 1.0f);
    EXPECT_EQ(program->units().ValueFormat, QStringLiteral("0.00"));
    EXPECT_TRUE(program->window().menuEntry(QStringLiteral("menuSysPort(0)"))->isChecked());
    EXPECT_TRUE(program->window().menuEntry(QStringLiteral("sysEncoderLvdt(0)"))->isChecked());
    // The same six skipped receive events that a change of load channel sets.
    EXPECT_EQ(program->link().ReceiveSkipCount, 6);
    // Both zero offsets start from the same value when nothing is stored.
    EXPECT_FLOAT_EQ(program->run().LoadZeroOffset, 32768.0f);
    EXPECT_FLOAT_EQ(program->run().LvdtZeroOffset, 32768.0f);
    // The force unit handler stored its index before the caption pass, so the
    // force frame shows the unit applied.
    EXPECT_EQ(settings().read(QStringLiteral("SysConfig"), QStringLiteral("UnitWeight")), QStringLiteral("1"));
}

TEST_F(StartupTest, StoredSensorIndicesOutOfRangeSelectTheFirstItems)
{
    struct Case {
        const char* loadcell;
        const char* guage;
        int port;
        int sensor;
    };
    // Stored indices 1 and 2 select their own items. Load cell 3, gauge 2, -1 and a non-number all
    // fall back to the first item.
    const Case cases[] = {{"1", "1", 1, 1}, {"2", "0", 2, 0}, {"3", "2", 0, 0}, {"-1", "x", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadcell);
        const PortsVariable ports(QStringLiteral(":"));
        // Each case starts from the resource copy, not from the staged file that the previous case
        // overwrote. The replacements only take effect because the resource contains both keys set
        // to 0.
        QFile src(test::resourcesDir() + QStringLiteral("/ParamInfo.ini"));
        ASSERT_TRUE(src.open(QIODevice::ReadOnly));
        QByteArray body = src.readAll();
        body.replace("LoadcellNo=0", QByteArray(QByteArray("LoadcellNo=") + c.loadcell));
        body.replace("GuageNo=0", QByteArray(QByteArray("GuageNo=") + c.guage));
        folder.write(QStringLiteral("ParamInfo.ini"), body);

        auto program = makeProgram();
        ASSERT_TRUE(program->start());
        // All three entries of both menus are checked, so exactly one item in each must carry the
        // mark.
        for (int i = 0; i <= 2; ++i) {
            EXPECT_EQ(program->window().menuEntry(QStringLiteral("menuSysPort(%1)").arg(i))->isChecked(), i == c.port)
                << i;
            EXPECT_EQ(program->window().menuEntry(QStringLiteral("sysEncoderLvdt(%1)").arg(i))->isChecked(),
                      i == c.sensor)
                << i;
        }
    }
}

TEST_F(StartupTest, ActivationReadsTheAlarmSwitchesUnlessTheGridCountsAndColoursMatchItsMemory)
{
    struct Case {
        const char* hNum;
        const char* vNum;
        bool read;
    };
    // No grid settings, or counts of 0 and 5, lead to a read. Counts of 0 and 0 skip it.
    for (const Case c : {Case{nullptr, nullptr, true}, Case{"0", "5", true}, Case{"0", "0", false}}) {
        SCOPED_TRACE(c.hNum ? c.hNum : "defaults");
        const PortsVariable ports(QStringLiteral(":"));
        platform::SettingsStore store = settings();
        // The stored switches are the opposite of the values set below, so a read shows up as both
        // flags flipping.
        store.write(QStringLiteral("SysAlarm"), QStringLiteral("AutoSave"), QStringLiteral("0"));
        store.write(QStringLiteral("SysAlarm"), QStringLiteral("AutoShow"), QStringLiteral("1"));
        if (c.hNum != nullptr) {
            store.write(QStringLiteral("GridSet"), QStringLiteral("HNum"), QString::fromLatin1(c.hNum));
            store.write(QStringLiteral("GridSet"), QStringLiteral("VNum"), QString::fromLatin1(c.vNum));
        }
        auto program = makeProgram();
        ASSERT_TRUE(program->start());
        // The port search read "AutoSave" and switched automatic showing off.
        program->alarmState().AlarmAutoShow = false;
        program->alarmState().AlarmAutoSave = true;

        program->Form_Activate();
        EXPECT_EQ(program->alarmState().AlarmAutoShow, c.read);
        EXPECT_EQ(program->alarmState().AlarmAutoSave, !c.read);
    }
}

// ---------------------------------------------------------------------------
// One instance

TEST_F(StartupTest, ASecondCopyShowsCtr73AndEndsOnlyItself)
{
    const PortsVariable ports(QStringLiteral(":"));
    // Both programs share one lock file through the fixture's options.
    auto first = makeProgram();
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(first->holdsInstanceLock());

    prompts.clear();
    logIns = 0;
    auto second = makeProgram();
    EXPECT_FALSE(second->start());
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("Main", "Ctr73"));
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages()[0].title, text("system", "Errinfo"));
    // The second copy is refused before any log-in window is shown.
    EXPECT_EQ(logIns, 0);
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_FALSE(second->window().isVisible());
    EXPECT_TRUE(first->holdsInstanceLock());
    EXPECT_TRUE(first->window().isVisible());

    // Once the first copy is gone, a new one starts.
    second.reset();
    first.reset();
    quits.clear();
    auto third = makeProgram();
    EXPECT_TRUE(third->start());
    EXPECT_TRUE(quits.empty());
}

TEST_F(StartupTest, ALockLeftByAProcessThatIsGoneIsTakenOver)
{
    const PortsVariable ports(QStringLiteral(":"));
    QProcess gone;
    // A process that has already ended supplies a process number that belongs to no running
    // program.
    gone.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(gone.waitForFinished(5000));
    // processId can report 0 once the process has finished; in that case a large fixed number is
    // used instead.
    const qint64 pid = gone.processId() > 0 ? gone.processId() : 4000000;
    QFile lock(lockDir.filePath(QStringLiteral("Strevant.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The lock is written as three lines: process number, program name and this machine's host
    // name.
    lock.write(QByteArray::number(pid) + "\nStrevant\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    auto program = makeProgram();
    EXPECT_TRUE(program->start());
    EXPECT_TRUE(program->holdsInstanceLock());
    EXPECT_FALSE(shown(text("Main", "Ctr73")));
}

// ---------------------------------------------------------------------------
// The supervision timer

TEST_F(StartupTest, TimerTicksKeepAwakeEveryTwentyAndShowTheClock)
{
    const PortsVariable ports(QStringLiteral(":"));
    // A fixed time lets the clock labels be compared with exact strings.
    clock = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4)); };
    auto program = makeProgram();
    ASSERT_TRUE(program->start());
    // The test drives every tick by hand, so the real timer must not add ticks in between.
    program->window().controls().tmrTime->stop();
    // The start-up's direct call was tick 1.
    EXPECT_EQ(program->linkStart().ReadStartTicks(), 1);
    EXPECT_EQ(program->window().controls().lblYear->text(), QStringLiteral("2024-03-07"));
    EXPECT_EQ(program->window().controls().lblTime->text(), QStringLiteral("09:05:04"));

    inhibits = 0;
    // Fifty-nine calls, ticks 2 to 60, which brings the start-up's first tick up to 60 in total.
    for (int tick = 2; tick <= 60; ++tick) {
        program->tmrTime_Timer();
    }
    EXPECT_EQ(inhibits, 3); // ticks 20, 40 and 60
    // The keep-awake tick count is back at 0 after the twentieth tick of each round.
    EXPECT_EQ(program->KeepAwakeTicksCount(), 0);
    EXPECT_EQ(program->linkStart().ReadStartTicks(), 60);
    EXPECT_TRUE(program->window().controls().tmrTime->isActive());

    // The drawing tick count wraps after 20000.
    program->window().chartState().DrawTickCount = 20000;
    // One tick taken at 20000 wraps the count to 0.
    program->tmrTime_Timer();
    EXPECT_EQ(program->window().chartState().DrawTickCount, 0);
}

// ---------------------------------------------------------------------------
// Shut-down

TEST_F(StartupTest, TheExitQuestionDependsOnUnsavedSamplesAndCancelKeepsTheWindow)
{
    struct Case {
        qint32 samples;
        bool saved;
        MsgAnswer answer;
        const char* key;
        bool closes;
        qint16 confirmed;
    };
    // More than three unsaved samples give Ctr78, where Ok closes but leaves the exit flag at 0.
    // Three or fewer, saved data or none give Ctr79, where Ok sets the flag to 1. Cancel keeps the
    // window open.
    const Case cases[] = {
        {4, false, MsgAnswer::Ok, "Ctr78", true, 0},  {3, false, MsgAnswer::Ok, "Ctr79", true, 1},
        {50, true, MsgAnswer::Ok, "Ctr79", true, 1},  {4, false, MsgAnswer::Cancel, "Ctr78", false, 0},
        {0, false, MsgAnswer::Cancel, "Ctr79", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        const PortsVariable ports(QStringLiteral(":"));
        auto program = makeProgram();
        ASSERT_TRUE(program->start());
        program->samples().SampleCount = c.samples;
        program->runFlags().DataSaved = c.saved;
        prompts.clear();
        quits.clear();
        prompts.queueAnswer(c.answer);

        // close() returns false when the answer is Cancel, and the database then stays open.
        EXPECT_EQ(program->window().close(), c.closes);
        ASSERT_EQ(prompts.messages().size(), 1u);
        const platform::MessageRequest box = prompts.messages()[0];
        EXPECT_EQ(box.text, text("Main", c.key));
        EXPECT_EQ(box.buttons, platform::MsgButtons::OkCancel);
        // Default button 1 is asserted for both question texts.
        EXPECT_EQ(box.defaultButton, 1);
        EXPECT_EQ(box.title, text("system", "Hintinfo"));
        EXPECT_EQ(program->ExitConfirmed(), c.confirmed);
        EXPECT_EQ(program->db().isOpen(), !c.closes);
        EXPECT_EQ(quits.empty(), !c.closes);
    }
}

TEST_F(StartupTest, ShutDownStopsTheMotorOnlyWhenASpeedIsTypedOrItMoves)
{
    struct Case {
        float typedSpeed;
        qint16 motion;
        bool stops;
    };
    // Only the case with no typed speed and no motion skips the stop. A speed or a motion state,
    // alone or together, stops the motor.
    for (const Case c : {Case{0, 0, false}, Case{40, 0, true}, Case{0, 3, true}, Case{12.5f, 1, true}}) {
        SCOPED_TRACE(c.typedSpeed);
        SCOPED_TRACE(c.motion);
        const PortsVariable ports(QStringLiteral(":"));
        auto program = makeProgram();
        ASSERT_TRUE(program->start());
        mainwindow::FrmMain& window = program->window();
        program->runFlags().TypedSpeed = c.typedSpeed;
        program->run().MotionState = c.motion;
        // The placeholder texts stay only if no motor stop rewrote these labels during shut-down.
        window.controls().labstate->setText(QStringLiteral("before"));
        window.controls().debugLabel->setText(QStringLiteral("before"));
        prompts.queueAnswer(MsgAnswer::Ok);

        EXPECT_TRUE(window.close());
        EXPECT_EQ(window.controls().labstate->text(), c.stops ? text("Main", "Ctr12") : QStringLiteral("before"));
        EXPECT_EQ(window.controls().debugLabel->text(), c.stops ? QStringLiteral("0000.0") : QStringLiteral("before"));
        EXPECT_FALSE(window.controls().tmrTime->isActive());
        EXPECT_FALSE(program->db().isOpen());
    }
}

TEST_F(StartupTest, APendingZeroAcknowledgeClosesWithoutAsking)
{
    const PortsVariable ports(QStringLiteral(":"));
    auto program = makeProgram();
    ASSERT_TRUE(program->start());
    // A pending zero acknowledgement makes the window close with no question at all.
    program->run().ZeroAckPending = 1;
    prompts.clear();
    EXPECT_TRUE(program->window().close());
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(StartupTest, TheCloseCommandRefusesWhileATestRuns)
{
    const PortsVariable ports(QStringLiteral(":"));
    auto program = makeProgram();
    ASSERT_TRUE(program->start());
    program->run().TestRunning = true;
    prompts.clear();
    // Calls the handler directly, the same path that the menu entry takes.
    program->menuFileClose_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("Main", "Ctr93"));
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Information);
    EXPECT_TRUE(program->window().isVisible());
    EXPECT_TRUE(program->db().isOpen());
    EXPECT_TRUE(quits.empty());

    // Confirmed after the run: the program ends.
    program->run().TestRunning = false;
    // Run finished: this time the exit question is asked, and the queued Ok confirms it.
    prompts.clear();
    prompts.queueAnswer(MsgAnswer::Ok);
    program->menuFileClose_Click();
    EXPECT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(program->ExitConfirmed(), 1);
    EXPECT_FALSE(program->window().isVisible());
    EXPECT_EQ(quits, std::vector<int>{0});
}

// ---------------------------------------------------------------------------
// Language switch

TEST_F(StartupTest, TheLanguageSwitchStoresTheIndexAndRecaptions)
{
    const PortsVariable ports(QStringLiteral(":"));
    auto program = makeProgram();
    ASSERT_TRUE(program->start());
    mainwindow::FrmMain& window = program->window();

    // Index 0 selects the CH file and image folder 0, and the index is stored in the settings.
    program->menuLangu_Click(0);
    EXPECT_EQ(program->language().LangIndex, 0);
    EXPECT_EQ(settings().read(QStringLiteral("SysConfig"), QStringLiteral("Language")), QStringLiteral("0"));
    EXPECT_EQ(program->language().LangFilePath, folder.file(QStringLiteral("lngCH.ini")));
    EXPECT_EQ(program->language().ImageFolder, folder.file(QStringLiteral("image")) + QStringLiteral("/0"));
    EXPECT_TRUE(window.menuEntry(QStringLiteral("menuLangu(0)"))->isChecked());
    EXPECT_FALSE(window.menuEntry(QStringLiteral("menuLangu(2)"))->isChecked());
    // The program's own string lookup follows the switch, so it gives the new file's caption.
    EXPECT_EQ(window.menuEntry(QStringLiteral("menuFileClose"))->text(),
              program->sub().loadStr(QStringLiteral("system"), QStringLiteral("BtnClose")));

    // A language whose file is missing: check mark, setting and pictures move,
    // the captions stay.
    QFile::remove(folder.file(QStringLiteral("lngGB.ini")));
    // The current caption is taken so it can be shown to survive a switch to a language whose file
    // is missing.
    const QString caption = window.menuEntry(QStringLiteral("menuFileClose"))->text();
    program->menuLangu_Click(1);
    EXPECT_EQ(settings().read(QStringLiteral("SysConfig"), QStringLiteral("Language")), QStringLiteral("1"));
    EXPECT_TRUE(window.menuEntry(QStringLiteral("menuLangu(1)"))->isChecked());
    EXPECT_EQ(window.menuEntry(QStringLiteral("menuFileClose"))->text(), caption);

    // Refused silently while a test runs.
    program->run().TestRunning = true;
    prompts.clear();
    program->menuLangu_Click(2);
    // The index stays at 1 and no box is shown, so a running test makes the switch do nothing at
    // all.
    EXPECT_EQ(program->language().LangIndex, 1);
    EXPECT_TRUE(prompts.calls().empty());
}

// ---------------------------------------------------------------------------
// The load channel

TEST_F(StartupTest, TheLoadChannelMovesTheCheckAndSkipsSixReceiveEvents)
{
    const PortsVariable ports(QStringLiteral(":"));
    auto program = makeProgram();
    ASSERT_TRUE(program->start());
    // Cleared first, so the six counted afterwards must come from the channel change itself.
    program->link().ReceiveSkipCount = 0;
    prompts.clear();
    program->window().menuEntry(QStringLiteral("menuSysPort(2)"))->trigger();
    EXPECT_TRUE(program->window().menuEntry(QStringLiteral("menuSysPort(2)"))->isChecked());
    EXPECT_FALSE(program->window().menuEntry(QStringLiteral("menuSysPort(0)"))->isChecked());
    EXPECT_EQ(program->link().ReceiveSkipCount, 6);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
}

// ---------------------------------------------------------------------------
// The parameter sheets against the simulator

// The word sheet taken in the middle of the parameter read leaves the receive
// alone, so the read still ends and the stream starts; the parameter sheet
// after it lists the simulator's block, and data frames keep coming.
TEST_F(StartupTest, TheParameterSheetsMidReadAndAfterKeepTheLinkGoing)
{
    realTime = true;
    // The templates are copied into the program folder, and the exports save their workbooks in
    // the excel folder.
    for (const char* name : {"hardware.xlsx", "read.xlsx"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(STREVANT_TEMPLATE_DIR "/") + QLatin1String(name),
                                folder.file(QLatin1String(name))));
    }
    ASSERT_TRUE(QDir(folder.root()).mkdir(QStringLiteral("excel")));
    Simulator sim(folder.file(QStringLiteral("ctrlsim.record")));
    // Only the simulator's port is listed, so the search finds it on the first entry.
    const PortsVariable ports(sim.device());
    auto program = makeProgram();
    ASSERT_TRUE(program->start()) << prompts.messageTexts().join(u'|').toStdString();

    // Once the marker and the customer number are in, before the read ends.
    bool exported = false;
    qint16 exportedAt = 0;
    // Queued, so the export runs after the receive handler has returned and between two receive
    // events, not inside one.
    QObject::connect(
        &program->port(), &platform::CommPort::OnComm, &program->port(),
        [&] {
            // Fires once, while the parameter read is still running and after it has passed the
            // address the test waits for.
            if (!exported && !program->link().Streaming && program->link().ParaAddress >= 930) {
                exported = true;
                exportedAt = program->link().ParaAddress;
                program->window().menuEntry(QStringLiteral("ReadHard"))->trigger();
            }
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return program->link().Streaming; }, 40000))
        << "read stalled at " << program->link().ParaAddress;
    ASSERT_TRUE(exported);
    // The export happened before the read's last address was reached, so it truly ran in the
    // middle of the read.
    EXPECT_LE(exportedAt, 1020);
    EXPECT_EQ(program->link().ParaAddress, 1025);
    EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
    const QJsonObject words = test::readWorkbook(folder.file(QStringLiteral("excel/ 0.xlsx")));
    const QJsonObject wordCells = words["sheets"]["Sheet1"]["cells"].toObject();
    EXPECT_EQ(wordCells["B2"]["v"][1].toString(), QStringLiteral("10000.0")); // channel 1's first range, binary
    EXPECT_EQ(wordCells["B116"]["v"][1].toString(), QStringLiteral("602.0"));  // the marker

    // Sets the second export after data frames have started to flow.
    ASSERT_TRUE(waitFor([&] { return program->link().AwaitingData == 0; }, 5000));
    program->window().menuEntry(QStringLiteral("Hareware"))->trigger();
    EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(program->port().RThreshold(), 23);
    const QJsonObject sheet = test::readWorkbook(folder.file(QStringLiteral("excel/20088888.xlsx")));
    const QJsonObject cells = sheet["sheets"]["Sheet1"]["cells"].toObject();
    EXPECT_EQ(cells["B1"]["v"][1].toString(), QStringLiteral("10000.0"));
    EXPECT_EQ(cells["B15"]["v"][1].toString(), QStringLiteral("1.5"));   // channel 2 up 3/2
    EXPECT_EQ(cells["B32"]["v"][1].toString(), QStringLiteral("500.0")); // 500 x 1 / 1 kg
    EXPECT_EQ(cells["B39"]["v"][1].toString(), QStringLiteral("1.0"));   // motor type
    EXPECT_EQ(cells["B44"]["v"][1].toString(), QStringLiteral("1.0"));   // COM1
    // A change in the frame tick after the second export proves that data frames keep arriving.
    const qint32 tick = program->run().FrameTick;
    EXPECT_TRUE(waitFor([&] { return program->run().FrameTick != tick; }, 5000));
}
