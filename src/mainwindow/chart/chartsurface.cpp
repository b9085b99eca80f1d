/*
 * Implements a drawing surface in the manner of a classic picture box: an optional border, an
 * inner area measured in twips, and a persistent QImage. Drawing calls write into the image, and
 * paintEvent copies it onto the widget. ensureImage keeps the image at the inner size, keeping
 * existing content and emitting Resize whenever the size changes; move, resizeEvent and the
 * drawing calls all go through it. Line coordinates arrive in twips, are rounded to pixels, and
 * are clipped only when far outside. Text uses the selected logical font with optional rotation.
 */
#include "mainwindow/chart/chartsurface.h"

#include "mainwindow/chart/chartmath.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace strevant::mainwindow {

using platform::OleColor;
using platform::toQColor;

namespace {

constexpr OleColor ButtonFace = platform::SystemColorFlag | 15;
constexpr OleColor WindowText = platform::SystemColorFlag | 8;
constexpr double TwipsPerPixel = platform::TwipsPerPixel;

// The classic dash-dot-dot pattern of a one-pixel pen, in pixels.
const QVector<qreal> DashDotDotPattern = {9, 3, 3, 3, 3, 3};

// Lines far outside the image are cut to this margin before they are turned
// into integer pixels, so that their slope stays as it is.
constexpr double ClipMargin = 64;

// Cuts the segment to the rectangle; false when nothing of it lies inside.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double left, double top,
                 double right, double bottom)
{
    // Liang–Barsky parametrisation: the segment is x1 + t·dx for t in [0, 1], and each of the four
    // edges narrows that range.
    double t0 = 0;
    double t1 = 1;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to an edge is rejected only when it lies wholly outside that edge;
        // otherwise that edge places no limit on t.
        if (p[i] == 0) {
            if (q[i] < 0) {
                return false;
            }
            continue;
        }
        const double r = q[i] / p[i];
        // A negative p means the segment enters through that edge, which raises the lower bound; a
        // positive p means it leaves, which lowers the upper bound.
        if (p[i] < 0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        if (t0 > t1) {
            return false;
        }
    }
    // The start is saved first, because x1 and y1 are overwritten before x2 and y2 are computed
    // from it.
    const double ox = x1;
    const double oy = y1;
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
    return true;
}

QPen onePixelPen(OleColor colour, bool dashed)
{
    QPen pen(toQColor(colour));
    pen.setWidth(1);
    // A cosmetic pen stays one pixel wide under any painter transform.
    pen.setCosmetic(true);
    // A flat cap leaves out the end pixel, as the classic LineTo does.
    pen.setCapStyle(Qt::FlatCap);
    if (dashed) {
        pen.setDashPattern(DashDotDotPattern);
    }
    return pen;
}

} // namespace

ChartSurface::ChartSurface(Border border, QWidget* parent)
    : QWidget(parent), border_(border), backColor_(ButtonFace), foreColor_(WindowText)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setControlFont(platform::ControlFont{});
}

QSize ChartSurface::innerPixels() const
{
    // The border is taken off both sides; the max keeps a tiny widget at zero inner size.
    const int b = 2 * borderPixels();
    return {std::max(0, width() - b), std::max(0, height() - b)};
}

void ChartSurface::move(double left, double top, double width, double height)
{
    setGeometry(platform::twipsToPixels(left), platform::twipsToPixels(top),
                std::max(0, platform::twipsToPixels(width)), std::max(0, platform::twipsToPixels(height)));
    // ensureImage returns at once when the size already matches, so calling it both here and from
    // resizeEvent rebuilds the image only once.
    ensureImage();
}

double ChartSurface::Left() const
{
    return platform::pixelsToTwips(x());
}

double ChartSurface::Top() const
{
    return platform::pixelsToTwips(y());
}

double ChartSurface::Width() const
{
    return platform::pixelsToTwips(width());
}

double ChartSurface::Height() const
{
    return platform::pixelsToTwips(height());
}

double ChartSurface::ScaleWidth() const
{
    return platform::pixelsToTwips(innerPixels().width());
}

double ChartSurface::ScaleHeight() const
{
    return platform::pixelsToTwips(innerPixels().height());
}

QFont ChartSurface::pixelFont(const platform::ControlFont& font)
{
    QFont f = font.toQFont();
    const double size = font.size > 0 ? font.size : 8.25;
    // size * 20 converts points to twips, and dividing by TwipsPerPixel gives pixels. A
    // non-positive size falls back to 8.25 pt, which is 165 twips.
    f.setPixelSize(std::max(1, nearestPixel(size * 20 / TwipsPerPixel)));
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

void ChartSurface::setControlFont(const platform::ControlFont& font)
{
    font_ = font;
    // Setting a control font also resets the selection to it with no escapement, dropping any font
    // put in through SelectObject.
    selected_ = {pixelFont(font_), 0};
}

void ChartSurface::setFontBold(bool bold)
{
    platform::ControlFont f = font_;
    f.setBold(bold);
    setControlFont(f);
}

ChartSurface::LogicalFont ChartSurface::SelectObject(const LogicalFont& font)
{
    // Returns the previous selection so the caller can put it back after drawing.
    return std::exchange(selected_, font);
}

void ChartSurface::Cls()
{
    ensureImage();
    image_.fill(toQColor(backColor_));
    // The current position is reset too, so a following Print starts at the top left.
    CurrentX = 0;
    CurrentY = 0;
    update();
}

void ChartSurface::drawPixelLines(const QVector<QLine>& lines, OleColor colour, bool dashed)
{
    if (lines.isEmpty() || image_.isNull()) {
        return;
    }
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(onePixelPen(colour, dashed));
    if (dashed) {
        // Each line starts its own pattern.
        for (const QLine& l : lines) {
            p.drawLine(l);
        }
    } else {
        p.drawLines(lines);
    }
    p.end();
    update();
}

void ChartSurface::Line(double x1, double y1, double x2, double y2, OleColor colour)
{
    Lines({QLineF(x1, y1, x2, y2)}, colour);
}

void ChartSurface::Lines(const QVector<QLineF>& twips, OleColor colour)
{
    // The image size bounds the clipping rectangle, so it must be current before the loop.
    ensureImage();
    const double w = image_.width();
    const double h = image_.height();
    QVector<QLine> pixels;
    pixels.reserve(twips.size());
    for (const QLineF& l : twips) {
        double ax = l.x1() / TwipsPerPixel;
        double ay = l.y1() / TwipsPerPixel;
        double bx = l.x2() / TwipsPerPixel;
        double by = l.y2() / TwipsPerPixel;
        const QPoint a(nearestPixel(ax), nearestPixel(ay));
        const QPoint b(nearestPixel(bx), nearestPixel(by));
        // Segments whose ends round to the same pixel are dropped as zero-length lines.
        if (a == b) {
            continue;
        }
        // Ordinary coordinates are used as rounded. Only when an endpoint reaches 1e5 pixels is
        // the segment clipped, to the image plus a 64-pixel margin, so the visible part keeps its
        // slope.
        const bool inside = std::fabs(ax) < 1e5 && std::fabs(ay) < 1e5 && std::fabs(bx) < 1e5
                            && std::fabs(by) < 1e5;
        if (inside) {
            pixels.append(QLine(a, b));
            continue;
        }
        if (!clipSegment(ax, ay, bx, by, -ClipMargin, -ClipMargin, w + ClipMargin, h + ClipMargin)) {
            continue;
        }
        const QPoint ca(nearestPixel(ax), nearestPixel(ay));
        const QPoint cb(nearestPixel(bx), nearestPixel(by));
        // The clipped ends can round to one pixel again, so the check is repeated.
        if (ca != cb) {
            pixels.append(QLine(ca, cb));
        }
    }
    drawPixelLines(pixels, colour, drawStyle_ == DrawStyle::DashDotDot);
}

void ChartSurface::Circle(double x, double y, double radius, OleColor colour)
{
    ensureImage();
    if (image_.isNull()) {
        return;
    }
    const double cx = x / TwipsPerPixel;
    const double cy = y / TwipsPerPixel;
    const double r = std::fabs(radius) / TwipsPerPixel;
    // Centres a million pixels or more away are skipped.
    if (std::fabs(cx) > 1e6 || std::fabs(cy) > 1e6) {
        return;
    }
    // The radius rounds to at least one pixel, so a zero radius still draws a small circle.
    const int rp = std::max(1, nearestPixel(r));
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(onePixelPen(colour, false));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(nearestPixel(cx), nearestPixel(cy)), rp, rp);
    p.end();
    update();
}

void ChartSurface::drawText(QPoint at, const QString& text)
{
    ensureImage();
    if (text.isEmpty() || image_.isNull()) {
        return;
    }
    QPainter p(&image_);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(selected_.font);
    p.setPen(toQColor(foreColor_));
    p.translate(at);
    if (selected_.escapement != 0) {
        // Escapement is in tenths of a degree, and Qt's positive angle turns clockwise on screen,
        // hence the negation. For example, 900 becomes -90°, and the text reads upward.
        p.rotate(-selected_.escapement / 10.0);
    }
    platform::gdiText(p, 0, 0, text);
    p.end();
    update();
}

void ChartSurface::TextOut(int x, int y, const QString& text)
{
    drawText(QPoint(x, y), text);
}

void ChartSurface::Print(const QString& text)
{
    // Print draws at the current position converted from twips; it does not move CurrentX or
    // CurrentY.
    drawText(QPoint(platform::twipsToPixels(CurrentX), platform::twipsToPixels(CurrentY)), text);
}

OleColor ChartSurface::pixel(int x, int y) const
{
    // Coordinates outside the image read as colour 0.
    if (!image_.valid(x, y)) {
        return 0;
    }
    return platform::fromQColor(QColor(image_.pixel(x, y)));
}

void ChartSurface::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    const int b = borderPixels();
    if (b > 0) {
        // Sunken edge: shadow and dark shadow outside, light and highlight
        // inside on the lower right.
        const QRect r = rect();
        p.setPen(toQColor(platform::SystemColorFlag | 16));
        p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
        p.setPen(toQColor(platform::SystemColorFlag | 20));
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.setPen(toQColor(platform::SystemColorFlag | 21));
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 2, r.top() + 1);
        p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 2);
        p.setPen(toQColor(platform::SystemColorFlag | 22));
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    }
    // The image is drawn inside the border, at offset b on both axes.
    p.drawImage(b, b, image_);
}

void ChartSurface::ensureImage()
{
    const QSize inner = innerPixels();
    // An unchanged size neither reallocates nor emits, so frequent calls cost little.
    if (inner == image_.size()) {
        return;
    }
    // The persistent picture keeps what it holds at its top left; new room
    // takes the back colour.
    QImage next(inner, QImage::Format_RGB32);
    next.fill(toQColor(backColor_));
    // drawImage stops at the edges of the new image, so shrinking crops the right and bottom.
    if (!image_.isNull() && !next.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
    // Resize is emitted only after the new image is in place, so handlers can redraw into it.
    Q_EMIT Resize();
}

void ChartSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ensureImage();
}

} // namespace strevant::mainwindow
