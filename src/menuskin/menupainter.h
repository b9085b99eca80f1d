#pragma once

// The menu skin's painters, free of any window: item measuring, pop-up item
// drawing with its picture cells and side bar, the pop-up frame with its open
// edge and shadow, the menu bar, and the placing of a pop-up. They work in
// the coordinates of the classic menu manager: pop-up items in the pop-up's
// client area, bar items in window coordinates whose bar starts at
// (frameWidth, captionHeight + frameWidth).

#include "menuskin/iconlist.h"
#include "menuskin/memdc.h"
#include "menuskin/menucolors.h"
#include "menuskin/velloran_global.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

namespace velloran {

// Item state bits (menu state), owner-draw state bits and item type bits.
namespace mf {
inline constexpr quint32 Grayed = 0x1;
inline constexpr quint32 Disabled = 0x2;
inline constexpr quint32 Checked = 0x8;
inline constexpr quint32 Popup = 0x10;
inline constexpr quint32 Hilite = 0x80;
} // namespace mf
namespace ods {
inline constexpr quint32 Selected = 0x1;
inline constexpr quint32 HotLight = 0x40;
} // namespace ods
namespace mft {
inline constexpr quint32 OwnerDraw = 0x100;
inline constexpr quint32 Separator = 0x800;
inline constexpr quint32 RightJustify = 0x4000;
} // namespace mft

// A rectangle as the classic API gives it: right and bottom excluded.
struct WinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const WinRect&, const WinRect&) = default;
};

// Everything the painters read of the control: its properties, the item
// metrics and the menu font.
struct VELLORAN_EXPORT MenuLook {
    std::array<OleColor, MenuColorCount> colors{};
    std::array<bool, MenuSwitchCount> switches{};
    qint32 SideBarBkGradientDire = usHorizontal;
    qint32 SideBarPicFlag = usStretch;
    qint32 MainBarGradientDire = usHorizontal;
    qint16 SideBarWidth = 22;
    qint32 BitmapSize = 18;
    qint32 MainSepWidth = 3;
    int TextItemHeight = 26;
    int ItemHeight = 26;
    QFont menuFont;
    bool isNT = true;
    int frameWidth = 0;
    int captionHeight = 0;
    int dlgFrameWidth = 3;

    // A new control's values (the Init column), item height 26.
    static MenuLook defaults();

    OleColor color(MenuColor c) const { return colors[static_cast<std::size_t>(c)]; }
    OleColor& color(MenuColor c) { return colors[static_cast<std::size_t>(c)]; }
    bool on(MenuSwitch s) const { return switches[static_cast<std::size_t>(s)]; }
    void setOn(MenuSwitch s, bool value) { switches[static_cast<std::size_t>(s)] = value; }
};

// The events raised while painting; every default does nothing.
class VELLORAN_EXPORT MenuPaintEvents {
public:
    virtual ~MenuPaintEvents();
    virtual void highlight(const QString& caption);
    virtual void customDrawItemFont(ControlFont& font, const QString& caption,
                                    OleColor& foreColour);
    virtual void customDrawItemHoverFont(ControlFont& font, const QString& caption,
                                         OleColor& foreColour, OleColor& backColour,
                                         OleColor& borderColour);
};

// The built-in 16 x 16 window-command glyphs on their &HC0C0C0 ground.
enum class Glyph { Minimize, Maximize, Restore, Close, Next };
inline constexpr OleColor GlyphMaskColor = 0xC0C0C0u;
VELLORAN_EXPORT const strevant::platform::ControlPicture& glyphPicture(Glyph glyph);
// The glyph an item identifier stands for (its low word read as signed).
VELLORAN_EXPORT std::optional<Glyph> glyphForCommand(qint32 id);
// The low 16 bits of a value read as a signed number.
VELLORAN_EXPORT qint16 LoWord(qint32 value);

// Halves to even, as the painters round.
VELLORAN_EXPORT int roundHalfEven(double value);

// "ABCHYg" in the font plus 8, and at least bitmapSize + 8.
VELLORAN_EXPORT void CalcItemHeight(const QFont& menuFont, int bitmapSize, int& textItemHeight,
                                    int& itemHeight);

// The width and height an item asks for. hasSideBar: its pop-up shows a
// side bar (only read for pop-up items).
VELLORAN_EXPORT QSize MeasureMenuItem(const MenuLook& look, const QString& caption,
                                      quint32 fType, bool mainBar, bool hasSideBar);

// One pop-up item as the painter needs it.
struct PopupItem {
    QString caption; // the item's text, a Tab and the shortcut included
    qint32 id = 0;
    quint32 fType = mft::OwnerDraw;
    quint32 state = 0;     // mf:: bits
    bool selected = false; // ods::Selected
    bool isLast = false;   // the pop-up's last item
    std::optional<IconEntry> picture;
    int sideBarKind = 0; // 0 none, 1 from the bar item's caption, 2 from the last item's
    std::optional<IconEntry> sideBarPicture;
};

// The item's text: the caption up to its first Tab, NULs removed.
VELLORAN_EXPORT QString itemText(const QString& caption);

// Paints a pop-up item (L, T, R, B in hdc's coordinates) through the
// canvas, and the pop-up's side bar with its last item.
VELLORAN_EXPORT void DrawPopupItem(MemDC& hdc, MemDC& canvas, int L, int T, int R, int B,
                                   const PopupItem& item, const MenuLook& look,
                                   MenuPaintEvents* events);

// Picture cells: (BitmapSize + 2) square, magenta ground.
VELLORAN_EXPORT MemDC MakeIconCell(const MenuLook& look, const ControlPicture& picture,
                                   OleColor mask);
VELLORAN_EXPORT MemDC MakeFadedIconCell(const MenuLook& look, const ControlPicture& picture,
                                        OleColor mask);
VELLORAN_EXPORT MemDC MakeRaisedIconCell(const MenuLook& look, const ControlPicture& picture,
                                         OleColor mask);
VELLORAN_EXPORT MemDC MakeDisabledIconCell(const MenuLook& look, const ControlPicture& picture,
                                           OleColor mask, int threshold);
VELLORAN_EXPORT MemDC MakeSideBarPicture(const ControlPicture& picture);

// Places a side-bar picture by SideBarPicFlag on a side bar of width W; H is
// one more than the side bar's height.
VELLORAN_EXPORT void PlaceSideBarPicture(MemDC& canvas, const IconEntry& entry, qint32 flag,
                                         int W, int H);

// What the pop-up frame depends on, in screen coordinates.
struct PopupFrameInput {
    QSize size;                        // the pop-up window
    const QImage* background = nullptr; // the screen where it appears
    bool openedFromBarItem = false;     // a hilited bar item opens this pop-up
    WinRect barItem;                    // that bar item
    WinRect firstItem;                  // the pop-up's first item
    WinRect lastItem;                   // its last item
    int screenHeight = 0;
    bool rightJustified = false; // the selected item is right-justified
    bool keepsX = false;         // a pop-up under a right-justified item kept its x
    int popupLeft = 0;
};

// The pop-up's whole window image apart from its items: the image starts as
// the background, then frame, ground, icon strip, open edge and shadow.
VELLORAN_EXPORT void BuildPopupFrame(MemDC& image, const MenuLook& look,
                                     const PopupFrameInput& in);

// A bar item as found on the bar.
struct BarItemInfo {
    QString text; // the item's text
    qint32 id = 0;
    quint32 state = 0; // mf:: bits
    WinRect rect;      // window coordinates
    qint32 itemData = 0;
};

// The bar item being drawn and its owner-draw state.
struct BarDrawnItem {
    WinRect rect;
    QString caption; // its record's caption
    qint32 id = 0;
    quint32 state = 0;
    quint32 itemState = 0; // ods:: bits
    qint32 itemData = 0;
};

// Repaints the whole bar (barArea: the bar's width and its height between
// caption and client area) into the canvas, the drawn item in its look, and
// copies it to hdc; drawn may be null for a bar with no item in a state.
// openBarItem becomes -1, or the drawn item's data when it is pushed or a
// separator.
VELLORAN_EXPORT bool PaintBarItem(MemDC& hdc, MemDC& canvas, QSize barArea,
                                  const QList<BarItemInfo>& items, const BarDrawnItem* drawn,
                                  const MenuLook& look, MenuPaintEvents* events,
                                  qint32& openBarItem);

// The bar painted with one item hot (hot -1: none), for the systems whose
// menu manager does not draw hot bar items itself.
VELLORAN_EXPORT void PaintMenuBar(MemDC& hdc, MemDC& canvas, QSize barArea,
                                  const QList<BarItemInfo>& items, int hot,
                                  const MenuLook& look);

// Placing a pop-up window that is about to move to `wanted`.
struct PopupPlacementInput {
    QPoint wanted;
    QSize size;
    int currentLeft = 0;      // the pop-up window's left before the move
    bool hasSelection = false; // an item of a menu (not the system menu) is selected
    bool fromBar = false;      // that item is on the menu bar
    WinRect selItem;           // its screen rectangle
    bool selRightJustified = false;
    QSize screen;
};
struct PopupPlacement {
    QPoint pos;
    int edgeOffset = 0;
    bool keepsX = false;
};
VELLORAN_EXPORT PopupPlacement PlacePopup(const PopupPlacementInput& in, int edgeOffset,
                                          bool keepsX);

} // namespace velloran
