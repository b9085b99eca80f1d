/*
 * A picture-box button of the main window's tool strip: it paints a background colour with an
 * image at its top-left corner, and reports left clicks and hover changes through the Click and
 * MouseMove signals carrying its index. Its image comes from showPicture, which falls back to a
 * picture drawn here in code (a glyph above a caption) when the given image is null. pictureFile
 * names the image files in a folder and readPicture loads one, giving a null image when the file
 * is missing. The widget does not swap hover pictures itself: moved only signals, and hover_
 * changes only when showPicture is called.
 */
#include "mainwindow/toolstrip.h"

#include "platform/controlhost.h"

#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <numbers>

namespace strevant::mainwindow {

namespace {

// Size of a built-in picture in pixels; it is drawn unscaled at the corner, so a widget of another
// size shows a margin or crops it.
constexpr int PictureWidth = 73;
constexpr int PictureHeight = 81;

// The built-in captions of the pictures.
const std::array<const char*, ToolStripButton::ButtonCount> BuiltInCaptions = {
    "开始", "停止", "保存", "试样", "标准", "打开", "向导", "归零", "关闭"};

// Every glyph is built from the box centre c and width s, so the shapes scale with the box;
// indexes 0 to 7 pick a glyph and any other index, 8 included, draws the cross.
void drawGlyph(QPainter& p, int index, const QRectF& box)
{
    const QPointF c = box.center();
    const double s = box.width();
    QPen outline(QColor(40, 40, 60), 2);
    outline.setJoinStyle(Qt::RoundJoin);
    p.setPen(outline);
    switch (index) {
    case 0: // start
        p.setBrush(QColor(46, 160, 67));
        // With the 37-pixel box from builtInPicture the base sits 11.1 left of centre, 14.06 above
        // and below, and the tip 14.06 right of centre.
        p.drawPolygon(QPolygonF({QPointF(c.x() - s * 0.3, c.y() - s * 0.38), QPointF(c.x() - s * 0.3, c.y() + s * 0.38),
                                 QPointF(c.x() + s * 0.38, c.y())}));
        break;
    case 1: // stop
        p.setBrush(QColor(210, 45, 45));
        p.drawRoundedRect(QRectF(c.x() - s * 0.34, c.y() - s * 0.34, s * 0.68, s * 0.68), 4, 4);
        break;
    case 2: { // save: a disk
        const QRectF body(c.x() - s * 0.38, c.y() - s * 0.38, s * 0.76, s * 0.76);
        p.setBrush(QColor(52, 101, 164));
        p.drawRoundedRect(body, 3, 3);
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(QRectF(body.left() + s * 0.14, body.top(), s * 0.44, s * 0.26));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(body.left() + s * 0.1, body.center().y() + s * 0.02, s * 0.56, s * 0.3));
        break;
    }
    case 3: { // specimen: a dog-bone
        QPainterPath path;
        // For s = 37: w is about 31.1, h 18.5, grip 8.1 and neck 7.8; the fixed 5 pixels make the
        // slope from each grip into the neck.
        const double w = s * 0.84, h = s * 0.5, grip = s * 0.22, neck = h * 0.42;
        const double x0 = c.x() - w / 2, y0 = c.y() - h / 2;
        path.moveTo(x0, y0);
        path.lineTo(x0 + grip, y0);
        path.lineTo(x0 + grip + 5, c.y() - neck / 2);
        path.lineTo(x0 + w - grip - 5, c.y() - neck / 2);
        path.lineTo(x0 + w - grip, y0);
        path.lineTo(x0 + w, y0);
        path.lineTo(x0 + w, y0 + h);
        path.lineTo(x0 + w - grip, y0 + h);
        path.lineTo(x0 + w - grip - 5, c.y() + neck / 2);
        path.lineTo(x0 + grip + 5, c.y() + neck / 2);
        path.lineTo(x0 + grip, y0 + h);
        path.lineTo(x0, y0 + h);
        path.closeSubpath();
        p.setBrush(QColor(160, 170, 185));
        p.drawPath(path);
        break;
    }
    case 4: { // standard: a ruled page
        const QRectF page(c.x() - s * 0.3, c.y() - s * 0.4, s * 0.6, s * 0.8);
        p.setBrush(Qt::white);
        p.drawRect(page);
        p.setPen(QPen(QColor(52, 101, 164), 2));
        for (int i = 0; i < 4; ++i) {
            const double y = page.top() + s * 0.16 + i * s * 0.15;
            p.drawLine(QPointF(page.left() + s * 0.1, y), QPointF(page.right() - s * 0.1, y));
        }
        break;
    }
    case 5: // open: a folder
        p.setBrush(QColor(230, 180, 60));
        p.drawPolygon(QPolygonF({QPointF(c.x() - s * 0.4, c.y() - s * 0.28), QPointF(c.x() - s * 0.12, c.y() - s * 0.28),
                                 QPointF(c.x() - s * 0.04, c.y() - s * 0.18), QPointF(c.x() + s * 0.4, c.y() - s * 0.18),
                                 QPointF(c.x() + s * 0.4, c.y() + s * 0.32), QPointF(c.x() - s * 0.4, c.y() + s * 0.32)}));
        break;
    case 6: { // wizard: a wand with a star
        p.setPen(QPen(QColor(80, 60, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() - s * 0.32, c.y() + s * 0.32), QPointF(c.x() + s * 0.12, c.y() - s * 0.12));
        p.setPen(outline);
        p.setBrush(QColor(250, 200, 40));
        QPolygonF star;
        // Ten points alternate outer radius 0.2·s and inner 0.09·s in 36° steps from straight up
        // (−π/2), giving a five-pointed star centred 0.2·s right of and above the box centre.
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2 == 0) ? s * 0.2 : s * 0.09;
            const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            star << QPointF(c.x() + s * 0.2 + r * std::cos(a), c.y() - s * 0.2 + r * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case 7: // zero: a nought on a base line
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(52, 101, 164), 4));
        p.drawEllipse(QRectF(c.x() - s * 0.22, c.y() - s * 0.34, s * 0.44, s * 0.68));
        p.setPen(QPen(QColor(46, 160, 67), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() - s * 0.4, c.y() + s * 0.4), QPointF(c.x() + s * 0.4, c.y() + s * 0.4));
        break;
    default: // close: a cross
        p.setPen(QPen(QColor(190, 40, 40), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() - s * 0.28, c.y() - s * 0.28), QPointF(c.x() + s * 0.28, c.y() + s * 0.28));
        p.drawLine(QPointF(c.x() + s * 0.28, c.y() - s * 0.28), QPointF(c.x() - s * 0.28, c.y() + s * 0.28));
        break;
    }
}

} // namespace

ToolStripButton::ToolStripButton(int index, QWidget* parent)
    : QWidget(parent), index_(index), backColor_(platform::rgb(0xFF, 0xC0, 0xC0))
{
    // The object name picFun(index) gives each button a name derived from its index; the built-in
    // picture is set so something shows before any file is read.
    setObjectName(QStringLiteral("picFun(%1)").arg(index));
    setMouseTracking(true);
    resize(platform::twipsToPixels(WidthTwips), platform::twipsToPixels(HeightTwips));
    shown_ = builtInPicture(index, false);
}

QString ToolStripButton::pictureFile(const QString& imageFolder, int index, bool hover)
{
    // Files are numbered from 1, two per button: index 0 gives 1.bmp and 2.bmp for hover, index 3
    // gives 7.bmp and 8.bmp. imageFolder is joined as is, so it must end with a separator.
    return imageFolder + QString::number(2 * index + (hover ? 2 : 1)) + QStringLiteral(".bmp");
}

QImage ToolStripButton::readPicture(const QString& file)
{
    QString path = file;
    // Backslashes become slashes so stored Windows-style paths still resolve.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A missing file gives a null image, which showPicture replaces with the built-in picture; a
    // file the reader cannot decode also gives a null image.
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    QImageReader reader(path);
    return reader.read();
}

QImage ToolStripButton::builtInPicture(int index, bool hover)
{
    // Format_RGB32 has no alpha, so the fill colour is the whole background of the picture.
    QImage img(PictureWidth, PictureHeight, QImage::Format_RGB32);
    img.fill(hover ? QColor(255, 236, 190) : QColor(236, 240, 246));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (hover) {
        p.setPen(QPen(QColor(230, 160, 40), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0.5, 0.5, PictureWidth - 1, PictureHeight - 1), 4, 4);
    }
    // The 37×37 glyph box starts at x 18, which centres it across 73 pixels ((73 − 37) / 2 = 18),
    // and ends at y 45, leaving the rows from 52 down for the caption.
    drawGlyph(p, index, QRectF(18, 8, 37, 37));
    QFont font(platform::hostFontFamily(QStringLiteral("宋体")));
    // A pixel size rather than a point size keeps the caption the same height in pixels whatever
    // the screen density.
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(30, 30, 50));
    // An index outside 0 to ButtonCount − 1 gets an empty caption instead of reading past the
    // array.
    const auto caption = index >= 0 && index < ButtonCount ? BuiltInCaptions[std::size_t(index)] : "";
    p.drawText(QRect(0, 52, PictureWidth, 24), Qt::AlignCenter, QString::fromUtf8(caption));
    return img;
}

void ToolStripButton::showPicture(const QImage& image, bool hover)
{
    hover_ = hover;
    // A null image selects the built-in picture for the same hover state, so a missing file still
    // leaves a visible button.
    shown_ = image.isNull() ? builtInPicture(index_, hover) : image;
    update();
}

void ToolStripButton::setBackColor(platform::OleColor colour)
{
    backColor_ = colour;
    update();
}

void ToolStripButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background is filled first, so any area the image does not cover shows backColor_.
    p.fillRect(rect(), platform::toQColor(backColor_));
    // A picture box shows its picture at its top-left corner, unscaled.
    p.drawImage(0, 0, shown_);
}

void ToolStripButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Only the left button arms a click; pressed_ pairs this press with the matching release.
        pressed_ = true;
    }
}

void ToolStripButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    pressed_ = false;
    // Click fires only when the release is inside the widget, so dragging off the button before
    // releasing cancels it.
    if (rect().contains(event->position().toPoint())) {
        Q_EMIT Click(index_);
    }
}

void ToolStripButton::mouseMoveEvent(QMouseEvent* event)
{
    moved(rect().contains(event->position().toPoint()));
}

void ToolStripButton::leaveEvent(QEvent*)
{
    // Leaving counts as outside, so the receiver hears of it even when no move event inside the
    // widget reported the exit.
    moved(false);
}

void ToolStripButton::moved(bool inside)
{
    // hover_ is updated only by showPicture, so until the receiver answers with a picture the
    // signal repeats on each mouse move.
    if (inside != hover_) {
        Q_EMIT MouseMove(index_, inside);
    }
}

} // namespace strevant::mainwindow
