#pragma once

#include "panels/kivaro_global.h"
#include "platform/controlhost.h"

#include <QSize>
#include <QString>
#include <QWidget>

class QPainter;

namespace kivaro {

// A push button that paints its own face: an optional picture ImageLeft
// pixels from the left edge, centred vertically, and a one-line caption
// centred in the space right of it, in a classic 3-D frame with a normal,
// a focused and a pressed look. It raises Click for a mouse click, for Enter
// and for the release of Space.
//
// Events are signals whose arguments are references: connect them with a
// direct connection (the default within the GUI thread); the button reads
// the values back after the signal returns, so a KeyDown handler that sets
// KeyCode to 0 stops Enter's Click, and a MouseDown handler that sets Button
// to 0 stops the press. There is no DblClick event, and the second press of
// a double click neither presses the button nor raises MouseDown or Click.
// Button codes: left 1, right 2, middle 4; Shift codes: Shift 1, Ctrl 2,
// Alt 4; X and Y are pixels relative to the face.
class KIVARO_EXPORT CImageButton : public QWidget {
    Q_OBJECT

public:
    using OleColor = strevant::platform::OleColor;
    using ControlFont = strevant::platform::ControlFont;
    using ControlPicture = strevant::platform::ControlPicture;
    using PropertyBag = strevant::platform::PropertyBag;

    static constexpr OleColor DefaultBackColor = 0x8000000Fu; // button face
    static constexpr qint16 DefaultBackStyle = 1;
    static constexpr qint16 DefaultBorderStyle = 0;
    static constexpr OleColor DefaultTextColor = 0;
    static constexpr qint32 DefaultImageWidth = 16;
    static constexpr qint32 DefaultImageHeight = 16;
    static constexpr qint32 DefaultImageLeft = 10;
    static constexpr qint32 DefaultImageTop = 10;
    static QString defaultCaption() { return QStringLiteral("CImageButton"); }

    // A created button holds zero, empty and none until initProperties or
    // readProperties runs; the surface is opaque, borderless, enabled, on the
    // button face colour.
    explicit CImageButton(QWidget* parent = nullptr);

    // The extent of a button placed from the toolbox: 107 x 53 pixels.
    QSize sizeHint() const override;

    // BackColor, BackStyle and BorderStyle belong to the surface: their puts
    // store and notify but paint nothing; the surface repaints itself later,
    // as a window whose background changed does.
    OleColor BackColor() const { return backColor_; }
    void putBackColor(OleColor value);
    // 0 transparent, 1 opaque.
    qint16 BackStyle() const { return backStyle_; }
    void putBackStyle(qint16 value);
    // 0 none, 1 fixed single (a one-pixel frame around a smaller face).
    qint16 BorderStyle() const { return borderStyle_; }
    void putBorderStyle(qint16 value);

    // The button's own enabled state; a disabled button takes no input and
    // no focus and draws its caption embossed.
    bool Enabled() const;
    void putEnabled(bool value);
    ControlFont Font() const { return font_; }
    void putFont(const ControlFont& value);
    OleColor TextColor() const { return textColor_; }
    void putTextColor(OleColor value);
    QString Caption() const { return caption_; }
    void putCaption(const QString& value);
    // A negative value is ignored: nothing stored, no notice, no repaint.
    qint32 ImageLeft() const { return imageLeft_; }
    void putImageLeft(qint32 value);
    // Same rule; saved and returned, but the picture is always centred
    // vertically.
    qint32 ImageTop() const { return imageTop_; }
    void putImageTop(qint32 value);
    // Present on the face while its handle is non-zero; drawn at its natural
    // size.
    ControlPicture ButtonPicture() const { return buttonPicture_; }
    void putButtonPicture(const ControlPicture& value);

    // Widgets keep no device context between paints: always 0.
    qintptr hDC() const { return 0; }
    // The native window id. Asking for it makes the button a native window.
    WId hWnd();

    // Repaints at once.
    void Refresh();

    // A button placed without saved state: the ambient font and the defaults,
    // an empty ButtonPicture; no notices, no repaint.
    void initProperties(const ControlFont& ambientFont);
    // Applies the thirteen saved properties in order, ImageLeft and ImageTop
    // without the sign test; no notices, the focus and pressed state stay. A
    // value of the wrong type raises ControlError (source
    // "Kivaro.CImageButton:ReadProperties"); the properties read before it
    // stay applied.
    void readProperties(const PropertyBag& bag, const ControlFont& ambientFont);
    // Writes the thirteen properties in order, leaving out default values;
    // the default font is the ambient font last given to initProperties or
    // readProperties.
    void writeProperties(PropertyBag& bag) const;

Q_SIGNALS:
    void propertyChanged(const QString& name);

    void Click();
    void KeyDown(qint16& KeyCode, qint16& Shift);
    void KeyPress(qint16& KeyAscii);
    void KeyUp(qint16& KeyCode, qint16& Shift);
    void MouseDown(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseMove(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseUp(qint16& Button, qint16& Shift, float& X, float& Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    enum class Look { Normal, Focused, Pressed };

    QRect faceRect() const;
    void applyFont(const ControlFont& value);
    void notify(const QString& name);
    void paintFace(QPainter& painter, int w, int h) const;
    void paintBorder(QPainter& painter, Look look, int w, int h) const;

    bool hasFocus_ = false; // m_HasFocus
    qint32 pressed_ = 0;    // m_Pressed
    ControlPicture buttonPicture_; // also the picture the face shows
    qint32 imageLeft_ = 0;
    qint32 imageTop_ = 0;
    OleColor textColor_ = 0;
    QString caption_;
    qint32 imageWidth_ = 0;
    qint32 imageHeight_ = 0;

    OleColor backColor_ = DefaultBackColor;
    qint16 backStyle_ = DefaultBackStyle;
    qint16 borderStyle_ = DefaultBorderStyle;
    ControlPicture surfacePicture_; // the saved "Picture": drawn at (0, 0) under the face
    ControlFont font_;
    ControlFont ambientFont_;
    bool clickArmed_ = false;
};

} // namespace kivaro
