#include "reportsfixture.h"
#include "reports/easyprint.h"
#include "reports/simplereport.h"

using namespace strevant;
using reports::PrintCommands;

namespace {

class EasyPrintTest : public test::ReportsFixture {
protected:
    // Attaching the window to the selection is what lets window.shown count each time the
    // selection window opens.
    EasyPrintTest()
    {
        store.SampleCount = 10;
        QovFileNumer = 2;
        QovListViewCounter = 6;
        selection.setWindow(&window);
        for (int t = 1; t <= 2; ++t) {
            // Two blocks numbered 1 and 2 with the same five result items in the same order. Only
            // the force value differs (11 and 12).
            addTest(t, {{QStringLiteral("Force(N)"), QString::number(10 + t)},
                        {QStringLiteral("Area(mm2)"), QStringLiteral("12")},
                        {QStringLiteral("Stress(MPa)"), QStringLiteral("13")},
                        {QStringLiteral("Width(mm)"), QStringLiteral("4")},
                        {QStringLiteral("Break(N)"), QStringLiteral("9")}});
        }
        selection.setLstViewInput(&list);
        // "Body1" has one character per result item, with "1" meaning ticked. "01101" ticks Area,
        // Stress and Break. The print test finds these as Field3, Field5 and Field7 after the
        // Field1 "No." column, with qovPrintNumber 3.
        setIni("Body1", QStringLiteral("01101"));
    }
    // Returns every OperRec row as "affairtype|affair", in query order, so a test can compare the
    // whole journal at once.
    QStringList journalLines()
    {
        QStringList lines;
        core::Recordset rs = db.execute(QStringLiteral("select affairtype, affair from OperRec"));
        for (int r = 0; r < rs.RecordCount(); ++r) {
            lines << rs.value(r, 0).toString() + u'|' + rs.value(r, 1).toString();
        }
        return lines;
    }
    // Must only be called after a command has built a report. The const_cast reaches the non-const
    // report() so that controls can be looked up by name.
    platform::Report& shown() { return const_cast<reports::SimpleReport*>(commands.lastReport())->report(); }
    platform::ReportControl& control(const char* name) { return shown().control(QString::fromLatin1(name)); }

    device::SampleStore store;
    reports::SelPrintWindowStandIn window;
    test::ChartStandIn chart;
    platform::ReportPresenterStandIn presenter;
    // The two callbacks give fixed texts. The result sheet test shows "Batch A" printed as
    // lablabname.
    PrintCommands commands{reports::PrintBindings{context, store, selection, list, chart, journal, presenter, files,
                                                  [] { return QStringLiteral("Batch A"); },
                                                  [] { return QStringLiteral("0.00"); }}};
};

} // namespace

// Nine samples block every print command. With ten samples but QovFileNumer 0, only the easy print
// stays blocked, while the bar print and qovmenuFileEasyPrint each reach the presenter, for 2 in
// all. No refusal shows a prompt.
TEST_F(EasyPrintTest, GatesOnSamplesAndReopenedTests)
{
    store.SampleCount = 9;
    commands.menuFileEasyPrint_Click();
    commands.testmenuFileBar_Click();
    commands.menuFilePrintSel_Click(0);
    EXPECT_EQ(presenter.shown, 0);
    store.SampleCount = 10;
    QovFileNumer = 0;
    commands.menuFileEasyPrint_Click();
    EXPECT_EQ(presenter.shown, 0);
    commands.testmenuFileBar_Click();
    commands.qovmenuFileEasyPrint_Click();
    EXPECT_EQ(presenter.shown, 2);
    EXPECT_TRUE(prompts.messages().empty());
}

// The selection window is skipped only for "1". A missing value, "0" and the non-number "yes" all
// open it. Each of the four clicks prints whether or not the window opened, so the presenter count
// reaches 4.
TEST_F(EasyPrintTest, TheSelectionWindowComesFirstUnlessPrShowIsANumberOtherThanZero)
{
    struct Case {
        const char* prShow; // nullptr: missing
        bool shown;
    };
    for (const Case c : {Case{nullptr, true}, Case{"0", true}, Case{"1", false}, Case{"yes", true}}) {
        // Resets the count so that each case checks only its own click.
        window.shown = 0;
        // The window's own loading stores "prShow" 1 on first opening: put the
        // case back after it.
        window.onShow = [&](reports::SelPrint& s) { s.setChkShow(0); };
        if (c.prShow != nullptr) {
            settings.write(QStringLiteral("Settings"), QStringLiteral("prShow"), QString::fromLatin1(c.prShow));
        }
        commands.menuFileEasyPrint_Click();
        EXPECT_EQ(window.shown, c.shown ? 1 : 0) << (c.prShow ? c.prShow : "missing");
    }
    EXPECT_EQ(presenter.shown, 4);
}

// Closing with the close box discards the window's tick, so the stored "01101" is printed and
// written back as StrItem with qovPrintNumber 3. The header shows "rep-1" in lower case, not the
// typed "REP-1". Field16 shows the specimen label's text after the number, and Field28 shows the
// date that the selection's date callback returns.
TEST_F(EasyPrintTest, PrintsTheTicksLastConfirmedAndTheHeaderPairsAsReloaded)
{
    settings.write(QStringLiteral("Settings"), QStringLiteral("prShow"), QStringLiteral("0"));
    window.onShow = [](reports::SelPrint& s) {
        s.setListItemChecked(0, true); // not confirmed: the close box ends the window
        s.setTxtInfo(4, QStringLiteral("REP-1"));
        s.setTxtInfo(1, QStringLiteral("typed name"));
        s.setChkShow(0);
    };
    commands.menuFileEasyPrint_Click();
    ASSERT_EQ(presenter.shown, 1);
    const reports::SimpleReport& rep = *commands.lastReport();
    EXPECT_EQ(rep.qovPrintNumber, 3);
    EXPECT_EQ(setting("SysPrintf", "StrItem"), QStringLiteral("01101"));
    const QStringList& dump = presenter.lastDump;
    EXPECT_TRUE(dump.contains(QStringLiteral("1 PageHeader Field1 No.")));
    EXPECT_TRUE(dump.contains(QStringLiteral("1 PageHeader Field3 Area(mm2)")));
    EXPECT_TRUE(dump.contains(QStringLiteral("1 PageHeader Field5 Stress(MPa)")));
    EXPECT_TRUE(dump.contains(QStringLiteral("1 PageHeader Field7 Break(N)")));
    EXPECT_TRUE(dump.contains(QStringLiteral("1 ReportHeader Field21 ") + text("SelPrint", "Ctr18")));
    EXPECT_TRUE(dump.contains(QStringLiteral("1 ReportHeader Field22 rep-1")));
    EXPECT_TRUE(dump.contains(QStringLiteral("1 ReportHeader Field16 Steel bar")));
    EXPECT_TRUE(dump.contains(QStringLiteral("1 ReportHeader Field28 2024-06-01")));
    // After an easy print, QovActivereport is 20 and the selection is unloaded.
    EXPECT_EQ(QovActivereport, 20);
    EXPECT_FALSE(selection.isLoaded());
    EXPECT_EQ(journalLines(), QStringList{QStringLiteral("Print|Print Easy Report Data ")});
    // A second print writes no second journal row.
    commands.menuFileEasyPrint_Click();
    EXPECT_EQ(journalLines().size(), 1);
}

// With no item ticked, the print still goes ahead with qovPrintNumber 0 and keeps the "No."
// column. With seven items all ticked, qovPrintNumber stops at 6. The seventh item is dropped
// entirely, and the sixth lands in PageHeader Field31.
TEST_F(EasyPrintTest, NoItemOrSevenTicks)
{
    settings.write(QStringLiteral("Settings"), QStringLiteral("prShow"), QStringLiteral("1"));
    setIni("Body1", QStringLiteral("00000"));
    commands.menuFileEasyPrint_Click();
    EXPECT_EQ(commands.lastReport()->qovPrintNumber, 0);
    EXPECT_EQ(setting("SysPrintf", "StrItem"), QStringLiteral("00000"));
    EXPECT_TRUE(presenter.lastDump.contains(QStringLiteral("1 PageHeader Field1 No.")));

    list.clearRows();
    // The empty result list leaves only the "No.:1" heading. The seven rows below follow it, each
    // with the value "1".
    addTest(1, {});
    for (int i = 0; i < 7; ++i) {
        list.addRow({QStringLiteral("0%1").arg(i), QStringLiteral("Item %1").arg(i), {}, QStringLiteral("1"), {}, {}});
    }
    setIni("Body1", QStringLiteral("1111111"));
    commands.menuFileEasyPrint_Click();
    EXPECT_EQ(commands.lastReport()->qovPrintNumber, 6);
    EXPECT_EQ(setting("SysPrintf", "StrItem"), QStringLiteral("1111111"));
    EXPECT_TRUE(presenter.lastDump.filter(QStringLiteral("Item 6")).isEmpty());
    EXPECT_FALSE(presenter.lastDump.filter(QStringLiteral("PageHeader Field31 Item 5")).isEmpty());
}

TEST_F(EasyPrintTest, ChartTitleAndPictures)
{
    settings.write(QStringLiteral("Settings"), QStringLiteral("prShow"), QStringLiteral("1"));
    chart.tab = 1;
    commands.menuFileEasyPrint_Click();
    EXPECT_EQ(control("labTital").text, QStringLiteral("荷重－位移(N-mm)"));
    EXPECT_EQ(control("imgshape").picture.pixel(0, 0), QColor(Qt::white).rgb());
    EXPECT_EQ(control("imgBak").picture.pixel(0, 0), QColor(Qt::green).rgb());
    EXPECT_EQ(chart.calls, (QStringList{"DrawGrid(1)", "LastDrawnIndex=0", "DrawLineGrid(1)", "DrawGrid(0)",
                                        "LastDrawnIndex=0", "DrawLineGrid(1)"}));

    // The results tab: printed as view 1, titled as the results tab, and
    // current again afterwards.
    chart.calls.clear();
    // Tab 5 has no units, so its title ends "(-)". Its plot is drawn on tab 1, then tab 5 is shown
    // again and redrawn with DrawLineGrid(5).
    chart.tab = 5;
    commands.menuFileEasyPrint_Click();
    EXPECT_EQ(control("labTital").text, QStringLiteral("测试结果(-)"));
    EXPECT_EQ(chart.calls, (QStringList{"showTab(1)", "DrawGrid(1)", "LastDrawnIndex=0", "DrawLineGrid(1)",
                                        "showTab(5)", "DrawGrid(0)", "LastDrawnIndex=0", "DrawLineGrid(5)"}));
    EXPECT_EQ(chart.tab, 5);
    EXPECT_TRUE(control("imgshape").visible);
}

// The bar print leaves QovActivereport at 10 and hides the chart title and both pictures, which
// stay empty. It never switches the chart to tab 1, yet still prints the three ticked items.
TEST_F(EasyPrintTest, VariantsFollowTheirTable)
{
    settings.write(QStringLiteral("Settings"), QStringLiteral("prShow"), QStringLiteral("1"));
    chart.tab = 5;
    QovActivereport = 10;
    commands.testmenuFileBar_Click();
    EXPECT_EQ(QovActivereport, 10);
    EXPECT_FALSE(control("imgshape").visible);
    EXPECT_FALSE(control("imgBak").visible);
    EXPECT_FALSE(control("labTital").visible);
    EXPECT_TRUE(control("imgshape").picture.isNull());
    EXPECT_FALSE(chart.calls.contains(QStringLiteral("showTab(1)")));
    EXPECT_EQ(commands.lastReport()->qovPrintNumber, 3);
    EXPECT_TRUE(control("Field5").visible);
    EXPECT_EQ(shown().member245(), 1); // 12 rows

    // qovmenuFileEasyPrint prints no ticked items but keeps the columns and the chart picture
    // control, which stays empty.
    commands.qovmenuFileEasyPrint_Click();
    EXPECT_EQ(commands.lastReport()->qovPrintNumber, 0);
    EXPECT_EQ(control("Field3").text, QStringLiteral("Area(mm2)"));
    // Without a column count the last column keeps its measured width.
    EXPECT_EQ(control("Field7").width, 580);
    EXPECT_TRUE(control("imgshape").visible);
    EXPECT_TRUE(control("imgshape").picture.isNull());

    struct Pages {
        int rows;
        int count;
    };
    // pageCount is static and checked on its own. 633 rows still give zero pages, while 638 give
    // one and 660 give two.
    for (const Pages p : {Pages{0, 0}, Pages{638, 1}, Pages{660, 2}, Pages{633, 0}}) {
        EXPECT_EQ(PrintCommands::pageCount(p.rows), p.count) << p.rows;
    }
}

// Print settings opens the window even with prShow 1, and prints nothing.
TEST_F(EasyPrintTest, PrintSettingsShowTheWindowAlways)
{
    settings.write(QStringLiteral("Settings"), QStringLiteral("prShow"), QStringLiteral("1"));
    commands.menuFilePrintSet_Click();
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(presenter.shown, 0);
}

// An address is set so that the footer's address text has something to measure. Each language's
// Detail Field2 must carry that language's SelPrint Ctr12 text before the widths are checked.
TEST_F(EasyPrintTest, TheLanguageTextsFitTheirCellsInEveryLanguage)
{
    settings.write(QStringLiteral("Settings"), QStringLiteral("prShow"), QStringLiteral("1"));
    settings.write(QStringLiteral("Settings"), QStringLiteral("CoAddress"), QStringLiteral("12 Mill Road"));
    for (const qint16 lang : {0, 1, 2}) {
        useLanguage(lang);
        commands.menuFileEasyPrint_Click();
        ASSERT_EQ(presenter.lastDump.filter(QStringLiteral(" Detail Field2 ")).last(),
                  QStringLiteral("1 Detail Field2 ") + text("SelPrint", "Ctr12"));
        // The result names in the page header take the widths their
        // characters give; everything else fits.
        EXPECT_EQ(test::overflowingTexts(shown(), {QStringLiteral("ReportHeader"), QStringLiteral("Detail"),
                                                   QStringLiteral("PageFooter"), QStringLiteral("ReportFooter")}),
                  QStringList())
            << lang;
    }
}
