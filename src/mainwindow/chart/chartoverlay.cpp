/*
 * Creates and places small widgets over the chart surface. Positions are given in twips relative
 * to the surface's inner area. innerOrigin finds that area's pixel offset from the outer and inner
 * sizes, and placeInTwips adds the converted twips to it. SolidBlock paints one colour. Overlay
 * labels let mouse events pass through, size themselves to their text and start hidden.
 */
#include "mainwindow/chart/chartoverlay.h"

#include "mainwindow/chart/chartsurface.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace strevant::mainwindow {

QPoint innerOrigin(const ChartSurface& surface)
{
    const int innerWidth = platform::twipsToPixels(surface.ScaleWidth());
    const int innerHeight = platform::twipsToPixels(surface.ScaleHeight());
    // Half the outer-minus-inner difference is the border. Example: 204 outer and 200 inner pixels
    // give an offset of 2. The max keeps the offset non-negative.
    return {std::max(0, (surface.width() - innerWidth) / 2), std::max(0, (surface.height() - innerHeight) / 2)};
}

SolidBlock::SolidBlock(platform::OleColor colour, QWidget* parent) : QWidget(parent), colour_(colour)
{
    // An opaque paint event tells Qt that paintEvent covers the whole rectangle, so no background
    // is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SolidBlock::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.fillRect(rect(), platform::toQColor(colour_));
}

QLabel* makeOverlayLabel(QWidget* parent, const char* name, const QString& text, platform::OleColor back)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Pointer events go to the plot area behind it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (back != TransparentLabel) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, platform::toQColor(back));
        label->setPalette(pal);
        label->setAutoFillBackground(true);
    }
    // The label starts hidden until its owner shows it, and it already has its final size when
    // that happens.
    label->hide();
    setOverlayText(*label, text);
    return label;
}

void setOverlayText(QLabel& label, const QString& text)
{
    label.setText(text);
    label.adjustSize();
}

void placeInTwips(QWidget& control, const ChartSurface& surface, double left, double top, double width,
                  double height)
{
    const QPoint origin = innerOrigin(surface);
    // Width and height are held at one pixel or more, so a zero-size request still gives a valid
    // geometry.
    control.setGeometry(origin.x() + platform::twipsToPixels(left), origin.y() + platform::twipsToPixels(top),
                        std::max(1, platform::twipsToPixels(width)), std::max(1, platform::twipsToPixels(height)));
}

} // namespace strevant::mainwindow
