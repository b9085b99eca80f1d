/*
 * Tests the settings store, which reads and writes text values by section and key in one INI file.
 * The fixture points a store at a file in a subfolder of a temporary folder that does not exist
 * yet, so the first write has to create it. Several tests open second stores on the same path to
 * check that each instance reads the file's current state. The location tests rely on
 * XDG_CONFIG_HOME and check where per-user and per-application files go.
 */
#include "platform/settingsstore.h"

#include "support/testenv.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

using namespace strevant::platform;
using strevant::test::TempFolder;

namespace {

class Settings : public ::testing::Test {
protected:
    // store's initializer calls file(), which works only because folder is declared before store
    // and so is constructed first.
    QString file() const { return folder.file(QStringLiteral("store/Strevant.ini")); }

    TempFolder folder;
    SettingsStore store{file()};
};

} // namespace

TEST_F(Settings, NeverWrittenKeyGivesTheReadersDefault)
{
    // A key that was never written yields the default passed in; with no default, the result is an
    // empty string.
    EXPECT_EQ(store.read(QStringLiteral("SysAlarm"), QStringLiteral("AutoShow"), QStringLiteral("1")),
              QStringLiteral("1"));
    EXPECT_EQ(store.read(QStringLiteral("SysAlarm"), QStringLiteral("AutoSave"), QStringLiteral("1")),
              QStringLiteral("1"));
    EXPECT_EQ(store.read(QStringLiteral("SysConfig"), QStringLiteral("Language")), QString());

    // Writing one key must not affect its neighbour in the same section.
    ASSERT_TRUE(store.write(QStringLiteral("SysAlarm"), QStringLiteral("AutoShow"), QStringLiteral("0")));
    EXPECT_EQ(store.read(QStringLiteral("SysAlarm"), QStringLiteral("AutoShow"), QStringLiteral("1")),
              QStringLiteral("0"));
    EXPECT_EQ(store.read(QStringLiteral("SysAlarm"), QStringLiteral("AutoSave"), QStringLiteral("1")),
              QStringLiteral("1"));
}

TEST_F(Settings, ValuesRoundTripAsPlainText)
{
    // The values hold characters an INI file can give meaning to, such as commas, equals signs, a
    // leading @, quotes, comment marks, backslashes and newlines, and each must come back as its
    // exact text. The last, an empty string, must read back empty rather than as "<default>", so a
    // written empty value differs from a missing key.
    const QString values[] = {
        QStringLiteral("a,b"),
        QStringLiteral("1,2,3"),
        QStringLiteral("x=y"),
        QStringLiteral(u"中文测试，材料"),
        QStringLiteral("  padded  "),
        QStringLiteral("@at"),
        QStringLiteral("@Variant(junk)"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("semi;colon # hash"),
        QStringLiteral("back\\slash/and/slash"),
        QStringLiteral("two\nlines"),
        QStringLiteral("true"),
        QStringLiteral("-12.5"),
        QStringLiteral("8421504"),
        QString(),
    };
    int i = 0;
    for (const QString& value : values) {
        const QString key = QStringLiteral("Key") + QString::number(i++);
        ASSERT_TRUE(store.write(QStringLiteral("Settings"), key, value)) << key.toStdString();
        EXPECT_EQ(store.read(QStringLiteral("Settings"), key, QStringLiteral("<default>")), value)
            << key.toStdString();
    }
    // A fresh store on the same file reads the same.
    const SettingsStore again(file());
    EXPECT_EQ(again.read(QStringLiteral("Settings"), QStringLiteral("Key0")), QStringLiteral("a,b"));
    EXPECT_EQ(again.read(QStringLiteral("Settings"), QStringLiteral("Key3")), QStringLiteral(u"中文测试，材料"));
}

TEST_F(Settings, NamesAreExactAndMayHoldBlanksAndSlashes)
{
    // Section names may hold blanks.
    const QString section = QStringLiteral("Quenlar Non-ADL User Settings");
    ASSERT_TRUE(store.write(section, QStringLiteral("CustomColours"), QStringLiteral("255,65280")));
    EXPECT_EQ(store.read(section, QStringLiteral("CustomColours")), QStringLiteral("255,65280"));

    // Names are case-sensitive and never corrected: the misspelled AtuoSave is found only under
    // its exact spelling and its exact section.
    ASSERT_TRUE(store.write(QStringLiteral("Settings"), QStringLiteral("AtuoSave"), QStringLiteral("1")));
    EXPECT_EQ(store.read(QStringLiteral("Settings"), QStringLiteral("AutoSave"), QStringLiteral("0")),
              QStringLiteral("0"));
    EXPECT_EQ(store.read(QStringLiteral("Settings"), QStringLiteral("atuosave"), QStringLiteral("0")),
              QStringLiteral("0"));
    EXPECT_EQ(store.read(QStringLiteral("settings"), QStringLiteral("AtuoSave"), QStringLiteral("0")),
              QStringLiteral("0"));
    EXPECT_EQ(store.read(QStringLiteral("Settings"), QStringLiteral("AtuoSave"), QStringLiteral("0")),
              QStringLiteral("1"));

    // Slashes and backslashes stay part of the name instead of nesting, so these three writes
    // remain three separate entries.
    ASSERT_TRUE(store.write(QStringLiteral("a/b"), QStringLiteral("c"), QStringLiteral("1")));
    ASSERT_TRUE(store.write(QStringLiteral("a"), QStringLiteral("b/c"), QStringLiteral("2")));
    ASSERT_TRUE(store.write(QStringLiteral("a\\b"), QStringLiteral("c"), QStringLiteral("3")));
    EXPECT_EQ(store.read(QStringLiteral("a/b"), QStringLiteral("c")), QStringLiteral("1"));
    EXPECT_EQ(store.read(QStringLiteral("a"), QStringLiteral("b/c")), QStringLiteral("2"));
    EXPECT_EQ(store.read(QStringLiteral("a\\b"), QStringLiteral("c")), QStringLiteral("3"));

    // General works as an ordinary section name.
    ASSERT_TRUE(store.write(QStringLiteral("General"), QStringLiteral("k"), QStringLiteral("g")));
    EXPECT_EQ(store.read(QStringLiteral("General"), QStringLiteral("k")), QStringLiteral("g"));
}

TEST_F(Settings, EveryReadSeesTheLastWriteOfAnyInstance)
{
    // Reads are not cached per instance: each store sees what another store on the same file last
    // wrote.
    const SettingsStore other(file());
    ASSERT_TRUE(store.write(QStringLiteral("SysLoguser"), QStringLiteral("UserName"), QStringLiteral("admin")));
    EXPECT_EQ(other.read(QStringLiteral("SysLoguser"), QStringLiteral("UserName")), QStringLiteral("admin"));
    ASSERT_TRUE(other.write(QStringLiteral("SysLoguser"), QStringLiteral("UserName"), QStringLiteral("op")));
    EXPECT_EQ(store.read(QStringLiteral("SysLoguser"), QStringLiteral("UserName")), QStringLiteral("op"));
}

TEST_F(Settings, HandEditedListReadsAsItsText)
{
    // A file written by hand with CRLF line ends and a comma list must read as the literal text
    // 1,2,3.
    folder.write(QStringLiteral("store/Strevant.ini"), QByteArray("[GridSet]\r\nCols=1,2,3\r\n"));
    EXPECT_EQ(store.read(QStringLiteral("GridSet"), QStringLiteral("Cols")), QStringLiteral("1,2,3"));
}

TEST_F(Settings, FailedOrImpossibleWritesReportFalse)
{
    // An empty section or key is refused, and reading it gives the default.
    EXPECT_FALSE(store.write(QString(), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(store.write(QStringLiteral("s"), QString(), QStringLiteral("v")));
    EXPECT_EQ(store.read(QString(), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));

    // The folder of the store cannot be made below a plain file.
    const QString blocker = folder.write(QStringLiteral("blocker"), QByteArray("x"));
    // blocker is a plain file, so the store's folder below it can never be created; the write
    // fails and the read falls back to the default.
    const SettingsStore blocked(blocker + QStringLiteral("/Strevant/Strevant.ini"));
    EXPECT_FALSE(blocked.write(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(blocked.read(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(SettingsStoreLocation, LivesUnderTheUsersConfigHome)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    const QString path = SettingsStore::defaultFilePath();
    EXPECT_EQ(path, QDir(config).filePath(QStringLiteral("Strevant/Strevant.ini")));

    const SettingsStore store = SettingsStore::forCurrentUser();
    EXPECT_EQ(store.filePath(), path);
    // The folder is created on the first write, and a fresh store from forCurrentUser reads the
    // value back.
    ASSERT_TRUE(store.write(QStringLiteral("SysConfig"), QStringLiteral("Language"), QStringLiteral("2")));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(SettingsStore::forCurrentUser().read(QStringLiteral("SysConfig"), QStringLiteral("Language")),
              QStringLiteral("2"));
}

TEST(SettingsStoreLocation, OtherApplicationsHaveTheirOwnStoreBesideOurs)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    const QString name = QStringLiteral("Quenlar Non-ADL User Settings");
    const SettingsStore other = SettingsStore::forApplication(name);
    // An application name gives a folder and file of that name, so the program's own name
    // reproduces the default path.
    EXPECT_EQ(other.filePath(), QDir(config).filePath(name + QLatin1Char('/') + name + QStringLiteral(".ini")));
    EXPECT_EQ(SettingsStore::forApplication(QStringLiteral("Strevant")).filePath(), SettingsStore::defaultFilePath());
    ASSERT_TRUE(other.write(QStringLiteral("CustomColours"), QStringLiteral("0"), QStringLiteral("255")));
    // A write to another application's store does not show up in the program's own store.
    EXPECT_EQ(SettingsStore::forCurrentUser().read(QStringLiteral("CustomColours"), QStringLiteral("0")), QString());
    // A name with a slash stays one folder.
    EXPECT_FALSE(SettingsStore::forApplication(QStringLiteral("a/b")).filePath().contains(QStringLiteral("/b/")));
}
