#pragma once

// Pixel helpers for the menu skin's tests.

#include "menuskin/memdc.h"
#include "platform/screenunits.h"

#include <QColor>
#include <QImage>

#include <ostream>

namespace velloran::test {

using strevant::platform::OleColor;

// The &HBBGGRR value of an image pixel.
inline OleColor px(const QImage& img, int x, int y)
{
    return oleOf(img.pixel(x, y));
}

// A surface of its own, filled with one colour.
inline MemDC filled(int w, int h, OleColor c)
{
    MemDC dc;
    dc.init(w, h);
    dc.cls(c);
    return dc;
}

inline OleColor at(const MemDC& dc, int x, int y)
{
    return oleOf(dc.surface()->pixel(x, y));
}

// Whether every pixel of the area (x from l to r - 1, y from t to b - 1) has
// the colour.
inline bool allOf(const QImage& img, int l, int t, int r, int b, OleColor c)
{
    for (int y = t; y < b; ++y) {
        for (int x = l; x < r; ++x) {
            if (px(img, x, y) != c) {
                return false;
            }
        }
    }
    return true;
}

struct Hex {
    OleColor v;
};
inline std::ostream& operator<<(std::ostream& os, Hex h)
{
    return os << "&H" << std::hex << std::uppercase << h.v << std::dec;
}

} // namespace velloran::test
