#pragma once

#include <QColor>
#include <QtGlobal>

namespace strevant::platform {

// Positions and sizes of the windows are held in twips: 15 twips per pixel.
inline constexpr int TwipsPerPixel = 15;

// Pixels of a twips value; halves go to the even pixel.
int twipsToPixels(double twips);
// Twips of a pixel value.
constexpr int pixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

// Colours are 32-bit values &HBBGGRR; a value with the top bit set names a
// system colour by its index in the low byte (&H8000000F is the button face).
using OleColor = quint32;

inline constexpr OleColor SystemColorFlag = 0x80000000u;

constexpr bool isSystemColor(OleColor c) { return (c & SystemColorFlag) != 0; }
constexpr OleColor rgb(int r, int g, int b)
{
    return static_cast<OleColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// The &HBBGGRR value a colour reference stands for: system colours from a
// fixed table of the classic scheme, other values with the top byte dropped.
OleColor resolveOleColor(OleColor c);
// The colour for painting.
QColor toQColor(OleColor c);
// The &HBBGGRR value of a colour.
OleColor fromQColor(const QColor& c);

} // namespace strevant::platform
