// The save loop is killed at random moments: every test it began is stored
// whole (curve file, TestData row, every ReportTable row) or is absent from
// the history, and the database stays sound.
#include "savingprogram.h"

#include "core/dbconnection.h"
#include "mkdb/dbbuilder.h"
#include "records/curvefile.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

using strevant::test::SavingProgram;
using strevant::test::SelectedResults;

namespace {

const QString Key = QStringLiteral("marblepan:zut");
constexpr int Trials = 200;
constexpr int Samples = 600; // as the save loop runs them

} // namespace

TEST(SaveCrash, AKilledSaveLeavesTheTestWholeOrAbsent)
{
    // A killed process leaves its written pages to the kernel, so syncs add
    // nothing here but time: the folder lives in memory where it can.
    const QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                   ? QStringLiteral("/dev/shm/strevant-savecrash-XXXXXX")
                                   : QDir::tempPath() + QStringLiteral("/strevant-savecrash-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const auto read = [&](const QString& name) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString resources = strevant::test::resourcesDir();
    strevant::tools::createDatabase(folder.filePath(QStringLiteral("DataBase.dat")), Key,
                                    {resources + QStringLiteral("/schema.sql"),
                                     resources + QStringLiteral("/seed.sql")});

    std::mt19937 random(14);
    // Kills land in every step of the first few saves.
    std::uniform_int_distribution<int> delayUs(0, 30000);
    QSet<QString> reported; // saves the loop saw return
    for (int trial = 0; trial < Trials; ++trial) {
        QProcess loop;
        loop.start(QStringLiteral(STREVANT_SAVELOOP),
                   {folder.path(), Key, resources, QString::number(trial)});
        ASSERT_TRUE(loop.waitForStarted(10000)) << trial;
        while (!loop.canReadLine()) {
            ASSERT_TRUE(loop.waitForReadyRead(10000)) << trial << loop.readAllStandardError().toStdString();
        }
        ASSERT_EQ(loop.readLine().trimmed(), QByteArray("ready"));
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        loop.kill();
        ASSERT_TRUE(loop.waitForFinished(10000));
        ASSERT_EQ(loop.exitStatus(), QProcess::CrashExit) << loop.readAllStandardError().toStdString();
        for (const QByteArray& line : loop.readAllStandardOutput().split('\n')) {
            if (line.startsWith("saved ")) {
                reported.insert(QString::fromLatin1(line.mid(6)));
            }
        }
    }

    strevant::core::DbConnection db;
    db.open(folder.filePath(QStringLiteral("DataBase.dat")), Key);
    EXPECT_EQ(db.execute(QStringLiteral("PRAGMA integrity_check")).field(0).toString(), QStringLiteral("ok"));

    // Every listed test is whole.
    const QByteArray curve = SavingProgram::savedBytes(Samples);
    const strevant::core::Recordset tests = db.execute(QStringLiteral("select savepath from TestData"));
    QSet<QString> stored;
    for (int r = 0; r < tests.RecordCount(); ++r) {
        const QString stamp = tests.value(r, 0).toString();
        SCOPED_TRACE(stamp.toStdString());
        EXPECT_FALSE(stored.contains(stamp));
        stored.insert(stamp);
        ASSERT_TRUE(strevant::records::isSaveStamp(stamp));
        EXPECT_EQ(read(QStringLiteral("Data/") + stamp + QStringLiteral(".DAT")), curve);
        EXPECT_EQ(db.execute(QStringLiteral("select count(*) from ReportTable where TestNo=?"), {stamp})
                      .value(0, 0)
                      .toInt(),
                  SelectedResults);
    }
    // No result without its test, and every save that returned is kept.
    EXPECT_EQ(db.execute(QStringLiteral("select count(*) from ReportTable where TestNo not in "
                                        "(select savepath from TestData)"))
                  .value(0, 0)
                  .toInt(),
              0);
    for (const QString& stamp : reported) {
        EXPECT_TRUE(stored.contains(stamp)) << stamp.toStdString();
    }

    // Files left by a kill between the file and the rows belong to no test.
    int unlisted = 0;
    const QStringList files =
        QDir(folder.filePath(QStringLiteral("Data"))).entryList({QStringLiteral("*.DAT")}, QDir::Files);
    for (const QString& name : files) {
        unlisted += stored.contains(name.left(14)) ? 0 : 1;
    }
    std::cout << Trials << " kills: " << stored.size() << " tests whole, " << unlisted
              << " curve files without rows (unlisted), " << reported.size() << " saves reported done\n";
    // The kills landed both after whole saves and between a file and its rows.
    EXPECT_GT(stored.size(), 0);
    EXPECT_GT(unlisted, 0);
}
