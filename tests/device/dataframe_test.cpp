#include "device/dataframe.h"

#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "device/devicestate.h"
#include "platform/deferrederror.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "support/testenv.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

using namespace strevant::device;
using strevant::core::LanguageState;
using strevant::core::MainWindowStandIn;
using strevant::core::ModuleSub;
using strevant::core::UnitState;
using strevant::core::Units;
using strevant::platform::ErrorScope;
using strevant::platform::ProgramFolder;
using strevant::platform::ScriptedPrompts;
using strevant::platform::SettingsStore;
using strevant::platform::VbException;
using strevant::test::TempFolder;
namespace vb = strevant::platform::vb;
namespace vberr = strevant::platform::vberr;

using Readout = MainWindowStandIn::Readout;
using RawLabel = MainWindowStandIn::RawLabel;

namespace {

QByteArray field(const QByteArray& text)
{
    // Pads on the left with spaces to TextFieldLength and cuts longer text to that length, so each
    // field keeps a fixed place in the frame.
    return text.rightJustified(TextFieldLength, ' ', true);
}

// The state defaults to StatusData and the head to FrameHead, so frameOf("5.000") is a well-formed
// measurement frame.
QByteArray frameOf(const QByteArray& load, const QByteArray& disp = "0.000", const QByteArray& ext = "0.000",
                   quint8 state = StatusData, quint8 head = FrameHead)
{
    QByteArray frame;
    frame.append(char(head));
    frame += field(load);
    frame += field(disp);
    frame += field(ext);
    frame.append(char(state));
    return frame;
}

QByteArray num(double value)
{
    // Fixed three decimals: num(1.5) is "1.500".
    return QByteArray::number(value, 'f', 3);
}

// A measurement frame: load in kgf, displacement in mm, extensometer reading.
QByteArray data(double kgf, double mm = 0, double ext = 0)
{
    return frameOf(num(kgf), num(mm), num(ext));
}

QByteArray status(quint8 state)
{
    // All fields are zero, so only the state byte matters.
    return frameOf("0.000", "0.000", "0.000", state);
}

// Logs the hooks in order; the chart logs into the same list.
class Supervisor : public RunSupervisorStandIn {
public:
    // Calls the base first so the hook is logged, then lets a test force the end mark. This
    // override only raises the mark, never clears it.
    void LimitLoadCheck(bool& endMark) override
    {
        RunSupervisorStandIn::LimitLoadCheck(endMark);
        endMark = endMark || endByLimit;
    }
    void EndRules(bool& endMark) override
    {
        RunSupervisorStandIn::EndRules(endMark);
        endMark = endMark || endByRules;
    }
    // The returned rolling value is what the path stores in RollingMax. Every fed force is kept
    // for checking.
    float LoadcellTmpData(float value) override
    {
        RunSupervisorStandIn::LoadcellTmpData(value);
        fed.push_back(value);
        return rolling;
    }

    bool endByLimit = false;
    bool endByRules = false;
    float rolling = 0;
    std::vector<float> fed;
};

// Logs into the list it is given, the supervisor's, so chart and supervisor hooks form one ordered
// sequence.
class Chart : public ChartStandIn {
public:
    explicit Chart(QStringList& log) : log_(log) {}
    void ChkCYValue(qint16 IndexTab, bool SetModify) override
    {
        ChartStandIn::ChkCYValue(IndexTab, SetModify);
        log_ << QStringLiteral("ChkCYValue");
    }
    void DrawLineGridTimeCounter(qint16 TestType) override
    {
        ChartStandIn::DrawLineGridTimeCounter(TestType);
        log_ << QStringLiteral("DrawLineGridTimeCounter");
    }

private:
    QStringList& log_;
};

// Everything the path touches, with a 500 kg-class load cell whose start
// threshold is exactly 1 kgf, units N and mm and two decimals.
struct Rig {
    Rig()
    {
        // Captions that the stop, alarm and notice frames are expected to show.
        language.LangFilePath = folder.write(QStringLiteral("lngEN.ini"),
                                             "[Main]\r\nCtr119=Stopped by controller\r\nCtr120=Alarm two\r\n"
                                             "Ctr121=Alarm three\r\nCtr125=Check the machine\r\n");
        loadCell.FullScaleForce = 9806.5f;
        loadCell.StartForce = vb::f32(KgfFactor);
        units.ForceUnitFactor = 1;
        units.LengthUnitFactor = 1;
        // Factors of 1 show N and mm as read, and the format gives two decimals, so 1.001 kgf
        // reads 9.82.
        units.ValueFormat = QStringLiteral("0.00");
    }

    void feed(const QByteArray& frame, qint32 at)
    {
        // The path's clock returns tick, so setting it first stamps this frame with at.
        tick = at;
        path.DealDataPower(frame);
    }
    // What the run start leaves for this path.
    void startRun()
    {
        run.TestRunning = true;
        run.DisplacementOrigin = 0;
        store.SampleCount = 0;
        store.MaxForce = 0;
    }
    // Waiting frame, opening frame and the frame at SampleCount 1.
    void openStore(qint32 at = 1000)
    {
        // Afterwards SampleCount is 2, and time zero is at + 100, the opening frame's tick.
        startRun();
        feed(data(0.5), at);
        feed(data(1.0), at + 100);
        feed(data(1.5), at + 200);
    }
    QString readout(Readout r, int index) const { return window.readout(r, index); }
    // Reads from the SysConfig section, where the zero acknowledge stores its values.
    QString stored(const QString& key) const { return settings.read(QStringLiteral("SysConfig"), key); }

    // Members are built in declaration order: folder before everything kept on disk, supervisor
    // before chart (which logs into supervisor.calls), and path last, as it is handed all the
    // others.
    TempFolder folder;
    ProgramFolder program{folder.root()};
    LanguageState language;
    ScriptedPrompts prompts;
    ModuleSub sub{program, language, prompts};
    SettingsStore settings{folder.file(QStringLiteral("Strevant.ini"))};
    UnitState units;
    MainWindowStandIn window;
    Units unitProcs{units, settings, sub, window, prompts};
    RunState run;
    SampleStore store;
    LoadCellState loadCell;
    Supervisor supervisor;
    Chart chart{supervisor.calls};
    qint32 tick = 0;
    DataFramePath path{run,    store,  loadCell,   units,    unitProcs, sub, settings,
                       window, chart,  supervisor, prompts, [this] { return tick; }};
};

void expectRecord(const SampleRecord& record, double force, double disp, double ext, double time)
{
    EXPECT_DOUBLE_EQ(record.Force, force);
    EXPECT_DOUBLE_EQ(record.Displacement, disp);
    EXPECT_DOUBLE_EQ(record.Extension, ext);
    EXPECT_DOUBLE_EQ(record.Time, time);
}

} // namespace

// ---------------------------------------------------------------------------
// Status byte

TEST(DealDataPower, StatusByteActsOnlyBehindFrameHead)
{
    // A fresh window's caption, used for frames that must leave the caption alone.
    const QString unchanged = MainWindowStandIn().labstate;
    constexpr auto normal = MainWindowStandIn::ButtonTextColour;
    struct Row {
        quint8 head;
        quint8 state;
        bool stops;
        QString caption;
        quint32 colour;
        bool measured;
    };
    // Stop and both alarms raise the stop flag. Alarms and the notice turn the caption red, while
    // stop keeps the normal colour. Only StatusData is measured. Unknown states and other head
    // bytes change nothing.
    const Row rows[] = {
        {FrameHead, StatusStop, true, QStringLiteral("Stopped by controller"), normal, false},
        {FrameHead, StatusAlarm2, true, QStringLiteral("Alarm two"), StateRed, false},
        {FrameHead, StatusAlarm3, true, QStringLiteral("Alarm three"), StateRed, false},
        {FrameHead, StatusNotice, false, QStringLiteral("Check the machine"), StateRed, false},
        {FrameHead, StatusData, false, unchanged, normal, true},
        {FrameHead, 0, false, unchanged, normal, false},
        {FrameHead, 5, false, unchanged, normal, false},
        {FrameHead, 14, false, unchanged, normal, false},
        {FrameHead, 0xFF, false, unchanged, normal, false},
        {0x10, StatusData, false, unchanged, normal, false},
        {0x00, StatusStop, false, unchanged, normal, false},
        {0x10, StatusNotice, false, unchanged, normal, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "head " << int(row.head) << " state " << int(row.state));
        Rig rig;
        // Each row starts from an opened store with cleared logs, so only the fed frame's effects
        // are seen.
        rig.openStore();
        const qint32 count = rig.store.SampleCount;
        rig.supervisor.calls.clear();
        rig.window.readouts.clear();
        rig.window.rawLabels.clear();

        rig.feed(frameOf("5.000", "1.000", "0.000", row.state, row.head), 2000);

        EXPECT_EQ(rig.supervisor.calls.contains(QStringLiteral("stopflag")), row.stops);
        EXPECT_EQ(rig.window.labstate, row.caption);
        EXPECT_EQ(rig.window.labstateColour, row.colour);
        EXPECT_EQ(rig.window.rawLabels.empty(), !row.measured);
        EXPECT_EQ(rig.window.readouts.empty(), !row.measured);
        EXPECT_EQ(rig.supervisor.calls.contains(QStringLiteral("OverloadCheck")), row.measured);
        EXPECT_EQ(rig.store.SampleCount, row.measured ? count + 1 : count);
        // Only a notice behind FrameHead shows a message box.
        EXPECT_EQ(rig.prompts.messages().size(), row.state == StatusNotice && row.head == FrameHead ? 1u : 0u);
    }
}

TEST(DealDataPower, NoticeShowsOneBoxPerProgramRunAlsoWhenFramesArriveDuringIt)
{
    Rig rig;
    int nested = 0;
    // The box callback feeds a second notice and a data frame, as if they arrived while the box is
    // open. The counter stops recursion if boxes kept appearing.
    rig.prompts.setOnMessage([&](const strevant::platform::MessageRequest&) {
        // Frames keep coming while the box is open.
        if (++nested > 3) {
            return;
        }
        rig.feed(status(StatusNotice), 1100);
        rig.feed(data(3.0), 1200);
    });
    rig.startRun();
    rig.feed(status(StatusNotice), 1000);

    ASSERT_EQ(rig.prompts.messages().size(), 1u);
    const auto box = rig.prompts.messages().front();
    EXPECT_EQ(box.text, QStringLiteral("Check the machine"));
    EXPECT_EQ(box.title, QStringLiteral("Strevant"));
    EXPECT_EQ(box.buttons, strevant::platform::MsgButtons::Ok);
    EXPECT_EQ(box.icon, strevant::platform::MsgIcon::None);
    // The nested notice showed no box of its own.
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(rig.run.NoticeShown, 4);
    EXPECT_TRUE(rig.run.TestRunning);
    EXPECT_EQ(rig.readout(Readout::Data, 1), QStringLiteral("29.42")); // the frame inside the box was measured

    // A later run of the same program shows no notice again.
    rig.run.TestRunning = false;
    rig.startRun();
    rig.feed(status(StatusNotice), 5000);
    EXPECT_EQ(rig.prompts.messages().size(), 1u);
}

// ---------------------------------------------------------------------------
// Zero acknowledge

TEST(DealDataPower, ZeroAcknowledgeConsumesOneFrameAndStoresThePreviousForce)
{
    struct Row {
        qint16 source;
        const char* locale;
        QString zeroPower;
        QString lvdtZeroPower; // "" = not written
    };
    // ZeroPower is the force of the frame before the acknowledge, 2 kgf shown as 19.613, written
    // with the default locale's decimal separator. LvdtZeroPower is written only for displacement
    // source 1.
    const Row rows[] = {
        {0, "C", QStringLiteral("19.613"), QString()},
        {1, "C", QStringLiteral("19.613"), QStringLiteral("0.25")},
        {2, "C", QStringLiteral("19.613"), QString()},
        {1, "de_DE", QStringLiteral("19,613"), QStringLiteral("0,25")},
    };
    // QLocale::setDefault is process-wide, so the saved default is restored after the loop.
    const QLocale saved;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "source " << row.source << " locale " << row.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(row.locale)));
        Rig rig;
        rig.loadCell.DisplacementSource = row.source;
        rig.run.LvdtRawValue = 0.25f;
        rig.openStore();
        rig.feed(data(2.0), 1300);
        const auto readouts = rig.window.readouts;
        const auto raw = rig.window.rawLabels;
        const qint32 count = rig.store.SampleCount;
        rig.supervisor.calls.clear();

        rig.run.ZeroAckPending = 1;
        // This frame is used up by the acknowledge: its own values reach no readout, label, record
        // or hook.
        rig.feed(data(7.0, 3.0, 1.0), 1400);

        EXPECT_EQ(rig.run.ZeroAckPending, 0);
        // The offset is the previous force passed through vb::f32.
        EXPECT_FLOAT_EQ(rig.run.LoadZeroOffset, vb::f32(2.0 * KgfFactor));
        EXPECT_EQ(rig.stored(QStringLiteral("ZeroPower")), row.zeroPower);
        EXPECT_EQ(rig.stored(QStringLiteral("LvdtZeroPower")), row.lvdtZeroPower);
        EXPECT_EQ(rig.window.readouts, readouts);
        EXPECT_EQ(rig.window.rawLabels, raw);
        EXPECT_EQ(rig.store.SampleCount, count);
        EXPECT_TRUE(rig.supervisor.calls.isEmpty());
        EXPECT_DOUBLE_EQ(rig.run.CurrentForce, 2.0 * KgfFactor);

        // The next frame is measured again.
        rig.feed(data(7.0), 1500);
        EXPECT_EQ(rig.store.SampleCount, count + 1);
    }
    QLocale::setDefault(saved);
}

TEST(DealDataPower, ZeroAcknowledgeRightAfterOpeningStoresZero)
{
    Rig rig;
    rig.startRun();
    rig.feed(data(0.5), 1000);
    rig.feed(data(4.0), 1100); // opening frame: the current force becomes 0
    rig.run.ZeroAckPending = 1;
    rig.feed(data(4.0), 1200);
    EXPECT_EQ(rig.stored(QStringLiteral("ZeroPower")), QStringLiteral("0"));
}

// ---------------------------------------------------------------------------
// Text fields

TEST(DealDataPower, LoadTextIsReadLenientlyAndMadeAbsolute)
{
    struct Row {
        QByteArray load;
        double kgf;
    };
    // Spaces anywhere are skipped, a sign is dropped so the value is absolute, and a point may
    // lead or trail. "1 2.5  " reads 12.5 and "- 1.000" reads 1.0.
    const Row rows[] = {
        {"  1.000", 1.0}, {"- 1.000", 1.0}, {" -1.000", 1.0}, {"1 2.5  ", 12.5},
        {"+  .5  ", 0.5}, {"  7.   ", 7.0}, {"0000012", 12.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.load.toStdString());
        Rig rig;
        // Preset so that the check shows this frame's value was taken.
        rig.run.CurrentForce = 1234;
        QByteArray frame = frameOf("0");
        // The field is replaced whole, padding included, at its place in the frame.
        frame.replace(LoadTextPos, TextFieldLength, row.load);
        rig.feed(frame, 1000);
        EXPECT_DOUBLE_EQ(rig.run.CurrentForce, row.kgf * KgfFactor);
        // The raw label shows one character per byte.
        EXPECT_EQ(rig.window.rawLabels[RawLabel::Load], QString::fromLatin1(row.load));
        // These lenient forms still count as well formed.
        EXPECT_EQ(rig.path.droppedFrames(), 0);
    }
}

TEST(DealDataPower, DisplacementIsAbsoluteExtensionSigned)
{
    Rig rig;
    rig.run.CurrentDisplacement = 9;
    rig.run.CurrentExtension = 9;
    // The displacement loses its sign like the load, while the extension keeps it. The raw labels
    // show the fields as padded in the frame.
    rig.feed(frameOf("1.000", " -3.50", " -0.250"), 1000);
    EXPECT_DOUBLE_EQ(rig.run.CurrentDisplacement, 3.5);
    EXPECT_DOUBLE_EQ(rig.run.CurrentExtension, -0.25);
    EXPECT_EQ(rig.window.rawLabels[RawLabel::Disp], QStringLiteral("  -3.50"));
    EXPECT_EQ(rig.window.rawLabels[RawLabel::Ext], QStringLiteral(" -0.250"));
}

// ---------------------------------------------------------------------------
// Frames that are not well formed

TEST(DealDataPower, FramesNotWellFormedDoNothingAndAreCounted)
{
    // Overwrites bytes at pos, to put noise into an otherwise valid frame.
    const auto with = [](QByteArray frame, int pos, const QByteArray& bytes) {
        frame.replace(pos, bytes.size(), bytes);
        return frame;
    };
    struct Row {
        const char* what;
        QByteArray frame;
    };
    const Row rows[] = {
        // Fields that are no numbers (they used to read as 0, or beyond range).
        {"letters", frameOf("ERR")},
        {"exponent", frameOf("1.5E+01")},
        {"exponent beyond range", frameOf("9.9E307")},
        {"two points", frameOf("1.2.3")},
        {"two signs", frameOf("--1.0")},
        {"sign after a digit", frameOf("12-3")},
        {"no digit", frameOf("  -.  ")},
        {"blank field", frameOf("5.000", "", "0.000")},
        {"bad extension", frameOf("5.000", "1.000", "1+2")},
        {"code page text", frameOf("\xB0\xA1" "1.000")},
        // Status frames whose fields hold noise: they must not stop the run.
        {"stop with a letter", with(status(StatusStop), 9, "x")},
        {"alarm 2 with a control byte", with(status(StatusAlarm2), 3, QByteArray(1, '\r'))},
        {"alarm 3 with a high byte", with(status(StatusAlarm3), 20, "\xFF")},
        {"notice with a FrameHead inside", with(status(StatusNotice), 15, QByteArray(1, char(FrameHead)))},
        {"stop with a NUL", with(status(StatusStop), 1, QByteArray(1, '\0'))},
        // Unknown states, no FrameHead, too short.
        {"state 0", frameOf("5.000", "1.000", "0.000", 0)},
        {"state 14", frameOf("5.000", "1.000", "0.000", 14)},
        {"state 0x0F", frameOf("5.000", "1.000", "0.000", FrameHead)},
        {"no head", frameOf("5.000", "1.000", "0.000", StatusData, 0x10)},
        {"no head, stop", frameOf("5.000", "1.000", "0.000", StatusStop, 0x00)},
        {"short", data(5.0).left(DataFrameSize - 1)},
    };
    // One rig for all rows, with a measured frame before them, so each row is compared with the
    // same state.
    Rig rig;
    rig.openStore();
    rig.feed(data(5.0, 1.0), 1300);
    const qint32 count = rig.store.SampleCount;
    const auto readouts = rig.window.readouts;
    const auto raw = rig.window.rawLabels;
    const double force = rig.run.CurrentForce;
    rig.supervisor.calls.clear();
    qint64 dropped = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        rig.feed(row.frame, 1400);
        EXPECT_TRUE(rig.supervisor.calls.isEmpty()) << rig.supervisor.calls.join(u',').toStdString();
        // Each row adds exactly one dropped frame.
        EXPECT_EQ(rig.path.droppedFrames(), ++dropped);
        EXPECT_EQ(rig.store.SampleCount, count);
        EXPECT_DOUBLE_EQ(rig.run.CurrentForce, force);
        EXPECT_EQ(rig.window.readouts, readouts);
        EXPECT_EQ(rig.window.rawLabels, raw);
        EXPECT_EQ(rig.window.labstate, MainWindowStandIn().labstate);
        EXPECT_TRUE(rig.prompts.calls().empty());
    }
    // The noisy stop and alarm frames did not end the run, and the noisy notice showed nothing.
    EXPECT_TRUE(rig.run.TestRunning);
    EXPECT_EQ(rig.run.NoticeShown, 0);

    // A zero acknowledge waits for a well-formed measurement frame.
    rig.run.ZeroAckPending = 1;
    rig.feed(frameOf("ERR"), 1500);
    EXPECT_EQ(rig.run.ZeroAckPending, 1);
    rig.feed(data(6.0), 1600);
    EXPECT_EQ(rig.run.ZeroAckPending, 0);
}

TEST(DataFrame, NumberFieldsAndWellFormedFrames)
{
    // Accepted: an optional sign, spaces anywhere, digits with at most one point, and at least one
    // digit.
    for (const char* text : {"0", "  1.000", "-12.5", "+ 3", "- 1.000", ".5", "7.", "1 2 3", "+.5"}) {
        EXPECT_TRUE(isNumberField(QByteArray(text))) << text;
    }
    // Refused: no digit, two signs, a sign after a digit, two points, exponents, hex and commas.
    for (const char* text : {"", "       ", "-", ".", "+-1", "1-", "1.2.3", "1e5", "0x10", "1,5", "- -1"}) {
        EXPECT_FALSE(isNumberField(QByteArray(text))) << text;
    }
    // Every state the controller sends, with the fields it sends.
    for (const quint8 state : {StatusData, StatusStop, StatusAlarm2, StatusAlarm3, StatusNotice}) {
        EXPECT_TRUE(isWellFormedFrame(frameOf("  12.34", " -0.500", "+1.0000", state))) << int(state);
    }
    // A status frame needs field characters only, not numbers.
    EXPECT_TRUE(isWellFormedFrame(frameOf("       ", "+-.", "9..9", StatusStop)));
    EXPECT_FALSE(isWellFormedFrame(frameOf("       ", "+-.", "9..9", StatusData)));
    // Bytes past the frame are not looked at.
    EXPECT_TRUE(isWellFormedFrame(QByteArray(data(1.0) + "garbage")));
}

// ---------------------------------------------------------------------------
// Readouts, clock and start threshold

TEST(DealDataPower, ForceReadoutShowsZeroUpToStartForce)
{
    struct Row {
        QByteArray load;
        QString shown;
    };
    // 1.000 equals StartForce and still shows 0.00. 1.001 kgf shows 9.82 N. -2.000 shows 19.61,
    // since the load is taken absolute.
    const Row rows[] = {{"0.999", "0.00"}, {"1.000", "0.00"}, {"1.001", "9.82"}, {"-2.000", "19.61"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.load.toStdString());
        Rig rig;
        rig.feed(frameOf(row.load), 1000);
        EXPECT_EQ(rig.readout(Readout::Data, 1), row.shown);
    }
}

TEST(DealDataPower, WithoutRunFramesOnlyUpdateCurrentReadoutsAndRestartTheClock)
{
    Rig rig;
    rig.run.CurrentTime = 12.5; // the last run's final time
    // Force shown in kgf with a length factor of 10: 250 kgf reads 250.0, and 45 mm reads 45 / 10
    // = 4.5.
    rig.units.ForceUnitFactor = vb::f32(KgfFactor);
    rig.units.LengthUnitFactor = 10;
    rig.units.ValueFormat = QStringLiteral("0.0");

    rig.feed(data(250.0, 45.0, 0.5), 7000);

    EXPECT_EQ(rig.readout(Readout::Data, 1), QStringLiteral("250.0"));
    EXPECT_EQ(rig.readout(Readout::Len, 1), QStringLiteral("4.5"));
    // The time readout keeps the last run's final time.
    EXPECT_EQ(rig.readout(Readout::Time, 1), QStringLiteral("12.5"));
    // Peak readouts (index 0) are not touched.
    EXPECT_EQ(rig.readout(Readout::Data, 0), QString());
    // Both ticks follow the frame, so the run clock restarts at each frame without a run.
    EXPECT_EQ(rig.run.RunStartTick, 7000);
    EXPECT_EQ(rig.run.FrameTick, 7000);
    EXPECT_EQ(rig.store.SampleCount, 0);
    EXPECT_TRUE(rig.store.Samples.empty());
    EXPECT_EQ(rig.supervisor.calls, QStringList{QStringLiteral("OverloadCheck")});
}

TEST(DealDataPower, WaitingFramesStoreNothingAndFollowTheOrigin)
{
    Rig rig;
    rig.startRun();
    // Preset so that the check shows the peak readout is overwritten.
    rig.window.readouts[{Readout::Data, 0}] = QStringLiteral("old");
    rig.feed(data(0.2, 3.0), 1000);
    rig.feed(data(0.999, 4.0), 1100);

    EXPECT_EQ(rig.store.SampleCount, 0);
    EXPECT_TRUE(rig.store.Samples.empty());
    // The origins follow the latest waiting frame, 4.0 mm, and RunStartTick takes its tick.
    EXPECT_DOUBLE_EQ(rig.run.DisplacementOrigin, 4.0);
    EXPECT_DOUBLE_EQ(rig.run.ReturnOrigin, 4.0);
    EXPECT_EQ(rig.run.RunStartTick, 1100);
    const std::pair<Readout, int> zeroed[] = {
        {Readout::Data, 0}, {Readout::Data, 1}, {Readout::Len, 0}, {Readout::Time, 0}, {Readout::Time, 1}};
    for (const auto& [r, i] : zeroed) {
        EXPECT_EQ(rig.readout(r, i), QStringLiteral("0.00"));
    }
    // The current length shows the raw 4.00 mm, not a value relative to the origin.
    EXPECT_EQ(rig.readout(Readout::Len, 1), QStringLiteral("4.00"));
    EXPECT_EQ(rig.chart.fitCount, 0);
    EXPECT_FALSE(rig.supervisor.calls.contains(QStringLiteral("EndRules")));
}

TEST(DealDataPower, RunThatNeverReachesStartForceStoresNothing)
{
    Rig rig;
    rig.startRun();
    // 50 frames at 0.9 kgf, each below StartForce.
    for (int i = 0; i < 50; ++i) {
        rig.feed(data(0.9, i), 1000 + 20 * i);
    }
    EXPECT_EQ(rig.store.SampleCount, 0);
    EXPECT_EQ(rig.readout(Readout::Data, 0), QStringLiteral("0.00"));
    EXPECT_EQ(rig.readout(Readout::Data, 1), QStringLiteral("0.00"));
}

// ---------------------------------------------------------------------------
// The sample store

TEST(DealDataPower, OpeningSecondAndOrdinaryFramesFillTheStore)
{
    Rig rig;
    // A 5001-record store with known contents, to see it cut to 1001 while record 0 is left as it
    // was.
    rig.store.Samples.assign(5001, SampleRecord{9, 9, 9, 9});
    rig.store.Samples[0] = {7, 7, 7, 7};
    rig.startRun();

    rig.feed(data(0.5, 4.0, 0.0), 1000);  // waiting: origin 4 mm
    rig.feed(data(1.0, 4.5, 0.1), 1100);  // opening, exactly at StartForce
    EXPECT_EQ(rig.store.SampleCount, 1);
    EXPECT_EQ(rig.store.Samples.size(), 1001u); // a larger store shrinks
    // The opening record holds zero force, displacement and time, but the extension as read.
    expectRecord(rig.store.Samples[1], 0, 0, 0.1, 0);
    EXPECT_DOUBLE_EQ(rig.run.CurrentForce, 0);
    EXPECT_DOUBLE_EQ(rig.run.CurrentDisplacement, 0);
    EXPECT_EQ(rig.run.RunStartTick, 1100);

    rig.feed(data(2.0, 5.0, 0.2), 1200);  // at SampleCount 1
    EXPECT_EQ(rig.store.SampleCount, 2);

    const double loads[] = {3.0, 2.5, 2.8};
    for (int i = 0; i < 3; ++i) {
        // Ordinary frames: displacement 6.0 .. 7.0 minus the origin 4 gives 2.0 .. 3.0, and time
        // runs from (1300 - 1100) / 1000 = 0.2 s onwards.
        rig.feed(data(loads[i], 6.0 + 0.5 * i, 0.3 + 0.05 * i), 1300 + 100 * i);
    }
    ASSERT_EQ(rig.store.SampleCount, 3 + 2);
    expectRecord(rig.store.at(0), 7, 7, 7, 7);
    expectRecord(rig.store.at(1), 0, 0, 0.1, 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Displacement relative to the last waiting frame.
        expectRecord(rig.store.at(2 + i), loads[i] * KgfFactor, 2.0 + 0.5 * i, 0.3 + 0.05 * i, (200 + 100 * i) / 1000.0);
    }
    // The frame at SampleCount 1 is in no record, only in the maxima.
    for (qint32 i = 0; i < rig.store.SampleCount; ++i) {
        EXPECT_NE(rig.store.at(i).Force, 2.0 * KgfFactor);
    }
    EXPECT_DOUBLE_EQ(rig.store.MaxForce, 3.0 * KgfFactor);
    EXPECT_DOUBLE_EQ(rig.store.MaxDisplacement, 4.5); // the opening frame's unreferenced reading
    // Latest time: 1500 - 1100 = 400 ms.
    EXPECT_DOUBLE_EQ(rig.store.MaxTime, 0.4);
    // at() checks the index against SampleCount, not against the vector size.
    EXPECT_THROW(rig.store.at(rig.store.SampleCount), VbException);
}

TEST(DealDataPower, LowForceAtSampleCountOneIsAnOrdinaryAppendOverTheOrigin)
{
    Rig rig;
    rig.startRun();
    rig.feed(data(0.5), 1000);
    rig.feed(data(1.0), 1100);
    // Below StartForce at SampleCount 1: written over the opening record at index 1, with time
    // (1200 - 1100) / 1000 = 0.1 s, and charted.
    rig.feed(data(0.5, 0, 0.7), 1200);
    EXPECT_EQ(rig.store.SampleCount, 2);
    expectRecord(rig.store.at(1), 0.5 * KgfFactor, 0, 0.7, 0.1);
    EXPECT_EQ(rig.chart.drawCount, 1);
}

TEST(DealDataPower, DisplacementSourceChoosesTheStoredDisplacement)
{
    struct Row {
        qint16 source;
        double stored;
    };
    // Waiting frame: encoder 10, extensometer 2; appended frame: encoder 12.5, extensometer 1.5.
    const Row rows[] = {{0, 2.5}, {1, 1.5}, {2, 0.5}};
    // Source 0 stores encoder travel from the waiting frame, 12.5 - 10 = 2.5. Source 1 stores the
    // extensometer reading, 1.5. Source 2 stores its change from 2.0, as 0.5.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        Rig rig;
        rig.loadCell.DisplacementSource = row.source;
        rig.startRun();
        rig.feed(data(0.5, 10.0, 2.0), 1000);
        rig.feed(data(1.0, 10.0, 2.0), 1100);
        rig.feed(data(2.0, 10.0, 2.0), 1200);
        rig.feed(data(3.0, 12.5, 1.5), 1300);
        ASSERT_EQ(rig.store.SampleCount, 3);
        EXPECT_DOUBLE_EQ(rig.store.at(2).Displacement, row.stored);
        EXPECT_DOUBLE_EQ(rig.store.at(2).Extension, 1.5);
    }
}

TEST(DealDataPower, PeakReadoutsHoldTheFrameOfMaximumForce)
{
    Rig rig;
    rig.units.ForceUnitFactor = vb::f32(KgfFactor);
    rig.units.LengthUnitFactor = 10;
    rig.units.ValueFormat = QStringLiteral("0.0");
    rig.openStore(1000);                  // origin 0 mm, time zero at 1100
    rig.feed(data(5.0, 20.0), 1400);      // peak
    rig.feed(data(3.0, 30.0), 1500);      // lower

    // Peak readouts come from the frame of maximum force: 5 kgf with 20 mm / 10 = 2.0 and (1400 -
    // 1100) / 1000 = 0.3 s, not from the largest displacement or time.
    EXPECT_EQ(rig.readout(Readout::Data, 0), QStringLiteral("5.0"));
    EXPECT_EQ(rig.readout(Readout::Len, 0), QStringLiteral("2.0"));
    EXPECT_EQ(rig.readout(Readout::Time, 0), QStringLiteral("0.3"));
    EXPECT_EQ(rig.readout(Readout::Data, 1), QStringLiteral("3.0"));
    EXPECT_EQ(rig.readout(Readout::Len, 1), QStringLiteral("3.0"));
    EXPECT_EQ(rig.readout(Readout::Time, 1), QStringLiteral("0.4"));
}

TEST(DealDataPower, PeakBelowStartForceShowsZero)
{
    Rig rig;
    rig.startRun();
    // The store is set up as if already opened, with MaxForce -1 so that any frame becomes the
    // maximum.
    rig.store.SampleCount = 5;
    rig.store.Samples.resize(1001);
    rig.store.MaxForce = -1;
    rig.feed(data(0.5), 1000); // a low frame after the opening raises MaxForce
    EXPECT_DOUBLE_EQ(rig.store.MaxForce, 0.5 * KgfFactor);
    // 0.5 kgf is below StartForce, so the peak readout shows 0.00 although MaxForce holds it.
    EXPECT_EQ(rig.readout(Readout::Data, 0), QStringLiteral("0.00"));
}

TEST(DealDataPower, GrowsInBlocksOfThousandKeepingContents)
{
    Rig rig;
    rig.startRun();
    rig.store.MaxForce = 1e9;
    rig.store.Samples.resize(1001);
    // Record i holds i in every field, so the check can see that growth keeps the contents.
    for (int i = 0; i <= 1000; ++i) {
        rig.store.Samples[std::size_t(i)] = {double(i), double(i), double(i), double(i)};
    }
    rig.store.SampleCount = 1000;

    // The append made at SampleCount 1000 grows the 1001-record store by 1000, to 2001.
    rig.feed(data(2.0, 1.0), 5000);
    ASSERT_EQ(rig.store.Samples.size(), 2001u);
    EXPECT_EQ(rig.store.SampleCount, 1001);
    EXPECT_DOUBLE_EQ(rig.store.at(1000).Force, 2.0 * KgfFactor);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_DOUBLE_EQ(rig.store.at(i).Force, double(i));
    }

    for (int i = 0; i < 999; ++i) {
        rig.feed(data(2.0), 5000 + i);
    }
    EXPECT_EQ(rig.store.SampleCount, 2000);
    EXPECT_EQ(rig.store.Samples.size(), 2001u);
    // The append made at SampleCount 2000 grows it again, to 3001.
    rig.feed(data(2.0), 7000);
    EXPECT_EQ(rig.store.Samples.size(), 3001u);
    EXPECT_DOUBLE_EQ(rig.store.at(0).Force, 0);
}

TEST(DealDataPower, AppendIntoAStoreTooSmallIsReportedAndNotCounted)
{
    Rig rig;
    rig.startRun();
    rig.store.Samples.resize(10); // left inconsistent by someone else
    rig.store.SampleCount = 10;
    rig.store.MaxForce = 1e9;
    rig.feed(data(2.0), 1000);
    // The append is reported under DealDataPower as subscript out of range, and SampleCount stays
    // 10.
    EXPECT_EQ(rig.store.SampleCount, 10);
    EXPECT_EQ(rig.prompts.messageTexts(),
              QStringList{ErrorScope::messageText(QStringLiteral("DealDataPower"),
                                                  strevant::platform::vbError(vberr::SubscriptOutOfRange))});
}

TEST(DealDataPower, RunClockRunsOnAcrossATickWrap)
{
    Rig rig;
    constexpr qint32 top = std::numeric_limits<qint32>::max();
    rig.startRun();
    rig.feed(data(0.5), top - 100);
    rig.feed(data(1.0), top - 49);                                  // time zero
    rig.feed(data(2.0), top);
    rig.feed(data(2.0), std::numeric_limits<qint32>::min() + 150); // 200 ms after time zero
    // 49 ms up to the top, 1 across the wrap to min, and 150 after it: 200 ms, or 0.2 s.
    EXPECT_DOUBLE_EQ(rig.run.CurrentTime, 0.2);
    EXPECT_DOUBLE_EQ(rig.store.at(2).Time, 0.2);
}

// ---------------------------------------------------------------------------
// Hooks and errors

TEST(DealDataPower, HooksRunAtTheirStepsAndTheEndOfRunOnlyAtAnOrdinaryAppend)
{
    Rig rig;
    rig.chart.tab = 3;
    rig.supervisor.rolling = 123;
    rig.supervisor.endByRules = true;
    // Expected hook sequences, each extending the one before: measured frames, frames that run the
    // end rules, ordinary appends, and appends that end the run.
    const QStringList measured{QStringLiteral("OverloadCheck")};
    const QStringList rules = measured + QStringList{QStringLiteral("LimitLoadCheck"), QStringLiteral("ChkCYValue"),
                                                     QStringLiteral("EndRules")};
    const QStringList append = rules + QStringList{QStringLiteral("LoadcellTmpData"),
                                                   QStringLiteral("DrawLineGridTimeCounter")};
    const QStringList ending = append + QStringList{QStringLiteral("EndOfRun")};
    const auto step = [&](const QByteArray& frame, qint32 at) {
        rig.supervisor.calls.clear();
        rig.feed(frame, at);
        return rig.supervisor.calls;
    };

    EXPECT_EQ(step(data(2.0), 900), measured);   // no run
    rig.startRun();
    EXPECT_EQ(step(data(0.5), 1000), measured);  // waiting
    EXPECT_EQ(step(data(1.0), 1100), rules);     // opening: the end mark waits
    EXPECT_EQ(step(data(2.0), 1200), rules);     // at SampleCount 1
    EXPECT_EQ(step(data(2.5), 1300), ending);    // ordinary append

    // Without an end mark an ordinary append stops before EndOfRun. The limit check alone also
    // ends the run.
    rig.supervisor.endByRules = false;
    EXPECT_EQ(step(data(2.5), 1400), append);
    rig.supervisor.endByLimit = true;
    EXPECT_EQ(step(data(2.5), 1500), ending);

    // The chart's tab reaches both chart hooks, with SetModify false.
    EXPECT_EQ(rig.chart.lastFitTab, 3);
    EXPECT_FALSE(rig.chart.lastSetModify);
    EXPECT_EQ(rig.chart.lastDrawTab, 3);
    // RollingMax takes the value that LoadcellTmpData returned.
    EXPECT_FLOAT_EQ(rig.run.RollingMax, 123);
    ASSERT_FALSE(rig.supervisor.fed.empty());
    // The force fed is in N, passed through vb::f32.
    EXPECT_EQ(rig.supervisor.fed.back(), vb::f32(2.5 * KgfFactor));
    EXPECT_TRUE(rig.prompts.messages().empty());
}

TEST(DealDataPower, ErrorsAreShownOnlyAtTheEndOfAnOrdinaryAppend)
{
    Rig rig;
    rig.units.LengthUnitFactor = 0; // every length readout fails
    const auto boxes = [&] { return rig.prompts.messageTexts().size(); };

    rig.feed(data(2.0, 1.0), 900);
    EXPECT_EQ(boxes(), 0);              // no run
    rig.startRun();
    rig.feed(data(0.5, 1.0), 1000);
    EXPECT_EQ(boxes(), 0);              // waiting
    rig.feed(data(1.0, 1.0), 1100);
    rig.feed(data(2.0, 2.0), 1200);
    EXPECT_EQ(boxes(), 0);              // opening and SampleCount 1
    rig.feed(data(3.0, 3.0), 1300);
    // Only one box appears, so the failures on the earlier frames add none of their own.
    EXPECT_EQ(rig.prompts.messageTexts(),
              QStringList{ErrorScope::messageText(QStringLiteral("DealDataPower"),
                                                  strevant::platform::vbError(vberr::DivisionByZero))});
    EXPECT_EQ(rig.prompts.messages().front().title, ErrorScope::title());
    // The failing readout was skipped; everything after it ran.
    EXPECT_EQ(rig.store.SampleCount, 3);
    // (1300 - 1100) / 1000 = 0.2 s.
    EXPECT_EQ(rig.readout(Readout::Time, 1), QStringLiteral("0.20"));
}

TEST(DealDataPower, ShortFrameIsDropped)
{
    Rig rig;
    rig.startRun();
    // A frame one byte short and an empty frame both leave no trace.
    rig.feed(data(5.0).left(DataFrameSize - 1), 1000);
    rig.feed(QByteArray(), 1000);
    EXPECT_TRUE(rig.window.rawLabels.empty());
    EXPECT_TRUE(rig.supervisor.calls.isEmpty());
}
