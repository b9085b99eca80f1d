/*
 * Converts between UTF-16 text and the ANSI code page named by STREVANT_CODEPAGE, with helpers
 * that test for ASCII and well-formed UTF-8 and measure encoded lengths. Each thread keeps one
 * Converter whose pair of iconv descriptors is reopened only when the configured name changes,
 * while currentConverter() reads the variable again on every call. Decoding and encoding skip
 * iconv for pure ASCII input, reset the descriptor's shift state before each conversion, grow the
 * output on E2BIG and put one replacement per bad sequence before going on. ansiPrefixLength
 * builds on ansiByteLength to fit text into a byte budget.
 */
#include "platform/codepage.h"

#include <QtGlobal>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace strevant::platform {

namespace {

// Used when the variable is unset or empty, and as the fallback when the configured name does not
// open.
constexpr char DefaultCodePage[] = "GBK";

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// Matches the order in which QString stores its units, so its buffer can be handed to iconv as
// bytes.
constexpr char Utf16[] = "UTF-16LE";
#else
constexpr char Utf16[] = "UTF-16BE";
#endif

// What iconv_open returns when it fails.
const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);
// What iconv returns when a conversion stops on an error; errno then tells why.
constexpr size_t IconvFailed = static_cast<size_t>(-1);

QByteArrayView configuredCodePage()
{
    // A set but empty variable counts as unset.
    const char* name = std::getenv("STREVANT_CODEPAGE");
    if (name == nullptr || *name == '\0') {
        return QByteArrayView(DefaultCodePage);
    }
    return QByteArrayView(name, static_cast<qsizetype>(std::strlen(name)));
}

// A pair of iconv descriptors between the configured code page and UTF-16,
// reopened only when the configured name changes.
class Converter {
public:
    // Copying is deleted because the descriptors are owned and closed by the destructor.
    Converter() = default;
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { close(); }

    // False when neither the configured code page nor the default one opens.
    bool select(QByteArrayView wanted)
    {
        // Same name as last time: no reopening, even when that earlier attempt failed, so a name
        // that does not open is not retried on every call.
        if (opened_ && name_ == wanted) {
            return usable();
        }
        close();
        // Marked opened before trying, so a failure is remembered under this name and select
        // returns false quickly next time.
        opened_ = true;
        name_ = wanted.toByteArray();
        if (!open(name_.constData())) {
            // When the default fails as well, both descriptors stay NoConverter and usable() is
            // false.
            open(DefaultCodePage);
        }
        return usable();
    }

    iconv_t decoder() const { return decoder_; }
    iconv_t encoder() const { return encoder_; }

private:
    bool usable() const { return decoder_ != NoConverter && encoder_ != NoConverter; }

    bool open(const char* codePage)
    {
        // iconv_open takes the target first: the decoder turns code-page bytes into UTF-16, the
        // encoder the reverse.
        decoder_ = iconv_open(Utf16, codePage);
        encoder_ = iconv_open(codePage, Utf16);
        if (usable()) {
            return true;
        }
        // If only one direction opened, it is closed too, so a Converter is either fully usable or
        // holds nothing.
        close();
        return false;
    }

    void close()
    {
        if (decoder_ != NoConverter) {
            iconv_close(decoder_);
        }
        if (encoder_ != NoConverter) {
            iconv_close(encoder_);
        }
        decoder_ = NoConverter;
        encoder_ = NoConverter;
    }

    QByteArray name_;
    bool opened_ = false;
    iconv_t decoder_ = NoConverter;
    iconv_t encoder_ = NoConverter;
};

Converter* currentConverter()
{
    // iconv descriptors carry conversion state, so each thread gets its own Converter; it is
    // closed when the thread ends.
    thread_local Converter converter;
    return converter.select(configuredCodePage()) ? &converter : nullptr;
}

// True when none of the eight bytes at p has its top bit set.
bool isAsciiWord(const void* p)
{
    // Copied through memcpy so p need not be aligned for a 64-bit load.
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// UTF-16 units of the character that starts at index i.
qsizetype characterUnits(QStringView text, qsizetype i)
{
    // A high surrogate without a following low one counts as a single unit, as does a lone low
    // surrogate.
    if (isHighSurrogate(text[i].unicode()) && i + 1 < text.size() &&
        isLowSurrogate(text[i + 1].unicode())) {
        return 2;
    }
    return 1;
}

} // namespace

QByteArray ansiCodePage()
{
    return configuredCodePage().toByteArray();
}

bool isAscii(QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    // Eight bytes at a time while a full word remains; the tail of fewer than eight is checked
    // byte by byte.
    while (n >= 8) {
        if (!isAsciiWord(p)) {
            return false;
        }
        p += 8;
        n -= 8;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            // Runs of ASCII go a word at a time.
            ++i;
            // After the ASCII byte at i, whole words are skipped only while all eight bytes are
            // ASCII; the first word with a high byte is then walked byte by byte.
            while (i + 8 <= n && isAsciiWord(p + i)) {
                i += 8;
            }
            continue;
        }
        int trail = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // 0x80 to 0xC1 are refused: bare continuation bytes, or leads of overlong two-byte forms;
        // 0xF5 and up would lie above U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            trail = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            trail = 2;
            if (c == 0xE0) {
                low = 0xA0; // overlong
            } else if (c == 0xED) {
                high = 0x9F; // surrogates
            }
        } else if (c >= 0xF0 && c <= 0xF4) {
            trail = 3;
            if (c == 0xF0) {
                low = 0x90; // overlong
            } else if (c == 0xF4) {
                high = 0x8F; // above U+10FFFF
            }
        } else {
            return false;
        }
        // The lead at i needs trail more bytes: with n = 3, i = 1 and trail = 2 only one byte
        // follows, so n - i = 2 is not enough.
        if (n - i <= trail) {
            return false;
        }
        // Only the first continuation byte has a narrowed range; the others are always 0x80 to
        // 0xBF.
        if (p[i + 1] < low || p[i + 1] > high) {
            return false;
        }
        for (int k = 2; k <= trail; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) {
                return false;
            }
        }
        i += trail + 1;
    }
    return true;
}

QString decodeAnsi(QByteArrayView bytes)
{
    // ASCII bytes map to the same characters in Latin-1, so no converter is needed.
    if (isAscii(bytes)) {
        return QString::fromLatin1(bytes);
    }
    Converter* converter = currentConverter();
    if (converter == nullptr) {
        // No usable converter: each byte becomes the character of the same value.
        return QString::fromLatin1(bytes);
    }
    const iconv_t cd = converter->decoder();
    // Resets the descriptor's shift state, which may be left over from an earlier conversion on
    // this thread.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    // Starts with room for one UTF-16 unit per byte plus 8; a code page that yields more grows it
    // on E2BIG.
    QString out(bytes.size() + 8, Qt::Uninitialized);
    qsizetype used = 0; // UTF-16 units written
    char* in = const_cast<char*>(bytes.data()); // iconv's signature; the input is not written
    size_t inLeft = static_cast<size_t>(bytes.size());
    while (inLeft > 0) {
        // The pointers are formed again on each pass because a resize may move the buffer.
        char* base = reinterpret_cast<char*>(out.data());
        char* outPtr = base + used * 2;
        size_t outLeft = static_cast<size_t>(out.size() - used) * 2;
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        // Bytes written so far turned back into UTF-16 units.
        used = (outPtr - base) / 2;
        // A result other than IconvFailed means all input was converted.
        if (result != IconvFailed) {
            break;
        }
        if (error == E2BIG) {
            // Grows to twice plus 8 units, e.g. 16 to 40, and the same input position is tried
            // again.
            out.resize(out.size() * 2 + 8);
            continue;
        }
        // An invalid sequence (EILSEQ) or one cut off at the end (EINVAL):
        // one replacement character, then go on with the next byte.
        if (used == out.size()) {
            out.resize(out.size() + 8);
        }
        out[used++] = QChar::ReplacementCharacter;
        // EINVAL means the input ends inside a sequence: one replacement stands for that whole
        // tail and decoding stops.
        if (error != EILSEQ) {
            break;
        }
        // Skips only the first byte of the bad sequence, so the bytes after it can still start a
        // valid character.
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Drops the unused capacity.
    out.truncate(used);
    return out;
}

QByteArray encodeAnsi(QStringView text)
{
    // ASCII text encodes to the same bytes in Latin-1.
    if (isAscii(text)) {
        return text.toLatin1();
    }
    Converter* converter = currentConverter();
    if (converter == nullptr) {
        return text.toLatin1();
    }
    const iconv_t cd = converter->encoder();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    // Room for two bytes per UTF-16 unit plus 8, grown on E2BIG like the decoder's.
    QByteArray out(text.size() * 2 + 8, Qt::Uninitialized);
    qsizetype used = 0;
    // The UTF-16 units are passed as raw bytes, in the byte order Utf16 names.
    char* const inBase = const_cast<char*>(reinterpret_cast<const char*>(text.utf16()));
    char* in = inBase;
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        size_t outLeft = static_cast<size_t>(out.size() - used);
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        used = outPtr - out.data();
        if (result != IconvFailed) {
            break;
        }
        if (error == E2BIG) {
            out.resize(out.size() * 2 + 8);
            continue;
        }
        if (used == out.size()) {
            out.resize(out.size() + 8);
        }
        out[used++] = '?';
        if (error != EILSEQ) {
            break;
        }
        // in points at the unit iconv refused; the whole character there is skipped, so a valid
        // surrogate pair gives one '?' and a lone surrogate gives one too.
        const qsizetype index = (in - inBase) / 2;
        const qsizetype units = characterUnits(text, index);
        in += units * 2;
        inLeft -= static_cast<size_t>(units) * 2;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Stateful code pages end with their shift back to the initial state.
    char* outPtr = out.data() + used;
    // The flush call adds its shift bytes only when it succeeds; otherwise used stays as it was.
    size_t outLeft = static_cast<size_t>(out.size() - used);
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != IconvFailed) {
        used = outPtr - out.data();
    }
    out.truncate(used);
    return out;
}

qsizetype ansiByteLength(QStringView text)
{
    // Each ASCII unit takes one byte, so no encoding is needed.
    if (isAscii(text)) {
        return text.size();
    }
    return encodeAnsi(text).size();
}

qsizetype ansiPrefixLength(QStringView text, qsizetype maxBytes)
{
    // A budget of zero or less fits nothing.
    if (maxBytes <= 0) {
        return 0;
    }
    if (isAscii(text)) {
        // ASCII: one byte per unit, so the prefix is simply cut at maxBytes.
        return std::min(text.size(), maxBytes);
    }
    // The whole text fits, so the character walk below is skipped.
    if (ansiByteLength(text) <= maxBytes) {
        return text.size();
    }
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype units = characterUnits(text, i);
        // Each non-ASCII character is measured by encoding it alone. With GBK, "a中b" and maxBytes
        // 3 gives a = 1, 中 = 2 for 3 bytes, then b would make 4, so the result is 2 units.
        const qsizetype length = text[i].unicode() < 0x80 ? 1 : ansiByteLength(text.mid(i, units));
        if (bytes + length > maxBytes) {
            break;
        }
        bytes += length;
        i += units;
    }
    return i;
}

} // namespace strevant::platform
