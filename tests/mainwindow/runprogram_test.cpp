// The run control wired into the program, without a controller: the keys of
// the main window during a run, the stop and the automatic return through
// the supervision timer, and the timer's error path.

#include "admin/frmlogin.h"
#include "core/dbconnection.h"
#include "core/mainwindowport.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "device/runcontrol.h"
#include "mainwindow/chart/averagemarkers.h"
#include "mainwindow/chart/charttabstrip.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/chart/livechart.h"
#include "mainwindow/mainprogram.h"
#include "mainwindow/toolstrip.h"
#include "mkdb/dbbuilder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "support/openpyxl.h"
#include "support/stagedfolder.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace strevant;
using mainwindow::MainProgram;

namespace {

// STREVANT_PORTS set to no port at all for the test's lifetime.
class NoPorts {
public:
    NoPorts() : had_(qEnvironmentVariableIsSet("STREVANT_PORTS")), old_(qgetenv("STREVANT_PORTS"))
    {
        qputenv("STREVANT_PORTS", ":");
    }
    ~NoPorts()
    {
        if (had_) {
            qputenv("STREVANT_PORTS", old_);
        } else {
            qunsetenv("STREVANT_PORTS");
        }
    }
    NoPorts(const NoPorts&) = delete;
    NoPorts& operator=(const NoPorts&) = delete;

private:
    bool had_;
    QByteArray old_;
};

// A started program on a staged folder, English texts, no controller. The
// timer is stopped: the tests tick it themselves.
class RunProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(test::stageProgramFolder(folder));
        platform::SettingsStore settings(folder.file(QStringLiteral("config/Strevant.ini")));

        MainProgram::Options o;
        o.folder = folder.root();
        o.settingsFile = settings.filePath();
        o.lockFile = lockDir.filePath(QStringLiteral("Strevant.lock"));
        o.quit = [](int) {};
        o.showModal = [this](QDialog& dialog) {
            if (auto* login = dynamic_cast<admin::frmLogIn*>(&dialog)) {
                login->Form_Activate();
                login->cmdInputpsd_Click();
            } else {
                opened << QString::fromLatin1(dialog.metaObject()->className());
            }
        };
        o.sleep = [](int) {};
        o.clock = [this] {
            if (clockFails) {
                throw platform::VbException(platform::vberr::InvalidProcedureCall);
            }
            return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
        };
        program = std::make_unique<MainProgram>(prompts, std::move(o));
        ASSERT_TRUE(program->start()) << prompts.messageTexts().join(u'|').toStdString();
        window().controls().tmrTime->stop();
        // What the parameter block of a controller would give: the encoder
        // preset of a displacement zero can be formed.
        program->paramState().FullStrokeCoef = 0.001f;
        // As if data frames flowed: a start is not refused for the stream.
        program->link().Streaming = true;
        prompts.clear();
    }

    void TearDown() override { program.reset(); }

    mainwindow::FrmMain& window() { return program->window(); }
    device::RunState& run() { return program->run(); }

    QString text(const char* key) { return program->sub().loadStr(QStringLiteral("Main"), QLatin1String(key)); }

    void key(int code)
    {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || target->window() != &window()) {
            target = &window();
        }
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    test::TempFolder folder;
    QTemporaryDir lockDir;
    platform::ScriptedPrompts prompts;
    NoPorts noPorts;
    bool clockFails = false;
    QStringList opened; // modal windows shown after the log-in
    std::unique_ptr<MainProgram> program;
};

} // namespace

TEST_F(RunProgramTest, WithoutASpecimenTheStartIsRefusedFromEveryEntry)
{
    key(Qt::Key_F1);
    window().picFun_Click(0);
    window().menuEntry(QStringLiteral("menuTestun"))->trigger();
    ASSERT_EQ(prompts.messages().size(), 3u);
    for (const auto& box : prompts.messages()) {
        EXPECT_EQ(box.text, text("Ctr92"));
    }
    EXPECT_FALSE(run().TestRunning);
    EXPECT_TRUE(window().controls().picFun[0]->isVisibleTo(&window()));
}

TEST_F(RunProgramTest, AStartedRunRefusesTheMotorKeysAndSpaceStopsIt)
{
    program->specimen().CurrentStuffId = 4; // no such row: only the number is shown
    key(Qt::Key_F1);
    ASSERT_TRUE(run().TestRunning) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(window().controls().picFun[0]->isVisibleTo(&window()));
    EXPECT_TRUE(window().controls().picFun[1]->isVisibleTo(&window()));
    // Only the current tab can be chosen, the print menus are hidden.
    const mainwindow::ChartTabStrip& tabs = *window().controls().stbPicshow;
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(tabs.TabEnabled(t), t == tabs.Tab()) << t;
    }
    EXPECT_EQ(tabs.Tab(), 0);
    EXPECT_FALSE(window().menuEntry(QStringLiteral("menuFilePrint"))->isVisible());

    const qint16 motion = run().MotionState;
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    key(Qt::Key_F3);
    EXPECT_EQ(run().MotionState, motion);
    EXPECT_TRUE(run().TestRunning);

    key(Qt::Key_Space);
    EXPECT_FALSE(run().TestRunning);
    EXPECT_EQ(run().MotionState, 0);
    EXPECT_TRUE(window().controls().picFun[0]->isVisibleTo(&window()));
    for (int t = 0; t < 6; ++t) {
        EXPECT_TRUE(tabs.TabEnabled(t)) << t;
    }
    EXPECT_EQ(window().controls().labstate->text(), text("Ctr12"));

    // Idle: Up and Down jog, Space stops.
    key(Qt::Key_Up);
    EXPECT_EQ(run().MotionState, 1);
    key(Qt::Key_Down);
    EXPECT_EQ(run().MotionState, 3);
    key(Qt::Key_Space);
    EXPECT_EQ(run().MotionState, 0);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
}

TEST_F(RunProgramTest, TheResultsTabGivesWayToLoadDisplacementAtAStart)
{
    program->specimen().CurrentStuffId = 4;
    window().menuViewI_Click(5);
    window().picFun_Click(0);
    const mainwindow::ChartTabStrip& tabs = *window().controls().stbPicshow;
    EXPECT_EQ(tabs.Tab(), 1);
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(tabs.TabEnabled(t), t == 1) << t;
    }
}

TEST_F(RunProgramTest, TheTimerCarriesOutTheAutomaticReturnAndAStopDropsAWaitingOne)
{
    // A run that ended downwards asks for the return; the stream's receive
    // events have counted its delay down.
    program->deviceSettings().AddHomeEncoder = 2;
    run().MotionState = 0;
    run().ReturnRequested = true;
    run().ReturnDelay = 0;
    run().ReturnTravel = 10;
    program->tmrTime_Timer();
    EXPECT_TRUE(run().Returning);
    EXPECT_EQ(run().MotionState, 3);
    EXPECT_EQ(window().controls().txtSpeed->text(), QStringLiteral("0")); // no standard chosen: speed 0
    run().CurrentDisplacement = 12;
    program->tmrTime_Timer();
    EXPECT_FALSE(run().Returning);
    EXPECT_EQ(run().MotionState, 0);
    EXPECT_EQ(window().controls().labstate->text(), text("Ctr127"));

    // The stop button while the next return waits: no movement follows.
    run().ReturnRequested = true;
    run().ReturnDelay = 5;
    window().controls().cmdStop->click();
    EXPECT_FALSE(run().ReturnRequested);
    run().ReturnDelay = 0;
    program->tmrTime_Timer();
    EXPECT_FALSE(run().Returning);
    EXPECT_EQ(run().MotionState, 0);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
}

TEST_F(RunProgramTest, AFailingTickStopsTheMachineThenReportsOnceWithoutReentering)
{
    program->specimen().CurrentStuffId = 4;
    window().picFun_Click(0);
    ASSERT_TRUE(run().TestRunning);
    run().ReturnRequested = true;
    run().ReturnDelay = 9;
    clockFails = true;
    int nested = 0;
    prompts.setOnMessage([&](const platform::MessageRequest&) {
        // Ticks go on while the box is open; they fail as well.
        ++nested;
        if (nested < 5) {
            program->tmrTime_Timer();
            program->tmrTime_Timer();
        }
    });
    program->tmrTime_Timer();

    ASSERT_EQ(prompts.messages().size(), 1u) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("tmrTime_Timer(5) ")));
    EXPECT_EQ(nested, 1);
    // The stop came first: the run ended and no return is left waiting.
    EXPECT_FALSE(run().TestRunning);
    EXPECT_EQ(run().MotionState, 0);
    EXPECT_FALSE(run().ReturnRequested);

    // Once the box has closed, the next failure is reported again.
    program->tmrTime_Timer();
    EXPECT_EQ(prompts.messages().size(), 2u);
}

TEST_F(RunProgramTest, MarkersAppearAfterARunEndedByItsRulesWithMoreThanTenSamples)
{
    mainwindow::AverageMarkers& markers = window().markers();
    EXPECT_FALSE(markers.LinePoint(0).isVisible());
    window().ShowAverage(true);
    EXPECT_TRUE(markers.LinePoint(0).isVisible());
    EXPECT_TRUE(markers.LabPoint(1).isVisible());
    EXPECT_TRUE(window().controls().cmdAverage->isEnabled());
    // The chart set up anew hides them.
    window().InitialDraw();
    EXPECT_FALSE(markers.LinePoint(1).isVisible());
    EXPECT_FALSE(window().controls().cmdAverage->isEnabled());
}

TEST_F(RunProgramTest, WindowsThatWouldHoldTheStopAreRefusedDuringARun)
{
    // Every way to a modal window from the main window: menus, the tool
    // strip and F8.
    const std::vector<std::pair<const char*, std::function<void()>>> entries{
        {"menuSysStant", [&] { window().menuEntry(QStringLiteral("menuSysStant"))->trigger(); }},
        {"menuSysPar", [&] { window().menuEntry(QStringLiteral("menuSysPar"))->trigger(); }},
        {"menuFileGrude", [&] { window().menuEntry(QStringLiteral("menuFileGrude"))->trigger(); }},
        {"menuToolFrum", [&] { window().menuEntry(QStringLiteral("menuToolFrum"))->trigger(); }},
        {"menuSysOld", [&] { window().menuEntry(QStringLiteral("menuSysOld"))->trigger(); }},
        {"strip 3", [&] { window().picFun_Click(3); }},
        {"strip 4", [&] { window().picFun_Click(4); }},
        {"strip 6", [&] { window().picFun_Click(6); }},
        {"F8", [&] { key(Qt::Key_F8); }},
        {"F7", [&] { key(Qt::Key_F7); }},
        {"menuSysUser", [&] { window().menuEntry(QStringLiteral("menuSysUser"))->trigger(); }},
        {"menuSysUserLog", [&] { window().menuEntry(QStringLiteral("menuSysUserLog"))->trigger(); }},
        {"menuToolCom", [&] { window().menuEntry(QStringLiteral("menuToolCom"))->trigger(); }},
        {"menuToolOPt", [&] { window().menuEntry(QStringLiteral("menuToolOPt"))->trigger(); }},
        {"menuHelpAbout", [&] { window().menuEntry(QStringLiteral("menuHelpAbout"))->trigger(); }},
    };
    for (const bool running : {true, false}) {
        for (const auto& [name, enter] : entries) {
            SCOPED_TRACE(testing::Message() << name << (running ? " running" : " idle"));
            prompts.clear();
            opened.clear();
            run().TestRunning = running;
            enter();
            run().TestRunning = false;
            const auto messages = prompts.messages();
            if (running) {
                EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_EQ(messages[0].text, text("Ctr93"));
            } else {
                // Opened; an empty database may have its own say.
                EXPECT_EQ(opened.size(), 1) << opened.join(u' ').toStdString();
                for (const auto& m : messages) {
                    EXPECT_NE(m.text, text("Ctr93"));
                }
            }
        }
    }
}

TEST_F(RunProgramTest, PrintAndExportCommandsAreRefusedDuringARun)
{
    // Each would open a window (print set-up, preview, file choice) over the
    // run's Stop.
    const char* names[] = {"menuFilePrintSet", "menuFilePrintSel(0)", "menuFilePrintSel(2)", "menuFileEasyPrint",
                           "menuFileCustomer", "menuFileOutCustom", "menuFileOut", "menuFileOutMax"};
    // Exports allowed, so nothing but the run holds them back.
    program->samples().SampleCount = 20;
    window().members().QovFileNumer = 1;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QAction* entry = window().menuEntry(QString::fromLatin1(name));
        ASSERT_NE(entry, nullptr);
        prompts.clear();
        opened.clear();
        run().TestRunning = true;
        entry->trigger();
        run().TestRunning = false;
        EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
        EXPECT_EQ(prompts.messageTexts(), QStringList{text("Ctr93")});
    }
}

// A finished run with a known peak keeps it, and the axes that fit it,
// through the zeros, a language switch and a change of load channel; an
// empty store starts over.
TEST_F(RunProgramTest, AFinishedRunKeepsItsPeakThroughZerosLanguageAndChannel)
{
    enum class State { Unsaved, Saved, Reopened, Empty };
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"load zero", [&] { window().controls().loadcellZero->click(); }},
        {"device zero", [&] { window().menuEntry(QStringLiteral("menuTestZero"))->trigger(); }},
        {"language", [&] { window().menuEntry(QStringLiteral("menuLangu(0)"))->trigger(); }},
        {"channel", [&] { window().menuEntry(QStringLiteral("menuSysPort(1)"))->trigger(); }},
    };
    for (const State state : {State::Unsaved, State::Saved, State::Reopened, State::Empty}) {
        for (const auto& [name, action] : actions) {
            SCOPED_TRACE(testing::Message() << name << " state " << int(state));
            device::SampleStore& store = program->samples();
            store = {};
            if (state != State::Empty) {
                // 40 samples rising to 812.5 N at 4 mm, then falling.
                store.Samples.resize(64);
                for (qint32 i = 0; i < 40; ++i) {
                    const double f = i <= 25 ? 32.5 * i : 812.5 - 40.0 * (i - 25);
                    store.put(i, {f, 0.16 * i, 0, 0.5 * i});
                }
                store.SampleCount = 40;
                store.MaxForce = 812.5;
                store.MaxDisplacement = 6.24;
                store.MaxTime = 19.5;
            }
            program->runFlags().DataSaved = state != State::Unsaved;
            window().storedTests().ShowingStoredTests = state == State::Reopened;
            window().storedTests().TestSampleEnd = {0, store.SampleCount};
            window().chart().ReDraw();
            const float yAxis = window().chartState().YShowMax;
            const float xAxis = window().chartState().XShowMax;
            // The acknowledge of a zero arrives with the next frame.
            QTimer::singleShot(0, [&] { run().ZeroAckPending = 0; });

            action();
            QApplication::processEvents();

            if (state == State::Empty) {
                EXPECT_LE(store.MaxForce, double(program->loadCell().FullScaleForce) / 100.0 + 1e-3);
                continue;
            }
            EXPECT_EQ(store.MaxForce, 812.5);
            EXPECT_EQ(store.MaxDisplacement, 6.24);
            EXPECT_EQ(store.SampleCount, 40);
            EXPECT_EQ(window().chartState().YShowMax, yAxis);
            EXPECT_EQ(window().chartState().XShowMax, xAxis);
        }
    }
}

// After a run the peak readouts and the mean follow a change of unit; they
// are kept in N and mm.
TEST_F(RunProgramTest, ReadoutsAndTheMeanFollowTheUnits)
{
    using Readout = core::MainWindowPort::Readout;
    device::SampleStore& store = program->samples();
    store = {};
    store.Samples.resize(64);
    for (qint32 i = 0; i < 40; ++i) {
        store.put(i, {20.0 * i, 0.1 * i, 0, 0.5 * i});
    }
    store.SampleCount = 40;
    store.MaxForce = 780;
    store.MaxDisplacement = 3.9;
    store.PeakDisplacement = 3.9;
    store.MaxTime = 19.5;
    program->loadCell().StartForce = 1;
    window().menuEntry(QStringLiteral("menuToolW(2)"))->trigger(); // N
    window().menuEntry(QStringLiteral("menuToolL(0)"))->trigger(); // mm
    window().markers().cmdAverage_Click();
    const float mean = window().markers().GetAverPower();
    ASSERT_GT(mean, 0.0f);
    const QString format = program->units().ValueFormat;

    window().menuEntry(QStringLiteral("menuToolW(1)"))->trigger(); // KGf
    const float kgf = program->units().ForceUnitFactor;
    EXPECT_EQ(window().readout(Readout::Data, 0), platform::vb::Format(780.0 / kgf, format));
    EXPECT_EQ(window().controls().txtVal->text(),
              platform::vb::Format(platform::vb::f32(double(mean) / double(kgf)), QStringLiteral("#0.000")));

    window().menuEntry(QStringLiteral("menuToolL(1)"))->trigger(); // cm
    EXPECT_EQ(window().readout(Readout::Len, 0), platform::vb::Format(3.9 / 10.0, format));
    EXPECT_EQ(window().readout(Readout::Data, 0), platform::vb::Format(780.0 / kgf, format));
    EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
}

// The System menu's two parameter sheets through the program's export frame:
// each saves its workbook under "excel" and hands it to the opener.
TEST_F(RunProgramTest, TheParameterSheetsOfTheSystemMenuSaveAndShowTheirWorkbooks)
{
    for (const char* name : {"hardware.xlsx", "read.xlsx"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(STREVANT_TEMPLATE_DIR "/") + QLatin1String(name),
                                folder.file(QLatin1String(name))));
    }
    ASSERT_TRUE(QDir(folder.root()).mkdir(QStringLiteral("excel")));
    auto& buffer = program->paramState().ParamBuffer;
    const auto hex = [&](int r, const char* text) {
        for (int i = 0; i < 4; ++i) {
            buffer[std::size_t(r / 5 * 4 + i)] = quint8(text[i]);
        }
    };
    for (int r = 0; r <= 670; r += 5) {
        hex(r, "0001");
    }
    hex(470, "0003");
    hex(575, "0259");
    hex(570, "1234");

    const struct {
        const char* entry;
        QString saved;
        const char* cell;
        double value;
    } commands[] = {
        {"Hareware", QStringLiteral("excel/20088888.xlsx"), "B39", 3},  // the motor type
        {"ReadHard", QStringLiteral("excel/ 4660.xlsx"), "B116", 601},  // the marker
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.entry);
        QAction* entry = window().menuEntry(QString::fromLatin1(c.entry));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isEnabled());
        prompts.clear();
        entry->trigger();
        EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_EQ(prompts.calls()[0].kind, platform::ScriptedPrompts::Call::OpenDocument);
        EXPECT_EQ(prompts.calls()[0].path, folder.file(c.saved));
        const QJsonObject cells =
            test::readWorkbook(folder.file(c.saved))["sheets"].toObject()["Sheet1"].toObject()["cells"].toObject();
        EXPECT_EQ(cells[QLatin1String(c.cell)].toObject()["v"].toArray()[1].toString().toDouble(), c.value);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_FALSE(window().menuEntry(QStringLiteral("writeHard"))->isEnabled());
}
