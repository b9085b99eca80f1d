#pragma once

// Pixel checks for the controls' offscreen paints.

#include "platform/controlhost.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <ostream>

inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << " " << r.width() << "x" << r.height() << ")";
}

inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "rgb(" << c.red() << ", " << c.green() << ", " << c.blue() << ")";
}

namespace kivaro::test {

inline QImage snapshot(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QColor colorAt(const QImage& img, int x, int y)
{
    return QColor(img.pixel(x, y) & 0xFFFFFFu);
}

// Bounding box of the pixels of one colour inside an area (whole image when
// the area is empty); an empty rectangle when there are none.
inline QRect inkBox(const QImage& img, const QColor& color, QRect area = QRect())
{
    if (area.isEmpty()) {
        area = img.rect();
    }
    area &= img.rect();
    const QRgb want = color.rgb() & 0xFFFFFFu;
    int left = area.right() + 1;
    int top = area.bottom() + 1;
    int right = area.left() - 1;
    int bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((img.pixel(x, y) & 0xFFFFFFu) == want) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whether an area holds nothing but one colour.
inline bool allOf(const QImage& img, const QColor& color, const QRect& area)
{
    const QRgb want = color.rgb() & 0xFFFFFFu;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((img.pixel(x, y) & 0xFFFFFFu) != want) {
                return false;
            }
        }
    }
    return true;
}

// The ink box of a text drawn in a font with its top-left corner at (0, 0):
// the caption's ink box is this one moved by the caption's position.
inline QRect referenceInk(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    const int pad = 40;
    QImage img(metrics.horizontalAdvance(text) + 2 * pad, metrics.height() + 2 * pad,
               QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(QColor(0, 0, 0));
        strevant::platform::gdiText(p, pad, pad, text);
    }
    return inkBox(img, QColor(0, 0, 0)).translated(-pad, -pad);
}

// Int(n / 2) as the controls compute positions.
inline int halfDown(int n)
{
    return n >= 0 ? n / 2 : -((-n + 1) / 2);
}

} // namespace kivaro::test
