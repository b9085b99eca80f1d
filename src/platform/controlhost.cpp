/*
 * Supplies the shared pieces that controls build on: font and picture values, control errors, a
 * property bag, classic input codes, pixel-exact drawing and host probes. A classic face name is
 * resolved to an installed family through a substitute table, and ControlFont::toQFont uses that
 * resolution. The property bag keeps named values in insertion order with case-insensitive lookup,
 * and its typed readers all go through one integer conversion that checks ranges and throws
 * ControlError. The cursor, window and pause probes share one process-wide state that tests
 * replace and reset.
 */
#include "platform/controlhost.h"

#include <QCursor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QWindow>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace strevant::platform {

// ---------------------------------------------------------------------------
// Font value

namespace {

// What a classic face is drawn with when it is not installed: the first
// installed family of its list, else the system's family of its kind.
const char* const NoFamilies[] = {nullptr};
// Each family list ends in nullptr, which stops hostFontFamily's loop; NoFamilies holds only that
// end marker, so its faces go straight to the generic family of their kind.
const char* const CjkFamilies[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans CJK TC",
                                   "Droid Sans Fallback", nullptr};
const char* const ArialFamilies[] = {"Liberation Sans", "Arimo", nullptr};
const char* const TimesFamilies[] = {"Liberation Serif", "Tinos", nullptr};
const char* const CourierFamilies[] = {"Liberation Mono", "Cousine", nullptr};

// face is matched against the wanted name ignoring case, families are tried in order, and kind
// picks the generic fallback when none of them is installed.
struct FaceSubstitute {
    const char* face; // UTF-8
    QFont::StyleHint kind;
    const char* const* families;
};

// Scanned top to bottom and only the first entry whose face matches counts. The CJK faces carry
// the SansSerif kind, so with no CJK family installed they fall back to the system sans-serif.
const FaceSubstitute FaceSubstitutes[] = {
    // The forms' face: drawn with Arial's metrics, as narrow as the captions
    // were laid out for.
    {"MS Sans Serif", QFont::SansSerif, ArialFamilies},
    {"Microsoft Sans Serif", QFont::SansSerif, ArialFamilies},
    {"MS Shell Dlg", QFont::SansSerif, NoFamilies},
    {"MS Shell Dlg 2", QFont::SansSerif, NoFamilies},
    {"System", QFont::SansSerif, NoFamilies},
    {"Small Fonts", QFont::SansSerif, NoFamilies},
    {"Arial", QFont::SansSerif, ArialFamilies},
    {"Tahoma", QFont::SansSerif, NoFamilies},
    {"Verdana", QFont::SansSerif, NoFamilies},
    {"Segoe UI", QFont::SansSerif, NoFamilies},
    {"Times New Roman", QFont::Serif, TimesFamilies},
    {"MS Serif", QFont::Serif, NoFamilies},
    {"Georgia", QFont::Serif, NoFamilies},
    {"Courier New", QFont::Monospace, CourierFamilies},
    {"Courier", QFont::Monospace, CourierFamilies},
    {"Fixedsys", QFont::Monospace, NoFamilies},
    {"Terminal", QFont::Monospace, NoFamilies},
    {"Lucida Console", QFont::Monospace, NoFamilies},
    {"Consolas", QFont::Monospace, NoFamilies},
    {"SimSun", QFont::SansSerif, CjkFamilies},
    {"NSimSun", QFont::SansSerif, CjkFamilies},
    {"SimHei", QFont::SansSerif, CjkFamilies},
    {"Microsoft YaHei", QFont::SansSerif, CjkFamilies},
    {"KaiTi", QFont::SansSerif, CjkFamilies},
    {"KaiTi_GB2312", QFont::SansSerif, CjkFamilies},
    {"FangSong", QFont::SansSerif, CjkFamilies},
    {"FangSong_GB2312", QFont::SansSerif, CjkFamilies},
    {"PMingLiU", QFont::SansSerif, CjkFamilies},
    {"MingLiU", QFont::SansSerif, CjkFamilies},
    {"宋体", QFont::SansSerif, CjkFamilies},
    {"新宋体", QFont::SansSerif, CjkFamilies},
    {"黑体", QFont::SansSerif, CjkFamilies},
    {"微软雅黑", QFont::SansSerif, CjkFamilies},
    {"楷体_GB2312", QFont::SansSerif, CjkFamilies},
    {"仿宋_GB2312", QFont::SansSerif, CjkFamilies},
    {"新細明體", QFont::SansSerif, CjkFamilies},
    {"細明體", QFont::SansSerif, CjkFamilies},
};

// Linear search ignoring case; returns the family in the database's own spelling, or an empty
// string when absent, which callers test with isEmpty.
QString installedFamily(const QStringList& installed, const QString& wanted)
{
    for (const QString& family : installed) {
        if (family.compare(wanted, Qt::CaseInsensitive) == 0) {
            return family;
        }
    }
    return {};
}

// QFontInfo reports the family Qt actually matched for the generic name and hint, so the result
// names a real installed family rather than an alias.
QString genericFamily(QFont::StyleHint kind)
{
    const char* name = kind == QFont::Serif ? "serif" : kind == QFont::Monospace ? "monospace" : "sans-serif";
    QFont probe(QString::fromLatin1(name));
    probe.setStyleHint(kind);
    return QFontInfo(probe).family();
}

} // namespace

// Order of resolution: a blank name gives the generic sans-serif; an installed family of the same
// name wins; a listed face gives the first installed family of its list, else its kind's generic
// family; an unknown face gives the generic sans-serif. E.g. "MS Sans Serif", not installed, with
// Liberation Sans installed gives "Liberation Sans"; with neither Liberation Sans nor Arimo it
// gives the system sans-serif.
QString hostFontFamily(const QString& name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) {
        return genericFamily(QFont::SansSerif);
    }
    // One snapshot of the installed families serves both the direct match and the substitute
    // search.
    const QStringList installed = QFontDatabase::families();
    if (const QString same = installedFamily(installed, wanted); !same.isEmpty()) {
        return same;
    }
    for (const FaceSubstitute& s : FaceSubstitutes) {
        if (wanted.compare(QString::fromUtf8(s.face), Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const char* const* family = s.families; *family; ++family) {
            if (const QString found = installedFamily(installed, QString::fromLatin1(*family)); !found.isEmpty()) {
                return found;
            }
        }
        // A listed face without an installed substitute ends the search here instead of trying
        // later table entries.
        return genericFamily(s.kind);
    }
    return genericFamily(QFont::SansSerif);
}

// A size of zero or below becomes 8.25 points, and the weight is clamped to 1..1000 before it
// reaches QFont. Antialiasing is turned off and full hinting asked for so glyphs land on whole
// pixels. The charset has no effect on the QFont.
QFont ControlFont::toQFont() const
{
    QFont font(hostFontFamily(name));
    font.setPointSizeF(size > 0 ? size : 8.25);
    font.setWeight(static_cast<QFont::Weight>(qBound(1, weight, 1000)));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikethrough);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Takes the QFont's family, not the classic face, so toQFont followed by fromQFont can return the
// substitute family as the name; charset keeps its default.
ControlFont ControlFont::fromQFont(const QFont& font)
{
    ControlFont f;
    f.name = font.family();
    f.size = font.pointSizeF() > 0 ? font.pointSizeF() : 8.25;
    f.weight = font.weight();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikethrough = font.strikeOut();
    return f;
}

// Names match ignoring case; sizes are compared after rounding to 1/10000 point, so 8.25 and
// 8.2500000001 are equal. Every other field must match exactly.
bool operator==(const ControlFont& a, const ControlFont& b)
{
    return a.name.compare(b.name, Qt::CaseInsensitive) == 0
           && std::llround(a.size * 10000) == std::llround(b.size * 10000) && a.weight == b.weight
           && a.italic == b.italic && a.underline == b.underline
           && a.strikethrough == b.strikethrough && a.charset == b.charset;
}

// ---------------------------------------------------------------------------
// Picture value

ControlPicture::ControlPicture(QImage image)
    : kind_(image.isNull() ? Kind::Empty : Kind::Image), image_(std::move(image))
{
}

// A null pixmap converts to a null image and so yields an Empty picture.
ControlPicture::ControlPicture(const QPixmap& pixmap) : ControlPicture(pixmap.toImage()) {}

ControlPicture ControlPicture::empty()
{
    ControlPicture p;
    p.kind_ = Kind::Empty;
    return p;
}

// 0 for an empty picture; otherwise the image's cache key, which QImage changes whenever the image
// data is altered.
qint64 ControlPicture::handle() const
{
    return kind_ == Kind::Image ? image_.cacheKey() : 0;
}

QSize ControlPicture::size() const
{
    return kind_ == Kind::Image ? image_.size() : QSize(0, 0);
}

// Two empty pictures are equal whatever image they hold; image pictures compare their pixels
// through QImage equality.
bool operator==(const ControlPicture& a, const ControlPicture& b)
{
    return a.kind_ == b.kind_ && (a.kind_ != ControlPicture::Kind::Image || a.image_ == b.image_);
}

// ---------------------------------------------------------------------------
// Errors

ControlError::ControlError(int number, QString source)
    : VbException(number), source_(std::move(source))
{
}

ControlError::ControlError(int number, QString source, QString description)
    : VbException(number, std::move(description)), source_(std::move(source))
{
}

// E.g. library "Lib", class "Grid", member "Width" gives "Lib.Grid:Width".
QString controlErrorSource(const QString& library, const QString& className, const QString& member)
{
    return library + QLatin1Char('.') + className + QLatin1Char(':') + member;
}

// ---------------------------------------------------------------------------
// Property bag

PropertyBag::PropertyBag(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    // Goes through set, so a later entry whose name differs only in case replaces the earlier one
    // in its place.
    for (const auto& [name, value] : entries) {
        set(name, value);
    }
}

// Linear and case-insensitive; -1 when no entry matches. Entries stay in insertion order.
qsizetype PropertyBag::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

bool PropertyBag::contains(const QString& name) const
{
    return indexOf(name) >= 0;
}

QVariant PropertyBag::read(const QString& name, const QVariant& defaultValue) const
{
    const qsizetype i = indexOf(name);
    return i >= 0 ? entries_[i].second : defaultValue;
}

// Writing a value equal to the default removes the entry, so the bag holds only values that differ
// from their defaults.
void PropertyBag::write(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    if (value == defaultValue) {
        remove(name);
    } else {
        set(name, value);
    }
}

// A replaced entry keeps its position but takes the spelling of the new name.
void PropertyBag::set(const QString& name, const QVariant& value)
{
    const qsizetype i = indexOf(name);
    if (i >= 0) {
        entries_[i] = {name, value};
    } else {
        entries_.append({name, value});
    }
}

void PropertyBag::remove(const QString& name)
{
    const qsizetype i = indexOf(name);
    if (i >= 0) {
        entries_.removeAt(i);
    }
}

// Names come back in insertion order and in their stored spelling.
QStringList PropertyBag::names() const
{
    QStringList list;
    list.reserve(entries_.size());
    for (const auto& entry : entries_) {
        list.append(entry.first);
    }
    return list;
}

// Order counts: the same entries in another order compare unequal. Names are compared ignoring
// case, values with QVariant equality.
bool operator==(const PropertyBag& a, const PropertyBag& b)
{
    if (a.entries_.size() != b.entries_.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.entries_.size(); ++i) {
        if (a.entries_[i].first.compare(b.entries_[i].first, Qt::CaseInsensitive) != 0
            || a.entries_[i].second != b.entries_[i].second) {
            return false;
        }
    }
    return true;
}

namespace {

// Marked noreturn so the readers may end on a call to it without a return statement.
[[noreturn]] void mismatch(const QString& name)
{
    throw ControlError(vberr::TypeMismatch, name);
}

// A stored value as a whole number; Booleans are -1 and 0 as the classic
// run-time converts them, fractions round half to even.
qint64 integerOf(const QVariant& v, const QString& name)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return v.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // A value above the largest qint64 cannot be represented and raises Overflow.
        if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            throw ControlError(vberr::Overflow, name);
        }
        return static_cast<qint64>(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = std::nearbyint(v.toDouble());
        // The bounds lie just inside the qint64 range, so the cast is always defined; NaN fails
        // both comparisons and also raises Overflow.
        if (!(d >= -9.0e18 && d <= 9.0e18)) {
            throw ControlError(vberr::Overflow, name);
        }
        return static_cast<qint64>(d);
    }
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        bool ok = false;
        qint64 n = 0;
        if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
            // A hex literal names a 32-bit pattern: &H8000000F is negative.
            const quint64 u = s.mid(2).toULongLong(&ok, 16);
            // Patterns wider than 32 bits count as a type mismatch. E.g. "&HFFFF" gives 65535 and
            // "&H8000000F" gives -2147483633.
            if (ok && u <= 0xFFFFFFFFu) {
                n = static_cast<qint32>(static_cast<quint32>(u));
            } else {
                ok = false;
            }
        } else {
            // Decimal text only: "1.5", "" or "abc" fail here and raise a type mismatch.
            n = s.toLongLong(&ok);
        }
        if (!ok) {
            mismatch(name);
        }
        return n;
    }
    // Any other type, object values included, is a type mismatch.
    default:
        mismatch(name);
    }
}

// Font and picture values that the string reader must refuse, even where QVariant could turn them
// into text.
bool isObjectValue(const QVariant& v)
{
    const int id = v.typeId();
    return id == qMetaTypeId<ControlFont>() || id == qMetaTypeId<ControlPicture>()
           || id == QMetaType::QFont || id == QMetaType::QImage || id == QMetaType::QPixmap;
}

} // namespace

// An absent entry gives the default; a present one is converted and must fit in 32 bits. E.g. a
// stored 3000000000 raises Overflow.
qint32 PropertyBag::readLong(const QString& name, qint32 defaultValue) const
{
    const QVariant v = read(name, QVariant());
    if (!v.isValid()) {
        return defaultValue;
    }
    const qint64 n = integerOf(v, name);
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()) {
        throw ControlError(vberr::Overflow, name);
    }
    return static_cast<qint32>(n);
}

// Same as readLong but for 16 bits: "&HFFFF" converts to 65535, which is above 32767 and raises
// Overflow.
qint16 PropertyBag::readInteger(const QString& name, qint16 defaultValue) const
{
    const QVariant v = read(name, QVariant());
    if (!v.isValid()) {
        return defaultValue;
    }
    const qint64 n = integerOf(v, name);
    if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max()) {
        throw ControlError(vberr::Overflow, name);
    }
    return static_cast<qint16>(n);
}

// Accepts the signed and the unsigned 32-bit range and keeps the low 32 bits: -1 gives 0xFFFFFFFF
// and -2147483633 gives 0x8000000F.
OleColor PropertyBag::readColor(const QString& name, OleColor defaultValue) const
{
    const QVariant v = read(name, QVariant());
    if (!v.isValid()) {
        return defaultValue;
    }
    const qint64 n = integerOf(v, name);
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<quint32>::max()) {
        throw ControlError(vberr::Overflow, name);
    }
    return static_cast<OleColor>(static_cast<quint64>(n) & 0xFFFFFFFFu);
}

// The words True and False are accepted in any case; other text goes through integerOf, so "-1" is
// true, "0" false and "yes" a type mismatch.
bool PropertyBag::readBool(const QString& name, bool defaultValue) const
{
    const QVariant v = read(name, QVariant());
    if (!v.isValid()) {
        return defaultValue;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    return integerOf(v, name) != 0;
}

// Booleans become "True" or "False" with a capital letter rather than Qt's lower-case form.
QString PropertyBag::readString(const QString& name, const QString& defaultValue) const
{
    const QVariant v = read(name, QVariant());
    if (!v.isValid()) {
        return defaultValue;
    }
    if (v.typeId() == QMetaType::Bool) {
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    if (isObjectValue(v) || !v.canConvert<QString>()) {
        mismatch(name);
    }
    return v.toString();
}

// Only ControlFont and QFont values are accepted; anything else is a type mismatch.
ControlFont PropertyBag::readFont(const QString& name, const ControlFont& defaultValue) const
{
    const QVariant v = read(name, QVariant());
    if (!v.isValid()) {
        return defaultValue;
    }
    if (v.typeId() == qMetaTypeId<ControlFont>()) {
        return v.value<ControlFont>();
    }
    if (v.typeId() == QMetaType::QFont) {
        return ControlFont::fromQFont(v.value<QFont>());
    }
    mismatch(name);
}

// Accepts ControlPicture, QImage and QPixmap values; a null image or pixmap becomes an empty
// picture.
ControlPicture PropertyBag::readPicture(const QString& name, const ControlPicture& defaultValue) const
{
    const QVariant v = read(name, QVariant());
    if (!v.isValid()) {
        return defaultValue;
    }
    if (v.typeId() == qMetaTypeId<ControlPicture>()) {
        return v.value<ControlPicture>();
    }
    if (v.typeId() == QMetaType::QImage) {
        return ControlPicture(v.value<QImage>());
    }
    if (v.typeId() == QMetaType::QPixmap) {
        return ControlPicture(v.value<QPixmap>());
    }
    mismatch(name);
}

// ---------------------------------------------------------------------------
// Input in the classic event arguments

qint16 mouseButtonCode(Qt::MouseButtons buttons)
{
    // Left 1, right 2, middle 4, added together: left and middle held give 5. Other buttons are
    // ignored.
    qint16 code = 0;
    if (buttons & Qt::LeftButton) {
        code |= 1;
    }
    if (buttons & Qt::RightButton) {
        code |= 2;
    }
    if (buttons & Qt::MiddleButton) {
        code |= 4;
    }
    return code;
}

qint16 shiftCode(Qt::KeyboardModifiers modifiers)
{
    // Shift 1, Ctrl 2, Alt 4; Meta and other modifiers are ignored.
    qint16 code = 0;
    if (modifiers & Qt::ShiftModifier) {
        code |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        code |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        code |= 4;
    }
    return code;
}

qint16 virtualKeyCode(int qtKey)
{
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
        return static_cast<qint16>(qtKey); // the codes coincide
    }
    // F1..F24 take consecutive codes from 112, so Key_F5 gives 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return static_cast<qint16>(112 + (qtKey - Qt::Key_F1));
    }
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Help: return 47;
    // Shifted digit symbols share their digit's code: ")" gives 48 like "0" and "!" gives 49 like
    // "1". Below, each punctuation pair shares one code.
    case Qt::Key_ParenRight: return 48;
    case Qt::Key_Exclam: return 49;
    case Qt::Key_At: return 50;
    case Qt::Key_NumberSign: return 51;
    case Qt::Key_Dollar: return 52;
    case Qt::Key_Percent: return 53;
    case Qt::Key_AsciiCircum: return 54;
    case Qt::Key_Ampersand: return 55;
    case Qt::Key_Asterisk: return 56;
    case Qt::Key_ParenLeft: return 57;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    // Keys without a mapping give 0.
    default: return 0;
    }
}

qint16 keyAsciiCode(const QString& text)
{
    // Only the first UTF-16 code unit counts; empty text gives 0.
    return text.isEmpty() ? 0 : static_cast<qint16>(text.at(0).unicode());
}

// ---------------------------------------------------------------------------
// GDI-style drawing

QString trimBlanks(const QString& text)
{
    // Trims only space characters, unlike QString::trimmed: "  ab \t" gives "ab \t".
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' ')) {
        ++from;
    }
    while (to > from && text.at(to - 1) == QLatin1Char(' ')) {
        --to;
    }
    return text.mid(from, to - from);
}

namespace {

// Only the colour of the current pen is kept; its width and style are dropped. Cosmetic width 1
// covers one device pixel whatever the transform.
QPen pixelPen(const QPainter& painter)
{
    QPen pen(painter.pen().color());
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

} // namespace

void gdiLine(QPainter& painter, int x1, int y1, int x2, int y2)
{
    // The end point is never drawn, so a zero-length line draws nothing.
    if (x1 == x2 && y1 == y2) {
        return;
    }
    // The per-pixel path assumes one logical unit per device pixel, which holds only for the
    // identity or a pure translation.
    if (painter.transform().type() > QTransform::TxTranslate) {
        // A scaled surface: one cosmetic line, its last pixel left to the
        // flat cap.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen = pixelPen(painter);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
        painter.restore();
        return;
    }
    // One pixel per step along the major axis, the minor offset rounded to
    // the nearest pixel with halves towards the start; the end is left out.
    const qint64 adx = std::llabs(static_cast<qint64>(x2) - x1);
    // Differences are taken in 64 bits so that coordinates at the int extremes cannot overflow.
    const qint64 ady = std::llabs(static_cast<qint64>(y2) - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    const qint64 steps = std::max(adx, ady);
    const qint64 minor = std::min(adx, ady);
    QPolygon pixels;
    pixels.reserve(static_cast<qsizetype>(steps));
    for (qint64 k = 0; k < steps; ++k) {
        // E.g. (0,0) to (5,2): steps 5, minor 2, off for k = 0..4 is (4k+4)/10 = 0,0,1,1,2, giving
        // (0,0),(1,0),(2,1),(3,1),(4,2); (5,2) is left out. An exact half rounds down: steps 2,
        // minor 1, k 1 gives 3/4 = 0.
        const qint64 off = (2 * k * minor + steps - 1) / (2 * steps);
        const qint64 dxk = adx >= ady ? k : off;
        const qint64 dyk = adx >= ady ? off : k;
        pixels.append(QPoint(static_cast<int>(x1 + sx * dxk), static_cast<int>(y1 + sy * dyk)));
    }
    // save and restore give the caller back its pen and antialiasing hint.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pixelPen(painter));
    painter.drawPoints(pixels);
    painter.restore();
}

void gdiPoint(QPainter& painter, int x, int y)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pixelPen(painter));
    painter.drawPoint(x, y);
    painter.restore();
}

// y is the top of the text: the baseline is placed one ascent below it. The transparent background
// mode leaves everything but the glyphs unpainted.
void gdiText(QPainter& painter, int x, int y, const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
    painter.restore();
}

int gdiTextWidth(const QFontMetrics& metrics, const QString& text)
{
    return metrics.horizontalAdvance(text);
}

int gdiTextHeight(const QFontMetrics& metrics)
{
    return metrics.height();
}

// ---------------------------------------------------------------------------
// The container as a control sees it

CommandEvent::CommandEvent(qint32 id) : QEvent(eventType()), id_(id) {}

// Registered on the first call and kept in a static, so every CommandEvent uses one event type.
QEvent::Type CommandEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {

// An empty function means the real system is asked; pauses are on unless turned off.
struct ProbeState {
    std::function<QPoint()> cursor;
    std::function<QObject*(const QPoint&)> window;
    bool pauses = true;
};

// One instance for the process, shared by every HostProbe function.
ProbeState& probes()
{
    static ProbeState state;
    return state;
}

} // namespace

QPoint HostProbe::cursorPos()
{
    return probes().cursor ? probes().cursor() : QCursor::pos();
}

QObject* HostProbe::windowAt(const QPoint& screenPos)
{
    if (probes().window) {
        return probes().window(screenPos);
    }
    // The window probe may return any QObject; the real path returns the top-level window at the
    // point, or null.
    return QGuiApplication::topLevelAt(screenPos);
}

void HostProbe::setCursorProbe(std::function<QPoint()> probe)
{
    probes().cursor = std::move(probe);
}

void HostProbe::setWindowProbe(std::function<QObject*(const QPoint&)> probe)
{
    probes().window = std::move(probe);
}

void HostProbe::pause(int ms)
{
    // Returns at once when pauses are disabled or ms is zero or below.
    if (!probes().pauses || ms <= 0) {
        return;
    }
    // Events keep being processed until the deadline, so timers and input still run during the
    // pause; each round is limited to the time remaining.
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(deadline.remainingTime()));
    }
}

void HostProbe::setPausesEnabled(bool on)
{
    probes().pauses = on;
}

void HostProbe::reset()
{
    // Both probes go back to the system's answers and pauses are enabled again.
    probes() = ProbeState{};
}

Qt::CursorShape mousePointerShape(qint16 value)
{
    // Values not listed, 0 and 1 included, give the arrow; 5 and 15 both give the size-all cursor.
    switch (value) {
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace strevant::platform
