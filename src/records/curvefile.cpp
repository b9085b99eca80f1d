#include "records/curvefile.h"

#include "platform/filewrite.h"
#include "platform/programfolder.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace strevant::records {

namespace vb = platform::vb;
namespace vberr = platform::vberr;
using device::SampleRecord;
using device::SampleStore;
using platform::VbException;

namespace {

const QString ValuePattern = QStringLiteral("#0.0000");

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLeadingSpace(char c) { return isBlank(c) || c == '\r' || c == '\n'; }
bool endsField(char c) { return isBlank(c) || c == ',' || c == '\r' || c == '\n'; }

// Walks the fields of a curve file.
class FieldReader {
public:
    explicit FieldReader(QByteArrayView bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    // The next field; false at the end of the bytes.
    bool next(QByteArrayView& field)
    {
        while (p_ != end_ && isLeadingSpace(*p_)) {
            ++p_;
        }
        if (p_ == end_) {
            return false;
        }
        const char* start = p_;
        while (p_ != end_ && !endsField(*p_)) {
            ++p_;
        }
        field = QByteArrayView(start, p_ - start);
        while (p_ != end_ && isBlank(*p_)) {
            ++p_;
        }
        if (p_ != end_ && *p_ == ',') {
            ++p_;
        }
        return true;
    }

    bool nextNumber(double& value)
    {
        QByteArrayView field;
        if (!next(field)) {
            return false;
        }
        const std::optional<double> number = curveNumber(field);
        if (!number) {
            return false;
        }
        value = *number;
        return true;
    }

    qint64 remaining() const { return end_ - p_; }

private:
    const char* p_;
    const char* end_;
};

// Powers of ten that are exact in a double.
constexpr double ExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

std::optional<double> slowNumber(const char* begin, const char* end)
{
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

[[noreturn]] void throwOpenFailure(const QString& path)
{
    if (!QFileInfo(path).absoluteDir().exists()) {
        throw VbException(vberr::PathNotFound);
    }
    throw VbException(vberr::PathFileAccessError);
}

[[noreturn]] void throwWriteFailure(int cause)
{
    throw VbException(platform::writeErrorNumber(cause, vberr::DeviceIoError));
}

[[noreturn]] void throwCommitFailure(const QSaveFile& file)
{
    throw VbException(file.error() == QFileDevice::ResourceError ? vberr::DiskFull : vberr::DeviceIoError);
}

// ---------------------------------------------------------------- "#0.0000"
//
// vb::Format takes a value in its 15 significant digit form (correctly
// rounded, ties to even, as to_chars gives it) and rounds that form to four
// decimals, halves away from zero; a result of zero has no sign. The same in
// integer arithmetic for magnitudes below 1E10 (in double arithmetic where
// that cannot differ): with a = m / 2^s exactly,
// the 15 digits are M = round(a * 10^(14 - e)) for the decimal exponent e of
// a, and the result in units of 0.0001 is (M + 5 * 10^(k - 1)) / 10^k with
// k = 10 - e digits dropped.

constexpr std::uint64_t Pow10[20] = {1ULL,
                                     10ULL,
                                     100ULL,
                                     1000ULL,
                                     10000ULL,
                                     100000ULL,
                                     1000000ULL,
                                     10000000ULL,
                                     100000000ULL,
                                     1000000000ULL,
                                     10000000000ULL,
                                     100000000000ULL,
                                     1000000000000ULL,
                                     10000000000000ULL,
                                     100000000000000ULL,
                                     1000000000000000ULL,
                                     10000000000000000ULL,
                                     100000000000000000ULL,
                                     1000000000000000000ULL,
                                     10000000000000000000ULL};

// A product of a 53-bit mantissa and a power of ten up to 10^19.
__extension__ typedef unsigned __int128 Wide;

// Sign, eleven integer digits (9999999999.99999 rounds up to 1E10), the
// point and four decimals.
constexpr int FixedTextMax = 17;

// The value in units of 0.0001 as Format rounds it; a below 1E10.
std::uint64_t fixedUnits(double a)
{
    // Below 1E-5 the 15 digit form is at most 1E-5, which rounds to zero.
    if (a < 1e-5) {
        return 0;
    }
    // Away from a half of the last decimal the 15 digits and the value round
    // alike: they differ by at most 5E-15 of the value, the product below by
    // 1.2E-16 more.
    const double scaled = a * 1e4;
    const double below = std::floor(scaled);
    if (std::fabs(scaled - below - 0.5) > 6e-15 * scaled) {
        return std::uint64_t(below) + (scaled - below > 0.5 ? 1 : 0);
    }
    const auto bits = std::bit_cast<std::uint64_t>(a);
    const int biased = int(bits >> 52);
    const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int s = 1075 - biased; // 19 .. 69 in this range
    // floor(log10(2) * binary exponent): e or one below it.
    int e = ((biased - 1023) * 78913) >> 18;
    e = std::clamp(e, -5, 9);
    for (;;) {
        const Wide t = static_cast<Wide>(m) * Pow10[14 - e];
        const Wide whole = t >> s;
        if (whole >= Pow10[15] && e < 9) {
            ++e;
            continue;
        }
        const Wide rest = t - (whole << s);
        const Wide half = static_cast<Wide>(1) << (s - 1);
        auto digits = static_cast<std::uint64_t>(whole);
        if (rest > half || (rest == half && (digits & 1) != 0)) {
            ++digits;
        }
        const int k = 10 - e;
        return (digits + 5 * Pow10[k - 1]) / Pow10[k];
    }
}

// Writes the "#0.0000" text of the value and returns its length; 0 for a
// value this form does not cover (magnitudes from 1E10 on, not finite).
int fixedFourDecimals(double value, char* out)
{
    const double a = std::fabs(value);
    if (!(a < 1e10)) {
        return 0;
    }
    const std::uint64_t units = fixedUnits(a);
    char* p = out;
    if (units != 0 && std::signbit(value)) {
        *p++ = '-';
    }
    std::uint64_t whole = units / 10000;
    auto fraction = unsigned(units % 10000);
    char digits[11];
    int n = 0;
    do {
        digits[n++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (n > 0) {
        *p++ = digits[--n];
    }
    *p++ = '.';
    p[3] = char('0' + fraction % 10);
    fraction /= 10;
    p[2] = char('0' + fraction % 10);
    fraction /= 10;
    p[1] = char('0' + fraction % 10);
    p[0] = char('0' + fraction / 10);
    return int(p + 4 - out);
}

// The rest of a line from value i on, the line standing at column.
void appendCurveLineFrom(QByteArray& out, const double* values, int i, qsizetype column)
{
    for (; i < 4; ++i) {
        if (i > 0) {
            const qsizetype blanks = CurveZoneWidth - column % CurveZoneWidth;
            out.append(blanks, ' ');
            column += blanks;
        }
        const qsizetype before = out.size();
        appendCurveValue(out, values[i]);
        column += out.size() - before;
    }
    out.append("\r\n", 2);
}

} // namespace

bool isSaveStamp(QStringView text)
{
    if (text.size() != SaveStampLength) {
        return false;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

QString dataFolderPath(const platform::ProgramFolder& folder)
{
    return folder.path(QStringLiteral("\\Data\\"));
}

QString curveFilePath(const platform::ProgramFolder& folder, const QString& stamp)
{
    return folder.path(QStringLiteral("\\Data\\") + stamp + QStringLiteral(".DAT"));
}

QByteArray curveCountLine(qint32 count)
{
    QByteArray line;
    if (count >= 0) {
        line.append(' ');
    }
    line.append(QByteArray::number(count));
    line.append(" \r\n");
    return line;
}

void appendCurveValue(QByteArray& out, double value)
{
    char text[FixedTextMax];
    const int n = fixedFourDecimals(value, text);
    if (n > 0) {
        out.append(text, n);
    } else {
        out.append(vb::Format(value, ValuePattern, vb::DecimalSign::Point).toLatin1());
    }
}

void appendCurveLine(QByteArray& out, const SampleRecord& record)
{
    const double values[4] = {record.Force, record.Displacement, record.Extension, record.Time};
    // The line is formed in place and appended once: four values of the
    // short form fit, each at most pushing the next one zone on.
    char line[4 * 2 * CurveZoneWidth + 2];
    int column = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            const int blanks = CurveZoneWidth - column % CurveZoneWidth;
            std::memset(line + column, ' ', std::size_t(blanks));
            column += blanks;
        }
        const int n = fixedFourDecimals(values[i], line + column);
        if (n == 0) {
            // A value of the general form: the slow way for this line.
            out.append(line, column);
            appendCurveLineFrom(out, values, i, column);
            return;
        }
        column += n;
    }
    line[column++] = '\r';
    line[column++] = '\n';
    out.append(line, column);
}

QByteArray curveFileBytes(std::span<const SampleRecord> records)
{
    QByteArray bytes = curveCountLine(qint32(records.size()));
    // A line is 50 to 56 bytes for the usual magnitudes; one reservation
    // avoids most regrowth.
    bytes.reserve(bytes.size() + qsizetype(records.size()) * 56);
    for (const SampleRecord& record : records) {
        appendCurveLine(bytes, record);
    }
    return bytes;
}

void writeCurveFile(const QString& path, std::span<const SampleRecord> records)
{
    if (records.size() > std::size_t(std::numeric_limits<qint32>::max())) {
        throw VbException(vberr::Overflow);
    }
    // A value that cannot be written is refused before the file is touched.
    for (const SampleRecord& r : records) {
        if (!std::isfinite(r.Force) || !std::isfinite(r.Displacement) || !std::isfinite(r.Extension) ||
            !std::isfinite(r.Time)) {
            throw VbException(vberr::Overflow);
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throwOpenFailure(path);
    }
    // Formed and written in pieces through one buffer: the whole text of a
    // long test is never held at once. The file appears only at the commit.
    // The pieces go straight to the descriptor, so a failed write keeps its
    // cause.
    const int fd = file.handle();
    constexpr std::size_t LinesPerPiece = 16384;
    QByteArray piece = curveCountLine(qint32(records.size()));
    piece.reserve(qsizetype(LinesPerPiece) * 64);
    std::size_t i = 0;
    do {
        const std::size_t end = std::min(records.size(), i + LinesPerPiece);
        for (; i < end; ++i) {
            appendCurveLine(piece, records[i]);
        }
        if (const int cause = platform::writeAll(fd, piece)) {
            throwWriteFailure(cause);
        }
        piece.resize(0);
    } while (i < records.size());
    // The commit syncs the file too but goes on when that fails: the data
    // must be on the disk before the file appears and the test counts as
    // saved.
    if (const int cause = platform::syncFile(fd)) {
        throwWriteFailure(cause);
    }
    if (!file.commit()) {
        throwCommitFailure(file);
    }
    // The rows that name the file are stored after this; the name must be as
    // durable as they are.
    platform::syncFolder(QFileInfo(path).absolutePath());
}

std::optional<double> curveNumber(QByteArrayView field)
{
    const char* p = field.data();
    const char* const end = p + field.size();
    if (p == end) {
        return std::nullopt;
    }
    // from_chars takes no "+".
    const char* const body = *p == '+' ? p + 1 : p;
    const bool negative = *p == '-';
    p = negative ? p + 1 : body;

    // Fast path: up to 19 digits with at most one ".", no exponent. The
    // digits form an exact integer and a power of ten divides it once,
    // which is correctly rounded while both are exact.
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; p != end; ++p) {
        if (isDigit(*p)) {
            if (++digits > 19) {
                return slowNumber(body, end);
            }
            mantissa = mantissa * 10 + std::uint64_t(*p - '0');
            if (point) {
                ++decimals;
            }
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (p != end) {
        // An exponent or anything else: the full reader decides.
        if (digits == 0 || (*p != 'e' && *p != 'E')) {
            return std::nullopt;
        }
        return slowNumber(body, end);
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (mantissa > (std::uint64_t(1) << 53) || decimals > 22) {
        return slowNumber(body, end);
    }
    const double value = double(mantissa) / ExactPowers[decimals];
    return negative ? -value : value;
}

std::optional<qint32> readCurveRecords(QByteArrayView bytes, SampleStore& store, qint32 first)
{
    FieldReader in(bytes);
    QByteArrayView field;
    if (first < 0 || !in.next(field)) {
        return std::nullopt;
    }
    const std::optional<double> countValue = curveNumber(field);
    if (!countValue || *countValue < 1 || *countValue != std::floor(*countValue) ||
        *countValue > double(std::numeric_limits<qint32>::max() - first)) {
        return std::nullopt;
    }
    const qint64 count = qint64(*countValue);
    // Four numbers per record, each at least one character with a separator
    // between them.
    if (count * 8 - 1 > in.remaining()) {
        return std::nullopt;
    }

    store.Samples.resize(std::size_t(first) + std::size_t(count));
    SampleRecord* out = store.Samples.data() + first;
    for (qint64 i = 0; i < count; ++i) {
        SampleRecord r;
        if (!in.nextNumber(r.Force) || !in.nextNumber(r.Displacement) || !in.nextNumber(r.Extension) ||
            !in.nextNumber(r.Time)) {
            return std::nullopt;
        }
        out[i] = r;
        if (r.Force > store.MaxForce) {
            store.MaxForce = r.Force;
        }
        if (r.Displacement > store.MaxDisplacement) {
            store.MaxDisplacement = r.Displacement;
        }
        if (r.Extension > store.MaxExtension) {
            store.MaxExtension = r.Extension;
        }
        if (r.Time > store.MaxTime) {
            store.MaxTime = r.Time;
        }
    }
    return qint32(count);
}

std::optional<qint32> readCurveFile(const QString& path, SampleStore& store, qint32 first)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (size <= 0) {
        return std::nullopt;
    }
    if (const uchar* mapped = file.map(0, size)) {
        return readCurveRecords(QByteArrayView(reinterpret_cast<const char*>(mapped), size), store, first);
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != size) {
        return std::nullopt;
    }
    return readCurveRecords(bytes, store, first);
}

} // namespace strevant::records
