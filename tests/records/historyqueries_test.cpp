/*
 * Checks HistoryQueries against an empty database whose fixture helpers insert batch rows into
 * TestParm and test rows into TestData. It then reads the batch list and the tests of one batch
 * through the queries.
 */
#include "records/historyqueries.h"

#include "support/emptydb.h"

#include <gtest/gtest.h>

using namespace strevant;
using records::HistoryQueries;

namespace {

class History : public test::EmptyDatabase {
protected:
    // Stores a batch row whose second and third columns are fixed, so only the number and the date
    // differ between batches.
    void batch(const char* number, const char* date)
    {
        db.execute(QStringLiteral("insert into TestParm values (?,?,?,?)"),
                   {QString::fromLatin1(number), QStringLiteral("1"), QStringLiteral("Test"), QString::fromLatin1(date)});
    }
    void test(const char* batchNo, const char* stamp)
    {
        db.execute(QStringLiteral("insert into TestData (TestNo, TestGB, Name, area, length, exlength, maxPr, averPr, "
                                  "breakpr, savepath) values (?,?,?,?,?,?,?,?,?,?)"),
                   {QString::fromLatin1(batchNo), QStringLiteral("GB"), QStringLiteral("Bar"), 20.0, 50, 0.0, 1.0, 2.0,
                    3.0, QString::fromLatin1(stamp)});
    }
};

TEST_F(History, BatchesByDateAndTheTestsOfOneBatchNewestFirst)
{
    // B2 goes in first, so only the date order, not the insertion order, can put B1 ahead of it.
    batch("B2", "2024-03-10");
    batch("B1", "2024-03-09");
    test("B1", "20240309070503");
    test("B2", "20240310080000");
    // B1's tests go in out of stamp order, so the savepath stamps alone decide the newest-first
    // order checked below.
    test("B1", "20240309090000");

    const HistoryQueries history(db);
    core::Recordset batches = history.batches();
    ASSERT_EQ(batches.RecordCount(), 2);
    EXPECT_EQ(batches.value(0, 0).toString(), QStringLiteral("B1"));
    EXPECT_EQ(batches.value(1, 0).toString(), QStringLiteral("B2"));

    core::Recordset tests = history.batchTests(QStringLiteral("B1"));
    ASSERT_EQ(tests.RecordCount(), 2);
    ASSERT_EQ(tests.fieldCount(), 11);
    EXPECT_EQ(tests.fieldName(0), QStringLiteral("TestID"));
    EXPECT_EQ(tests.fieldName(10), QStringLiteral("savepath"));
    EXPECT_EQ(tests.value(0, 10).toString(), QStringLiteral("20240309090000"));
    EXPECT_EQ(tests.value(1, 10).toString(), QStringLiteral("20240309070503"));

    // A batch number carrying quotes is matched as one literal value and finds no batch.
    EXPECT_EQ(history.batchTests(QStringLiteral("B1' or '1'='1")).RecordCount(), 0);
}

} // namespace
