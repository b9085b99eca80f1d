#include "menuskin/orvanetoolbar.h"

#include "skincheck.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velloran;
using namespace velloran::test;
using strevant::platform::ControlError;
using strevant::platform::HostProbe;
using strevant::platform::PropertyBag;

namespace {

struct Bar : ::testing::Test {
    void SetUp() override
    {
        tb.resize(400, 31);
        tb.initProperties();
    }
    void TearDown() override { HostProbe::reset(); }
    QStringList keys() const
    {
        QStringList k;
        for (int i = 1; i <= const_cast<OrvaneToolBar&>(tb).ButtonCount(); ++i) {
            k << const_cast<OrvaneToolBar&>(tb).Button(i)->Key;
        }
        return k;
    }
    void addKeys(const QStringList& list)
    {
        for (const QString& k : list) {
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
    EXPECT_EQ(one.names(), (QStringList{QStringLiteral("Font"), QStringLiteral("ToolTipFont"),
                                        QStringLiteral("ButtonCount")}));
    tb.putColor(ToolColor::ToolBarBackStar, 0x123456);
    tb.putButtonCaption(1, QStringLiteral("Go"));
    PropertyBag saved;
    tb.writeProperties(saved);
    EXPECT_TRUE(saved.contains(QStringLiteral("ToolbarBackStar")));
    EXPECT_TRUE(saved.contains(QStringLiteral("ButtonCaption1")));

    OrvaneToolBar back;
    back.readProperties(saved);
    EXPECT_EQ(back.ButtonCount(), 1);
    EXPECT_EQ(back.Button(1)->Caption, QStringLiteral("Go"));
    EXPECT_EQ(back.color(ToolColor::ToolBarBackStar), 0x123456u);
    EXPECT_EQ(back.color(ToolColor::BackColor), syscolor::ButtonFace);
    PropertyBag again;
    back.writeProperties(again);
    EXPECT_EQ(again, saved);
}

TEST_F(Bar, ReadingStopsAtABadValueWithRedrawOff)
{
    PropertyBag bag{{QStringLiteral("ShowShadow"), QStringLiteral("no such")}};
    OrvaneToolBar t;
    EXPECT_THROW(t.readProperties(bag), ControlError);
    EXPECT_FALSE(t.Redraw);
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
    EXPECT_EQ(tb.color(ToolColor::BackColor), strevant::platform::resolveOleColor(syscolor::ButtonFace));
    tb.putColor(ToolColor::EdgeColor, 0);
    EXPECT_EQ(tb.color(ToolColor::EdgeColor), 0u);
    tb.putMainSepWidth(2.5f);
    EXPECT_EQ(tb.MainSepWidth(), 2);
    changes.clear();
    tb.putMainSepWidth(2);
    EXPECT_EQ(changes.count(), 0);
    tb.putTBSizeStyle(sbTBFixedWidthSize);
    EXPECT_EQ(tb.height(), 46);
    // Group buttons are not touched by the property.
    addKeys({QStringLiteral("a"), QStringLiteral("b")});
    tb.putButtonGroupID(1, 2);
    tb.putButtonGroupID(2, 2);
    tb.putButtonChecked(1, true);
    tb.putButtonChecked(2, true);
    EXPECT_TRUE(tb.Button(1)->Checked);
    // Index 0 is the record of no button.
    tb.putButtonCaption(0, QStringLiteral("x"));
    EXPECT_EQ(tb.Button(0)->Caption, QStringLiteral("x"));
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
    const Cell auto_[] = {{1, 2, 27}, {3, 31, 39}, {4, 72, 4}, {5, 78, 5}, {6, 85, 27}};
    for (const Cell& c : auto_) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(tb.Button(c.index)->ClientLeft, c.left);
        EXPECT_EQ(tb.Button(c.index)->ClientWidth, c.width);
        EXPECT_EQ(tb.Button(c.index)->ClientTop, 2);
        EXPECT_EQ(tb.Button(c.index)->ClientHeight, 27);
    }
    EXPECT_EQ(tb.ButtonClientWidth(1), 27 * 15);
    tb.putTBSizeStyle(sbTBFixedWidthSize);
    tb.resize(400, 31);
    tb.Refresh();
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
    EXPECT_NE(px(img, 4, 23), 0x828080u);
    EXPECT_NE(px(img, 4, 7), 0x828080u);
    tb.putGradientDire(usVerticality);
    const QImage v = tb.surfaceImage();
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
                EXPECT_EQ(e.source(), QStringLiteral("Velloran.OrvaneToolBar:KeyToIndex"));
            }
        } else {
            EXPECT_EQ(tb.KeyToIndex(c.index), c.result);
        }
    }
    try {
        tb.KeyToIndex(QStringLiteral("70000"));
        ADD_FAILURE();
    } catch (const strevant::platform::VbException& e) {
        EXPECT_EQ(e.error().number, 6);
    }
}

TEST_F(Bar, SwapDeleteAndForceClick)
{
    addKeys({"A", "B", "C", "D", "E"});
    EXPECT_EQ(tb.SwapButton(1, 4), 4);
    EXPECT_EQ(keys(), (QStringList{"B", "C", "D", "A", "E"}));
    EXPECT_EQ(tb.SwapButton(4, 1), 1);
    EXPECT_EQ(tb.SwapButton(QStringLiteral("A"), 3), 3);
    EXPECT_EQ(keys(), (QStringList{"B", "C", "A", "D", "E"}));
    const ButtonRecord held = tb.Button(QStringLiteral("C"));
    EXPECT_EQ(tb.DeleteButton(2), 4);
    EXPECT_EQ(keys(), (QStringList{"B", "A", "D", "E"}));
    EXPECT_EQ(held->Key, QStringLiteral("C")); // outlives the deletion
    EXPECT_THROW(tb.DeleteButton(5), ControlError);
    try {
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
    HostProbe::setWindowProbe([this](const QPoint&) { return static_cast<QObject*>(&tb); });
    QStringList order;
    QObject::connect(&tb, &OrvaneToolBar::ButtonMouseOver, [&](qint16, const QString&) { order << "over"; });
    QObject::connect(&tb, &OrvaneToolBar::MouseDown, [&](qint16&, qint16&, float&, float&) { order << "down"; });
    QObject::connect(&tb, &OrvaneToolBar::MouseUp, [&](qint16&, qint16&, float&, float&) { order << "up"; });
    QObject::connect(&tb, &OrvaneToolBar::BeforeButtonClick, [&](qint16, const QString&, bool&) { order << "before"; });
    QObject::connect(&tb, &OrvaneToolBar::ButtonClick, [&](qint16, const QString&) { order << "click"; });
    QObject::connect(&tb, &OrvaneToolBar::ButtonDropDownClick, [&](qint16, const QString&) { order << "drop"; });
    QObject::connect(&tb, &OrvaneToolBar::Click, [&] { order << "Click"; });
    const float R = tb.Button(1)->ClientLeft + tb.Button(1)->ClientWidth;
    const auto clickAt = [&](int x) {
        const QPoint p(x, 10);
        HostProbe::setCursorProbe([&] { return tb.mapToGlobal(p); });
        QTest::mouseMove(&tb, p);
        QTest::mousePress(&tb, Qt::LeftButton, {}, p);
        QTest::mouseRelease(&tb, Qt::LeftButton, {}, p);
    };
    clickAt(static_cast<int>(R) - 12);
    // The press repeats the move steps, so ButtonMouseOver comes again first.
    EXPECT_EQ(order, (QStringList{"over", "over", "down", "up", "before", "click"}));
    order.clear();
    clickAt(static_cast<int>(R) - 11);
    EXPECT_EQ(order.last(), QStringLiteral("drop"));
}
