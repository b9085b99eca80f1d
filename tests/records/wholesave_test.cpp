// A save stores its curve file, its TestData row and every ReportTable row,
// or none of them.
#include "savingprogram.h"

#include "mkdb/dbbuilder.h"
#include "platform/deferrederror.h"
#include "platform/vberrors.h"
#include "support/testenv.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using strevant::test::SavingProgram;
using strevant::test::SelectedResults;
using strevant::test::TempFolder;
namespace core = strevant::core;
namespace vberr = strevant::platform::vberr;

namespace {

// The same key creates the database in fresh() and opens it in SavingProgram.
const QString Key = QStringLiteral("marblepan:zut");
// SavingProgram::run drops the last force, so the break sample is 598 and a stored run keeps
// Samples - 2 records.
constexpr int Samples = 600;

class WholeSaveTest : public ::testing::Test {
protected:
    // Each test starts from a new folder, a new database and an unsaved run.
    void SetUp() override { fresh(); }

    // A new program folder with the shipped database and an ended run.
    void fresh()
    {
        // The old program and its database connection are destroyed before the folder holding
        // DataBase.dat is replaced.
        p.reset();
        folder = std::make_unique<TempFolder>();
        const QString resources = strevant::test::resourcesDir();
        strevant::tools::createDatabase(folder->file(QStringLiteral("DataBase.dat")), Key,
                                        {resources + QStringLiteral("/schema.sql"),
                                         resources + QStringLiteral("/seed.sql")});
        p = std::make_unique<SavingProgram>(folder->root(), Key, resources);
        p->run(Samples);
    }

    int count(const QString& sql) { return p->db.execute(sql).value(0, 0).toInt(); }
    int testRows() { return count(QStringLiteral("select count(*) from TestData")); }
    int reportRows() { return count(QStringLiteral("select count(*) from ReportTable")); }
    QStringList dataFiles() const
    {
        return QDir(folder->file(QStringLiteral("Data"))).entryList(QDir::Files | QDir::Hidden);
    }
    // Only boxes of the save command count; other prompts, such as alarms, are left out.
    QStringList saveBoxes() const
    {
        QStringList boxes;
        for (const QString& text : p->prompts.messageTexts()) {
            if (text.startsWith(QStringLiteral("menuFileSave_Click"))) {
                boxes << text;
            }
        }
        return boxes;
    }

    // The run is whole and unsaved: nothing of it stored.
    void expectNothingStored()
    {
        EXPECT_EQ(testRows(), 0);
        EXPECT_EQ(reportRows(), 0);
        EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(u' ').toStdString();
        EXPECT_FALSE(p->DataSaved);
        EXPECT_EQ(p->store.SampleCount, Samples);
        EXPECT_EQ(p->files.SaveStampList, QString());
        EXPECT_EQ(p->batch.qovform1counter, 0);
        // A failed save must not leave a transaction open on the connection the retry will use.
        EXPECT_FALSE(p->db.inTransaction());
    }

    // A second save stores the same samples once.
    void expectRetryStoresItOnce()
    {
        p->prompts.clear();
        // Five seconds later gives the stamp 20240305140714, different from any file a failed save
        // might have left.
        p->now = p->now.addSecs(5);
        p->save.menuFileSave_Click();
        const QString stamp = QStringLiteral("20240305140714");
        EXPECT_TRUE(p->DataSaved);
        // The retry cuts the 600 samples at the break sample, leaving 598.
        EXPECT_EQ(p->store.SampleCount, Samples - 2);
        EXPECT_EQ(dataFiles(), QStringList{stamp + QStringLiteral(".DAT")});
        EXPECT_EQ(folder->read(QStringLiteral("Data/") + stamp + QStringLiteral(".DAT")),
                  SavingProgram::savedBytes(Samples));
        // Exactly one test row and one full set of SelectedResults rows for this stamp, with no
        // others in either table.
        EXPECT_EQ(count(QStringLiteral("select count(*) from TestData where savepath='20240305140714'")), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from ReportTable where TestNo='20240305140714'")),
                  SelectedResults);
        EXPECT_EQ(testRows(), 1);
        EXPECT_EQ(reportRows(), SelectedResults);
        EXPECT_EQ(p->batch.qovform1counter, 1);
        EXPECT_TRUE(saveBoxes().isEmpty()) << saveBoxes().join(u'\n').toStdString();
    }

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<SavingProgram> p;
};

} // namespace

TEST_F(WholeSaveTest, SavedTestHasItsFileItsRowAndEveryResult)
{
    expectRetryStoresItOnce();
    EXPECT_EQ(p->list.rows.size(), 0u); // no list was built: values go nowhere
}

TEST_F(WholeSaveTest, AFailedStatementRollsTheSaveBackAndARetryStoresItOnce)
{
    struct Case {
        const char* name;
        QString breakIt; // SQL that makes one statement of the save fail
        QString mendIt;
        QString shown; // the save's box
    };
    const QString refused = QStringLiteral("menuFileSave_Click(%1) refused").arg(vberr::DatabaseError);
    // The triggers fire at counts 4 and 8, so the fifth and the ninth, last, of the nine result
    // rows fail.
    const Case cases[] = {
        {"the fifth result row is refused",
         QStringLiteral("create trigger refuse before insert on ReportTable when "
                        "(select count(*) from ReportTable) = 4 begin select raise(abort, 'refused'); end"),
         QStringLiteral("drop trigger refuse"), refused},
        {"the last result row is refused",
         QStringLiteral("create trigger refuse before insert on ReportTable when "
                        "(select count(*) from ReportTable) = 8 begin select raise(abort, 'refused'); end"),
         QStringLiteral("drop trigger refuse"), refused},
        {"the test row is refused",
         QStringLiteral("create trigger refuse before insert on TestData begin select raise(abort, 'refused'); end"),
         QStringLiteral("drop trigger refuse"), refused},
        {"the catalogue cannot be read",
         QStringLiteral("alter table FormulaInfo2 rename to Hidden"),
         QStringLiteral("alter table Hidden rename to FormulaInfo2"),
         QStringLiteral("menuFileSave_Click(%1) no such table: FormulaInfo2").arg(vberr::DatabaseError)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Broken on the program's own connection before the save, and mended on it afterwards.
        p->db.execute(c.breakIt);

        p->save.menuFileSave_Click();

        expectNothingStored();
        EXPECT_EQ(saveBoxes(), QStringList{c.shown});
        // The save's box is the only one about the failure.
        EXPECT_EQ(p->prompts.messageTexts().filter(QStringLiteral("refused")).size(),
                  c.shown == refused ? 1 : 0);

        p->db.execute(c.mendIt);
        expectRetryStoresItOnce();
    }
}

TEST_F(WholeSaveTest, ACatalogueThatCannotBeReadStillRaisesItsAlarm)
{
    p->db.execute(QStringLiteral("alter table FormulaInfo2 rename to Hidden"));
    p->save.menuFileSave_Click();
    expectNothingStored();
    // The alarm is still raised with type 3 although the catalogue read fails.
    EXPECT_EQ(p->alarmState.QovErrorType, 3);
}

TEST_F(WholeSaveTest, ADatabaseHeldByAnotherWriterStoresNothing)
{
    core::DbConnection other;
    other.open(folder->file(QStringLiteral("DataBase.dat")), Key, core::DbConnection::OpenMode::Existing,
               {15000, 100});
    // The other connection's open transaction is expected to make the save fail with "database is
    // locked".
    other.begin();
    // A 100 ms wait makes the save give up quickly instead of waiting on the lock.
    p->db.execute(QStringLiteral("PRAGMA busy_timeout = 100"));

    p->save.menuFileSave_Click();

    // Rolled back after the save so the retry can write.
    other.rollback();
    expectNothingStored();
    EXPECT_EQ(saveBoxes(), QStringList{QStringLiteral("menuFileSave_Click(%1) database is locked")
                                           .arg(vberr::DatabaseError)});
    expectRetryStoresItOnce();
}
