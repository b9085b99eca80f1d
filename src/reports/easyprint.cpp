/*
 * Runs the main window's print commands. print() follows one row of a table of steps per variant
 * and fills a SimpleReport, while menuFilePrintSel_Click fills a ResultSheet. Both read the
 * selection window and listvResult, title and picture the chart through captureChart, show the
 * report and write a journal entry. Each step runs inside ErrorScope::attempt, so a failing step
 * is recorded and the later steps still run. report_ and sheet_ keep the last report until the
 * next call replaces it.
 */
#include "reports/easyprint.h"

#include "core/modudata.h"
#include "device/devicestate.h"
#include "platform/deferrederror.h"
#include "platform/report.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "records/recordsport.h"
#include "reports/chartcapture.h"
#include "reports/resultsheet.h"
#include "reports/selprint.h"
#include "reports/simplereport.h"
#include "results/resultlist.h"

#include <cmath>

namespace strevant::reports {

namespace vb = platform::vb;
using platform::ErrorScope;

namespace {

const QString ReportHeader = QStringLiteral("ReportHeader");
const QString PageHeader = QStringLiteral("PageHeader");

} // namespace

const PrintCommands::Steps& PrintCommands::steps(Variant variant)
{
    //                                      name                          reopen count  show   view1  pics   hide   pages  mark
    static const Steps Easy{"menuFileEasyPrint_Click", true, true, true, true, true, false, false, true};
    static const Steps AllData{"testmenuFileBar_Click", false, true, true, false, false, true, true, false};
    static const Steps Older{"qovmenuFileEasyPrint_Click", false, false, false, false, false, false, false, false};
    switch (variant) {
    case Variant::EasyReport:
        return Easy;
    case Variant::AllData:
        return AllData;
    case Variant::OlderEasy:
        // OlderEasy, and any value outside the enum, gets Older, whose steps are all off.
        break;
    }
    return Older;
}

PrintCommands::PrintCommands(const PrintBindings& bindings) : b_(bindings) {}

PrintCommands::~PrintCommands() = default;

// Rows are divided by 22, then by 29, plus one; when the rounded rows/22 is a multiple of 29, the
// plus one is dropped. Example: 1276 rows give 58 and floor(2) + 1 = 3, but 58 % 29 == 0 makes it
// 2; 0 rows give 0.
qint32 PrintCommands::pageCount(qint32 rows)
{
    const double perPage = double(rows) / 22.0;
    qint32 count = qint32(std::floor(perPage / 29.0)) + 1;
    if (qint64(std::nearbyint(perPage)) % 29 == 0) {
        count = qint32(std::floor(perPage / 29.0));
    }
    return count;
}

bool PrintCommands::selectionFirst()
{
    // "prShow" 0, missing or not a number: the selection window comes first.
    const QString shown = b_.context.settings.read(QStringLiteral("Settings"), QStringLiteral("prShow"),
                                                   QStringLiteral("0"));
    if (vb::IsNumeric(shown) && vb::CDbl(shown) != 0) {
        return false;
    }
    b_.selection.showModal();
    return true;
}

void PrintCommands::print(Variant variant)
{
    const Steps& s = steps(variant);
    ErrorScope err(b_.context.prompts, QString::fromLatin1(s.name));
    // With fewer than 10 samples nothing happens, not even the selection window.
    if (b_.store.SampleCount < 10) {
        return;
    }
    // Only the easy report needs reopened tests (QovFileNumer not 0).
    if (s.needsReopenedTests && b_.context.marks.QovFileNumer == 0) {
        return;
    }
    err.attempt([&] { selectionFirst(); });

    report_ = std::make_unique<SimpleReport>(b_.context);
    SimpleReport& rep = *report_;
    platform::Report& r = rep.report();
    SelPrint& sel = b_.selection;

    err.attempt([&] { r.control(PageHeader, 0).text = QStringLiteral("No."); });
    if (s.countsHeadings) {
        rep.qovPrintNumber = 0;
    }
    // Headings: the ticked items in list order; ticks beyond the sixth find
    // no column and are neither written nor counted.
    QString selection;
    err.attempt([&] {
        int column = 1;
        const int items = sel.listItemCount();
        for (int i = 0; i < items; ++i) {
            const bool ticked = sel.listItemChecked(i);
            if (ticked && column <= 6) {
                platform::ReportControl& h = r.control(PageHeader, column);
                h.text = sel.listItem(i);
                if (s.showsHeadings) {
                    h.visible = true;
                }
                if (s.countsHeadings) {
                    ++rep.qovPrintNumber;
                }
                ++column;
            }
            // One character per list item, ticked or not and past the sixth too: ticked, unticked,
            // ticked gives "101", which is stored as SysPrintf/StrItem.
            selection += ticked ? QLatin1Char('1') : QLatin1Char('0');
        }
    });
    err.attempt([&] {
        b_.context.settings.write(QStringLiteral("SysPrintf"), QStringLiteral("StrItem"), selection);
    });
    err.attempt([&] {
        // Fills ReportHeader controls 2 to 19 in pairs: for k = 1, labinfo(0) goes to control 2
        // and txtInfo(0) to control 3; k = 9 fills 18 and 19.
        for (int k = 1; k <= 9; ++k) {
            r.control(ReportHeader, 2 * k + 1).text = sel.txtInfo(k - 1);
            r.control(ReportHeader, 2 * k).text = sel.labinfo(k - 1);
        }
    });
    // The window is closed only after its ticks and texts were read above.
    err.attempt([&] { sel.closeWindow(); });
    rep.lstViewInput = &b_.listvResult;
    err.attempt([&] { r.control(QStringLiteral("labTital")).text = chartTitle(b_.chart); });

    err.attempt([&] {
        const ChartPictures pictures = captureChart(b_.chart, s.resultsAsLoadDisp, s.takesPictures);
        if (s.takesPictures) {
            r.control(QStringLiteral("imgshape")).picture = pictures.plot;
            r.control(QStringLiteral("imgBak")).picture = pictures.frame;
        }
    });
    // AllData still redraws the chart through captureChart but hides its title and both picture
    // controls.
    if (s.hidesChart) {
        for (const char* name : {"imgshape", "imgBak", "labTital"}) {
            r.control(QString::fromLatin1(name)).visible = false;
        }
    }
    if (s.pageCount) {
        err.attempt([&] { r.setMember245(pageCount(b_.listvResult.rowCount())); });
    }
    if (s.marksEasyReport) {
        b_.context.marks.QovActivereport = 20;
    }
    err.attempt([&] { platform::showReport(r, b_.presenter); });
    // Written after every call that got past the sample checks, whether or not the report could be
    // shown.
    b_.journal.InOperateRec(QStringLiteral("Print"), QStringLiteral("Print Easy Report Data "));
}

void PrintCommands::qovmenuFilePrintSel_Click()
{
    ErrorScope err(b_.context.prompts, QStringLiteral("qovmenuFilePrintSel_Click"));
    // The work is testmenuFileBar_Click's; this scope only gives this menu item's name to failures
    // raised here.
    testmenuFileBar_Click();
}

void PrintCommands::menuFilePrintSet_Click()
{
    ErrorScope err(b_.context.prompts, QStringLiteral("menuFilePrintSet_Click"));
    err.attempt([&] { b_.selection.showModal(); });
}

void PrintCommands::menuFilePrintSel_Click(qint16 Index)
{
    ErrorScope err(b_.context.prompts, QStringLiteral("menuFilePrintSel_Click"));
    if (b_.store.SampleCount < 10) {
        return;
    }
    if (Index == 2) {
        // Index 2 sets QovActivereport to 10 and hands over to testmenuFileBar_Click; no result
        // sheet is built.
        b_.context.marks.QovActivereport = 10;
        testmenuFileBar_Click();
        return;
    }
    err.attempt([&] { selectionFirst(); });
    sheet_ = std::make_unique<ResultSheet>(b_.context, b_.valueFormat);
    ResultSheet& sheet = *sheet_;
    platform::Report& r = sheet.report();
    sheet.lstViewInput = &b_.listvResult;
    err.attempt([&] {
        r.control(QStringLiteral("labTital")).text = chartTitle(b_.chart);
        // testName may be empty; the label then stays empty.
        r.control(QStringLiteral("lablabname")).text = b_.testName ? b_.testName() : QString();
        r.control(QStringLiteral("labcreatdate")).text = b_.files.CurrentTestDate;
    });
    err.attempt([&] {
        // The result sheet never swaps the results tab and always takes both pictures.
        const ChartPictures pictures = captureChart(b_.chart, false, true);
        r.control(QStringLiteral("imgshape")).picture = pictures.plot;
        r.control(QStringLiteral("imgBak")).picture = pictures.frame;
    });
    err.attempt([&] { platform::showReport(r, b_.presenter); });
    b_.journal.InOperateRec(QStringLiteral("Print"), QStringLiteral("Print Data file"));
}

} // namespace strevant::reports
