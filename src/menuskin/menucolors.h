#pragma once

// The menu control's colour helpers and the one table of its colour
// properties: bag names, DISPIDs, the values a new control starts with and
// the defaults of the saved-property bag.

#include "menuskin/velloran_global.h"
#include "platform/screenunits.h"

#include <QtGlobal>

namespace velloran {

using strevant::platform::OleColor;

enum usDrawStyle : qint32 {
    usXP_Blue = 0,
    usXP_OliveGreen = 1,
    usXP_Silver = 2,
    usOfficeXp = 3,
    usHoarinessXP = 4,
};

enum usGradientDire : qint32 {
    usHorizontal = 0,
    usVerticality = 1,
};

enum usSideBarPicFlag : qint32 {
    usTop = 0,
    usMiddle = 1,
    usBottom = 2,
    usStretch = 3,
};

// System colour references used by the defaults.
namespace syscolor {
inline constexpr OleColor Window = 0x80000005u;
inline constexpr OleColor MenuText = 0x80000007u;
inline constexpr OleColor WindowText = 0x80000008u;
inline constexpr OleColor Highlight = 0x8000000Du;
inline constexpr OleColor ButtonFace = 0x8000000Fu;
inline constexpr OleColor ButtonShadow = 0x80000010u;
inline constexpr OleColor GrayText = 0x80000011u;
inline constexpr OleColor Menu = 0x80000004u;
} // namespace syscolor

// Per channel (w x A + (255 - w) x B) / 255 rounded half to even, both
// colours resolved to RGB first; w 255 gives A, 0 gives B. Weights outside
// 0..255 are taken as the nearest end.
VELLORAN_EXPORT OleColor BlendColor(OleColor a, OleColor b, int weight);

// (76 x red + 150 x green + 29 x blue) / 255 with the fraction dropped.
VELLORAN_EXPORT int Luminance(OleColor color);

// The 26 colour properties, in declaration (and save) order.
enum class MenuColor : int {
    SideBarBkStar,
    SideBarBkEnd,
    SideBarBack,
    MainBarBackStar,
    MainBarBackEnd,
    MainSeprator,
    SelMenuBorder,
    SelMenuBack,
    SelMenuFore,
    SelCheckBack,
    MenuBorder,
    MenuBack,
    MenuFore,
    CheckBack,
    CheckFore,
    DisabledMenuBorder,
    DisabledMenuBack,
    DisabledMenuFore,
    MenuBarBack,
    MenuBarStar,
    MenuBarEnd,
    MenuPopupBack,
    MenuShadow,
    MainHoveStar,
    MainHoveEnd,
    SubMenuArrow,
};
inline constexpr int MenuColorCount = 26;

// The eleven Boolean properties, in declaration order.
enum class MenuSwitch : int {
    ShowSideBar,
    ShowSideBarGradient,
    SelectDisabled,
    UseSystemFont,
    ShowMainBarGradient,
    ShowMenuBarGradient,
    AllowCustomFont,
    FlatMainBarEdge,
    ForceSetBitmap,
    SideBarPicForLastMenuItem,
    ShowShadow,
};
inline constexpr int MenuSwitchCount = 11;

struct MenuColorEntry {
    const char* name;
    qint32 dispId;
    OleColor initValue;    // what a newly placed control starts with
    OleColor savedDefault; // the property bag's default
};

// The colour table. MenuBack and DisabledMenuBack have computed values:
// their entries hold 0 and are replaced by defaultMenuBack() and
// defaultDisabledMenuBack().
VELLORAN_EXPORT const MenuColorEntry& menuColorEntry(MenuColor color);

struct MenuSwitchEntry {
    const char* name;
    qint32 dispId;
    bool initValue; // also the saved default
};
VELLORAN_EXPORT const MenuSwitchEntry& menuSwitchEntry(MenuSwitch which);

// BlendColor(button face, window, 214) from the current system colours.
VELLORAN_EXPORT OleColor defaultMenuBack();
// BlendColor(menuBack, window, 128).
VELLORAN_EXPORT OleColor defaultDisabledMenuBack(OleColor menuBack);

} // namespace velloran
