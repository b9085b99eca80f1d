/*
 * Tests getPrivateProfileString and writePrivateProfileString on an INI file in a temporary
 * folder. Reads are checked for key lookup rules, decoding (UTF-8 with or without BOM, otherwise
 * the ANSI code page produced by encodeAnsi), and cutting to the buffer size. Writes are checked
 * for in-place editing, keeping the file's encoding and permissions, refusing names that cannot be
 * stored, and keeping the earlier file when the sync to disk fails. The Profile fixture sends
 * every read and write to Test.ini in its TempFolder.
 */
#include "platform/profile.h"

#include "platform/codepage.h"
#include "support/syncprobe.h"
#include "support/testenv.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

using namespace strevant::platform;
using strevant::test::TempFolder;

namespace {

// The text stops at its first NUL byte, so the case that needs an embedded NUL builds its
// QByteArray with an explicit length of 14.
QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

QByteArray utf8(const char16_t* text)
{
    return QString::fromUtf16(text).toUtf8();
}

// Encodes with encodeAnsi; the tests named "gbk" expect this to give two bytes per Chinese
// character.
QByteArray gbk(const char16_t* text)
{
    return encodeAnsi(QString::fromUtf16(text));
}

// The three-byte UTF-8 byte order mark.
const QByteArray Bom("\xEF\xBB\xBF");

class Profile : public ::testing::Test {
protected:
    // The "<default>" default makes a failed lookup visible in expected values. The size defaults
    // to ProfileBufferSize, the same value the routine's callers use.
    QString read(const QString& section, const QString& key, const QString& def = QStringLiteral("<default>"),
                 int size = ProfileBufferSize) const
    {
        return getPrivateProfileString(section, key, def, size, path());
    }
    // A nonzero result means the write succeeded; zero means it was refused or failed.
    qint32 write(const QString& section, const QString& key, const QString& value) const
    {
        return writePrivateProfileString(section, key, value, path());
    }
    QString path() const { return folder.file(QStringLiteral("Test.ini")); }
    void put(const QByteArray& content) const { folder.write(QStringLiteral("Test.ini"), content); }
    QByteArray contents() const { return folder.read(QStringLiteral("Test.ini")); }

    TempFolder folder;
};

struct ReadCase {
    const char* name;
    QByteArray file;
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
};

} // namespace

TEST_F(Profile, ReadsKeysAsThePrivateProfileRoutineDoes)
{
    // In "gbk section whose second byte is ]" the expected match shows that the header must not
    // end at that byte inside the character. In "header without ] opens no section" the expected
    // default shows that the unclosed line still ends section a, so k=2 is not found there.
    const ReadCase cases[] = {
        {"gbk file", bytes("[system]\r\nHintinfo=") + gbk(u"提示") + "\r\n", u"system", u"Hintinfo", u"提示"},
        {"utf-8 file", utf8(u"[system]\r\nHintinfo=提示\r\n"), u"system", u"Hintinfo", u"提示"},
        {"utf-8 file with bom", Bom + utf8(u"[system]\r\nSave=保存\r\n"), u"system", u"Save", u"保存"},
        {"bom on an ascii file", Bom + "[a]\r\nk=v\r\n", u"a", u"k", u"v"},
        {"gbk section and key names", gbk(u"[材料]\r\n名称=值\r\n"), u"材料", u"名称", u"值"},
        {"gbk section whose second byte is ]", gbk(u"[乚]\r\nk=1\r\n"), u"乚", u"k", u"1"},
        {"names without case", bytes("[SYSTEM]\r\nhintINFO=x\r\n"), u"System", u"HintInfo", u"x"},
        {"blank after the asked key", bytes("[system]\r\nQinfo=ask\r\n"), u"system", u"Qinfo ", u"ask"},
        {"blank after the key in the file", bytes("[system]\r\nDataErr =bad\r\n"), u"system", u"DataErr", u"bad"},
        {"blanks around names", bytes("[ system ]\r\n\t Qinfo \t= ask\r\n"), u" system", u"Qinfo ", u"ask"},
        {"value trimmed", bytes("[a]\r\nk=  \t v w \t \r\n"), u"a", u"k", u"v w"},
        {"empty value", bytes("[a]\r\nk=\r\n"), u"a", u"k", u""},
        {"equals sign in value", bytes("[a]\r\nk=x=y\r\n"), u"a", u"k", u"x=y"},
        {"double quotes removed", bytes("[a]\r\nk= \"  q  \" \r\n"), u"a", u"k", u"  q  "},
        {"single quotes removed", bytes("[a]\r\nk='q'\r\n"), u"a", u"k", u"q"},
        {"unmatched quotes kept", bytes("[a]\r\nk=\"q'\r\n"), u"a", u"k", u"\"q'"},
        {"lone quote kept", bytes("[a]\r\nk=\"\r\n"), u"a", u"k", u"\""},
        {"lf line ends", bytes("[a]\nx=1\nk=2\n"), u"a", u"k", u"2"},
        {"no final line end", bytes("[a]\r\nk=2"), u"a", u"k", u"2"},
        {"first key wins", bytes("[a]\r\nk=1\r\nK=2\r\n"), u"a", u"k", u"1"},
        {"first section wins", bytes("[a]\r\nk=1\r\n[b]\r\n[A]\r\nk=2\r\n"), u"a", u"k", u"1"},
        {"later section of the name is not searched", bytes("[a]\r\nx=1\r\n[a]\r\nk=2\r\n"), u"a", u"k",
         u"<default>"},
        {"comment line", bytes("[a]\r\n;k=1\r\n  ; k=2\r\nk=3\r\n"), u"a", u"k", u"3"},
        {"comment is no section", bytes("[a]\r\n;[b]\r\nk=1\r\n"), u"a", u"k", u"1"},
        {"semicolon inside a value kept", bytes("[a]\r\nk=1 ; note\r\n"), u"a", u"k", u"1 ; note"},
        {"malformed lines skipped", bytes("[a]\r\ngarbage\r\n=orphan\r\n\x01\x02\xFF\r\nk=1\r\n"), u"a", u"k",
         u"1"},
        {"key before any section", bytes("k=1\r\n[a]\r\n"), u"a", u"k", u"<default>"},
        {"header without ] opens no section", bytes("[a]\r\nx=1\r\n[b\r\nk=2\r\n"), u"a", u"k", u"<default>"},
        {"nul ends the value", QByteArray("[a]\r\nk=ab\0cd\r\n", 14), u"a", u"k", u"ab"},
        {"missing section", bytes("[a]\r\nk=1\r\n"), u"b", u"k", u"<default>"},
        {"missing key", bytes("[a]\r\nk=1\r\n"), u"a", u"j", u"<default>"},
        {"empty key name", bytes("[a]\r\n=1\r\n"), u"a", u"", u"<default>"},
        {"empty section name", bytes("[]\r\nk=1\r\n"), u"", u"k", u"<default>"},
    };
    // put() overwrites the file for each case, so the cases do not affect one another.
    for (const ReadCase& c : cases) {
        put(c.file);
        EXPECT_EQ(read(QString::fromUtf16(c.section), QString::fromUtf16(c.key)), QString::fromUtf16(c.expected))
            << c.name;
    }
}

TEST_F(Profile, InvalidBytesInAnAnsiFileAreReplaced)
{
    // The test expects the valid double-byte pair to become one character, and both the lone 0xFF
    // and the final lead byte with no second byte to become U+FFFD each.
    put(bytes("[a]\r\nk=x\xFF\xD6\xD0y\xD6\r\n"));
    const QChar bad = QChar::ReplacementCharacter;
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("k")),
              QStringLiteral("x") + bad + QStringLiteral(u"中y") + bad);
}

// The value is cut to size-1 bytes counted in the ANSI code page, never splitting a character. At
// size 500, 249 double-byte characters take 498 bytes and a 250th would need 500, so 249 are kept.
// With a leading 'a', 1+498 = 499 bytes fit exactly. Size 6 leaves 5 bytes, enough for two
// characters but not three. Sizes 1 and 0 give an empty string.
TEST_F(Profile, CutsValueAt499AnsiBytes)
{
    struct Case {
        const char* name;
        QByteArray file;
        int bufferSize;
        QString expected;
    };
    // 300 copies of U+4E2D, which take 600 bytes in the ANSI code page.
    const QString chinese300 = QString(300, QChar(0x4E2D));
    const Case cases[] = {
        {"ascii", "[a]\r\nk=" + QByteArray(600, 'x') + "\r\n", 500, QString(499, QLatin1Char('x'))},
        {"exactly 499 ascii bytes", "[a]\r\nk=" + QByteArray(499, 'x') + "\r\n", 500, QString(499, QLatin1Char('x'))},
        {"gbk double-byte, never half a character", "[a]\r\nk=" + encodeAnsi(chinese300) + "\r\n", 500,
         chinese300.left(249)},
        {"gbk odd offset", "[a]\r\nk=a" + encodeAnsi(chinese300) + "\r\n", 500,
         QStringLiteral("a") + chinese300.left(249)},
        {"utf-8 file counted in the ansi code page", "[a]\r\nk=" + chinese300.toUtf8() + "\r\n", 500,
         chinese300.left(249)},
        {"utf-8 file, unrepresentable counts one", "[a]\r\nk=" + QString(600, QChar(0x0E01)).toUtf8() + "\r\n", 500,
         QString(499, QChar(0x0E01))},
        {"small buffer", "[a]\r\nk=" + encodeAnsi(QStringLiteral(u"中文字")) + "\r\n", 6, QStringLiteral(u"中文")},
        {"size one", bytes("[a]\r\nk=abc\r\n"), 1, QString()},
        {"size zero", bytes("[a]\r\nk=abc\r\n"), 0, QString()},
    };
    for (const Case& c : cases) {
        put(c.file);
        EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("k"), QString(), c.bufferSize), c.expected) << c.name;
    }
}

TEST_F(Profile, DefaultLosesTrailingBlanksAndIsCut)
{
    // Trailing blanks of the default are removed and leading ones kept. With the default
    // ProfileBufferSize, a 600-character default comes back as 499 characters.
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral(" d  ")), QStringLiteral(" d"));
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("k"), QString(600, QLatin1Char('d'))),
              QString(499, QLatin1Char('d')));
}

TEST_F(Profile, UnreadableInputGivesTheDefault)
{
    const QString def = QStringLiteral("dflt");
    // An empty path, a missing file and a folder path all give the default.
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("a"), QStringLiteral("k"), def, 500, QString()), def);
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("a"), QStringLiteral("k"), def, 500,
                                      folder.file(QStringLiteral("missing.ini"))),
              def);
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("a"), QStringLiteral("k"), def, 500, folder.root()), def);

    QByteArray noise;
    // 7919 is odd and so coprime to 256, so each run of 256 values of i yields every byte value
    // once; 4096 values give 16 full cycles of noise.
    for (int i = 0; i < 4096; ++i) {
        noise += char((i * 7919 + 13) % 256);
    }
    put(noise);
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("k"), def), def);

    put(bytes("[a]\r\nk=1\r\n"));
    // With no permissions left, the file should be unreadable. The access() check detects a
    // process that can still read it (such as root), restores the permissions and skips the test.
    QFile::setPermissions(path(), QFileDevice::Permissions());
    if (::access(QFile::encodeName(path()).constData(), R_OK) == 0) {
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        GTEST_SKIP() << "running with rights that read any file";
    }
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("k"), def), def);
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(Profile, WriteReplacesTheKeyInPlaceAndKeepsEverythingElse)
{
    struct Case {
        const char* name;
        QByteArray before;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
        QByteArray after;
    };
    // "spelling of the file kept" rewrites the line as KEY=v, keeping the file's spelling and
    // dropping the blanks around it. An added key goes right after the section's last non-blank
    // line, before the blank line. Each CR and LF in a value becomes a blank, so "x\r\n[b]\r\nj=2"
    // is written as "x  [b]  j=2" and opens no new section.
    const Case cases[] = {
        {"in place", bytes("; head\r\n[A]\r\nx=1\r\nk=old\r\n; c\r\n\r\n[B]\r\nk=b\r\n"), u"A", u"k", u"new",
         bytes("; head\r\n[A]\r\nx=1\r\nk=new\r\n; c\r\n\r\n[B]\r\nk=b\r\n")},
        {"spelling of the file kept", bytes("[a]\r\n  KEY = old\r\n"), u"A ", u"key", u"v", bytes("[a]\r\nKEY=v\r\n")},
        {"value written as given", bytes("[a]\r\nk=1\r\n"), u"a", u"k", u"  \"v\" ", bytes("[a]\r\nk=  \"v\" \r\n")},
        {"first of two keys", bytes("[a]\r\nk=1\r\nk=2\r\n"), u"a", u"k", u"9", bytes("[a]\r\nk=9\r\nk=2\r\n")},
        {"first of two sections", bytes("[a]\r\nk=1\r\n[a]\r\nk=2\r\n"), u"a", u"k", u"9",
         bytes("[a]\r\nk=9\r\n[a]\r\nk=2\r\n")},
        {"key added after the section's last line", bytes("[A]\r\nx=1\r\n; c\r\n\r\n[B]\r\ny=2\r\n"), u"A", u"k",
         u"v", bytes("[A]\r\nx=1\r\n; c\r\nk=v\r\n\r\n[B]\r\ny=2\r\n")},
        {"key added to the first section of the name", bytes("[a]\r\nx=1\r\n[a]\r\nk=2\r\n"), u"a", u"k", u"9",
         bytes("[a]\r\nx=1\r\nk=9\r\n[a]\r\nk=2\r\n")},
        {"key added to an empty section", bytes("[a]\r\n[b]\r\n"), u"b", u"k", u"v", bytes("[a]\r\n[b]\r\nk=v\r\n")},
        {"section added at the end", bytes("[A]\r\nx=1"), u"N", u"k", u"v", bytes("[A]\r\nx=1\r\n[N]\r\nk=v\r\n")},
        {"section added to an empty file", QByteArray(), u" N ", u" k ", u"v", bytes("[N]\r\nk=v\r\n")},
        {"lf line ends become crlf", bytes("[a]\nx=1\nk=0\n"), u"a", u"k", u"1", bytes("[a]\r\nx=1\r\nk=1\r\n")},
        {"line breaks in the value become blanks", bytes("[a]\r\nk=0\r\n[b]\r\nj=1\r\n"), u"a", u"k",
         u"x\r\n[b]\r\nj=2", bytes("[a]\r\nk=x  [b]  j=2\r\n[b]\r\nj=1\r\n")},
        {"malformed lines kept", bytes("[a]\r\n\x01\xFF garbage\r\nk=0\r\n"), u"a", u"k", u"1",
         bytes("[a]\r\n\x01\xFF garbage\r\nk=1\r\n")},
    };
    for (const Case& c : cases) {
        put(c.before);
        EXPECT_NE(write(QString::fromUtf16(c.section), QString::fromUtf16(c.key), QString::fromUtf16(c.value)), 0)
            << c.name;
        EXPECT_EQ(contents(), c.after) << c.name;
    }
}

TEST_F(Profile, WriteCreatesTheFile)
{
    ASSERT_FALSE(QFile::exists(path()));
    // The third write names "head", which matches [Head] without regard to case, so Head2 joins
    // that section ahead of [Body] instead of starting a new one.
    EXPECT_NE(write(QStringLiteral("Head"), QStringLiteral("Head1"), QStringLiteral("abc")), 0);
    EXPECT_EQ(contents(), bytes("[Head]\r\nHead1=abc\r\n"));
    EXPECT_NE(write(QStringLiteral("Body"), QStringLiteral("Item"), QStringLiteral("1")), 0);
    EXPECT_NE(write(QStringLiteral("head"), QStringLiteral("Head2"), QStringLiteral("def")), 0);
    EXPECT_EQ(contents(), bytes("[Head]\r\nHead1=abc\r\nHead2=def\r\n[Body]\r\nItem=1\r\n"));
}

TEST_F(Profile, WriteKeepsTheCodePageOfTheFile)
{
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    };
    // A new or ASCII-only file is written in the ANSI code page. A UTF-8 file, or any file with a
    // BOM, stays UTF-8. Undecodable bytes on other lines are copied through byte for byte.
    const Case cases[] = {
        {"new file in the ansi code page", QByteArray(), gbk(u"[表]\r\n键=中文\r\n")},
        {"ascii file becomes ansi", bytes("[x]\r\n"), gbk(u"[x]\r\n[表]\r\n键=中文\r\n")},
        {"gbk file stays gbk", gbk(u"[表]\r\n键=旧\r\n"), gbk(u"[表]\r\n键=中文\r\n")},
        {"utf-8 file stays utf-8", utf8(u"[表]\r\n键=旧\r\n"), utf8(u"[表]\r\n键=中文\r\n")},
        {"utf-8 bom kept", Bom + utf8(u"[表]\r\n键=旧\r\n"), Bom + utf8(u"[表]\r\n键=中文\r\n")},
        {"ascii file with bom is utf-8", Bom + "[x]\r\n", Bom + utf8(u"[x]\r\n[表]\r\n键=中文\r\n")},
        {"invalid bytes of other lines kept", bytes("[a]\r\nz=\xFF\xD6\r\n") + gbk(u"[表]\r\n"),
         bytes("[a]\r\nz=\xFF\xD6\r\n") + gbk(u"[表]\r\n键=中文\r\n")},
    };
    for (const Case& c : cases) {
        // Every case starts from no file. The new-file case uses a null QByteArray, so nothing is
        // put and the file stays absent.
        QFile::remove(path());
        if (!c.before.isNull()) {
            put(c.before);
        }
        EXPECT_NE(write(QStringLiteral(u"表"), QStringLiteral(u"键"), QStringLiteral(u"中文")), 0) << c.name;
        EXPECT_EQ(contents(), c.after) << c.name;
        // Reading the written key back checks that the chosen encoding round-trips.
        EXPECT_EQ(read(QStringLiteral(u"表"), QStringLiteral(u"键")), QStringLiteral(u"中文")) << c.name;
    }
}

TEST_F(Profile, WriteRefusesWhatItCannotStore)
{
    put(bytes("[a]\r\nk=1\r\n"));
    const QByteArray before = contents();
    struct Case {
        const char* name;
        const char16_t* section;
        const char16_t* key;
    };
    // Each refused name is blank after trimming or contains a character that would break the line
    // structure (], =, a line break, or a leading ; or [). Each write must return 0, and the file
    // must stay byte-identical.
    const Case cases[] = {
        {"empty section", u" ", u"k"},     {"empty key", u"a", u""},
        {"] in section", u"a]b", u"k"},    {"line break in section", u"a\nb", u"k"},
        {"= in key", u"a", u"k=j"},        {"line break in key", u"a", u"k\r\nj"},
        {"comment key", u"a", u";k"},      {"bracket key", u"a", u"[k"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(write(QString::fromUtf16(c.section), QString::fromUtf16(c.key), QStringLiteral("v")), 0) << c.name;
    }
    EXPECT_EQ(contents(), before);

    const QString v = QStringLiteral("v");
    // A missing folder is not created, and writes to a folder path or an empty path fail.
    EXPECT_EQ(writePrivateProfileString(QStringLiteral("a"), QStringLiteral("k"), v,
                                        folder.file(QStringLiteral("nofolder/Test.ini"))),
              0);
    EXPECT_FALSE(QDir(folder.file(QStringLiteral("nofolder"))).exists());
    EXPECT_EQ(writePrivateProfileString(QStringLiteral("a"), QStringLiteral("k"), v, folder.root()), 0);
    EXPECT_EQ(writePrivateProfileString(QStringLiteral("a"), QStringLiteral("k"), v, QString()), 0);
}

TEST_F(Profile, WriteThatDoesNotReachTheDiskKeepsTheEarlierFile)
{
    struct Case {
        const char* name;
        int cause;
        bool written;
    };
    const Case cases[] = {
        {"synced", 0, true},
        {"i/o error", EIO, false},
        {"disk full", ENOSPC, false},
        {"file system without sync", EINVAL, true},
    };
    // Each write is expected to sync once, with the new text as its content while the path still
    // holds the old text. An I/O error or a full disk must report failure and leave the old file.
    // EINVAL counts as success. In every case only Test.ini remains in the folder.
    for (const Case& c : cases) {
        put(bytes("[a]\r\nk=1\r\n"));
        strevant::test::SyncProbe probe(c.cause, path());
        EXPECT_EQ(write(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("2")) != 0, c.written) << c.name;
        ASSERT_EQ(probe.syncs().size(), 1u) << c.name;
        EXPECT_EQ(probe.syncs()[0].content, bytes("[a]\r\nk=2\r\n")) << c.name;
        EXPECT_EQ(probe.syncs()[0].watched, bytes("[a]\r\nk=1\r\n")) << c.name;
        EXPECT_EQ(contents(), c.written ? bytes("[a]\r\nk=2\r\n") : bytes("[a]\r\nk=1\r\n")) << c.name;
        EXPECT_EQ(QDir(folder.root()).entryList(QDir::Files), QStringList{QStringLiteral("Test.ini")}) << c.name;
    }
}

TEST_F(Profile, WriteLeavesAReadOnlyFileAlone)
{
    put(bytes("[a]\r\nk=1\r\n"));
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // A read-only file makes the write return 0 and keeps its content. The permissions are
    // restored afterwards for the folder's cleanup.
    EXPECT_EQ(write(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("2")), 0);
    EXPECT_EQ(contents(), bytes("[a]\r\nk=1\r\n"));
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(Profile, WriteKeepsPermissionsOfTheFile)
{
    put(bytes("[a]\r\nk=1\r\n"));
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QFile::setPermissions(path(), mode);
    EXPECT_NE(write(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("2")), 0);
    // The ReadUser and WriteUser flags reflect the current user's access, so they are masked off
    // to compare only owner, group and other bits.
    EXPECT_EQ(QFile::permissions(path()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), mode);
}

TEST_F(Profile, WriteDoesNotReplaceAFileItCannotRead)
{
    put(bytes("[a]\r\nk=1\r\n"));
    // A write-only file cannot be read, so adding key j would otherwise mean writing a file
    // without k=1. The write must return 0 and leave the content untouched.
    QFile::setPermissions(path(), QFileDevice::WriteOwner);
    if (::access(QFile::encodeName(path()).constData(), R_OK) == 0) {
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        GTEST_SKIP() << "running with rights that read any file";
    }
    EXPECT_EQ(write(QStringLiteral("a"), QStringLiteral("j"), QStringLiteral("2")), 0);
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(contents(), bytes("[a]\r\nk=1\r\n"));
}
