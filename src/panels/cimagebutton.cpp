/*
 * Implements an image button control: a widget that draws a caption, an optional button picture
 * and a bevelled border. It saves its properties to a property bag and raises mouse, key and click
 * events. Property setters store the value, emit propertyChanged with the property's name, and
 * update or repaint. paintEvent draws the optional black frame, the background and the surface
 * picture. paintFace then places the picture and caption, and paintBorder draws one of three looks
 * chosen from focus and pressed_. The input handlers keep hasFocus_, pressed_ and clickArmed_ in
 * step, so the look follows both mouse and keyboard.
 */
#include "panels/cimagebutton.h"

#include "panels/kivaro.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kivaro {

using namespace strevant::platform;

Q_LOGGING_CATEGORY(lcImageButton, "strevant.panels.imagebutton")

namespace {

const QColor White(255, 255, 255);
const QColor LightGrey(223, 223, 223);
const QColor Grey(128, 128, 128);
const QColor Black(0, 0, 0);

// Compared with virtualKeyCode results: Enter clicks on the press, Space on the release.
constexpr int KeyEnter = 13;
constexpr int KeySpace = 32;

// Int(n / 2): the largest integer not above the half.
qint64 halfDown(qint64 n)
{
    // Floor, not truncation: halfDown(-5) is -3 where -5 / 2 gives -2 in C++. This matters when
    // the caption is wider than the face.
    return static_cast<qint64>(std::floor(static_cast<double>(n) / 2.0));
}

bool fitsLong(qint64 v)
{
    // True when v fits a 32-bit signed integer, so the int casts in paintFace keep the value.
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

QString source(const char* member)
{
    // The source text of errors rethrown by readProperties: library, class and member names.
    return controlErrorSource(QString::fromLatin1(LibraryName),
                              QString::fromLatin1(CImageButtonIdentity.className),
                              QString::fromLatin1(member));
}

} // namespace

CImageButton::CImageButton(QWidget* parent) : QWidget(parent)
{
    // StrongFocus lets both Tab and a click give focus, which the Focused and Pressed looks need.
    // Mouse tracking makes MouseMove fire with no button held.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    applyFont(font_);
}

QSize CImageButton::sizeHint() const
{
    return QSize(107, 53);
}

QRect CImageButton::faceRect() const
{
    // BorderStyle 1 reserves a one-pixel frame on each side. faceRect is the area inside it, and
    // painting and mouse coordinates start at its corner.
    return borderStyle_ == 1 ? rect().adjusted(1, 1, -1, -1) : rect();
}

void CImageButton::applyFont(const ControlFont& value)
{
    font_ = value;
    // Keeps the ControlFont that is saved and the QFont that paints in step.
    setFont(value.toQFont());
}

void CImageButton::notify(const QString& name)
{
    Q_EMIT propertyChanged(name);
}

// ---------------------------------------------------------------------------
// Properties

void CImageButton::putBackColor(OleColor value)
{
    backColor_ = value;
    notify(QStringLiteral("BackColor"));
    // update schedules a later paint, while the setters below repaint at once.
    update();
}

void CImageButton::putBackStyle(qint16 value)
{
    backStyle_ = value;
    notify(QStringLiteral("BackStyle"));
    update();
}

void CImageButton::putBorderStyle(qint16 value)
{
    borderStyle_ = value;
    notify(QStringLiteral("BorderStyle"));
    update();
}

bool CImageButton::Enabled() const
{
    // Reads WA_ForceDisabled, so a button disabled only through a disabled parent still counts as
    // enabled here and is saved so.
    return !testAttribute(Qt::WA_ForceDisabled);
}

void CImageButton::putEnabled(bool value)
{
    setEnabled(value);
    notify(QStringLiteral("Enabled"));
    repaint();
}

void CImageButton::putFont(const ControlFont& value)
{
    applyFont(value);
    notify(QStringLiteral("Font"));
    repaint();
}

void CImageButton::putTextColor(OleColor value)
{
    textColor_ = value;
    notify(QStringLiteral("TextColor"));
    repaint();
}

void CImageButton::putCaption(const QString& value)
{
    caption_ = value;
    notify(QStringLiteral("Caption"));
    repaint();
}

void CImageButton::putImageLeft(qint32 value)
{
    // Negative positions are ignored without notification or repaint.
    if (value < 0) {
        return;
    }
    imageLeft_ = value;
    notify(QStringLiteral("ImageLeft"));
    repaint();
}

void CImageButton::putImageTop(qint32 value)
{
    if (value < 0) {
        return;
    }
    imageTop_ = value;
    notify(QStringLiteral("ImageTop"));
    repaint();
}

void CImageButton::putButtonPicture(const ControlPicture& value)
{
    buttonPicture_ = value;
    notify(QStringLiteral("ButtonPicture"));
    repaint();
}

WId CImageButton::hWnd()
{
    return winId();
}

void CImageButton::Refresh()
{
    repaint();
}

// ---------------------------------------------------------------------------
// Saved state

void CImageButton::initProperties(const ControlFont& ambientFont)
{
    // Remembered as the default that writeProperties passes along with the Font.
    ambientFont_ = ambientFont;
    applyFont(ambientFont);
    textColor_ = DefaultTextColor;
    caption_ = defaultCaption();
    imageWidth_ = DefaultImageWidth;
    imageHeight_ = DefaultImageHeight;
    // Interaction state is reset too. backColor_, the two styles and surfacePicture_ keep their
    // current values here.
    hasFocus_ = false;
    pressed_ = 0;
    imageLeft_ = DefaultImageLeft;
    imageTop_ = DefaultImageTop;
    buttonPicture_ = ControlPicture::empty();
    update();
}

void CImageButton::readProperties(const PropertyBag& bag, const ControlFont& ambientFont)
{
    ambientFont_ = ambientFont;
    // Properties are read in this order; a failure leaves those already read in place.
    try {
        backColor_ = bag.readColor(QStringLiteral("BackColor"), DefaultBackColor);
        setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
        applyFont(bag.readFont(QStringLiteral("Font"), ambientFont));
        backStyle_ = bag.readInteger(QStringLiteral("BackStyle"), DefaultBackStyle);
        borderStyle_ = bag.readInteger(QStringLiteral("BorderStyle"), DefaultBorderStyle);
        textColor_ = bag.readColor(QStringLiteral("TextColor"), DefaultTextColor);
        caption_ = bag.readString(QStringLiteral("Caption"), defaultCaption());
        surfacePicture_ = bag.readPicture(QStringLiteral("Picture"), ControlPicture());
        imageWidth_ = bag.readLong(QStringLiteral("ImageWidth"), DefaultImageWidth);
        imageHeight_ = bag.readLong(QStringLiteral("ImageHeight"), DefaultImageHeight);
        imageLeft_ = bag.readLong(QStringLiteral("ImageLeft"), DefaultImageLeft);
        imageTop_ = bag.readLong(QStringLiteral("ImageTop"), DefaultImageTop);
        buttonPicture_ = bag.readPicture(QStringLiteral("ButtonPicture"), ControlPicture());
    } catch (const ControlError& e) {
        // The control is repainted with what was read, then the error is rethrown with this
        // control's source.
        update();
        throw ControlError(e.number(), source("ReadProperties"), e.description());
    }
    update();
}

void CImageButton::writeProperties(PropertyBag& bag) const
{
    // Each write passes the value and the default used by readProperties for the same name.
    bag.write(QStringLiteral("BackColor"), QVariant::fromValue(backColor_),
              QVariant::fromValue(DefaultBackColor));
    bag.write(QStringLiteral("Enabled"), QVariant(Enabled()), QVariant(true));
    bag.write(QStringLiteral("Font"), QVariant::fromValue(font_), QVariant::fromValue(ambientFont_));
    bag.write(QStringLiteral("BackStyle"), QVariant(int(backStyle_)), QVariant(int(DefaultBackStyle)));
    bag.write(QStringLiteral("BorderStyle"), QVariant(int(borderStyle_)),
              QVariant(int(DefaultBorderStyle)));
    bag.write(QStringLiteral("TextColor"), QVariant::fromValue(textColor_),
              QVariant::fromValue(DefaultTextColor));
    bag.write(QStringLiteral("Caption"), QVariant(caption_), QVariant(defaultCaption()));
    bag.write(QStringLiteral("Picture"), QVariant::fromValue(surfacePicture_),
              QVariant::fromValue(ControlPicture()));
    bag.write(QStringLiteral("ImageWidth"), QVariant(imageWidth_), QVariant(DefaultImageWidth));
    bag.write(QStringLiteral("ImageHeight"), QVariant(imageHeight_), QVariant(DefaultImageHeight));
    bag.write(QStringLiteral("ImageLeft"), QVariant(imageLeft_), QVariant(DefaultImageLeft));
    bag.write(QStringLiteral("ImageTop"), QVariant(imageTop_), QVariant(DefaultImageTop));
    bag.write(QStringLiteral("ButtonPicture"), QVariant::fromValue(buttonPicture_),
              QVariant::fromValue(ControlPicture()));
}

// ---------------------------------------------------------------------------
// Painting

void CImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect face = faceRect();
    if (borderStyle_ == 1) {
        // The frame is drawn in widget coordinates. Painting then shifts and clips to the face, so
        // paintFace works from (0, 0) and cannot draw over the frame.
        painter.setPen(Black);
        gdiLine(painter, 0, 0, width() - 1, 0);
        gdiLine(painter, width() - 1, 0, width() - 1, height() - 1);
        gdiLine(painter, width() - 1, height() - 1, 0, height() - 1);
        gdiLine(painter, 0, height() - 1, 0, 0);
        painter.translate(face.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), face.size()));
    }
    // The window system's erase, then the surface's own picture.
    if (backStyle_ != 0) {
        // BackStyle 0 leaves the background unfilled.
        painter.fillRect(QRect(QPoint(0, 0), face.size()), toQColor(backColor_));
    }
    if (surfacePicture_.hasImage()) {
        // Drawn at its own size from the face's corner, unscaled.
        painter.drawImage(QPoint(0, 0), surfacePicture_.image());
    }
    painter.setFont(font());
    // The face size is the widget size less 2 each way when framed.
    paintFace(painter, face.width(), face.height());
}

void CImageButton::paintFace(QPainter& painter, int w, int h) const
{
    const QString caption = caption_;
    // Centring and the focus dots use the width of the caption without its outer blanks; the
    // untrimmed caption is what gets drawn.
    const QString trimmed = trimBlanks(caption);
    const QFontMetrics metrics = painter.fontMetrics();
    const qint64 tw = gdiTextWidth(metrics, trimmed);
    const qint64 th = gdiTextHeight(metrics);

    // Without focus the look is Normal even with pressed_ set; focusOutEvent clears pressed_ in
    // any case.
    const Look look = !hasFocus_ ? Look::Normal : pressed_ == 0 ? Look::Focused : Look::Pressed;
    const bool pressedLook = look == Look::Pressed;

    qint64 tx = 0;
    qint64 ty = 0;
    if (buttonPicture_.handle() != 0) {
        const QSize natural = buttonPicture_.size();
        const qint64 pw = natural.width();
        const qint64 ph = natural.height();
        qint64 px = imageLeft_;
        // Centred vertically but never above row 4: h 51 and ph 32 give halfDown(19) = 9.
        qint64 pt = std::max<qint64>(halfDown(h - ph), 4);
        // Pressing shifts the picture, and later the caption, 2 pixels right and down.
        if (pressedLook) {
            px += 2;
            pt += 2;
        }
        // Positions are 64-bit, so the sums cannot wrap. A position beyond 32 bits ends the paint
        // before the caption and border are drawn.
        if (!fitsLong(px)) {
            qCWarning(lcImageButton) << "paint ended: picture position overflows";
            return;
        }
        // Drawn only when the picture overlaps the face.
        if (px < w && px + pw > 0 && pt < h && pt + ph > 0) {
            painter.drawImage(QRect(static_cast<int>(px), static_cast<int>(pt),
                                    static_cast<int>(pw), static_cast<int>(ph)),
                              buttonPicture_.image());
        }
        // The caption is centred in the space right of the picture and a 3-pixel gap, with no
        // lower bound on x. For w 105, tw 40, pw 32 and imageLeft_ 4: x0 = halfDown(26) = 13, and
        // tx = 32 + 4 + 3 + 13 = 52.
        const qint64 x0 = halfDown(w - tw - pw - imageLeft_ - 3);
        tx = pw + imageLeft_ + 3 + x0;
        ty = std::max<qint64>(halfDown(h - th), 4);
    } else {
        // Without a picture the caption is centred both ways with a floor of 4, or 5 when pressed.
        // The 2-pixel shift comes on top, so a caption wider than the face starts at x 7 when
        // pressed.
        const qint64 lowest = pressedLook ? 5 : 4;
        tx = std::max(halfDown(w - tw), lowest);
        ty = std::max(halfDown(h - th), lowest);
    }
    if (pressedLook) {
        tx += 2;
        ty += 2;
    }
    if (!fitsLong(tx) || !fitsLong(ty)) {
        qCWarning(lcImageButton) << "paint ended: caption position overflows";
        return;
    }

    // Positions this far out are off any window: nothing to draw there.
    constexpr qint64 Far = qint64(1) << 24;
    // The 2^24 bound keeps the int casts in range. A caption outside it skips the text and focus
    // dots, but the border is still drawn.
    const bool onSurface = tx > -Far && tx < Far && ty > -Far && ty < Far;
    if (onSurface) {
        const int x = static_cast<int>(tx);
        const int y = static_cast<int>(ty);
        if (Enabled()) {
            painter.setPen(toQColor(textColor_));
            gdiText(painter, x, y, caption);
        } else {
            // White, then grey one pixel up and left, gives the etched look of a disabled caption.
            painter.setPen(White);
            gdiText(painter, x, y, caption);
            painter.setPen(Grey);
            gdiText(painter, x - 1, y - 1, caption);
        }
    }

    // The border is drawn after the caption, so it stays on top.
    paintBorder(painter, look, w, h);
    painter.setPen(Black);

    // Focus dots need focus, a caption that is not blank, and a position on the surface.
    if (look == Look::Normal || trimmed.isEmpty() || !onSurface) {
        return;
    }
    const int x = static_cast<int>(tx);
    const int y = static_cast<int>(ty);
    const qint64 nw = tw + 4;
    bool toggle = false;
    // A dot on every second step, starting at i 2, gives x - 1, x + 1 and so on up to x + tw + 1.
    // They sit 2 rows above the text and 1 row below its height.
    for (qint64 i = 1; i <= nw; ++i) {
        if (toggle) {
            gdiPoint(painter, static_cast<int>(x + i - 3), y - 2);
            gdiPoint(painter, static_cast<int>(x + i - 3), static_cast<int>(y + th + 1));
            toggle = false;
        } else {
            toggle = true;
        }
    }
    const qint64 nh = th + 4;
    toggle = false;
    // The same every-second pattern down the sides: rows from y - 1, in columns x - 2 and x + tw +
    // 1.
    for (qint64 j = 1; j <= nh; ++j) {
        if (toggle) {
            gdiPoint(painter, x - 2, static_cast<int>(y + j - 3));
            gdiPoint(painter, static_cast<int>(x + tw + 1), static_cast<int>(y + j - 3));
            toggle = false;
        } else {
            toggle = true;
        }
    }
}

void CImageButton::paintBorder(QPainter& painter, Look look, int w, int h) const
{
    auto line = [&painter](int x1, int y1, int x2, int y2) { gdiLine(painter, x1, y1, x2, y2); };
    // Normal is raised: light top-left, dark bottom-right. Focused puts a black ring around that
    // raised bevel, one pixel in. Pressed is flat grey inside a black ring.
    switch (look) {
    case Look::Normal:
        painter.setPen(White);
        line(0, 0, 0, h);
        line(0, 0, w, 0);
        painter.setPen(LightGrey);
        line(1, 1, 1, h - 1);
        line(1, 1, w - 1, 1);
        painter.setPen(Black);
        line(w - 1, h - 1, 0, h - 1);
        line(w - 1, h - 1, w - 1, 0);
        painter.setPen(Grey);
        line(w - 2, h - 2, 1, h - 2);
        line(w - 2, h - 2, w - 2, 1);
        break;
    case Look::Focused:
        painter.setPen(Black);
        line(0, 0, 0, h);
        line(0, 0, w, 0);
        line(w - 1, h - 1, 0, h - 1);
        line(w - 1, h - 1, w - 1, 0);
        painter.setPen(White);
        line(1, 1, 1, h - 1);
        line(1, 1, w - 1, 1);
        painter.setPen(LightGrey);
        line(2, 2, 2, h - 2);
        line(2, 2, w - 2, 2);
        painter.setPen(Black);
        line(w - 2, h - 2, 1, h - 2);
        line(w - 2, h - 2, w - 2, 1);
        painter.setPen(Grey);
        line(w - 3, h - 3, 2, h - 3);
        line(w - 3, h - 3, w - 3, 2);
        break;
    case Look::Pressed:
        painter.setPen(Black);
        line(0, 0, 0, h);
        line(0, 0, w, 0);
        line(w - 1, h - 1, 0, h - 1);
        line(w - 1, h - 1, w - 1, 0);
        painter.setPen(Grey);
        line(1, 1, 1, h - 1);
        line(1, 1, w - 1, 1);
        line(w - 2, h - 2, 1, h - 2);
        line(w - 2, h - 2, w - 2, 1);
        break;
    }
}

// ---------------------------------------------------------------------------
// Input

void CImageButton::focusInEvent(QFocusEvent*)
{
    hasFocus_ = true;
    repaint();
}

void CImageButton::focusOutEvent(QFocusEvent*)
{
    hasFocus_ = false;
    // Losing focus cancels a press, so the button does not stay down.
    pressed_ = 0;
    repaint();
}

void CImageButton::mousePressEvent(QMouseEvent* event)
{
    // Coordinates are relative to the face; with a frame the face's corner is (0, 0).
    const QPointF at = event->position() - faceRect().topLeft();
    qint16 button = mouseButtonCode(event->button());
    qint16 shift = shiftCode(event->modifiers());
    float x = static_cast<float>(at.x());
    float y = static_cast<float>(at.y());
    Q_EMIT MouseDown(button, shift, x, y);
    if (event->button() == Qt::LeftButton) {
        // Any left press arms the click, whatever pressed_ holds.
        clickArmed_ = true;
    }
    // pressed_ is set only for button code 1, and only when no press is already showing.
    if (button == 1 && pressed_ == 0) {
        pressed_ = 1;
        repaint();
    }
}

void CImageButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position() - faceRect().topLeft();
    qint16 button = mouseButtonCode(event->buttons());
    qint16 shift = shiftCode(event->modifiers());
    float x = static_cast<float>(at.x());
    float y = static_cast<float>(at.y());
    Q_EMIT MouseMove(button, shift, x, y);
    // Only moves with code 1 held follow the press in and out of the face.
    if (button != 1) {
        return;
    }
    const QRect face = faceRect();
    // Inclusive bounds: the face's right and bottom edges still count as inside.
    const bool inside = x >= 0 && x <= face.width() && y >= 0 && y <= face.height();
    if (inside && pressed_ == 0) {
        pressed_ = 1;
        repaint();
    } else if (!inside && pressed_ == 1) {
        pressed_ = 0;
        repaint();
    }
}

void CImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position() - faceRect().topLeft();
    qint16 button = mouseButtonCode(event->button());
    qint16 shift = shiftCode(event->modifiers());
    float x = static_cast<float>(at.x());
    float y = static_cast<float>(at.y());
    Q_EMIT MouseUp(button, shift, x, y);
    // pressed_ is cleared and painted before Click, so the raised look shows first.
    if (button == 1) {
        pressed_ = 0;
        repaint();
    }
    // The surface's click: a left press and release on the window.
    if (event->button() == Qt::LeftButton && clickArmed_) {
        clickArmed_ = false;
        // Clicks only when released inside the whole widget, frame included; a release outside
        // just disarms.
        if (rect().contains(event->position().toPoint())) {
            Q_EMIT Click();
        }
    }
}

void CImageButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Double clicks with any other button count as ordinary presses.
        mousePressEvent(event);
        return;
    }
    // The second left press of a double click: nothing, and its release
    // makes no click.
    clickArmed_ = false;
}

void CImageButton::keyPressEvent(QKeyEvent* event)
{
    qint16 keyCode = virtualKeyCode(event->key());
    qint16 shift = shiftCode(event->modifiers());
    Q_EMIT KeyDown(keyCode, shift);
    // Enter clicks on the press. Space only sets pressed_ and clicks on its release; both need no
    // modifiers.
    if (shift == 0 && keyCode == KeyEnter) {
        Q_EMIT Click();
    } else if (shift == 0 && keyCode == KeySpace && pressed_ == 0) {
        pressed_ = 1;
        repaint();
    }
    if (!event->text().isEmpty()) {
        // KeyPress fires only for keys that produce text.
        qint16 keyAscii = keyAsciiCode(event->text());
        Q_EMIT KeyPress(keyAscii);
    }
    // Enter and Space belong to the button; other keys go on to the window.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        event->accept();
    } else {
        event->ignore();
    }
}

void CImageButton::keyReleaseEvent(QKeyEvent* event)
{
    // Key repeat arrives as release and press pairs: only the last release
    // is a key-up.
    if (event->isAutoRepeat()) {
        // Accepted, so repeat releases do not travel on to the parent.
        event->accept();
        return;
    }
    qint16 keyCode = virtualKeyCode(event->key());
    qint16 shift = shiftCode(event->modifiers());
    Q_EMIT KeyUp(keyCode, shift);
    // pressed_ may also come from a mouse press, so a Space release during one clicks too.
    if (keyCode == KeySpace && shift == 0 && pressed_ == 1) {
        pressed_ = 0;
        repaint();
        Q_EMIT Click();
    }
    const int key = event->key();
    // As on the press, Enter and Space are accepted; other keys pass on to the parent.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace kivaro
