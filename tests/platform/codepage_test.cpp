/*
 * Tests the ANSI code page helpers: the code page that STREVANT_CODEPAGE selects, with GBK as the
 * default and fallback, decoding with replacement characters, encoding with one question mark per
 * unrepresentable character, byte-limited prefixes cut at character boundaries, and UTF-8
 * validation. CodePageOverride sets the variable for one test and puts the earlier state back when
 * it leaves scope. Every test that depends on the code page creates one first.
 */
#include "platform/codepage.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

using namespace strevant::platform;

namespace {

// Sets STREVANT_CODEPAGE for one test and puts the old value back.
class CodePageOverride {
public:
    // The old value is kept only when the variable is set, so the destructor can tell unset from
    // set-to-empty and restore exactly that state.
    explicit CodePageOverride(const char* name)
    {
        if (qEnvironmentVariableIsSet("STREVANT_CODEPAGE")) {
            old_ = qgetenv("STREVANT_CODEPAGE");
        }
        qputenv("STREVANT_CODEPAGE", name);
    }
    ~CodePageOverride()
    {
        if (old_) {
            qputenv("STREVANT_CODEPAGE", *old_);
        } else {
            qunsetenv("STREVANT_CODEPAGE");
        }
    }
    // A copy would restore the variable a second time when it is destroyed.
    CodePageOverride(const CodePageOverride&) = delete;
    CodePageOverride& operator=(const CodePageOverride&) = delete;

private:
    std::optional<QByteArray> old_;
};

// The character decodeAnsi puts in place of each byte sequence it cannot decode.
const QChar Bad = QChar::ReplacementCharacter;

} // namespace

TEST(CodePage, DefaultsToGbk)
{
    // An empty value yields GBK, as when no code page is chosen.
    CodePageOverride unset("");
    EXPECT_EQ(ansiCodePage(), QByteArray("GBK"));
}

TEST(CodePage, DecodesGbkAndReplacesInvalidBytes)
{
    CodePageOverride gbk("GBK");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    // \xFF cannot start a GBK character and becomes one replacement character. A lead byte \xD6
    // with no trail byte at the end also becomes one. An embedded NUL passes through as U+0000 and
    // does not end the text.
    const Case cases[] = {
        {"empty", QByteArray(), QString()},
        {"ascii", QByteArray("Hintinfo=OK"), QStringLiteral("Hintinfo=OK")},
        {"chinese", QByteArray("\xCC\xE1\xCA\xBE"), QStringLiteral(u"提示")},
        {"mixed", QByteArray("a\xD6\xD0" "b"), QStringLiteral(u"a中b")},
        {"invalid byte in the middle", QByteArray("a\xFF" "b"), QStringLiteral("a") + Bad + QStringLiteral("b")},
        {"lead byte cut off at the end", QByteArray("a\xD6"), QStringLiteral("a") + Bad},
        {"nul kept", QByteArray("a\0b", 3), QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeAnsi(c.bytes), c.expected) << c.name;
    }
}

TEST(CodePage, EncodesUnrepresentableCharactersAsOneQuestionMark)
{
    CodePageOverride gbk("GBK");
    struct Case {
        const char* name;
        QString text;
        QByteArray expected;
    };
    // A high surrogate with no low surrogate after it. Like an emoji, which is a whole surrogate
    // pair, it encodes as one '?'.
    const QChar loneHigh(char16_t(0xD83D));
    const Case cases[] = {
        {"ascii", QStringLiteral("abc"), QByteArray("abc")},
        {"chinese", QStringLiteral(u"中文"), QByteArray("\xD6\xD0\xCE\xC4")},
        {"emoji is one character", QStringLiteral(u"a😀b"), QByteArray("a?b")},
        {"lone surrogate", QStringLiteral("a") + loneHigh + QStringLiteral("b"), QByteArray("a?b")},
        {"lone surrogate at the end", QStringLiteral("a") + loneHigh, QByteArray("a?")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeAnsi(c.text), c.expected) << c.name;
        // The byte length must agree with the encoding, so each unrepresentable character also
        // counts as one byte here.
        EXPECT_EQ(ansiByteLength(c.text), c.expected.size()) << c.name;
    }
}

TEST(CodePage, FollowsTheEnvironmentAndFallsBackForUnknownNames)
{
    {
        CodePageOverride western("CP1252");
        EXPECT_EQ(decodeAnsi(QByteArray("caf\xE9")), QStringLiteral(u"café"));
        // Under CP1252 the Chinese character has no mapping and becomes '?', while é is the single
        // byte E9.
        EXPECT_EQ(encodeAnsi(QStringLiteral(u"中é")), QByteArray("?\xE9"));
    }
    {
        // An unknown name falls back to GBK, so D6 D0 decodes as a Chinese character. After both
        // overrides end, the variable is back to its earlier state, and GBK decoding is expected
        // there too.
        CodePageOverride unknown("NO-SUCH-CODEPAGE");
        EXPECT_EQ(decodeAnsi(QByteArray("\xD6\xD0")), QStringLiteral(u"中"));
    }
    EXPECT_EQ(decodeAnsi(QByteArray("\xD6\xD0")), QStringLiteral(u"中"));
}

TEST(CodePage, PrefixLengthNeverSplitsACharacter)
{
    CodePageOverride gbk("GBK");
    struct Case {
        const char* name;
        QString text;
        qsizetype maxBytes;
        qsizetype expected;
    };
    // The result counts UTF-16 units, not bytes. "a中文" with 4 bytes takes a (1 byte) and 中 (2), 3
    // bytes in all; 文 would reach 5, so the result is 2. Each emoji encodes to one '?' byte but
    // takes two units, so 2 bytes cover two emoji and give 4.
    const Case cases[] = {
        {"ascii cut", QStringLiteral("abcdef"), 4, 4},
        {"ascii fits", QStringLiteral("abc"), 499, 3},
        {"double-byte stops before a half", QStringLiteral(u"中文字"), 5, 2},
        {"double-byte exact", QStringLiteral(u"中文字"), 4, 2},
        {"mixed odd offset", QStringLiteral(u"a中文"), 4, 2},
        {"unrepresentable counts one", QStringLiteral(u"😀😀😀"), 2, 4},
        {"zero", QStringLiteral(u"中"), 0, 0},
        {"one byte is too small for a double-byte character", QStringLiteral(u"中"), 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ansiPrefixLength(c.text, c.maxBytes), c.expected) << c.name;
    }
}

TEST(CodePage, RecognisesWellFormedUtf8Only)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool valid;
    };
    // Each invalid case is one way UTF-8 can be ill-formed: a longer form than the code point
    // needs (C0 80), an encoded surrogate (ED A0 80), a code point above U+10FFFF, a sequence cut
    // off at the end, a continuation byte with no lead, a byte that never starts a sequence, and
    // GBK bytes whose trail byte is not a continuation byte.
    const Case cases[] = {
        {"empty", QByteArray(), true},
        {"ascii longer than a word", QByteArray("abcdefghijklmnopqrstuvwxyz"), true},
        {"two, three and four bytes", QByteArray("\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"), true},
        {"chinese after ascii run", QByteArray("Hintinfo=\xE6\x8F\x90\xE7\xA4\xBA"), true},
        {"gbk text", QByteArray("\xD6\xD0\xCE\xC4"), false},
        {"overlong two bytes", QByteArray("\xC0\x80"), false},
        {"overlong three bytes", QByteArray("\xE0\x80\x80"), false},
        {"overlong four bytes", QByteArray("\xF0\x80\x80\x80"), false},
        {"surrogate", QByteArray("\xED\xA0\x80"), false},
        {"above U+10FFFF", QByteArray("\xF4\x90\x80\x80"), false},
        {"cut off", QByteArray("ab\xE4\xB8"), false},
        {"lone continuation", QByteArray("a\x80"), false},
        {"invalid lead", QByteArray("\xFF"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.name;
    }
}
