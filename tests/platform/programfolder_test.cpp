/*
 * Tests that ProgramFolder maps program-relative names onto its root folder. Backslashes become
 * slashes, existing components are matched without regard to case and given their spelling on
 * disk, missing components are kept as given, and the root comes from STREVANT_HOME or else the
 * application's folder.
 */
#include "platform/programfolder.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using strevant::platform::ProgramFolder;
using strevant::test::TempFolder;

TEST(ProgramFolder, ResolvesBackslashNamesWithoutRegardToCase)
{
    TempFolder tmp;
    QDir(tmp.root()).mkpath(QStringLiteral("Data"));
    tmp.write(QStringLiteral("ParamInfo.ini"), "x");
    tmp.write(QStringLiteral("Data/20240101120000.DAT"), "x");
    const ProgramFolder folder(tmp.root());

    struct Case {
        const char* name;
        QString expected;
    } cases[] = {
        {"\\ParamInfo.ini", tmp.root() + QStringLiteral("/ParamInfo.ini")},
        {"paraminfo.INI", tmp.root() + QStringLiteral("/ParamInfo.ini")},
        {"\\data\\", tmp.root() + QStringLiteral("/Data/")},
        {"\\DATA\\20240101120000.dat", tmp.root() + QStringLiteral("/Data/20240101120000.DAT")},
        {"Data/new.DAT", tmp.root() + QStringLiteral("/Data/new.DAT")},
        {"\\missing\\Sub\\x.ini", tmp.root() + QStringLiteral("/missing/Sub/x.ini")},
        {"", tmp.root()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(folder.path(QString::fromUtf8(c.name)), c.expected);
    }
}

TEST(ProgramFolder, ComesFromTheEnvironmentWhenSet)
{
    TempFolder tmp;
    // The current value is saved so the test can put it back after changing the variable.
    const QByteArray saved = qgetenv("STREVANT_HOME");
    qputenv("STREVANT_HOME", tmp.root().toUtf8());
    // The root is compared with the absolute form of the folder named in the variable.
    EXPECT_EQ(ProgramFolder::fromEnvironment().root(), QDir(tmp.root()).absolutePath());
    qunsetenv("STREVANT_HOME");
    EXPECT_EQ(ProgramFolder::fromEnvironment().root(), QCoreApplication::applicationDirPath());
    qputenv("STREVANT_HOME", saved);
}
