/*
 * Tests for the menu painter: item height and width measurement, drawing one pop-up item onto a
 * client image, building a pop-up frame image with its shadow, painting the menu bar, and choosing
 * where a pop-up opens. Each test builds a look from flatLook, where every colour role has a
 * distinct value, so reading one pixel shows which role painted it. Target images are filled with
 * a known colour first, so any pixel still holding it was left untouched. Drawing goes through a
 * MemDC lent the target image plus a scratch canvas MemDC, and a Recorder collects highlight
 * events for checking.
 */
#include "menuskin/menupainter.h"

#include "skincheck.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cmath>

using namespace velloran;
using namespace velloran::test;
using strevant::platform::ControlFont;
using strevant::platform::ControlPicture;

namespace {

// Any pixel of the client still equal to this after a draw was not painted by the item.
constexpr OleColor Ground = 0x404040u; // what lies under an item before it is drawn

// One fixed family and pixel size, so the QFontMetrics values the tests compute come from the same
// font the painter is given.
QFont testFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    return f;
}

// Distinct flat colours, gradients off, item height 26, bitmap size 18.
MenuLook flatLook()
{
    // Starts from the defaults and overrides only what the tests read. ItemHeight 26 matches the
    // 26-row item rectangle ItemCanvas draws into, so the icon column is 26 pixels wide.
    MenuLook l = MenuLook::defaults();
    l.menuFont = testFont();
    l.ItemHeight = 26;
    l.TextItemHeight = 23;
    l.BitmapSize = 18;
    // With the gradient off, the icon column is flat MenuBack (0x111111); the gradient tests
    // switch it back on.
    l.setOn(MenuSwitch::ShowMenuBarGradient, false);
    l.color(MenuColor::MenuBack) = 0x111111u;
    l.color(MenuColor::MenuPopupBack) = 0x222222u;
    l.color(MenuColor::MenuBorder) = 0x333333u;
    l.color(MenuColor::SelMenuBack) = 0x444400u;
    l.color(MenuColor::SelMenuBorder) = 0x550055u;
    l.color(MenuColor::SelMenuFore) = 0x000001u;
    l.color(MenuColor::MenuFore) = 0x000002u;
    l.color(MenuColor::DisabledMenuFore) = 0x000003u;
    l.color(MenuColor::DisabledMenuBack) = 0x666666u;
    l.color(MenuColor::DisabledMenuBorder) = 0x777777u;
    l.color(MenuColor::CheckBack) = 0x008800u;
    l.color(MenuColor::SelCheckBack) = 0x009900u;
    l.color(MenuColor::CheckFore) = 0x0000AAu;
    l.color(MenuColor::SubMenuArrow) = 0x0000BBu;
    // MenuBarStar white and MenuBarEnd black make each gradient step easy to compute: step k of n
    // is 255 - 255 * k / n on each channel.
    l.color(MenuColor::MenuBarStar) = 0xFFFFFFu;
    l.color(MenuColor::MenuBarEnd) = 0x000000u;
    // The shadow colour blended onto the ground by shadowOn and the menu-bar shadow checks.
    l.color(MenuColor::MenuShadow) = 0x902D00u;
    return l;
}

// Keeps every caption passed to highlight, in order, so a test can check both whether an item
// raised a highlight and which text it passed.
struct Recorder : MenuPaintEvents {
    QStringList highlights;
    void highlight(const QString& caption) override { highlights.append(caption); }
};

// Draws one item at (0, 0)-(120, 26) on a 130 x 40 client surface.
struct ItemCanvas {
    // Ten columns and fourteen rows larger than the default item rectangle, so the tests can
    // confirm nothing is drawn right of or below the item.
    QImage client{130, 40, QImage::Format_RGB32};
    MemDC hdc;
    MemDC canvas;
    Recorder events;

    ItemCanvas()
    {
        client.fill(rgbOf(Ground));
        // The client is lent to hdc, so drawing through hdc lands in client, where the operator()
        // reads it back.
        hdc.initLent(&client);
    }
    void draw(const PopupItem& item, const MenuLook& look, int L = 0, int T = 0, int R = 120,
              int B = 26)
    {
        // The default rectangle (0, 0)-(120, 26) is exclusive on the right and bottom: column 119
        // and row 25 are the last inside it.
        DrawPopupItem(hdc, canvas, L, T, R, B, item, look, &events);
    }
    OleColor operator()(int x, int y) const { return px(client, x, y); }
};

// A uniform picture; the tests show that qRgb(255, 0, 0) reads back as OleColor 0x0000FF, with red
// in the low byte.
ControlPicture solidPicture(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return ControlPicture(img);
}

} // namespace

// Checks that the text item height is the font height plus 8, and the item height is the larger of
// that and the bitmap size plus 8: bitmap 18 gives max(text + 8, 26), bitmap text + 5 gives text +
// 13, bitmap 0 falls back to the text height.
TEST(ItemMetrics, HeightIsTheTextPlusEightAndAtLeastTheBitmapPlusEight)
{
    const QFont font = testFont();
    const int text = QFontMetrics(font).height();
    int tih = 0;
    int ih = 0;
    CalcItemHeight(font, 18, tih, ih);
    EXPECT_EQ(tih, text + 8);
    EXPECT_EQ(ih, std::max(text + 8, 26));
    CalcItemHeight(font, text + 5, tih, ih);
    EXPECT_EQ(ih, text + 13);
    CalcItemHeight(font, 0, tih, ih);
    EXPECT_EQ(ih, tih);
}

// Expected sizes: a pop-up item is the icon column (ih) plus the caption width plus 12; a shortcut
// adds its width plus 28 on NT, or plus 8 - 42 otherwise. The ampersand is not measured, since
// "&Open" counts as tw. Bar items are just the text width. A right-justified bar caption "  Open
// " counts as "Open ". Separators are 2 high.
TEST(ItemMetrics, MeasuresFollowTheItemKind)
{
    MenuLook look = flatLook();
    look.frameWidth = 4;
    const QFontMetrics fm(look.menuFont);
    const int tw = fm.horizontalAdvance(QStringLiteral("Open"));
    const int sw = fm.horizontalAdvance(QStringLiteral("Ctrl+O"));
    const int ih = look.ItemHeight;
    const struct {
        const char* what;
        QString caption;
        quint32 type;
        bool bar;
        bool nt;
        QSize expect;
    } cases[] = {
        {"pop-up with shortcut", QStringLiteral("&Open\tCtrl+O"), 0x100, false, true,
         QSize(ih + tw + 12 + sw + 28, ih)},
        {"pop-up with shortcut, not NT", QStringLiteral("&Open\tCtrl+O"), 0x100, false, false,
         QSize(ih + tw + 12 + sw + 8 - 42, ih)},
        {"pop-up", QStringLiteral("&Open"), 0x100, false, true, QSize(ih + tw + 12, ih)},
        {"pop-up separator", QString(), 0x900, false, true, QSize(ih + 12, 2)},
        {"bar separator", QStringLiteral(" "), 0x900, true, true, QSize(-4, 2)},
        {"bar item", QStringLiteral("&Open"), 0x100, true, true, QSize(tw, ih)},
        {"right-justified bar item", QStringLiteral("  Open  "), 0x4100, true, true,
         QSize(fm.horizontalAdvance(QStringLiteral("Open ")), ih)},
        {"empty pop-up item", QString(), 0x100, false, true, QSize(ih + 12, ih)},
    };
    // isNT is set on each pass because the same look is reused for every case.
    for (const auto& c : cases) {
        look.isNT = c.nt;
        // The fifth argument is false here, so the side bar never adds to these widths, as the
        // next test shows.
        EXPECT_EQ(MeasureMenuItem(look, c.caption, c.type, c.bar, false), c.expect) << c.what;
    }
}

TEST(ItemMetrics, SideBarWidensPopupItemsOnlyWhenShownAndFound)
{
    MenuLook look = flatLook();
    // Baseline taken before ShowSideBar is switched on.
    const int plain = MeasureMenuItem(look, QStringLiteral("Open"), 0x100, false, true).width();
    look.setOn(MenuSwitch::ShowSideBar, true);
    // The switch alone is not enough: with the fifth argument false, the width stays the same.
    EXPECT_EQ(MeasureMenuItem(look, QStringLiteral("Open"), 0x100, false, false).width(), plain);
    // Switch on and fifth argument true: a pop-up item grows by exactly SideBarWidth.
    EXPECT_EQ(MeasureMenuItem(look, QStringLiteral("Open"), 0x100, false, true).width(),
              plain + look.SideBarWidth);
    // A bar item ignores the side bar and stays at its plain text width.
    EXPECT_EQ(MeasureMenuItem(look, QStringLiteral("Open"), 0x100, true, true).width(),
              QFontMetrics(look.menuFont).horizontalAdvance(QStringLiteral("Open")));
}

// Layout of an unselected item: the icon column spans columns 0..25 (ItemHeight wide) in MenuBack,
// the text area runs from column 26 in MenuPopupBack, and column 119 is the MenuBorder. An
// unselected item raises no highlight.
TEST(PopupItem, PlainItemFillsColumnTextAreaAndBorderAndPutsTheExtraColumnsBack)
{
    ItemCanvas c;
    const MenuLook look = flatLook();
    PopupItem item;
    item.caption = QStringLiteral("Open");
    c.draw(item, look);
    EXPECT_TRUE(allOf(c.client, 0, 0, 26, 26, 0x111111u));  // icon column
    EXPECT_EQ(c(26, 0), 0x222222u);                          // text area
    EXPECT_EQ(c(118, 25), 0x222222u);
    for (int y = 0; y < 26; ++y) {
        EXPECT_EQ(c(119, y), 0x333333u) << y;                // right border
    }
    EXPECT_TRUE(allOf(c.client, 120, 0, 130, 40, Ground));   // beyond the item
    EXPECT_TRUE(allOf(c.client, 0, 26, 130, 40, Ground));
    EXPECT_TRUE(c.events.highlights.isEmpty());
}

// Checks that the icon column gradient runs across columns, not rows: column 0 is white at both
// top and bottom, and it ends at column 26, where the text area begins.
TEST(PopupItem, IconColumnGradientRunsFromBarStarToBarEnd)
{
    ItemCanvas c;
    MenuLook look = flatLook();
    look.setOn(MenuSwitch::ShowMenuBarGradient, true);
    PopupItem item;
    item.caption = QStringLiteral("Open");
    c.draw(item, look);
    EXPECT_EQ(c(0, 0), 0xFFFFFFu);
    EXPECT_EQ(c(0, 25), 0xFFFFFFu);
    // Step 13 of 26 from white to black: 255 - 255 * 13 / 26, on 16-bit channels.
    const int v = (255 * 256 - 255 * 256 * 13 / 26) >> 8;
    EXPECT_EQ(c(13, 5), strevant::platform::rgb(v, v, v));
    EXPECT_EQ(c(26, 5), 0x222222u);
}

// Checks that a selected item gets a SelMenuBorder outline with a SelMenuBack inside. Column 0 and
// row 25 keep the column colour, and column 118 keeps the text area colour, so the box does not
// reach the item's edges. The highlight carries the caption up to the tab, ampersand kept.
TEST(PopupItem, SelectedItemIsBoxedAndRaisesHighlightWithItsText)
{
    ItemCanvas c;
    const MenuLook look = flatLook();
    PopupItem item;
    item.caption = QStringLiteral("&Open\tCtrl+O");
    item.selected = true;
    c.draw(item, look);
    // Box (1, 0)-(118, 25): outline, then inside.
    for (int x = 1; x < 118; ++x) {
        EXPECT_EQ(c(x, 0), 0x550055u) << x;
        EXPECT_EQ(c(x, 24), 0x550055u) << x;
    }
    EXPECT_EQ(c(1, 12), 0x550055u);
    EXPECT_EQ(c(117, 12), 0x550055u);
    EXPECT_EQ(c(2, 1), 0x444400u);
    EXPECT_EQ(c(0, 12), 0x111111u);
    EXPECT_EQ(c(118, 12), 0x222222u);
    EXPECT_EQ(c(5, 25), 0x111111u);
    EXPECT_EQ(c.events.highlights, QStringList{QStringLiteral("&Open")});
}

// A grayed, selected item is boxed in the disabled border and back only with SelectDisabled on.
// Without it, the item looks unselected. It never raises a highlight either way.
TEST(PopupItem, GrayedSelectedItemIsBoxedOnlyWithSelectDisabledAndRaisesNoHighlight)
{
    for (const bool selectDisabled : {true, false}) {
        ItemCanvas c;
        MenuLook look = flatLook();
        look.setOn(MenuSwitch::SelectDisabled, selectDisabled);
        PopupItem item;
        item.caption = QStringLiteral("Undo");
        item.selected = true;
        item.state = mf::Grayed | mf::Disabled;
        c.draw(item, look);
        // (1, 0) is the box's top-left outline pixel when boxed, and icon-column ground when not.
        EXPECT_EQ(c(1, 0), selectDisabled ? 0x777777u : 0x111111u);
        EXPECT_EQ(c(60, 1), selectDisabled ? 0x666666u : 0x222222u);
        EXPECT_TRUE(c.events.highlights.isEmpty());
    }
}

// An 8-row separator draws one MenuBorder line: column 26 plus 10 gives the start at x 36, and it
// runs to 119. The rows above and below keep MenuPopupBack, and so does column 35.
TEST(PopupItem, SeparatorIsOneLineFromTenPixelsRightOfTheColumn)
{
    ItemCanvas c;
    const MenuLook look = flatLook();
    PopupItem item;
    item.fType = mft::OwnerDraw | mft::Separator;
    c.draw(item, look, 0, 0, 120, 8);
    // m = (0 + 8) \ 2 = 4: row 3 from x 36 to 119.
    EXPECT_EQ(c(35, 3), 0x222222u);
    for (int x = 36; x < 120; ++x) {
        EXPECT_EQ(c(x, 3), 0x333333u) << x;
    }
    EXPECT_EQ(c(60, 2), 0x222222u);
    EXPECT_EQ(c(60, 4), 0x222222u);
}

// A checked item with no picture draws a box (1, 1)-(25, 24) outlined in SelMenuBorder and filled
// with CheckBack. The tick is drawn in CheckFore inside it.
TEST(PopupItem, CheckedItemWithoutPictureShowsTheTickInItsBox)
{
    ItemCanvas c;
    const MenuLook look = flatLook();
    PopupItem item;
    item.caption = QStringLiteral("Grid");
    item.state = mf::Checked;
    c.draw(item, look);
    // Box (1, 1)-(25, 24).
    EXPECT_EQ(c(1, 1), 0x550055u);
    EXPECT_EQ(c(24, 23), 0x550055u);
    EXPECT_EQ(c(2, 2), 0x008800u);
    EXPECT_EQ(c(1, 24), 0x111111u);
    // x0 = 11, c = 13: three falling columns, four rising, two pixels each.
    const QPoint tick[] = {{11, 12}, {11, 13}, {12, 13}, {12, 14}, {13, 14}, {13, 15}, {14, 13},
                           {14, 14}, {15, 12}, {15, 13}, {16, 11}, {16, 12}, {17, 10}, {17, 11}};
    // Counting every CheckFore pixel in the box's inside and requiring exactly 14 means the tick
    // has no stray ink beyond the listed points.
    int inked = 0;
    for (int y = 2; y < 23; ++y) {
        for (int x = 2; x < 24; ++x) {
            if (c(x, y) == 0x0000AAu) {
                ++inked;
            }
        }
    }
    EXPECT_EQ(inked, 14);
    for (const QPoint& p : tick) {
        EXPECT_EQ(c(p.x(), p.y()), 0x0000AAu) << p.x() << "," << p.y();
    }
}

// The check-box fill is read at (3, 3) and its border at (1, 5). Selection switches the fill to
// SelCheckBack. The disabled state switches both fill and border to the disabled colours.
TEST(PopupItem, CheckBoxColoursFollowSelectionAndDisabledState)
{
    const struct {
        bool selected;
        quint32 state;
        OleColor fill;
        OleColor border;
    } cases[] = {{false, mf::Checked, 0x008800u, 0x550055u},
                 {true, mf::Checked, 0x009900u, 0x550055u},
                 {false, mf::Checked | mf::Disabled | mf::Grayed, 0x666666u, 0x777777u}};
    for (const auto& k : cases) {
        ItemCanvas c;
        PopupItem item;
        item.caption = QStringLiteral("Grid");
        item.state = k.state;
        item.selected = k.selected;
        c.draw(item, flatLook());
        EXPECT_EQ(c(3, 3), k.fill) << k.state << k.selected;
        EXPECT_EQ(c(1, 5), k.border) << k.state << k.selected;
    }
}

// A popup item's arrow is a right-pointing triangle in SubMenuArrow, centred on row 12 with its
// tip at column 112 (120 - 8). Each column one step left of the tip adds a pixel above and below.
// Column 113 is left clear.
TEST(PopupItem, SubmenuArrowIsASolidTriangleEightPixelsInFromTheRight)
{
    ItemCanvas c;
    const MenuLook look = flatLook();
    PopupItem item;
    item.caption = QStringLiteral("Recent");
    item.state = mf::Popup;
    c.draw(item, look);
    // cy = 12, cx = 112; columns 109..112 of heights 7, 5, 3, 1.
    const int rows[][2] = {{9, 15}, {10, 14}, {11, 13}, {12, 12}};
    for (int d = 0; d < 4; ++d) {
        const int x = 109 + d;
        // The pixel just above and just below each column must not be arrow colour, which pins the
        // exact height of each column.
        EXPECT_NE(c(x, rows[d][0] - 1), 0x0000BBu) << x;
        for (int y = rows[d][0]; y <= rows[d][1]; ++y) {
            EXPECT_EQ(c(x, y), 0x0000BBu) << x << "," << y;
        }
        EXPECT_NE(c(x, rows[d][1] + 1), 0x0000BBu) << x;
    }
    EXPECT_NE(c(113, 12), 0x0000BBu);
}

// When isLast is set, the bottom row 25 takes MenuPopupBack across the icon column too, up to
// column 118. The border at column 119 stays, and row 24 is still icon column.
TEST(PopupItem, LastItemTakesTheGroundColourOnItsBottomRow)
{
    ItemCanvas c;
    PopupItem item;
    item.caption = QStringLiteral("Exit");
    item.isLast = true;
    c.draw(item, flatLook());
    EXPECT_TRUE(allOf(c.client, 0, 25, 119, 26, 0x222222u));
    EXPECT_EQ(c(119, 25), 0x333333u);
    EXPECT_EQ(c(0, 24), 0x111111u);
}

// The foreground is made white so text pixels differ from MenuPopupBack; the scan finds the
// leftmost and rightmost inked columns of the text area. The caption starts 8 to 10 pixels right
// of column 26, and the shortcut ends within 3 pixels before 120 - 12 = 108.
TEST(PopupItem, TextStartsRightOfTheColumnAndShortcutEndsTwelveFromTheBorder)
{
    ItemCanvas c;
    MenuLook look = flatLook();
    look.color(MenuColor::MenuFore) = 0xFFFFFFu;
    PopupItem item;
    item.caption = QStringLiteral("HH\tHH");
    c.draw(item, look);
    int minX = 1000;
    int maxX = -1;
    for (int y = 0; y < 26; ++y) {
        for (int x = 26; x < 119; ++x) {
            if (c(x, y) != 0x222222u) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    }
    const int sw = QFontMetrics(look.menuFont).horizontalAdvance(QStringLiteral("HH"));
    EXPECT_GE(minX, 34);
    EXPECT_LE(minX, 36);
    EXPECT_LT(maxX, 120 - 12);
    EXPECT_GE(maxX, 120 - 12 - 3);
    EXPECT_GT(sw, 0);
}

// How the picture cell looks in each state. Normal items draw the picture faded toward MenuBack at
// weight 70. Selected ones draw it raised with a shaded copy behind. Checked ones draw it
// unchanged inside the check box. Disabled ones draw a flat silhouette whose colour depends on the
// gradient switch.
TEST(PopupItem, PictureCellSitsTwoPixelsInAndIsPreparedByState)
{
    const ControlPicture red = solidPicture(18, 18, qRgb(255, 0, 0));
    const OleColor redOle = 0x0000FFu;
    MenuLook look = flatLook();
    // The expected faded and shade colours come from the same BlendColor the painter uses, so the
    // test does not hard-code blend arithmetic.
    const OleColor faded = BlendColor(0x111111u, redOle, 70);
    const OleColor shade = BlendColor(0x444400u, 0x80000010u, 70);
    // j = (26 - 18 - 1) \ 2 - 1 = 2; the 20-pixel cell centres the picture at 1.
    {
        ItemCanvas c;
        PopupItem item;
        item.caption = QStringLiteral("Save");
        item.picture = IconEntry{red, 0, QStringLiteral("#mnuSave")};
        c.draw(item, look);
        EXPECT_EQ(c(3, 3), faded);
        EXPECT_EQ(c(20, 20), faded);
        EXPECT_EQ(c(2, 2), 0x111111u);
        EXPECT_EQ(c(21, 21), 0x111111u);
    }
    {
        ItemCanvas c; // selected: raised one up-left with a shadow two down-right
        PopupItem item;
        item.caption = QStringLiteral("Save");
        item.selected = true;
        item.picture = IconEntry{red, 0, QStringLiteral("#mnuSave")};
        c.draw(item, look);
        // Raised one up-left, the picture covers 2..19. The shade, offset two down-right, shows at
        // 20 and down to 4 along the edges. The box's SelMenuBack shows at (20, 3) and (21, 21).
        EXPECT_EQ(c(2, 2), redOle);
        EXPECT_EQ(c(19, 19), redOle);
        EXPECT_EQ(c(20, 20), shade);
        EXPECT_EQ(c(20, 4), shade);
        EXPECT_EQ(c(4, 20), shade);
        EXPECT_EQ(c(20, 3), 0x444400u);
        EXPECT_EQ(c(21, 21), 0x444400u);
    }
    {
        ItemCanvas c; // checked: the picture as it is, inside the check box
        PopupItem item;
        item.caption = QStringLiteral("Save");
        item.state = mf::Checked;
        item.picture = IconEntry{red, 0, QStringLiteral("#mnuSave")};
        c.draw(item, look);
        EXPECT_EQ(c(3, 3), redOle);
        EXPECT_EQ(c(2, 2), 0x008800u);
    }
    // The look is changed in place here, after the earlier blocks have used it; MenuBack becomes
    // light for both passes.
    for (const bool gradient : {true, false}) {
        ItemCanvas c; // disabled: a flat silhouette of the darker pixels
        look.setOn(MenuSwitch::ShowMenuBarGradient, gradient);
        look.color(MenuColor::MenuBack) = 0xE0E0E0u;
        PopupItem item;
        item.caption = QStringLiteral("Save");
        item.state = mf::Disabled | mf::Grayed;
        item.picture = IconEntry{red, 0, QStringLiteral("#mnuSave")};
        c.draw(item, look);
        EXPECT_EQ(c(2, 2), gradient ? 0xEFC4A6u : 0x9C8181u);
        EXPECT_EQ(c(19, 19), gradient ? 0xEFC4A6u : 0x9C8181u);
        // The silhouette covers 2..19, the raised position, so (20, 20) is outside it.
        EXPECT_NE(c(20, 20), gradient ? 0xEFC4A6u : 0x9C8181u);
    }
}

// With this identifier, the painter draws a glyph in place of the item's picture, even while
// checked. No red pixel appears, the glyph's black ink does, and its transparent ground lets the
// check box show through.
TEST(PopupItem, WindowCommandIdentifierShowsItsGlyphWhateverThePicture)
{
    ItemCanvas c;
    PopupItem item;
    item.caption = QStringLiteral("Close");
    item.id = 0xF060;
    item.state = mf::Checked; // drawn as it is
    item.picture = IconEntry{solidPicture(18, 18, qRgb(255, 0, 0)), 0, QStringLiteral("#x")};
    c.draw(item, flatLook());
    // The glyph's ground is transparent: the check box shows; its ink is black.
    int black = 0;
    int red = 0;
    for (int y = 0; y < 26; ++y) {
        for (int x = 0; x < 26; ++x) {
            black += c(x, y) == 0 ? 1 : 0;
            red += c(x, y) == 0x0000FFu ? 1 : 0;
        }
    }
    EXPECT_GT(black, 10);
    EXPECT_EQ(red, 0);
    // The identifier-to-glyph lookup is checked directly, including an identifier that yields no
    // glyph.
    EXPECT_EQ(glyphForCommand(0xF061), Glyph::Close);
    EXPECT_EQ(glyphForCommand(0x1F120), Glyph::Restore);
    EXPECT_EQ(glyphForCommand(0xF040), Glyph::Next);
    EXPECT_FALSE(glyphForCommand(0xF050).has_value());
}

// A 20 x 20 picture is faded only over BitmapSize + 1 = 19 pixels: columns and rows 0..18. Column
// 19 and row 19 keep the raw green.
TEST(PictureCells, FadingCoversBitmapSizePlusOnePixelsOnly)
{
    MenuLook look = flatLook();
    const MemDC cell = MakeFadedIconCell(look, solidPicture(20, 20, qRgb(0, 255, 0)), MemDC::NoColor);
    const OleColor faded = BlendColor(0x111111u, 0x00FF00u, 70);
    EXPECT_EQ(at(cell, 0, 0), faded);
    EXPECT_EQ(at(cell, 18, 18), faded);
    EXPECT_EQ(at(cell, 19, 5), 0x00FF00u);
    EXPECT_EQ(at(cell, 5, 19), 0x00FF00u);
}

// Pixel (0, 0) is qRgb(1, 2, 3), which in OleColor order is the mask 0x030201, so it is the only
// pixel treated as the mask.
TEST(PictureCells, MaskColourOfThePictureStaysMagenta)
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(qRgb(0, 255, 0));
    img.setPixel(0, 0, qRgb(1, 2, 3));
    const MemDC cell = MakeIconCell(flatLook(), ControlPicture(img), 0x030201u);
    // Centred at (20 - 4) \ 2 = 8.
    EXPECT_EQ(at(cell, 8, 8), MemDC::Magenta);
    EXPECT_EQ(at(cell, 9, 8), 0x00FF00u);
    EXPECT_EQ(at(cell, 7, 7), MemDC::Magenta);
}

// Each placement flag puts a picture whose every pixel is distinct into a W x (H - 1) canvas.
// Reading the landing point tells which source pixel ended up there. Narrow pictures are centred:
// (22 - 10) / 2 = 6. Wide ones are cropped: (30 - 22) / 2 = 4. Top, middle and bottom pick the
// vertical offset.
TEST(SideBar, PictureIsPlacedByTheFlag)
{
    // A picture whose every row has its own colour (row r: blue r).
    const auto rows = [](int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Red carries x and blue carries y, so in OleColor the pixel is x | y << 16, which
                // is what the colour lambda rebuilds.
                img.setPixel(x, y, qRgb(x, 0, y));
            }
        }
        return IconEntry{ControlPicture(img), MemDC::NoColor, QStringLiteral("#p")};
    };
    const auto colour = [](int x, int y) { return static_cast<OleColor>(x | (y << 16)); };
    const int W = 22;
    const int H = 31;
    const struct {
        const char* what;
        qint32 flag;
        int pw;
        int ph;
        QPoint dest;   // where the picture's (srcX, srcY) lands
        QPoint source;
    } cases[] = {
        {"top, narrow", usTop, 10, 20, {6, 0}, {0, 0}},
        {"top, wide", usTop, 30, 20, {0, 0}, {4, 0}},
        {"middle, narrow and tall", usMiddle, 10, 40, {6, 0}, {0, 4}},  // 4.5 to even
        {"middle, narrow and short", usMiddle, 10, 20, {6, 6}, {0, 0}}, // 5.5 to even
        {"middle, wide and tall", usMiddle, 30, 40, {0, 0}, {4, 4}},
        {"bottom, narrow and short", usBottom, 10, 20, {6, 11}, {0, 0}},
        {"bottom, wide and tall", usBottom, 30, 40, {0, 0}, {4, 9}},
        {"bottom, narrow and tall", usBottom, 10, 40, {6, 0}, {0, 9}},
    };
    for (const auto& c : cases) {
        MemDC canvas = filled(W, H - 1, 0x00FF00u);
        PlaceSideBarPicture(canvas, rows(c.pw, c.ph), c.flag, W, H);
        EXPECT_EQ(at(canvas, c.dest.x(), c.dest.y()), colour(c.source.x(), c.source.y())) << c.what;
        // The neighbour left of and above the landing point must still be green, so the landing
        // point is the picture's first drawn column and row.
        if (c.dest.x() > 0) {
            EXPECT_EQ(at(canvas, c.dest.x() - 1, c.dest.y()), 0x00FF00u) << c.what;
        }
        if (c.dest.y() > 0) {
            EXPECT_EQ(at(canvas, c.dest.x(), c.dest.y() - 1), 0x00FF00u) << c.what;
        }
    }
    MemDC canvas = filled(W, H - 1, 0x00FF00u);
    // Flag 9 is none of the placement flags used above, and it leaves the canvas all green.
    PlaceSideBarPicture(canvas, rows(10, 20), 9, W, H);
    EXPECT_TRUE(allOf(*canvas.surface(), 0, 0, W, H - 1, 0x00FF00u));
}

// A stretched picture fills the whole 22 x 30 canvas, and the mask colour is ignored. The magenta
// ground is drawn as Magenta rather than letting the green through. The bottom-right corner takes
// the picture's blue pixel, which reads 0xFF0000 in OleColor order.
TEST(SideBar, StretchFillsTheBarOpaqueEvenWithAMaskColour)
{
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    img.setPixel(1, 1, qRgb(0, 0, 255));
    MemDC canvas = filled(22, 30, 0x00FF00u);
    PlaceSideBarPicture(canvas, IconEntry{ControlPicture(img), 0xFF00FFu, QStringLiteral("#p")},
                        usStretch, 22, 31);
    EXPECT_EQ(at(canvas, 0, 0), MemDC::Magenta);
    EXPECT_EQ(at(canvas, 21, 29), 0xFF0000u);
}

// The side bar is painted only when the last item is drawn. It then covers from row 0 down to the
// last item's bottom - 1, so row 25 keeps the ground. Every item's body is shifted right by the
// bar width, so the icon column begins at 22.
TEST(SideBar, IsPaintedWithTheLastItemAndShiftsTheBody)
{
    MenuLook look = flatLook();
    look.setOn(MenuSwitch::ShowSideBar, true);
    look.setOn(MenuSwitch::ShowSideBarGradient, true);
    look.color(MenuColor::SideBarBkStar) = 0xFFFFFFu;
    look.color(MenuColor::SideBarBkEnd) = 0x000000u;
    ItemCanvas c;
    PopupItem first;
    first.caption = QStringLiteral("Open");
    first.sideBarKind = 1;
    c.draw(first, look, 0, 0, 120, 13);
    EXPECT_EQ(c(0, 0), Ground); // the side bar waits for the last item
    EXPECT_EQ(c(22, 0), 0x111111u);
    EXPECT_EQ(c(119, 0), 0x333333u); // the body's right border

    PopupItem last;
    last.caption = QStringLiteral("Exit");
    last.sideBarKind = 1;
    last.isLast = true;
    c.draw(last, look, 0, 13, 120, 26);
    EXPECT_EQ(c(0, 0), 0xFFFFFFu);
    EXPECT_EQ(c(0, 24), 0xFFFFFFu);
    EXPECT_EQ(c(0, 25), Ground); // down to the last item's bottom - 1
    // A horizontal gradient over 22 columns truncates: 11.6 becomes 11 at column 21.
    EXPECT_EQ(c(21, 10), strevant::platform::rgb(11, 11, 11)); // 255 - 255 * 21 / 22 = 11.6
    EXPECT_EQ(c(22, 14), 0x111111u);

    // The vertical gradient is drawn on a fresh canvas where only the last item is drawn, and it
    // still starts at row 0. Across 25 rows it runs from black to 244 at row 24.
    look.SideBarBkGradientDire = usVerticality; // SideBarBkEnd at the top
    ItemCanvas v;
    v.draw(last, look, 0, 13, 120, 26);
    EXPECT_EQ(v(5, 0), 0x000000u);
    EXPECT_EQ(v(5, 24), strevant::platform::rgb(244, 244, 244)); // 255 * 24 / 25 = 244.8
}

namespace {

// A pop-up window of 100 x 80 on a grey screen.
struct Frame {
    QImage screen{100, 80, QImage::Format_RGB32};
    PopupFrameInput in;
    MemDC image;
    static constexpr OleColor Grey = 0x808080u;

    Frame()
    {
        screen.fill(rgbOf(Grey));
        in.size = QSize(100, 80);
        in.background = &screen;
        in.screenHeight = 600;
        in.popupLeft = 100;
        in.firstItem = WinRect{101, 62, 195, 88};
        in.lastItem = WinRect{101, 114, 195, 136};
    }
    // Makes the pop-up come from a bar item bw wide that starts at the pop-up's left and sits
    // above the items.
    void fromBar(int bw)
    {
        in.openedFromBarItem = true;
        in.barItem = WinRect{100, 40, 100 + bw, 61};
    }
    void build(const MenuLook& look) { BuildPopupFrame(image, look, in); }
    OleColor operator()(int x, int y) const { return at(image, x, y); }
};

OleColor shadowOn(OleColor under, int weight)
{
    return BlendColor(0x902D00u, under, weight);
}

} // namespace

// For a submenu the box is closed on all four sides: its outline runs from 0 to 94 across and 0 to
// 76 down. Inside it, the icon strip is MenuBack, the window ground is white, and the three
// columns and rows of shadow start at 95 and 77.
TEST(PopupFrame, BoxStripAndClosedTopForASubmenu)
{
    Frame f; // f = 94, n = 74
    const MenuLook look = flatLook();
    f.build(look);
    EXPECT_EQ(f(0, 0), 0x333333u);
    EXPECT_EQ(f(94, 0), 0x333333u);
    EXPECT_EQ(f(0, 76), 0x333333u);
    EXPECT_EQ(f(94, 76), 0x333333u);
    for (int x = 1; x < 94; ++x) {
        EXPECT_EQ(f(x, 0), 0x333333u) << x;
    }
    EXPECT_EQ(f(1, 1), 0xFFFFFFu);            // window ground
    EXPECT_EQ(f(1, 2), 0x111111u);            // icon strip (1, 2)-(30, 75)
    EXPECT_EQ(f(29, 74), 0x111111u);
    EXPECT_EQ(f(30, 2), 0xFFFFFFu);
    EXPECT_EQ(f(1, 75), 0xFFFFFFu);
    EXPECT_EQ(f(95, 0), Frame::Grey);         // beside the box, above the shadow
    EXPECT_EQ(f(99, 79), Frame::Grey);
}

// The box edge that meets the bar item is left open: MenuBack runs from 1 to bw - 2 = 38, and
// column 39 is the corner. If the items do not fit below, the open edge moves to the bottom row.
// If the bar item lies below the items, both edges stay closed.
TEST(PopupFrame, OpenEdgeMeetsTheBarItemAboveOrBelow)
{
    const MenuLook look = flatLook();
    {
        Frame f;
        f.fromBar(40);
        f.build(look);
        EXPECT_EQ(f(0, 0), 0x333333u);
        for (int x = 1; x <= 38; ++x) {
            EXPECT_EQ(f(x, 0), 0x111111u) << x;
        }
        EXPECT_EQ(f(39, 0), 0x333333u);
        EXPECT_EQ(f(10, 76), 0x333333u);
    }
    {
        Frame f; // the items do not fit below the bar item
        f.fromBar(40);
        f.in.screenHeight = 100;
        f.build(look);
        EXPECT_EQ(f(10, 0), 0x333333u);
        EXPECT_EQ(f(1, 76), 0x111111u);
        EXPECT_EQ(f(38, 76), 0x111111u);
        EXPECT_EQ(f(39, 76), 0x333333u);
        // The bottom shadow starts at bw - 2.
        EXPECT_EQ(f(37, 77), Frame::Grey);
        EXPECT_NE(f(38, 77), Frame::Grey);
    }
    {
        Frame f; // ... and nothing when the bar item lies below the items
        f.fromBar(40);
        f.in.screenHeight = 100;
        f.in.barItem = WinRect{100, 140, 140, 161};
        f.build(look);
        EXPECT_EQ(f(10, 0), 0x333333u);
        EXPECT_EQ(f(10, 76), 0x333333u);
    }
    {
        Frame f; // right-justified bar item, pop-up kept its x
        f.fromBar(40);
        f.in.rightJustified = true;
        f.in.keepsX = true;
        f.build(look);
        // Kept x: the open run is columns 1..33. Moved: it ends at the box's right edge, columns
        // 61..93. Both runs are 33 pixels.
        EXPECT_EQ(f(33, 0), 0x111111u);
        EXPECT_EQ(f(34, 0), 0x333333u);
    }
    {
        Frame f; // right-justified, moved: the edge ends at the box's right
        f.fromBar(40);
        f.in.rightJustified = true;
        f.build(look);
        EXPECT_EQ(f(60, 0), 0x333333u);
        EXPECT_EQ(f(61, 0), 0x111111u);
        EXPECT_EQ(f(93, 0), 0x111111u);
        EXPECT_EQ(f(94, 0), 0x333333u);
    }
}

TEST(PopupFrame, ShadowWeightsFadeInAndOut)
{
    Frame f;
    f.build(flatLook());
    const OleColor g = Frame::Grey;
    // Bottom rows 77, 78, 79; strengths 64, 42.67, 21.33.
    const struct {
        int x;
        int y;
        int weight;
    } cases[] = {
        {3, 77, 16}, {4, 77, 32}, {6, 77, 64}, {50, 77, 64}, {94, 77, 64}, {95, 77, 48},
        {96, 77, 32}, {97, 77, 16}, {3, 78, 11}, {6, 78, 43}, {96, 78, 21}, {3, 79, 5},
        {6, 79, 21}, {97, 79, 5},
        // right columns 95, 96, 97 from row 3
        {95, 3, 16}, {95, 6, 64}, {95, 76, 64}, {96, 4, 21}, {96, 40, 43}, {97, 40, 21},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f(c.x, c.y), shadowOn(g, c.weight)) << c.x << "," << c.y << " weight " << c.weight;
    }
    // Where the fade-in would go negative or zero the screen stays.
    EXPECT_EQ(f(1, 77), g);
    EXPECT_EQ(f(2, 77), g);
    EXPECT_EQ(f(98, 77), g);
    EXPECT_EQ(f(95, 2), g);
    EXPECT_EQ(f(98, 40), g);
}

// When a right-justified pop-up has been moved away from its bar item, the right shadow starts at
// row 1 at full weight instead of fading in from row 3; row 0 stays grey.
TEST(PopupFrame, RightShadowOfAMovedRightJustifiedPopupRunsFromTheTopAtFullStrength)
{
    Frame f;
    f.fromBar(40);
    f.in.rightJustified = true;
    f.in.barItem = WinRect{160, 40, 200, 61}; // does not start at the pop-up's left (100)
    f.build(flatLook());
    EXPECT_EQ(f(95, 1), shadowOn(Frame::Grey, 64));
    EXPECT_EQ(f(95, 3), shadowOn(Frame::Grey, 64));
    EXPECT_EQ(f(95, 0), Frame::Grey);
}

namespace {

// A bar 300 wide and 27 high (items 26 high) with four items.
struct Bar {
    QImage window{300, 27, QImage::Format_RGB32};
    MemDC hdc;
    MemDC canvas;
    Recorder events;
    QList<BarItemInfo> items;
    qint32 open = 99;
    static constexpr OleColor Untouched = 0x010203u;

    Bar()
    {
        window.fill(rgbOf(Untouched));
        hdc.initLent(&window);
        items = {
            {QStringLiteral("&File"), 2, 0, WinRect{0, 0, 40, 26}, 1},
            {QStringLiteral("&Edit"), 3, 0, WinRect{40, 0, 80, 26}, 2},
            {QStringLiteral(" "), 4, 0, WinRect{80, 0, 92, 26}, 3},
            {QStringLiteral("  &Help"), 5, 0, WinRect{200, 0, 240, 26}, 4},
        };
    }
    void paint(const MenuLook& look, const BarDrawnItem* drawn)
    {
        PaintBarItem(hdc, canvas, QSize(300, 27), items, drawn, look, &events, open);
    }
    // Builds the BarDrawnItem for one item, with the given draw state, from its own rectangle,
    // text, id, state and data.
    BarDrawnItem drawn(int index, quint32 itemState) const
    {
        const BarItemInfo& i = items.at(index);
        return BarDrawnItem{i.rect, i.text, i.id, i.state, itemState, i.itemData};
    }
    OleColor c(int x, int y) const { return at(canvas, x, y); }
};

// The main bar runs from black to white so gradient steps are easy to compute. The two hover
// colours are equal, so the hover fill is flat and one pixel read checks it.
MenuLook barLook()
{
    MenuLook l = flatLook();
    l.color(MenuColor::MainBarBackStar) = 0x000000u;
    l.color(MenuColor::MainBarBackEnd) = 0xFFFFFFu;
    l.color(MenuColor::MainSeprator) = 0x00AA00u;
    l.color(MenuColor::MainHoveStar) = 0x0000C0u;
    l.color(MenuColor::MainHoveEnd) = 0x0000C0u;
    return l;
}

} // namespace

TEST(MenuBar, BackgroundGradientFollowsItsDirectionAndTheFlatEdgeAddsARow)
{
    MenuLook look = barLook();
    Bar b;
    b.paint(look, nullptr);
    EXPECT_EQ(b.canvas.height(), 28);
    EXPECT_EQ(b.c(0, 0), 0x000000u);
    EXPECT_EQ(b.c(0, 27), 0x000000u);
    EXPECT_EQ(b.c(150, 0), 0x7F7F7Fu);
    // Copied one row up: the window's rows 0..26 are canvas rows 1..27.
    EXPECT_EQ(px(b.window, 150, 26), 0x7F7F7Fu);
    EXPECT_EQ(b.open, -1);

    // In the vertical direction, MainBarBackEnd is at the top: row 26 of 27 reads 255 - 255 * 26 /
    // 27 = 9.4, truncated to 9. Without the flat edge, the canvas is 27 rows high and window row
    // 26 is left untouched.
    look.MainBarGradientDire = usVerticality;
    look.setOn(MenuSwitch::FlatMainBarEdge, false);
    Bar v;
    v.paint(look, nullptr);
    EXPECT_EQ(v.canvas.height(), 27);
    EXPECT_EQ(v.c(299, 0), 0xFFFFFFu);
    EXPECT_EQ(v.c(0, 26), strevant::platform::rgb(9, 9, 9)); // 255 - 255 * 26 / 27 = 9.4
    EXPECT_EQ(px(v.window, 10, 26), Bar::Untouched);

    look.setOn(MenuSwitch::ShowMainBarGradient, false);
    Bar flat;
    flat.paint(look, nullptr);
    // With the gradient off, the bar ground is whatever MemDC::translateColor gives for this
    // value.
    EXPECT_EQ(flat.c(5, 5), MemDC::translateColor(0x8000000Fu));
}

// The separator's centre is 80 + 12 / 2 = 86. Dots three pixels wide (84..86) sit on every other
// row from 5 to 23; the rows between them and the rows outside this range stay clear.
TEST(MenuBar, SeparatorIsADottedBarMainSepWidthWide)
{
    Bar b;
    b.paint(barLook(), nullptr);
    // cx = 86: x from round(84) to round(87), rows j + 2 for odd j in 3..22.
    for (int y = 5; y <= 23; y += 2) {
        for (int x = 84; x <= 86; ++x) {
            EXPECT_EQ(b.c(x, y), 0x00AA00u) << x << "," << y;
        }
        EXPECT_NE(b.c(83, y), 0x00AA00u);
        EXPECT_NE(b.c(87, y), 0x00AA00u);
        EXPECT_NE(b.c(85, y + 1), 0x00AA00u);
    }
    EXPECT_NE(b.c(85, 3), 0x00AA00u);
    EXPECT_NE(b.c(85, 25), 0x00AA00u);
}

// Pushing Edit draws a MenuBorder box with a MenuBack inside from canvas row 2 to the bottom. It
// adds a three-column shadow right of the box on rows 4..26, sets open to 2, and raises a
// highlight with the caption. Anything outside these areas matches the reference bar painted with
// no drawn item.
TEST(MenuBar, PushedItemIsBoxedShadowedAndOpen)
{
    const MenuLook look = barLook();
    Bar ref;
    ref.paint(look, nullptr);
    Bar b;
    const BarDrawnItem edit = b.drawn(1, ods::Selected);
    b.paint(look, &edit);
    // Box (40, 2)-(80, 27) in MenuBack framed in MenuBorder.
    EXPECT_EQ(b.c(40, 2), 0x333333u);
    EXPECT_EQ(b.c(79, 26), 0x333333u);
    EXPECT_EQ(b.c(41, 3), 0x111111u);
    EXPECT_EQ(b.c(40, 1), ref.c(40, 1));
    // Shadow: columns 80, 81, 82 at 64, 43, 21 from canvas row 4 to 26.
    const int weights[] = {64, 43, 21};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b.c(80 + k, 3), ref.c(80 + k, 3)) << k;
        EXPECT_EQ(b.c(80 + k, 4), BlendColor(0x902D00u, ref.c(80 + k, 4), weights[k])) << k;
        EXPECT_EQ(b.c(80 + k, 26), BlendColor(0x902D00u, ref.c(80 + k, 26), weights[k])) << k;
        EXPECT_EQ(b.c(80 + k, 27), ref.c(80 + k, 27)) << k;
    }
    EXPECT_EQ(b.open, 2);
    EXPECT_EQ(b.events.highlights, QStringList{QStringLiteral("&Edit")});

    MenuLook gradient = look; // the box runs down from MenuBarStar to MenuBarEnd
    gradient.setOn(MenuSwitch::ShowMenuBarGradient, true);
    Bar g;
    g.paint(gradient, &edit);
    EXPECT_EQ(g.c(40, 2), 0x333333u);
    // With the menu-bar gradient on, the pushed box runs from MenuBarStar down to MenuBarEnd over
    // 25 rows: row 1 reads 255 - 255 / 25 = 244.8, truncated to 0xF4.
    EXPECT_EQ(g.c(41, 3), 0xF4F4F4u); // row 1 of 25 from white to black
}

// A hot item is boxed in SelMenuBorder and filled with SelMenuBack, or with the hover colours when
// the gradient is on. It casts no shadow, leaves open at -1, and still raises a highlight.
TEST(MenuBar, HotItemUsesTheHoverColoursAndHasNoShadow)
{
    const MenuLook look = barLook();
    Bar ref;
    ref.paint(look, nullptr);
    Bar b;
    const BarDrawnItem file = b.drawn(0, ods::HotLight);
    b.paint(look, &file);
    EXPECT_EQ(b.c(0, 2), 0x550055u);
    EXPECT_EQ(b.c(5, 4), 0x444400u); // flat: SelMenuBack
    EXPECT_EQ(b.c(40, 10), ref.c(40, 10));
    EXPECT_EQ(b.open, -1);
    EXPECT_EQ(b.events.highlights, QStringList{QStringLiteral("&File")});

    MenuLook gradient = look;
    gradient.setOn(MenuSwitch::ShowMenuBarGradient, true);
    Bar g;
    g.paint(gradient, &file);
    EXPECT_EQ(g.c(0, 2), 0x550055u);
    EXPECT_EQ(g.c(5, 4), 0x0000C0u);
}

// A grayed item drawn as selected leaves the bar exactly as the reference, including the shadow
// columns, and raises no highlight.
TEST(MenuBar, GrayedItemIsNeverBoxedNorHighlighted)
{
    const MenuLook look = barLook();
    Bar ref;
    ref.paint(look, nullptr);
    Bar b;
    b.items[1].state = mf::Grayed | mf::Disabled;
    const BarDrawnItem edit = b.drawn(1, ods::Selected);
    b.paint(look, &edit);
    EXPECT_EQ(b.c(40, 2), ref.c(40, 2));
    EXPECT_EQ(b.c(80, 10), ref.c(80, 10));
    EXPECT_EQ(b.open, -1);
    EXPECT_TRUE(b.events.highlights.isEmpty());
}

// For the right-justified Help item at 200..240, the box's right border is column 234 and the
// full-weight shadow starts at 235.
TEST(MenuBar, RightJustifiedItemBoxIsFivePixelsNarrower)
{
    const MenuLook look = barLook();
    Bar ref;
    ref.paint(look, nullptr);
    Bar b;
    const BarDrawnItem help = b.drawn(3, ods::Selected);
    b.paint(look, &help);
    EXPECT_EQ(b.c(234, 10), 0x333333u);
    EXPECT_EQ(b.c(235, 10), BlendColor(0x902D00u, ref.c(235, 10), 64));
}

// A separator drawn as selected still sets open, here to 3, and keeps its dots.
TEST(MenuBar, DrawnSeparatorIsOpenAndDotted)
{
    Bar b;
    const BarDrawnItem sep = b.drawn(2, ods::Selected);
    b.paint(barLook(), &sep);
    EXPECT_EQ(b.open, 3);
    EXPECT_EQ(b.c(84, 5), 0x00AA00u);
}

// PaintMenuBar takes the hot item's index instead of a drawn item. It boxes item 1 like a hot item
// and still draws the separator's dots at 80 + 6 - 2 = 84. When the hot index points at the
// separator, nothing is boxed.
TEST(MenuBar, HotTrackingPainterBoxesTheHotItem)
{
    Bar b;
    const MenuLook look = barLook();
    PaintMenuBar(b.hdc, b.canvas, QSize(300, 27), b.items, 1, look);
    EXPECT_EQ(b.canvas.height(), 28);
    EXPECT_EQ(b.c(40, 2), 0x550055u);
    EXPECT_EQ(b.c(79, 26), 0x550055u);
    EXPECT_EQ(b.c(42, 4), 0x444400u);
    EXPECT_EQ(b.c(84, 5), 0x00AA00u); // x0 = 80 + 6 - 2 = 84
    MenuLook gradient = look;
    gradient.setOn(MenuSwitch::ShowMenuBarGradient, true);
    Bar g;
    PaintMenuBar(g.hdc, g.canvas, QSize(300, 27), g.items, 1, gradient);
    EXPECT_EQ(g.c(42, 4), 0x0000C0u);
    Bar none;
    PaintMenuBar(none.hdc, none.canvas, QSize(300, 27), none.items, 2, look); // the separator
    EXPECT_NE(none.c(81, 2), 0x550055u);
}

// A pop-up opened from the bar starts at the item's bottom - 1 (58), overlapping the item's last
// row. When it would run past the screen bottom, it opens upward. The expected y there is 404,
// four below the wanted 400. edgeOffset is how far the wanted x was pushed left of the item: 100 -
// 80 = 20.
TEST(PopupPlacement, BarPopupCoversTheItemsLastRowOrOpensUpwards)
{
    PopupPlacementInput in;
    in.size = QSize(120, 100);
    in.screen = QSize(800, 600);
    in.hasSelection = true;
    in.fromBar = true;
    in.selItem = WinRect{100, 40, 150, 59};
    in.wanted = QPoint(100, 59);
    in.currentLeft = 0;
    PopupPlacement p = PlacePopup(in, 7, true);
    EXPECT_EQ(p.pos, QPoint(100, 58));
    EXPECT_EQ(p.edgeOffset, 0);
    EXPECT_TRUE(p.keepsX); // untouched for an item that is not right-justified

    in.selItem = WinRect{100, 500, 150, 519};
    in.wanted = QPoint(100, 400);
    p = PlacePopup(in, 0, false);
    EXPECT_EQ(p.pos, QPoint(100, 404));

    in.selItem = WinRect{100, 40, 150, 59};
    in.wanted = QPoint(80, 59); // shifted left by the screen edge
    p = PlacePopup(in, 0, false);
    EXPECT_EQ(p.edgeOffset, 20);
}

// For a right-justified bar item, the expected 640 is the item's right edge 760 minus the width
// 120, and keepsX is false. When wanted is 600, that x is kept and keepsX is true.
TEST(PopupPlacement, RightJustifiedBarItemKeepsXOnlyWhenThereIsRoom)
{
    PopupPlacementInput in;
    in.size = QSize(120, 100);
    in.screen = QSize(800, 600);
    in.hasSelection = true;
    in.fromBar = true;
    in.selRightJustified = true;
    in.selItem = WinRect{700, 40, 760, 59};
    in.wanted = QPoint(680, 59);
    PopupPlacement p = PlacePopup(in, 0, false);
    EXPECT_EQ(p.pos, QPoint(640, 58));
    EXPECT_FALSE(p.keepsX);
    in.wanted = QPoint(600, 59);
    p = PlacePopup(in, 0, false);
    EXPECT_EQ(p.pos.x(), 600);
    EXPECT_TRUE(p.keepsX);
}

// A submenu's top is set to its item's top (100), not the wanted 98. If that runs past the screen,
// the top moves up to 600 - 550 = 50, or to 0 when the pop-up is taller than the screen. A
// right-justified selection moves x 3 pixels right. With no selection, the wanted point is
// returned unchanged.
TEST(PopupPlacement, SubmenuTopMeetsItsItemOrTheScreenBottom)
{
    PopupPlacementInput in;
    in.size = QSize(120, 200);
    in.screen = QSize(800, 600);
    in.hasSelection = true;
    in.selItem = WinRect{200, 100, 300, 126};
    in.wanted = QPoint(300, 98);
    EXPECT_EQ(PlacePopup(in, 0, false).pos, QPoint(300, 100));
    in.size = QSize(120, 550);
    EXPECT_EQ(PlacePopup(in, 0, false).pos, QPoint(300, 50));
    in.size = QSize(120, 700);
    EXPECT_EQ(PlacePopup(in, 0, false).pos, QPoint(300, 0));
    in.size = QSize(120, 200);
    in.selRightJustified = true;
    EXPECT_EQ(PlacePopup(in, 0, false).pos, QPoint(303, 100));
    in.hasSelection = false;
    EXPECT_EQ(PlacePopup(in, 0, false).pos, QPoint(300, 98));
}

namespace {

// Records each caption the painter asks about. The normal callback makes the font bold and sets
// the foreground to 0x0000FF. The hover callback sets distinct foreground, back and border
// colours, so their pixels can be counted.
struct FontEvents : Recorder {
    QStringList fontCaptions;
    QStringList hoverCaptions;
    void customDrawItemFont(ControlFont& font, const QString& caption, OleColor& fore) override
    {
        fontCaptions.append(caption);
        font.setBold(true);
        fore = 0x0000FFu;
    }
    void customDrawItemHoverFont(ControlFont&, const QString& caption, OleColor& fore,
                                 OleColor& back, OleColor& border) override
    {
        hoverCaptions.append(caption);
        fore = 0x00FF00u;
        back = 0xFFFFFFu;
        border = 0xFF0000u;
    }
};

// Counts pixels of one exact colour, to tell whether recoloured text ink appeared at all.
int countOf(const QImage& img, OleColor c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            n += px(img, x, y) == c ? 1 : 0;
        }
    }
    return n;
}

} // namespace

// With AllowCustomFont on, the font callback runs for each item drawn, and the hover callback only
// for the selected one. The returned colours paint that item only: the border reads 0xFF0000 and
// the box inside white. The look's own colours are unchanged, and the canvas font is back to
// menuFont afterwards.
TEST(PopupItem, CustomFontEventsChangeTheItemsFontAndColoursForThatItemOnly)
{
    MenuLook look = flatLook();
    look.setOn(MenuSwitch::AllowCustomFont, true);
    QImage client(130, 60, QImage::Format_RGB32);
    client.fill(rgbOf(Ground));
    MemDC hdc;
    hdc.initLent(&client);
    MemDC canvas;
    FontEvents events;
    PopupItem plain;
    plain.caption = QStringLiteral("HH");
    DrawPopupItem(hdc, canvas, 0, 0, 120, 26, plain, look, &events);
    // More than five 0x0000FF pixels in the text area show that the callback's foreground was used
    // for the caption.
    EXPECT_GT(countOf(client.copy(26, 0, 90, 26), 0x0000FFu), 5);

    PopupItem selected = plain;
    selected.selected = true;
    DrawPopupItem(hdc, canvas, 0, 26, 120, 52, selected, look, &events);
    EXPECT_EQ(px(client, 1, 26), 0xFF0000u);
    EXPECT_EQ(px(client, 60, 27), 0xFFFFFFu);
    EXPECT_GT(countOf(client.copy(26, 26, 90, 25), 0x00FF00u), 5);
    EXPECT_EQ(events.fontCaptions, (QStringList{QStringLiteral("HH"), QStringLiteral("HH")}));
    EXPECT_EQ(events.hoverCaptions, QStringList{QStringLiteral("HH")});
    // The look itself is untouched.
    EXPECT_EQ(look.color(MenuColor::MenuFore), 0x000002u);
    EXPECT_EQ(canvas.font(), look.menuFont);

    // A fresh recorder shows no callbacks at all when the switch is off, and none for an item with
    // an empty caption even with the switch on.
    FontEvents none;
    look.setOn(MenuSwitch::AllowCustomFont, false);
    DrawPopupItem(hdc, canvas, 0, 0, 120, 26, selected, look, &none);
    PopupItem empty;
    look.setOn(MenuSwitch::AllowCustomFont, true);
    DrawPopupItem(hdc, canvas, 0, 0, 120, 26, empty, look, &none);
    EXPECT_TRUE(none.fontCaptions.isEmpty());
    EXPECT_TRUE(none.hoverCaptions.isEmpty());
}
