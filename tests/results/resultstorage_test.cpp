// Saving a test: the TestData row, the ReportTable rows and the values in the
// result list.
#include "curvefixture.h"
#include "resultfixture.h"

#include "platform/deferrederror.h"
#include "platform/vberrors.h"
#include "results/resultlist.h"
#include "results/resultstorage.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using strevant::platform::MsgButtons;
using strevant::platform::MsgIcon;
using strevant::platform::ScriptedPrompts;
using strevant::test::Entry;
namespace results = strevant::results;

namespace {

// Sets up a curve, batch, stamp, result window and ResultListStandIn around a ResultStorage. A
// test can then run the list rebuild and the save, and read the rows written to TestData and
// ReportTable and the values left in the list.
class ResultStorageTest : public strevant::test::ResultDbFixture {
protected:
    void SetUp() override
    {
        ResultDbFixture::SetUp();
        curve.load("curve_plateau.csv"); // L 50, S 20, w 10, h 2, yield method 2
        batch.CurrentBatchNo = QStringLiteral("B-7");
        batch.SpecimenSerial = QStringLiteral("000123");
        resultWindow.labGB = QStringLiteral("GB/T 228");
        resultWindow.labinfo = QStringLiteral("Plate 3");
        // The stamp is written whole as savepath in TestData and, cut to its first 14 characters,
        // as TestNo of each ReportTable row.
        stamp = QStringLiteral("20240309070503");
    }

    // The list as the main window builds it, then the save.
    void buildListAndSave(float averpr = 7000.5f, float breakpr = 7800.0f)
    {
        list.AddResuletStr();
        storage.SaveTextinfo(averpr, breakpr);
    }

    // Each row comes back as its columns joined by |, in IndexNo order, which is the order of
    // insertion.
    QStringList reportRows()
    {
        return tableRows(QStringLiteral(
            "select titalName, prjName, resultv, formula, note, TestNo from ReportTable order by IndexNo"));
    }
    QStringList testDataRows()
    {
        return tableRows(QStringLiteral("select TestNo, TestGB, Name, area, length, exlength, maxPr, averPr, "
                                        "breakpr, savepath from TestData order by TestID"));
    }
    QStringList listValues() const
    {
        QStringList values;
        for (const results::ResultRow& row : view.rows) {
            values << row.value;
        }
        return values;
    }
    // Keeps only the messages titled with the ErrorScope title, so the re-ask message and other
    // prompts are not counted as error boxes.
    QStringList errorBoxes() const
    {
        QStringList boxes;
        for (const auto& m : prompts.messages()) {
            if (m.title == strevant::platform::ErrorScope::title()) {
                boxes << m.text;
            }
        }
        return boxes;
    }

    strevant::test::Curve curve;
    strevant::core::BatchState batch;
    QString stamp;
    results::ResultWindowStandIn resultWindow;
    results::ResultListStandIn view;
    // Declared after curve, batch, stamp, resultWindow and view, since list and storage are built
    // from them.
    results::ResultList list{ctx, unitMenus, view};
    results::ResultStorage storage{
        ctx, {curve.store, curve.specimen, curve.settings, batch, units, stamp, &unitMenus}, resultWindow, view};
};

TEST_F(ResultStorageTest, StoresTheTestRowAndOneReportRowPerCheckedResultInCatalogueOrder)
{
    // Insertion order, not number order; unchecked rows in between.
    addEntries({
        {8, QStringLiteral("T"), true, QStringLiteral("Tensile strength"), QStringLiteral("F/S"),
         QStringLiteral("max force over area")},
        {3, QStringLiteral("W"), false},
        {5, QStringLiteral("F"), true, QStringLiteral("Peak force"), QStringLiteral("Fmax"), QStringLiteral("")},
        {15, QStringLiteral("Le"), true, QStringLiteral("Elongation at max"), QStringLiteral("Le/L*100"),
         QStringLiteral("n")},
        {29, QStringLiteral("G5"), true, QStringLiteral("Serial"), QStringLiteral("No"), QStringLiteral("n")},
        {1, QStringLiteral("L"), true, QStringLiteral("Gauge length"), QStringLiteral("L"), QStringLiteral("n")},
        {31, QStringLiteral("X"), true, QStringLiteral("Custom"), QStringLiteral("A+B"), QStringLiteral("n")},
        {20, QStringLiteral("Qu"), true, QStringLiteral("Yield strength"), QStringLiteral("Fy/S"),
         QStringLiteral("n")},
        {7, QStringLiteral("B"), false},
    });
    useForceUnit(3); // KN
    stamp = QStringLiteral("20240309070503,20240309070611,"); // only the first 14 characters go to ReportTable

    buildListAndSave();

    // The TestData row holds area 20 and length 50 from the specimen, 14.95 as exlength and 10000
    // as maxPr. It also holds the two default arguments as averPr and breakpr and the whole stamp
    // as savepath.
    EXPECT_EQ(testDataRows(),
              QStringList{QStringLiteral("B-7|GB/T 228|Plate 3|20|50|14.95|10000|7000.5|7800|"
                                         "20240309070503,20240309070611,")});
    const QString no = QStringLiteral("|20240309070503");
    // Unchecked W and B are skipped. T is 10000 N over 20 mm2 = 500, the serial 000123 is stored
    // as 123, custom number 31 as 0 and Qu as 312.509 from yield method 2, and F's empty note
    // stays empty.
    EXPECT_EQ(reportRows(),
              (QStringList{
                  QStringLiteral("T|Tensile strength|500|F/S|max force over area") + no,
                  QStringLiteral("F|Peak force|10000|Fmax|") + no,
                  QStringLiteral("Le|Elongation at max|25.2%|Le/L*100|n") + no,
                  QStringLiteral("G5|Serial|123|No|n") + no,
                  QStringLiteral("L|Gauge length|50|L|n") + no,
                  QStringLiteral("X|Custom|0|A+B|n") + no,
                  QStringLiteral("Qu|Yield strength|312.509|Fy/S|n") + no,
              }));
    // Row i of the list shows the i-th stored result; forces and stresses in KN.
    ASSERT_EQ(view.rows.size(), 7u);
    EXPECT_EQ(view.rows[0].code, QStringLiteral("T"));
    EXPECT_EQ(view.rows[6].code, QStringLiteral("Qu"));
    // The list shows forces and stresses divided by the KN factor with two decimals, so 500
    // becomes 0.50 and 10000 becomes 10.00, while ReportTable keeps them in newtons. Other values
    // are listed as stored.
    EXPECT_EQ(listValues(), (QStringList{QStringLiteral("0.50"), QStringLiteral("10.00"), QStringLiteral("25.2%"),
                                         QStringLiteral("123"), QStringLiteral("50"), QStringLiteral("0"),
                                         QStringLiteral("312.509")}));
    // A clean save shows nothing and raises no alarm; if it fails, the message texts are printed.
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(alarmLines().isEmpty());
}

TEST_F(ResultStorageTest, ListsForcesInTheDisplayUnitButStoresThemInNewtons)
{
    // Two forces, a stress, and number 17, which the unit does not scale.
    addEntries({{5, QStringLiteral("F")}, {7, QStringLiteral("B")}, {14, QStringLiteral("Tb")},
                {17, QStringLiteral("Y")}});
    struct Case {
        int unit;
        QStringList listed;
    };
    const Case cases[] = {
        {2, {QStringLiteral("10000.00"), QStringLiteral("7800.00"), QStringLiteral("390.00"), QStringLiteral("18750")}},
        {3, {QStringLiteral("10.00"), QStringLiteral("7.80"), QStringLiteral("0.39"), QStringLiteral("18750")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        // Emptying ReportTable lets the query read only the rows of this case.
        db.execute(QStringLiteral("delete from ReportTable"));
        useForceUnit(c.unit);
        list.AddResuletStr();
        // SaveFormualResule alone stores the report rows and fills the list values.
        storage.SaveFormualResule();
        // With unit 2 the list shows 10000.00 and 390.00, with unit 3 it shows 10.00 and 0.39; the
        // stored texts are the same for both.
        EXPECT_EQ(listValues(), c.listed);
        EXPECT_EQ(tableRows(QStringLiteral("select resultv from ReportTable order by IndexNo")),
                  (QStringList{QStringLiteral("10000"), QStringLiteral("7800"), QStringLiteral("390"),
                               QStringLiteral("18750")}));
    }
}

TEST_F(ResultStorageTest, AUnitChangedAfterTheListWasBuiltReachesTheCaptionsWithTheValues)
{
    addEntries({{5, QStringLiteral("F"), true, QStringLiteral("Peak")},
                {7, QStringLiteral("B"), true, QStringLiteral("Break")},
                {14, QStringLiteral("Tb"), true, QStringLiteral("Strength")},
                {17, QStringLiteral("Y"), true, QStringLiteral("Other")}});
    useForceUnit(2); // N when the list is built
    list.AddResuletStr();
    ASSERT_EQ(view.rows.size(), 4u);
    EXPECT_EQ(view.rows[0].item, QStringLiteral("Peak(N)"));

    // The unit changes between the rebuild and the save. The save rewrites each caption to the
    // unit current at that point, so Peak(N) becomes Peak(KN), while the caption of 17 stays
    // without a unit.
    useForceUnit(3); // KN by the time of the save
    storage.SaveFormualResule();

    QStringList items;
    for (const results::ResultRow& row : view.rows) {
        items << row.item;
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("Peak(KN)"), QStringLiteral("Break(KN)"),
                                  QStringLiteral("Strength(KN/mm2)"), QStringLiteral("Other")}));
    EXPECT_EQ(listValues(), (QStringList{QStringLiteral("10.00"), QStringLiteral("7.80"), QStringLiteral("0.39"),
                                         QStringLiteral("18750")}));
    // The changed unit is not treated as an error.
    EXPECT_TRUE(errorBoxes().isEmpty()) << errorBoxes().join(u'|').toStdString();
}

TEST_F(ResultStorageTest, StoresCatalogueTextsWithApostrophesExactly)
{
    // Quotes and semicolons in the catalogue texts, the window labels and the batch number must
    // come back unchanged from both tables.
    addEntries({{5, QStringLiteral("F'"), true, QStringLiteral("Operator's peak"), QStringLiteral("'Fmax'"),
                 QStringLiteral("it's ' ; drop table ReportTable; --")}});
    resultWindow.labGB = QStringLiteral("O'Neil's standard");
    resultWindow.labinfo = QStringLiteral("test 'a'");
    batch.CurrentBatchNo = QStringLiteral("B'1");

    buildListAndSave();

    // The drop-table text is stored as a plain note, and ReportTable can still be read afterwards.
    EXPECT_EQ(reportRows(), QStringList{QStringLiteral("F'|Operator's peak|10000|'Fmax'|it's ' ; drop table "
                                                       "ReportTable; --|20240309070503")});
    EXPECT_EQ(tableRows(QStringLiteral("select TestNo, TestGB, Name from TestData")),
              QStringList{QStringLiteral("B'1|O'Neil's standard|test 'a'")});
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ResultStorageTest, WithoutCheckedRowsStoresOnlyTheTestRowAndLeavesTheListAlone)
{
    addEntries({{5, QStringLiteral("F"), false}});
    // A row left from before holds a value of 12.5; with no checked entry, the save must leave it
    // as it is.
    view.rows.push_back({QStringLiteral("05"), QStringLiteral("x"), QStringLiteral("F"), QStringLiteral("12.5"),
                         QString(), QString()});

    storage.SaveTextinfo(1, 2);

    EXPECT_EQ(testDataRows().size(), 1);
    EXPECT_TRUE(reportRows().isEmpty());
    EXPECT_EQ(listValues(), QStringList{QStringLiteral("12.5")});
    EXPECT_TRUE(alarmLines().isEmpty());
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ResultStorageTest, AFailedCatalogueQueryRaisesAKindThreeAlarmAndStoresNoResult)
{
    addEntries({{5, QStringLiteral("F")}});
    // Dropping FormulaInfo2 makes the catalogue query of the save fail.
    db.execute(QStringLiteral("drop table FormulaInfo2"));

    // The save is stored whole or not at all: the test row goes too, and the
    // failure goes to the save's own box.
    EXPECT_THROW(storage.SaveTextinfo(1, 2), strevant::platform::VbException);

    // Neither table gained a row and no transaction is left open, so the TestData insert was
    // undone. The failure is reported as a kind-3 alarm with the DataErr text, not as an error
    // box.
    EXPECT_TRUE(testDataRows().isEmpty());
    EXPECT_TRUE(reportRows().isEmpty());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(alarmLines(), QStringList{QStringLiteral("3;") + text("system", "DataErr ")});
    EXPECT_EQ(alarmState.QovErrorType, 3);
    EXPECT_TRUE(errorBoxes().isEmpty());
}

TEST_F(ResultStorageTest, AFailedResultIsStoredAsFarAsItGotAndTheRestRunOn)
{
    addEntries({{15, QStringLiteral("Le")}, {8, QStringLiteral("T")}, {5, QStringLiteral("F")},
                {1, QStringLiteral("L")}});
    curve.specimen.GaugeLength = 0; // 15 divides by L
    curve.specimen.SectionArea = 0; // 8 divides by S
    units.ForceUnitFactor = 0;      // no list value for forces and stresses

    // With L and S at zero, Le's division fails and T's is reported. The zero factor leaves forces
    // and stresses without a list text.
    list.AddResuletStr();
    storage.SaveFormualResule();

    // Le's failed division leaves its stored value empty, T stores 0, F is unaffected and L stores
    // 0. Every result is stored, and the next one still runs.
    EXPECT_EQ(tableRows(QStringLiteral("select titalName, resultv from ReportTable order by IndexNo")),
              (QStringList{QStringLiteral("Le|"), QStringLiteral("T|0"), QStringLiteral("F|10000"),
                           QStringLiteral("L|0")}));
    // Le's list cell is emptied, T and F keep NoValue because they have no list text, and L shows
    // 0.
    EXPECT_EQ(listValues(), (QStringList{QString(), results::NoValue, results::NoValue, QStringLiteral("0")}));
    // The last failure (the list value of F) is reported once, at the end.
    EXPECT_EQ(errorBoxes(), QStringList{strevant::test::box("SaveFormualResule", 11)});
}

TEST_F(ResultStorageTest, AListShorterThanTheCatalogueKeepsTheExtraValuesUnshownAndSaysSo)
{
    // Three catalogue rows meet a list of one row.
    addEntries({{1, QStringLiteral("L")}, {2, QStringLiteral("S")}, {3, QStringLiteral("W")}});
    view.rows.push_back({QStringLiteral("01"), QString(), QStringLiteral("L"), results::NoValue, QString(), QString()});

    storage.SaveFormualResule();

    EXPECT_EQ(reportRows().size(), 3); // every result is stored
    // Only the first value finds a row, so L is listed as 50. The two extra values are not shown,
    // and one box reports this.
    EXPECT_EQ(listValues(), QStringList{QStringLiteral("50")});
    const QStringList boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("SaveFormualResule(35600)"))) << boxes[0].toStdString();
}

TEST_F(ResultStorageTest, AsksForTheLengthAfterFractureWithOneReaskBelowTheGaugeLength)
{
    addEntries({{16, QStringLiteral("Lb")}}); // elongation after break from the typed length
    struct Case {
        const char* name;
        QStringList answers;
        int messages;
        float stored;
        const char* lb;
    };
    // Elongation after break is (typed length − 50) / 50 as a percent: 62 gives 24%, 55.5 gives
    // 11% and 47 gives −6%. A length below 50, a cancel or a text without a number brings one
    // message and one more prompt. The second answer is taken as it stands, even when it is below
    // 50.
    const Case cases[] = {
        {"above the gauge length", {QStringLiteral("62")}, 0, 62.0f, "24%"},
        {"equal to it", {QStringLiteral("50")}, 0, 50.0f, "0%"},
        {"below, then above", {QStringLiteral("48"), QStringLiteral("55.5")}, 1, 55.5f, "11%"},
        {"below twice: the second is taken", {QStringLiteral("48"), QStringLiteral("47")}, 1, 47.0f, "-6%"},
        {"cancelled, then typed", {QString(), QStringLiteral("60")}, 1, 60.0f, "20%"},
        {"a text without a number", {QStringLiteral("abc"), QStringLiteral("51")}, 1, 51.0f, "2%"},
    };
    // Turning the setting on makes the save prompt for the length.
    curve.settings.AskBreakLength = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the prompts drops the calls and answers of the previous case.
        prompts.clear();
        db.execute(QStringLiteral("delete from ReportTable"));
        // Answers are queued in the order the prompts will take them.
        for (const QString& a : c.answers) {
            prompts.queueInput(a);
        }
        buildListAndSave();

        std::vector<ScriptedPrompts::Call> inputs;
        std::vector<ScriptedPrompts::Call> messages;
        // Input prompts and other messages are counted separately: there should be one input per
        // answer and at most one message.
        for (const auto& call : prompts.calls()) {
            (call.kind == ScriptedPrompts::Call::Input ? inputs : messages).push_back(call);
        }
        ASSERT_EQ(inputs.size(), c.answers.size());
        for (const auto& call : inputs) {
            // Every prompt shows the same texts and offers 1 as its default.
            EXPECT_EQ(call.input.prompt, QStringLiteral("请输入试样断裂后总长度(mm) "));
            EXPECT_EQ(call.input.title, QStringLiteral("断裂后总长"));
            EXPECT_EQ(call.input.defaultText, QStringLiteral("1"));
        }
        ASSERT_EQ(int(messages.size()), c.messages);
        if (c.messages == 1) {
            EXPECT_EQ(messages[0].message.text, QStringLiteral("请重新输入，因为断后总长不可能会小于标距！"));
            EXPECT_EQ(messages[0].message.icon, MsgIcon::None);
            EXPECT_EQ(messages[0].message.buttons, MsgButtons::Ok);
            EXPECT_EQ(messages[0].message.title, QStringLiteral("Strevant"));
        }
        // The length that was taken is written back to the specimen.
        EXPECT_EQ(curve.specimen.BreakTotalLength, c.stored);
        EXPECT_EQ(tableRows(QStringLiteral("select resultv from ReportTable")), QStringList{QString::fromLatin1(c.lb)});
    }
    // The row keeps the gauge length, not the typed length.
    EXPECT_EQ(tableRows(QStringLiteral("select distinct length from TestData")), QStringList{QStringLiteral("50")});
}

TEST_F(ResultStorageTest, DoesNotAskWhenTheSettingIsOff)
{
    // With the setting off, no prompt is shown and the length already on the specimen is kept.
    curve.settings.AskBreakLength = 0;
    curve.specimen.BreakTotalLength = 33.5f;
    storage.SaveTextinfo(1, 2);
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(curve.specimen.BreakTotalLength, 33.5f);
}

TEST_F(ResultStorageTest, AFieldThatCannotBeSetIsReportedBeforeTheResultsAreStored)
{
    addEntries({{1, QStringLiteral("L")}, {5, QStringLiteral("F")}});
    curve.set({}); // no sample: the last displacement cannot be read

    buildListAndSave();

    // The test row is still stored, with an empty exlength and 0 as maxPr, and both report rows
    // follow. One SaveTextinfo box reports the field that could not be set.
    EXPECT_EQ(testDataRows(), QStringList{QStringLiteral("B-7|GB/T 228|Plate 3|20|50||0|7000.5|7800|20240309070503")});
    EXPECT_EQ(reportRows().size(), 2);
    EXPECT_EQ(errorBoxes(), QStringList{strevant::test::box("SaveTextinfo", 9)});
}

} // namespace
