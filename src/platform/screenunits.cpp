#include "platform/screenunits.h"

#include <array>
#include <cmath>

namespace strevant::platform {

int twipsToPixels(double twips)
{
    return static_cast<int>(std::nearbyint(twips / TwipsPerPixel));
}

namespace {
// The classic scheme's system colours, by index (&HBBGGRR).
constexpr std::array<OleColor, 31> kSystemColors = {
    rgb(212, 208, 200), //  0 scroll bar
    rgb(58, 110, 165),  //  1 desktop
    rgb(10, 36, 106),   //  2 active caption
    rgb(128, 128, 128), //  3 inactive caption
    rgb(212, 208, 200), //  4 menu
    rgb(255, 255, 255), //  5 window
    rgb(0, 0, 0),       //  6 window frame
    rgb(0, 0, 0),       //  7 menu text
    rgb(0, 0, 0),       //  8 window text
    rgb(255, 255, 255), //  9 caption text
    rgb(212, 208, 200), // 10 active border
    rgb(212, 208, 200), // 11 inactive border
    rgb(128, 128, 128), // 12 application workspace
    rgb(10, 36, 106),   // 13 highlight
    rgb(255, 255, 255), // 14 highlight text
    rgb(212, 208, 200), // 15 button face
    rgb(128, 128, 128), // 16 button shadow
    rgb(128, 128, 128), // 17 grey text
    rgb(0, 0, 0),       // 18 button text
    rgb(212, 208, 200), // 19 inactive caption text
    rgb(255, 255, 255), // 20 button highlight
    rgb(64, 64, 64),    // 21 3-D dark shadow
    rgb(212, 208, 200), // 22 3-D light
    rgb(0, 0, 0),       // 23 tooltip text
    rgb(255, 255, 225), // 24 tooltip background
    rgb(181, 181, 181), // 25 (unused)
    rgb(0, 0, 128),     // 26 hot-tracked item
    rgb(166, 202, 240), // 27 active caption gradient
    rgb(192, 192, 192), // 28 inactive caption gradient
    rgb(10, 36, 106),   // 29 menu highlight
    rgb(212, 208, 200), // 30 menu bar
};
} // namespace

OleColor resolveOleColor(OleColor c)
{
    if (isSystemColor(c)) {
        const quint32 index = c & 0xFFu;
        return index < kSystemColors.size() ? kSystemColors[index] : 0u;
    }
    return c & 0x00FFFFFFu;
}

QColor toQColor(OleColor c)
{
    const OleColor v = resolveOleColor(c);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

OleColor fromQColor(const QColor& c)
{
    return rgb(c.red(), c.green(), c.blue());
}

} // namespace strevant::platform
