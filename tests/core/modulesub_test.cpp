/*
 * Tests ModuleSub's reads of language and parameter INI files and its writes to the report
 * settings file, each test in a fresh temporary program folder. loadStr reads whatever file
 * LanguageState::LangFilePath names at the moment of the call, so tests change that path or
 * rewrite the file between calls and expect the new text. loadParStr and WriteloadParStr find
 * their files whatever the case of the file name, and values written through WriteloadParStr come
 * back trimmed and lower-cased from SetloadParStr. ScriptedPrompts records every message box, and
 * most tests check that none was shown.
 */
#include "core/modulesub.h"

#include "platform/codepage.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "support/testenv.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

using namespace strevant::core;
using strevant::platform::encodeAnsi;
using strevant::platform::ProgramFolder;
using strevant::platform::ScriptedPrompts;
using strevant::test::TempFolder;

namespace {

// Members initialise in declaration order, which this order relies on: program is built from
// folder.root(), and sub from program, language and prompts.
class ModuleSubTest : public ::testing::Test {
protected:
    // Writes the file into the temporary folder and returns its full path, so a test can assign
    // the result straight to LangFilePath.
    QString lang(const QString& name, const QByteArray& content) const { return folder.write(name, content); }

    TempFolder folder;
    ProgramFolder program{folder.root()};
    // Starts with an empty LangFilePath, so loadStr has no file to read until a test sets one.
    LanguageState language;
    ScriptedPrompts prompts;
    ModuleSub sub{program, language, prompts};
};

} // namespace

// Indexes 0, 1 and 2 map to the three language file names; any other index, negative ones
// included, gives an empty string rather than a clamped name.
TEST(LanguageFileName, NamesTheThreeLanguages)
{
    EXPECT_EQ(languageFileName(0), QStringLiteral("lngCH.ini"));
    EXPECT_EQ(languageFileName(1), QStringLiteral("lngGB.ini"));
    EXPECT_EQ(languageFileName(2), QStringLiteral("lngEN.ini"));
    EXPECT_EQ(languageFileName(3), QString());
    EXPECT_EQ(languageFileName(-1), QString());
}

// The English file is already in the program folder, so the first lookup shows loadStr does not
// fall back to a file there while the path is empty.
TEST_F(ModuleSubTest, LoadStrIsEmptyUntilTheLanguageFileIsThere)
{
    lang(QStringLiteral("lngEN.ini"), QByteArray("[system]\r\nBtnOk=OK\r\n"));
    EXPECT_EQ(sub.loadStr(QStringLiteral("system"), QStringLiteral("BtnOk")), QString()); // path not set yet

    language.LangFilePath = folder.file(QStringLiteral("lngGB.ini")); // no such file
    EXPECT_EQ(sub.loadStr(QStringLiteral("system"), QStringLiteral("BtnOk")), QString());

    language.LangFilePath = program.path(languageFileName(2));
    EXPECT_EQ(sub.loadStr(QStringLiteral("system"), QStringLiteral("BtnOk")), QStringLiteral("OK"));
    // A missing key and a missing section both give an empty string, and neither shows a message
    // box.
    EXPECT_EQ(sub.loadStr(QStringLiteral("system"), QStringLiteral("Missing")), QString());
    EXPECT_EQ(sub.loadStr(QStringLiteral("Nowhere"), QStringLiteral("BtnOk")), QString());
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ModuleSubTest, LoadStrReadsTheFileOfTheMomentWithoutCaching)
{
    // The Chinese file is written as UTF-8 bytes, and loadStr must return the decoded characters.
    const QString ch = lang(QStringLiteral("lngCH.ini"), QStringLiteral(u"[Main]\r\nCtr1=文件\r\n").toUtf8());
    const QString en = lang(QStringLiteral("lngEN.ini"), QByteArray("[Main]\r\nCtr1=File\r\n"));
    language.LangFilePath = ch;
    EXPECT_EQ(sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr1")), QStringLiteral(u"文件"));
    language.LangFilePath = en;
    EXPECT_EQ(sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr1")), QStringLiteral("File"));

    // The same path now holds a new value; reading "Files" rather than "File" shows nothing was
    // cached from the previous call.
    lang(QStringLiteral("lngEN.ini"), QByteArray("[Main]\r\nCtr1=Files\r\n"));
    EXPECT_EQ(sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr1")), QStringLiteral("Files"));
}

TEST_F(ModuleSubTest, ValuesComeBackTrimmedAndEmptyValuesEmpty)
{
    // This value is written with encodeAnsi instead of UTF-8, so both encodings are covered; the
    // file also has "DataErr " with a blank before '=', and values made only of blanks.
    language.LangFilePath = lang(QStringLiteral("lngCH.ini"),
                                 QByteArray("[system]\r\nQinfo=  ") + encodeAnsi(QStringLiteral(u"询问")) +
                                     "  \r\nDataErr =bad data\r\nEmpty=\r\nSpaces=     \r\n");
    // The looked-up key has a trailing blank that the file's key lacks, yet it matches, and the
    // blanks around the value are trimmed off.
    EXPECT_EQ(sub.loadStr(QStringLiteral("system"), QStringLiteral("Qinfo ")), QStringLiteral(u"询问"));
    EXPECT_EQ(sub.loadStr(QStringLiteral("system"), QStringLiteral("DataErr ")), QStringLiteral("bad data"));
    EXPECT_EQ(sub.loadStr(QStringLiteral("system"), QStringLiteral("Empty")), QString());
    // A value of only blanks trims down to an empty string, the same as an empty value.
    EXPECT_EQ(sub.loadStr(QStringLiteral("system"), QStringLiteral("Spaces")), QString());
}

TEST_F(ModuleSubTest, LongValueIsCutTo499AnsiBytes)
{
    // The expected 249 characters take two ANSI bytes each, 498 bytes; a 250th would make 500,
    // past the 499-byte limit, so the cut keeps whole characters only.
    const QString text(300, QChar(0x6750));
    language.LangFilePath = lang(QStringLiteral("lngCH.ini"), "[Main]\r\nCtr9=" + text.toUtf8() + "\r\n");
    EXPECT_EQ(sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr9")), text.left(249));
}

TEST_F(ModuleSubTest, LoadParStrFindsParamInfoWhateverItsCase)
{
    // Before the parameter file exists the lookup gives an empty string without a prompt.
    EXPECT_EQ(sub.loadParStr(QStringLiteral("SensorNum"), QStringLiteral("Num")), QString());
    // The file name has an upper-case extension, and the value has blanks around it that must be
    // trimmed.
    folder.write(QStringLiteral("paraminfo.INI"), QByteArray("[SensorNum]\r\nNum = 2 \r\n[CommSet]\r\nPort=3\r\n"));
    EXPECT_EQ(sub.loadParStr(QStringLiteral("SensorNum"), QStringLiteral("Num")), QStringLiteral("2"));
    // Section and key given in other letter cases still match.
    EXPECT_EQ(sub.loadParStr(QStringLiteral("commset"), QStringLiteral("PORT")), QStringLiteral("3"));
    // SetloadParStr reads the report settings file, not the parameter file, so the value there is
    // not seen.
    EXPECT_EQ(sub.SetloadParStr(QStringLiteral("SensorNum"), QStringLiteral("Num")), QString());
}

TEST_F(ModuleSubTest, WrittenReportHeaderReadsBackInSmallLettersWithoutBlanks)
{
    struct Case {
        const char16_t* written;
        const char16_t* stored;
    };
    // Each pair is the value given to WriteloadParStr and the value SetloadParStr returns: blanks
    // trimmed, ASCII letters lower-cased, other characters unchanged, and a blank-only value
    // stored empty.
    const Case cases[] = {
        {u"  ACME Testing LAB  ", u"acme testing lab"},
        {u"材料 Test Report", u"材料 test report"},
        {u"1", u"1"},
        {u"  ", u""},
    };
    for (const Case& c : cases) {
        // A nonzero result means the value was written.
        EXPECT_NE(sub.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head1"), QString::fromUtf16(c.written)),
                  0);
        EXPECT_EQ(sub.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head1")), QString::fromUtf16(c.stored));
    }
    EXPECT_NE(sub.WriteloadParStr(QStringLiteral("Body"), QStringLiteral("Item3"), QStringLiteral("1")), 0);
    // Head1 keeps only its last write, the empty one, and sections appear in the order they were
    // first written, with CRLF line ends.
    EXPECT_EQ(folder.read(QStringLiteral("SetReport.ini")),
              QByteArray("[Head]\r\nHead1=\r\n[Body]\r\nItem3=1\r\n"));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ModuleSubTest, WriteloadParStrUpdatesTheExistingFileWhateverItsCase)
{
    // The file already exists under an all lower-case name.
    folder.write(QStringLiteral("setreport.ini"), QByteArray("[Head]\r\nHead1=old\r\nHead2=keep\r\n"));
    EXPECT_NE(sub.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head1"), QStringLiteral("NEW")), 0);
    // The write went into the existing lower-case file instead of creating a second file with the
    // mixed-case name; the value is lower-cased and Head2 is kept.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("SetReport.ini"))));
    EXPECT_EQ(folder.read(QStringLiteral("setreport.ini")), QByteArray("[Head]\r\nHead1=new\r\nHead2=keep\r\n"));
}

TEST_F(ModuleSubTest, WriteloadParStrGivesZeroWhenNothingWasWritten)
{
    const QString path = folder.write(QStringLiteral("SetReport.ini"), QByteArray("[Head]\r\nHead1=a\r\n"));
    // A read-only file makes the write fail, which must give 0 rather than a prompt.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    EXPECT_EQ(sub.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head1"), QStringLiteral("b")), 0);
    // Write permission is restored before reading back; the old value "a" shows nothing was
    // written.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(sub.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head1")), QStringLiteral("a"));

    // A program folder whose directory does not exist; writing there also gives 0 and shows no
    // message box.
    const ProgramFolder gone(folder.file(QStringLiteral("no/such/folder")));
    const ModuleSub elsewhere(gone, language, prompts);
    EXPECT_EQ(elsewhere.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head1"), QStringLiteral("b")), 0);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ModuleSubTest, ShippedLanguageFilesAnswerKeysWithTrailingBlanks)
{
    // The shipped language files come from a folder named by the test environment; without it the
    // test is skipped.
    const QString resources = strevant::test::resourcesDir();
    if (resources.isEmpty()) {
        GTEST_SKIP() << "STREVANT_TEST_RESOURCES not set";
    }
    const ProgramFolder shipped(resources);
    language.LangFilePath = shipped.path(languageFileName(2));
    // Both lookups use keys with a trailing blank, as the program's callers pass them.
    EXPECT_EQ(sub.loadStr(QStringLiteral("system"), QStringLiteral("Qinfo ")), QStringLiteral("Question"));
    EXPECT_FALSE(sub.loadStr(QStringLiteral("system"), QStringLiteral("DataErr ")).isEmpty());
    language.LangFilePath = shipped.path(languageFileName(0));
    EXPECT_FALSE(sub.loadStr(QStringLiteral("system"), QStringLiteral("Qinfo ")).isEmpty());
}

TEST_F(ModuleSubTest, CompanyNameIsTheSettingOrTheLanguageText)
{
    // The settings file lives in a subfolder of the temporary folder, separate from the language
    // files.
    strevant::platform::SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    lang(QStringLiteral("lngCH.ini"), QStringLiteral(u"[system]\r\nCoName=材料试验室\r\n").toUtf8());
    language.LangFilePath = program.path(languageFileName(0));
    // With no CoName setting stored, companyName falls back to the CoName text of the current
    // language file.
    EXPECT_EQ(companyName(sub, settings), QStringLiteral(u"材料试验室"));

    settings.write(QStringLiteral("Settings"), QStringLiteral("CoName"), QStringLiteral("Strevant Labs"));
    // Once a CoName setting exists, it wins over the language text.
    EXPECT_EQ(companyName(sub, settings), QStringLiteral("Strevant Labs"));
    // A name set empty stays empty.
    settings.write(QStringLiteral("Settings"), QStringLiteral("CoName"), QString());
    EXPECT_EQ(companyName(sub, settings), QString());
    EXPECT_TRUE(prompts.calls().empty());
}
