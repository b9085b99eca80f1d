/*
 * Implements MemDC's drawing on a QImage. Every public call adds the viewport origin to its
 * logical coordinates and ends in putDevice, fillDevice or a QPainter on surface_, which points
 * either at own_ (made by init) or at a caller's image (initLent). putDevice and fillDevice clip
 * to the surface, so callers pass unclipped rectangles. Colours pass through rgbOf after NoColor
 * has been checked. The blit functions copy pixel by pixel between two MemDC objects, each
 * applying its own origin.
 */
#include "menuskin/memdc.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <utility>

namespace velloran {

using strevant::platform::gdiLine;
using strevant::platform::resolveOleColor;

// The low byte is red, the next green, the third blue: 0xEABB99 gives red 0x99, green 0xBB, blue
// 0xEA; bits above the third byte of the resolved value are dropped.
QRgb rgbOf(OleColor color)
{
    const OleColor c = resolveOleColor(color);
    return qRgb(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                static_cast<int>((c >> 16) & 0xFFu));
}

OleColor oleOf(QRgb rgb)
{
    return strevant::platform::rgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

QString withoutPrefix(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Trace: "Save && &Exit" gives "Save & Exit": the pair becomes one "&" and its second
    // character is skipped, while the lone "&" before E is dropped; a trailing single "&" is
    // dropped as well.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                out.append(QLatin1Char('&'));
                ++i;
            }
            continue;
        }
        out.append(text.at(i));
    }
    return out;
}

MemDC::MemDC(MemDC&& other) noexcept
{
    *this = std::move(other);
}

MemDC& MemDC::operator=(MemDC&& other) noexcept
{
    if (this != &other) {
        // The source's surface_ may point at its own own_; after own_ moves, that pointer must be
        // re-aimed at this object's own_, while a lent image pointer is copied as it is.
        const bool ownSurface = other.surface_ == &other.own_;
        own_ = std::move(other.own_);
        surface_ = ownSurface ? &own_ : other.surface_;
        width_ = other.width_;
        height_ = other.height_;
        backStyle_ = other.backStyle_;
        backColor_ = other.backColor_;
        foreColor_ = other.foreColor_;
        font_ = other.font_;
        origin_ = other.origin_;
        current_ = other.current_;
        other.surface_ = nullptr;
        other.width_ = 0;
        other.height_ = 0;
    }
    return *this;
}

void MemDC::init(int pixelWidth, int pixelHeight)
{
    // destroy() frees only an own surface; a lent one is simply replaced by the new own image
    // below.
    destroy();
    width_ = std::max(pixelWidth, 0);
    height_ = std::max(pixelHeight, 0);
    // A zero width or height gives a null QImage; surface_ still points at it, so isCreated() is
    // true while every drawing call finds a null surface and draws nothing.
    own_ = QImage(width_, height_, QImage::Format_RGB32);
    if (!own_.isNull()) {
        own_.fill(qRgb(0, 0, 0));
    }
    surface_ = &own_;
    backStyle_ = 2;
    backColor_ = 0xFFFFFFu;
    foreColor_ = 0;
    origin_ = QPoint();
    current_ = QPoint();
}

void MemDC::initLent(QImage* surface)
{
    destroy();
    surface_ = surface;
    width_ = surface ? surface->width() : 0;
    height_ = surface ? surface->height() : 0;
    backStyle_ = 2;
    backColor_ = 0xFFFFFFu;
    foreColor_ = 0;
    origin_ = QPoint();
    current_ = QPoint();
}

void MemDC::destroy()
{
    if (surface_ == &own_) {
        own_ = QImage();
        surface_ = nullptr;
        width_ = 0;
        height_ = 0;
    }
}

void MemDC::setBackStyle(int value)
{
    if (isCreated()) {
        backStyle_ = value;
    }
}

void MemDC::setForeColor(OleColor value)
{
    if (isCreated()) {
        foreColor_ = translateColor(value);
    }
}

ControlFont MemDC::fontDescription() const
{
    ControlFont f = ControlFont::fromQFont(font_);
    // A font set by pixel size has no point size; it is converted at 96 pixels per inch, so 16 px
    // gives 16 * 72 / 96 = 12 points.
    if (font_.pointSizeF() <= 0 && font_.pixelSize() > 0) {
        f.size = font_.pixelSize() * 72.0 / 96.0;
    }
    return f;
}

bool MemDC::inside(int x, int y) const
{
    return surface_ && !surface_->isNull() && x >= 0 && y >= 0 && x < surface_->width()
           && y < surface_->height();
}

void MemDC::putDevice(int x, int y, QRgb rgb)
{
    if (inside(x, y)) {
        surface_->setPixel(x, y, rgb);
    }
}

void MemDC::fillDevice(int left, int top, int right, int bottom, QRgb rgb)
{
    if (!surface_ || surface_->isNull()) {
        return;
    }
    // Right and bottom are exclusive; after clipping, a rectangle wholly off the surface leaves an
    // empty loop range and writes nothing.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, surface_->width());
    bottom = std::min(bottom, surface_->height());
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            surface_->setPixel(x, y, rgb);
        }
    }
}

void MemDC::cls(OleColor fill)
{
    fillRect(0, 0, width_, height_, fill);
}

void MemDC::fillRect(int left, int top, int right, int bottom, OleColor fill)
{
    if (!isCreated() || fill == NoColor) {
        return;
    }
    // Example: fillRect(10, 5, -1, -1) on a 100 x 40 surface fills x 10..99 and y 5..39 before the
    // origin shift.
    if (right < left) {
        right = width_;
    }
    if (bottom < top) {
        bottom = height_;
    }
    fillDevice(left + origin_.x(), top + origin_.y(), right + origin_.x(), bottom + origin_.y(),
               rgbOf(fill));
}

void MemDC::frameRect(int left, int top, int right, int bottom, OleColor color)
{
    if (!isCreated() || color == NoColor || right <= left || bottom <= top) {
        return;
    }
    const QRgb c = rgbOf(color);
    const int l = left + origin_.x();
    const int t = top + origin_.y();
    const int r = right + origin_.x();
    const int b = bottom + origin_.y();
    // Four one-pixel strips along the edges: for 0,0,3,3 they cover the eight outer pixels and
    // leave (1,1) alone; the corners are written twice in the same colour.
    fillDevice(l, t, r, t + 1, c);
    fillDevice(l, b - 1, r, b, c);
    fillDevice(l, t, l + 1, b, c);
    fillDevice(r - 1, t, r, b, c);
}

void MemDC::rectangle(int left, int top, int right, int bottom, OleColor fill, OleColor outline)
{
    if (!isCreated()) {
        return;
    }
    if (right < left) {
        right = width_;
    }
    if (bottom < top) {
        bottom = height_;
    }
    if (right <= left || bottom <= top) {
        return;
    }
    if (outline == NoColor) {
        fillRect(left, top, right, bottom, fill);
        return;
    }
    // The fill is inset by one pixel on each side so the frame drawn next covers the edge; with
    // fill NoColor only the frame appears.
    fillRect(left + 1, top + 1, right - 1, bottom - 1, fill);
    frameRect(left, top, right, bottom, outline);
}

void MemDC::drawLine(int x1, int y1, int x2, int y2, OleColor color)
{
    if (!isCreated()) {
        return;
    }
    const QPoint from = x1 >= 0 ? QPoint(x1, y1) : current_;
    // The current position moves to the end point even when the colour is NoColor or the surface
    // is null, so a later call with x1 < 0 (its y1 then ignored) starts from here.
    current_ = QPoint(x2, y2);
    if (color == NoColor || !surface_ || surface_->isNull()) {
        return;
    }
    QPainter painter(surface_);
    painter.translate(origin_);
    painter.setPen(QColor::fromRgb(rgbOf(color)));
    gdiLine(painter, from.x(), from.y(), x2, y2);
}

namespace {

int gradientChannel(int first, int second, int step, int steps)
{
    // Fixed point with 8 fraction bits. From 0 to 255 at step 1 of 4: 255 * 256 / 4 = 16320 and
    // 16320 >> 8 = 63; from 255 to 0 the same step gives 65280 - 16320 = 48960, which becomes 191.
    const int v = first * 256 + ((second - first) * 256 * step) / steps;
    return std::clamp(v >> 8, 0, 255);
}

QRgb gradientAt(QRgb first, QRgb second, int step, int steps)
{
    return qRgb(gradientChannel(qRed(first), qRed(second), step, steps),
                gradientChannel(qGreen(first), qGreen(second), step, steps),
                gradientChannel(qBlue(first), qBlue(second), step, steps));
}

} // namespace

void MemDC::fillGradient(int left, int top, int right, int bottom, OleColor first,
                         OleColor second, bool vertical, bool drawBorder, OleColor border)
{
    if (right > left && bottom > top && isCreated() && first != NoColor && second != NoColor) {
        const QRgb c1 = rgbOf(first);
        const QRgb c2 = rgbOf(second);
        const int l = left + origin_.x();
        const int t = top + origin_.y();
        // A vertical gradient changes colour row by row (steps = height), a horizontal one column
        // by column (steps = width); step 0 is exactly the first colour, and the last step stops
        // one step short of the second colour.
        if (vertical) {
            const int steps = bottom - top;
            for (int i = 0; i < steps; ++i) {
                fillDevice(l, t + i, l + (right - left), t + i + 1, gradientAt(c1, c2, i, steps));
            }
        } else {
            const int steps = right - left;
            for (int i = 0; i < steps; ++i) {
                fillDevice(l + i, t, l + i + 1, t + (bottom - top), gradientAt(c1, c2, i, steps));
            }
        }
    }
    // The frame is drawn even when the gradient was skipped because of a NoColor end; frameRect
    // itself drops an empty rectangle.
    if (drawBorder && border != NoColor) {
        frameRect(left, top, right, bottom, border);
    }
}

int MemDC::drawText(const QString& text, int& left, int& top, int& right, int& bottom,
                    quint32 flags)
{
    if (!isCreated()) {
        return 0;
    }
    const bool prefix = (flags & dt::NoPrefix) == 0;
    const QFontMetrics fm(font_);
    // Wrapping happens only with WordBreak and without SingleLine; this path measures with Qt's
    // text layout, ignores VCenter and Bottom, and places the text at the top of the rectangle.
    if ((flags & dt::WordBreak) && !(flags & dt::SingleLine)) {
        int align = (flags & dt::Center) ? Qt::AlignHCenter : (flags & dt::Right) ? Qt::AlignRight : Qt::AlignLeft;
        align |= Qt::AlignTop | Qt::TextWordWrap | (prefix ? Qt::TextShowMnemonic : 0);
        const QRect area(left, top, std::max(1, right - left), std::max(1, bottom - top));
        // The measuring box has the rectangle's width and a height of 1 << 20 pixels, so the
        // height does not limit the wrapped text and need.height() covers all lines.
        const QRect need = fm.boundingRect(QRect(area.left(), area.top(), area.width(), 1 << 20), align, text);
        if (flags & dt::CalcRect) {
            right = left + need.width();
            bottom = top + need.height();
            return need.height();
        }
        if (surface_ && !surface_->isNull() && !text.isEmpty()) {
            QPainter painter(surface_);
            painter.translate(origin_);
            if ((flags & dt::NoClip) == 0) {
                painter.setClipRect(area);
            }
            painter.setFont(font_);
            painter.setPen(QColor::fromRgb(rgbOf(foreColor_)));
            painter.drawText(QRect(area.left(), area.top(), area.width(), need.height()), align, text);
        }
        return need.height();
    }
    const int h = fm.height();
    // The width is measured without the "&" marks when they act as prefixes, since they are not
    // drawn; the height is one line of the font.
    const int w = fm.horizontalAdvance(prefix ? withoutPrefix(text) : text);
    if (flags & dt::CalcRect) {
        right = left + w;
        bottom = top + h;
        return h;
    }
    int x = left;
    if (flags & dt::Center) {
        // Example: left 0, right 100 and text 40 wide give x = 30, or x = 60 with Right; text
        // wider than the box gets a negative offset and starts left of it.
        x = left + (right - left - w) / 2;
    } else if (flags & dt::Right) {
        x = right - w;
    }
    int y = top;
    if (flags & dt::SingleLine) {
        if (flags & dt::VCenter) {
            y = top + (bottom - top - h) / 2;
        } else if (flags & dt::Bottom) {
            y = bottom - h;
        }
    }
    if (!surface_ || surface_->isNull() || text.isEmpty()) {
        return h;
    }
    QPainter painter(surface_);
    painter.translate(origin_);
    if ((flags & dt::NoClip) == 0) {
        // A QRect built from two corner points includes both, so right - 1 and bottom - 1 keep the
        // clip inside the exclusive edges.
        painter.setClipRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
    if (backStyle_ == 2) {
        painter.fillRect(QRect(x, y, w, h), QColor::fromRgb(rgbOf(backColor_)));
    }
    painter.setFont(font_);
    painter.setPen(QColor::fromRgb(rgbOf(foreColor_)));
    painter.setBackgroundMode(Qt::TransparentMode);
    int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    if (prefix) {
        textFlags |= Qt::TextShowMnemonic;
    }
    painter.drawText(QRect(x, y, w + fm.maxWidth() + 2, h), textFlags, text);
    return h;
}

OleColor MemDC::getPixel(int x, int y) const
{
    // Coordinates are logical; a point off the surface gives NoColor, so a caller can tell it
    // apart from black (0).
    const int dx = x + origin_.x();
    const int dy = y + origin_.y();
    if (!inside(dx, dy)) {
        return NoColor;
    }
    return oleOf(surface_->pixel(dx, dy));
}

void MemDC::setPixel(int x, int y, OleColor color)
{
    if (color == NoColor) {
        return;
    }
    putDevice(x + origin_.x(), y + origin_.y(), rgbOf(color));
}

void MemDC::bitBlt(MemDC& dest, int xDest, int yDest, int nWidth, int nHeight, int xSrc,
                   int ySrc) const
{
    transBlt(dest, xDest, yDest, nWidth, nHeight, xSrc, ySrc, NoColor);
}

void MemDC::loadBlt(const MemDC& src, int xSrc, int ySrc, int xDest, int yDest, int nWidth,
                    int nHeight)
{
    if (!isCreated()) {
        return;
    }
    // Zero sizes take this destination's width and height, not the source's; source pixels off its
    // surface are skipped, and destination pixels off this one are dropped by putDevice.
    if (nWidth == 0) {
        nWidth = width_;
    }
    if (nHeight == 0) {
        nHeight = height_;
    }
    if (!src.surface_ || src.surface_->isNull()) {
        return;
    }
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            const int sx = xSrc + x + src.origin_.x();
            const int sy = ySrc + y + src.origin_.y();
            if (src.inside(sx, sy)) {
                putDevice(xDest + x + origin_.x(), yDest + y + origin_.y(),
                          src.surface_->pixel(sx, sy));
            }
        }
    }
}

void MemDC::stretchBlt(MemDC& dest, int xDest, int yDest, int nWidth, int nHeight, int xSrc,
                       int ySrc, int nSrcWidth, int nSrcHeight) const
{
    if (!isCreated() || !surface_ || surface_->isNull()) {
        return;
    }
    if (nWidth == 0) {
        nWidth = width_;
    }
    if (nHeight == 0) {
        nHeight = height_;
    }
    if (nSrcWidth == 0) {
        nSrcWidth = width_;
    }
    if (nSrcHeight == 0) {
        nSrcHeight = height_;
    }
    if (nWidth <= 0 || nHeight <= 0 || nSrcWidth <= 0 || nSrcHeight <= 0) {
        return;
    }
    for (int y = 0; y < nHeight; ++y) {
        // Nearest-pixel mapping by integer division: drawing 4 rows from 2 source rows reads
        // source rows 0, 0, 1, 1; drawing 2 from 4 reads rows 0 and 2.
        const int sy = ySrc + y * nSrcHeight / nHeight + origin_.y();
        for (int x = 0; x < nWidth; ++x) {
            const int sx = xSrc + x * nSrcWidth / nWidth + origin_.x();
            if (inside(sx, sy)) {
                dest.putDevice(xDest + x + dest.origin_.x(), yDest + y + dest.origin_.y(),
                               surface_->pixel(sx, sy));
            }
        }
    }
}

void MemDC::transBlt(MemDC& dest, int xDest, int yDest, int nWidth, int nHeight, int xSrc,
                     int ySrc, OleColor mask) const
{
    if (!isCreated() || !surface_ || surface_->isNull()) {
        return;
    }
    if (nWidth == 0) {
        nWidth = width_;
    }
    if (nHeight == 0) {
        nHeight = height_;
    }
    const bool masked = mask != NoColor;
    // Only the low 24 bits are compared, so the alpha byte of a surface pixel does not prevent a
    // match.
    const QRgb key = masked ? rgbOf(mask) & 0xFFFFFFu : 0;
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            const int sx = xSrc + x + origin_.x();
            const int sy = ySrc + y + origin_.y();
            if (!inside(sx, sy)) {
                continue;
            }
            const QRgb px = surface_->pixel(sx, sy);
            if (masked && (px & 0xFFFFFFu) == key) {
                continue;
            }
            dest.putDevice(xDest + x + dest.origin_.x(), yDest + y + dest.origin_.y(), px);
        }
    }
}

void MemDC::paintPicture(const ControlPicture& picture, int xDest, int yDest, int nWidth,
                         int nHeight, int xSrc, int ySrc, OleColor mask)
{
    if (!picture.hasImage()) {
        return;
    }
    const QSize size = picture.size();
    if (!isCreated()) {
        init(size.width(), size.height());
    }
    if (nWidth == 0) {
        nWidth = size.width();
    }
    if (nHeight == 0) {
        nHeight = size.height();
    }
    // Converted to ARGB32 so that pixel() gives non-premultiplied alpha for the mixing below;
    // whether to mix at all is decided from the original image.
    const QImage src = picture.image().convertToFormat(QImage::Format_ARGB32);
    const bool alpha = picture.image().hasAlphaChannel();
    const bool masked = mask != NoColor;
    const QRgb key = masked ? rgbOf(mask) & 0xFFFFFFu : 0;
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            const int sx = xSrc + x;
            const int sy = ySrc + y;
            if (sx < 0 || sy < 0 || sx >= src.width() || sy >= src.height()) {
                continue;
            }
            const QRgb px = src.pixel(sx, sy);
            if (masked && (px & 0xFFFFFFu) == key) {
                continue;
            }
            const int dx = xDest + x + origin_.x();
            const int dy = yDest + y + origin_.y();
            if (!inside(dx, dy)) {
                continue;
            }
            if (alpha && qAlpha(px) < 255) {
                const int a = qAlpha(px);
                if (a == 0) {
                    continue;
                }
                const QRgb under = surface_->pixel(dx, dy);
                // A rounded mix of the source over the destination by alpha: at a = 128, source
                // 255 over 0 gives (255 * 128 + 127) / 255 = 128.
                const auto mix = [a](int s, int d) { return (s * a + d * (255 - a) + 127) / 255; };
                putDevice(dx, dy, qRgb(mix(qRed(px), qRed(under)), mix(qGreen(px), qGreen(under)),
                                       mix(qBlue(px), qBlue(under))));
            } else {
                // Pixels of pictures without alpha, and fully opaque pixels, are copied with alpha
                // forced to 255.
                putDevice(dx, dy, px | 0xFF000000u);
            }
        }
    }
}

OleColor MemDC::translateColor(OleColor color)
{
    return color == NoColor ? NoColor : resolveOleColor(color);
}

} // namespace velloran
