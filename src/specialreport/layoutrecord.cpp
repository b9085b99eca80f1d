/*
 * Converts a report layout to and from one binary record, with the writer and the reader kept in
 * step field by field. The writer appends little-endian values to a growing byte array and fills
 * in length prefixes once what follows them is known. The reader walks the same layout with a
 * bounded cursor that throws BadRecord on any short, misplaced or inconsistent value.
 * LayoutRecord::read turns that exception into nullopt and a reason. Every field or fixed run
 * written must be read or skipped by the same byte count, or every later field is misread.
 */
#include "specialreport/layoutrecord.h"

#include "platform/codepage.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace strevant::specialreport {

using platform::ControlFont;
using platform::ReportControl;
using platform::ReportControlKind;
using platform::ReportLayout;
using platform::ReportSection;
using platform::ReportSectionType;

namespace {

// Fixed byte runs that the writer emits as they stand and the reader checks or skips by their
// size; changing one changes the record format for both sides.
constexpr std::array<quint8, 4> Magic{0xFF, 0xCC, 0x31, 0x00};
constexpr std::array<quint8, 18> Separator{0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr std::array<quint8, 4> PictureMark{0x6C, 0x74, 0x00, 0x00};
constexpr std::array<quint8, 10> ShapeTail{0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00};
constexpr std::array<quint8, 6> ImageBytes{0x00, 0x00, 0x40, 0x00, 0x00, 0x00};
constexpr std::array<quint8, 24> RichBytes{0x11, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x80,
                                           0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
constexpr std::array<quint32, 6> RichTail{0, 45232, 0, 45233, 0, 0};
constexpr quint32 White = 0xFFFFFF;
constexpr quint32 ImageFrameColour = 0x404040;
constexpr int FaceBytes = 64;
constexpr int FontBlockSize = 92;
// Type tag in front of a control's stored value; the reader accepts only these two and throws on
// any other.
constexpr quint16 VariantEmpty = 0;
constexpr quint16 VariantText = 8;

// The third identifier in every record's header; the reader rejects a record whose third
// identifier differs.
const QUuid CommonId(QStringLiteral("{D28656CF-7997-4E20-BCC4-2A093477C57A}"));

struct KindId {
    ReportControlKind kind;
    QUuid id;
};

// Maps each control kind to the class identifier that opens its control record; the function-local
// static is built once, on the first call.
const std::array<KindId, 6>& kindIds()
{
    static const std::array<KindId, 6> Ids{{
        {ReportControlKind::Label, QUuid(QStringLiteral("{D6C74800-EE40-11D0-A8DD-00A0C90F29FC}"))},
        {ReportControlKind::Field, QUuid(QStringLiteral("{B8A249B1-F01B-11D0-A8E0-00A0C90F29FC}"))},
        {ReportControlKind::Line, QUuid(QStringLiteral("{3D9BDE61-F101-11D0-A8E1-00A0C90F29FC}"))},
        {ReportControlKind::Shape, QUuid(QStringLiteral("{D92D0A41-5171-11D1-AA27-0060081C43D9}"))},
        {ReportControlKind::Image, QUuid(QStringLiteral("{4D14D441-F097-11D0-A8E0-00A0C90F29FC}"))},
        {ReportControlKind::RichText, QUuid(QStringLiteral("{8623E8E1-A8B8-11D1-8BCB-00A0C98CD92B}"))},
    }};
    return Ids;
}

// Gives a null QUuid for a kind missing from the table, and kindOf would then not recognise the
// control on reading.
QUuid idOf(ReportControlKind kind)
{
    for (const KindId& k : kindIds()) {
        if (k.kind == kind) {
            return k.id;
        }
    }
    return {};
}

// --- Writing -----------------------------------------------------------------

class Writer {
public:
    // The record built so far; offsets taken from it earlier are later overwritten through
    // patch32, so nothing may be removed from it.
    QByteArray out;

    void u8(quint8 v) { out.append(char(v)); }
    // Numbers are written little-endian whatever the host order, matching Cursor's reads.
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    }
    void i16(qint16 v) { u16(quint16(v)); }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void i64(qint64 v)
    {
        char b[8];
        qToLittleEndian(v, b);
        out.append(b, 8);
    }
    void zeros(int n) { out.append(n, '\0'); }
    template <std::size_t N>
    void bytes(const std::array<quint8, N>& b)
    {
        out.append(reinterpret_cast<const char*>(b.data()), qsizetype(N));
    }
    void bytes(const QByteArray& b) { out.append(b); }
    // data1 to data3 go out little-endian and data4 as its 8 raw bytes, the order Cursor::guid
    // reads them in.
    void guid(const QUuid& id)
    {
        u32(id.data1);
        u16(id.data2);
        u16(id.data3);
        out.append(reinterpret_cast<const char*>(id.data4), 8);
    }
    // Length in bytes with the terminator; nothing at all for an empty text.
    void text(const QString& s)
    {
        if (s.isEmpty()) {
            u16(0);
            return;
        }
        // The length counts the terminator: "Ab" is written as 6, then 'A', 'b' and a zero unit.
        u16(quint16((s.size() + 1) * 2));
        utf16(s);
        u16(0);
    }
    void utf16(const QString& s)
    {
        for (QChar c : s) {
            u16(c.unicode());
        }
    }
    // Writes a 92-byte block: the face padded to 64 bytes, the size as a fixed-point i64, four
    // flags, 8 zero bytes, the weight and the charset.
    void font(const ControlFont& f)
    {
        const qsizetype start = out.size();
        // At most 31 UTF-16 units fill 62 bytes, so at least one zero unit remains as the
        // terminator that Cursor::font requires.
        utf16(f.name.left(31));
        zeros(int(FaceBytes - (out.size() - start)));
        // Size in ten-thousandths: 9.75 points is stored as 97500; the reader accepts only 1 to
        // 16380000.
        i64(qint64(std::llround(f.size * 10000.0)));
        u16(f.bold() ? 1 : 0);
        u16(f.italic ? 1 : 0);
        u16(f.underline ? 1 : 0);
        u16(f.strikethrough ? 1 : 0);
        zeros(8);
        u16(quint16(f.weight));
        u16(quint16(f.charset));
    }
    // Overwrites 4 bytes already in out; at plus 4 must not exceed out's size.
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, out.data() + at); }
};

// A null image becomes an empty array, which is written with length 0; any other image is stored
// as PNG whatever its source.
QByteArray pictureBytes(const QImage& picture)
{
    if (picture.isNull()) {
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// Shared body of labels and fields; only fields carry the trailing output format, and readTextPart
// must read the same fields in the same order.
void writeTextPart(Writer& w, const ReportControl& c)
{
    w.u32(0);
    w.text(c.text);
    w.u32(c.backColor);
    w.u32(c.foreColor);
    w.u16(c.stored.textStyle);
    w.u16(2);
    w.u16(0);
    w.font(c.font);
    w.zeros(8);
    w.u32(c.stored.fieldKind);
    w.i16(c.stored.fieldMark);
    if (c.kind == ReportControlKind::Field) {
        w.u16(0);
        w.text(c.outputFormat);
    }
}

void writeControl(Writer& w, const ReportControl& c)
{
    // Placeholder for the record's length, filled in after the body so that the reader can bound
    // the record and pass over kinds it does not know.
    const qsizetype lengthAt = w.out.size();
    w.u32(0);
    w.guid(idOf(c.kind));
    w.text(c.name);
    w.zeros(20);
    w.i32(c.left);
    w.i32(c.top);
    w.i32(c.width);
    w.i32(c.height);
    // Visible is stored as -1 and hidden as 0; the reader treats any non-zero value as visible.
    w.i16(c.visible ? -1 : 0);
    if (c.stored.valueIsText) {
        w.u16(VariantText);
        w.text(c.stored.value);
    } else {
        w.u16(VariantEmpty);
    }
    // Top, left, right, bottom.
    for (int b : c.borders) {
        w.u32(quint32(b));
    }
    w.zeros(18);
    switch (c.kind) {
    case ReportControlKind::Label:
    case ReportControlKind::Field:
        writeTextPart(w, c);
        break;
    case ReportControlKind::Line:
        w.u32(1);
        w.u32(quint32(c.lineStyle));
        w.zeros(6);
        break;
    case ReportControlKind::Shape:
        w.u32(0);
        w.u16(0);
        w.u32(c.backColor);
        w.u32(c.foreColor);
        w.bytes(ShapeTail);
        break;
    case ReportControlKind::Image: {
        w.u32(0);
        w.u32(c.backColor);
        w.bytes(ImageBytes);
        w.u32(1);
        const QByteArray picture = pictureBytes(c.picture);
        w.bytes(PictureMark);
        w.u32(quint32(picture.size()));
        w.bytes(picture);
        w.u32(0);
        w.u16(1);
        w.u16(2);
        w.u16(1);
        w.u32(0);
        w.u32(ImageFrameColour);
        break;
    }
    case ReportControlKind::RichText: {
        w.u32(2);
        w.font(c.font);
        w.u32(0);
        w.i32(c.left);
        w.i32(c.top);
        // Right and bottom edges are derived: left 100 and width 50 give 150.
        w.i32(c.left + c.width);
        w.i32(c.top + c.height);
        w.bytes(RichBytes);
        w.font(c.font);
        w.u32(0);
        // The text is held as Latin-1 bytes plus a NUL, so only Latin-1 characters come back
        // unchanged; the size includes the NUL, so "abc" gives 4.
        QByteArray content = c.text.toLatin1();
        content.append('\0');
        w.u32(quint32(content.size()));
        w.u32(0);
        w.bytes(content);
        for (quint32 v : RichTail) {
            w.u32(v);
        }
        break;
    }
    }
    // The length excludes its own 4 bytes: a control starting at offset 200 and ending at 260 gets
    // 56.
    w.patch32(lengthAt, quint32(w.out.size() - lengthAt - 4));
}

// Only the name, type, height, storedFlag and controls vary; readSection skips the fixed runs
// between them as 42 and 10 bytes.
void writeSection(Writer& w, const ReportSection& s)
{
    w.text(s.name);
    w.u32(0);
    w.u32(quint32(s.type));
    w.u32(quint32(s.height));
    w.zeros(18);
    w.i16(-1);
    w.zeros(2);
    w.u32(White);
    w.zeros(8);
    w.u32(1);
    w.zeros(2);
    w.i16(-1);
    w.i16(s.storedFlag);
    w.zeros(10);
    w.u32(quint32(s.controls.size()));
    for (const ReportControl& c : s.controls) {
        writeControl(w, c);
    }
}

// Properties are gathered with their codes and then stable-sorted, so they go out in ascending
// code order as readWindow demands. The reference captures stay valid because every lambda runs
// before this function returns.
void writeWindow(Writer& w, const ReportLayout& l)
{
    std::vector<std::pair<quint8, std::function<void()>>> entries;
    entries.emplace_back(0x07, [&] { w.u32(quint32(l.windowPlace.left())); });
    entries.emplace_back(0x08, [&] { w.u32(quint32(l.windowPlace.top())); });
    entries.emplace_back(0x09, [&] { w.u32(quint32(l.windowPlace.width())); });
    entries.emplace_back(0x0A, [&] { w.u32(quint32(l.windowPlace.height())); });
    if (!l.caption.isEmpty()) {
        entries.emplace_back(0x0B, [&] {
            const QByteArray caption = platform::encodeAnsi(l.caption);
            w.u16(quint16(caption.size()));
            w.bytes(caption);
            w.u8(0);
        });
    }
    if (!l.windowIcon.isEmpty()) {
        entries.emplace_back(0x10, [&] {
            // The total also counts the mark and the length word: a 300-byte icon gives 308.
            w.u32(quint32(l.windowIcon.size() + 8));
            w.bytes(PictureMark);
            w.u32(quint32(l.windowIcon.size()));
            w.bytes(l.windowIcon);
        });
    }
    for (const auto& [code, value] : l.windowBytes) {
        const quint8 v = value;
        // readWindow requires strictly rising codes, so two entries with one code would make the
        // record unreadable.
        entries.emplace_back(code, [&w, v] { w.u8(v); });
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [code, value] : entries) {
        w.u8(code);
        value();
    }
    // 0xFF ends the property list; readWindow then expects the three remaining bytes.
    w.bytes(std::array<quint8, 4>{0xFF, 0x04, 0x00, 0x00});
}

// --- Reading -----------------------------------------------------------------

struct BadRecord : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads within [begin, end) of a view that it does not copy, so the bytes must outlive the cursor
// and any view it returns. Every read goes through take, which throws BadRecord instead of passing
// end.
class Cursor {
public:
    Cursor(QByteArrayView data, qsizetype begin, qsizetype end) : d_(data), pos_(begin), end_(end) {}

    qsizetype pos() const { return pos_; }
    qsizetype left() const { return end_ - pos_; }
    bool atEnd() const { return pos_ == end_; }

    void need(qsizetype n) const
    {
        // A negative n, for instance from a large stored length cast to qsizetype, is rejected
        // like a short one.
        if (n < 0 || left() < n) {
            throw BadRecord("cut short");
        }
    }
    const uchar* take(qsizetype n)
    {
        need(n);
        const uchar* p = reinterpret_cast<const uchar*>(d_.data()) + pos_;
        pos_ += n;
        return p;
    }
    void skip(qsizetype n) { take(n); }
    // The next n bytes as a cursor of their own; this one passes over them.
    Cursor sub(qsizetype n)
    {
        need(n);
        Cursor inner(d_, pos_, pos_ + n);
        pos_ += n;
        return inner;
    }
    quint8 u8() { return *take(1); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    qint16 i16() { return qint16(u16()); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    qint32 i32() { return qint32(u32()); }
    qint64 i64() { return qFromLittleEndian<qint64>(take(8)); }
    QByteArrayView bytes(qsizetype n)
    {
        const uchar* p = take(n);
        return QByteArrayView(reinterpret_cast<const char*>(p), n);
    }
    template <std::size_t N>
    void expect(const std::array<quint8, N>& b, const char* what)
    {
        if (!peekIs(b)) {
            throw BadRecord(what);
        }
        skip(qsizetype(N));
    }
    template <std::size_t N>
    bool peekIs(const std::array<quint8, N>& b) const
    {
        return left() >= qsizetype(N) &&
               std::equal(b.begin(), b.end(), reinterpret_cast<const uchar*>(d_.data()) + pos_);
    }
    QUuid guid()
    {
        const uint d1 = u32();
        const ushort d2 = u16();
        const ushort d3 = u16();
        const uchar* p = take(8);
        return QUuid(d1, d2, d3, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    }
    // A UTF-16 text of a byte length with its terminator (0: empty).
    QString text()
    {
        return utf16(u16());
    }
    // The length counts the terminator: 6 gives two characters, and 2 gives an empty string.
    QString utf16(qsizetype length)
    {
        if (length == 0) {
            return {};
        }
        if (length % 2 != 0 || length < 2) {
            throw BadRecord("odd text length");
        }
        const uchar* p = take(length);
        if (p[length - 2] != 0 || p[length - 1] != 0) {
            throw BadRecord("text without terminator");
        }
        QString s;
        s.reserve(length / 2 - 1);
        for (qsizetype i = 0; i + 2 < length; i += 2) {
            s.append(QChar(qFromLittleEndian<quint16>(p + i)));
        }
        return s;
    }
    // The face ends at the first zero unit within the 64 bytes; whatever follows that unit is
    // ignored.
    ControlFont font()
    {
        ControlFont f;
        const uchar* face = take(FaceBytes);
        f.name.clear();
        bool ended = false;
        for (int i = 0; i < FaceBytes; i += 2) {
            const quint16 c = qFromLittleEndian<quint16>(face + i);
            if (c == 0) {
                ended = true;
                break;
            }
            f.name.append(QChar(c));
        }
        if (!ended) {
            throw BadRecord("font face without terminator");
        }
        const qint64 size = i64();
        if (size <= 0 || size > 16380000) {
            throw BadRecord("font size");
        }
        f.size = double(size) / 10000.0;
        u16(); // bold, repeated by the weight
        f.italic = u16() != 0;
        f.underline = u16() != 0;
        f.strikethrough = u16() != 0;
        skip(8);
        f.weight = u16();
        f.charset = u16();
        return f;
    }

private:
    QByteArrayView d_;
    qsizetype pos_;
    qsizetype end_;
};

// Label is only a placeholder when known comes back false; the caller must check known before
// using the kind.
ReportControlKind kindOf(const QUuid& id, bool* known)
{
    for (const KindId& k : kindIds()) {
        if (k.id == id) {
            *known = true;
            return k.kind;
        }
    }
    *known = false;
    return ReportControlKind::Label;
}

// The two unnamed u16 values correspond to the constants 2 and 0 that writeTextPart emits.
void readTextPart(Cursor& c, ReportControl& r)
{
    c.u32();
    r.text = c.text();
    r.backColor = c.u32();
    r.foreColor = c.u32();
    r.stored.textStyle = c.u16();
    c.u16();
    c.u16();
    r.font = c.font();
    c.skip(8);
    r.stored.fieldKind = c.u32();
    r.stored.fieldMark = c.i16();
    if (r.kind == ReportControlKind::Field) {
        c.u16();
        r.outputFormat = c.text();
    }
}

// One control record; false for a kind this reader does not know (passed
// over whole).
bool readControl(Cursor& outer, ReportControl& r)
{
    const quint32 length = outer.u32();
    // The outer cursor moves past the whole record first, so returning false for an unknown kind
    // leaves it at the next control.
    Cursor c = outer.sub(qsizetype(length));
    bool known = false;
    r.kind = kindOf(c.guid(), &known);
    if (!known) {
        return false;
    }
    r.name = c.text();
    if (r.name.isEmpty()) {
        throw BadRecord("control without a name");
    }
    c.skip(20);
    r.left = c.i32();
    r.top = c.i32();
    r.width = c.i32();
    r.height = c.i32();
    r.visible = c.i16() != 0;
    const quint16 variant = c.u16();
    if (variant == VariantText) {
        r.stored.valueIsText = true;
        r.stored.value = c.text();
    } else if (variant != VariantEmpty) {
        throw BadRecord("stored value of an unknown type");
    }
    // Reads as many words as borders holds, in the order writeControl wrote them.
    for (int& b : r.borders) {
        b = int(c.u32());
    }
    c.skip(18);
    switch (r.kind) {
    case ReportControlKind::Label:
    case ReportControlKind::Field:
        readTextPart(c, r);
        break;
    case ReportControlKind::Line:
        c.u32();
        r.lineStyle = int(c.u32());
        c.skip(6);
        break;
    case ReportControlKind::Shape:
        c.u32();
        c.u16();
        r.backColor = c.u32();
        r.foreColor = c.u32();
        c.skip(qsizetype(ShapeTail.size()));
        break;
    case ReportControlKind::Image: {
        c.u32();
        r.backColor = c.u32();
        c.skip(qsizetype(ImageBytes.size()));
        c.u32();
        c.expect(PictureMark, "picture mark");
        const quint32 p = c.u32();
        const QByteArrayView picture = c.bytes(qsizetype(p));
        // Length 0 leaves the picture null; any format QImage can load is accepted.
        if (p > 0 && !r.picture.loadFromData(picture)) {
            throw BadRecord("picture");
        }
        // The 18-byte fixed tail after the picture.
        c.skip(4 + 2 + 2 + 2 + 4 + 4);
        break;
    }
    case ReportControlKind::RichText: {
        c.u32();
        r.font = c.font();
        c.u32();
        // The stored rectangle and fixed run are skipped; the position comes from the control's
        // common header.
        c.skip(16 + qsizetype(RichBytes.size()));
        // The second copy of the font is read only to pass over it; writeControl writes the same
        // font twice.
        c.font();
        c.u32();
        const quint32 t = c.u32();
        c.u32();
        const QByteArrayView content = c.bytes(qsizetype(t));
        // t is checked first so that back() is never called on an empty view.
        if (t == 0 || content.back() != '\0') {
            throw BadRecord("rich text without terminator");
        }
        r.text = QString::fromLatin1(content.chopped(1));
        c.skip(qsizetype(RichTail.size() * 4));
        break;
    }
    }
    // Each kind's body must fill its stated length exactly; trailing bytes mean the record does
    // not match this layout.
    if (!c.atEnd()) {
        throw BadRecord("control record longer than its content");
    }
    return true;
}

// Only the five section types of ReportSectionType are accepted; any other stored value throws.
ReportSectionType sectionType(quint32 type)
{
    switch (type) {
    case quint32(ReportSectionType::ReportHeader):
    case quint32(ReportSectionType::ReportFooter):
    case quint32(ReportSectionType::PageHeader):
    case quint32(ReportSectionType::PageFooter):
    case quint32(ReportSectionType::Detail):
        return ReportSectionType(type);
    default:
        throw BadRecord("section type");
    }
}

ReportSection readSection(Cursor& c)
{
    ReportSection s;
    s.name = c.text();
    if (s.name.isEmpty()) {
        throw BadRecord("section without a name");
    }
    c.u32();
    s.type = sectionType(c.u32());
    const quint32 height = c.u32();
    // Heights above this limit would not fit in an int.
    if (height > 0x7FFFFFFF) {
        throw BadRecord("section height");
    }
    s.height = int(height);
    c.skip(18 + 2 + 2 + 4 + 8 + 4 + 2 + 2);
    s.storedFlag = c.i16();
    c.skip(10);
    const quint32 count = c.u32();
    // Every control record takes more than 4 bytes.
    if (qsizetype(count) > c.left() / 4) {
        throw BadRecord("control count beyond the record");
    }
    s.controls.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        ReportControl r;
        // Controls of unknown kinds are dropped, so a section may hold fewer controls than its
        // count says.
        if (readControl(c, r)) {
            s.controls.push_back(std::move(r));
        }
    }
    return s;
}

// Codes must rise strictly until 0xFF; placement values that are missing stay 0 in windowPlace.
void readWindow(Cursor& c, ReportLayout& l)
{
    int x = 0, y = 0, width = 0, height = 0;
    int last = -1;
    for (;;) {
        const quint8 code = c.u8();
        if (code == 0xFF) {
            break;
        }
        if (int(code) <= last) {
            throw BadRecord("window properties out of order");
        }
        last = code;
        switch (code) {
        case 0x07:
            x = c.i32();
            break;
        case 0x08:
            y = c.i32();
            break;
        case 0x09:
            width = c.i32();
            break;
        case 0x0A:
            height = c.i32();
            break;
        case 0x0B: {
            const quint16 n = c.u16();
            l.caption = platform::decodeAnsi(c.bytes(n));
            if (c.u8() != 0) {
                throw BadRecord("window caption without terminator");
            }
            break;
        }
        case 0x10: {
            const quint32 total = c.u32();
            // Checks that the whole icon block fits before its parts are read.
            c.need(qsizetype(total));
            c.expect(PictureMark, "icon mark");
            const quint32 n = c.u32();
            if (quint64(n) + 8 != total) {
                throw BadRecord("icon length");
            }
            l.windowIcon = c.bytes(qsizetype(n)).toByteArray();
            break;
        }
        case 0x0F:
        case 0x11:
        case 0x12:
        case 0x19:
            // These single-byte properties are kept in the order read, for writeWindow to store
            // back.
            l.windowBytes.emplace_back(code, c.u8());
            break;
        default:
            throw BadRecord("unknown window property");
        }
    }
    l.windowPlace = QRect(x, y, width, height);
    const std::array<quint8, 3> end{0x04, 0x00, 0x00};
    c.expect(end, "end of record");
}

ReportLayout readRecord(QByteArrayView record)
{
    Cursor c(record, 0, record.size());
    c.expect(Magic, "not a layout record");
    c.skip(1);
    ReportLayout l;
    l.layoutId = c.guid();
    l.secondId = c.guid();
    if (c.guid() != CommonId) {
        throw BadRecord("layout identifier");
    }
    c.skip(36);
    const quint32 total = c.u32();
    const quint32 rest = c.u32();
    // A 500-byte record must state total 409 and rest 404, the same values that write patches in.
    if (qsizetype(total) + 91 != record.size() || quint64(rest) + 5 != total) {
        throw BadRecord("record length");
    }
    c.skip(1);
    const quint16 n = c.u16();
    l.name = platform::decodeAnsi(c.bytes(n));
    if (c.u8() != 0 || c.u8() != 0xFF) {
        throw BadRecord("report name");
    }
    const quint16 idLength = c.u16();
    if (c.bytes(idLength) != QByteArrayView(LayoutRecord::ProgId) || c.u8() != 0) {
        throw BadRecord("engine name");
    }
    for (;;) {
        // Five sections at most; a sixth, reached through a separator, throws.
        if (l.sections.size() >= 5) {
            throw BadRecord("more than five sections");
        }
        l.sections.push_back(readSection(c));
        // The separator starts with FF FF like the trailer does, so only a full 18-byte match
        // means another section follows.
        if (!c.peekIs(Separator)) {
            break;
        }
        c.skip(qsizetype(Separator.size()));
    }
    const std::array<quint8, 2> ff{0xFF, 0xFF};
    c.expect(ff, "report trailer");
    l.printWidth = c.i32();
    c.u32();
    l.trailerFlag = c.u32();
    c.u32();
    l.reportText = c.text();
    c.u32();
    l.trailerCode = c.u16();
    // The trailer code is stored twice, and the two copies must agree.
    if (c.u16() != l.trailerCode) {
        throw BadRecord("report trailer");
    }
    c.expect(std::array<quint8, 4>{0xFF, 0xFF, 0xFF, 0xFF}, "report trailer");
    c.u16();
    c.expect(ff, "report trailer");
    for (float& m : l.margins) {
        // Margins are stored as whole numbers, so fractional parts written by write are lost.
        m = float(c.u32());
    }
    readWindow(c, l);
    // Nothing may follow the window properties.
    if (!c.atEnd()) {
        throw BadRecord("bytes after the end");
    }
    return l;
}

} // namespace

QByteArray LayoutRecord::write(const ReportLayout& layout)
{
    Writer w;
    w.bytes(Magic);
    w.u8(0);
    w.guid(layout.layoutId);
    w.guid(layout.secondId);
    w.guid(CommonId);
    w.zeros(36);
    w.u32(0); // 89: lengths, patched at the end
    w.u32(0); // 93
    w.u8(0);
    const QByteArray name = platform::encodeAnsi(layout.name);
    w.u16(quint16(name.size()));
    w.bytes(name);
    w.u8(0);
    w.u8(0xFF);
    const QByteArray progId(ProgId);
    w.u16(quint16(progId.size()));
    w.bytes(progId);
    w.u8(0);
    // Separators go only between sections, not before the first one or after the last.
    for (std::size_t i = 0; i < layout.sections.size(); ++i) {
        if (i > 0) {
            w.bytes(Separator);
        }
        writeSection(w, layout.sections[i]);
    }
    w.bytes(std::array<quint8, 2>{0xFF, 0xFF});
    w.u32(quint32(layout.printWidth));
    w.u32(0);
    w.u32(layout.trailerFlag);
    w.u32(0);
    w.text(layout.reportText);
    w.u32(1);
    w.u16(layout.trailerCode);
    w.u16(layout.trailerCode);
    w.bytes(std::array<quint8, 4>{0xFF, 0xFF, 0xFF, 0xFF});
    w.u16(0);
    w.bytes(std::array<quint8, 2>{0xFF, 0xFF});
    for (float m : layout.margins) {
        // Each margin is rounded to the nearest whole number: 1440.6 is stored as 1441.
        w.u32(quint32(std::lround(m)));
    }
    writeWindow(w, layout);
    // The first length excludes the record's first 91 bytes and the second its first 96; a
    // 500-byte record gets 409 and 404.
    w.patch32(89, quint32(w.out.size() - 91));
    w.patch32(93, quint32(w.out.size() - 96));
    return w.out;
}

// Only BadRecord is caught; error is written only when it is given, and holds the reason's text.
std::optional<ReportLayout> LayoutRecord::read(QByteArrayView record, QString* error)
{
    try {
        return readRecord(record);
    } catch (const BadRecord& e) {
        if (error != nullptr) {
            *error = QString::fromLatin1(e.what());
        }
    }
    return std::nullopt;
}

} // namespace strevant::specialreport
