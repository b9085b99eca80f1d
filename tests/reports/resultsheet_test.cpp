/*
 * Checks the result sheet built by menuFilePrintSel_Click for items 0 and 1, and item 2's all-data
 * print. Helpers add list rows: a "No.:n" heading, "F" result rows, and the L, W, S and H
 * dimension rows. The sheet places dimensions in the page header and lays out item and value pairs
 * in detail bands. detailTexts reduces the presenter's dump to "name=text" pairs in print order
 * for exact comparison.
 */
#include "reportsfixture.h"
#include "reports/easyprint.h"
#include "reports/resultsheet.h"

using namespace strevant;

namespace {

class ResultSheetTest : public test::ReportsFixture {
protected:
    ResultSheetTest()
    {
        store.SampleCount = 10;
        // With prShow 1 the selection window is never opened, so nothing waits on it.
        settings.write(QStringLiteral("Settings"), QStringLiteral("prShow"), QStringLiteral("1"));
    }
    void row(const QString& code, const QString& item, const QString& value)
    {
        list.addRow({QStringLiteral("01"), item, code, value, {}, {}});
    }
    // The second column ends with n, so test 1 shows "20240101120001" in Field2.
    void heading(int n) { list.addRow({QStringLiteral("No.:%1").arg(n), QStringLiteral("2024010112000%1").arg(n), {}, {}, {}, {}}); }
    void results(int from, int count)
    {
        for (int i = from; i < from + count; ++i) {
            // Result i is named "Ri" with value i, so "R3" must show "3.00".
            row(QStringLiteral("F"), QStringLiteral("R%1").arg(i), QString::number(i));
        }
    }
    void dimensions()
    {
        row(QStringLiteral("L"), QStringLiteral("Gauge(mm)"), QStringLiteral("50"));
        row(QStringLiteral("W"), QStringLiteral("Width(mm)"), QStringLiteral("10"));
        row(QStringLiteral("S"), QStringLiteral("Area(mm2)"), QStringLiteral("20"));
        row(QStringLiteral("H"), QStringLiteral("Thick(mm)"), QStringLiteral("2"));
    }
    QStringList dump() const { return presenter.lastDump; }

    device::SampleStore store;
    reports::SelPrintWindowStandIn window;
    test::ChartStandIn chart;
    platform::ReportPresenterStandIn presenter;
    reports::PrintCommands commands{reports::PrintBindings{context, store, selection, list, chart, journal, presenter,
                                                           files, [] { return QStringLiteral("Batch A"); },
                                                           [] { return QStringLiteral("0.00"); }}};
};

// Line "1 Detail Field4 ---" becomes "Field4=---". Field 3 onwards is kept whole, so texts
// containing spaces survive.
QStringList detailTexts(const QStringList& dump)
{
    QStringList texts;
    for (const QString& line : dump.filter(QStringLiteral(" Detail "))) {
        texts << line.section(u' ', 2, 2) + u'=' + line.section(u' ', 3);
    }
    return texts;
}

} // namespace

// The heading takes Field1 and Field2 and five pairs fill Field3 to Field12, so the sixth pair
// starts a new band at Field1. Values print with two decimals, turning "1" into "1.00". This
// layout uses no lineShow control, and lSel ends at 11.
TEST_F(ResultSheetTest, DimensionsGoToThePageHeaderAndSixPairsToABand)
{
    heading(1);
    dimensions();
    results(1, 6);
    commands.menuFilePrintSel_Click(0);
    ASSERT_EQ(presenter.shown, 1);
    const QStringList d = dump();
    EXPECT_TRUE(d.contains(QStringLiteral("1 PageHeader Field13 Gauge(mm)")));
    EXPECT_TRUE(d.contains(QStringLiteral("1 PageHeader Field20 2.00")) || d.contains(QStringLiteral("1 PageHeader Field20 2")));
    EXPECT_EQ(detailTexts(d), (QStringList{"Field1=No.:1", "Field2=20240101120001", "Field3=R1", "Field4=1.00",
                                           "Field5=R2", "Field6=2.00", "Field7=R3", "Field8=3.00", "Field9=R4",
                                           "Field10=4.00", "Field11=R5", "Field12=5.00", "Field1=R6", "Field2=6.00"}));
    const auto& items = const_cast<reports::ResultSheet*>(commands.lastSheet())->report().pages()[0].items;
    EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const auto& i) { return i.control.name == "lineShow"; }));
    EXPECT_EQ(commands.lastSheet()->lSel, 11);
}

// Each heading starts a band. Test 1 ends after three pairs, leaving a band short, and that band
// gets the single lineShow.
TEST_F(ResultSheetTest, EachTestStartsABandAndAnEarlyEndIsUnderlined)
{
    heading(1);
    results(1, 3);
    heading(2);
    results(4, 3);
    commands.menuFilePrintSel_Click(1);
    const QStringList texts = detailTexts(dump());
    EXPECT_EQ(texts.filter(QStringLiteral("Field1=")), (QStringList{"Field1=No.:1", "Field1=No.:2"}));
    const auto& items = const_cast<reports::ResultSheet*>(commands.lastSheet())->report().pages()[0].items;
    const auto lines = std::count_if(items.begin(), items.end(), [](const auto& i) { return i.control.name == "lineShow"; });
    EXPECT_EQ(lines, 1);

    // Eight results and no dimensions: five in the first band, three after.
    list.clearRows();
    heading(1);
    results(1, 8);
    commands.menuFilePrintSel_Click(0);
    // mid(12) skips the first band: two heading texts plus five pairs of two, which is 12 entries.
    EXPECT_EQ(detailTexts(dump()).mid(12), (QStringList{"Field1=R6", "Field2=6.00", "Field3=R7", "Field4=7.00",
                                                       "Field5=R8", "Field6=8.00"}));
}

// "---" prints as it is, while "12.5" gets two decimals. The SysPrintf value keyed by the result
// code "E" becomes labGuest.
TEST_F(ResultSheetTest, ValueTextsAndHeaderTexts)
{
    heading(1);
    row(QStringLiteral("F"), QStringLiteral("Fm(N)"), QStringLiteral("---"));
    row(QStringLiteral("E"), QStringLiteral("E(N)"), QStringLiteral("12.5"));
    settings.write(QStringLiteral("SysPrintf"), QStringLiteral("E"), QStringLiteral("Tester C"));
    settings.write(QStringLiteral("Settings"), QStringLiteral("CoAddress"), QStringLiteral("1 Main St"));
    commands.menuFilePrintSel_Click(0);
    const QStringList d = dump();
    EXPECT_TRUE(d.contains(QStringLiteral("1 Detail Field4 ---")));
    EXPECT_TRUE(d.contains(QStringLiteral("1 Detail Field6 12.50")));
    EXPECT_TRUE(d.contains(QStringLiteral("1 ReportHeader Label2 ") + text("DataLine", "Ctr1")));
    EXPECT_TRUE(d.contains(QStringLiteral("1 ReportHeader labGuest Tester C")));
    EXPECT_TRUE(d.contains(QStringLiteral("1 ReportHeader lablabname Batch A")));
    EXPECT_TRUE(d.contains(QStringLiteral("1 ReportHeader labcreatdate 2024-03-05")));
    EXPECT_TRUE(d.contains(QStringLiteral("1 PageFooter labaddress ") + text("SelPrint", "Ctr6") + QStringLiteral("1 Main St")));
    EXPECT_TRUE(d.contains(QStringLiteral("1 ReportFooter labTital 荷重－位移(N-mm)")));
    platform::Report& r = const_cast<reports::ResultSheet*>(commands.lastSheet())->report();
    EXPECT_EQ(r.LeftMargin(), 1040.f);
    EXPECT_EQ(r.RightMargin(), 840.f);
    EXPECT_FALSE(r.control(QStringLiteral("imgshape")).picture.isNull());
    // No printer message on this sheet.
    EXPECT_TRUE(prompts.messages().empty());
    // This print writes "Print Data file" to the journal.
    EXPECT_EQ(db.execute(QStringLiteral("select affair from OperRec")).value(0, 0).toString(),
              QStringLiteral("Print Data file"));

    // The captions of the language in use fit their labels in every language.
    for (const qint16 lang : {0, 1, 2}) {
        useLanguage(lang);
        commands.menuFilePrintSel_Click(0);
        // Label5 must carry DataLine Ctr4 in every language, and the header and footer texts must
        // fit their boxes.
        EXPECT_TRUE(dump().contains(QStringLiteral("1 ReportHeader Label5 ") + text("DataLine", "Ctr4")));
        EXPECT_EQ(test::overflowingTexts(const_cast<reports::ResultSheet*>(commands.lastSheet())->report(),
                                         {QStringLiteral("ReportHeader"), QStringLiteral("PageFooter")}),
                  QStringList())
            << lang;
    }
}

// With no rows, no detail band is printed, but the report footer title and page footer fax still
// are.
TEST_F(ResultSheetTest, AnEmptyListPrintsTheFrameOnly)
{
    commands.menuFilePrintSel_Click(0);
    ASSERT_EQ(presenter.shown, 1);
    EXPECT_TRUE(dump().filter(QStringLiteral(" Detail ")).isEmpty());
    EXPECT_FALSE(dump().filter(QStringLiteral(" ReportFooter labTital")).isEmpty());
    EXPECT_FALSE(dump().filter(QStringLiteral(" PageFooter labfax")).isEmpty());
}

// Item 2 builds no sheet. It builds a report instead, shows it once and sets QovActivereport to
// 10.
TEST_F(ResultSheetTest, ItemTwoRunsTheAllDataPrint)
{
    heading(1);
    results(1, 2);
    commands.menuFilePrintSel_Click(2);
    EXPECT_EQ(QovActivereport, 10);
    EXPECT_EQ(commands.lastSheet(), nullptr);
    ASSERT_NE(commands.lastReport(), nullptr);
    EXPECT_EQ(presenter.shown, 1);
}
