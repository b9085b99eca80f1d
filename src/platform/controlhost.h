#pragma once

// What a control library needs from its host: the saved-property bag, the
// font and picture values kept in it, the error a control raises, the
// translation of input to the classic event arguments, and the GDI-style
// drawing primitives the controls paint with.

#include "platform/screenunits.h"
#include "platform/vberrors.h"

#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>

class QFontMetrics;
class QMenu;
class QObject;
class QPainter;
class QPixmap;

namespace strevant::platform {

// ---------------------------------------------------------------------------
// Font value

// A font as a control saves it: face name, size in points and attributes.
// Weight uses the 100..900 scale (400 normal, 700 bold).
struct ControlFont {
    QString name = QStringLiteral("MS Sans Serif");
    double size = 8.25;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int charset = 0;

    bool bold() const { return weight >= 600; }
    void setBold(bool on) { weight = on ? 700 : 400; }

    // The font to paint with (see hostFontFamily). Text is drawn without
    // antialiasing, as the classic bitmap fonts were.
    QFont toQFont() const;
    static ControlFont fromQFont(const QFont& font);

    // Names compare without regard to case, sizes to 1/10000 point.
    friend bool operator==(const ControlFont& a, const ControlFont& b);
};

// The family used for a saved face name: the name itself when such a family
// is installed; otherwise, for the classic faces ("MS Sans Serif", "Arial",
// "Times New Roman", "Courier New", "宋体" and the other Chinese faces...),
// the substitute of one table: a metric-compatible or Chinese family when
// one is installed, else the system's sans-serif, serif or monospace
// family; any other name gives the default sans-serif family.
QString hostFontFamily(const QString& name);

// ---------------------------------------------------------------------------
// Picture value

// A picture property: no object at all, an object without a picture, or an
// image. Only an image has a non-zero handle.
class ControlPicture {
public:
    ControlPicture() = default; // no object
    explicit ControlPicture(QImage image);
    explicit ControlPicture(const QPixmap& pixmap);
    static ControlPicture empty();

    bool isNone() const { return kind_ == Kind::None; }
    bool hasImage() const { return kind_ == Kind::Image; }
    // Non-zero while an image is held.
    qint64 handle() const;
    // Natural size in pixels; 0 x 0 without an image.
    QSize size() const;
    const QImage& image() const { return image_; }

    friend bool operator==(const ControlPicture& a, const ControlPicture& b);

private:
    enum class Kind { None, Empty, Image };
    Kind kind_ = Kind::None;
    QImage image_;
};

// ---------------------------------------------------------------------------
// Errors

// The error a control raises: number, source and description, for example
// 380 from "Kivaro.CImageButton:ImageLeft". It is a VbException, so an
// ErrorScope of the host turns it into a pending error.
class ControlError : public VbException {
public:
    // The description is the run-time's text for the number.
    ControlError(int number, QString source);
    ControlError(int number, QString source, QString description);

    int number() const { return error().number; }
    const QString& description() const { return error().description; }
    const QString& source() const { return source_; }

private:
    QString source_;
};

// "Library.Class:Member", the source text of a control's error.
QString controlErrorSource(const QString& library, const QString& className,
                           const QString& member);

// ---------------------------------------------------------------------------
// Property bag

// The container's store of a control's saved properties. Names are matched
// without regard to case; entries keep the order they were first written in.
// Values are QVariants: integers, OLE colours as quint32, bool, QString,
// ControlFont and ControlPicture.
class PropertyBag {
public:
    PropertyBag() = default;
    // A saved form's entries, stored as given (no default test).
    PropertyBag(std::initializer_list<std::pair<QString, QVariant>> entries);

    bool contains(const QString& name) const;
    // The stored value, or the default for a missing name.
    QVariant read(const QString& name, const QVariant& defaultValue) const;
    // Stores a value; a value equal to its default is left out and an entry
    // already stored under the name is removed. A new entry goes last, a
    // replaced one keeps its place.
    void write(const QString& name, const QVariant& value, const QVariant& defaultValue);
    // Stores a value without the default test.
    void set(const QString& name, const QVariant& value);
    void remove(const QString& name);
    void clear() { entries_.clear(); }

    QStringList names() const;
    int size() const { return static_cast<int>(entries_.size()); }
    bool isEmpty() const { return entries_.isEmpty(); }

    // Typed reads: the default for a missing name; a value that does not
    // convert raises ControlError 13 (type mismatch), one outside the type's
    // range 6 (overflow), with the property name as source.
    qint32 readLong(const QString& name, qint32 defaultValue) const;
    qint16 readInteger(const QString& name, qint16 defaultValue) const;
    // Accepts the unsigned and the signed 32-bit spelling of a colour.
    OleColor readColor(const QString& name, OleColor defaultValue) const;
    bool readBool(const QString& name, bool defaultValue) const;
    QString readString(const QString& name, const QString& defaultValue) const;
    // Accepts a ControlFont or a QFont.
    ControlFont readFont(const QString& name, const ControlFont& defaultValue) const;
    // Accepts a ControlPicture, a QImage or a QPixmap.
    ControlPicture readPicture(const QString& name, const ControlPicture& defaultValue) const;

    // Same entries in the same order (names compared without case).
    friend bool operator==(const PropertyBag& a, const PropertyBag& b);

private:
    qsizetype indexOf(const QString& name) const;

    QList<std::pair<QString, QVariant>> entries_;
};

// ---------------------------------------------------------------------------
// Input in the classic event arguments

// Mouse buttons as the classic events pass them: left 1, right 2, middle 4.
qint16 mouseButtonCode(Qt::MouseButtons buttons);
// Modifier keys: Shift 1, Ctrl 2, Alt 4.
qint16 shiftCode(Qt::KeyboardModifiers modifiers);
// The virtual-key code of a Qt key (Enter 13, Space 32, "A" 65, F1 112 ...);
// 0 for keys without one.
qint16 virtualKeyCode(int qtKey);
// The character code a key press passes to KeyPress; 0 when the press gives
// no character.
qint16 keyAsciiCode(const QString& text);

// ---------------------------------------------------------------------------
// GDI-style drawing

// Text without leading and trailing blanks (only spaces count as blanks).
QString trimBlanks(const QString& text);

// A one-pixel line in the pen's colour from (x1, y1) towards (x2, y2),
// leaving out the end pixel as the classic LineTo does; equal end points draw
// nothing. Drawn pixel by pixel with a cosmetic pen and no antialiasing (a
// slanted line rounds halves towards its start); on a scaled painter it is
// one cosmetic line instead.
void gdiLine(QPainter& painter, int x1, int y1, int x2, int y2);
// One pixel in the pen's colour.
void gdiPoint(QPainter& painter, int x, int y);
// Text in the pen's colour and the painter's font with its top-left corner
// at (x, y); nothing is filled behind the glyphs.
void gdiText(QPainter& painter, int x, int y, const QString& text);
// Width of a text and height of a line, in whole pixels.
int gdiTextWidth(const QFontMetrics& metrics, const QString& text);
int gdiTextHeight(const QFontMetrics& metrics);

// ---------------------------------------------------------------------------
// The container as a control sees it

class Prompts;

// The ambient properties a container offers its controls.
struct AmbientProperties {
    bool userMode = true; // false while a form designer shows the control
    QString displayName;
    ControlFont font;
};

// A control's site: the container's ambient properties and the prompts its
// design-mode boxes go through. A control without a prompts object shows
// nothing in design mode.
struct ControlSite {
    AmbientProperties ambient;
    Prompts* prompts = nullptr;
    // The container form's PopupMenu: shows the menu at a point of the
    // form's client area (pixels) and returns when it closed; flags 32 put
    // the menu's bottom edge at the point. Unset, the menu is executed there.
    std::function<void(QMenu* menu, const QPoint& clientPos, int flags)> popupMenu;

    bool designMode() const { return !ambient.userMode; }
};

// The command a chosen pop-up item sends to its owner window, as a posted
// window command does: the item's command identifier.
class CommandEvent : public QEvent {
public:
    explicit CommandEvent(qint32 id);
    static QEvent::Type eventType();
    qint32 id() const { return id_; }

private:
    qint32 id_;
};

// Where the pointer is and which window lies under it, and the short waits
// of flashing controls. Tests replace the probes and switch waiting off.
class HostProbe {
public:
    // Screen pixels; QCursor::pos() unless a test set a probe.
    static QPoint cursorPos();
    // The top-level window under a screen point (a QWindow), or the test's.
    static QObject* windowAt(const QPoint& screenPos);
    static void setCursorProbe(std::function<QPoint()> probe);
    static void setWindowProbe(std::function<QObject*(const QPoint&)> probe);
    // Processes events for about ms milliseconds; nothing while waits are off.
    static void pause(int ms);
    static void setPausesEnabled(bool on);
    // Back to the real pointer and real waits.
    static void reset();
};

// The Qt cursor of a classic MousePointer value (0 default, 1 arrow, 2
// cross, 3 I-beam, 5 size all, 6 NE-SW, 7 N-S, 8 NW-SE, 9 W-E, 10 up arrow,
// 11 hourglass, 12 no drop, 13 arrow and hourglass, 14 arrow and question,
// 15 size all; 99 the control's MouseIcon). Unknown values give the arrow.
Qt::CursorShape mousePointerShape(qint16 value);
inline constexpr qint16 CustomMousePointer = 99;

} // namespace strevant::platform

Q_DECLARE_METATYPE(strevant::platform::ControlFont)
Q_DECLARE_METATYPE(strevant::platform::ControlPicture)
