/*
 * Checks DbConnection and Recordset against a real encrypted database file that createDatabase
 * builds from the schema and seed scripts. Each fixture test starts from a fresh file in a
 * temporary folder, opened with Key. It then runs statements with bound values and checks the
 * results through Recordset navigation, or checks the error number and text of a thrown
 * VbException, read back through errorOf. Later tests cover DbTransaction's commit-or-rollback
 * scope, lock waits between two connections, the table layout and the seeded rows, and how
 * createDatabase refuses an existing file or cleans up after a failing script.
 */
#include "core/dbconnection.h"

#include "mkdb/dbbuilder.h"
#include "platform/vberrors.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace strevant::core;
using strevant::platform::VbException;
using strevant::test::TempFolder;
namespace vberr = strevant::platform::vberr;

namespace {

// The one key used both to build and to open every test database; any other key must be refused.
const QString Key = QStringLiteral("marblepan:zut");

// Passed to createDatabase in this order: the schema script first, then the seed script.
QStringList databaseScripts()
{
    const QString dir = strevant::test::resourcesDir();
    return {dir + QStringLiteral("/schema.sql"), dir + QStringLiteral("/seed.sql")};
}

// The error a statement throws; number 0 when it did not throw.
template <class F>
strevant::platform::VbError errorOf(F&& statement)
{
    // Only VbException is caught; any other exception type escapes and fails the test.
    try {
        statement();
    } catch (const VbException& e) {
        return e.error();
    }
    return {};
}

class DbConnectionTest : public ::testing::Test {
protected:
    // Runs before each test: it builds the file and then opens it, so every test starts with
    // seeded tables and an open connection.
    void SetUp() override
    {
        strevant::tools::createDatabase(path, Key, databaseScripts());
        db.open(path, Key);
    }

    // Declared first because path is initialised from it; members are built in declaration order,
    // and db, declared last, is destroyed first.
    TempFolder folder;
    QString path = folder.file(QStringLiteral("DataBase.dat"));
    DbConnection db;
};

} // namespace

TEST_F(DbConnectionTest, FileIsEncryptedAndAWrongKeyIsRefusedWithoutEchoingIt)
{
    // Closed first so that the file is read as it rests on disk.
    db.close();
    // An unencrypted SQLite file starts with this header text, so its absence shows that the
    // content is encrypted.
    EXPECT_FALSE(folder.read(QStringLiteral("DataBase.dat")).startsWith("SQLite format 3"));

    // Holds a quote and a comment marker; the checks below show that the error text does not
    // repeat the key it was given.
    const QString wrong = QStringLiteral("guess'; --");
    const auto error = errorOf([&] { db.open(path, wrong); });
    EXPECT_EQ(error.number, vberr::DatabaseError);
    EXPECT_TRUE(error.description.contains(QStringLiteral("encrypted or is not a database")))
        << error.description.toStdString();
    EXPECT_FALSE(error.description.contains(wrong));
    // A failed open leaves the connection closed, and the correct key still opens the same file.
    EXPECT_FALSE(db.isOpen());

    db.open(path, Key);
    // 30 is the seeded row count of each FormulaInfo table.
    EXPECT_EQ(db.execute(QStringLiteral("select * from FormulaInfo2")).RecordCount(), 30);
}

TEST(DbConnectionOpen, NeverCreatesAMissingFileAndRefusesGarbage)
{
    TempFolder folder;
    DbConnection db;
    const QString missing = folder.file(QStringLiteral("DataBase.dat"));
    // Open never creates a file: the missing path still does not exist after the failed call.
    EXPECT_EQ(errorOf([&] { db.open(missing, Key); }).number, vberr::DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(missing));

    // 5000 bytes of 'x' is not a database, so open must fail with a non-empty description.
    const QString junk = folder.write(QStringLiteral("junk.dat"), QByteArray(5000, 'x'));
    const auto error = errorOf([&] { db.open(junk, Key); });
    EXPECT_EQ(error.number, vberr::DatabaseError);
    EXPECT_FALSE(error.description.isEmpty());
    EXPECT_FALSE(db.isOpen());
}

TEST_F(DbConnectionTest, OpeningAgainReplacesTheOpenConnection)
{
    // The fixture has already opened the file; opening it again does not throw and leaves the same
    // file open.
    db.open(path, Key);
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.filePath(), path);
}

TEST_F(DbConnectionTest, ClosedConnectionRefusesStatementsAndASecondClose)
{
    db.close();
    // After close, statements throw ConnectionClosed, and a second close throws ObjectClosed with
    // the fixed text below.
    EXPECT_EQ(errorOf([&] { db.execute(QStringLiteral("select 1")); }).number, dberr::ConnectionClosed);
    const auto error = errorOf([&] { db.close(); });
    EXPECT_EQ(error.number, dberr::ObjectClosed);
    EXPECT_EQ(error.description, QStringLiteral("Operation is not allowed when the object is closed."));
}

TEST_F(DbConnectionTest, ValuesAreBoundNeverPasted)
{
    // Holds quotes and a DROP TABLE; bound as a value, it is stored and matched as plain text.
    const QString name = QStringLiteral("O'Brien'); DROP TABLE Stabdard; --");
    db.execute(QStringLiteral("insert into Stabdard (stNum, stName) values (?, ?)"), {1, name});
    const Recordset rs = db.execute(QStringLiteral("select stName from Stabdard where stName = ?"), {name});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.field(0).toString(), name);
    // The table still exists and holds only the one row.
    EXPECT_EQ(db.execute(QStringLiteral("select * from Stabdard")).RecordCount(), 1);
}

TEST_F(DbConnectionTest, RefusesStackedStatementsAndWrongParameterCounts)
{
    const auto stacked = errorOf([&] {
        // Two statements in one call are refused as a whole, so the delete never runs and
        // FormulaInfo0 keeps its 30 rows.
        db.execute(QStringLiteral("select 1; delete from FormulaInfo0"));
    });
    EXPECT_EQ(stacked.number, vberr::DatabaseError);
    EXPECT_EQ(db.execute(QStringLiteral("select * from FormulaInfo0")).RecordCount(), 30);

    // One placeholder with no value, and one value with no placeholder, are both refused.
    EXPECT_EQ(errorOf([&] { db.execute(QStringLiteral("select ?"), {}); }).number, vberr::DatabaseError);
    EXPECT_EQ(errorOf([&] { db.execute(QStringLiteral("select 1"), {1}); }).number, vberr::DatabaseError);
    // A trailing semicolon or comment is no second statement.
    EXPECT_EQ(db.execute(QStringLiteral("select 1; -- done\n")).RecordCount(), 1);
}

TEST_F(DbConnectionTest, EngineErrorsCarryTheNumberAndTheEngineText)
{
    // The description is exactly the engine's message, with no prefix.
    const auto error = errorOf([&] { db.execute(QStringLiteral("select * from NoSuchTable")); });
    EXPECT_EQ(error.number, vberr::DatabaseError);
    EXPECT_EQ(error.description, QStringLiteral("no such table: NoSuchTable"));
}

TEST_F(DbConnectionTest, RecordsetWalksRowsAndReadsFieldsByNameOrPosition)
{
    // Inserted out of order (2 before 1) so that the order by shows. Row B binds a null QVariant
    // for stRunsp.
    db.execute(QStringLiteral("insert into Stabdard (stNum, stName, stType, stRunsp) values (?, ?, ?, ?)"),
               {2, QStringLiteral("B"), QStringLiteral("UP"), QVariant()});
    db.execute(QStringLiteral("insert into Stabdard (stNum, stName, stType, stRunsp) values (?, ?, ?, ?)"),
               {1, QStringLiteral("A"), QString(), QStringLiteral("50")});

    Recordset rs = db.execute(QStringLiteral("select * from Stabdard order by stNum"));
    EXPECT_EQ(rs.RecordCount(), 2);
    // Stabdard has 13 columns, and stRunsp is the eighth, at index 7.
    EXPECT_EQ(rs.fieldCount(), 13);
    EXPECT_EQ(rs.fieldName(7), QStringLiteral("stRunsp"));
    // Lookup by name ignores case; an unknown name gives -1 instead of throwing.
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("STNAME")), 1);
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("nothing")), -1);

    std::vector<QString> names;
    for (; !rs.Eof(); rs.MoveNext()) {
        names.push_back(rs.field(QStringLiteral("stname")).toString());
    }
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("A"), QStringLiteral("B")}));
    // Past the last row there is no current record, so reading a field or moving on throws.
    EXPECT_EQ(errorOf([&] { rs.field(0); }).number, dberr::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }).number, dberr::NoCurrentRecord);

    // MoveFirst brings the cursor back to row 0, the one with stNum 1.
    rs.MoveFirst();
    EXPECT_EQ(rs.field(0).toLongLong(), 1);
    EXPECT_EQ(rs.field(3).toString(), QString());   // an empty text stays a text
    EXPECT_FALSE(rs.field(3).isNull());
    EXPECT_EQ(rs.field(7).toString(), QStringLiteral("50"));
    // value(row, column) reads any row directly. Row 1 is B, whose stRunsp was bound as null and
    // whose stdhz was never set.
    EXPECT_TRUE(rs.value(1, 7).isNull());           // Null is a null QVariant
    EXPECT_TRUE(rs.value(1, QStringLiteral("stdhz")).isNull());

    // Valid indexes run from 0 to 12, so 13 and -1 both throw ItemNotFound, as an unknown name
    // does.
    const auto unknown = errorOf([&] { rs.field(13); });
    EXPECT_EQ(unknown.number, dberr::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs.field(-1); }).number, dberr::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs.field(QStringLiteral("nothing")); }).number, dberr::ItemNotFound);

    // After Close, even RecordCount throws.
    rs.Close();
    EXPECT_EQ(errorOf([&] { rs.RecordCount(); }).number, dberr::ObjectClosed);
}

TEST_F(DbConnectionTest, EmptyResultIsAtEofAndChangesAreCounted)
{
    // OperRec is seeded empty: the cursor is at both Eof and Bof, yet its six columns are still
    // known.
    const Recordset none = db.execute(QStringLiteral("select * from OperRec"));
    EXPECT_EQ(none.RecordCount(), 0);
    EXPECT_TRUE(none.Eof());
    EXPECT_TRUE(none.Bof());
    EXPECT_EQ(none.fieldCount(), 6);

    // check is bracketed as a column name; true is bound for rows 1 to 10.
    const Recordset changed = db.execute(QStringLiteral("update FormulaInfo1 set [check] = ? where formulaNo <= ?"),
                                         {true, 10});
    // A statement that returns no rows reports how many rows it changed and has no fields.
    EXPECT_EQ(changed.RecordsAffected(), 10);
    EXPECT_EQ(changed.fieldCount(), 0);
}

TEST_F(DbConnectionTest, TextComparesWithoutRegardToCase)
{
    db.execute(QStringLiteral("insert into StuffData (StuffID, StuffName) values (?, ?)"),
               {5, QStringLiteral("Steel")});
    // The stored text is Steel, and the upper-case value still matches its row.
    EXPECT_EQ(db.execute(QStringLiteral("select * from StuffData where StuffName = ?"), {QStringLiteral("STEEL")})
                  .RecordCount(),
              1);
}

TEST_F(DbConnectionTest, BindsDatesAsSortableTextAndYesNoAsOneOrZero)
{
    const QDateTime when(QDate(2026, 2, 3), QTime(9, 5, 7));
    // Dates format as year-month-day with a 24-hour time, each part padded to two digits, so text
    // order equals time order.
    EXPECT_EQ(DbConnection::dateTimeText(when), QStringLiteral("2026-02-03 09:05:07"));
    db.execute(QStringLiteral("insert into OperRec (OperDate) values (?)"), {when});
    db.execute(QStringLiteral("insert into OperRec (OperDate) values (?)"), {when.addDays(20)});
    // The range covers one whole day; the second row, 20 days later, falls outside it.
    const Recordset rs =
        db.execute(QStringLiteral("select OperDate from OperRec where OperDate >= ? and OperDate <= ?"),
                   {QStringLiteral("2026-02-03 00:00:00"), QStringLiteral("2026-02-03 23:59:59")});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.field(0).toString(), QStringLiteral("2026-02-03 09:05:07"));

    db.execute(QStringLiteral("update FormulaInfo0 set [check] = ? where formulaNo = ?"), {false, 5});
    // false is stored, and read back as the 64-bit integer 0.
    EXPECT_EQ(db.execute(QStringLiteral("select [check] from FormulaInfo0 where formulaNo = 5")).field(0),
              QVariant(0LL));
    EXPECT_EQ(errorOf([&] {
                  // A literal -1 in check is refused with DatabaseError.
                  db.execute(QStringLiteral("update FormulaInfo0 set [check] = -1 where formulaNo = 5"));
              }).number,
              vberr::DatabaseError);
}

TEST_F(DbConnectionTest, LockedDatabaseFailsAfterTheCommandTimeOut)
{
    DbConnection other;
    // The test expects the second value of these options to set the lock wait: the failing insert
    // below must take at least 250 ms.
    other.open(path, Key, DbConnection::OpenMode::Existing, {15000, 300});
    // Takes the write lock on db and holds it, with a pending insert, until the commit at the end.
    db.execute(QStringLiteral("BEGIN IMMEDIATE"));
    db.execute(QStringLiteral("insert into OperRec (affair) values (?)"), {QStringLiteral("held")});

    QElapsedTimer clock;
    clock.start();
    const auto error = errorOf([&] {
        other.execute(QStringLiteral("insert into OperRec (affair) values (?)"), {QStringLiteral("waits")});
    });
    EXPECT_EQ(error.number, vberr::DatabaseError);
    EXPECT_EQ(error.description, QStringLiteral("database is locked"));
    // The failure comes only after waiting, not at once.
    EXPECT_GE(clock.elapsed(), 250);
    // Releases the lock. A failed EXPECT above does not stop the test, so this line still runs.
    db.execute(QStringLiteral("COMMIT"));
}

TEST_F(DbConnectionTest, TransactionKeepsItsRowsOnlyWhenCommitted)
{
    const auto rows = [&] {
        return db.execute(QStringLiteral("select affair from OperRec order by affair")).RecordCount();
    };
    const auto insert = [&](const char* text) {
        db.execute(QStringLiteral("insert into OperRec (affair) values (?)"), {QString::fromLatin1(text)});
    };
    {
        // The constructor begins a transaction; after commit() and the end of the scope, no
        // transaction is open and both rows stay.
        DbTransaction t(db);
        EXPECT_TRUE(db.inTransaction());
        insert("kept 1");
        insert("kept 2");
        t.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), 2);

    // Leaving the scope without commit, and an exception passing through,
    // undo every statement of the scope.
    {
        // Leaving the scope without commit() rolls the insert back.
        DbTransaction t(db);
        insert("dropped");
    }
    EXPECT_EQ(rows(), 2);
    // The failing insert throws before commit(); unwinding destroys t, which rolls back the first
    // insert and ends the transaction.
    const auto error = errorOf([&] {
        DbTransaction t(db);
        insert("dropped");
        db.execute(QStringLiteral("insert into NoSuchTable (a) values (1)"));
        t.commit();
    });
    EXPECT_EQ(error.number, vberr::DatabaseError);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), 2);

    // One transaction at a time; commit and rollback need one.
    db.begin();
    EXPECT_EQ(errorOf([&] { db.begin(); }).number, vberr::DatabaseError);
    db.rollback();
    EXPECT_EQ(errorOf([&] { db.commit(); }).number, vberr::DatabaseError);
    EXPECT_EQ(errorOf([&] { db.rollback(); }).number, vberr::DatabaseError);
}

TEST_F(DbConnectionTest, TransactionTakesTheWriteLockAtItsBegin)
{
    DbConnection other;
    // Same option pair as in the lock test, with a smaller second value.
    other.open(path, Key, DbConnection::OpenMode::Existing, {15000, 200});
    // held begins on db and takes the write lock at once, before any statement runs.
    DbTransaction held(db);
    // The other connection cannot even begin: its DbTransaction constructor throws with the
    // engine's lock text.
    EXPECT_EQ(errorOf([&] { DbTransaction t(other); }).description, QStringLiteral("database is locked"));
    // A failed begin leaves no transaction open on other; held ends uncommitted when the test
    // ends.
    EXPECT_FALSE(other.inTransaction());
}

// ------------------------------------------------------------------ schema

namespace {

// One table's name and its expected column names, in schema order.
struct TableColumns {
    const char* table;
    std::vector<const char*> columns;
};

} // namespace

TEST_F(DbConnectionTest, SchemaHoldsEveryTableWithItsColumnsInOrder)
{
    const std::vector<TableColumns> expected = {
        {"StuffData", {"StuffID", "StuffName", "Stufflen", "EndCap", "Shape", "InDia", "OutDia", "Width", "Thick",
                       "Area", "AutoZero", "TestGB", "xx", "yy", "zz", "Axx", "Ayy", "Azz"}},
        {"Stabdard", {"stNum", "stName", "stcontrl", "stType", "stdhz", "stdwy", "stNullsp", "stRunsp",
                      "stReturnsp", "stTimlen", "stybzjl", "stylzjl", "stMulTest"}},
        {"TestParm", {"ExaminNo", "StuffNum", "TestName", "TestDate"}},
        {"TestData", {"TestID", "TestNo", "TestGB", "Name", "area", "length", "exlength", "maxPr", "averPr",
                      "breakpr", "savepath"}},
        {"ReportTable", {"IndexNo", "titalName", "prjName", "resultv", "formula", "note", "TestNo"}},
        {"FormulaInfo0", {"formulaNo", "formulaName", "formula", "check", "formStr", "formNote"}},
        {"FormulaInfo1", {"formulaNo", "formulaName", "formula", "check", "formStr", "formNote"}},
        {"FormulaInfo2", {"formulaNo", "formulaName", "formula", "check", "formStr", "formNote"}},
        {"Admin", {"UserNo", "UserName", "pwd", "UserType"}},
        {"OperRec", {"adminRecNo", "admin_id", "admin_name", "affairtype", "affair", "OperDate"}},
    };
    // Compares the count first and then each name by position, so a reordered column fails as
    // surely as a missing one.
    for (const auto& t : expected) {
        const Recordset rs = db.execute(QStringLiteral("select * from ") + QLatin1String(t.table));
        ASSERT_EQ(rs.fieldCount(), static_cast<int>(t.columns.size())) << t.table;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            EXPECT_EQ(rs.fieldName(i), QLatin1String(t.columns[static_cast<std::size_t>(i)])) << t.table;
        }
    }
    // Admin exists but is seeded with no rows.
    EXPECT_EQ(db.execute(QStringLiteral("select * from Admin")).RecordCount(), 0);
}

TEST_F(DbConnectionTest, AutonumbersCountUpAndTextColumnsKeepTexts)
{
    db.execute(QStringLiteral("insert into ReportTable (titalName, resultv, TestNo) values (?, ?, ?)"),
               {QStringLiteral("F"), QStringLiteral("1234.568"), QStringLiteral("20260203090507")});
    // lastInsertId gives the key of the row just inserted, and the next insert gets the next
    // number.
    const qint64 first = db.lastInsertId();
    db.execute(QStringLiteral("insert into ReportTable (titalName, resultv, TestNo) values (?, ?, ?)"),
               {QStringLiteral("Le"), QStringLiteral("24.7%"), QStringLiteral("20260203090507")});
    EXPECT_EQ(db.lastInsertId(), first + 1);
    const Recordset rs =
        db.execute(QStringLiteral("select resultv, TestNo from ReportTable where TestNo = ? order by IndexNo"),
                   {QStringLiteral("20260203090507")});
    ASSERT_EQ(rs.RecordCount(), 2);
    // resultv and TestNo keep the bound texts as texts, even when they are all digits.
    EXPECT_EQ(rs.value(0, 0), QVariant(QStringLiteral("1234.568")));
    EXPECT_EQ(rs.value(0, 1), QVariant(QStringLiteral("20260203090507"))); // a stamp stays text
}

TEST_F(DbConnectionTest, EachCatalogueHoldsTheThirtyResultsWithADefaultSelection)
{
    // The 30 result codes in formulaNo order, the same in every catalogue.
    const std::vector<const char*> codes = {"L",  "S",  "W",  "H",  "F",  "E",  "B",  "T",  "T1", "T2",
                                            "T3", "T4", "T5", "Tb", "Le", "Lb", "Y",  "R",  "D",  "Qu",
                                            "Qd", "Tw", "Tj", "Ty", "G1", "G2", "G3", "G4", "G5", "G6"};
    // The formulaNo values whose check is 1 in the seed; all others are 0.
    const std::vector<int> selected = {1, 2, 5, 7, 8, 15, 16, 20, 22};
    for (int lang = 0; lang < 3; ++lang) {
        // lang 0 to 2 selects FormulaInfo0 to FormulaInfo2.
        const Recordset rs =
            db.execute(QStringLiteral("select * from FormulaInfo%1 order by formulaNo").arg(lang));
        ASSERT_EQ(rs.RecordCount(), 30) << lang;
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(rs.value(i, QStringLiteral("formulaNo")).toInt(), i + 1);
            EXPECT_EQ(rs.value(i, QStringLiteral("formulaName")).toString(),
                      QLatin1String(codes[static_cast<std::size_t>(i)]));
            EXPECT_FALSE(rs.value(i, QStringLiteral("formula")).toString().isEmpty());
            EXPECT_FALSE(rs.value(i, QStringLiteral("formStr")).toString().isEmpty());
            const bool on = std::find(selected.begin(), selected.end(), i + 1) != selected.end();
            EXPECT_EQ(rs.value(i, QStringLiteral("check")), QVariant(on ? 1LL : 0LL)) << lang << " " << i + 1;
        }
    }
    // Row 8 holds a different formStr in each catalogue: two in Chinese script and one in English.
    EXPECT_EQ(db.execute(QStringLiteral("select formStr from FormulaInfo0 where formulaNo = 8")).field(0).toString(),
              QStringLiteral(u"抗拉强度"));
    EXPECT_EQ(db.execute(QStringLiteral("select formStr from FormulaInfo1 where formulaNo = 8")).field(0).toString(),
              QStringLiteral(u"抗拉強度"));
    EXPECT_EQ(db.execute(QStringLiteral("select formStr from FormulaInfo2 where formulaNo = 8")).field(0).toString(),
              QStringLiteral("Tensile strength"));
}

TEST(DatabaseBuilder, RefusesToReplaceAnExistingFile)
{
    TempFolder folder;
    // Existing content that must survive the refused build.
    const QString path = folder.write(QStringLiteral("DataBase.dat"), QByteArray("operator's data"));
    const auto error = errorOf([&] { strevant::tools::createDatabase(path, Key, databaseScripts()); });
    EXPECT_EQ(error.number, vberr::FileAlreadyExists);
    EXPECT_EQ(folder.read(QStringLiteral("DataBase.dat")), QByteArray("operator's data"));
}

TEST(DatabaseBuilder, LeavesNothingBehindWhenAScriptFails)
{
    TempFolder folder;
    // The second CREATE TABLE repeats the first, so the script fails partway through.
    const QString bad =
        folder.write(QStringLiteral("bad.sql"), QByteArray("CREATE TABLE a (x);\nCREATE TABLE a (x);\n"));
    const QString path = folder.file(QStringLiteral("DataBase.dat"));
    EXPECT_EQ(errorOf([&] { strevant::tools::createDatabase(path, Key, {bad}); }).number, vberr::DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(path));
    // After the failure, neither the target nor a file with the .building suffix is left.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".building")));
}
