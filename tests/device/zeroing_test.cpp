/*
 * Tests the zero commands of Zeroing: the load-cell zero, the device zero and the choice of
 * displacement source. Each runs through a rig whose clock, event pump and pause are lambdas the
 * test controls. Each pump moves the clock on 100 ms and then runs onPump. A test makes the device
 * acknowledge by feeding a frame from onPump, or lets the wait time out by feeding nothing. The
 * tests then check the motor commands sent, the window's enable calls, the run and store state,
 * the alarm log and view, and any prompts raised.
 */
#include "device/zeroing.h"

#include "supervisionrig.h"

#include "platform/deferrederror.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace strevant;
using namespace strevant::device;

namespace {

using Readout = core::MainWindowPort::Readout;
using Menu = LinkWindowPort::Menu;

// The rig with the zero commands on a clock that each round of event pumping
// moves on by 100 ms.
class ZeroRig : public test::SupervisionRig {
public:
    ZeroRig()
    {
        // At 0.001 mm per count, 10 mm gives the 10000 that the device zero presets, as
        // "preset(0,10000)" shows.
        deviceSettings.SetEncoderData = 10; // 10000 counts at 0.001 mm
    }

    // The milliseconds the clock lambda returns; only the pump lambda moves them on.
    qint64 now = 0;
    // The number of pump rounds, which shows how long a wait looped before the acknowledge or the
    // time-out ended it.
    int pumps = 0;
    // Each pause Zeroing asks for, in ms, recorded instead of slept, so a test can check the 50 ms
    // waits around a change of source.
    std::vector<int> pauses;
    // Runs inside a round of event pumping, after the clock moved on.
    std::function<void()> onPump;
    // The three lambdas after the bindings are, in order, the clock, the pump and the pause.
    Zeroing zeroing{ZeroingBindings{run, store, loadCell, link, deviceSettings, sensor, controller, unitProcs, alarms,
                                    texts, mainWindow, linkWindow, window, prompts},
                    [this] { return now; },
                    [this] {
                        ++pumps;
                        now += 100;
                        if (onPump) {
                            onPump();
                        }
                    },
                    [this](int ms) { pauses.push_back(ms); }};
};

} // namespace

TEST(ZeroAck, LoadZeroIsAcknowledgedByTheNextMeasuredFrame)
{
    ZeroRig rig;
    // This force of 12.5 becomes the zero's offset, so LoadZeroOffset must come out as 12.5 times
    // KgfFactor.
    rig.feed(12.5, 500); // the last frame before the zero
    rig.store.MaxForce = 900;
    rig.run.ForceHoldStart = 1234;
    rig.run.CurrentTime = 8;
    rig.mainWindow.readouts.clear();
    rig.mainWindow.rawLabels.clear();
    // The acknowledging frame comes only in the third pump, with the clock at 300 ms, and the wait
    // must stop right there, so pumps stays at 3.
    rig.onPump = [&] {
        if (rig.pumps == 3) {
            rig.feed(77, 600);
        }
    };
    rig.zeroing.loadcellZero_Click();

    EXPECT_EQ(rig.pumps, 3);
    EXPECT_EQ(rig.run.ZeroAckPending, 0);
    EXPECT_EQ(rig.motor(), QStringList{QStringLiteral("loadZero")});
    EXPECT_EQ(rig.window.calls, (QStringList{QStringLiteral("disable"), QStringLiteral("enable")}));
    EXPECT_TRUE(rig.window.mainEnabled);
    // A load zero also clears the peak force, the hold start and the elapsed time.
    EXPECT_EQ(rig.store.MaxForce, 0);
    EXPECT_EQ(rig.run.ForceHoldStart, 0);
    EXPECT_EQ(rig.run.CurrentTime, 0);
    // ShowDot; the acknowledging frame itself is not decoded.
    EXPECT_EQ(rig.mainWindow.readout(Readout::Data, 1), QStringLiteral("0.00"));
    // Empty raw labels show that the frame taken as the acknowledge is consumed without being
    // decoded.
    EXPECT_TRUE(rig.mainWindow.rawLabels.empty());
    EXPECT_EQ(rig.run.LoadZeroOffset, float(12.5 * KgfFactor));
    EXPECT_TRUE(rig.alarmView.rows.empty());
    EXPECT_TRUE(rig.prompts.calls().empty());
}

TEST(ZeroAck, TimeOutAfterOneSecondRaisesCtr87OfKind4)
{
    ZeroRig rig;
    rig.zeroing.loadcellZero_Click();
    // With no frame the wait ends by time: ten pumps of 100 ms bring the clock to 1000 ms, which
    // must reach AckWaitMs.
    EXPECT_EQ(rig.pumps, 10);
    EXPECT_GE(rig.now, Zeroing::AckWaitMs);
    // The pending flag stays set after the time-out, so a late frame can still clear it.
    EXPECT_EQ(rig.run.ZeroAckPending, 1);
    ASSERT_EQ(rig.alarmLog().size(), 1u);
    EXPECT_EQ(rig.alarmLog()[0].kindField, QStringLiteral("4"));
    EXPECT_EQ(rig.alarmLog()[0].message, QStringLiteral("No zero acknowledge"));
    EXPECT_TRUE(rig.window.mainEnabled);
    EXPECT_EQ(rig.motor(), QStringList{QStringLiteral("loadZero")});

    // A frame that comes later is still the acknowledge.
    rig.mainWindow.rawLabels.clear();
    // The first frame after the time-out only clears the pending flag and is not shown; only the
    // second frame reaches the raw labels.
    rig.feed(3, 5000);
    EXPECT_EQ(rig.run.ZeroAckPending, 0);
    EXPECT_TRUE(rig.mainWindow.rawLabels.empty());
    rig.feed(3, 5100);
    EXPECT_FALSE(rig.mainWindow.rawLabels.empty());
}

TEST(ZeroAck, TimeOutFollowsTheAlarmSwitches)
{
    const struct {
        bool save;
        bool show;
        std::size_t logLines;
        bool shown;
    } cases[] = {{true, true, 1, true}, {false, true, 0, true}, {false, false, 0, false}};
    for (const auto& c : cases) {
        ZeroRig rig;
        rig.alarmState.AlarmAutoSave = c.save;
        rig.alarmState.AlarmAutoShow = c.show;
        rig.zeroing.menuTestZero_Click();
        EXPECT_EQ(rig.alarmLog().size(), c.logLines) << c.save << c.show;
        EXPECT_EQ(rig.alarmView.shown > 0, c.shown) << c.save << c.show;
        EXPECT_EQ(rig.run.ZeroAckPending, 1);
    }
}

TEST(DeviceZero, ZeroesTheDisplacementSourceThenTheDevice)
{
    ZeroRig rig;
    rig.run.CurrentDisplacement = 4;
    rig.run.DisplacementOrigin = 2;
    bool disabledAfterCommand = false;
    rig.onPump = [&] {
        // Records, at the first pump, that the window is already disabled and deviceZero is the
        // last command, so the wait runs with the window locked.
        disabledAfterCommand = !rig.window.mainEnabled && rig.motor().endsWith(QStringLiteral("deviceZero"));
        // Feeding in the first pump acknowledges at once, so the wait ends after a single pump.
        rig.feed(1, 100);
    };
    rig.zeroing.menuTestZero_Click();
    // The encoder is preset and zeroed before the device zero goes out.
    EXPECT_EQ(rig.motor(),
              (QStringList{QStringLiteral("preset(0,10000)"), QStringLiteral("encoderZero"), QStringLiteral("deviceZero")}));
    EXPECT_TRUE(disabledAfterCommand);
    EXPECT_EQ(rig.pumps, 1);
    EXPECT_EQ(rig.run.ZeroAckPending, 0);
    // After the acknowledge, both the displacement and its origin are back at 0.
    EXPECT_EQ(rig.run.CurrentDisplacement, 0);
    EXPECT_EQ(rig.run.DisplacementOrigin, 0);
    EXPECT_TRUE(rig.window.mainEnabled);
    EXPECT_TRUE(rig.alarmView.rows.empty());
}

TEST(Zeroing, ZeroCommandsAreRefusedWhileATestRuns)
{
    ZeroRig rig;
    // While a test runs, each zero command returns before it touches the motor, the window, the
    // pump or the stored maxima.
    rig.run.TestRunning = true;
    rig.store.MaxForce = 900;
    rig.run.ForceHoldStart = 55;
    rig.zeroing.loadcellZero_Click();
    rig.zeroing.menuTestZero_Click();
    rig.sensor.qovencoderZero_Click();
    EXPECT_TRUE(rig.motor().isEmpty());
    EXPECT_TRUE(rig.window.calls.isEmpty());
    EXPECT_EQ(rig.pumps, 0);
    EXPECT_EQ(rig.run.ZeroAckPending, 0);
    EXPECT_EQ(rig.store.MaxForce, 900);
    EXPECT_EQ(rig.run.ForceHoldStart, 55);
    EXPECT_TRUE(rig.prompts.calls().empty());
}

// ---------------------------------------------------------------------------
// The displacement sensor

TEST(SensorChoice, SendsTheSourceChecksTheItemAndSkipsSixEvents)
{
    for (qint16 index = 0; index <= 2; ++index) {
        ZeroRig rig;
        // The starting source (index + 1) % 3 always differs from index, so every case is a real
        // change of source.
        rig.loadCell.DisplacementSource = qint16((index + 1) % 3);
        rig.run.LvdtRawValue = 7;
        rig.run.TestRunning = true; // not refused while running
        rig.zeroing.sysEncoderLvdt_Click(index);
        // The command's second value is 4 + index: index 0 sends cmd(4,4) and index 2 sends
        // cmd(4,6).
        EXPECT_EQ(rig.motor(), QStringList{QStringLiteral("cmd(4,%1)").arg(4 + index)});
        EXPECT_EQ(rig.pauses, (std::vector<int>{50, 50}));
        EXPECT_EQ(rig.loadCell.DisplacementSource, index);
        // Only choosing index 1 clears LvdtRawValue; the other two leave the 7 in place.
        EXPECT_EQ(rig.run.LvdtRawValue, index == 1 ? 0 : 7);
        EXPECT_EQ(rig.link.ReceiveSkipCount, Zeroing::SkipAfterChange);
        for (int i = 0; i <= 2; ++i) {
            // Exactly one of the three menu items is checked: the one for the chosen index.
            EXPECT_EQ(rig.linkWindow.isChecked(Menu::EncoderLvdt, i), i == index) << index << i;
        }
        EXPECT_TRUE(rig.prompts.calls().empty());
    }
}

TEST(SensorChoice, AnIndexWithoutAnItemChangesNothing)
{
    ZeroRig rig;
    // Index 3 has no menu item, so the error text joins the handler's name and MenuItemMissing,
    // and no state or command changes.
    rig.zeroing.sysEncoderLvdt_Click(3);
    EXPECT_EQ(rig.prompts.messageTexts(),
              QStringList{platform::ErrorScope::messageText(QStringLiteral("sysEncoderLvdt_Click"),
                                                            platform::vbError(Zeroing::MenuItemMissing))});
    EXPECT_TRUE(rig.motor().isEmpty());
    EXPECT_EQ(rig.loadCell.DisplacementSource, 0);
    EXPECT_EQ(rig.link.ReceiveSkipCount, 0);
}

TEST(SensorChoice, LeavingTheEncoderDuringAReturnEndsIt)
{
    ZeroRig rig;
    rig.run.Returning = true;
    rig.run.MotionState = DirectionRise;
    rig.mainWindow.labstateColour = StateRed;
    // Switching away from source 0 during a return stops the motion first: speed 0 and two stops
    // come before the source command, and the state label goes back to Stopped in the normal
    // colour.
    rig.zeroing.sysEncoderLvdt_Click(1);
    EXPECT_EQ(rig.motor(), (QStringList{QStringLiteral("speed 0"), QStringLiteral("stop"), QStringLiteral("stop"),
                                        QStringLiteral("cmd(4,5)")}));
    EXPECT_FALSE(rig.run.Returning);
    EXPECT_EQ(rig.run.MotionState, DirectionStop);
    EXPECT_EQ(rig.mainWindow.labstate, QStringLiteral("Stopped"));
    EXPECT_EQ(rig.mainWindow.labstateColour, StateNormal);
}

TEST(SensorChoice, AChangeOfSourceDropsAWaitingReturn)
{
    const struct {
        qint16 from;
        qint16 to;
        bool keeps;
    } cases[] = {{1, 0, false}, {0, 2, false}, {0, 0, true}, {1, 1, true}};
    for (const auto& c : cases) {
        ZeroRig rig;
        rig.loadCell.DisplacementSource = c.from;
        rig.run.ReturnRequested = true;
        rig.run.ReturnDelay = 10;
        rig.zeroing.sysEncoderLvdt_Click(c.to);
        EXPECT_EQ(rig.run.ReturnRequested, c.keeps) << c.from << c.to;
        // No motor command but the source's.
        EXPECT_EQ(rig.motor(), QStringList{QStringLiteral("cmd(4,%1)").arg(4 + c.to)});
    }
}
