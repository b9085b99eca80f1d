#include "records/curvefile.h"

#include "platform/programfolder.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <cstdint>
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

[[noreturn]] void throwWriteFailure(const QSaveFile& file)
{
    throw VbException(file.error() == QFileDevice::ResourceError ? vberr::DiskFull : vberr::DeviceIoError);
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

void appendCurveLine(QByteArray& out, const SampleRecord& record)
{
    const double values[4] = {record.Force, record.Displacement, record.Extension, record.Time};
    qsizetype column = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            const qsizetype blanks = CurveZoneWidth - column % CurveZoneWidth;
            out.append(blanks, ' ');
            column += blanks;
        }
        const QByteArray text = vb::Format(values[i], ValuePattern, vb::DecimalSign::Point).toLatin1();
        out.append(text);
        column += text.size();
    }
    out.append("\r\n", 2);
}

QByteArray curveFileBytes(std::span<const SampleRecord> records)
{
    QByteArray bytes = curveCountLine(qint32(records.size()));
    // A typical line is 50 bytes; one reservation avoids most regrowth.
    bytes.reserve(bytes.size() + qsizetype(records.size()) * 52);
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
    // Formed completely before the file is touched: a value that cannot be
    // written leaves no file at all.
    const QByteArray bytes = curveFileBytes(records);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throwOpenFailure(path);
    }
    if (file.write(bytes) != bytes.size()) {
        throwWriteFailure(file);
    }
    if (!file.commit()) {
        throwWriteFailure(file);
    }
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
