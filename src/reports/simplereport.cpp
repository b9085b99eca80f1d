/*
 * Fills the simple report from the result list as the report's events fire. Report start sets
 * margins, labels and the row cursor. Each Detail format prints one test's block, or finally the
 * average row, and asks to format again. The page footer adds address, fax and phone. lRow walks
 * the list 1-based across Detail calls up to lSel, and sngColSum with iRecCount feed the average.
 */
#include "reports/simplereport.h"

#include "core/language.h"
#include "core/modulesub.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "reports/layouts.h"
#include "results/resultlist.h"

#include <QCoreApplication>
#include <QLocale>

namespace strevant::reports {

namespace vb = platform::vb;
using platform::ErrorScope;
using platform::VbException;

namespace {

// Marks the heading row that starts each test's block; the text after its first colon is the test
// number.
const QString NoMark = QStringLiteral("No.:");
const QString PageHeader = QStringLiteral("PageHeader");
const QString Detail = QStringLiteral("Detail");

} // namespace

QString ReportContext::text(const char* section, const char* key) const
{
    // Converts the Latin-1 section and key before passing them to loadStr.
    return sub.loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
}

QString ReportContext::companyName() const
{
    return core::companyName(sub, settings);
}

SimpleReport::SimpleReport(const ReportContext& context) : c_(context), report_(repDataLLayout())
{
    report_.onReportStart([this] { ActiveReport_ReportStart(); });
    report_.onFormat(Detail, [this] { Detail_Format(); });
    report_.onFormat(QStringLiteral("PageFooter"), [this] { PageFooter_Format(); });
}

platform::ReportControl& SimpleReport::heading(int k)
{
    return report_.control(PageHeader, k);
}

platform::ReportControl& SimpleReport::cell(int k)
{
    return report_.control(Detail, k);
}

void SimpleReport::ActiveReport_ReportStart()
{
    ErrorScope err(c_.prompts, QStringLiteral("ActiveReport_ReportStart"));
    err.attempt([&] {
        report_.setMarginMember(platform::Report::LeftMarginMember, 740);
        report_.setMarginMember(platform::Report::RightMarginMember, 740);
    });
    // An empty printer name only warns; the run goes on.
    if (report_.printerDeviceName().isEmpty()) {
        c_.prompts.message(QStringLiteral("Please Install Printer.Device"), platform::MsgIcon::None,
                           QCoreApplication::applicationName());
    }
    err.attempt([&] {
        report_.control(QStringLiteral("Label1")).text = c_.text("DataLine", "Ctr6");
        report_.control(QStringLiteral("labCoName")).text = c_.companyName();
        if (lstViewInput != nullptr) {
            lSel = lstViewInput->rowCount();
        }
        lRow = 1;
    });
}

int SimpleReport::blockCount() const
{
    int blocks = 0;
    // Needs lstViewInput set; the only caller checks it first. Counts one block per test.
    for (int r = 0; r < lstViewInput->rowCount(); ++r) {
        if (lstViewInput->rowAt(r).number.contains(NoMark)) {
            ++blocks;
        }
    }
    return blocks;
}

void SimpleReport::Detail_Format()
{
    ErrorScope err(c_.prompts, QStringLiteral("Detail_Format"));
    err.attempt([&] {
        // More than ten tests are refused while the easy report runs.
        if (c_.marks.QovActivereport == 20 && lstViewInput != nullptr && blockCount() > 10) {
            c_.prompts.message(c_.text("DataLine", "Ctr7"), platform::MsgIcon::None,
                               QCoreApplication::applicationName());
            // Clearing the mark lets later formats skip this check.
            c_.marks.QovActivereport = 0;
            report_.section(PageHeader).visible = false;
            report_.section(Detail).visible = false;
            return;
        }
        // lRow passes lSel + 1 only after the average row, so later formats add nothing.
        if (lRow > lSel + 1) {
            return;
        }
        // Example: with lSel 5, the test blocks consume rows 1 to 5 and leave lRow at 6, where the
        // average row prints and lRow becomes 7.
        if (lRow == lSel + 1) {
            averageRecord();
        } else {
            testRecord();
        }
    });
}

float SimpleReport::columnNumber(const QString& value)
{
    QString copy = value;
    // Example: "12,5%" under a comma locale becomes "12.5" before Val reads it.
    if (copy.endsWith(QLatin1Char('%'))) {
        copy.chop(1);
    }
    const QString point = QLocale().decimalPoint();
    if (point != QStringLiteral(".")) {
        copy.replace(point, QStringLiteral("."));
    }
    return float(vb::Val(copy));
}

int SimpleReport::headingWidth(const QString& text, bool english)
{
    const int w1 = english ? 80 : 210;
    const int w2 = english ? 70 : 140;
    const qsizetype n = text.size();
    // p counts the characters up to and including '(' (0 when there is none or it is last); those
    // get w2 and the rest w1. Example: English "Load(kN)" gives p 5, so 80*3 + 70*5 = 590.
    qsizetype p = text.indexOf(QLatin1Char('(')) + 1;
    if (p == n) {
        p = 0;
    }
    return int(w1 * (n - p) + w2 * p);
}

void SimpleReport::layoutColumn(int k)
{
    platform::ReportControl& h = heading(k);
    platform::ReportControl& v = cell(k);
    // Column 1 starts at 585; each later heading starts 15 past the previous heading's current
    // right edge.
    if (k == 1) {
        h.left = 585;
    } else {
        const platform::ReportControl& before = heading(k - 1);
        h.left = before.left + before.width + 15;
    }
    h.width = headingWidth(h.text, c_.language.LangIndex == 2);
    // The last printed column stretches to a right edge of 9000.
    if (k == qovPrintNumber && h.left + h.width < 9000) {
        h.width = 9000 - h.left;
    }
    v.left = h.left;
    v.width = h.width;
    // Columns from 2 on are hidden when they end past 10170; column 1's visibility is left as is.
    if (k >= 2) {
        h.visible = true;
        v.visible = true;
        if (h.left + h.width > 10170) {
            h.visible = false;
            v.visible = false;
        }
    }
}

void SimpleReport::testRecord()
{
    // Cleared first, so a value missing from this test leaves its cell blank instead of showing
    // the previous test's.
    for (int k = 0; k <= 6; ++k) {
        cell(k).text.clear();
    }
    bool first = true;
    while (lRow <= lSel) {
        const results::ResultRow row = lstViewInput->rowAt(lRow - 1);
        // The loop stops at the next heading row without consuming it, so the next call starts
        // there with first set.
        if (row.number.contains(NoMark)) {
            // A record ends before the next test's heading row.
            if (!first) {
                break;
            }
            cell(0).text = row.number.mid(row.number.indexOf(QLatin1Char(':')) + 1);
        } else {
            for (int k = 1; k <= 6; ++k) {
                // A row fills the first column whose heading equals its item; items matching no
                // heading are skipped.
                if (row.item == heading(k).text) {
                    cell(k).text = row.value;
                    sngColSum[std::size_t(k)] += columnNumber(row.value);
                    layoutColumn(k);
                    break;
                }
            }
        }
        first = false;
        ++lRow;
    }
    // Asks the report to run Detail again for the next block.
    report_.formatAgain();
    ++iRecCount;
}

void SimpleReport::averageRecord()
{
    cell(0).text = c_.text("SelPrint", "Ctr12");
    ErrorScope err(c_.prompts, QStringLiteral("Detail_Format"));
    for (int k = 1; k <= qovPrintNumber && k <= 6; ++k) {
        err.attempt([&] {
            // With no test printed, a zero sum raises Overflow and any other sum raises
            // DivisionByZero; each column runs in its own attempt.
            if (iRecCount == 0) {
                throw VbException(sngColSum[std::size_t(k)] == 0 ? platform::vberr::Overflow
                                                                 : platform::vberr::DivisionByZero);
            }
            const float average = sngColSum[std::size_t(k)] / float(iRecCount);
            // Example: a sum of 7.5 over 3 tests prints "2.500".
            cell(k).text = vb::Format(average, QStringLiteral("#0.000"));
            layoutColumn(k);
        });
    }
    report_.formatAgain();
    ++lRow;
}

void SimpleReport::PageFooter_Format()
{
    ErrorScope err(c_.prompts, QStringLiteral("PageFooter_Format"));
    err.attempt([&] {
        // Each footer label is a language prefix followed by a stored setting.
        report_.control(QStringLiteral("labaddress")).text =
            c_.text("SelPrint", "Ctr6") + c_.settings.read(QStringLiteral("Settings"), QStringLiteral("CoAddress"));
        report_.control(QStringLiteral("labfax")).text =
            c_.text("SelPrint", "Ctr7") + c_.settings.read(QStringLiteral("Settings"), QStringLiteral("Cofas"));
        report_.control(QStringLiteral("Tel")).text =
            c_.text("SelPrint", "Ctr27") + c_.settings.read(QStringLiteral("SysPrintf"), QStringLiteral("F"));
    });
}

} // namespace strevant::reports
