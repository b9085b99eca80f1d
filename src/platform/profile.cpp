#include "platform/profile.h"

#include "platform/codepage.h"
#include "platform/filewrite.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringView>

#include <cstring>
#include <optional>
#include <vector>

namespace strevant::platform {

namespace {

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";
constexpr qsizetype Utf8BomSize = 3;

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

QByteArrayView trimmed(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(static_cast<unsigned char>(bytes[begin]))) {
        ++begin;
    }
    while (end > begin && isBlank(static_cast<unsigned char>(bytes[end - 1]))) {
        --end;
    }
    return bytes.sliced(begin, end - begin);
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin].unicode())) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1].unicode())) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

QStringView withoutTrailingBlanks(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text[end - 1].unicode())) {
        --end;
    }
    return text.first(end);
}

// The bytes of a profile file, with its code page decided on first need.
class ProfileText {
public:
    explicit ProfileText(QByteArray bytes) : bytes_(std::move(bytes))
    {
        if (bytes_.startsWith(Utf8Bom)) {
            bodyStart_ = Utf8BomSize;
        }
    }

    QByteArrayView bom() const { return QByteArrayView(bytes_).first(bodyStart_); }
    QByteArrayView body() const { return QByteArrayView(bytes_).sliced(bodyStart_); }

    bool isUtf8()
    {
        if (!utf8_) {
            utf8_ = !isAscii(QByteArrayView(bytes_)) && isValidUtf8(bytes_);
        }
        return *utf8_;
    }

    QString decode(QByteArrayView raw)
    {
        if (isAscii(raw)) {
            return QString::fromLatin1(raw);
        }
        return isUtf8() ? QString::fromUtf8(raw) : decodeAnsi(raw);
    }

    QByteArray encode(QStringView text) { return isUtf8() ? text.toUtf8() : encodeAnsi(text); }

private:
    QByteArray bytes_;
    qsizetype bodyStart_ = 0;
    std::optional<bool> utf8_;
};

// Splits text into lines at LF, dropping one CR before it.
class LineReader {
public:
    explicit LineReader(QByteArrayView text) : text_(text) {}

    bool next(QByteArrayView& line)
    {
        if (pos_ >= text_.size()) {
            return false;
        }
        const char* start = text_.data() + pos_;
        const auto rest = static_cast<size_t>(text_.size() - pos_);
        const void* found = std::memchr(start, '\n', rest);
        const qsizetype length =
            found != nullptr ? static_cast<const char*>(found) - start : static_cast<qsizetype>(rest);
        line = QByteArrayView(start, length);
        pos_ += length + 1;
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        return true;
    }

private:
    QByteArrayView text_;
    qsizetype pos_ = 0;
};

// A section or key name as asked for: matched without case and blanks.
class Name {
public:
    explicit Name(const QString& name)
        : text_(trimmed(QStringView(name)).toString()), ascii_(isAscii(QStringView(text_)))
    {
        if (ascii_) {
            latin1_ = text_.toLatin1();
        }
    }

    const QString& text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }

    bool matches(QStringView candidate) const
    {
        return trimmed(candidate).compare(text_, Qt::CaseInsensitive) == 0;
    }

    // A trimmed raw name from the file.
    bool matches(QByteArrayView raw, ProfileText& file) const
    {
        if (ascii_) {
            return raw.size() == latin1_.size() && isAscii(raw) &&
                   qstrnicmp(raw.data(), raw.size(), latin1_.constData(), latin1_.size()) == 0;
        }
        return matches(QStringView(file.decode(raw)));
    }

private:
    QString text_;
    bool ascii_;
    QByteArray latin1_;
};

// Finds the first section of a name and the first key of a name in it, one
// line at a time.
class KeyFinder {
public:
    KeyFinder(ProfileText& file, const Name& section, const Name& key)
        : file_(file), section_(section), key_(key)
    {
    }

    // Takes the next line; false once nothing further can change the answer.
    bool feed(QByteArrayView line, qsizetype index)
    {
        const QByteArrayView text = trimmed(line);
        if (text.isEmpty()) {
            return true;
        }
        if (text.front() == '[') {
            if (inside_) {
                inside_ = false;
                return false; // the first section of the name ended without the key
            }
            // Decoded before looking for ']': in a double-byte code page it
            // can be the second byte of a character.
            const QString header = file_.decode(text);
            const qsizetype close = header.indexOf(QLatin1Char(']'));
            if (close > 0 && section_.matches(QStringView(header).sliced(1, close - 1))) {
                inside_ = true;
                sectionFound = true;
                lastSectionLine = index;
            }
            return true;
        }
        if (!inside_) {
            return true;
        }
        lastSectionLine = index;
        if (text.front() == ';') {
            return true;
        }
        const qsizetype equals = text.indexOf('=');
        if (equals < 0) {
            return true;
        }
        const QByteArrayView name = trimmed(text.first(equals));
        if (name.isEmpty() || !key_.matches(name, file_)) {
            return true;
        }
        keyLine = index;
        keyName = name;
        value = text.sliced(equals + 1);
        return false;
    }

    bool sectionFound = false;
    qsizetype lastSectionLine = -1; // the section's last line that is not blank
    qsizetype keyLine = -1;
    QByteArrayView keyName; // as spelt in the file
    QByteArrayView value;   // raw, without trailing blanks

private:
    ProfileText& file_;
    const Name& section_;
    const Name& key_;
    bool inside_ = false;
};

// The contents of a regular file; nothing when it is missing, not a regular
// file or cannot be read.
std::optional<QByteArray> readFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

QString cutToBuffer(QStringView text, int bufferSize)
{
    return text.first(ansiPrefixLength(text, qsizetype(bufferSize) - 1)).toString();
}

QStringView withoutQuotes(QStringView text)
{
    if (text.size() >= 2) {
        const QChar first = text.front();
        if ((first == u'"' || first == u'\'') && text.back() == first) {
            return text.sliced(1, text.size() - 2);
        }
    }
    return text;
}

bool validSectionName(const QString& name)
{
    if (name.isEmpty()) {
        return false;
    }
    return !name.contains(u'\r') && !name.contains(u'\n') && !name.contains(QChar(0)) &&
           !name.contains(u']');
}

bool validKeyName(const QString& name)
{
    if (name.isEmpty() || name.front() == u';' || name.front() == u'[') {
        return false;
    }
    return !name.contains(u'\r') && !name.contains(u'\n') && !name.contains(QChar(0)) &&
           !name.contains(u'=');
}

// A file without any write permission is read-only, as the read-only
// attribute makes it, even for a user who could write it anyway.
bool isReadOnly(const QFileInfo& info)
{
    constexpr auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return (info.permissions() & writeBits) == 0;
}

} // namespace

QString getPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int bufferSize,
                                const QString& filePath)
{
    if (bufferSize <= 0) {
        return {};
    }
    const auto fallback = [&] { return cutToBuffer(withoutTrailingBlanks(defaultValue), bufferSize); };

    const Name sectionName(section);
    const Name keyName(key);
    if (sectionName.isEmpty() || keyName.isEmpty()) {
        return fallback();
    }
    std::optional<QByteArray> bytes = readFile(filePath);
    if (!bytes) {
        return fallback();
    }
    ProfileText file(std::move(*bytes));
    KeyFinder finder(file, sectionName, keyName);
    LineReader lines(file.body());
    QByteArrayView line;
    for (qsizetype index = 0; lines.next(line); ++index) {
        if (!finder.feed(line, index)) {
            break;
        }
    }
    if (finder.keyLine < 0) {
        return fallback();
    }
    QString value = file.decode(finder.value);
    const qsizetype nul = value.indexOf(QChar(0));
    if (nul >= 0) {
        value.truncate(nul);
    }
    return cutToBuffer(withoutQuotes(trimmed(QStringView(value))), bufferSize);
}

qint32 writePrivateProfileString(const QString& section, const QString& key,
                                 const QString& value, const QString& filePath)
{
    const Name sectionName(section);
    const Name keyName(key);
    if (!validSectionName(sectionName.text()) || !validKeyName(keyName.text()) || filePath.isEmpty()) {
        return 0;
    }

    QByteArray bytes;
    const QFileInfo info(filePath);
    if (info.exists()) {
        if (!info.isFile() || isReadOnly(info)) {
            return 0;
        }
        std::optional<QByteArray> read = readFile(filePath);
        if (!read) {
            return 0; // its other lines could not be kept
        }
        bytes = std::move(*read);
    }

    ProfileText file(std::move(bytes));
    std::vector<QByteArrayView> lines;
    {
        LineReader reader(file.body());
        QByteArrayView line;
        while (reader.next(line)) {
            lines.push_back(line);
        }
    }
    KeyFinder finder(file, sectionName, keyName);
    for (qsizetype index = 0; index < qsizetype(lines.size()); ++index) {
        if (!finder.feed(lines[size_t(index)], index)) {
            break;
        }
    }

    QString safeValue = value;
    for (QChar& c : safeValue) {
        if (c == u'\r' || c == u'\n' || c.unicode() == 0) {
            c = u' ';
        }
    }
    const QByteArray crlf("\r\n");
    const QByteArray encodedValue = file.encode(safeValue);
    const QByteArray newKeyLine = file.encode(keyName.text()) + '=' + encodedValue;

    QByteArray out;
    out.reserve(file.bom().size() + file.body().size() + qsizetype(lines.size()) + newKeyLine.size() +
                sectionName.text().size() * 2 + 8);
    out += file.bom();
    for (qsizetype index = 0; index < qsizetype(lines.size()); ++index) {
        if (index == finder.keyLine) {
            out += finder.keyName;
            out += '=';
            out += encodedValue;
        } else {
            out += lines[size_t(index)];
        }
        out += crlf;
        if (finder.keyLine < 0 && index == finder.lastSectionLine) {
            out += newKeyLine + crlf;
        }
    }
    if (!finder.sectionFound) {
        out += '[' + file.encode(sectionName.text()) + ']' + crlf;
        out += newKeyLine + crlf;
    }

    // A folder that takes no temporary file gets the profile written in
    // place: there a failed sync reports the key not written though the file
    // may already hold it, as no earlier file is left to keep.
    QSaveFile save(filePath);
    save.setDirectWriteFallback(true);
    if (!save.open(QIODevice::WriteOnly)) {
        return 0;
    }
    // The commit goes on when its own sync fails: the new file must be on
    // the disk before it takes the place of the old one.
    if (save.write(out) != out.size() || !save.flush() || syncFile(int(save.handle())) != 0) {
        save.cancelWriting();
        return 0;
    }
    return save.commit() ? 1 : 0;
}

} // namespace strevant::platform
