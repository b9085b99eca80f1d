#include "device/runsupervisor.h"

#include "supervisionrig.h"

#include "platform/deferrederror.h"
#include "platform/vberrors.h"

#include <QLocale>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using namespace strevant;
using namespace strevant::device;
using test::SupervisionRig;

namespace {

using Rig = SupervisionRig;

// The three words the motor decoder yields for a stop at speed zero; each test appends the further
// "stop" words that its case adds.
QStringList stopFrames()
{
    // FrequenceCtl(0, "00.0"): speed words 0 and CmdStopMotor twice.
    return {QStringLiteral("speed 0"), QStringLiteral("stop"), QStringLiteral("stop")};
}

// Sets the default locale for one test and puts it back.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    // Puts back the C locale, not whichever default was in force when the guard was made.
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// ---------------------------------------------------------------------------
// Rule 30: break by force drop

TEST(EndRules, BreakByForceDropNeedsAPeakAboveNullForceAndBreakPoint)
{
    // Each case gives the break-drop percent, the standard's null force in N, the peak and the
    // following force in kgf, and whether the second frame must end the run. At 50 %, 49 kgf is
    // below half of the 100 kgf peak and ends the run while 51 does not. A null force of 1000 N is
    // above the 980.65 N peak, so the rule stays off; 900 N is below it.
    const struct {
        float percent;
        float nullForce; // N
        double peakKgf;
        double dropKgf;
        bool ends;
    } cases[] = {
        {50, 0, 100, 49, true},
        {50, 0, 100, 51, false},
        // Rule off.
        {0, 0, 100, 10, false},
        {-5, 0, 100, 10, false},
        // A peak of 9 kgf (88 N) lies below the break point of 10 per mille (98 N).
        {50, 0, 9, 1.5, false},
        // A peak below the standard's null force.
        {50, 1000, 100, 49, false},
        {50, 900, 100, 49, true},
    };
    // A fresh rig per case, so latches and the sample store of one case never reach the next.
    for (const auto& c : cases) {
        Rig rig;
        rig.specimen.BreakDropPercent = c.percent;
        rig.standard.StdNullForce = c.nullForce;
        rig.openStore();
        rig.feed(c.peakKgf, 1300);
        ASSERT_TRUE(rig.run.TestRunning);
        // The peak frame's writes are dropped, so only the reaction to the second frame is
        // compared.
        rig.clearMotor();
        rig.feed(c.dropKgf, 1400);
        EXPECT_EQ(!rig.run.TestRunning, c.ends) << c.percent << " " << c.nullForce << " " << c.peakKgf;
        if (c.ends) {
            EXPECT_EQ(rig.run.EndReason, EndByBreak);
            EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("End: break"));
            EXPECT_EQ(rig.mainWindow.labstateColour, StateNormal);
            // The end of the run: CmdStopMotor, the start button, the tabs,
            // the save button, no markers with 4 samples.
            EXPECT_EQ(rig.motor(), QStringList{QStringLiteral("stop")});
            EXPECT_FALSE(rig.window.running);
            EXPECT_TRUE(rig.window.saveEnabled);
            EXPECT_TRUE(rig.window.calls.contains(QStringLiteral("stbPicEnable")));
            EXPECT_TRUE(rig.window.calls.contains(QStringLiteral("ShowAverage(false)")));
            EXPECT_FALSE(rig.run.ReturnRequested);
        } else {
            EXPECT_EQ(rig.run.EndReason, 0);
            EXPECT_TRUE(rig.motor().isEmpty());
            EXPECT_TRUE(rig.window.running);
        }
        // Any message box here would mean the path raised an error; its texts are printed on
        // failure.
        EXPECT_TRUE(rig.prompts.calls().empty()) << rig.prompts.messageTexts().join(u'\n').toStdString();
    }
}

// ---------------------------------------------------------------------------
// Over-load and limit load

TEST(Overload, StopsTheMotorAndRaisesKind2OnEveryFrameOfARunWhileItHolds)
{
    Rig rig;
    rig.run.LimitLatch = true; // only the over-load check acts

    // Without a run the force only shows.
    rig.feed(1010, 900);
    // Before startRun, TestRunning is false, so 1010 kgf causes neither a motor write nor an alarm
    // row.
    EXPECT_TRUE(rig.motor().isEmpty());
    EXPECT_TRUE(rig.alarmView.rows.empty());

    // Exactly 1.01 x full scale: the opening frame, the frame at SampleCount
    // 1 and the ordinary append, which also ends the run by rule 40.
    rig.startRun();
    QStringList expected;
    // Four frames at 1010 kgf, 100 ms apart. Each of the first three gives the stop words plus a
    // stop. The fourth arrives after rule 40 has ended the run and writes nothing.
    for (int i = 0; i < 4; ++i) {
        rig.alarmState.QovErrorType = 0; // a repeated kind would be dropped by the log
        rig.feed(1010, 1000 + i * 100);
        if (i < 3) {
            expected << stopFrames() << QStringLiteral("stop");
            // The text reads "Stopped" after each over-load stop until the third frame, where the
            // end of the run replaces it.
            EXPECT_EQ(rig.mainWindow.labstate, i < 2 ? QStringLiteral("Stopped") : QStringLiteral("End: maximum load"));
        }
    }
    expected << QStringLiteral("stop"); // the end of the run, after the third frame's stop
    EXPECT_EQ(rig.motor(), expected);
    // One alarm row for each frame while the run was active: three in all.
    ASSERT_EQ(rig.alarmView.rows.size(), 3u);
    for (const auto& row : rig.alarmView.rows) {
        EXPECT_EQ(row.kind, QStringLiteral("2"));
        EXPECT_EQ(row.message, QStringLiteral("Overload"));
    }
    EXPECT_FALSE(rig.run.TestRunning);
    EXPECT_EQ(rig.run.EndReason, EndByMaxLoad);
}

TEST(Overload, JustBelowTheThresholdDoesNothing)
{
    Rig rig;
    rig.run.LimitLatch = true;
    rig.openStore();
    rig.clearMotor();
    // 1009.9 kgf is under 1.01 x full scale (1010 kgf) but at or above full scale, so rule 40 ends
    // the run with a single stop and no Overload row.
    rig.feed(1009.9, 1300);
    EXPECT_EQ(rig.motor(), QStringList{QStringLiteral("stop")}); // only the end by rule 40
    EXPECT_TRUE(rig.alarmView.rows.empty());
}

TEST(LimitLoad, StopsOncePerProgramRunAndLeavesTheEndReason)
{
    // 950 kgf equals LimitForce (0.95 x 1000 kgf). The test checks that the limit stop latches,
    // ends the run without changing EndReason, and is not repeated in a later run while LimitLatch
    // stays set.
    Rig rig;
    rig.run.EndReason = EndByBreak; // the previous run ended by a break

    rig.openStore();
    rig.clearMotor();
    rig.feed(950, 1300);
    // The latch stays set after the run ends; the second run below depends on it.
    EXPECT_TRUE(rig.run.LimitLatch);
    EXPECT_FALSE(rig.run.TestRunning);
    EXPECT_EQ(rig.run.EndReason, EndByBreak);
    // Motor stop with the red text, CmdStopMotor again, then the end's stop.
    EXPECT_EQ(rig.motor(), stopFrames() << QStringLiteral("stop") << QStringLiteral("stop"));
    // The status text follows the unchanged EndReason, so it shows the previous run's break text.
    EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("End: break"));
    ASSERT_EQ(rig.alarmView.rows.size(), 1u);
    EXPECT_EQ(rig.alarmView.rows[0].kind, QStringLiteral("2"));
    EXPECT_EQ(rig.alarmView.rows[0].message, QStringLiteral("Limit load"));
    // The limit alarm is also written to the log file in the program folder.
    ASSERT_EQ(rig.alarmLog().size(), 1u);
    EXPECT_EQ(rig.alarmLog()[0].message, QStringLiteral("Limit load"));
    EXPECT_FALSE(rig.window.running);

    // A second run passes 0.95 x full scale; rule 40 ends it at full scale.
    rig.openStore(5000);
    rig.clearMotor();
    rig.feed(950, 5300);
    EXPECT_TRUE(rig.run.TestRunning);
    // LimitLatch is still true from the first run, so 950 kgf now passes with no motor write.
    EXPECT_TRUE(rig.motor().isEmpty());
    rig.feed(1000, 5400);
    EXPECT_FALSE(rig.run.TestRunning);
    EXPECT_EQ(rig.run.EndReason, EndByMaxLoad);
    EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("End: maximum load"));
    // Still the single row from the first run: no new limit alarm was raised.
    EXPECT_EQ(rig.alarmView.rows.size(), 1u);
}

TEST(LimitLoad, OnTheOpeningFrameStopsTheMotorButCannotEndTheRun)
{
    Rig rig;
    rig.startRun();
    // On the opening frame, 960 kgf is over the limit: the stop words and a stop are written and
    // the latch is set, yet the run is not ended.
    rig.feed(960, 1000); // opening frame
    EXPECT_TRUE(rig.run.LimitLatch);
    EXPECT_EQ(rig.motor(), stopFrames() << QStringLiteral("stop"));
    rig.feed(960, 1100);
    rig.feed(960, 1200);
    // Latched: the run stays active with the motor stopped.
    EXPECT_TRUE(rig.run.TestRunning);
    // The later frames neither end the run nor add writes: still the four words from the opening
    // frame.
    EXPECT_EQ(rig.motor().size(), 4);
}

// ---------------------------------------------------------------------------
// Rule 50: force decay and the rolling maximum

TEST(RollingMaximum, LeavesOutTheValuePassedAndTheOneBeforeIt)
{
    Rig rig;
    const std::vector<float> values = {5, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<float> results;
    for (float v : values) {
        // LoadcellTmpData is called directly, outside the frame path.
        results.push_back(rig.supervisor.LoadcellTmpData(v));
    }
    // The first two results are 0. From the third call on, each result is the largest earlier
    // value, leaving out the two latest values. So 9, passed second, is returned from the fourth
    // call up to the thirteenth, and the fourteenth call sees only 1s.
    const std::vector<float> expected = {0, 0, 5, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1};
    EXPECT_EQ(results, expected);
    // After fourteen calls, entry 0 holds the last value (1) while entry 11 holds 0.
    EXPECT_EQ(rig.run.DecayRegister[0], 1);
    EXPECT_EQ(rig.run.DecayRegister[11], 0);
}

TEST(EndRules, ForceDecayWaitsForElevenSamples)
{
    Rig rig;
    rig.specimen.ForceDecayPercent = QVariant(80.0);
    rig.openStore();
    // openStore leaves SampleCount at 2, so eight appends bring it to the 10 asserted below.
    qint32 t = 1300;
    for (int k = 1; k <= 8; ++k) {
        rig.feed(100, t += 100);
    }
    // SampleCount 10: 70 kgf is below 80 % of 100 kgf, but too early.
    ASSERT_EQ(rig.store.SampleCount, 10);
    // 70 kgf is below 80 kgf (80 % of the 100 kgf peak), but rule 50 does not act at SampleCount
    // 10.
    rig.feed(70, t += 100);
    EXPECT_TRUE(rig.run.TestRunning);
    // SampleCount 11.
    rig.feed(70, t += 100);
    EXPECT_FALSE(rig.run.TestRunning);
    EXPECT_EQ(rig.run.EndReason, EndByForceDecay);
    // The append that ends the run is still counted, giving 12.
    EXPECT_EQ(rig.store.SampleCount, 12);
    EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("End: force decay"));
    // More than 10 samples: the markers are shown.
    EXPECT_TRUE(rig.window.averageShown);
}

TEST(EndRules, ForceDecayComparesWithTheRollingMaximumOfThePreviousAppend)
{
    const struct {
        QVariant percent;
        int endsAt; // append (1-based) that ends the run; 0 none
    } cases[] = {
        {QVariant(80.0), 14},
        {QVariant(QStringLiteral("80")), 14},
        {QVariant(), 0},
        {QVariant(0), 0},
    };
    // At 80 % the limit is 80 kgf. The peak at append 11 enters the rolling maximum at append 13,
    // and append 14 compares 79 kgf with it and ends the run. A string "80" is read the same way.
    // An empty QVariant or 0 leaves rule 50 off, so no append ends the run.
    for (const auto& c : cases) {
        Rig rig;
        rig.specimen.ForceDecayPercent = c.percent;
        rig.openStore();
        // Ten appends at 50 kgf, a peak of 100 kgf, then 79 kgf: the peak
        // enters the rolling maximum only two appends later.
        std::vector<double> forces(10, 50.0);
        forces.push_back(100);
        forces.insert(forces.end(), 5, 79.0);
        int endedAt = 0;
        qint32 t = 1300;
        // The loop stops at the first ended run, so endedAt records only that append.
        for (std::size_t k = 0; k < forces.size() && rig.run.TestRunning; ++k) {
            rig.feed(forces[k], t += 100);
            if (!rig.run.TestRunning) {
                endedAt = int(k) + 1;
            }
        }
        EXPECT_EQ(endedAt, c.endsAt) << c.percent.toString().toStdString();
        EXPECT_TRUE(rig.prompts.calls().empty());
    }
}

// ---------------------------------------------------------------------------
// Rule 10: force target held

TEST(EndRules, ForceTargetStopsRestartsBelow95PercentAndEndsAfterTheHoldTime)
{
    Rig rig;
    // Target 1000 N with a 5 s hold: 102 kgf is 1000.26 N, and 95 % of the target is 950 N.
    rig.standard.StdForceTarget = 1000; // N
    rig.standard.StdHoldTime = 5;
    rig.openStore();
    const struct {
        qint32 tick;
        double kgf;
        QStringList motor;
        const char* labstate; // nullptr: unchanged
        bool running;
    } frames[] = {
        {2000, 50, {}, nullptr, true},
        // 1000.26 N: the target, the motor stops.
        {3000, 102, stopFrames(), "Stopped", true},
        // 939.8 N, below 95 %: the motor runs again downwards at txtSpeed.
        {4000, 95.84, {QStringLiteral("speed 40"), QStringLiteral("fall")}, "Moving down", true},
        {4500, 94, {}, nullptr, true},
        // Between 95 % and 100 %: nothing.
        {5000, 99, {}, nullptr, true},
        {6000, 102, stopFrames(), "Stopped", true},
        // Exactly 5000 ms after the first reaching: still held.
        {8000, 99, {}, nullptr, true},
        // 5001 ms, the force below the target: restarted, then the end.
        {8001, 90, {QStringLiteral("speed 40"), QStringLiteral("fall"), QStringLiteral("stop")}, "End: force held",
         false},
    };
    // Frames with a null labstate keep the text of the last frame that set one.
    QString lastText = rig.mainWindow.labstate;
    for (const auto& f : frames) {
        // Writes are cleared before each frame, so each row compares only its own words.
        rig.clearMotor();
        rig.feed(f.kgf, f.tick);
        EXPECT_EQ(rig.motor(), f.motor) << f.tick;
        if (f.labstate != nullptr) {
            lastText = QString::fromUtf8(f.labstate);
        }
        EXPECT_EQ(rig.mainWindow.labstate, lastText) << f.tick;
        EXPECT_EQ(rig.run.TestRunning, f.running) << f.tick;
        // The stops show their text in StateRed, and the restart at 4000 goes back to StateNormal
        // with HoldPhase set to HoldMotorRestarted. After that restart, 94 kgf at 4500 (921.8 N,
        // also below 95 %) writes nothing.
        if (f.tick == 3000 || f.tick == 6000) {
            EXPECT_EQ(rig.mainWindow.labstateColour, StateRed);
        }
        if (f.tick == 4000) {
            EXPECT_EQ(rig.mainWindow.labstateColour, StateNormal);
            EXPECT_EQ(rig.run.HoldPhase, HoldMotorRestarted);
        }
    }
    // The hold is counted from the first reaching at 3000, not from the second at 6000: 8001 -
    // 3000 = 5001 ms is over 5 s. ForceHoldStart is cleared at the end.
    EXPECT_EQ(rig.run.EndReason, EndByForceHold);
    EXPECT_EQ(rig.run.ForceHoldStart, 0);
}

TEST(EndRules, ZeroHoldTimeEndsOnTheFirstFrameAfterReachingTheTarget)
{
    Rig rig;
    rig.standard.StdForceTarget = 500;
    rig.standard.StdHoldTime = 0;
    rig.openStore();
    // 60 kgf is 588.4 N, over the 500 N target. With a hold of 0, the reaching frame itself does
    // not end the run; the next one, 1 ms later, does.
    rig.feed(60, 2000); // 588 N: reached, elapsed 0
    EXPECT_TRUE(rig.run.TestRunning);
    rig.feed(60, 2001);
    EXPECT_FALSE(rig.run.TestRunning);
    EXPECT_EQ(rig.run.EndReason, EndByForceHold);
}

TEST(EndRules, HoldTimingSurvivesAWrapOfTheTickCount)
{
    Rig rig;
    rig.standard.StdForceTarget = 500;
    rig.standard.StdHoldTime = 1;
    // Puts the opening frames just below the qint32 maximum of 2147483647. The reaching tick
    // 2147483600 plus 1000 wraps to a negative value, and the elapsed time still comes out as 1000
    // ms, not over the 1 s hold; 1001 ms ends the run.
    rig.openStore(2147483000);
    const qint32 reached = 2147483600;
    rig.feed(60, reached);
    EXPECT_TRUE(rig.run.TestRunning);
    // The sum is done in quint32, where the wrap is defined; the cast back gives the negative
    // tick.
    rig.feed(60, qint32(quint32(reached) + 1000)); // past the wrap, exactly 1 s
    EXPECT_TRUE(rig.run.TestRunning);
    rig.feed(60, qint32(quint32(reached) + 1001));
    EXPECT_FALSE(rig.run.TestRunning);
    EXPECT_EQ(rig.run.EndReason, EndByForceHold);
}

// ---------------------------------------------------------------------------
// Rule 20: displacement target held

TEST(EndRules, DisplacementTargetStopsOnceAndEndsAfterTheHoldTime)
{
    Rig rig;
    rig.standard.StdDispTarget = 10; // mm
    rig.standard.StdHoldTime = 2;
    // Set beforehand to check that the end of the run clears it.
    rig.run.Returning = true;
    rig.openStore();
    // At 3000 the target is reached and the stop words are written. 12 mm afterwards writes
    // nothing. 5000 is exactly 2 s after the reaching and the run holds; 5001 ends it with a stop.
    const struct {
        qint32 tick;
        double mm;
        QStringList motor;
        bool running;
    } frames[] = {
        {2000, 5, {}, true},
        {3000, 10, stopFrames(), true},
        // Acted on once per run.
        {4000, 12, {}, true},
        {5000, 12, {}, true},
        {5001, 12, {QStringLiteral("stop")}, false},
    };
    for (const auto& f : frames) {
        rig.clearMotor();
        // The force stays at 50 kgf; only the displacement changes.
        rig.feed(50, f.tick, f.mm);
        EXPECT_EQ(rig.motor(), f.motor) << f.tick;
        EXPECT_EQ(rig.run.TestRunning, f.running) << f.tick;
    }
    EXPECT_EQ(rig.run.EndReason, EndByDispHold);
    // DispTargetReached keeps the mark after the end, while DispHoldStart goes back to 0.
    EXPECT_EQ(rig.run.DispTargetReached, DispTargetMark);
    EXPECT_EQ(rig.run.DispHoldStart, 0);
    EXPECT_FALSE(rig.run.Returning);
    EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("End: displacement held"));
}

// ---------------------------------------------------------------------------
// Several rules on one frame

TEST(EndRules, TheLastRuleInTheOrderDecides)
{
    // Each case lists the rules made true on one frame and the EndReason expected. Together the
    // cases show the rules checked in the order 30, 40, 50, 10, 20, with the last true rule
    // setting the reason.
    const struct {
        std::set<int> rules;
        qint16 reason;
    } cases[] = {
        {{30}, EndByBreak},
        {{30, 40}, EndByMaxLoad},
        {{30, 40, 20}, EndByDispHold},
        {{30, 40, 50}, EndByForceDecay},
        {{30, 50}, EndByForceDecay},
        {{30, 40, 50, 10}, EndByForceHold},
        {{10, 50}, EndByForceHold},
        {{30, 40, 50, 10, 20}, EndByDispHold},
        {{10, 20}, EndByDispHold},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.openStore();
        qint32 t = 1300;
        // Twelve appends at 50 kgf pass the eleven-sample wait of rule 50 before any rule is
        // switched on.
        for (int k = 0; k < 12; ++k) {
            rig.feed(50, t += 100);
        }
        ASSERT_TRUE(rig.run.TestRunning);
        // The tick of the deciding frame. Hold starts are set 6000 ms before it, so both 5 s holds
        // have run out.
        const qint32 last = 10000;
        const auto has = [&](int rule) { return c.rules.count(rule) != 0; };
        if (has(30)) {
            rig.specimen.BreakDropPercent = 100; // the current force is the peak
        }
        if (has(50)) {
            // Any force is below 100000 % of the rolling maximum, so rule 50 fires.
            rig.specimen.ForceDecayPercent = QVariant(100000.0);
        }
        if (has(10)) {
            // 100 N is far below the 490 N of 50 kgf, so the force target counts as reached and
            // held.
            rig.standard.StdForceTarget = 100;
            rig.standard.StdHoldTime = 5;
            rig.run.ForceHoldStart = last - 6000;
        }
        if (has(20)) {
            rig.standard.StdDispTarget = 1000;
            rig.standard.StdHoldTime = 5;
            // The mark makes rule 20 treat the target as already reached; 1000 mm is never fed.
            rig.run.DispTargetReached = DispTargetMark;
            rig.run.DispHoldStart = last - 6000;
        }
        // The latch keeps the limit-load stop from acting on the 1000 kgf frame, so only rule 40
        // at full scale applies.
        rig.run.LimitLatch = true;
        rig.feed(has(40) ? 1000 : 50, last);
        EXPECT_FALSE(rig.run.TestRunning);
        EXPECT_EQ(rig.run.EndReason, c.reason) << *c.rules.begin() << " " << c.rules.size();
        // The status text must equal the language text under the key for the expected EndReason.
        EXPECT_EQ(rig.mainWindow.labstate, rig.mainText(TestRunSupervisor::endReasonKey(c.reason).toLatin1().constData()));
        EXPECT_FALSE(rig.window.running);
    }
}

// ---------------------------------------------------------------------------
// The end of the run and the return set-up

TEST(EndOfRun, PreparesTheReturnOnlyWithAReturnSpeedAndADisplacement)
{
    // Each case gives the return speed, the end displacement, whether the port stays open, whether
    // a return is requested, and the motor words after the ending frame.
    const struct {
        const char* name;
        float returnSpeed;
        double endMm; // absolute; the origin is 2 mm
        bool portOpen;
        bool requested;
        QStringList motor;
    } cases[] = {
        {"return", 50, 7.5, true, true,
         {QStringLiteral("stop"), QStringLiteral("preset(0,10000)"), QStringLiteral("encoderZero")}},
        {"no return speed", 0, 7.5, true, false, {QStringLiteral("stop")}},
        {"displacement 0", 50, 2, true, false, {QStringLiteral("stop")}},
        {"port closed", 50, 7.5, false, false, {}},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.deviceSettings.SetEncoderData = 10;
        rig.standard.StdReturnSpeed = c.returnSpeed;
        rig.specimen.BreakDropPercent = 50;
        // Origin 2 mm: ReturnTravel is the distance from it, 7.5 - 2 = 5.5 mm. At 2 mm the travel
        // is 0 and no return is set up.
        rig.openStore(1000, 2);
        // A 100 kgf peak, then 40 kgf below its 50 %, so the second frame ends the run by break.
        rig.feed(100, 1300, c.endMm);
        rig.clearMotor();
        rig.window.calls.clear();
        if (!c.portOpen) {
            // Closing the port after the peak frame makes the end-of-run command write nothing.
            rig.port->setPortOpen(false);
        }
        rig.feed(40, 1400, c.endMm);
        EXPECT_FALSE(rig.run.TestRunning) << c.name;
        EXPECT_EQ(rig.run.ReturnTravel, std::abs(c.endMm - 2)) << c.name;
        EXPECT_EQ(rig.run.ReturnRequested, c.requested) << c.name;
        // A requested return sets ReturnDelay to ReturnStartDelay and makes one blocking wait of
        // ReturnSetUpWaitMs, which the rig records instead of sleeping.
        EXPECT_EQ(rig.run.ReturnDelay, c.requested ? ReturnStartDelay : 0) << c.name;
        EXPECT_EQ(rig.waits, c.requested ? std::vector<int>{ReturnSetUpWaitMs} : std::vector<int>{}) << c.name;
        EXPECT_EQ(rig.motor(), c.motor) << c.name;
        if (c.requested) {
            EXPECT_FALSE(rig.run.ReturnPending);
            EXPECT_EQ(rig.run.CurrentDisplacement, 0); // zeroed for the return
        }
        // With the port closed the end-of-run command does nothing at all.
        EXPECT_EQ(rig.window.calls.contains(QStringLiteral("ShowAverage(false)")), c.portOpen) << c.name;
        EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("End: break")) << c.name;
        EXPECT_TRUE(rig.prompts.calls().empty()) << c.name;
    }
}

TEST(EndOfRun, SavesAtOnceOnlyWhenAtuoSaveIsOne)
{
    const struct {
        const char* value; // nullptr: never written
        bool saves;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {"2", false}, {nullptr, false}};
    for (const auto& c : cases) {
        Rig rig;
        if (c.value != nullptr) {
            rig.settings.write(QStringLiteral("Settings"), QStringLiteral("AtuoSave"), QString::fromLatin1(c.value));
        }
        bool runningAtSave = true;
        // Records TestRunning at the moment of the save, which must already be false.
        rig.window.onSave = [&] { runningAtSave = rig.run.TestRunning; };
        rig.specimen.BreakDropPercent = 50;
        rig.openStore();
        rig.feed(100, 1300);
        rig.feed(40, 1400);
        EXPECT_EQ(rig.window.calls.contains(QStringLiteral("menuFileSave_Click")), c.saves)
            << (c.value ? c.value : "none");
        if (c.saves) {
            EXPECT_FALSE(runningAtSave);
        }
        EXPECT_TRUE(rig.prompts.calls().empty());
    }
}

// ---------------------------------------------------------------------------
// Stop and the automatic return

TEST(Stop, ControllerStopStatusCancelsAWaitingReturn)
{
    Rig rig;
    // A waiting return is staged by hand; the stop status frame must cancel it.
    rig.run.ReturnPending = true;
    rig.run.ReturnRequested = true;
    rig.run.ReturnDelay = 12;
    // A zero-load frame carrying StatusStop in its state byte.
    rig.feed(test::statusFrame(StatusStop), 1000);
    EXPECT_EQ(rig.window.calls, QStringList{QStringLiteral("cmdStop_Click")});
    EXPECT_FALSE(rig.run.ReturnRequested);
    EXPECT_FALSE(rig.run.ReturnPending);
    EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("Stopped by controller"));
}

TEST(Stop, AStopInsideTheReturnSetUpLeavesNoReturn)
{
    // Runs once without and once with a stop during the return set-up.
    for (bool stop : {false, true}) {
        Rig rig;
        rig.block.FullStrokeCoef = 0; // the zero fails and shows its box
        rig.standard.StdReturnSpeed = 50;
        rig.specimen.BreakDropPercent = 50;
        // The callback runs while the SetEncoder error box is shown, so stopflag is called inside
        // the return set-up.
        rig.prompts.setOnMessage([&](const platform::MessageRequest&) {
            if (stop) {
                rig.supervisor.stopflag();
            }
        });
        rig.openStore();
        rig.feed(100, 1300, 5);
        rig.feed(40, 1400, 6);
        EXPECT_FALSE(rig.run.TestRunning);
        EXPECT_EQ(rig.prompts.messageTexts(),
                  QStringList{platform::ErrorScope::messageText(QStringLiteral("SetEncoder"),
                                                                platform::vbError(platform::vberr::Overflow))});
        // The set-up still requests the return unless stopflag ran during it; ReturnPending stays
        // false either way.
        EXPECT_EQ(rig.run.ReturnRequested, !stop);
        EXPECT_FALSE(rig.run.ReturnPending);
    }
}

// ---------------------------------------------------------------------------

TEST(OutMotoFre, FormatsTheLeadingNumberWithTwoDecimals)
{
    // OutMotoFre reads the leading number, skipping leading blanks and ignoring trailing text; an
    // empty string gives 0.00.
    EXPECT_EQ(OutMotoFre(QStringLiteral("40")), QStringLiteral("40.00"));
    EXPECT_EQ(OutMotoFre(QString()), QStringLiteral("0.00"));
    EXPECT_EQ(OutMotoFre(QStringLiteral(" 7.5 mm")), QStringLiteral("7.50"));
    EXPECT_EQ(OutMotoFre(QStringLiteral(".25")), QStringLiteral("0.25"));
    // The speed words are read back with ".", so a comma locale must not
    // turn 25.5 mm/min into 25.
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(OutMotoFre(QStringLiteral("25.5")), QStringLiteral("25.50"));
    // speedCount of the formatted text must equal that of "25.50" under the comma locale too.
    EXPECT_EQ(speedCount(OutMotoFre(QStringLiteral("25.5"))), speedCount(QStringLiteral("25.50")));
}

TEST(LanguageTexts, EveryStatusAndAlarmTextIsInTheThreeLanguageFiles)
{
    // The status and alarm keys the supervision uses; the rig's own language file defines the same
    // keys.
    const char* const keys[] = {"Ctr12", "Ctr87", "Ctr89", "Ctr90", "Ctr96", "Ctr97",
                                "Ctr122", "Ctr123", "Ctr124", "Ctr131", "Ctr132"};
    // Indexes 0 to 2 select the three language files in the resources through languageFileName.
    for (qint16 index = 0; index <= 2; ++index) {
        // Each language gets its own temporary folder and text loader.
        test::TempFolder temp;
        core::LanguageState language;
        language.LangFilePath = test::resourcesDir() + QLatin1Char('/') + core::languageFileName(index);
        platform::ScriptedPrompts prompts;
        const platform::ProgramFolder folder(temp.root());
        const core::ModuleSub texts(folder, language, prompts);
        for (const char* key : keys) {
            EXPECT_FALSE(texts.loadStr(QStringLiteral("Main"), QLatin1String(key)).isEmpty())
                << language.LangFilePath.toStdString() << " " << key;
        }
    }
}
