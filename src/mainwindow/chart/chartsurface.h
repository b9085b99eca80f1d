#pragma once

#include "platform/controlhost.h"
#include "platform/screenunits.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QString>
#include <QVector>
#include <QWidget>

class QPaintEvent;
class QResizeEvent;

namespace strevant::mainwindow {

// A picture box that keeps what is drawn on it in a persistent image: the
// axis-text box and the plot area of the chart. Drawing works in twips (15 to
// a pixel) with the origin at the top left of the inner area; twips become
// pixels rounded to the nearest, halves to even. Lines are one pixel wide,
// without antialiasing; the dash-dot-dot style draws the classic pattern.
// Texts go to pixel positions with their top-left corner there and nothing
// filled behind them. The image is what prints and exports copy.
class ChartSurface : public QWidget {
    Q_OBJECT
public:
    // None: inner size equals outer size. FixedSingle: the classic sunken
    // border of two pixels on each side, so Width - ScaleWidth is 60 twips.
    enum class Border { None, FixedSingle };
    enum class DrawStyle { Solid, DashDotDot };

    // A GDI logical font: the font and its escapement in tenths of a degree
    // counter-clockwise.
    struct LogicalFont {
        QFont font;
        int escapement = 0;
    };

    explicit ChartSurface(Border border, QWidget* parent = nullptr);

    static constexpr int BorderPixels = 2;

    // Place and size in twips (relative to the parent), outer and inner.
    using QWidget::move;
    void move(double left, double top, double width, double height);
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    double ScaleWidth() const;
    double ScaleHeight() const;

    platform::OleColor BackColor() const { return backColor_; }
    // Takes effect at the next Cls, as the classic persistent picture does.
    void setBackColor(platform::OleColor colour) { backColor_ = colour; }
    platform::OleColor ForeColor() const { return foreColor_; }
    void setForeColor(platform::OleColor colour) { foreColor_ = colour; }
    DrawStyle drawStyle() const { return drawStyle_; }
    void setDrawStyle(DrawStyle style) { drawStyle_ = style; }

    // The box's font ("MS Sans Serif" 8.25 unless set), drawn at 15 twips per
    // pixel; setting it also selects it for text output.
    const platform::ControlFont& controlFont() const { return font_; }
    void setControlFont(const platform::ControlFont& font);
    bool FontBold() const { return font_.bold(); }
    void setFontBold(bool bold);

    // The font the text output uses now; SelectObject puts another one in
    // its place and returns the one it replaced.
    const LogicalFont& selectedFont() const { return selected_; }
    LogicalFont SelectObject(const LogicalFont& font);
    // The pixel font of a control font at 15 twips per pixel.
    static QFont pixelFont(const platform::ControlFont& font);

    double CurrentX = 0;
    double CurrentY = 0;

    // Fills the image with the back colour; the current position goes to 0.
    void Cls();
    // A line between two points in twips, in the current draw style, leaving
    // out its end pixel; equal end pixels draw nothing.
    void Line(double x1, double y1, double x2, double y2, platform::OleColor colour);
    // Many solid lines in one colour (the same rule per line).
    void Lines(const QVector<QLineF>& twips, platform::OleColor colour);
    // The outline of a circle, centre and radius in twips.
    void Circle(double x, double y, double radius, platform::OleColor colour);
    // Text at a pixel position in the fore colour and the selected font.
    void TextOut(int x, int y, const QString& text);
    // Text at the current position (twips) in the same way.
    void Print(const QString& text);

    // The picture; a size change since the last drawing shows from the next
    // drawing on.
    const QImage& Image() const { return image_; }
    // Colour of one pixel of the image (inner coordinates).
    platform::OleColor pixel(int x, int y) const;

Q_SIGNALS:
    // The size has changed (the classic Resize event); raised when the
    // picture follows the new size.
    void Resize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int borderPixels() const { return border_ == Border::FixedSingle ? BorderPixels : 0; }
    QSize innerPixels() const;
    // Brings the picture to the inner size (the widget may be resized while
    // hidden, when no resize event arrives).
    void ensureImage();
    void drawPixelLines(const QVector<QLine>& lines, platform::OleColor colour, bool dashed);
    void drawText(QPoint at, const QString& text);

    Border border_;
    QImage image_;
    platform::OleColor backColor_;
    platform::OleColor foreColor_;
    DrawStyle drawStyle_ = DrawStyle::Solid;
    platform::ControlFont font_;
    LogicalFont selected_;
};

} // namespace strevant::mainwindow
