#pragma once

#include "platform/screenunits.h"

#include <QImage>
#include <QString>
#include <QWidget>

class QEnterEvent;
class QMouseEvent;
class QPaintEvent;

namespace strevant::mainwindow {

// One picture box of the tool strip picFun(0..8): 1095 x 1215 twips, no
// border, showing its normal picture and, while the mouse is over it, its
// hover picture. The pictures are the built-in ones until files are loaded.
class ToolStripButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonCount = 9;
    static constexpr double WidthTwips = 1095;
    static constexpr double HeightTwips = 1215;

    ToolStripButton(int index, QWidget* parent = nullptr);

    int index() const { return index_; }

    // The file of a button's picture: ImageFolder, then 2k+1 (normal) or 2k+2
    // (under the mouse), then ".bmp".
    static QString pictureFile(const QString& imageFolder, int index, bool hover);
    // The built-in picture of a button: a pictogram over its caption.
    static QImage builtInPicture(int index, bool hover);

    // Reads a picture file; a null image when it cannot be read.
    static QImage readPicture(const QString& file);

    // Shows a picture (null: the built-in one) for the given mouse state.
    void showPicture(const QImage& image, bool hover);
    // The picture shown now and whether the mouse is over the button.
    const QImage& picture() const { return shown_; }
    bool hovering() const { return hover_; }

    platform::OleColor BackColor() const { return backColor_; }
    void setBackColor(platform::OleColor colour);

Q_SIGNALS:
    void Click(int index);
    // The mouse went over the button (inside) or away from it; raised once
    // per change.
    void MouseMove(int index, bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void moved(bool inside);

    int index_;
    QImage shown_;
    bool hover_ = false;
    bool pressed_ = false;
    platform::OleColor backColor_;
};

} // namespace strevant::mainwindow
