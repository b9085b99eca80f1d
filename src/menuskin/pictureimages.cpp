/*
 * Builds greyed copies of a button picture. Each function paints the picture with its mask colour
 * onto a surface cleared to MemDC::Magenta and rewrites only pixels that are not MemDC::Magenta:
 * MakeShadowImage keeps only pixels darker than the threshold, in the button-shadow colour, and
 * MakeDisabledImage turns colours into greys.
 */
#include "menuskin/pictureimages.h"

#include "menuskin/menucolors.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

MemDC pictureSurface(const ControlPicture& picture, OleColor mask)
{
    MemDC dc;
    const QSize size = picture.size();
    // An empty picture still gets a 1 by 1 surface, so the pixel loops run on a valid surface.
    dc.init(std::max(size.width(), 1), std::max(size.height(), 1));
    dc.cls(MemDC::Magenta);
    dc.paintPicture(picture, 0, 0, 0, 0, 0, 0, mask);
    return dc;
}

bool isEvenGrey(OleColor c)
{
    const OleColor r = c & 0xFF;
    // True only for greys with three equal channels at a level that is a multiple of 16, or 255,
    // apart from one excluded level; 0x808080 passes, 0x818181 does not.
    return c == r * 0x010101u && (r % 0x10 == 0 || r == 0xFF) && r != 0x90;
}

} // namespace

MemDC MakeShadowImage(const ControlPicture& picture, OleColor mask, int threshold)
{
    MemDC dc = pictureSurface(picture, mask);
    const OleColor shadow = strevant::platform::resolveOleColor(syscolor::ButtonShadow);
    for (int y = 0; y < dc.height(); ++y) {
        for (int x = 0; x < dc.width(); ++x) {
            const OleColor c = dc.getPixel(x, y);
            if (c != MemDC::Magenta) {
                dc.setPixel(x, y, Luminance(c) < threshold ? shadow : MemDC::Magenta);
            }
        }
    }
    return dc;
}

MemDC MakeDisabledImage(const ControlPicture& picture, OleColor mask)
{
    MemDC dc = pictureSurface(picture, mask);
    for (int y = 0; y < dc.height(); ++y) {
        for (int x = 0; x < dc.width(); ++x) {
            const OleColor c = dc.getPixel(x, y);
            if (c == MemDC::Magenta || isEvenGrey(c)) {
                continue;
            }
            // The weights apply to the low byte first, so 0x0000FF gives 84.15, rounded to 84,
            // which is grey 0x545454.
            const double g = (c & 0xFF) * 0.33 + ((c >> 8) & 0xFF) * 0.59 + ((c >> 16) & 0xFF) * 0.11;
            const auto v = static_cast<OleColor>(std::min(255.0, std::nearbyint(g)));
            dc.setPixel(x, y, v * 0x010101u);
        }
    }
    return dc;
}

} // namespace velloran
