#pragma once

// Small controls laid over the chart's plot area PicPaint: solid bars and
// lines, labels, and the placing of them in twips inside the plot area's
// inner (client) area.

#include "platform/screenunits.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class QPaintEvent;

namespace strevant::mainwindow {

class ChartSurface;

// Pixel offset of the inner area of a surface from its outer top-left corner.
QPoint innerOrigin(const ChartSurface& surface);

// A rectangle filled with one colour (the markers' bars, the cross-hair).
class SolidBlock : public QWidget {
public:
    SolidBlock(platform::OleColor colour, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::OleColor colour_;
};

// A label over the plot area, sized to its text. A background colour of
// TransparentLabel leaves the plot area visible behind the text.
inline constexpr platform::OleColor TransparentLabel = 0xFFFFFFFFu;
QLabel* makeOverlayLabel(QWidget* parent, const char* name, const QString& text, platform::OleColor back);
// Sets the text and sizes the label to it.
void setOverlayText(QLabel& label, const QString& text);

// Moves a control of the plot area to a place in twips of the inner area.
void placeInTwips(QWidget& control, const ChartSurface& surface, double left, double top, double width,
                  double height);

} // namespace strevant::mainwindow
