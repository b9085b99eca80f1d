/*
 * Tests SpecialReportCommand from the print menu entry down to the presented report. The fixture
 * fills selection texts, a company name setting, four columns on and three specimens.
 * menuFileCustomer_Click fills the report header, grid and columns, draws the chart for the
 * current tab, presents the report and writes one journal row to OperRec. The tests check the
 * presented dump, the messages, the journal, the chart calls, an error path that still restores
 * the chart, the export entry, and a PDF read back as text and as pixels.
 */
#include "specialfixture.h"

#include "reports/specialprint.h"
#include "specialreport/specialcommand.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace strevant;
using specialreport::ReportModule;
using specialreport::SpecialReportCommand;

namespace {

class SpecialCommandTest : public test::SpecialFixture {
protected:
    // Selection texts 60, 61 and 67 feed Field272, Field273 and Field280. Text 64 must never reach
    // the report. The setting "CoName" feeds labCoName.
    SpecialCommandTest()
    {
        selection.setWindow(&window);
        selection.setText(60, QStringLiteral("华东材料所"));
        selection.setText(61, QStringLiteral("B-2024-07"));
        selection.setText(64, QStringLiteral("unread"));
        selection.setText(67, QStringLiteral("张工"));
        settings.write(QStringLiteral("Settings"), QStringLiteral("CoName"), QStringLiteral("Strevant Labs"));
        columns({3, 5, 8, 6, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0});
        for (int t = 1; t <= 3; ++t) {
            reopened(t, {{QStringLiteral("宽度(mm)"), QStringLiteral("W"), QString::number(10 + t)},
                         {QStringLiteral("峰值(N)"), QStringLiteral("F"), QString::number(1000 + t)},
                         {QStringLiteral("拉伸强度(MPa)"), QStringLiteral("T"), QStringLiteral("42.5")},
                         {QStringLiteral("伸长率(%)"), QStringLiteral("E"), QStringLiteral("310")}});
        }
    }
    // Returns each OperRec row as "affairtype|affair".
    QStringList journalLines()
    {
        QStringList lines;
        core::Recordset rs = db.execute(QStringLiteral("select affairtype, affair from OperRec"));
        for (int r = 0; r < rs.RecordCount(); ++r) {
            lines << rs.value(r, 0).toString() + u'|' + rs.value(r, 1).toString();
        }
        return lines;
    }

    reports::SelPrintWindowStandIn window;
    test::ChartStandIn chart;
    int workbookCalls = 0;
    // The callback counts how often the export entry hands over to the workbook.
    reports::SpecialPrintLink link{selection, chart, [this] { ++workbookCalls; }};
    platform::ReportPresenterStandIn presenter;
    // The command shares the fixture's list, module, vasko and prompts, so the fixture helpers can
    // read what a click produced.
    SpecialReportCommand command{
        {list, module, vasko, link, journal, presenter, prompts, QovActivereport}};
};

} // namespace

TEST_F(SpecialCommandTest, PrintsHeaderColumnsAndChart)
{
    chart.tab = 3;
    // With tab 3 the chart title becomes the stress–strain title and the chart is redrawn on tab
    // 3.
    command.menuFileCustomer_Click();
    ASSERT_EQ(presenter.shown, 1);
    EXPECT_EQ(QovActivereport, 20);
    EXPECT_EQ(text(QStringLiteral("Field272")), QStringLiteral("华东材料所"));
    EXPECT_EQ(text(QStringLiteral("Field273")), QStringLiteral("B-2024-07"));
    EXPECT_EQ(text(QStringLiteral("Field280")), QStringLiteral("张工"));
    EXPECT_EQ(text(QStringLiteral("labCoName")), QStringLiteral("Strevant Labs"));
    EXPECT_EQ(text(QStringLiteral("labTital")), QStringLiteral("应力－应变(N-mm)"));
    EXPECT_EQ(rep().control(QStringLiteral("imgshape")).picture.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(chart.calls.last(), QStringLiteral("DrawLineGrid(3)"));
    const QString dump = presenter.lastDump.join(u'\n');
    // Field1002 holds the third specimen's width, 13.00, and Field4000 holds the first elongation,
    // 310.00. No "-1" from unfilled grid cells may appear.
    EXPECT_TRUE(dump.contains(QStringLiteral("PageHeader Field1002 13.00"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("PageHeader Field4000 310.00")));
    EXPECT_FALSE(dump.contains(QStringLiteral(" -1")));
    EXPECT_FALSE(dump.contains(QStringLiteral("unread")));
    EXPECT_EQ(presenter.lastPages, 1);
    EXPECT_EQ(messageCount(), 0);
    // The click sets the report margins to 500 top and 400 left in twips.
    EXPECT_EQ(rep().TopMargin(), 500);
    EXPECT_EQ(rep().LeftMargin(), 400);
}

TEST_F(SpecialCommandTest, ResultsTabPrintsLoadAgainstDisplacementAndComesBack)
{
    // From tab 5 the command switches to tab 1 to draw the load–displacement curve, then returns
    // to tab 5.
    chart.tab = 5;
    command.menuFileCustomer_Click();
    EXPECT_EQ(chart.tab, 5);
    EXPECT_TRUE(chart.calls.contains(QStringLiteral("showTab(1)")));
    EXPECT_EQ(text(QStringLiteral("labTital")), QStringLiteral("荷重－位移(N-mm)"));
}

TEST_F(SpecialCommandTest, NoPrinterBoxOncePerShowAndOneJournalRowForTwoPrints)
{
    // With no printer, each click shows the box once, so two clicks give two boxes.
    presenter.printer.clear();
    command.menuFileCustomer_Click();
    command.menuFileCustomer_Click();
    const auto messages = prompts.messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages) {
        EXPECT_EQ(m.text, QStringLiteral("Please Install Printer.Device"));
        EXPECT_EQ(m.title, QStringLiteral("Strevant"));
        EXPECT_EQ(m.icon, platform::MsgIcon::None);
        EXPECT_EQ(m.buttons, platform::MsgButtons::Ok);
    }
    EXPECT_EQ(text(QStringLiteral("labCoName")), QStringLiteral("Strevant Labs"));
    // Two prints leave only one journal row.
    EXPECT_EQ(journalLines(), QStringList{QStringLiteral("Print|Print Easy Report Data ")});
}

TEST_F(SpecialCommandTest, AReportThatCannotBeBuiltStillFillsRestoresAndJournals)
{
    // The layout factory throws VbException 429, so vasko cannot build the report.
    specialreport::VaskoInstance broken{specialreport::VaskoContext{sub, settings, prompts}, []() -> platform::ReportLayout {
        throw platform::VbException(429, QStringLiteral("ActiveX component can't create object"));
    }};
    ReportModule brokenModule{grid, broken, sub, prompts};
    SpecialReportCommand c{{list, brokenModule, broken, link, journal, presenter, prompts, QovActivereport}};
    chart.tab = 5;
    c.menuFileCustomer_Click();
    // The grid is still filled (third width 13), the chart goes back to tab 5 and is redrawn, and
    // nothing is presented. One journal row and one message carrying the procedure name and error
    // number follow.
    EXPECT_DOUBLE_EQ(grid.GridCol1[2], 13);
    EXPECT_EQ(chart.tab, 5);
    EXPECT_EQ(chart.calls.last(), QStringLiteral("DrawLineGrid(5)"));
    EXPECT_EQ(presenter.shown, 0);
    EXPECT_EQ(journalLines().size(), 1);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("menuFileCustomer_Click(429)")));
}

TEST_F(SpecialCommandTest, ExportEntryHandsOverToTheWorkbook)
{
    // The export entry only calls the workbook callback and presents nothing.
    command.menuFileOutCustom_Click();
    EXPECT_EQ(workbookCalls, 1);
    EXPECT_EQ(presenter.shown, 0);
}

TEST_F(SpecialCommandTest, OnePdfPageAsAReaderSeesIt)
{
    rep().control(QStringLiteral("Field279")).text = QStringLiteral("GB/T 528-2009");
    // The report must fit on exactly one page.
    presenter.onShow = [](platform::Report& r) {
        ASSERT_EQ(r.pages().size(), 1u);
    };
    chart.tab = 1;
    command.menuFileCustomer_Click();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("vasko.pdf"));
    ASSERT_NO_THROW(rep().writePdf(pdf));
    QProcess info;
    // Reads the PDF back with pdftotext in layout mode; the test fails if the tool does not finish
    // within 20 seconds.
    info.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    for (const char* expected : {"Strevant Labs", "华东材料所", "B-2024-07", "GB/T 528-2009", "送检单位", "宽度",
                                 "(mm)", "峰值", "最大值", "平均值", "1001.00", "1002.00", "42.50", "310.00",
                                 "试验员(Tested By)", "审核(Certified By)", "荷重－位移(N-mm)"}) {
        EXPECT_TRUE(out.contains(QString::fromUtf8(expected))) << expected;
    }
    EXPECT_FALSE(out.contains(QStringLiteral("-1")));
    // "130.00" never appears because the selection has no such value.
    EXPECT_FALSE(out.contains(QStringLiteral("130.00")));

    // Probes on a rendered page (144 dpi: 10 twips a pixel).
    const QImage page = rep().renderPage(0, 144);
    auto dark = [&](int xTwips, int yTwips) {
        return qGray(page.pixel(xTwips / 10, yTwips / 10)) < 128;
    };
    // 500 is the top margin; the grid section starts 1770 twips below it.
    const int top = 500 + 1770; // the grid's section on the paper
    const int left = 400;
    EXPECT_TRUE(dark(left + 90, top + 4000));           // frame's left edge
    EXPECT_TRUE(dark(left + 5000, top + 1000));         // a rule
    EXPECT_TRUE(dark(left + 900, top + 5000));          // Line12
    // Four columns: separators at 3470 - 10, 5920 - 10, 8370 - 10.
    for (int x : {3460, 5910, 8360}) {
        EXPECT_TRUE(dark(left + x, top + 6000)) << x;
    }
    // 2245 − 10 is the first separator with eight columns; with four columns it must stay blank.
    EXPECT_FALSE(dark(left + 2235, top + 6000)); // an eight-column separator
    // The curve picture fills imgBak's frame in the report footer (drawn
    // green by the chart stand-in).
    const int footer = top + 9255;
    const QColor inside = page.pixelColor((left + 600) / 10, (footer + 2000) / 10);
    EXPECT_EQ(inside, QColor(Qt::green));
}
