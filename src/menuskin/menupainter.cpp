/*
 * Paints the skinned menu: it measures items, builds icon cells, draws pop-up items, the pop-up
 * frame with its shadow, and the menu bar, and it works out where a pop-up opens. Painting goes
 * through MemDC canvases: a routine initialises a canvas, loads or fills it, draws with the
 * MenuLook colours and switches, then copies it onto the target at an offset. Icon cells use
 * magenta as the transparent key, so later steps skip or transfer pixels by that colour. Callers
 * give geometry in window coordinates, and the bar routines subtract the caption height and frame
 * width to reach bar-relative positions.
 */
#include "menuskin/menupainter.h"

#include <QPainter>

#include <cmath>

namespace velloran {

using strevant::platform::trimBlanks;

namespace {

constexpr quint32 TextLeftFlags = dt::VCenter | dt::SingleLine;             // 0x24
constexpr quint32 TextRightFlags = dt::Right | dt::VCenter | dt::SingleLine; // 0x26
constexpr quint32 TextCenterFlags = dt::Center | dt::VCenter | dt::SingleLine; // 0x25
constexpr quint32 MeasureFlags = dt::CalcRect | dt::VCenter | dt::SingleLine; // 0x424

// Embedded NUL characters are removed before a caption is measured or drawn.
QString withoutNuls(QString text)
{
    text.remove(QChar(0));
    return text;
}

// Draws with the calc-rect flag into a zero rect, so nothing is painted and the returned right
// minus left is the text width.
int measureText(MemDC& dc, const QString& text, quint32 flags)
{
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
    dc.drawText(text, l, t, r, b, flags);
    return r - l;
}

void drawTextIn(MemDC& dc, const QString& text, int left, int top, int right, int bottom,
                quint32 flags)
{
    dc.drawText(text, left, top, right, bottom, flags);
}

// Each glyph is black shapes filled on a light grey 16x16 image, built only from rectangles.
QImage makeGlyph(Glyph glyph)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(qRgb(0xC0, 0xC0, 0xC0));
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    const QColor ink(0, 0, 0);
    switch (glyph) {
    case Glyph::Minimize:
        p.fillRect(QRect(4, 10, 7, 2), ink);
        break;
    case Glyph::Maximize:
        p.fillRect(QRect(3, 3, 10, 2), ink);
        p.fillRect(QRect(3, 5, 1, 7), ink);
        p.fillRect(QRect(12, 5, 1, 7), ink);
        p.fillRect(QRect(3, 12, 10, 1), ink);
        break;
    case Glyph::Restore:
        p.fillRect(QRect(6, 2, 8, 2), ink);
        p.fillRect(QRect(13, 4, 1, 5), ink);
        p.fillRect(QRect(11, 8, 2, 1), ink);
        p.fillRect(QRect(2, 6, 8, 2), ink);
        p.fillRect(QRect(2, 8, 1, 6), ink);
        p.fillRect(QRect(9, 8, 1, 6), ink);
        p.fillRect(QRect(2, 13, 8, 1), ink);
        break;
    case Glyph::Close:
        // Two diagonals of 2x1 steps, one falling right from (4,4) and one falling left from
        // (10,4), cross to form the X.
        for (int i = 0; i < 8; ++i) {
            p.fillRect(QRect(4 + i, 4 + i, 2, 1), ink);
            p.fillRect(QRect(10 - i, 4 + i, 2, 1), ink);
        }
        break;
    case Glyph::Next:
        // Columns 6 to 10 shrink by two pixels each, from 10 high at y 3 to 2 high at y 7, forming
        // a right-pointing triangle.
        for (int i = 0; i < 5; ++i) {
            p.fillRect(QRect(6 + i, 3 + i, 1, 10 - 2 * i), ink);
        }
        break;
    }
    return img;
}

// The dotted bar separator, centred at cx, for an item of window-relative top
// y and height h.
void dottedSeparator(MemDC& canvas, const MenuLook& look, int y, int h, double cx)
{
    using enum MenuColor;
    // Item positions are window-relative; y0 takes off the caption and frame to reach bar
    // coordinates.
    const int y0 = look.captionHeight + look.frameWidth;
    const int fw = look.frameWidth;
    for (int j = y - y0 + 3; j <= y + h - y0 - 4; ++j) {
        // Only odd rows get a line, which makes the column dotted; the range leaves 3 pixels at
        // the item's top and 4 at its bottom.
        if ((j & 1) == 0) {
            continue;
        }
        const int x1 = roundHalfEven(cx - 2 - fw);
        const int x2 = roundHalfEven(cx - 2 - fw + look.MainSepWidth);
        canvas.drawLine(x1, j + 2, x2, j + 2, look.color(MainSeprator));
    }
}

void paintBarBackground(MemDC& canvas, const MenuLook& look, int barW, int barH)
{
    using enum MenuColor;
    // With the vertical direction the End colour is passed first, with the horizontal one Star
    // comes first; with gradients off the plain bar back fills the whole area.
    if (look.on(MenuSwitch::ShowMainBarGradient)) {
        if (look.MainBarGradientDire == usVerticality) {
            canvas.fillGradient(0, 0, barW, barH, look.color(MainBarBackEnd),
                                look.color(MainBarBackStar), true);
        } else {
            canvas.fillGradient(0, 0, barW, barH, look.color(MainBarBackStar),
                                look.color(MainBarBackEnd), false);
        }
    } else {
        canvas.fillRect(0, 0, barW, barH, look.color(MenuBarBack));
    }
}

bool startsWithTwoBlanks(const QString& text)
{
    return text.startsWith(QLatin1String("  "));
}

// A caption of exactly one blank marks a bar separator; MeasureMenuItem also appends one blank to
// bar captions it trims.
const QString OneBlank = QStringLiteral(" ");

} // namespace

// Starts from each table entry's initial value, then overwrites the two computed colours.
// DisabledMenuBack is derived from the MenuBack just set, so those two lines must stay in this
// order.
MenuLook MenuLook::defaults()
{
    MenuLook look;
    for (int i = 0; i < MenuColorCount; ++i) {
        look.colors[static_cast<std::size_t>(i)] = menuColorEntry(static_cast<MenuColor>(i)).initValue;
    }
    look.color(MenuColor::MenuBack) = defaultMenuBack();
    look.color(MenuColor::DisabledMenuBack) = defaultDisabledMenuBack(look.color(MenuColor::MenuBack));
    for (int i = 0; i < MenuSwitchCount; ++i) {
        look.switches[static_cast<std::size_t>(i)] = menuSwitchEntry(static_cast<MenuSwitch>(i)).initValue;
    }
    return look;
}

// The default handlers do nothing, which lets painting routines replace a null events pointer with
// a plain instance.
MenuPaintEvents::~MenuPaintEvents() = default;
void MenuPaintEvents::highlight(const QString&) {}
void MenuPaintEvents::customDrawItemFont(ControlFont&, const QString&, OleColor&) {}
void MenuPaintEvents::customDrawItemHoverFont(ControlFont&, const QString&, OleColor&, OleColor&,
                                              OleColor&)
{
}

const ControlPicture& glyphPicture(Glyph glyph)
{
    // Built once, on the first call. The array order must follow the Glyph enum, because the glyph
    // value is the index.
    static const ControlPicture pictures[] = {
        ControlPicture(makeGlyph(Glyph::Minimize)), ControlPicture(makeGlyph(Glyph::Maximize)),
        ControlPicture(makeGlyph(Glyph::Restore)),  ControlPicture(makeGlyph(Glyph::Close)),
        ControlPicture(makeGlyph(Glyph::Next)),
    };
    return pictures[static_cast<int>(glyph)];
}

qint16 LoWord(qint32 value)
{
    // The low 16 bits are read as signed, so 0xF020 becomes -4064 for the switch in
    // glyphForCommand.
    return static_cast<qint16>(static_cast<quint16>(static_cast<quint32>(value) & 0xFFFFu));
}

std::optional<Glyph> glyphForCommand(qint32 id)
{
    switch (LoWord(id)) {
    case -4064: // SC_MINIMIZE
    case -4063: return Glyph::Minimize;
    case -4048: return Glyph::Maximize; // SC_MAXIMIZE
    case -4032: return Glyph::Next;     // SC_NEXTWINDOW
    case -4000: // SC_CLOSE
    case -3999: return Glyph::Close;
    case -3808: // SC_RESTORE
    case -3807: return Glyph::Restore;
    default: return std::nullopt;
    }
}

int roundHalfEven(double value)
{
    // nearbyint uses the current rounding mode, which by default rounds halves to even: 2.5 gives
    // 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

// Measures a sample with tall and descending letters and adds 8 pixels; the item height is the
// larger of that and the bitmap size plus 8. A 16-pixel text with 20-pixel bitmaps gives 24 for
// text and 28 for items.
void CalcItemHeight(const QFont& menuFont, int bitmapSize, int& textItemHeight, int& itemHeight)
{
    MemDC dc;
    dc.init(0, 0);
    dc.setFont(menuFont);
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
    dc.drawText(QStringLiteral("ABCHYg"), l, t, r, b, dt::CalcRect | dt::SingleLine);
    textItemHeight = b + 8;
    itemHeight = textItemHeight < bitmapSize + 8 ? bitmapSize + 8 : textItemHeight;
}

QString itemText(const QString& caption)
{
    // The text before the first tab, which is the caption without its shortcut.
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    return withoutNuls(tab < 0 ? caption : caption.left(tab));
}

QSize MeasureMenuItem(const MenuLook& look, const QString& caption, quint32 fType, bool mainBar,
                      bool hasSideBar)
{
    const int ih = look.ItemHeight;
    // Separators are 2 high; in the bar the width is minus the frame width, in a pop-up the icon
    // column plus 12.
    if (fType & mft::Separator) {
        return QSize(mainBar ? -look.frameWidth : ih + 12, 2);
    }
    QString text;
    QString shortcut;
    // Without a tab, a bar caption that starts with two blanks is trimmed and given one trailing
    // blank. With a tab, only the first two parts are used.
    if (!caption.contains(QLatin1Char('\t'))) {
        text = withoutNuls(caption);
        if (mainBar && startsWithTwoBlanks(text)) {
            text = trimBlanks(text) + OneBlank;
        }
    } else {
        const QStringList parts = caption.split(QLatin1Char('\t'));
        text = withoutNuls(parts.at(0));
        shortcut = withoutNuls(parts.at(1));
    }
    MemDC dc;
    dc.init(1, 1);
    dc.setFont(look.menuFont);
    const int tw = text.isEmpty() ? 0 : measureText(dc, text, MeasureFlags);
    const int sw = shortcut.isEmpty() ? 0 : measureText(dc, shortcut, MeasureFlags | dt::Right);
    // A pop-up item is icon column plus text plus 12 wide; a bar item is the text alone.
    const int body = mainBar ? tw : ih + tw + 12;
    int shortcutTerm = 0;
    if (!shortcut.isEmpty()) {
        // With isNT the shortcut adds its width plus 28. Otherwise a pop-up adds width + 8 - 7 per
        // character, so a 40-pixel "Ctrl+O" adds 40 + 8 - 42 = 6, and a bar item adds nothing.
        if (look.isNT) {
            shortcutTerm = sw + 28;
        } else if (!mainBar) {
            shortcutTerm = sw + 8 - 7 * static_cast<int>(shortcut.size());
        }
    }
    int width = shortcutTerm + body;
    // The side bar width is added only for pop-ups, with the switch on, in a menu that has a side
    // bar.
    if (!mainBar && look.on(MenuSwitch::ShowSideBar) && hasSideBar) {
        width += look.SideBarWidth;
    }
    return QSize(width, ih);
}

// ---------------------------------------------------------------------------
// Picture cells

namespace {

MemDC cellWithPicture(const MenuLook& look, const ControlPicture& picture, OleColor mask,
                      int shift)
{
    // The cell is BitmapSize + 2 square and cleared to the magenta key. The picture is centred and
    // moved by shift: size 16 with a 16x16 picture and shift -1 lands at (0,0).
    const int c = look.BitmapSize + 2;
    MemDC cell;
    cell.init(c, c);
    cell.cls(MemDC::Magenta);
    if (picture.hasImage()) {
        const QSize size = picture.size();
        cell.paintPicture(picture, (c - size.width()) / 2 + shift, (c - size.height()) / 2 + shift,
                          0, 0, 0, 0, mask);
    }
    return cell;
}

} // namespace

MemDC MakeIconCell(const MenuLook& look, const ControlPicture& picture, OleColor mask)
{
    return cellWithPicture(look, picture, mask, 0);
}

MemDC MakeFadedIconCell(const MenuLook& look, const ControlPicture& picture, OleColor mask)
{
    MemDC cell = cellWithPicture(look, picture, mask, 0);
    // Loops up to BitmapSize inclusive, which covers all of the cell but its last row and column.
    for (int x = 0; x <= look.BitmapSize; ++x) {
        for (int y = 0; y <= look.BitmapSize; ++y) {
            const OleColor px = cell.getPixel(x, y);
            if (px != MemDC::Magenta) {
                // Each non-key pixel becomes 70/255 menu back over 185/255 of the picture, which
                // washes the picture out.
                cell.setPixel(x, y, BlendColor(look.color(MenuColor::MenuBack), px, 70));
            }
        }
    }
    return cell;
}

MemDC MakeRaisedIconCell(const MenuLook& look, const ControlPicture& picture, OleColor mask)
{
    const bool shadow = look.on(MenuSwitch::ShowShadow);
    MemDC cell = cellWithPicture(look, picture, mask, shadow ? -1 : 0);
    if (shadow) {
        // The shadow follows the picture as drawn, not the shadow already set.
        const QImage drawn = cell.surface()->copy();
        const OleColor shade =
            BlendColor(look.color(MenuColor::SelMenuBack), syscolor::ButtonShadow, 70);
        // Compares the RGB part only and ignores the top byte of the pixel.
        const auto isMagenta = [&drawn](int x, int y) {
            return (drawn.pixel(x, y) & 0xFFFFFFu) == (rgbOf(MemDC::Magenta) & 0xFFFFFFu);
        };
        for (int x = 2; x <= look.BitmapSize; ++x) {
            for (int y = 2; y <= look.BitmapSize; ++y) {
                // A key pixel whose neighbour two pixels up and left is painted gets the shade.
                // The shadow therefore sits 2 pixels down-right of the picture, which was moved
                // up-left by 1 to make room.
                if (isMagenta(x, y) && !isMagenta(x - 2, y - 2)) {
                    cell.setPixel(x, y, shade);
                }
            }
        }
    }
    return cell;
}

MemDC MakeDisabledIconCell(const MenuLook& look, const ControlPicture& picture, OleColor mask,
                           int threshold)
{
    MemDC cell = cellWithPicture(look, picture, mask, -1);
    // The silhouette ink depends on whether menu-bar gradients are on.
    const OleColor ink = look.on(MenuSwitch::ShowMenuBarGradient) ? 0xEFC4A6u : 0x9C8181u;
    for (int x = 0; x <= look.BitmapSize; ++x) {
        for (int y = 0; y <= look.BitmapSize; ++y) {
            const OleColor px = cell.getPixel(x, y);
            if (px != MemDC::Magenta) {
                // Pixels darker than the threshold become the one ink and the rest become key,
                // which leaves a one-colour silhouette; DrawPopupItem passes the luminance of
                // MenuBack as the threshold.
                cell.setPixel(x, y, Luminance(px) < threshold ? ink : MemDC::Magenta);
            }
        }
    }
    return cell;
}

// A full-size copy over magenta, used as the source for the stretched placement.
MemDC MakeSideBarPicture(const ControlPicture& picture)
{
    MemDC dc;
    const QSize size = picture.size();
    dc.init(size.width(), size.height());
    dc.cls(MemDC::Magenta);
    dc.paintPicture(picture, 0, 0, 0, 0, 0, 0, MemDC::NoColor);
    return dc;
}

void PlaceSideBarPicture(MemDC& canvas, const IconEntry& entry, qint32 flag, int W, int H)
{
    if (!entry.hasPicture()) {
        return;
    }
    const ControlPicture& pic = entry.Picture;
    const OleColor mask = entry.MaskColor;
    const int pw = pic.size().width();
    const int ph = pic.size().height();
    // Half the difference, rounded half to even: a 30-pixel surplus gives 15, a 25-pixel one gives
    // 12.
    const auto centred = [](int d) { return roundHalfEven(d / 2.0); };
    // A picture wider than the bar is cut from its middle and a narrower one is centred. usTop
    // keeps the top edge, usMiddle centres vertically too, and usBottom keeps the bottom rows
    // (source ph - H) or places the picture at H - ph.
    switch (flag) {
    case usTop:
        if (pw > W) {
            canvas.paintPicture(pic, 0, 0, pw, ph, centred(pw - W), 0, mask);
        } else {
            canvas.paintPicture(pic, centred(W - pw), 0, pw, ph, 0, 0, mask);
        }
        break;
    case usMiddle:
        if (pw > W) {
            if (ph > H) {
                canvas.paintPicture(pic, 0, 0, W, H, centred(pw - W), centred(ph - H), mask);
            } else {
                canvas.paintPicture(pic, 0, centred(H - ph), W, ph, centred(pw - W), 0, mask);
            }
        } else if (ph > H) {
            canvas.paintPicture(pic, centred(W - pw), 0, pw, H, 0, centred(ph - H), mask);
        } else {
            canvas.paintPicture(pic, centred(W - pw), centred(H - ph), pw, ph, 0, 0, mask);
        }
        break;
    case usBottom:
        if (pw > W) {
            if (ph > H) {
                canvas.paintPicture(pic, 0, 0, W, H, centred(pw - W), ph - H, mask);
            } else {
                canvas.paintPicture(pic, 0, H - ph, W, ph, centred(pw - W), 0, mask);
            }
        } else if (ph > H) {
            canvas.paintPicture(pic, centred(W - pw), 0, pw, H, 0, ph - H, mask);
        } else {
            canvas.paintPicture(pic, centred(W - pw), H - ph, pw, ph, 0, 0, mask);
        }
        break;
    case usStretch: {
        const MemDC whole = MakeSideBarPicture(pic);
        // The whole picture is stretched to W by H - 1.
        whole.stretchBlt(canvas, 0, 0, W, H - 1, 0, 0, pw, ph);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Pop-up items

void DrawPopupItem(MemDC& hdc, MemDC& canvas, int L, int T, int R, int B, const PopupItem& item,
                   const MenuLook& look, MenuPaintEvents* events)
{
    using enum MenuColor;
    // A null events pointer falls back to the do-nothing handlers.
    MenuPaintEvents none;
    if (!events) {
        events = &none;
    }
    // The item works on its own copy of the colours a custom-font handler
    // may change; they last for this item only.
    MenuLook l = look;
    const int ih = l.ItemHeight;
    const int bs = l.BitmapSize;
    const QString t = itemText(item.caption);
    // Split on tab for text and shortcut. An empty caption gives no parts, and each later
    // parts.at(0) is reached only with a non-empty caption.
    const QStringList parts =
        item.caption.isEmpty() ? QStringList() : item.caption.split(QLatin1Char('\t'));
    const bool separator = (item.fType & mft::Separator) != 0;

    // 1. side bar
    const int S = item.sideBarKind != 0 ? l.SideBarWidth : 0;
    // D is the item's right edge less the side bar width, the right limit of all body drawing.
    const int D = R - S;

    // 2. canvas holding the screen under the body
    canvas.init(R - (L + S) + 3, B - T);
    // The canvas starts as a copy of the target under the body. The viewport origin of -L, -T lets
    // the rest of the routine draw in the target's coordinates.
    canvas.loadBlt(hdc, L + S, T, 0, 0, 0, 0);
    canvas.setViewportOrigin(QPoint(-L, -T));
    canvas.setBackStyle(1);
    canvas.setFont(l.menuFont);

    // 3. custom font
    const bool customFont = l.on(MenuSwitch::AllowCustomFont) && !item.caption.isEmpty();
    // The handler may change the font and MenuFore, but only in the local copy l.
    if (customFont) {
        ControlFont font = canvas.fontDescription();
        events->customDrawItemFont(font, t, l.color(MenuFore));
        canvas.setFont(font.toQFont());
    }

    // 4. item picture and its cell
    std::optional<MemDC> cell;
    {
        const ControlPicture* pic = nullptr;
        OleColor mask = MemDC::NoColor;
        // System command glyphs come before the item's own picture and apply even to separators
        // and empty captions.
        if (const auto glyph = glyphForCommand(item.id)) {
            pic = &glyphPicture(*glyph);
            mask = GlyphMaskColor;
        } else if (!separator && !item.caption.isEmpty() && item.picture
                   && item.picture->hasPicture()) {
            pic = &item.picture->Picture;
            mask = item.picture->MaskColor;
        }
        if (pic) {
            const bool disabled = (item.state & mf::Disabled) != 0;
            const bool checked = (item.state & mf::Checked) != 0;
            // Plain items are raised when selected and faded otherwise. Checked enabled items keep
            // the picture as it is, and disabled ones become a silhouette.
            if (!disabled && !checked) {
                cell = item.selected ? MakeRaisedIconCell(l, *pic, mask)
                                     : MakeFadedIconCell(l, *pic, mask);
            } else if (!disabled) {
                cell = MakeIconCell(l, *pic, mask);
            } else {
                cell = MakeDisabledIconCell(l, *pic, mask, Luminance(l.color(MenuBack)));
            }
        }
    }

    // 5. icon column
    if (l.on(MenuSwitch::ShowMenuBarGradient)) {
        canvas.fillGradient(L, T, L + ih, B, l.color(MenuBarStar), l.color(MenuBarEnd), false);
    } else {
        canvas.fillRect(L, T, L + ih, B, l.color(MenuBack));
    }
    // 6. the last item's bottom row
    if (item.isLast) {
        // For the last item, the bottom row gets the pop-up back, across the icon column as well.
        canvas.fillRect(L, B - 1, D - 1, B, l.color(MenuPopupBack));
    }
    // 7. text area and right border
    canvas.fillRect(L + ih, T, D - 1, B, l.color(MenuPopupBack));
    canvas.fillRect(D - 1, T, D, B, l.color(MenuBorder));

    if (separator) {
        // 8. a one-pixel line from 10 pixels right of the icon column
        const int m = (T + B) / 2;
        // The separator line runs from 10 pixels right of the icon column to the right edge, one
        // pixel above the middle.
        canvas.fillRect(L + ih + 10, m - 1, D, m, l.color(MenuBorder));
    } else {
        // 9. state
        OleColor textColor = l.color(MenuFore);
        if (item.state & mf::Grayed) {
            textColor = l.color(DisabledMenuFore);
            // A greyed item is boxed only with SelectDisabled, and it never fires highlight.
            if (item.selected && l.on(MenuSwitch::SelectDisabled)) {
                canvas.rectangle(L + 1, T, D - 2, B - 1, l.color(DisabledMenuBack),
                                 l.color(DisabledMenuBorder));
            }
        } else if (item.selected) {
            if (customFont) {
                ControlFont font = canvas.fontDescription();
                // The hover handler may change the three selection colours for this item only.
                events->customDrawItemHoverFont(font, t, l.color(SelMenuFore), l.color(SelMenuBack),
                                                l.color(SelMenuBorder));
                canvas.setFont(font.toQFont());
            }
            textColor = l.color(SelMenuFore);
            canvas.rectangle(L + 1, T, D - 2, B - 1, l.color(SelMenuBack), l.color(SelMenuBorder));
            if (!item.caption.isEmpty()) {
                events->highlight(t);
            }
        }

        // 10. check box
        const bool checked = (item.state & mf::Checked) != 0;
        if (checked) {
            // Disabled takes precedence over selected in choosing the check box fill and border.
            OleColor fill = l.color(CheckBack);
            OleColor border = l.color(SelMenuBorder);
            if (item.state & mf::Disabled) {
                fill = l.color(DisabledMenuBack);
                border = l.color(DisabledMenuBorder);
            } else if (item.selected) {
                fill = l.color(SelCheckBack);
            }
            if (l.on(MenuSwitch::ShowMenuBarGradient)) {
                canvas.fillGradient(L + 1, T + 1, L + ih - 1, B - 2, l.color(MenuBarStar), fill,
                                    false, true, border);
            } else {
                canvas.rectangle(L + 1, T + 1, L + ih - 1, B - 2, fill, border);
            }
        }

        // 11. picture or tick
        if (cell) {
            // Centres the BitmapSize + 2 cell in the icon column, one pixel up-left: ih 24 and bs
            // 16 give j = 7 / 2 - 1 = 2.
            const int j = (ih - bs - 1) / 2 - 1;
            cell->transBlt(canvas, L + j, T + j, bs + 2, bs + 2, 0, 0, MemDC::Magenta);
            cell.reset();
        } else if (checked) {
            const OleColor ink = l.color(CheckFore);
            // Three 3-pixel strokes step down, then four step up, which draws a tick just left of
            // the column centre.
            const int x0 = L + ih / 2 - 2;
            const int c = T + ih / 2;
            for (int k = 0; k <= 2; ++k) {
                canvas.drawLine(x0 + k, c + k - 1, x0 + k, c + k + 1, ink);
            }
            for (int b = 1; b <= 4; ++b) {
                canvas.drawLine(x0 + 2 + b, c - b + 1, x0 + 2 + b, c - b + 3, ink);
            }
        }

        // 12. text and shortcut
        if (!item.caption.isEmpty()) {
            canvas.setForeColor(textColor);
            drawTextIn(canvas, withoutNuls(parts.at(0)), L + ih + 8, T, D - 12, B - 1,
                       TextLeftFlags);
            // The shortcut shares the same rectangle, right-aligned.
            if (parts.size() > 1) {
                drawTextIn(canvas, withoutNuls(parts.at(1)), L + ih + 8, T, D - 12, B - 1,
                           TextRightFlags);
            }
        }

        // 13. submenu arrow
        if (item.state & mf::Popup) {
            const int cy = (T + B - 1) / 2;
            const int cx = D - 8;
            // Four columns ending at D - 8 each lose a pixel at both ends, from 8 high down to 2,
            // forming a right-pointing arrow.
            for (int d = 3; d >= 0; --d) {
                canvas.drawLine(cx - d, cy - d, cx - d, cy + d + 1, l.color(SubMenuArrow));
            }
        }
    }

    // 14. onto the target
    canvas.setViewportOrigin(QPoint());
    // Only the body, from L + S, is copied back; the side bar strip is painted in step 15.
    canvas.bitBlt(hdc, L + S, T, 0, 0, 0, 0);

    // 15. the side bar, with the last item
    if (item.isLast && item.sideBarKind != 0) {
        const int sbw = l.SideBarWidth;
        canvas.init(sbw, B - 1);
        canvas.loadBlt(hdc, 0, 0, 0, 0, 0, 0);
        canvas.setViewportOrigin(QPoint(-L, 0));
        canvas.setBackStyle(1);
        if (l.on(MenuSwitch::ShowSideBarGradient)) {
            // With the horizontal direction Star is passed first; otherwise End comes first with
            // the vertical flag.
            if (l.SideBarBkGradientDire == usHorizontal) {
                canvas.fillGradient(0, 0, sbw, B - 1, l.color(SideBarBkStar),
                                    l.color(SideBarBkEnd), false);
            } else {
                canvas.fillGradient(0, 0, sbw, B - 1, l.color(SideBarBkEnd),
                                    l.color(SideBarBkStar), true);
            }
        } else {
            canvas.fillRect(0, 0, sbw, B - 1, l.color(SideBarBack));
        }
        if (item.sideBarPicture) {
            PlaceSideBarPicture(canvas, *item.sideBarPicture, l.SideBarPicFlag, sbw, B);
        }
        canvas.setViewportOrigin(QPoint());
        canvas.bitBlt(hdc, L, 0, 0, 0, 0, 0);
    }

    // 17. the menu font back
    canvas.setFont(look.menuFont);
}

// ---------------------------------------------------------------------------
// Pop-up frame

void BuildPopupFrame(MemDC& image, const MenuLook& look, const PopupFrameInput& in)
{
    using enum MenuColor;
    const int W = in.size.width();
    const int H = in.size.height();
    image.init(W, H);
    // An optional copy of the screen under the pop-up, so the shadow blends with what lies
    // beneath.
    if (in.background && !in.background->isNull()) {
        QImage copy = in.background->convertToFormat(QImage::Format_RGB32);
        MemDC screen;
        screen.initLent(&copy);
        image.loadBlt(screen, 0, 0, 0, 0, W, H);
    }
    const int dlg = look.dlgFrameWidth;
    // f and n are the width and height inside the dialog frame.
    const int f = W - 2 * dlg;
    const int n = H - 2 * dlg;
    // The border rectangle, then the icon column in MenuBack.
    image.rectangle(0, 0, f + 1, n + 3, syscolor::Window, look.color(MenuBorder));
    image.fillRect(1, 2, look.ItemHeight + 4, n + 1, look.color(MenuBack));

    const int yb = n + 2;
    const int ys = n + 3;
    int start = 0;
    int end = f + 3;
    WinRect c = in.firstItem;
    // When the pop-up comes from a bar item, the edge where it meets that item is painted in
    // MenuBack across the item's width so the two read as one shape. With too little room below
    // the item, the meeting edge is the bottom one, and start or end shorten the bottom shadow so
    // it skips the item.
    if (in.openedFromBarItem) {
        c = in.barItem;
        const WinRect& d = in.firstItem;
        const WinRect& e = in.lastItem;
        const int bw = c.right - c.left;
        if (in.screenHeight < c.bottom + (e.bottom - d.top) + 2 * dlg) {
            if (c.top < e.bottom) {
                if (in.rightJustified) {
                    image.fillRect(f + 2 - bw, yb, f, ys, look.color(MenuBack));
                    end = end - bw - 3;
                } else {
                    image.fillRect(1, yb, bw - 1, ys, look.color(MenuBack));
                    start = bw - 3;
                }
            }
        } else if (in.rightJustified) {
            if (in.keepsX) {
                image.fillRect(1, 0, bw - 6, 1, look.color(MenuBack));
            } else {
                image.fillRect(f + 7 - bw, 0, f, 1, look.color(MenuBack));
            }
        } else {
            image.fillRect(1, 0, bw - 1, 1, look.color(MenuBack));
        }
    }

    const OleColor shadow = look.color(MenuShadow);
    // fadeIn ramps the shadow in. Positions 1 and 2 give -1 and 0, which BlendColor takes as no
    // shadow; 3 gives 1 and 6 or more give 4.
    const auto fadeIn = [](int j) { return j < 7 ? j - 2 : 4; };
    for (int i = 0; i <= 2; ++i) {
        // Three rows and columns, of strength 64, about 43 and about 21.
        const double s = 64 - i * 21.333333333333332;
        for (int j = start + 1; j <= end; ++j) {
            const int l = fadeIn(j);
            const int r = j >= f + 1 ? f - j + 4 : 4;
            // The bottom shadow fades at both ends, r shrinking past f. Position 3 with r 4 and s
            // 64 gives 4/4 x 1/4 x 64 = 16.
            const int w = roundHalfEven((r / 4.0) * (l / 4.0) * s);
            image.setPixel(j, ys + i, BlendColor(shadow, image.getPixel(j, ys + i), w));
        }
        const int x = f + 1 + i;
        // The right shadow fades in at the top unless the pop-up is right-justified and does not
        // share its left edge with the bar item; then it runs at full strength from row 1.
        if (!in.rightJustified || c.left == in.popupLeft) {
            for (int j = 3; j <= yb; ++j) {
                const int w = roundHalfEven((fadeIn(j) / 4.0) * s);
                image.setPixel(x, j, BlendColor(shadow, image.getPixel(x, j), w));
            }
        } else {
            const int w = roundHalfEven(s);
            for (int j = 1; j <= yb; ++j) {
                image.setPixel(x, j, BlendColor(shadow, image.getPixel(x, j), w));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The bar

bool PaintBarItem(MemDC& hdc, MemDC& canvas, QSize barArea, const QList<BarItemInfo>& items,
                  const BarDrawnItem* drawn, const MenuLook& look, MenuPaintEvents* events,
                  qint32& openBarItem)
{
    using enum MenuColor;
    MenuPaintEvents none;
    if (!events) {
        events = &none;
    }
    // Stays -1 unless the drawn item is shown pushed or is a separator.
    openBarItem = -1;
    const int fw = look.frameWidth;
    const int y0 = look.captionHeight + fw;
    const int barW = barArea.width();
    // FlatMainBarEdge makes the canvas one row taller.
    const int barH = barArea.height() + (look.on(MenuSwitch::FlatMainBarEdge) ? 1 : 0);

    canvas.init(barW, barH);
    canvas.setBackStyle(1);
    canvas.setFont(look.menuFont);
    paintBarBackground(canvas, look, barW, barH);

    for (const BarItemInfo& item : items) {
        // The drawn item is skipped here and painted last, with its state.
        if (drawn && item.id == drawn->id) {
            continue;
        }
        const WinRect& r = item.rect;
        if (item.text == OneBlank) {
            dottedSeparator(canvas, look, r.top, r.height(), r.left + r.width() / 2.0);
            continue;
        }
        canvas.setForeColor((item.state & mf::Grayed) ? look.color(DisabledMenuFore)
                                                      : look.color(MenuFore));
        // Captions that start with two blanks lose 5 pixels on the right.
        const int right = r.right - fw - (startsWithTwoBlanks(item.text) ? 5 : 0);
        drawTextIn(canvas, trimBlanks(item.text), r.left - fw, r.top - y0 + 2, right,
                   r.bottom - y0 + 1, TextCenterFlags);
    }

    if (drawn) {
        const WinRect& r = drawn->rect;
        const QString t = itemText(drawn->caption);
        if (t == OneBlank) {
            // A drawn separator still reports its item data as the open item.
            openBarItem = drawn->itemData;
            dottedSeparator(canvas, look, r.top, r.height(), r.left + r.width() / 2.0);
        } else {
            const int E = startsWithTwoBlanks(t) ? r.right - 5 : r.right;
            const int bl = r.left - fw;
            const int bt = r.top - y0 + 2;
            const int br = E - fw;
            const int bb = r.bottom - y0 + 1;
            const bool grayed = (drawn->state & mf::Grayed) != 0;
            // A greyed item is never shown pushed or hot.
            const bool pushed = !grayed && (drawn->itemState & ods::Selected);
            OleColor textColor = look.color(MenuFore);
            if (grayed) {
                textColor = look.color(DisabledMenuFore);
            } else if (pushed) {
                openBarItem = drawn->itemData;
                if (look.on(MenuSwitch::ShowMenuBarGradient)) {
                    canvas.fillGradient(bl, bt, br, bb, look.color(MenuBarStar),
                                        look.color(MenuBarEnd), true, true, look.color(MenuBorder));
                } else {
                    canvas.rectangle(bl, bt, br, bb, look.color(MenuBack), look.color(MenuBorder));
                }
                if (!drawn->caption.isEmpty()) {
                    events->highlight(t);
                }
            } else if (drawn->itemState & ods::HotLight) {
                if (look.on(MenuSwitch::ShowMenuBarGradient)) {
                    canvas.fillGradient(bl, bt, br, bb, look.color(MainHoveStar),
                                        look.color(MainHoveEnd), true, true,
                                        look.color(SelMenuBorder));
                } else {
                    canvas.rectangle(bl, bt, br, bb, look.color(SelMenuBack),
                                     look.color(SelMenuBorder));
                }
                textColor = look.color(SelMenuFore);
                if (!drawn->caption.isEmpty()) {
                    events->highlight(t);
                }
            }
            canvas.setForeColor(textColor);
            drawTextIn(canvas, trimBlanks(t), bl, bt, br, bb, TextCenterFlags);
            if (pushed) {
                // A pushed item gets a three-column shadow to its right, fading 64, 43, 21, from 3
                // pixels below its top to its bottom.
                static constexpr int weights[] = {64, 43, 21};
                for (int k = 0; k <= 2; ++k) {
                    for (int o = 3; o <= r.bottom - r.top - 1; ++o) {
                        const int x = E + k - fw;
                        const int y = r.top + o - y0 + 1;
                        canvas.setPixel(x, y, BlendColor(look.color(MenuShadow),
                                                         canvas.getPixel(x, y), weights[k]));
                    }
                }
            }
        }
    }

    // Copied to the window at the frame, one row above caption height plus frame.
    canvas.bitBlt(hdc, fw, look.captionHeight + fw - 1, 0, 0, 0, 0);
    return true;
}

// Redraws the whole bar with item hot highlighted; unlike PaintBarItem it reports no open item.
void PaintMenuBar(MemDC& hdc, MemDC& canvas, QSize barArea, const QList<BarItemInfo>& items,
                  int hot, const MenuLook& look)
{
    using enum MenuColor;
    const int fw = look.frameWidth;
    const int ch = look.captionHeight;
    const int barW = barArea.width();
    const int barH = barArea.height() + (look.on(MenuSwitch::FlatMainBarEdge) ? 1 : 0);
    canvas.init(barW, barH);
    canvas.setBackStyle(1);
    canvas.setFont(look.menuFont);
    paintBarBackground(canvas, look, barW, barH);

    for (int i = 0; i < items.size(); ++i) {
        const BarItemInfo& item = items.at(i);
        const int x = item.rect.left - fw;
        const int top = item.rect.top - ch - fw;
        const int width = item.rect.width();
        const int bottom = top + item.rect.height();
        const int r = startsWithTwoBlanks(item.text) ? x + width - 5 : x + width;
        const bool grayed = (item.state & mf::Grayed) != 0;
        const bool blank = item.text == OneBlank;
        // The hot highlight skips greyed items and separators.
        if (i == hot && !grayed && !blank) {
            if (look.on(MenuSwitch::ShowMenuBarGradient)) {
                canvas.fillGradient(x, top + 2, r, bottom + 1, look.color(MainHoveStar),
                                    look.color(MainHoveEnd), true, true, look.color(SelMenuBorder));
            } else {
                canvas.rectangle(x, top + 2, r, bottom + 1, look.color(SelMenuBack),
                                 look.color(SelMenuBorder));
            }
        }
        if (!blank) {
            canvas.setForeColor(grayed ? look.color(DisabledMenuFore) : look.color(MenuFore));
            drawTextIn(canvas, trimBlanks(item.text), x, top + 2, r, bottom + 1, TextCenterFlags);
        } else {
            // The same dotted column as dottedSeparator, with odd rows only.
            for (int y = top + 3; y <= bottom - 4; ++y) {
                if ((y & 1) == 0) {
                    continue;
                }
                const double x0 = x + width / 2.0 - 2;
                canvas.drawLine(roundHalfEven(x0), y + 2, roundHalfEven(x0 + look.MainSepWidth),
                                y + 2, look.color(MainSeprator));
            }
        }
    }
    // Copied to the target only when the canvas is a memory DC.
    if (canvas.isMemoryDC()) {
        canvas.bitBlt(hdc, fw, ch + fw - 1, 0, 0, 0, 0);
    }
}

// ---------------------------------------------------------------------------
// Placing a pop-up

PopupPlacement PlacePopup(const PopupPlacementInput& in, int edgeOffset, bool keepsX)
{
    // Without a selected item the wanted position stands as given.
    PopupPlacement out{in.wanted, edgeOffset, keepsX};
    if (!in.hasSelection) {
        return out;
    }
    QPoint& wp = out.pos;
    const int W = in.size.width();
    const int H = in.size.height();
    const WinRect& sel = in.selItem;
    if (in.fromBar) {
        const int L = sel.left;
        // From the bar, edgeOffset records how far the pop-up's left sits from the item's left,
        // with 0 when they line up.
        if (wp.x() < L - 5) {
            out.edgeOffset = L - wp.x();
        } else if (L < 0) {
            wp.setX(L);
            out.edgeOffset = 0;
        } else {
            out.edgeOffset = in.currentLeft + L - 1 < wp.x() ? in.currentLeft + L - wp.x() : 0;
        }
        if (sel.right > in.screen.width()) {
            out.edgeOffset = L - wp.x();
        }
        // When the wanted top is below the item's bottom, the pop-up opens under the item;
        // otherwise above it, overlapping by 4. A top of 100 and height 200 give -96, which is
        // clamped to 0 below.
        if (sel.bottom - 1 < wp.y()) {
            wp.setY(sel.bottom - 1);
        } else {
            wp.setY(sel.top - H + 4);
        }
        if (in.selRightJustified) {
            // A right-justified item keeps its x while the pop-up fits 4 pixels short of the
            // screen's right; otherwise the pop-up's right edge is aligned with the item's.
            if (in.screen.width() - W - 4 > wp.x()) {
                out.keepsX = true;
            } else {
                wp.setX(sel.right - W);
                out.keepsX = false;
            }
        }
    } else {
        // A submenu lines up with the selected item's top unless it would pass the screen bottom,
        // then it is pushed up to end at the bottom.
        if (H + sel.top < in.screen.height()) {
            wp.setY(sel.top);
        } else {
            wp.setY(in.screen.height() - H);
        }
        if (in.selRightJustified) {
            wp.setX(wp.x() + 3);
        }
    }
    // The top is never left above the screen.
    if (wp.y() < 0) {
        wp.setY(0);
    }
    return out;
}

} // namespace velloran
