// The three shipped language files answer the same keys, each with a text.
#include "core/language.h"
#include "platform/profile.h"
#include "support/testenv.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <map>

namespace {

using KeySet = std::map<QString, QSet<QString>>; // section (lower case) -> keys (lower case)

// The index selects one of the three shipped files. Index 0 serves as the reference in
// AllThreeHoldTheSameKeys.
QString languageFile(int index)
{
    return strevant::test::resourcesDir() + QLatin1Char('/') + strevant::core::languageFileName(index);
}

// Parses a file as INI into lower-case sections and keys. It reports bytes that are not valid
// UTF-8, duplicate sections or keys, and lines without a key. Keys that appear before any section
// go under the empty-string section.
KeySet keysOf(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    EXPECT_FALSE(utf8.hasError()) << "not UTF-8: " << path.toStdString();

    KeySet keys;
    QString section;
    // Lines are split only on CRLF, so a bare LF would leave two lines joined. UseCrLfLineEnds
    // guards against that.
    for (QString line : text.split(QStringLiteral("\r\n"))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            EXPECT_EQ(keys.count(section), 0u) << "section twice: " << section.toStdString();
            // Touching the entry creates an empty set, so a section without keys still counts as
            // present.
            keys[section];
            continue;
        }
        const auto eq = line.indexOf(QLatin1Char('='));
        // eq must be above 0, so a line that starts with '=' is reported as having no key name.
        EXPECT_GT(eq, 0) << path.toStdString() << ": " << line.toStdString();
        const QString key = line.left(eq).trimmed().toLower();
        EXPECT_FALSE(keys[section].contains(key)) << "key twice: " << section.toStdString() << "/" << key.toStdString();
        keys[section].insert(key);
    }
    return keys;
}

TEST(LanguageFiles, UseCrLfLineEnds)
{
    for (int i = 0; i < 3; ++i) {
        QFile f(languageFile(i));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Every LF must follow a CR. For example, "a\r\nb\n" holds 2 LFs but only 1 CRLF, so the
        // test fails.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << languageFile(i).toStdString();
    }
}

TEST(LanguageFiles, AllThreeHoldTheSameKeys)
{
    const KeySet chinese = keysOf(languageFile(0));
    // The comparison runs in both directions, so neither file may have a section or key that the
    // other lacks.
    for (int i = 1; i < 3; ++i) {
        const KeySet other = keysOf(languageFile(i));
        for (const auto& [section, keys] : chinese) {
            // ASSERT stops at a missing section, because other.at(section) below would otherwise
            // throw.
            ASSERT_TRUE(other.count(section)) << languageFile(i).toStdString() << " lacks [" << section.toStdString() << "]";
            for (const QString& key : keys) {
                EXPECT_TRUE(other.at(section).contains(key))
                    << languageFile(i).toStdString() << " lacks " << section.toStdString() << "/" << key.toStdString();
            }
        }
        for (const auto& [section, keys] : other) {
            ASSERT_TRUE(chinese.count(section)) << languageFile(0).toStdString() << " lacks [" << section.toStdString() << "]";
            for (const QString& key : keys) {
                EXPECT_TRUE(chinese.at(section).contains(key))
                    << languageFile(0).toStdString() << " lacks " << section.toStdString() << "/" << key.toStdString();
            }
        }
    }
}

TEST(LanguageFiles, SharedSystemTextsAreThereAndNotEmpty)
{
    const char* keys[] = {"Hintinfo", "Errinfo", "Qinfo ", "DataErr ", "DataErr02", "FindResult", "Save",
                          "BtnOk", "BtnCancel", "BtnClose", "BtnAdd", "BtnDel", "CoName", "SystemName"};
    for (int i = 0; i < 3; ++i) {
        for (const char* key : keys) {
            // An empty default is passed, so a missing key and a key with an empty value both give
            // an empty string and fail alike.
            const QString text = strevant::platform::getPrivateProfileString(
                QStringLiteral("system"), QString::fromLatin1(key), QString(), 500, languageFile(i));
            EXPECT_FALSE(text.isEmpty()) << languageFile(i).toStdString() << " system/" << key;
        }
    }
}

} // namespace
