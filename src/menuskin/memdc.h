#pragma once

// The library's off-screen drawing surface: an image of its own (or one lent
// by the caller) with the few GDI-style operations the menu painters use.
// Rectangles cover x from left to right - 1 and y from top to bottom - 1; a
// line leaves out its end pixel. Colour arguments are OLE colours resolved
// through translateColor; NoColor (-1) means "no colour" and draws nothing.
// All coordinates are logical: the viewport origin is added to reach the
// surface's pixels. Pixels outside the surface are ignored.

#include "menuskin/velloran_global.h"
#include "platform/controlhost.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

namespace velloran {

using strevant::platform::ControlFont;
using strevant::platform::ControlPicture;
using strevant::platform::OleColor;

// DrawText flags.
namespace dt {
inline constexpr quint32 Left = 0x0;
inline constexpr quint32 Center = 0x1;
inline constexpr quint32 Right = 0x2;
inline constexpr quint32 VCenter = 0x4;
inline constexpr quint32 Bottom = 0x8;
inline constexpr quint32 WordBreak = 0x10;
inline constexpr quint32 SingleLine = 0x20;
inline constexpr quint32 NoClip = 0x100;
inline constexpr quint32 CalcRect = 0x400;
inline constexpr quint32 NoPrefix = 0x800;
} // namespace dt

class VELLORAN_EXPORT MemDC {
public:
    static constexpr OleColor NoColor = 0xFFFFFFFFu;
    static constexpr OleColor Magenta = 0xFF00FFu;

    MemDC() = default;
    MemDC(const MemDC&) = delete;
    MemDC& operator=(const MemDC&) = delete;
    MemDC(MemDC&& other) noexcept;
    MemDC& operator=(MemDC&& other) noexcept;
    ~MemDC() = default;

    // A surface of its own, width x height pixels, black; an existing one is
    // destroyed first. Text settings go back to black, transparent text off,
    // viewport (0, 0); the font stays.
    void init(int pixelWidth, int pixelHeight);
    // Draws into the caller's image (kept alive by the caller); it is not
    // freed by destroy().
    void initLent(QImage* surface);
    // Releases an own surface; a lent one stays attached (isCreated stays
    // true).
    void destroy();

    bool isCreated() const { return surface_ != nullptr; }
    bool isMemoryDC() const { return isCreated() && surface_ == &own_; }
    int width() const { return width_; }
    int height() const { return height_; }
    QImage* surface() { return surface_; }
    const QImage* surface() const { return surface_; }

    // 1 transparent, 2 opaque (text drawn on the back colour).
    int backStyle() const { return isCreated() ? backStyle_ : 0; }
    void setBackStyle(int value);
    OleColor backColor() const { return backColor_; }
    void setBackColor(OleColor value) { backColor_ = value; }
    OleColor foreColor() const { return isCreated() ? foreColor_ : 0; }
    void setForeColor(OleColor value);

    const QFont& font() const { return font_; }
    void setFont(const QFont& font) { font_ = font; }
    // The selected font described as a saved font value (name, points,
    // weight, attributes).
    ControlFont fontDescription() const;

    QPoint viewportOrigin() const { return origin_; }
    void setViewportOrigin(QPoint origin) { origin_ = origin; }

    void cls(OleColor fill);
    // Right below left means the surface width, bottom above top its height.
    void fillRect(int left, int top, int right, int bottom, OleColor fill);
    // A one-pixel frame on exactly the rectangle.
    void frameRect(int left, int top, int right, int bottom, OleColor color);
    // Outline in the outline colour, inside in the fill colour; right and
    // bottom fall back as in fillRect.
    void rectangle(int left, int top, int right, int bottom, OleColor fill, OleColor outline);
    // From (x1, y1), or from the current position when x1 < 0, to (x2, y2),
    // the end pixel left out; the end becomes the current position.
    void drawLine(int x1, int y1, int x2, int y2, OleColor color);
    // A two-colour gradient across (horizontal) or down (vertical) the
    // rectangle, then optionally framed. Channel at step i of n:
    // (first * 256 + (second - first) * 256 * i / n) / 256, integer steps.
    void fillGradient(int left, int top, int right, int bottom, OleColor first, OleColor second,
                      bool vertical, bool drawBorder = false, OleColor border = NoColor);
    // One line of text in the fore colour (lines broken between words to the
    // rectangle's width with WordBreak and without SingleLine); "&" marks the
    // access key unless NoPrefix. With CalcRect nothing is drawn and the rectangle comes back
    // as the text's extent from its left and top. Returns the text height.
    int drawText(const QString& text, int& left, int& top, int& right, int& bottom, quint32 flags);
    OleColor getPixel(int x, int y) const;
    void setPixel(int x, int y, OleColor color);

    // Copies nWidth x nHeight from (xSrc, ySrc) here to (xDest, yDest) of the
    // destination; 0 sizes mean this surface's width or height.
    void bitBlt(MemDC& dest, int xDest, int yDest, int nWidth, int nHeight, int xSrc,
                int ySrc) const;
    // The reverse: copies from the source into this surface.
    void loadBlt(const MemDC& src, int xSrc, int ySrc, int xDest, int yDest, int nWidth,
                 int nHeight);
    // Stretches (nearest pixel) the source area over the destination area.
    void stretchBlt(MemDC& dest, int xDest, int yDest, int nWidth, int nHeight, int xSrc,
                    int ySrc, int nSrcWidth, int nSrcHeight) const;
    // As bitBlt, leaving every pixel of the mask colour out.
    void transBlt(MemDC& dest, int xDest, int yDest, int nWidth, int nHeight, int xSrc, int ySrc,
                  OleColor mask) const;
    // Draws part of a picture; creates a surface of the picture's size first
    // when none exists. Sizes 0 mean the picture's. With a mask colour its
    // pixels are left out; a picture with its own transparency is drawn over
    // what is there; otherwise the pixels are copied.
    void paintPicture(const ControlPicture& picture, int xDest, int yDest, int nWidth,
                      int nHeight, int xSrc, int ySrc, OleColor mask);

    // -1 stays -1; anything else becomes its &HBBGGRR value.
    static OleColor translateColor(OleColor color);

private:
    bool inside(int x, int y) const;
    void putDevice(int x, int y, QRgb rgb);
    void fillDevice(int left, int top, int right, int bottom, QRgb rgb);

    QImage own_;
    QImage* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int backStyle_ = 2;
    OleColor backColor_ = 0xFFFFFFu;
    OleColor foreColor_ = 0;
    QFont font_;
    QPoint origin_;
    QPoint current_;
};

// QRgb of an OLE colour.
VELLORAN_EXPORT QRgb rgbOf(OleColor color);
// OLE colour of a QRgb (alpha dropped).
VELLORAN_EXPORT OleColor oleOf(QRgb rgb);

// A text without its access-key marks: "&&" becomes "&", a single "&" goes.
VELLORAN_EXPORT QString withoutPrefix(const QString& text);

} // namespace velloran
