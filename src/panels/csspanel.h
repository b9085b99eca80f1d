#pragma once

#include "panels/kivaro_global.h"
#include "platform/controlhost.h"

#include <QString>
#include <QWidget>

class QPainter;

namespace kivaro {

// The 3-D panel: a flat rectangle in BackColor with an optional one-pixel
// bevel and an optional one-line caption (left, centred or right, centred
// vertically), drawn plain, with white 3-D copies, or embossed when disabled.
// It is also a container: child widgets are placed on it as usual.
//
// Property puts store the value, emit propertyChanged(name) and repaint
// before returning. The events of the classic control are signals; their
// arguments are values (the panel ignores what a handler would write back).
// Button codes: left 1, right 2, middle 4; Shift codes: Shift 1, Ctrl 2,
// Alt 4; X and Y are pixels relative to the panel.
class KIVARO_EXPORT CSSPanel : public QWidget {
    Q_OBJECT

public:
    using OleColor = strevant::platform::OleColor;
    using ControlFont = strevant::platform::ControlFont;
    using PropertyBag = strevant::platform::PropertyBag;

    static constexpr OleColor DefaultBackColor = 0x8000000Fu; // button face
    static constexpr OleColor DefaultForeColor = 0x80000012u; // button text
    static constexpr qint32 DefaultAlignment = 1;
    static constexpr qint32 DefaultBevelOuter = 1;
    static constexpr qint32 DefaultFont3D = 0;
    static QString defaultCaption() { return QStringLiteral("CSSPanel"); }

    // A new panel: centred caption "CSSPanel", sunken bevel, plain text, the
    // button-face background and button-text foreground, enabled.
    explicit CSSPanel(QWidget* parent = nullptr);

    OleColor BackColor() const { return backColor_; }
    void putBackColor(OleColor value);
    OleColor ForeColor() const { return foreColor_; }
    void putForeColor(OleColor value);
    // The panel's own enabled state (not that of its ancestors).
    bool Enabled() const;
    void putEnabled(bool value);
    ControlFont Font() const { return font_; }
    void putFont(const ControlFont& value);
    // 0 left, 1 centred, 2 right; other values put the caption at (1, 1).
    qint32 Alignment() const { return alignment_; }
    void putAlignment(qint32 value);
    // 0 none, 1 sunken, 2 raised; other values draw no bevel.
    qint32 BevelOuter() const { return bevelOuter_; }
    void putBevelOuter(qint32 value);
    // 0 plain, 1 white copy up-left, 2 white copy down-right, 3 both; other
    // values draw no caption on an enabled panel.
    qint32 Font3D() const { return font3D_; }
    void putFont3D(qint32 value);
    QString Caption() const { return caption_; }
    void putCaption(const QString& value);

    // Repaints at once.
    void Refresh();

    // A panel placed without saved state: the ambient font and the defaults.
    void initProperties(const ControlFont& ambientFont);
    // Applies the eight saved properties in order, without notices. A value
    // of the wrong type raises ControlError (source "Kivaro.CSSPanel:
    // ReadProperties"); the properties read before it stay applied.
    void readProperties(const PropertyBag& bag, const ControlFont& ambientFont);
    // Writes the eight properties in order, leaving out default values; the
    // default font is the ambient font last given to initProperties or
    // readProperties.
    void writeProperties(PropertyBag& bag) const;

Q_SIGNALS:
    void propertyChanged(const QString& name);

    void Click();
    void DblClick();
    void KeyDown(qint16 KeyCode, qint16 Shift);
    void KeyPress(qint16 KeyAscii);
    void KeyUp(qint16 KeyCode, qint16 Shift);
    void MouseDown(qint16 Button, qint16 Shift, float X, float Y);
    void MouseMove(qint16 Button, qint16 Shift, float X, float Y);
    void MouseUp(qint16 Button, qint16 Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void applyFont(const ControlFont& value);
    void changed(const QString& name);
    void paintFace(QPainter& painter) const;

    qint32 alignment_ = DefaultAlignment;
    qint32 bevelOuter_ = DefaultBevelOuter;
    qint32 font3D_ = DefaultFont3D;
    QString caption_ = defaultCaption();

    OleColor backColor_ = DefaultBackColor;
    OleColor foreColor_ = DefaultForeColor;
    ControlFont font_;
    ControlFont ambientFont_;
    bool clickArmed_ = false;
};

} // namespace kivaro
