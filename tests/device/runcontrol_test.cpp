// The run control against the fake serial device: the start sequence with its
// questions and refusals, stop, jogging, the speed field and the automatic
// return of the supervision timer, with the data-frame path and the run
// supervision wired as the program wires them.

#include "device/runcontrol.h"

#include "device/linkloss.h"

#include "supervisionrig.h"

#include "core/dbconnection.h"
#include "core/lookups.h"
#include "core/modudata.h"
#include "mkdb/dbbuilder.h"
#include "platform/deferrederror.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace strevant;
using namespace strevant::device;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// Drives the run control through a rig that builds a real database and a small language file, then
// wires the zeroing and the run control to one shared set of state objects. The zeroing gets a
// clock that each event pump moves on by 100 ms, and the run control gets a wait recorder in place
// of real pauses. Each test sets fields on that shared state, calls a button handler, startTest or
// AutomaticReturn, and feeds data frames. It then checks the motor words, message boxes, window
// calls, journal rows and the recorded waits. A derived rig adds the link-loss handler on the same
// port, and its vanish() injects a fatal device error so the loss can be checked against a run or
// an idle link.
QStringList stopFrames(const QString& speed = QStringLiteral("40"))
{
    // A stop as motor() lists it: a speed word then two stop commands. Callers pass the speed word
    // they expect, e.g. "25.5" after a stop during a run at the standard's speed, or "0" when a
    // return is ended.
    return {QStringLiteral("speed ") + speed, QStringLiteral("stop"), QStringLiteral("stop")};
}

// Sets the default locale for one test and puts it back.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    // Resets to the C locale, not to whatever default was in force before construction.
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
    // Copying is deleted so that only one object resets the default locale.
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;
};

// The supervision rig with a database holding specimen 7 (test standard
// "Pull"), the zero commands on a clock that each round of event pumping
// moves on by 100 ms, and the run control. The controller's stop status goes
// to the run control's stop as in the program.
class ControlRig : public test::SupervisionRig {
public:
    // The database is both created and opened with this key, so the two calls must see the same
    // value.
    static inline const QString Key = QStringLiteral("grindle:oak");

    ControlRig()
    {
        const QString res = test::resourcesDir();
        // Builds DataBase.dat in the temporary folder from the schema and seed scripts, before it
        // is opened below.
        tools::createDatabase(temp.file(QStringLiteral("DataBase.dat")), Key,
                              {res + QStringLiteral("/schema.sql"), res + QStringLiteral("/seed.sql")});
        db.open(temp.file(QStringLiteral("DataBase.dat")), Key);
        // Specimen 7 has auto-zero "NO" and is the default; specimen 8 has "YES" and is used by
        // the auto-zero start test.
        addSpecimen(7, QStringLiteral("NO"));
        addSpecimen(8, QStringLiteral("YES"));
        link.Streaming = true; // the parameter block is read, data frames flow
        specimen.CurrentStuffId = 7;
        // Holds only the keys the tests read; "Hint" is the title expected on the information
        // boxes, and Ctr texts are the exact strings the assertions compare against.
        language.LangFilePath = temp.write(
            QStringLiteral("lngEN.ini"),
            "[system]\r\nHintinfo=Hint\r\n[Main]\r\nCtr12=Stopped\r\nCtr87=No zero acknowledge\r\n"
            "Ctr91=Not saved. Keep it?\r\nCtr92=Choose a specimen first.\r\nCtr96=Moving up\r\n"
            "Ctr97=Moving down\r\nCtr119=Stopped by controller\r\nCtr124=End: break\r\n"
            "Ctr127=Returned\r\nCtr136=Batch full\r\nCtr139=No data\r\nCtr140=Connection lost\r\n");
        deviceSettings.SetEncoderData = 10; // 10000 counts at 0.001 mm
        // The return test expects the end 2 beyond origin plus travel, which matches this value.
        deviceSettings.AddHomeEncoder = 2;
        // With a falling standard at 25.5, a start ends its motor words with "speed 25.5" and
        // "fall", and the return goes up.
        standard.StdDirection = DirectionFall;
        standard.StdRunSpeed = 25.5f;
        // The "controller stop" case reaches cmdStop_Click from a status frame only through this
        // hook.
        window.onStop = [this] { control.cmdStop_Click(); };
    }

    void addSpecimen(qint32 id, const QString& autoZero)
    {
        // Inserts eighteen columns: the eleventh is the auto-zero text and the twelfth is the
        // standard name "Pull".
        db.execute(QStringLiteral("insert into StuffData values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {id, QStringLiteral("Bar"), 50.0, 40.0, QStringLiteral("Flat"), 1.0, 1.0, 10.0, 2.0, 20.0,
                    autoZero, QStringLiteral("Pull"), 1.0, 1.0, QVariant(), 1.0, 1.0, 1.0});
    }

    // The rig's motor words, with the speed read from both words as the
    // controller reads them (the low word unsigned).
    QStringList motor() const
    {
        QStringList out = SupervisionRig::motor();
        QStringList speeds;
        // Kept across frames, so each low word is paired with the last high word written before
        // it.
        qint32 hi = 0;
        for (const QByteArray& frame : fake->writes()) {
            const auto f = parseRequest162(frame);
            if (!f || f->funcCode != FuncWriteMemory || !f->data) {
                continue;
            }
            if (f->address == SpeedHi) {
                // The cast to qint16 sign-extends, so a negative speed keeps its negative high
                // word.
                hi = qint16(*f->data);
            } else if (f->address == SpeedLo) {
                // Example: 25.5 is 255000 counts, written as high word 3 and low word 58392; 3 ×
                // 65536 + 58392 = 255000, and / 10000 gives 25.5. Read as signed, the low word
                // would be negative and the result wrong.
                speeds << QStringLiteral("speed %1").arg(double(qint64(hi) * 65536 + quint16(*f->data)) / 10000.0);
            }
        }
        // The rig's own speed entries are replaced in order by the decoded values; any surplus
        // entries keep the base class's text.
        for (QString& entry : out) {
            if (entry.startsWith(QLatin1String("speed ")) && !speeds.isEmpty()) {
                entry = speeds.takeFirst();
            }
        }
        return out;
    }

    qint64 journalRows()
    {
        // Counts only the 'Operate' rows, so the start test can expect exactly one row per
        // accepted start and refusals can expect none.
        return db.execute(QStringLiteral("select count(*) from OperRec where affairtype='Operate'"))
            .value(0, 0)
            .toLongLong();
    }

    // A run ended by its break rule with the return asked for and its delay
    // run out: the state the timer's return step starts from.
    void endRunAskingForReturn(float returnSpeed)
    {
        standard.StdReturnSpeed = returnSpeed;
        // The frame marked as the break falls from the 200 peak to 50, a 75 % drop, which is past
        // the 40 % set here.
        specimen.BreakDropPercent = 40;
        control.startTest();
        feed(0.5, 1000, 0);
        feed(1.0, 1100, 0);
        feed(1.5, 1200, 0.5);
        feed(200, 1300, 8);
        feed(50, 1400, 9); // the break
        ASSERT_FALSE(run.TestRunning);
        ASSERT_TRUE(run.ReturnRequested);
        ASSERT_EQ(run.ReturnDelay, ReturnStartDelay);
        run.ReturnDelay = 0; // counted down by 30 receive events
        // Cleared so the calling test sees only the frames and waits of the return itself.
        clearMotor();
        waits.clear();
    }

    core::DbConnection db;
    core::UserSession user;
    core::BatchState batch;
    core::Lookups lookups{db, texts, prompts, specimen, mainWindow};
    core::ModuData journal{db, folder, settings, prompts, user};
    // Bound by reference into the run control: the start writes the standard's speed into
    // TypedSpeed and clears DataSaved.
    float TypedSpeed = 0;
    bool DataSaved = true;
    // Non-empty, so the start's clearing of the list is visible.
    QString SaveStampList = QStringLiteral("20240101120000");

    // Shared by the zeroing's clock and pump: each pump adds 100 ms, and pumps counts how often
    // the zeroing waited.
    qint64 now = 0;
    int pumps = 0;
    std::function<void()> onPump;
    Zeroing zeroing{ZeroingBindings{run, store, loadCell, link, deviceSettings, sensor, controller, unitProcs, alarms,
                                    texts, mainWindow, linkWindow, window, prompts},
                    [this] { return now; },
                    [this] {
                        // Counting before the hook runs lets onPump act on a chosen round, as the
                        // auto-zero test does on round 2.
                        ++pumps;
                        now += 100;
                        if (onPump) {
                            onPump();
                        }
                    },
                    [](int) {}};
    // The wait function only records each requested pause in waits, so tests compare pause lists
    // instead of sleeping.
    RunControl control{RunControlBindings{run,       store,   loadCell,  link,       deviceSettings, standard,
                                          specimen,  batch,   TypedSpeed, DataSaved, SaveStampList,  sensor,
                                          zeroing,   controller, lookups, journal,   texts,          mainWindow,
                                          window,    chart,   prompts},
                       [this](int ms) { waits.push_back(ms); }};
};

} // namespace

// ---------------------------------------------------------------------------
// Start

TEST(RunStart, WithoutTheDataStreamNothingIsSentOrChanged)
{
    // The port closed or the parameter block not read: no data would reach
    // the supervision. The refusal comes before any other question.
    ControlRig rig;
    // Every other start check would fail here too; the test expects only the "No data" box, so
    // this refusal comes first.
    rig.link.Streaming = false;
    rig.store.SampleCount = 50;
    rig.DataSaved = false;
    rig.run.ReturnRequested = true;
    // Counted before the call so the test can show that nothing was written, whatever the rig sent
    // while it was built.
    const qsizetype before = rig.fake->writes().size();

    rig.control.startTest();

    const auto boxes = rig.prompts.messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("No data"));
    EXPECT_EQ(boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Hint"));
    EXPECT_EQ(rig.fake->writes().size(), before);
    EXPECT_FALSE(rig.run.TestRunning);
    // A refused start leaves a pending return request untouched.
    EXPECT_TRUE(rig.run.ReturnRequested);
    EXPECT_EQ(rig.store.SampleCount, 50);
    EXPECT_TRUE(rig.window.calls.isEmpty());
    EXPECT_EQ(rig.journalRows(), 0);
}

TEST(RunStart, ZeroesResetsTheRunAndStartsTheMotorAtTheStandardsSpeed)
{
    ControlRig rig;
    // A non-default tab shows that the chart is fitted on the current tab and that only that tab
    // stays enabled.
    rig.chart.tab = 3;
    // Non-zero values, so that each reset by the start is visible.
    rig.store.SampleCount = 8;
    rig.store.MaxForce = 777;
    rig.run.CurrentDisplacement = 4;
    rig.run.HoldPhase = 11;
    rig.run.DispTargetReached = 88;
    rig.run.ReturnOrigin = 3;
    rig.run.ReturnTravel = 9;
    rig.run.DisplacementOrigin = 1;

    rig.control.startTest();

    // The displacement zero with the encoder preset, the test zero, the speed
    // and the run command, in that order.
    EXPECT_EQ(rig.motor(), (QStringList{QStringLiteral("preset(0,10000)"), QStringLiteral("encoderZero"),
                                        QStringLiteral("cmd(5,3)"), QStringLiteral("speed 25.5"),
                                        QStringLiteral("fall")}));
    // Exactly one recorded pause: the test-zero pause between the zero and the speed word.
    EXPECT_EQ(rig.waits, std::vector<int>{RunControl::TestZeroPauseMs});
    EXPECT_TRUE(rig.run.TestRunning);
    EXPECT_EQ(rig.run.MotionState, DirectionFall);
    EXPECT_EQ(rig.window.txtSpeed, QStringLiteral("25.5"));
    EXPECT_FLOAT_EQ(rig.TypedSpeed, 25.5f);
    EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("Moving down"));
    EXPECT_EQ(rig.mainWindow.labstateColour, StateNormal);
    EXPECT_EQ(rig.link.ReceiveSkipCount, RunControl::StartSkipCount);
    EXPECT_FALSE(rig.DataSaved);
    EXPECT_TRUE(rig.SaveStampList.isEmpty());

    // The run state and the start extents (1000 kgf at 10 per mille).
    EXPECT_EQ(rig.store.SampleCount, 0);
    EXPECT_EQ(rig.run.CurrentDisplacement, 0);
    EXPECT_EQ(rig.run.HoldPhase, 0);
    EXPECT_EQ(rig.run.DispTargetReached, 0);
    EXPECT_EQ(rig.run.ReturnOrigin, 0);
    EXPECT_EQ(rig.run.ReturnTravel, 0);
    EXPECT_EQ(rig.run.DisplacementOrigin, 0);
    // The start extent is full scale × per mille / 5000 in float; the default full scale is 1000
    // kgf in force units.
    EXPECT_DOUBLE_EQ(rig.store.MaxForce, double(float(1000 * KgfFactor) * 10.0f / 5000.0f));
    EXPECT_EQ(rig.store.MaxDisplacement, 5.0);
    EXPECT_EQ(rig.store.MaxTime, 5.0);

    // The window: stop button, empty chart fitted on the current tab, print
    // menus for one test and hidden, only tab 3 left to choose.
    EXPECT_TRUE(rig.window.running);
    // The filter keeps these calls in their call order, so the comparison also checks the order.
    EXPECT_EQ(rig.window.calls.filter(QRegularExpression(QStringLiteral("^(resetPlot|AddResuletStr|drawChartFrame|"
                                                                        "EnPrintf|PrinterEnable)"))),
              (QStringList{QStringLiteral("resetPlot"), QStringLiteral("AddResuletStr"),
                           QStringLiteral("drawChartFrame"), QStringLiteral("EnPrintf(1)"),
                           QStringLiteral("PrinterEnable(0)")}));
    EXPECT_EQ(rig.chart.lastFitTab, 3);
    EXPECT_TRUE(rig.chart.lastSetModify);
    // All six tabs are checked: only tab 3 may stay enabled during the run.
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(rig.window.tabEnabled[std::size_t(t)], t == 3) << t;
    }
    EXPECT_EQ(rig.journalRows(), 1);
    // The label joins the specimen id and name with a full-width hyphen.
    EXPECT_EQ(rig.mainWindow.labMaterNo, QStringLiteral("7－Bar"));
    // No prompt of any kind; if one appears, its texts are printed with the failure.
    EXPECT_TRUE(rig.prompts.calls().empty()) << rig.prompts.messageTexts().join(u'|').toStdString();
}

TEST(RunStart, FromTheResultsTabSwitchesToLoadDisplacement)
{
    ControlRig rig;
    rig.chart.tab = RunControl::ResultsTab;
    rig.control.startTest();
    // Starting from the results tab moves to the load–displacement tab, which is then the only
    // enabled tab.
    EXPECT_EQ(rig.window.tab, RunControl::LoadDisplacementTab);
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(rig.window.tabEnabled[std::size_t(t)], t == RunControl::LoadDisplacementTab) << t;
    }
}

TEST(RunStart, StartExtentOfTheForceFollowsTheBreakPointFormat)
{
    const struct {
        float fullScale;
        qint16 permille;
        double maxForce;
    } cases[] = {{2000, 10, 4.0}, {2000, 4, double(2000.0f * 4.0f / 5000.0f)}};
    for (const auto& c : cases) {
        ControlRig rig;
        rig.loadCell.FullScaleForce = c.fullScale;
        rig.loadCell.BreakPointPermille = c.permille;
        rig.control.startTest();
        EXPECT_DOUBLE_EQ(rig.store.MaxForce, c.maxForce) << c.permille;
    }
}

TEST(RunStart, QuestionsAndRefusalsLeaveEverythingAsItWas)
{
    const struct {
        const char* name;
        qint32 samples;
        bool saved;
        MsgAnswer answer;
        qint32 stuffId;
        qint16 counter;
        const char* box; // the message key, "" for none
        bool starts;
    } cases[] = {
        {"ten unsaved samples", 10, false, MsgAnswer::Yes, 7, 0, "", true},
        {"eleven unsaved, keep", 11, false, MsgAnswer::Yes, 7, 0, "Ctr91", false},
        {"eleven unsaved, discard", 11, false, MsgAnswer::No, 7, 0, "Ctr91", true},
        {"saved", 500, true, MsgAnswer::Yes, 7, 0, "", true},
        {"no specimen", 0, false, MsgAnswer::Ok, 0, 0, "Ctr92", false},
        {"24 in the batch", 0, false, MsgAnswer::Ok, 7, 24, "", true},
        {"25 in the batch", 0, false, MsgAnswer::Ok, 7, 25, "Ctr136", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlRig rig;
        rig.store.SampleCount = c.samples;
        rig.DataSaved = c.saved;
        rig.specimen.CurrentStuffId = c.stuffId;
        rig.batch.qovform1counter = c.counter;
        // Set so that every refused case can show the return request survives.
        rig.run.ReturnRequested = true;
        // The answer is only used if a question is asked; cases without a box leave it unused.
        rig.prompts.queueAnswer(c.answer);

        rig.control.startTest();

        const auto boxes = rig.prompts.messages();
        // An empty key in the table means no box is expected.
        if (QLatin1String(c.box).isEmpty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, rig.mainText(c.box));
            if (QLatin1String(c.box) == QLatin1String("Ctr91")) {
                EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
                EXPECT_EQ(boxes[0].icon, MsgIcon::Information);
                EXPECT_EQ(boxes[0].title, QStringLiteral("Hint"));
            } else if (QLatin1String(c.box) == QLatin1String("Ctr92")) {
                EXPECT_EQ(boxes[0].icon, MsgIcon::Information);
                EXPECT_EQ(boxes[0].title, QStringLiteral("Hint"));
            } else {
                // The batch-full box has no icon and the application name as its title, unlike the
                // Hint boxes.
                EXPECT_EQ(boxes[0].icon, MsgIcon::None);
                EXPECT_EQ(boxes[0].title, QLatin1String(platform::SettingsStore::ApplicationName));
            }
        }
        EXPECT_EQ(rig.run.TestRunning, c.starts);
        if (!c.starts) {
            EXPECT_TRUE(rig.motor().isEmpty());
            EXPECT_TRUE(rig.window.calls.isEmpty());
            EXPECT_EQ(rig.store.SampleCount, c.samples);
            EXPECT_EQ(rig.DataSaved, c.saved);
            EXPECT_TRUE(rig.run.ReturnRequested);
            EXPECT_EQ(rig.journalRows(), 0);
        }
    }
}

TEST(RunStart, AnAutoZeroSpecimenZeroesTheDeviceAndWaitsForTheAcknowledge)
{
    ControlRig rig;
    rig.specimen.CurrentStuffId = 8;
    // The acknowledge frame arrives on the second pump, and the pump count of 2 shows the zeroing
    // stopped waiting as soon as it came.
    rig.onPump = [&] {
        if (rig.pumps == 2) {
            rig.feed(0.3, 500);
        }
    };
    rig.control.startTest();
    EXPECT_EQ(rig.specimen.AutoZeroFlag, 1);
    EXPECT_EQ(rig.pumps, 2);
    EXPECT_EQ(rig.run.ZeroAckPending, 0);
    // The encoder zero runs twice here, once more than in a plain start, and the device zero comes
    // before the test zero and the run.
    EXPECT_EQ(rig.motor(), (QStringList{QStringLiteral("preset(0,10000)"), QStringLiteral("encoderZero"),
                                        QStringLiteral("preset(0,10000)"), QStringLiteral("encoderZero"),
                                        QStringLiteral("deviceZero"), QStringLiteral("cmd(5,3)"),
                                        QStringLiteral("speed 25.5"), QStringLiteral("fall")}));
    EXPECT_TRUE(rig.run.TestRunning);

    // The Test menu's Start during the run restarts it; the device zero is
    // refused while the run is marked active.
    rig.clearMotor();
    rig.control.startTest();
    EXPECT_EQ(rig.motor(), (QStringList{QStringLiteral("preset(0,10000)"), QStringLiteral("encoderZero"),
                                        QStringLiteral("cmd(5,3)"), QStringLiteral("speed 25.5"),
                                        QStringLiteral("fall")}));
    EXPECT_TRUE(rig.run.TestRunning);
}

// ---------------------------------------------------------------------------
// Stop and jogging

TEST(RunStop, StopEndsTheRunStopsTheMotorAndEnablesTheTabs)
{
    ControlRig rig;
    rig.control.startTest();
    // Three small frames, then twelve rising ones, give a run with samples but no break.
    rig.feed(0.5, 1000);
    rig.feed(1.0, 1100);
    rig.feed(1.5, 1200);
    for (int i = 0; i < 12; ++i) {
        rig.feed(10 + i, 1300 + 100 * i);
    }
    rig.clearMotor();
    rig.window.calls.clear();

    rig.control.stopTest();
    EXPECT_FALSE(rig.run.TestRunning);
    EXPECT_FALSE(rig.window.running);
    EXPECT_EQ(rig.run.MotionState, DirectionStop);
    // A stop during a run repeats the running speed in its speed word.
    EXPECT_EQ(rig.motor(), stopFrames(QStringLiteral("25.5")));
    EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("Stopped"));
    for (bool enabled : rig.window.tabEnabled) {
        EXPECT_TRUE(enabled);
    }
    // A stop by hand neither saves nor shows the markers.
    EXPECT_FALSE(rig.window.calls.contains(QStringLiteral("menuFileSave_Click")));
    EXPECT_FALSE(rig.window.calls.contains(QStringLiteral("ShowAverage(true)")));
    EXPECT_FALSE(rig.run.ReturnRequested);
    EXPECT_FALSE(rig.run.ReturnPending);
}

TEST(RunStop, EveryStopDropsTheAutomaticReturnWaitingOrUnderWay)
{
    // The stop button, the controller's stop status (stopflag) and the start
    // of a jog, each while the return waits for its delay or moves.
    const std::vector<std::pair<const char*, std::function<void(ControlRig&)>>> stops = {
        {"stop button", [](ControlRig& rig) { rig.control.cmdStop_Click(); }},
        {"controller stop", [](ControlRig& rig) { rig.feed(test::statusFrame(StatusStop), 5000); }},
        {"jog", [](ControlRig& rig) { rig.control.cmdRise_Click(); }},
    };
    for (const auto& [name, stop] : stops) {
        // Each way of stopping is tried both while the return counts down its delay and while it
        // moves.
        for (const bool moving : {false, true}) {
            SCOPED_TRACE(name);
            SCOPED_TRACE(moving ? "moving" : "waiting");
            ControlRig rig;
            rig.endRunAskingForReturn(50);
            if (moving) {
                rig.control.AutomaticReturn();
                ASSERT_TRUE(rig.run.Returning);
            } else {
                // Still counting down, so the return is waiting and not yet moving.
                rig.run.ReturnDelay = 12;
            }
            stop(rig);
            EXPECT_FALSE(rig.run.Returning);
            EXPECT_FALSE(rig.run.ReturnRequested);
            EXPECT_FALSE(rig.run.ReturnPending);

            // No later tick moves the crosshead by itself.
            rig.run.ReturnDelay = 0;
            rig.clearMotor();
            const qint16 motion = rig.run.MotionState;
            // Far past any return end: a live return would stop or move the motor on this tick, so
            // an empty motor list shows none is left.
            rig.run.CurrentDisplacement = 1000;
            rig.control.AutomaticReturn();
            EXPECT_TRUE(rig.motor().isEmpty());
            EXPECT_EQ(rig.run.MotionState, motion);
        }
    }
}

TEST(RunStop, AStopDuringTheReturnSetUpLeavesNoReturnBehind)
{
    // The end of the run waits 1 s and zeroes the displacement before it
    // asks for the return; a stop that comes in between (here from the zero's
    // box) wins.
    ControlRig rig;
    rig.standard.StdReturnSpeed = 50;
    rig.specimen.BreakDropPercent = 40;
    rig.control.startTest();
    rig.feed(0.5, 1000);
    rig.feed(1.0, 1100);
    rig.feed(1.5, 1200, 0.5);
    rig.feed(200, 1300, 8);
    rig.deviceSettings.SetEncoderData = 1e12; // the preset cannot be formed: a box
    // The stop is pressed while the zero's box is up, between the end of the run and the return
    // request.
    rig.prompts.setOnMessage([&](const platform::MessageRequest&) { rig.control.cmdStop_Click(); });
    rig.feed(50, 1400, 9);
    EXPECT_FALSE(rig.run.TestRunning);
    EXPECT_FALSE(rig.run.ReturnRequested);
    EXPECT_FALSE(rig.run.ReturnPending);
}

TEST(Jogging, RefusedWhileRunningAndReversedAtOnceOtherwise)
{
    ControlRig rig;
    rig.window.txtSpeed = QStringLiteral("12");
    // While a run is marked active, both jog buttons do nothing and show nothing.
    rig.run.TestRunning = true;
    rig.control.cmdRise_Click();
    rig.control.cmdFall_Click();
    EXPECT_TRUE(rig.motor().isEmpty());
    EXPECT_TRUE(rig.prompts.calls().empty());

    rig.run.TestRunning = false;
    // Fall then rise sends a speed and a direction each time, and the second reverses at once with
    // no stop between them.
    rig.control.cmdFall_Click();
    rig.control.cmdRise_Click();
    EXPECT_EQ(rig.run.MotionState, DirectionRise);
    EXPECT_TRUE(rig.run.Jogging);
    EXPECT_EQ(rig.motor(), (QStringList{QStringLiteral("speed 12"), QStringLiteral("fall"),
                                        QStringLiteral("speed 12"), QStringLiteral("rise")}));
    EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("Moving up"));
    // Each accepted jog moves the focus to the chart.
    EXPECT_EQ(rig.window.calls.count(QStringLiteral("focusChart")), 2);

    rig.clearMotor();
    rig.control.cmdStop_Click();
    EXPECT_EQ(rig.run.MotionState, DirectionStop);
    EXPECT_FALSE(rig.run.Jogging);
    EXPECT_EQ(rig.motor(), stopFrames(QStringLiteral("12")));
}

TEST(SpeedField, TypedSpeedIsTheLeadingNumber)
{
    ControlRig rig;
    const struct {
        const char* text;
        float speed;
    } cases[] = {{"40", 40}, {" 12.5 ", 12.5f}, {"1 2", 12}, {"7mm", 7}, {"abc", 0}, {"", 0}, {"-3", -3}};
    for (const auto& c : cases) {
        rig.control.txtSpeed_Change(QString::fromLatin1(c.text));
        EXPECT_FLOAT_EQ(rig.TypedSpeed, c.speed) << c.text;
    }
    EXPECT_TRUE(rig.prompts.calls().empty());

    rig.control.txtSpeed_Change(QStringLiteral("9"));
    // A value past float range leaves the last speed (9) in place and raises one error box.
    rig.control.txtSpeed_Change(QStringLiteral("1e39"));
    EXPECT_FLOAT_EQ(rig.TypedSpeed, 9);
    ASSERT_EQ(rig.prompts.messages().size(), 1u);
    EXPECT_TRUE(rig.prompts.messages()[0].text.startsWith(QStringLiteral("txtSpeed_Change(6) ")));
}

// ---------------------------------------------------------------------------
// The automatic return

TEST(AutomaticReturn, StartsBackAtTheReturnSpeedAndEndsAtOriginPlusTravelPlusExtra)
{
    ControlRig rig;
    rig.endRunAskingForReturn(50);
    // Set by the end of the run and greater than zero, so the end point lies beyond the origin.
    const double travel = rig.run.ReturnTravel;
    EXPECT_GT(travel, 0);

    // Not before the delay has run out.
    rig.run.ReturnDelay = 1;
    rig.control.AutomaticReturn();
    EXPECT_FALSE(rig.run.Returning);
    EXPECT_TRUE(rig.motor().isEmpty());

    rig.run.ReturnDelay = 0;
    rig.control.AutomaticReturn();
    EXPECT_TRUE(rig.run.Returning);
    EXPECT_FALSE(rig.run.ReturnRequested);
    EXPECT_EQ(rig.run.MotionState, DirectionRise); // the test ran down
    EXPECT_EQ(rig.window.txtSpeed, QStringLiteral("50"));
    EXPECT_FLOAT_EQ(rig.TypedSpeed, 50);
    EXPECT_EQ(rig.motor(), (QStringList{QStringLiteral("speed 50"), QStringLiteral("rise")}));
    // Only the start wait is recorded when the return begins.
    EXPECT_EQ(rig.waits, std::vector<int>{RunControl::ReturnStartWaitMs});

    // On the way back nothing happens until the end is reached.
    rig.clearMotor();
    // Just short of the end, the return keeps going without sending anything.
    rig.run.CurrentDisplacement = rig.run.ReturnOrigin + travel + 2 - 0.001;
    rig.control.AutomaticReturn();
    EXPECT_TRUE(rig.run.Returning);
    EXPECT_TRUE(rig.motor().isEmpty());

    // Exactly at origin + travel + 2 the return ends, so the end check includes equality.
    rig.run.CurrentDisplacement = rig.run.ReturnOrigin + travel + 2;
    rig.waits.clear();
    rig.control.AutomaticReturn();
    EXPECT_FALSE(rig.run.Returning);
    EXPECT_EQ(rig.run.MotionState, DirectionStop);
    EXPECT_EQ(rig.run.ReturnOrigin, 0);
    EXPECT_EQ(rig.run.ReturnTravel, 0);
    EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("Returned"));
    // The return ends with a stop at speed 0 and then zeroes the encoder again, which leaves the
    // displacement at 0.
    EXPECT_EQ(rig.motor(), (QStringList{QStringLiteral("speed 0"), QStringLiteral("stop"), QStringLiteral("stop"),
                                        QStringLiteral("preset(0,10000)"), QStringLiteral("encoderZero")}));
    // First the pause after the stop, then the pause after the zero.
    EXPECT_EQ(rig.waits, (std::vector<int>{RunControl::ReturnEndWaitMs, RunControl::ReturnZeroWaitMs}));
    EXPECT_EQ(rig.run.CurrentDisplacement, 0);
}

TEST(AutomaticReturn, AReturnWhoseEndAlreadyHoldsStopsInTheTickThatStartedIt)
{
    ControlRig rig;
    rig.endRunAskingForReturn(50);
    // Already past the end when the return starts, so the same tick starts the motor and stops it.
    rig.run.CurrentDisplacement = 1000;
    rig.control.AutomaticReturn();
    EXPECT_FALSE(rig.run.Returning);
    // Only the first five words are compared; the zeroing words after the stop are not checked
    // here.
    EXPECT_EQ(rig.motor().mid(0, 5), (QStringList{QStringLiteral("speed 50"), QStringLiteral("rise"),
                                                  QStringLiteral("speed 0"), QStringLiteral("stop"),
                                                  QStringLiteral("stop")}));
}

TEST(AutomaticReturn, AFractionalReturnSpeedIsWrittenWithAPointUnderAnyLocale)
{
    // Under German the decimal sign is a comma; the guard puts the C locale back when the test
    // ends.
    const LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    ControlRig rig;
    rig.endRunAskingForReturn(12.5f);
    rig.control.AutomaticReturn();
    // The speed field is read back with "." as decimal sign.
    EXPECT_EQ(rig.window.txtSpeed, QStringLiteral("12.5"));
    EXPECT_FLOAT_EQ(rig.TypedSpeed, 12.5f);
}

TEST(AutomaticReturn, OnlyTheEncoderCarriesAReturn)
{
    // A requested return does not start with another source.
    {
        ControlRig rig;
        rig.endRunAskingForReturn(50);
        // Any source other than 0, the one the rig starts with, keeps the return from starting;
        // the request stays set.
        rig.loadCell.DisplacementSource = 1;
        rig.control.AutomaticReturn();
        EXPECT_FALSE(rig.run.Returning);
        EXPECT_TRUE(rig.run.ReturnRequested);
        EXPECT_TRUE(rig.motor().isEmpty());
    }
    // A return under way ends at once when the source is no longer the
    // encoder: the motor stops, nothing is zeroed.
    for (const qint16 source : {1, 2}) {
        ControlRig rig;
        rig.endRunAskingForReturn(50);
        rig.control.AutomaticReturn();
        rig.clearMotor();
        rig.loadCell.DisplacementSource = source;
        rig.control.AutomaticReturn();
        EXPECT_FALSE(rig.run.Returning) << source;
        EXPECT_EQ(rig.run.MotionState, DirectionStop);
        // Ending a return writes speed 0, unlike the stop button during a run, which repeats the
        // running speed.
        EXPECT_EQ(rig.motor(), stopFrames(QStringLiteral("0")));
    }
    // The sensor menu does the same when it changes the source.
    {
        ControlRig rig;
        rig.endRunAskingForReturn(50);
        rig.control.AutomaticReturn();
        rig.clearMotor();
        // The sensor menu's source change stops the return as a tick would; only the first three
        // words are compared.
        rig.zeroing.sysEncoderLvdt_Click(1);
        EXPECT_FALSE(rig.run.Returning);
        EXPECT_EQ(rig.motor().mid(0, 3), stopFrames(QStringLiteral("0")));
    }
}

TEST(AutomaticReturn, ARunStartEndsAReturnSoItCannotStopTheNewRun)
{
    ControlRig rig;
    rig.endRunAskingForReturn(50);
    rig.control.AutomaticReturn();
    ASSERT_TRUE(rig.run.Returning);

    rig.control.startTest();
    EXPECT_FALSE(rig.run.Returning);
    EXPECT_TRUE(rig.run.TestRunning);
    rig.clearMotor();
    // Past where the old return would end: if that return were still live, it would stop the new
    // run's motor here.
    rig.run.CurrentDisplacement = 100;
    rig.control.AutomaticReturn();
    EXPECT_TRUE(rig.motor().isEmpty());
    EXPECT_EQ(rig.run.MotionState, DirectionFall);
}

TEST(RunControlTexts, TheQuestionsStatusAndReturnTextsAreInTheThreeLanguageFiles)
{
    // The start's questions and refusals, the controller's status frames and
    // the end of the automatic return.
    const char* const keys[] = {"Ctr91",  "Ctr92",  "Ctr119", "Ctr120", "Ctr121",
                                "Ctr125", "Ctr127", "Ctr136", "Ctr138", "Ctr139"};
    // Indexes 0 to 2 pick the three language files through languageFileName.
    for (qint16 index = 0; index <= 2; ++index) {
        test::TempFolder temp;
        core::LanguageState language;
        language.LangFilePath = test::resourcesDir() + QLatin1Char('/') + core::languageFileName(index);
        platform::ScriptedPrompts prompts;
        const platform::ProgramFolder folder(temp.root());
        const core::ModuleSub texts(folder, language, prompts);
        // Each key must give a non-empty text in each file.
        for (const char* key : keys) {
            EXPECT_FALSE(texts.loadStr(QStringLiteral("Main"), QLatin1String(key)).isEmpty())
                << language.LangFilePath.toStdString() << " " << key;
        }
    }
}

// ---------------------------------------------------------------------------
// The controller lost

namespace {

// Only close calls are counted, so tests can tell whether the loss closed a parameter read's
// progress view.
class ProgressStandIn : public ProgressView {
public:
    void show(const QString&) override {}
    void update(int, const QString&) override {}
    void close() override { ++closed; }
    int closed = 0;
};

// The control rig with the loss wired to its port.
class LossRig : public ControlRig {
public:
    LossRig()
    {
        // With auto-save on, the loss writes one alarm to the alarm log.
        alarmState.AlarmAutoSave = true;
        link.Streaming = true;
    }

    // The device vanishes; the port tells it from the event loop.
    void vanish()
    {
        fake->injectError(platform::FakeSerialDevice::ErrorKind::Fatal, QStringLiteral("device gone"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    ProgressStandIn progress;
    // The loss handler shares the rig's port, link, run state and run control, so its stop acts on
    // the same run.
    LinkLoss loss{LinkLossBindings{*port, link, run, control, progress, alarms, texts, mainWindow, prompts}};
};

} // namespace

TEST(LinkLoss, ARunEndsAsByTheStopKeepsItsSamplesAndTheLossIsToldOnce)
{
    LossRig rig;
    rig.control.startTest();
    rig.feed(0.5, 1000);
    rig.feed(1.0, 1100);
    rig.feed(1.5, 1200);
    rig.feed(200, 1300, 2);
    rig.feed(210, 1400, 3);
    ASSERT_TRUE(rig.run.TestRunning);
    const qint32 samples = rig.store.SampleCount;
    ASSERT_EQ(samples, 4);
    rig.clearMotor();
    rig.window.calls.clear();

    rig.vanish();

    ASSERT_FALSE(rig.port->PortOpen());
    EXPECT_TRUE(rig.link.ControllerLost);
    // The stop: the run ends, the samples stay unsaved for a save; no
    // markers, no return, no automatic save.
    EXPECT_FALSE(rig.run.TestRunning);
    EXPECT_EQ(rig.run.MotionState, 0);
    EXPECT_EQ(rig.store.SampleCount, samples);
    // The last sample keeps the force of the last frame fed, 210 in kgf scaled by KgfFactor.
    EXPECT_DOUBLE_EQ(rig.store.at(3).Force, 210 * KgfFactor);
    EXPECT_FALSE(rig.DataSaved);
    EXPECT_FALSE(rig.run.ReturnRequested);
    EXPECT_TRUE(rig.window.calls.contains(QStringLiteral("showRunningStrip(false)")));
    EXPECT_TRUE(rig.window.calls.contains(QStringLiteral("stbPicEnable")));
    EXPECT_FALSE(rig.window.calls.contains(QStringLiteral("ShowAverage(true)")));
    EXPECT_FALSE(rig.window.calls.contains(QStringLiteral("menuFileSave_Click")));
    // Nothing goes out on the closed port, and nothing asks.
    EXPECT_TRUE(rig.fake->writes().isEmpty());
    EXPECT_TRUE(rig.prompts.calls().empty()) << rig.prompts.messageTexts().join(u'|').toStdString();
    // No stale value: the live readouts and raw fields show "---".
    using Readout = core::MainWindowPort::Readout;
    using RawLabel = core::MainWindowPort::RawLabel;
    // Index 1 holds the live readouts, which are cleared; index 0 holds the run's peak, which is
    // kept.
    for (const Readout r : {Readout::Data, Readout::Len, Readout::Time}) {
        EXPECT_EQ(rig.mainWindow.readout(r, 1), QStringLiteral("---"));
    }
    for (const RawLabel l : {RawLabel::Load, RawLabel::Disp, RawLabel::Ext}) {
        EXPECT_EQ(rig.mainWindow.rawLabels[l], QStringLiteral("---"));
    }
    // The peak of the run stays.
    EXPECT_NE(rig.mainWindow.readout(Readout::Data, 0), QStringLiteral("---"));
    EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("Connection lost"));
    EXPECT_EQ(rig.mainWindow.labstateColour, StateRed);
    // One alarm of kind 1.
    const auto log = rig.alarmLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kindField, QStringLiteral("1"));
    EXPECT_EQ(log[0].message, QStringLiteral("Connection lost"));
    EXPECT_EQ(rig.alarmView.rows.size(), 1u);

    // Told once: a later close report, or a closed port's late events, add
    // nothing, also once the operator has cleared the alarm.
    rig.alarmState.QovErrorType = 0;
    Q_EMIT rig.port->closedOnError(QStringLiteral("again"));
    rig.vanish();
    EXPECT_EQ(rig.alarmLog().size(), 1u);
    EXPECT_EQ(rig.alarmView.rows.size(), 1u);
    // A loss during streaming has no progress view to close.
    EXPECT_EQ(rig.progress.closed, 0);

    // No data can come: a new start is refused and sends nothing.
    EXPECT_FALSE(rig.link.Streaming);
    rig.prompts.clear();
    rig.control.startTest();
    EXPECT_FALSE(rig.run.TestRunning);
    EXPECT_TRUE(rig.fake->writes().isEmpty());
    EXPECT_TRUE(rig.prompts.messageTexts().contains(QStringLiteral("No data")));
}

TEST(LinkLoss, WithoutARunTheMotorStateAndAWaitingReturnAreDroppedAndAParameterReadEnds)
{
    struct Row {
        const char* what;
        bool streaming;
        bool autoSave;
    };
    const Row rows[] = {
        {"streaming, alarms recorded", true, true},
        {"parameter read, alarms recorded", false, true},
        {"streaming, alarms not recorded", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LossRig rig;
        rig.link.Streaming = row.streaming;
        rig.alarmState.AlarmAutoSave = row.autoSave;
        // A jog in progress, with no run marked active.
        rig.run.MotionState = DirectionRise; // jogging
        rig.run.ReturnRequested = true;
        rig.run.ReturnDelay = 12;

        rig.vanish();

        EXPECT_FALSE(rig.run.TestRunning);
        EXPECT_EQ(rig.run.MotionState, 0);
        EXPECT_FALSE(rig.run.ReturnRequested);
        // The progress view is closed only when the loss interrupts a parameter read.
        EXPECT_EQ(rig.progress.closed, row.streaming ? 0 : 1);
        EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("Connection lost"));
        EXPECT_EQ(rig.mainWindow.labstateColour, StateRed);
        // The alarm is logged only when auto-save is on; the red state text is shown either way.
        EXPECT_EQ(rig.alarmLog().size(), row.autoSave ? 1u : 0u);
        EXPECT_TRUE(rig.prompts.calls().empty()) << rig.prompts.messageTexts().join(u'|').toStdString();
    }
}

TEST(LinkLoss, AStartAfterTheLossIsRefusedAndSendsNothing)
{
    for (const bool wasRunning : {true, false}) {
        SCOPED_TRACE(wasRunning ? "lost in a run" : "lost while idle");
        LossRig rig;
        if (wasRunning) {
            rig.control.startTest();
            rig.feed(0.5, 1000);
            ASSERT_TRUE(rig.run.TestRunning);
        }
        rig.vanish();
        ASSERT_FALSE(rig.link.Streaming);
        // Recorded after the loss, so the refused start must leave both counts as they are.
        const qint32 samples = rig.store.SampleCount;
        const qsizetype written = rig.fake->writes().size();
        rig.window.calls.clear();

        rig.control.startTest();

        // Exactly one box, the refusal.
        EXPECT_EQ(rig.prompts.messageTexts(), QStringList{QStringLiteral("No data")});
        EXPECT_FALSE(rig.run.TestRunning);
        EXPECT_EQ(rig.store.SampleCount, samples);
        EXPECT_EQ(rig.fake->writes().size(), written);
        EXPECT_TRUE(rig.window.calls.isEmpty());
    }
}
