/*
 * Holds the colour arithmetic and the fixed tables behind the menu control's colour and switch
 * settings. BlendColor and Luminance resolve their OLE colours through resolveOleColor and work on
 * the red, green and blue bytes separately. The default back colours are blends of system colours.
 * Both tables are looked up by casting an enum value to an array index. Each row pairs a name with
 * an id that counts down from its table's first id.
 */
#include "menuskin/menucolors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velloran {

using strevant::platform::resolveOleColor;

OleColor BlendColor(OleColor a, OleColor b, int weight)
{
    // The weight is the share of a out of 255: 255 gives a and 0 gives b. At 214 from 255 to 0 a
    // channel becomes 214 * 255 / 255 = 214; each channel is rounded by std::nearbyint and packed
    // back as &HBBGGRR.
    const int w = std::clamp(weight, 0, 255);
    const OleColor ca = resolveOleColor(a);
    const OleColor cb = resolveOleColor(b);
    OleColor result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double va = static_cast<double>((ca >> shift) & 0xFFu);
        const double vb = static_cast<double>((cb >> shift) & 0xFFu);
        const double v = std::nearbyint((w * va + (255 - w) * vb) / 255.0);
        result |= static_cast<OleColor>(std::clamp(static_cast<int>(v), 0, 255)) << shift;
    }
    return result;
}

int Luminance(OleColor color)
{
    const OleColor c = resolveOleColor(color);
    const int r = static_cast<int>(c & 0xFFu);
    const int g = static_cast<int>((c >> 8) & 0xFFu);
    const int b = static_cast<int>((c >> 16) & 0xFFu);
    // The weighted sum divided by 255 stays within 0 to 255: white gives (76 + 150 + 29) * 255 /
    // 255 = 255, black gives 0 and pure red gives 76.
    return (76 * r + 150 * g + 29 * b) / 255;
}

namespace {

constexpr qint32 kFirstColorDispId = 0x6803002D;

// The row order must follow MenuColor, because menuColorEntry indexes by the enum value; each
// row's id is the first id minus its position.
constexpr std::array<MenuColorEntry, MenuColorCount> kColors = {{
    {"SideBarBkStar", kFirstColorDispId - 0, 0xFFFFFFu, 0xEABB99u},
    {"SideBarBkEnd", kFirstColorDispId - 1, 0xEABB99u, 0xFFFFFFu},
    {"SideBarBack", kFirstColorDispId - 2, syscolor::ButtonFace, syscolor::ButtonFace},
    {"MainBarBackStar", kFirstColorDispId - 3, 0xEABB99u, 0xEABB99u},
    {"MainBarBackEnd", kFirstColorDispId - 4, 0xFFFFFFu, 0xFFFFFFu},
    {"MainSeprator", kFirstColorDispId - 5, 0x828080u, 0x828080u},
    {"SelMenuBorder", kFirstColorDispId - 6, syscolor::Highlight, syscolor::Highlight},
    {"SelMenuBack", kFirstColorDispId - 7, 0xC0F0FFu, 0xC0F0FFu},
    {"SelMenuFore", kFirstColorDispId - 8, syscolor::MenuText, syscolor::MenuText},
    {"SelCheckBack", kFirstColorDispId - 9, 0xA5DEF8u, 0xA5DEF8u},
    {"MenuBorder", kFirstColorDispId - 10, 0xCB8C6Au, 0xCB8C6Au},
    {"MenuBack", kFirstColorDispId - 11, 0u, 0u},
    {"MenuFore", kFirstColorDispId - 12, syscolor::WindowText, syscolor::WindowText},
    {"CheckBack", kFirstColorDispId - 13, 0xF19FAAu, 0xF19FAAu},
    {"CheckFore", kFirstColorDispId - 14, syscolor::MenuText, syscolor::MenuText},
    {"DisabledMenuBorder", kFirstColorDispId - 15, syscolor::ButtonShadow, syscolor::ButtonShadow},
    {"DisabledMenuBack", kFirstColorDispId - 16, 0u, 0u},
    {"DisabledMenuFore", kFirstColorDispId - 17, syscolor::GrayText, syscolor::GrayText},
    {"MenuBarBack", kFirstColorDispId - 18, syscolor::ButtonFace, syscolor::ButtonFace},
    {"MenuBarStar", kFirstColorDispId - 19, 0xFFFFFFu, 0xFFFFFFu},
    {"MenuBarEnd", kFirstColorDispId - 20, 0xEABB99u, 0xEABB99u},
    {"MenuPopupBack", kFirstColorDispId - 21, 0xF6F6F6u, 0xF6F6F6u},
    {"MenuShadow", kFirstColorDispId - 22, 0x902D00u, 0x902D00u},
    {"MainHoveStar", kFirstColorDispId - 23, 0xF8F8FFu, 0xF8F8FFu},
    {"MainHoveEnd", kFirstColorDispId - 24, 0x9DD7FFu, 0x9DD7FFu},
    {"SubMenuArrow", kFirstColorDispId - 25, syscolor::WindowText, syscolor::WindowText},
}};

constexpr qint32 kFirstSwitchDispId = 0x68030010;

// The same layout holds for MenuSwitch: a row's position gives both its index and its id offset,
// and the bool is the value the row holds.
constexpr std::array<MenuSwitchEntry, MenuSwitchCount> kSwitches = {{
    {"ShowSideBar", kFirstSwitchDispId - 0, false},
    {"ShowSideBarGradient", kFirstSwitchDispId - 1, true},
    {"SelectDisabled", kFirstSwitchDispId - 2, true},
    {"UseSystemFont", kFirstSwitchDispId - 3, true},
    {"ShowMainBarGradient", kFirstSwitchDispId - 4, true},
    {"ShowMenuBarGradient", kFirstSwitchDispId - 5, true},
    {"AllowCustomFont", kFirstSwitchDispId - 6, false},
    {"FlatMainBarEdge", kFirstSwitchDispId - 7, true},
    {"ForceSetBitmap", kFirstSwitchDispId - 8, false},
    {"SideBarPicForLastMenuItem", kFirstSwitchDispId - 9, false},
    {"ShowShadow", kFirstSwitchDispId - 10, true},
}};

} // namespace

const MenuColorEntry& menuColorEntry(MenuColor color)
{
    return kColors[static_cast<std::size_t>(color)];
}

const MenuSwitchEntry& menuSwitchEntry(MenuSwitch which)
{
    return kSwitches[static_cast<std::size_t>(which)];
}

OleColor defaultMenuBack()
{
    // 214 of 255 parts button face colour, the rest window colour.
    return BlendColor(syscolor::ButtonFace, syscolor::Window, 214);
}

OleColor defaultDisabledMenuBack(OleColor menuBack)
{
    // Halfway towards the window colour: with channels 0 and 255 the result is (128 * 0 + 127 *
    // 255) / 255 = 127.
    return BlendColor(menuBack, syscolor::Window, 128);
}

} // namespace velloran
