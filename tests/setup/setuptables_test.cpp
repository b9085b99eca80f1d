/*
 * Exercises the setup table classes against an empty database. Standards, specimens and batches
 * are inserted, read back by column name and removed, and run parameters are loaded from a
 * standard row. The free functions fieldText and numberParam are checked on their own, without a
 * database.
 */
#include "setup/setuptables.h"

#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/vberrors.h"
#include "setup/runparams.h"
#include "support/emptydb.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace strevant;
using setup::BatchTable;
using setup::SpecimenRow;
using setup::SpecimenTable;
using setup::StandardRow;
using setup::StandardTable;

namespace {

using SetupTables = test::EmptyDatabase;

// Builds a standard row of 13 values with distinct numbers per field: force 100, displacement 5,
// null force 2, run 50, return 80 and hold 3, with type UP.
StandardRow standard(qint64 number, const QString& name)
{
    return {number,
            name,
            QStringLiteral("Force"),
            QStringLiteral("UP"),
            QStringLiteral("100"),
            QStringLiteral("5"),
            QStringLiteral("2"),
            QStringLiteral("50"),
            QStringLiteral("80"),
            QStringLiteral("3"),
            QStringLiteral("a"),
            QStringLiteral("b"),
            QStringLiteral("NO")};
}

TEST_F(SetupTables, StandardsListInNumberOrderAndDeleteEveryRowOfANumber)
{
    const StandardTable table(db);
    // Number 7 is inserted twice under different names, so the table accepts duplicate numbers.
    table.insert(standard(7, QStringLiteral("GB 7")));
    table.insert(standard(2, QStringLiteral("GB 2")));
    table.insert(standard(7, QStringLiteral("GB 7 again")));

    core::Recordset all = table.all();
    ASSERT_EQ(all.RecordCount(), 3);
    EXPECT_EQ(all.fieldCount(), 13);
    // Rows come back ordered by number, so row 0 is number 2 even though it was inserted second.
    EXPECT_EQ(all.value(0, QStringLiteral("stName")).toString(), QStringLiteral("GB 2"));
    EXPECT_EQ(all.value(0, QStringLiteral("stType")).toString(), QStringLiteral("UP"));
    EXPECT_EQ(all.value(0, QStringLiteral("stReturnsp")).toString(), QStringLiteral("80"));
    EXPECT_EQ(all.value(0, QStringLiteral("stMulTest")).toString(), QStringLiteral("NO"));

    core::Recordset names = table.names();
    ASSERT_EQ(names.fieldCount(), 2);
    EXPECT_EQ(names.fieldName(0), QStringLiteral("stNum"));
    EXPECT_EQ(names.value(0, 1).toString(), QStringLiteral("GB 2"));
    // The rows sort as 2, 7, 7, so row 2 holds number 7.
    EXPECT_EQ(names.value(2, 0).toLongLong(), 7);

    // remove(7) deletes both rows with that number and leaves only number 2.
    table.remove(7);
    EXPECT_EQ(count(QStringLiteral("Stabdard")), 1);
    EXPECT_EQ(table.all().value(0, QStringLiteral("stNum")).toLongLong(), 2);
}

TEST_F(SetupTables, TypedTextsAreValuesNeverStatements)
{
    const StandardTable table(db);
    // The name mixes quotes with statement text; it must be stored and matched literally.
    const QString name = QStringLiteral("x' or '1'='1; DROP TABLE Stabdard; --");
    table.insert(standard(1, name));
    table.insert(standard(2, QStringLiteral("GB 2")));

    core::Recordset found = table.byName(name);
    ASSERT_EQ(found.RecordCount(), 1);
    EXPECT_EQ(found.field(QStringLiteral("stNum")).toLongLong(), 1);
    // The text up to the first embedded statement matches nothing, so byName compares the whole
    // name exactly, and the table still holds both rows.
    EXPECT_EQ(table.byName(QStringLiteral("x' or '1'='1")).RecordCount(), 0);
    EXPECT_EQ(count(QStringLiteral("Stabdard")), 2);
}

TEST_F(SetupTables, RunParametersLoadFromTheStandardOfAName)
{
    StandardTable(db).insert(standard(1, QStringLiteral("GB 1")));
    core::Recordset row = StandardTable(db).byName(QStringLiteral("GB 1"));

    platform::ScriptedPrompts prompts;
    core::RunParams run;
    {
        platform::ErrorScope err(prompts, QStringLiteral("menuFileGrude_Click"));
        setup::loadRunParams(row, run, err);
        EXPECT_FALSE(err.pending());
    }
    // Kilogram fields are scaled by NewtonsPerKg, so 100 kg and 2 kg give 100 and 2 times that
    // factor; the other fields load as written.
    EXPECT_FLOAT_EQ(run.StdForceTarget, float(100 * setup::NewtonsPerKg));
    EXPECT_FLOAT_EQ(run.StdDispTarget, 5.0f);
    EXPECT_FLOAT_EQ(run.StdNullForce, float(2 * setup::NewtonsPerKg));
    EXPECT_FLOAT_EQ(run.StdRunSpeed, 50.0f);
    EXPECT_FLOAT_EQ(run.StdReturnSpeed, 80.0f);
    EXPECT_FLOAT_EQ(run.StdHoldTime, 3.0f);
    EXPECT_EQ(run.StdDirection, 1);
}

TEST_F(SetupTables, SpecimenValuesLandInTheirNamedColumns)
{
    const SpecimenTable table(db);
    // Each numeric field gets a different value, so a value written to the wrong column fails the
    // check by name.
    SpecimenRow row{QStringLiteral("Bar"), 50, 2, QStringLiteral("Tube"), 3, 8, 11, 12, 21, 22, 23, 31, 32, 33, 17.5,
                    QStringLiteral("YES"), QStringLiteral("GB 1")};
    table.insert(12, row);

    const auto check = [&](const SpecimenRow& expected) {
        core::Recordset rs = table.byId(12);
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs.field(QStringLiteral("StuffName")).toString(), expected.StuffName);
        EXPECT_EQ(rs.field(QStringLiteral("Shape")).toString(), expected.Shape);
        const struct {
            const char* column;
            double value;
        } numbers[] = {{"Stufflen", expected.Stufflen}, {"EndCap", expected.EndCap}, {"InDia", expected.InDia},
                       {"OutDia", expected.OutDia},     {"Width", expected.Width},   {"Thick", expected.Thick},
                       {"xx", expected.xx},             {"yy", expected.yy},         {"zz", expected.zz},
                       {"Axx", expected.Axx},           {"Ayy", expected.Ayy},       {"Azz", expected.Azz},
                       {"Area", expected.Area}};
        for (const auto& n : numbers) {
            EXPECT_EQ(rs.field(QString::fromLatin1(n.column)).toDouble(), n.value) << n.column;
        }
        EXPECT_EQ(rs.field(QStringLiteral("AutoZero")).toString(), expected.AutoZero);
        EXPECT_EQ(rs.field(QStringLiteral("TestGB")).toString(), expected.TestGB);
    };
    check(row);

    row.StuffName = QStringLiteral("Flat");
    row.Area = 40;
    row.xx = 99;
    row.AutoZero = QStringLiteral("NO");
    // update rewrites id 12 in place; the row count staying at 1 shows that it does not insert.
    table.update(12, row);
    check(row);
    EXPECT_EQ(count(QStringLiteral("StuffData")), 1);

    table.insert(13, row);
    EXPECT_EQ(table.all().RecordCount(), 2);
    table.remove(12);
    EXPECT_EQ(table.byId(12).RecordCount(), 0);
    EXPECT_EQ(table.all().RecordCount(), 1);
}

TEST_F(SetupTables, ABatchNumberIsStoredOnce)
{
    const BatchTable table(db);
    table.insert(QStringLiteral("20240309070503"), QStringLiteral("12"), QStringLiteral("New Test Data"),
                 QStringLiteral("2024-03-09"));
    try {
        // A second insert with the same batch number must throw VbException, and the first row
        // stays as stored.
        table.insert(QStringLiteral("20240309070503"), QStringLiteral("13"), QStringLiteral("Other"),
                     QStringLiteral("2024-03-10"));
        ADD_FAILURE() << "a second batch of the same number was stored";
    } catch (const platform::VbException&) {
    }
    core::Recordset all = table.all();
    ASSERT_EQ(all.RecordCount(), 1);
    EXPECT_EQ(all.field(QStringLiteral("StuffNum")).toString(), QStringLiteral("12"));
    EXPECT_EQ(all.field(QStringLiteral("TestName")).toString(), QStringLiteral("New Test Data"));
    EXPECT_EQ(all.field(QStringLiteral("TestDate")).toString(), QStringLiteral("2024-03-09"));
}

TEST(SetupValues, FieldTextAndNumberParam)
{
    // The C locale sets the decimal separator, so 2.5 prints as 2.5.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(setup::fieldText(QVariant()), QString());
    EXPECT_EQ(setup::fieldText(QVariant::fromValue(nullptr)), QString());
    EXPECT_EQ(setup::fieldText(QVariant(2.5)), QStringLiteral("2.5"));
    // Null, nullptr and NaN all give an empty text.
    EXPECT_EQ(setup::fieldText(QVariant(std::numeric_limits<double>::quiet_NaN())), QString());
    EXPECT_EQ(setup::fieldText(QVariant(QStringLiteral("GB 1"))), QStringLiteral("GB 1"));

    // Whole numbers go in as LongLong and fractions as Double. 1e19 exceeds the qint64 maximum of
    // about 9.22e18, so it stays Double.
    EXPECT_EQ(setup::numberParam(7.0).typeId(), QMetaType::LongLong);
    EXPECT_EQ(setup::numberParam(7.0).toLongLong(), 7);
    EXPECT_EQ(setup::numberParam(7.5).typeId(), QMetaType::Double);
    EXPECT_EQ(setup::numberParam(1e19).typeId(), QMetaType::Double);
}

} // namespace
