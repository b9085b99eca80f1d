/*
 * Prints the result list as the repDataLine sheet by serving two events of its report. At report
 * start, the labels, company block, date and margins are filled, lSel takes the row count of
 * lstViewInput, and lRow restarts at 1. lstViewInput must therefore be set before the report
 * starts. Each Detail format then reads rows from lRow on, moving dimension rows to the page
 * header and filling up to six caption/value pairs. It stops early at the next test heading, so
 * each test begins a new band.
 */
#include "reports/resultsheet.h"

#include "platform/deferrederror.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "reports/layouts.h"
#include "results/resultlist.h"

#include <QLocale>

namespace strevant::reports {

namespace vb = platform::vb;
using platform::ErrorScope;

namespace {

const QString PageHeader = QStringLiteral("PageHeader");
const QString Detail = QStringLiteral("Detail");

// Rows with these codes go to the page header and take no Detail slot.
bool isDimension(const QString& code)
{
    return code == QLatin1String("L") || code == QLatin1String("W") || code == QLatin1String("S") ||
           code == QLatin1String("H");
}

} // namespace

ResultSheet::ResultSheet(const ReportContext& context, std::function<QString()> valueFormat,
                         std::function<QDate()> today)
    : c_(context), valueFormat_(std::move(valueFormat)), today_(std::move(today)), report_(repDataLineLayout())
{
    report_.onReportStart([this] { ActiveReport_ReportStart(); });
    report_.onFormat(Detail, [this] { Detail_Format(); });
}

void ResultSheet::ActiveReport_ReportStart()
{
    ErrorScope err(c_.prompts, QStringLiteral("ActiveReport_ReportStart"));
    err.attempt([&] {
        static const char* const Labels[4] = {"Label2", "Label3", "Label4", "Label5"};
        static const char* const Keys[4] = {"Ctr1", "Ctr2", "Ctr3", "Ctr4"};
        for (int i = 0; i < 4; ++i) {
            report_.control(QString::fromLatin1(Labels[i])).text = c_.text("DataLine", Keys[i]);
        }
        report_.control(QStringLiteral("labGuest")).text =
            c_.settings.read(QStringLiteral("SysPrintf"), QStringLiteral("E"));
        const QDate today = today_ ? today_() : QDate::currentDate();
        report_.control(QStringLiteral("labdate")).text = QLocale().toString(today, QLocale::ShortFormat);
        report_.control(QStringLiteral("labCoName")).text = c_.companyName();
        report_.setMarginMember(platform::Report::LeftMarginMember, 1040);
        report_.setMarginMember(platform::Report::RightMarginMember, 840);
        report_.control(QStringLiteral("labaddress")).text =
            c_.text("SelPrint", "Ctr6") + c_.settings.read(QStringLiteral("Settings"), QStringLiteral("CoAddress"));
        report_.control(QStringLiteral("labfax")).text =
            c_.text("SelPrint", "Ctr7") + c_.settings.read(QStringLiteral("Settings"), QStringLiteral("Cofas"));
        // Without a list, lSel keeps its earlier value; Detail_Format returns at once in that
        // case.
        if (lstViewInput != nullptr) {
            lSel = lstViewInput->rowCount();
        }
        // lRow is 1-based: the row read is rowAt(lRow - 1), and printing ends once lRow passes
        // lSel.
        lRow = 1;
    });
}

QString ResultSheet::valueText(const QString& value) const
{
    const QString format = valueFormat_ ? valueFormat_() : QString();
    // Only numeric text gets the live value format; other text prints as it is. An empty
    // valueFormat binding gives an empty format string.
    if (!vb::IsNumeric(value)) {
        return value;
    }
    return vb::Format(vb::CDbl(value), format);
}

void ResultSheet::Detail_Format()
{
    ErrorScope err(c_.prompts, QStringLiteral("Detail_Format"));
    if (lstViewInput == nullptr || lRow > lSel) {
        return;
    }
    platform::ReportSection& band = report_.section(Detail);
    // Controls 0 to 11 are six caption/value pairs and 12 is the separator line; all are hidden
    // first so a short band shows nothing left over from the band before.
    band.controls[12].visible = false; // lineShow
    for (int i = 0; i < 12; ++i) {
        band.controls[std::size_t(i)].visible = false;
    }
    // d is the next free Detail control and h the next PageHeader control; each put fills the
    // caption at at and the value at at + 1, so both step by 2.
    int d = 0;
    int h = 0;
    auto put = [&](const QString& section, int at, const QString& caption, const QString& value) {
        platform::ReportControl& top = report_.control(section, at);
        platform::ReportControl& bottom = report_.control(section, at + 1);
        top.text = caption;
        bottom.text = value;
        top.visible = true;
        bottom.visible = true;
    };
    for (int slot = 0; slot < 6;) {
        const results::ResultRow row = lstViewInput->rowAt(lRow - 1);
        if (isDimension(row.code)) {
            err.attempt([&] { put(PageHeader, h, row.item, row.value); });
            h += 2;
        } else if (row.number.contains(QStringLiteral("No.:"))) {
            // A heading in a band that already has rows shows the separator and stops without
            // advancing lRow, so the heading opens the next band. For rows No.:1, A, B, No.:2, the
            // first band holds the heading, A and B, and the second starts at No.:2.
            if (d > 0) {
                band.controls[12].visible = true;
                break;
            }
            put(Detail, d, row.number, row.item);
            d += 2;
            ++slot;
        } else {
            err.attempt([&] { put(Detail, d, row.item, valueText(row.value)); });
            d += 2;
            ++slot;
        }
        ++lRow;
        if (lRow > lSel) {
            break;
        }
    }
    // Runs after each band that printed rows; the call that finds lRow past lSel returns before
    // reaching it.
    report_.formatAgain();
}

} // namespace strevant::reports
