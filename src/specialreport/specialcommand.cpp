/*
 * Runs the special report print in one pass. Header boxes go into their fields, fillGrid and
 * layOut build the table, and the captured chart goes into the pictures. The report is then shown
 * modally and a journal line is written. The export command only hands over to the ports.
 */
#include "specialreport/specialcommand.h"

#include "core/modudata.h"
#include "platform/deferrederror.h"
#include "platform/report.h"
#include "specialreport/reportmodule.h"
#include "specialreport/vasko.h"

namespace strevant::specialreport {

using platform::ErrorScope;

void SpecialReportCommand::menuFileCustomer_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("menuFileCustomer_Click"));
    Vasko* vasko = b_.vasko.tryGet();
    platform::Report* r = vasko != nullptr ? &vasko->report() : nullptr;

    for (const HeaderPair& pair : HeaderPairs) {
        QString text;
        // A box that cannot be read still writes an empty text, which clears what the last print
        // left in the field.
        err.attempt([&] { text = b_.ports.headerText(pair.box); });
        if (r != nullptr) {
            err.attempt([&] { r->control(QString::fromLatin1(pair.field)).text = text; });
        }
    }

    const qint16 n = b_.module.fillGrid(b_.listvResult, err);
    b_.module.layOut(n);

    PrintedChart chart;
    err.attempt([&] { chart = b_.ports.captureChart(); });
    if (r != nullptr) {
        err.attempt([&] {
            r->control(QStringLiteral("imgshape")).picture = chart.plot;
            r->control(QStringLiteral("imgBak")).picture = chart.frame;
            r->control(QStringLiteral("labTital")).text = chart.title;
        });
    }
    b_.QovActivereport = 20;
    if (r != nullptr) {
        err.attempt([&] { platform::showReport(*r, b_.presenter); });
    }
    b_.journal.InOperateRec(QStringLiteral("Print"), QStringLiteral("Print Easy Report Data "));
    // Every step above skips its report writes when vasko is missing; this last get retries
    // creation so the failure is recorded in err once.
    if (r == nullptr) {
        // Reported once, after the steps that ran without it.
        err.attempt([&] { b_.vasko.get(); });
    }
}

void SpecialReportCommand::menuFileOutCustom_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("menuFileOutCustom_Click"));
    err.attempt([&] { b_.ports.menuFileOutExcel(); });
}

} // namespace strevant::specialreport
