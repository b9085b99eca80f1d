/*
 * Tests the simple report, mostly through one helper. run() builds a fresh SimpleReport and writes
 * the page headings as the easy print does. It then attaches the fixture's list and renders the
 * report through a presenter whose text dump the tests search. Each dump line holds page, section,
 * control name and text separated by spaces, and detail() collects one detail control's texts in
 * print order. QovActivereport and QovListViewCounter, set before a run, steer what gets printed.
 * A last test checks the two fixed report layouts without running them.
 */
#include "reportsfixture.h"
#include "reports/layouts.h"
#include "reports/simplereport.h"

#include <QLocale>

using namespace strevant;
using platform::ReportPresenterStandIn;
using reports::SimpleReport;

namespace {

class SimpleReportTest : public test::ReportsFixture {
protected:
    // Runs a fresh report over the list with the headings written as the
    // easy print writes them.
    QStringList run(const QStringList& headings, qint16 active = 20)
    {
        // 20 is the usual print here; the refusal test shows 20 capped at ten tests while 10
        // prints them all.
        QovActivereport = active;
        report = std::make_unique<SimpleReport>(context);
        platform::Report& r = report->report();
        // Control 0 is the number column; headings fill controls 1 to 6, so a seventh heading is
        // dropped though qovPrintNumber still counts it.
        r.control(QStringLiteral("PageHeader"), 0).text = QStringLiteral("No.");
        for (int k = 0; k < headings.size() && k < 6; ++k) {
            r.control(QStringLiteral("PageHeader"), k + 1).text = headings[k];
            r.control(QStringLiteral("PageHeader"), k + 1).visible = true;
        }
        report->qovPrintNumber = qint16(headings.size());
        report->lstViewInput = &list;
        platform::showReport(r, presenter);
        // The dump of everything the presenter rendered in this run.
        return presenter.lastDump;
    }
    // Valid only after run(), which replaces the report.
    platform::ReportControl& heading(int k) { return report->report().control(QStringLiteral("PageHeader"), k); }
    QStringList detail(const QStringList& dump, const char* name)
    {
        QStringList texts;
        for (const QString& line : dump.filter(QStringLiteral(" Detail %1 ").arg(QString::fromLatin1(name)))) {
            // Keeps everything after the third space, so "1 Detail Field4 10" yields "10".
            texts << line.section(u' ', 3);
        }
        return texts;
    }

    ReportPresenterStandIn presenter;
    std::unique_ptr<SimpleReport> report;
};

} // namespace

// Expected widths are in twips, written as per-character sums where that is clearer than the
// total.
TEST_F(SimpleReportTest, HeadingWidthsFollowTheCharacters)
{
    struct Case {
        const char* heading;
        bool english;
        int width;
    };
    const Case cases[] = {
        {"ABC(N)", false, 980},   // 210 x 2 + 140 x 4
        {"ABC(N)", true, 440},    // 80 x 2 + 70 x 4
        {"Force(", false, 1260},  // "(" last counts as none
        {"Width", false, 1050},
        {"宽度(mm)", false, 210 * 3 + 140 * 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SimpleReport::headingWidth(QString::fromUtf8(c.heading), c.english), c.width) << c.heading;
    }
}

// Columns start at 585 and are each as wide as their heading, with a 15 twip gap. The last visible
// column is stretched to end at 9000: 585 + 980 + 15 = 1580, then 1580 + 7420 = 9000.
TEST_F(SimpleReportTest, ColumnsArePlacedAsTheyReceiveValues)
{
    useLanguage(0);
    addTest(1, {{QStringLiteral("ABC(N)"), QStringLiteral("1")}, {QStringLiteral("Width"), QStringLiteral("2")}});
    run({QStringLiteral("ABC(N)"), QStringLiteral("Width")});
    EXPECT_EQ(heading(1).left, 585);
    EXPECT_EQ(heading(1).width, 980);
    EXPECT_EQ(heading(2).left, 1580);
    EXPECT_EQ(heading(2).width, 7420); // the last column ends at 9000

    list.clearRows();
    addTest(1, {{QStringLiteral("Width"), QStringLiteral("2")}});
    run({QStringLiteral("Width")});
    // A lone column runs from 585 to 9000, 8415 wide.
    EXPECT_EQ(heading(1).width, 8415);

    // A column from the second on ending exactly at 10170 stays; one twip
    // character more hides it with its cell.
    useLanguage(2);
    const QString edge = QString(130, u'a') + QStringLiteral("(x");
    const std::pair<QString, bool> cases[] = {{edge, true}, {QStringLiteral("a") + edge, false}};
    for (const auto& [second, visible] : cases) {
        list.clearRows();
        addTest(1, {{QStringLiteral("AAAA"), QStringLiteral("1")}, {second, QStringLiteral("2")}});
        // A third heading keeps the tested column from being last, where it would be stretched to
        // 9000 and never reach the limit.
        const QStringList dump = run({QStringLiteral("AAAA"), second, QStringLiteral("Third")});
        EXPECT_EQ(heading(2).left + heading(2).width, visible ? 10170 : 10240);
        EXPECT_EQ(heading(2).visible, visible);
        EXPECT_EQ(report->report().control(QStringLiteral("Detail"), 2).visible, visible);
        // Field6 is the detail cell of the second column, as Field4 is of the first; hiding the
        // column removes its value from the dump.
        EXPECT_EQ(detail(dump, "Field6").contains(QStringLiteral("2")), visible);
    }
}

// Values print exactly as the tests wrote them, including "%" and "---", while the average line
// parses what it can and divides by every test. Forces give (10 + 11) / 3 = 7.000 with "---" as
// zero, and elongations give (12.5 + 2.5) / 3 = 5.000.
TEST_F(SimpleReportTest, ValuesPrintAsWrittenAndAverageOverEveryTest)
{
    addTest(1, {{QStringLiteral("Force(N)"), QStringLiteral("10")}, {QStringLiteral("Elong.%"), QStringLiteral("12.5%")}});
    addTest(2, {{QStringLiteral("Force(N)"), QStringLiteral("11")}, {QStringLiteral("Elong.%"), QStringLiteral("---")}});
    addTest(3, {{QStringLiteral("Force(N)"), QStringLiteral("---")}, {QStringLiteral("Elong.%"), QStringLiteral("2.5%")}});
    QovListViewCounter = 3;
    const QStringList dump = run({QStringLiteral("Force(N)"), QStringLiteral("Elong.%")});
    // The last Field2 text is the average row's label.
    EXPECT_EQ(detail(dump, "Field2"), (QStringList{"1", "2", "3", text("SelPrint", "Ctr12")}));
    EXPECT_EQ(detail(dump, "Field4"), (QStringList{"10", "11", "---", "7.000"}));
    EXPECT_EQ(detail(dump, "Field6"), (QStringList{"12.5%", "---", "2.5%", "5.000"}));
    EXPECT_TRUE(dump.contains(QStringLiteral("1 PageHeader Field1 No.")));
    EXPECT_TRUE(dump.contains(QStringLiteral("1 ReportHeader Label1 ") + text("DataLine", "Ctr6")));
    EXPECT_TRUE(dump.contains(QStringLiteral("1 PageFooter labaddress ") + text("SelPrint", "Ctr6")));
    // One record per test.
    EXPECT_EQ(report->iRecCount, 3);
    // A successful run leaves QovActivereport as it was; the refusal below sets it to 0.
    EXPECT_EQ(QovActivereport, 20);
    // Margins 49 and 47 at 740; the printer is there: no message.
    EXPECT_EQ(report->report().LeftMargin(), 740.f);
    EXPECT_EQ(report->report().RightMargin(), 740.f);
    EXPECT_TRUE(prompts.messages().empty());
}

// A test with no rows still ends the previous record and counts in the average: (10 + 12) / 3 =
// 7.333, with an empty cell for test 2.
TEST_F(SimpleReportTest, ARecordEndsAtTheNextTestEvenWhenATestHasNoRows)
{
    addTest(1, {{QStringLiteral("Force(N)"), QStringLiteral("10")}});
    addTest(2, {});
    addTest(3, {{QStringLiteral("Force(N)"), QStringLiteral("12")}});
    QovListViewCounter = 1; // the last test's block size before the fix
    const QStringList dump = run({QStringLiteral("Force(N)")});
    EXPECT_EQ(detail(dump, "Field2"), (QStringList{"1", "2", "3", text("SelPrint", "Ctr12")}));
    EXPECT_EQ(detail(dump, "Field4"), (QStringList{"10", "", "12", "7.333"}));
}

// Values are parsed and printed with the default locale: under German, 12,500 and 7,5 average to
// 10,000.
TEST_F(SimpleReportTest, ValuesAreSummedWithTheLocaleDecimalSign)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    addTest(1, {{QStringLiteral("Force(N)"), QStringLiteral("12,500")}});
    addTest(2, {{QStringLiteral("Force(N)"), QStringLiteral("7,5")}});
    const QStringList dump = run({QStringLiteral("Force(N)")});
    // Restored before the check so that a failing expectation cannot leave the German locale for
    // later tests.
    QLocale::setDefault(before);
    EXPECT_EQ(detail(dump, "Field4"), (QStringList{"12,500", "7,5", "10,000"}));
}

// Print 20 accepts up to ten tests: ten rows plus the average give 11 Field2 texts, and 55 / 10 =
// 5.500. An eleventh test drops the page header and details but keeps the header and footer texts.
// It also sets QovActivereport to 0 and prompts once.
TEST_F(SimpleReportTest, TenTestsPrintElevenAreRefusedByTheEasyReport)
{
    for (int t = 1; t <= 10; ++t) {
        addTest(t, {{QStringLiteral("Force(N)"), QString::number(t)}});
    }
    QovListViewCounter = 2;
    QStringList dump = run({QStringLiteral("Force(N)")});
    EXPECT_EQ(detail(dump, "Field2").size(), 11);
    EXPECT_TRUE(detail(dump, "Field4").contains(QStringLiteral("5.500")));

    addTest(11, {{QStringLiteral("Force(N)"), QStringLiteral("11")}});
    dump = run({QStringLiteral("Force(N)")});
    EXPECT_TRUE(dump.filter(QStringLiteral(" Detail ")).isEmpty());
    EXPECT_TRUE(dump.filter(QStringLiteral(" PageHeader ")).isEmpty());
    EXPECT_FALSE(dump.filter(QStringLiteral(" ReportHeader labCoName")).isEmpty());
    EXPECT_FALSE(dump.filter(QStringLiteral(" PageFooter Tel")).isEmpty());
    EXPECT_FALSE(dump.filter(QStringLiteral(" ReportFooter labTital")).isEmpty());
    EXPECT_EQ(QovActivereport, 0);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("DataLine", "Ctr7"));

    // The all-data print prints all eleven.
    dump = run({QStringLiteral("Force(N)")}, 10);
    // Eleven rows plus the average.
    EXPECT_EQ(detail(dump, "Field2").size(), 12);
}

TEST_F(SimpleReportTest, AMissingPrinterIsToldAndTheReportStillRuns)
{
    addTest(1, {{QStringLiteral("Force(N)"), QStringLiteral("10")}});
    // With no printer name the report finds no printer.
    presenter.printer.clear();
    const QStringList dump = run({QStringLiteral("Force(N)")});
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, QStringLiteral("Please Install Printer.Device"));
    // A single value averages to itself, 10.000.
    EXPECT_EQ(detail(dump, "Field4"), (QStringList{"10", "10.000"}));
}

// An empty list prints only the average label, no value, and raises an error under Detail_Format.
TEST_F(SimpleReportTest, AnEmptyListPrintsNoAverageAndReportsIt)
{
    const QStringList dump = run({QStringLiteral("Force(N)")});
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("Detail_Format(6)")));
    EXPECT_EQ(detail(dump, "Field2"), QStringList{text("SelPrint", "Ctr12")});
}

// Checks both fixed layouts: the member number of the last control, that controlMember throws past
// it, the count of hidden controls, and the count of framed field cells. It also checks that every
// control fits the height of its section.
TEST(ReportLayouts, MembersCellsAndTexts)
{
    struct Case {
        platform::ReportLayout layout;
        int lastMember;
        const char* last;
        int hidden;
        int cells;
    };
    const Case cases[] = {{reports::repDataLLayout(), 4048, "labTital", 10, 14},
                          {reports::repDataLineLayout(), 4041, "labTital", 21, 20}};
    int cells = 0;
    for (const Case& c : cases) {
        platform::Report r(c.layout);
        EXPECT_EQ(r.memberNumber(QString::fromLatin1(c.last)), c.lastMember);
        EXPECT_THROW(r.controlMember(c.lastMember + 1), platform::VbException);
        int hidden = 0;
        int bordered = 0;
        for (const platform::ReportSection& s : r.sections()) {
            for (const platform::ReportControl& control : s.controls) {
                hidden += control.visible ? 0 : 1;
                // A field counts as a cell only when all four borders are 1.
                const bool framed = control.borders == std::array<int, 4>{1, 1, 1, 1};
                bordered += framed && control.kind == platform::ReportControlKind::Field ? 1 : 0;
                // Lines are measured by their lower end point, other controls by top plus height.
                EXPECT_LE(control.kind == platform::ReportControlKind::Line ? std::max(control.Y1(), control.Y2())
                                                                            : control.top + control.height,
                          s.height)
                    << control.name.toStdString();
            }
        }
        EXPECT_EQ(hidden, c.hidden) << c.layout.name.toStdString();
        EXPECT_EQ(bordered, c.cells);
        cells += bordered;
    }
    // 14 cells in one layout and 20 in the other.
    EXPECT_EQ(cells, 34);
    platform::Report simple(reports::repDataLLayout());
    EXPECT_EQ(simple.memberNumber(QStringLiteral("Label2")), 4026);
    EXPECT_EQ(simple.memberNumber(QStringLiteral("RichEdit1")), 4027);
    EXPECT_EQ(simple.memberNumber(QStringLiteral("imgBak")), 4046);
    EXPECT_EQ(simple.layout().reportText, QStringLiteral("Material Test Report "));
    EXPECT_EQ(simple.layout().printWidth, 9075);
}
