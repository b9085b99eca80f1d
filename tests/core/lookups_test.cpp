/*
 * Exercises Lookups, which reads specimen rows, the standard of a saved test and single columns of
 * a standard from a database built fresh for each test. Results land in a SpecimenState, in window
 * labels or in the return value, and failures show up as prompt calls. The fixture declares
 * Lookups last because members are built in declaration order and it holds references to the
 * connection, module, prompts, specimen and window above it. SetUp presets every specimen field
 * and the standard label, so each test can tell a value that was kept from one that was
 * overwritten.
 */
#include "core/lookups.h"

#include "core/dbconnection.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "mkdb/dbbuilder.h"
#include "platform/prompts.h"
#include "support/testenv.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

using namespace strevant::core;
using strevant::platform::MsgIcon;
using strevant::platform::ProgramFolder;
using strevant::platform::ScriptedPrompts;
using strevant::test::TempFolder;

namespace {

// Used both to build and to open the database in SetUp, so the two keys always match.
const QString Key = QStringLiteral("marblepan:zut");

class LookupsTest : public ::testing::Test {
protected:
    // The database is built from schema.sql and then seed.sql, then opened. The language index and
    // lngEN.ini are set so that texts loaded through ModuleSub, such as the one dataErr() returns,
    // come out in English.
    void SetUp() override
    {
        const QString dir = strevant::test::resourcesDir();
        strevant::tools::createDatabase(folder.file(QStringLiteral("DataBase.dat")), Key,
                                        {dir + QStringLiteral("/schema.sql"), dir + QStringLiteral("/seed.sql")});
        db.open(folder.file(QStringLiteral("DataBase.dat")), Key);
        language.LangIndex = 2;
        language.LangFilePath = dir + QStringLiteral("/lngEN.ini");

        // The previous specimen's values, which a failed column must keep.
        specimen.BreakDropPercent = 11;
        specimen.AutoZeroFlag = 1;
        specimen.SectionArea = 22;
        specimen.SpecimenWidth = 33;
        specimen.SpecimenThick = 44;
        specimen.GaugeLength = 55;
        specimen.ForceDecayPercent = 66.0;
        // Preset like the specimen fields, so a row without a standard name can be shown to leave
        // the label alone.
        window.labGB = QStringLiteral("previous standard");
    }

    // Width and thickness are fixed at 12.5 and 2.25; the other columns are QVariants so a test
    // can pass null, text or numbers. The tests show stuffLen feeding GaugeLength, endCap feeding
    // BreakDropPercent and zz feeding ForceDecayPercent.
    void addSpecimen(qint32 id, const QVariant& name, const QVariant& stuffLen, const QVariant& endCap,
                     const QVariant& area, const QVariant& autoZero, const QVariant& testGb, const QVariant& zz)
    {
        db.execute(QStringLiteral("insert into StuffData (StuffID, StuffName, Stufflen, EndCap, Width, Thick, Area, "
                                  "AutoZero, TestGB, zz) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, name, stuffLen, endCap, 12.5, 2.25, area, autoZero, testGb, zz});
    }

    // Inserts 13 positional values, so AddData positions 0 to 12 are valid: number is column 0,
    // name 1, type 3, runSpeed 7, and column 4 holds an empty string.
    void addStandard(int number, const QString& name, const QString& type, const QString& runSpeed)
    {
        db.execute(QStringLiteral("insert into Stabdard values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {number, name, QStringLiteral("Constant displacement"), type, QString(), QStringLiteral("20"),
                    QString(), runSpeed, QStringLiteral("0"), QStringLiteral("0"), QString(), QString(),
                    QStringLiteral("NO")});
    }

    // Loads the "DataErr " key, trailing blank included, from the "system" section, so the
    // expected text comes from the language file instead of being written twice.
    QString dataErr() const { return sub.loadStr(QStringLiteral("system"), QStringLiteral("DataErr ")); }

    TempFolder folder;
    ProgramFolder program{folder.root()};
    LanguageState language;
    ScriptedPrompts prompts;
    ModuleSub sub{program, language, prompts};
    DbConnection db;
    SpecimenState specimen;
    MainWindowStandIn window;
    Lookups lookups{db, sub, prompts, specimen, window};
};

} // namespace

TEST_F(LookupsTest, ReadStuffInfoLoadsTheSpecimenAndShowsIt)
{
    addSpecimen(12, QStringLiteral("steel"), 50.0, 30.0, 20.5, QStringLiteral("YES"), QStringLiteral("GB/T 228"), 40.0);
    lookups.ReadStuffInfo(12);

    EXPECT_FLOAT_EQ(specimen.BreakDropPercent, 30.0F);
    EXPECT_EQ(specimen.AutoZeroFlag, 1);
    EXPECT_FLOAT_EQ(specimen.SectionArea, 20.5F);
    EXPECT_FLOAT_EQ(specimen.SpecimenWidth, 12.5F);
    EXPECT_FLOAT_EQ(specimen.SpecimenThick, 2.25F);
    EXPECT_EQ(specimen.GaugeLength, 50);
    EXPECT_EQ(specimen.ForceDecayPercent, QVariant(40.0));
    EXPECT_EQ(window.labGB, QStringLiteral("GB/T 228"));
    // The number and the name are joined with a full-width dash.
    EXPECT_EQ(window.labMaterNo, QStringLiteral(u"12－steel"));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(LookupsTest, ReadStuffInfoConvertsAutoZeroAndGaugeLengthExactly)
{
    struct Case {
        QVariant autoZero;
        QVariant stuffLen;
        quint8 flag;
        qint32 gauge;
    };
    // The gauge length cases pin round-half-to-even: 50.5 gives 50, 51.5 gives 52 and -2.5 gives
    // -2. The flag is 1 only for the exact text "YES", and a null AutoZero gives 0.
    const std::vector<Case> cases = {
        {QStringLiteral("YES"), 50.5, 1, 50},  // halves go to the even neighbour
        {QStringLiteral("yes"), 51.5, 0, 52},  // only "YES" exactly switches the zero on
        {QStringLiteral("Yes"), 52.49, 0, 52},
        {QStringLiteral("NO"), -2.5, 0, -2},
        {QVariant(), QStringLiteral("53.5"), 0, 54}, // a numeric text is read as a number
    };
    // Ids count up from 1, so each case inserts its own StuffID.
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        // Reset to 7 on every pass, so a result of 0 proves the method wrote the flag and did not
        // just keep the previous case's value.
        specimen.AutoZeroFlag = 7;
        addSpecimen(id, QStringLiteral("s"), c.stuffLen, 1.0, 1.0, c.autoZero, QStringLiteral("std"), 1.0);
        lookups.ReadStuffInfo(id);
        EXPECT_EQ(specimen.AutoZeroFlag, c.flag);
        EXPECT_EQ(specimen.GaugeLength, c.gauge);
        ++id;
    }
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(LookupsTest, ReadStuffInfoWithoutARowShowsOnlyTheNumber)
{
    // No row has StuffID 99. Only labMaterNo changes, to the bare number, and no prompt appears.
    lookups.ReadStuffInfo(99);
    EXPECT_EQ(window.labMaterNo, QStringLiteral("99"));
    EXPECT_EQ(window.labGB, QStringLiteral("previous standard"));
    EXPECT_FLOAT_EQ(specimen.SectionArea, 22.0F);
    EXPECT_EQ(specimen.GaugeLength, 55);
    EXPECT_EQ(specimen.AutoZeroFlag, 1);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(LookupsTest, ReadStuffInfoKeepsTheValueOfAColumnThatCannotBeConverted)
{
    // Null area, a gauge length that is no number, no standard name and no
    // specimen name: each of them fails alone.
    db.execute(QStringLiteral("insert into StuffData (StuffID, Stufflen, EndCap, Width, Thick, AutoZero, zz) "
                              "values (?, ?, ?, ?, ?, ?, ?)"),
               {8, QStringLiteral("long"), 25.0, 10.0, 4.0, QStringLiteral("YES"), QVariant()});
    // Each column is converted on its own. The null area and the text "long" keep the preset
    // values, while end cap, width and thickness still update. Only one message is expected,
    // although several columns fail.
    lookups.ReadStuffInfo(8);

    EXPECT_FLOAT_EQ(specimen.SectionArea, 22.0F); // Null: kept
    EXPECT_EQ(specimen.GaugeLength, 55);          // "long": kept
    EXPECT_FLOAT_EQ(specimen.BreakDropPercent, 25.0F);
    EXPECT_FLOAT_EQ(specimen.SpecimenWidth, 10.0F);
    EXPECT_FLOAT_EQ(specimen.SpecimenThick, 4.0F);
    EXPECT_TRUE(specimen.ForceDecayPercent.isNull()); // taken as it comes
    EXPECT_EQ(window.labGB, QStringLiteral("previous standard"));
    EXPECT_EQ(window.labMaterNo, QStringLiteral(u"8－"));
    // The last failure is reported once, at the end.
    ASSERT_EQ(prompts.messages().size(), 1U);
    EXPECT_EQ(prompts.messages().front().text, QStringLiteral("ReadStuffInfo(94) Invalid use of Null"));
}

TEST_F(LookupsTest, ReadStuffInfoReportsAFailedQuery)
{
    // A closed connection makes the query itself fail. The label still gets the bare number, no
    // field changes, and a single box is shown.
    db.close();
    lookups.ReadStuffInfo(12);
    EXPECT_EQ(window.labMaterNo, QStringLiteral("12"));
    EXPECT_EQ(specimen.GaugeLength, 55);
    ASSERT_EQ(prompts.messages().size(), 1U);
    EXPECT_TRUE(prompts.messages().front().text.startsWith(QStringLiteral("ReadStuffInfo(3709) ")));
}

TEST_F(LookupsTest, QovstardandFindsTheStandardOfASavedTest)
{
    // Qovstardand matches on savepath, not TestNo: the savepath value finds ISO 6892, and the
    // neighbouring value finds nothing.
    db.execute(QStringLiteral("insert into TestData (TestNo, TestGB, Name, savepath) values (?, ?, ?, ?)"),
               {QStringLiteral("20260203090000"), QStringLiteral("ISO 6892"), QStringLiteral("run"),
                QStringLiteral("20260203090507")});
    EXPECT_EQ(lookups.Qovstardand(QStringLiteral("20260203090507")), QStringLiteral("ISO 6892"));
    EXPECT_EQ(lookups.Qovstardand(QStringLiteral("20260203090508")), QString());
    // A value made of quotes and an "or" clause is matched as plain text and finds no row.
    EXPECT_EQ(lookups.Qovstardand(QStringLiteral("x' or '1'='1")), QString());
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(LookupsTest, QovstardandShowsTheDataErrorAndThenItsNumber)
{
    // When the query fails, the empty string is returned and two boxes follow in order. The first
    // is the critical data error titled Error. The second holds only the number, with no icon,
    // under the application name.
    db.close();
    EXPECT_EQ(lookups.Qovstardand(QStringLiteral("20260203090507")), QString());
    const auto boxes = prompts.messages();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0].text, QStringLiteral("The data could not be read!"));
    EXPECT_EQ(boxes[0].text, dataErr());
    EXPECT_EQ(boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Error"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("3709"));
    EXPECT_EQ(boxes[1].icon, MsgIcon::None);
    EXPECT_EQ(boxes[1].title, QCoreApplication::applicationName());
}

TEST_F(LookupsTest, AddDataReadsAColumnByPositionAndNamesWithApostrophesWork)
{
    addStandard(1, QStringLiteral("O'Brien"), QStringLiteral("UP"), QStringLiteral("50"));
    addStandard(2, QStringLiteral("GB/T 228"), QStringLiteral(u"下降"), QStringLiteral("5"));

    // The name match ignores case: "o'brien" finds the row stored as "O'Brien". Names that contain
    // an apostrophe are looked up intact.
    EXPECT_EQ(lookups.AddData(QStringLiteral("O'Brien"), 7), QVariant(QStringLiteral("50")));
    EXPECT_EQ(lookups.AddData(QStringLiteral("o'brien"), 3), QVariant(QStringLiteral("UP")));
    EXPECT_EQ(lookups.AddData(QStringLiteral("GB/T 228"), 3), QVariant(QStringLiteral(u"下降")));
    // Column 0 comes back as a 64-bit integer; an empty text column gives empty text; an unknown
    // name gives an invalid QVariant and no prompt.
    EXPECT_EQ(lookups.AddData(QStringLiteral("GB/T 228"), 0), QVariant(2LL));
    EXPECT_TRUE(lookups.AddData(QStringLiteral("GB/T 228"), 4).toString().isEmpty());
    EXPECT_FALSE(lookups.AddData(QStringLiteral("Unknown"), 7).isValid());
    EXPECT_FALSE(lookups.AddData(QStringLiteral("x' or '1'='1"), 7).isValid());
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(LookupsTest, AddDataReportsAPositionBeyondTheColumns)
{
    addStandard(1, QStringLiteral("GB/T 228"), QStringLiteral("UP"), QStringLiteral("50"));
    // The first 13 is one past the last column, and -1 is below the first. The prompts are cleared
    // on each pass, so each position has to produce its own single "System Error Info" box.
    for (const qint16 position : {qint16(13), qint16(-1)}) {
        prompts.clear();
        EXPECT_FALSE(lookups.AddData(QStringLiteral("GB/T 228"), position).isValid());
        ASSERT_EQ(prompts.messages().size(), 1U);
        EXPECT_TRUE(prompts.messages().front().text.startsWith(QStringLiteral("AddData(3265) ")));
        EXPECT_EQ(prompts.messages().front().title, QStringLiteral("System Error Info"));
    }
}

TEST_F(LookupsTest, AddDataShowsOnlyTheDataErrorOnAFailedQuery)
{
    // Unlike Qovstardand, a failed query here shows only the data error box, with no second box
    // for the number.
    db.close();
    EXPECT_FALSE(lookups.AddData(QStringLiteral("GB/T 228"), 7).isValid());
    const auto boxes = prompts.messages();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text, dataErr());
    EXPECT_EQ(boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Error"));
}
