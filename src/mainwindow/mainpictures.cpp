/*
 * Draws the main window's small pictures in code with QPainter instead of loading image files.
 * Each helper paints antialiased shapes on a transparent premultiplied-ARGB canvas. imgListRe maps
 * a string key and mainPicture maps an enum value to one of these helpers and converts the result
 * to a QPixmap. Every call draws the picture afresh; nothing is cached.
 */
#include "mainwindow/mainpictures.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

namespace strevant::mainwindow {

namespace {

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the fill is needed for the undrawn parts to stay
    // see-through.
    img.fill(Qt::transparent);
    return img;
}

// A testing machine: base, two columns, a crosshead and a specimen.
QImage machine(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The machine is laid out on a 32-unit grid and then scaled. For size 40, s is 1.25 and the
    // 26-unit base becomes 32.5 pixels wide.
    const double s = size / 32.0;
    p.scale(s, s);
    p.setPen(QPen(QColor(30, 40, 60), 1));
    p.setBrush(QColor(90, 110, 140));
    p.drawRect(QRectF(3, 26, 26, 4));  // base
    p.drawRect(QRectF(5, 4, 3, 22));   // columns
    p.drawRect(QRectF(24, 4, 3, 22));
    // The column rectangles are drawn before the crosshead and specimen, so those later shapes
    // paint over them where they overlap.
    p.setBrush(QColor(230, 120, 40));
    p.drawRect(QRectF(5, 11, 22, 4));  // crosshead
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(14, 15, 4, 11)); // specimen
    p.setBrush(QColor(90, 110, 140));
    p.drawRect(QRectF(3, 2, 26, 3));   // top beam
    return img;
}

QImage linkPicture(bool bright)
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Two opposite arrows on a 24×24 canvas; bright swaps which arrow gets the light green and
    // which the dark, so alternating the two states makes them trade colours.
    const QColor on = bright ? QColor(80, 230, 90) : QColor(30, 110, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(on);
    p.drawPolygon(QPolygonF({QPointF(2, 8), QPointF(16, 8), QPointF(16, 4), QPointF(22, 10), QPointF(16, 16),
                             QPointF(16, 12), QPointF(2, 12)}));
    p.setBrush(bright ? QColor(30, 110, 40) : QColor(80, 230, 90));
    p.drawPolygon(QPolygonF({QPointF(22, 16), QPointF(8, 16), QPointF(8, 12), QPointF(2, 18), QPointF(8, 24),
                             QPointF(8, 20), QPointF(22, 20)}));
    return img;
}

QImage tag()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 60), 1));
    p.setBrush(QColor(250, 210, 80));
    p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(14, 3), QPointF(21, 3), QPointF(21, 10), QPointF(10, 21)}));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(17, 7), 1.8, 1.8);
    return img;
}

QImage book()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 60), 1));
    p.setBrush(QColor(70, 130, 200));
    p.drawRect(QRectF(4, 3, 16, 18));
    p.setPen(QPen(Qt::white, 1.5));
    // Three white lines at y 8, 12 and 16 across the cover.
    for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(7, 8 + i * 4), QPointF(17, 8 + i * 4));
    }
    return img;
}

QImage specimen()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 60), 1));
    p.setBrush(QColor(200, 205, 215));
    p.drawPolygon(QPolygonF({QPointF(2, 7), QPointF(8, 7), QPointF(10, 10), QPointF(14, 10), QPointF(16, 7),
                             QPointF(22, 7), QPointF(22, 17), QPointF(16, 17), QPointF(14, 14), QPointF(10, 14),
                             QPointF(8, 17), QPointF(2, 17)}));
    return img;
}

// A 16×16 rounded square in the given colour with a white check stroke; only the fill differs
// between the "result" and "Split" icons.
QImage listIcon(QColor colour)
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 60), 1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawLine(QPointF(5, 8), QPointF(7, 10.5));
    p.drawLine(QPointF(7, 10.5), QPointF(11, 5));
    return img;
}

} // namespace

QPixmap imgListRe(const QString& key)
{
    if (key == QLatin1String("result")) {
        return QPixmap::fromImage(listIcon(QColor(46, 160, 67)));
    }
    if (key == QLatin1String("Split")) {
        return QPixmap::fromImage(listIcon(QColor(120, 130, 140)));
    }
    if (key == QLatin1String("lt")) {
        return QPixmap::fromImage(linkPicture(true));
    }
    // Any other key, including an empty one, yields a null pixmap.
    return {};
}

QPixmap mainPicture(MainPicture picture)
{
    switch (picture) {
    case MainPicture::WindowIcon:
        return QPixmap::fromImage(machine(32));
    // WindowIcon and Image1 are the same 32-pixel machine; Image2 is the same drawing at 40
    // pixels.
    case MainPicture::Image1:
        return QPixmap::fromImage(machine(32));
    case MainPicture::Image2:
        return QPixmap::fromImage(machine(40));
    case MainPicture::imgAbnormal:
        return QPixmap::fromImage(tag());
    case MainPicture::imgOpen:
        return QPixmap::fromImage(book());
    case MainPicture::imgClose:
        return QPixmap::fromImage(specimen());
    }
    // Reached only for a value outside the enumerators listed in the switch.
    return {};
}

} // namespace strevant::mainwindow
