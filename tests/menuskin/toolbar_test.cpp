/*
 * Drives an OrvaneToolBar through its property bag, setters, layout, painting, mouse handling,
 * timers and popups, and checks each result against fixed numbers. Bar gives each test a 400 by 31
 * bar with its properties initialised, and resets HostProbe afterwards because several tests
 * replace its window, cursor and pause hooks. Row builds on Bar with three shown buttons and a
 * pointer that the cursor probe follows. Events are appended to string lists as the control raises
 * them, so one list checks both which events fire and in what order.
 */
#include "menuskin/orvanetoolbar.h"

#include "skincheck.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velloran;
using namespace velloran::test;
using strevant::platform::ControlError;
using strevant::platform::HostProbe;
using strevant::platform::PropertyBag;
using strevant::platform::resolveOleColor;

namespace {

struct Bar : ::testing::Test {
    void SetUp() override
    {
        // Button cells at top 2 with height 27 fill this 31-pixel height with 2 pixels left below,
        // and the cell numbers further down rely on it.
        tb.resize(400, 31);
        tb.initProperties();
    }
    // HostProbe is used only through static calls, so the probes a test sets, which capture its
    // fixture, are cleared here before that fixture is destroyed.
    void TearDown() override { HostProbe::reset(); }
    QStringList keys() const
    {
        QStringList k;
        // The const_cast lets the const helper call ButtonCount and Button; indices run from 1 to
        // ButtonCount, since index 0 is the record of no button.
        for (int i = 1; i <= const_cast<OrvaneToolBar&>(tb).ButtonCount(); ++i) {
            k << const_cast<OrvaneToolBar&>(tb).Button(i)->Key;
        }
        return k;
    }
    void addKeys(const QStringList& list)
    {
        for (const QString& k : list) {
            // Only the key is set; every other field keeps the value NewButton starts with.
            OrvaneToolBar::NewButton b;
            b.Key = k;
            tb.AddButtonEx(b);
        }
    }
    OrvaneToolBar tb;
};

} // namespace

TEST_F(Bar, NewControlAndDefaultButtonsWriteOnlyObjects)
{
    PropertyBag bag;
    // A new control writes only its two font objects; no colour or other default value is saved.
    tb.writeProperties(bag);
    EXPECT_EQ(bag.names(), (QStringList{QStringLiteral("Font"), QStringLiteral("ToolTipFont")}));
    EXPECT_EQ(tb.AddButton(), 1);
    const ButtonRecord b = tb.Button(1);
    EXPECT_TRUE(b->Enabled);
    EXPECT_TRUE(b->Visible);
    EXPECT_TRUE(b->UseMaskColor);
    EXPECT_EQ(b->MaskColor, 0xFF00FFu);
    PropertyBag one;
    tb.writeProperties(one);
    // Adding one default button adds only ButtonCount; the button's default fields are not
    // written.
    EXPECT_EQ(one.names(), (QStringList{QStringLiteral("Font"), QStringLiteral("ToolTipFont"),
                                        QStringLiteral("ButtonCount")}));
    tb.putColor(ToolColor::ToolBarBackStar, 0x123456);
    tb.putButtonCaption(1, QStringLiteral("Go"));
    PropertyBag saved;
    tb.writeProperties(saved);
    EXPECT_TRUE(saved.contains(QStringLiteral("ToolbarBackStar")));
    EXPECT_TRUE(saved.contains(QStringLiteral("ButtonCaption1")));

    // Reading into a fresh control and writing again must give exactly the saved bag, so the round
    // trip neither loses values nor adds defaults.
    OrvaneToolBar back;
    back.readProperties(saved);
    EXPECT_EQ(back.ButtonCount(), 1);
    EXPECT_EQ(back.Button(1)->Caption, QStringLiteral("Go"));
    EXPECT_EQ(back.color(ToolColor::ToolBarBackStar), 0x123456u);
    // A colour missing from the bag comes back as the default ButtonFace.
    EXPECT_EQ(back.color(ToolColor::BackColor), syscolor::ButtonFace);
    PropertyBag again;
    back.writeProperties(again);
    EXPECT_EQ(again, saved);
}

TEST_F(Bar, ReadingStopsAtABadValueWithRedrawOff)
{
    PropertyBag bag{{QStringLiteral("ShowShadow"), QStringLiteral("no such")}};
    OrvaneToolBar t;
    // Reading stops by throwing at the bad value and leaves Redraw off rather than turning it back
    // on.
    EXPECT_THROW(t.readProperties(bag), ControlError);
    EXPECT_FALSE(t.Redraw);
    // A negative button count is refused with error 9.
    PropertyBag negative{{QStringLiteral("ButtonCount"), -1}};
    try {
        t.readProperties(negative);
        FAIL();
    } catch (const ControlError& e) {
        EXPECT_EQ(e.number(), 9);
    }
}

TEST_F(Bar, SetterCases)
{
    QSignalSpy changes(&tb, &OrvaneToolBar::propertyChanged);
    tb.putColor(ToolColor::BackColor, syscolor::ButtonFace);
    // Colours are stored resolved, so BackColor reads back as resolveOleColor of ButtonFace, not
    // as the code that was put.
    EXPECT_EQ(tb.color(ToolColor::BackColor), strevant::platform::resolveOleColor(syscolor::ButtonFace));
    tb.putColor(ToolColor::EdgeColor, 0);
    EXPECT_EQ(tb.color(ToolColor::EdgeColor), 0u);
    tb.putMainSepWidth(2.5f);
    // 2.5 reads back as 2, so MainSepWidth holds a whole number.
    EXPECT_EQ(tb.MainSepWidth(), 2);
    changes.clear();
    tb.putMainSepWidth(2);
    // Putting the value already held raises no propertyChanged.
    EXPECT_EQ(changes.count(), 0);
    tb.putTBSizeStyle(sbTBFixedWidthSize);
    // The fixed-width size style sets the height to 46 straight away.
    EXPECT_EQ(tb.height(), 46);
    // Group buttons are not touched by the property.
    addKeys({QStringLiteral("a"), QStringLiteral("b")});
    tb.putButtonGroupID(1, 2);
    tb.putButtonGroupID(2, 2);
    tb.putButtonChecked(1, true);
    tb.putButtonChecked(2, true);
    // Checking button 2 of group 2 leaves button 1 checked as well; ForceClick, further down, is
    // what clears the rest of a group.
    EXPECT_TRUE(tb.Button(1)->Checked);
    // Index 0 is the record of no button.
    tb.putButtonCaption(0, QStringLiteral("x"));
    EXPECT_EQ(tb.Button(0)->Caption, QStringLiteral("x"));
    // With two buttons, index 3 is out of range and fails with the platform's VbException, not
    // ControlError.
    EXPECT_THROW(tb.putButtonCaption(3, QStringLiteral("x")), strevant::platform::VbException);
}

TEST_F(Bar, CellsOfTheRow)
{
    OrvaneToolBar::NewButton cool;
    OrvaneToolBar::NewButton updown;
    updown.Style = sbUp_DownButton;
    OrvaneToolBar::NewButton hidden;
    hidden.Visible = false;
    OrvaneToolBar::NewButton sep;
    sep.Style = sbSeperator;
    OrvaneToolBar::NewButton holder;
    holder.Style = sbPlaceHolder;
    for (const auto& b : {cool, hidden, updown, sep, holder, cool}) {
        tb.AddButtonEx(b);
    }
    struct Cell {
        int index;
        float left, width;
    };
    // Each cell starts 2 pixels after the previous visible one ends: 2 + 27 = 29 so button 3
    // starts at 31, 31 + 39 = 70 gives 72, 72 + 4 = 76 gives 78, 78 + 5 = 83 gives 85. The hidden
    // button 2 has no row and takes no space; the up-down button is 12 wider than a plain one, the
    // separator 4 and the place holder 5.
    const Cell auto_[] = {{1, 2, 27}, {3, 31, 39}, {4, 72, 4}, {5, 78, 5}, {6, 85, 27}};
    for (const Cell& c : auto_) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(tb.Button(c.index)->ClientLeft, c.left);
        EXPECT_EQ(tb.Button(c.index)->ClientWidth, c.width);
        EXPECT_EQ(tb.Button(c.index)->ClientTop, 2);
        EXPECT_EQ(tb.Button(c.index)->ClientHeight, 27);
    }
    // ButtonClientWidth reports the 27-pixel width multiplied by 15, which is 405.
    EXPECT_EQ(tb.ButtonClientWidth(1), 27 * 15);
    tb.putTBSizeStyle(sbTBFixedWidthSize);
    // The size style changed the height to 46, so the bar is sized back to 31 and Refresh lays the
    // cells out again.
    tb.resize(400, 31);
    tb.Refresh();
    // In fixed-width style a plain button is 46 wide and the up-down button 58, still 12 wider.
    EXPECT_EQ(tb.Button(1)->ClientWidth, 46);
    EXPECT_EQ(tb.Button(3)->ClientWidth, 58);
}

TEST_F(Bar, PaintsSeparatorAndVerticalBackground)
{
    OrvaneToolBar::NewButton sep;
    sep.Style = sbSeperator;
    tb.AddButtonEx(sep);
    const QImage img = tb.surfaceImage();
    // The line at L + 2 from T + 6 to B - 6 (end pixel left out).
    EXPECT_EQ(px(img, 4, 8), 0x828080u);
    EXPECT_EQ(px(img, 4, 22), 0x828080u);
    // The separator cell has L = 2, T = 2 and bottom 29, so the line runs down column 4 from T + 6
    // = 8 to B - 6 = 23 with row 23 left out; rows 7 and 23 check both ends.
    EXPECT_NE(px(img, 4, 23), 0x828080u);
    EXPECT_NE(px(img, 4, 7), 0x828080u);
    tb.putGradientDire(usVerticality);
    const QImage v = tb.surfaceImage();
    // With the vertical gradient the top row at column 200 is white and the bottom row is not.
    EXPECT_EQ(px(v, 200, 0), 0xFFFFFFu);
    EXPECT_NE(px(v, 200, 30), 0xFFFFFFu);
}

TEST_F(Bar, KeyToIndexTable)
{
    addKeys({QStringLiteral("SAVE"), QStringLiteral("open")});
    struct Case {
        QVariant index;
        int result; // -1: error 35601
    };
    // Keys match whatever their case. Both 0 and an empty QVariant give 0. A number or a digit
    // string is taken as an index, and 99 passes through even though only two buttons exist. "3a"
    // gives 3 from its leading digits. An empty string, an unknown key and the string "0" all
    // fail.
    const Case cases[] = {
        {QStringLiteral("Save"), 1}, {QStringLiteral("OPEN"), 2}, {0, 0}, {QVariant(), 0},
        {QStringLiteral("2"), 2},    {99, 99},                    {QStringLiteral("3a"), 3},
        {QStringLiteral(""), -1},    {QStringLiteral("nope"), -1}, {QStringLiteral("0"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index.toString().toStdString());
        if (c.result < 0) {
            try {
                tb.KeyToIndex(c.index);
                ADD_FAILURE();
            } catch (const ControlError& e) {
                EXPECT_EQ(e.number(), 35601);
                // The error's source names the control and the method, and the table checks it for
                // every failing case.
                EXPECT_EQ(e.source(), QStringLiteral("Velloran.OrvaneToolBar:KeyToIndex"));
            }
        } else {
            EXPECT_EQ(tb.KeyToIndex(c.index), c.result);
        }
    }
    try {
        // A digit string too large for the conversion fails with VbException error 6 rather than
        // error 35601.
        tb.KeyToIndex(QStringLiteral("70000"));
        ADD_FAILURE();
    } catch (const strevant::platform::VbException& e) {
        EXPECT_EQ(e.error().number, 6);
    }
}

TEST_F(Bar, SwapDeleteAndForceClick)
{
    addKeys({"A", "B", "C", "D", "E"});
    // SwapButton moves the button to the target index, shifts the buttons in between and returns
    // the new index: moving A from 1 to 4 gives B, C, D, A, E, not a two-way swap.
    EXPECT_EQ(tb.SwapButton(1, 4), 4);
    EXPECT_EQ(keys(), (QStringList{"B", "C", "D", "A", "E"}));
    // Moving A back from 4 to 1 restores A, B, C, D, E, the order the next move starts from.
    EXPECT_EQ(tb.SwapButton(4, 1), 1);
    EXPECT_EQ(tb.SwapButton(QStringLiteral("A"), 3), 3);
    EXPECT_EQ(keys(), (QStringList{"B", "C", "A", "D", "E"}));
    const ButtonRecord held = tb.Button(QStringLiteral("C"));
    // DeleteButton returns the number of buttons left, 5 - 1 = 4.
    EXPECT_EQ(tb.DeleteButton(2), 4);
    EXPECT_EQ(keys(), (QStringList{"B", "A", "D", "E"}));
    EXPECT_EQ(held->Key, QStringLiteral("C")); // outlives the deletion
    // Index 5 is past the four buttons that remain.
    EXPECT_THROW(tb.DeleteButton(5), ControlError);
    try {
        // Index 0 is refused here with error 9, although the setters accept record 0.
        tb.ForceClick(0);
        ADD_FAILURE();
    } catch (const ControlError& e) {
        EXPECT_EQ(e.number(), 9);
        EXPECT_EQ(e.description(), QStringLiteral("Invalid Key or Index value"));
    }
    QSignalSpy clicks(&tb, &OrvaneToolBar::ButtonClick);
    tb.putButtonGroupID(1, 1);
    tb.putButtonGroupID(2, 1);
    tb.putButtonChecked(2, true);
    // The keys are now B, A, D, E, so "b" finds button 1 regardless of case. The forced click
    // checks it, unchecks button 2 of the same group and raises ButtonClick once.
    tb.ForceClick(QStringLiteral("b"));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_TRUE(tb.Button(1)->Checked);
    EXPECT_FALSE(tb.Button(2)->Checked);
}

TEST_F(Bar, ClickEventOrderAndDropDownStrip)
{
    OrvaneToolBar::NewButton updown;
    updown.Style = sbUp_DownButton;
    updown.Key = QStringLiteral("u");
    tb.AddButtonEx(updown);
    tb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tb));
    // The window probe reports the toolbar under any point, so the control treats every position
    // as over itself.
    HostProbe::setWindowProbe([this](const QPoint&) { return static_cast<QObject*>(&tb); });
    QStringList order;
    QObject::connect(&tb, &OrvaneToolBar::ButtonMouseOver, [&](qint16, const QString&) { order << "over"; });
    QObject::connect(&tb, &OrvaneToolBar::MouseDown, [&](qint16&, qint16&, float&, float&) { order << "down"; });
    QObject::connect(&tb, &OrvaneToolBar::MouseUp, [&](qint16&, qint16&, float&, float&) { order << "up"; });
    QObject::connect(&tb, &OrvaneToolBar::BeforeButtonClick, [&](qint16, const QString&, bool&) { order << "before"; });
    QObject::connect(&tb, &OrvaneToolBar::ButtonClick, [&](qint16, const QString&) { order << "click"; });
    QObject::connect(&tb, &OrvaneToolBar::ButtonDropDownClick, [&](qint16, const QString&) { order << "drop"; });
    QObject::connect(&tb, &OrvaneToolBar::Click, [&] { order << "Click"; });
    // R is the right edge of the up-down button's cell.
    const float R = tb.Button(1)->ClientLeft + tb.Button(1)->ClientWidth;
    const auto clickAt = [&](int x) {
        const QPoint p(x, 10);
        // The cursor probe returns the same point the mouse events carry, so the control's own
        // cursor reads agree with them.
        HostProbe::setCursorProbe([&] { return tb.mapToGlobal(p); });
        QTest::mouseMove(&tb, p);
        QTest::mousePress(&tb, Qt::LeftButton, {}, p);
        QTest::mouseRelease(&tb, Qt::LeftButton, {}, p);
    };
    // R - 12 lies left of the drop-down strip, so the click goes to the body of the button.
    clickAt(static_cast<int>(R) - 12);
    // The press repeats the move steps, so ButtonMouseOver comes again first.
    EXPECT_EQ(order, (QStringList{"over", "over", "down", "up", "before", "click"}));
    order.clear();
    // One pixel further right, R - 11 lies in the drop-down strip, and the sequence ends with
    // ButtonDropDownClick instead.
    clickAt(static_cast<int>(R) - 11);
    EXPECT_EQ(order.last(), QStringLiteral("drop"));
}

namespace {

// A toolbar on screen with three buttons, the pointer probe following the
// test's moves.
struct Row : Bar {
    void SetUp() override
    {
        Bar::SetUp();
        HostProbe::setPausesEnabled(false);
        addKeys({"a", "b", "c"});
        tb.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tb));
        HostProbe::setWindowProbe([this](const QPoint&) { return static_cast<QObject*>(&tb); });
        // The probe reads pointer on each call, so assigning pointer moves the cursor the control
        // sees even with no mouse event sent, as the timer test does.
        HostProbe::setCursorProbe([this] { return tb.mapToGlobal(pointer); });
        QObject::connect(&tb, &OrvaneToolBar::MouseDown, [this](qint16& b, qint16&, float&, float&) {
            order << QStringLiteral("down %1").arg(b);
        });
        QObject::connect(&tb, &OrvaneToolBar::MouseUp, [this](qint16& b, qint16&, float&, float&) {
            order << QStringLiteral("up %1").arg(b);
        });
        QObject::connect(&tb, &OrvaneToolBar::ButtonClick,
                         [this](qint16 i, const QString&) { order << QStringLiteral("click %1").arg(i); });
        QObject::connect(&tb, &OrvaneToolBar::ButtonRightClick, [this](qint16 i, const QString&, bool& cancel) {
            order << QStringLiteral("right %1").arg(i);
            // Cancelling ButtonRightClick stops the control from also raising RightClick for a
            // right press on a button.
            cancel = true;
        });
        QObject::connect(&tb, &OrvaneToolBar::RightClick, [this] { order << QStringLiteral("RightClick"); });
        QObject::connect(&tb, &OrvaneToolBar::Click, [this] { order << QStringLiteral("Click"); });
    }
    QPoint centre(int i)
    {
        const ButtonRecord b = tb.Button(i);
        // The centre is the cell's midpoint truncated to whole pixels.
        return QPoint(int(b->ClientLeft + b->ClientWidth / 2), int(b->ClientTop + b->ClientHeight / 2));
    }
    void moveTo(QPoint p, Qt::MouseButtons held = {})
    {
        // Pointer is updated before the move is sent, so the cursor probe and the event agree
        // while the control handles it.
        pointer = p;
        QMouseEvent e(QEvent::MouseMove, p, tb.mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&tb, &e);
    }
    // The pointer starts at -100, -100, outside the control, so no button is lit before the first
    // move.
    QPoint pointer{-100, -100};
    QStringList order;
};

} // namespace

TEST_F(Row, RightClicksPressOnOneReleaseOnAnotherAndDisabledButtons)
{
    struct Case {
        const char* name;
        int pressOn; // 0: the empty end of the row
        int releaseOn;
        Qt::MouseButton button;
        QStringList events;
    };
    // MouseDown and MouseUp report the left button as 1 and the right as 2. A right press on the
    // empty end raises no MouseDown, and its release falls through to RightClick. Pressing on 2
    // and releasing on 3 clicks button 3, the one under the release.
    const Case cases[] = {
        {"left", 1, 1, Qt::LeftButton, {"down 1", "up 1", "click 1"}},
        {"right", 1, 1, Qt::RightButton, {"down 2", "up 2", "right 1"}},
        {"right on the empty end (no press over no button)", 0, 0, Qt::RightButton, {"up 2", "RightClick"}},
        {"press on 2, release on 3", 2, 3, Qt::LeftButton, {"down 1", "up 1", "click 3"}},
    };
    for (const Case& c : cases) {
        order.clear();
        const QPoint from = c.pressOn ? centre(c.pressOn) : QPoint(390, 15);
        const QPoint to = c.releaseOn ? centre(c.releaseOn) : QPoint(390, 15);
        moveTo(from);
        QTest::mousePress(&tb, c.button, {}, from);
        moveTo(to, c.button);
        QTest::mouseRelease(&tb, c.button, {}, to);
        // Click is taken out of the record before comparing, so none of the expected lists
        // contains it.
        order.removeAll(QStringLiteral("Click"));
        EXPECT_EQ(order, c.events) << c.name;
    }

    // A disabled button takes no press and gives no click.
    tb.putButtonEnabled(2, false);
    order.clear();
    moveTo(centre(2));
    QTest::mousePress(&tb, Qt::LeftButton, {}, centre(2));
    QTest::mouseRelease(&tb, Qt::LeftButton, {}, centre(2));
    EXPECT_FALSE(order.contains(QStringLiteral("down 1")));
    EXPECT_FALSE(order.contains(QStringLiteral("click 2")));
}

TEST_F(Row, LooksOfTheStatesAndDisabledGreys)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(0xFF, 0, 0));
    tb.putButtonPicture(1, ControlPicture(red));
    tb.putButtonPicture(2, ControlPicture(red));
    tb.putButtonChecked(3, true);
    tb.putButtonEnabled(2, false);
    const auto corner = [&](int i) {
        const ButtonRecord b = tb.Button(i);
        return px(tb.surfaceImage(), int(b->ClientLeft), int(b->ClientTop));
    };
    const auto count = [&](int i, OleColor c) {
        const ButtonRecord b = tb.Button(i);
        int n = 0;
        for (int y = int(b->ClientTop); y < int(b->ClientTop + b->ClientHeight); ++y) {
            for (int x = int(b->ClientLeft); x < int(b->ClientLeft + b->ClientWidth); ++x) {
                n += px(tb.surfaceImage(), x, y) == c;
            }
        }
        return n;
    };
    // This is the resolved edge colour that the framed corners are compared against.
    const OleColor edge = resolveOleColor(0x8000000Du);
    // Resting: no frame; checked: framed in EdgeColor; disabled: grey picture.
    EXPECT_NE(corner(1), edge);
    EXPECT_EQ(corner(3), edge);
    // The 8 by 8 picture has 64 pixels. On disabled button 2 all of them are grey 0x545454 and
    // none of its red is left, red being read back as 0x0000FF. Enabled button 1 shows all 64 red
    // pixels.
    EXPECT_EQ(count(2, 0x545454), 64);
    EXPECT_EQ(count(2, 0x0000FF), 0);
    EXPECT_EQ(count(1, 0x0000FF), 64);
    // Hover and press frame the button; the hover lifts the picture over its
    // shadow.
    moveTo(centre(1));
    EXPECT_EQ(corner(1), edge);
    EXPECT_EQ(count(1, 0x0000FF), 64);
    // Hovering draws the picture's shadow in the second resolved colour; pressing the button
    // removes it again.
    EXPECT_GT(count(1, resolveOleColor(0x80000010u)), 0);
    QTest::mousePress(&tb, Qt::LeftButton, {}, centre(1));
    EXPECT_EQ(corner(1), edge);
    EXPECT_EQ(count(1, resolveOleColor(0x80000010u)), 0);
    QTest::mouseRelease(&tb, Qt::LeftButton, {}, centre(1));
}

TEST_F(Row, TooltipPlaceClampAndAbsence)
{
    tb.putButtonToolTipText(1, QStringLiteral("Open a file"));
    moveTo(centre(1));
    // Moving onto a button with tip text starts the tip timer; calling tipTick stands in for its
    // expiry.
    EXPECT_TRUE(tb.tipTimerOn());
    tb.tipTick();
    QWidget* tip = ToolTipWindow::window();
    ASSERT_TRUE(tip);
    // The tip window sits 2 pixels left of and 18 below the cursor point.
    EXPECT_EQ(tip->pos(), tb.mapToGlobal(centre(1)) + QPoint(-2, 18));
    // Either the tip takes no focus or it is not the active window.
    EXPECT_FALSE(tip->focusPolicy() != Qt::NoFocus && tip->isActiveWindow());
    ToolTipWindow::HideToolTip();

    // Pulled inside the screen at its bottom-right corner.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    HostProbe::setCursorProbe([&] { return screen.bottomRight(); });
    ToolTipWindow::ShowToolTip(QStringLiteral("Open a file"), nullptr, std::nullopt);
    tip = ToolTipWindow::window();
    ASSERT_TRUE(tip);
    // With the cursor on the screen's last pixel, the tip's right and bottom edges are moved onto
    // the screen's edges.
    EXPECT_EQ(tip->geometry().right(), screen.right());
    EXPECT_EQ(tip->geometry().bottom(), screen.bottom());
    ToolTipWindow::HideToolTip();

    // No text, or tooltips off: no window.
    moveTo(centre(2));
    // Button 2 has no tip text, so moving to it starts no timer. With ShowToolTips off even button
    // 1 starts none, and a tick then opens no window.
    EXPECT_FALSE(tb.tipTimerOn());
    tb.putShowToolTips(false);
    moveTo(centre(1));
    EXPECT_FALSE(tb.tipTimerOn());
    tb.tipTick();
    EXPECT_FALSE(ToolTipWindow::window());
}

// The control's own timers, no tick called by hand: the tip comes about a
// second after the pointer reached the button, the check puts the lit button
// at rest once the pointer is outside, and the button lights again later.
TEST_F(Row, RealTimersShowTheTipAndRestTheButtonWhenThePointerLeaves)
{
    tb.putButtonToolTipText(1, QStringLiteral("Open a file"));
    const OleColor edge = resolveOleColor(0x8000000Du);
    const auto corner = [&] {
        const ButtonRecord b = tb.Button(1);
        return px(tb.surfaceImage(), int(b->ClientLeft), int(b->ClientTop));
    };
    int overs = 0;
    QObject::connect(&tb, &OrvaneToolBar::ButtonMouseOver, [&](qint16 i, const QString&) { overs += i == 1; });

    // The clock starts just before the move, so the tip's delay can be bounded from below at 900
    // ms.
    QElapsedTimer clock;
    clock.start();
    moveTo(centre(1));
    EXPECT_EQ(corner(), edge);
    // qWaitFor runs the event loop, so the control's real timers fire; the tip has 5 s to appear.
    ASSERT_TRUE(QTest::qWaitFor([] { return ToolTipWindow::window() != nullptr; }, 5000));
    EXPECT_GE(clock.elapsed(), 900);
    QWidget* tip = ToolTipWindow::window();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->pos(), tb.mapToGlobal(centre(1)) + QPoint(-2, 18));
    // The tick re-armed the check; the pointer is still over the button.
    EXPECT_TRUE(tb.checkTimerOn());
    EXPECT_FALSE(tb.tipTimerOn());
    QTest::qWait(50);
    // 50 ms later the button is still framed, because the check has found the pointer still over
    // it.
    EXPECT_EQ(corner(), edge);

    // The pointer leaves without a move over the control.
    pointer = QPoint(-50, -50);
    // No mouse event is sent. Only the check timer, reading the probe at -50, -50, notices that
    // the pointer has gone; it stops, rests the button, hides the tip and sets MouseX to 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tb.checkTimerOn(); }, 2000));
    EXPECT_NE(corner(), edge);
    EXPECT_FALSE(ToolTipWindow::window());
    EXPECT_EQ(tb.MouseX(), 0.0F);

    // After a Refresh the same button lights again and arms a new tip.
    tb.Refresh();
    moveTo(centre(1));
    EXPECT_EQ(corner(), edge);
    // The second ButtonMouseOver for button 1 comes only after the Refresh, and both timers are
    // armed again.
    EXPECT_EQ(overs, 2);
    EXPECT_TRUE(tb.tipTimerOn());
    EXPECT_TRUE(tb.checkTimerOn());
}

TEST_F(Row, NoTimerRunsInTheDesigner)
{
    strevant::platform::ControlSite site;
    // With userMode false the control is in the designer, where a move starts neither the tip
    // timer nor the check timer.
    site.ambient.userMode = false;
    tb.setSite(site);
    tb.putButtonToolTipText(1, QStringLiteral("Open a file"));
    moveTo(centre(1));
    EXPECT_FALSE(tb.tipTimerOn());
    EXPECT_FALSE(tb.checkTimerOn());
}

TEST_F(Row, PopupAnchorsBelowAndAboveWithTheLookRestored)
{
    QWidget form;
    form.resize(500, 200);
    tb.setParent(&form);
    tb.move(20, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The form is reported under any point, so popup anchors come out in form coordinates, with
    // the toolbar placed at 20, 100.
    HostProbe::setWindowProbe([&](const QPoint&) { return static_cast<QObject*>(&form); });
    tb.putColor(ToolColor::EdgeColor, 0x112233);
    struct Call {
        QPoint at;
        int flags;
        bool checked;
        OleColor edge;
        bool open;
    };
    QList<Call> calls;
    strevant::platform::ControlSite site;
    // The site callback records the control's state while the menu is up, which shows what PopMenu
    // changes for the popup's duration.
    site.popupMenu = [&](QMenu*, const QPoint& at, int flags) {
        calls.append({at, flags, tb.Button(2)->Checked, tb.color(ToolColor::EdgeColor), tb.menuOpen()});
    };
    tb.setSite(site);
    moveTo(centre(2));
    QMenu menu;
    tb.PopMenu(&menu);
    // These extra arguments produce flags 32 and an anchor on the button's top row instead of
    // below it.
    tb.PopMenu(&menu, true, 0, 0, true);
    const ButtonRecord b = tb.Button(2);
    ASSERT_EQ(calls.size(), 2);
    // Below: x = 20 + ClientLeft, y = 100 + ClientTop + ClientHeight - 1, the last row of the
    // button.
    EXPECT_EQ(calls[0].at, QPoint(20 + int(b->ClientLeft), 100 + int(b->ClientTop + b->ClientHeight) - 1));
    EXPECT_EQ(calls[0].flags, 0);
    // Above: y = 100 + ClientTop + 1 - 1, the top row of the button.
    EXPECT_EQ(calls[1].at, QPoint(20 + int(b->ClientLeft), 100 + int(b->ClientTop) + 1 - 1));
    EXPECT_EQ(calls[1].flags, 32);
    for (const Call& c : calls) {
        EXPECT_TRUE(c.checked);
        EXPECT_TRUE(c.open);
        // While each popup is up, button 2 is checked, the menu is marked open and EdgeColor reads
        // 0xCB8C6A instead of the 0x112233 that was put.
        EXPECT_EQ(c.edge, 0xCB8C6Au);
    }
    EXPECT_FALSE(b->Checked);
    EXPECT_FALSE(tb.menuOpen());
    // Once PopMenu returns, all three are back as they were.
    EXPECT_EQ(tb.color(ToolColor::EdgeColor), 0x112233u);

    // This callback throws; the error reaches the caller, and the check, the menu flag and
    // EdgeColor are still restored.
    site.popupMenu = [](QMenu*, const QPoint&, int) { throw ControlError(5, QStringLiteral("PopupMenu")); };
    tb.setSite(site);
    EXPECT_THROW(tb.PopMenu(&menu), ControlError);
    EXPECT_FALSE(b->Checked);
    EXPECT_FALSE(tb.menuOpen());
    EXPECT_EQ(tb.color(ToolColor::EdgeColor), 0x112233u);
    // Unparenting before form is destroyed at the end of the test keeps form from deleting tb,
    // which the fixture holds as a member.
    tb.setParent(nullptr);
}
