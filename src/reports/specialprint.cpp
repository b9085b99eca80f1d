/*
 * Links the special report to the print selection and the chart. Header texts come from the
 * selection's Text boxes, the chart is captured with a title, and the export runs the workbook
 * slot.
 */
#include "reports/specialprint.h"

#include "reports/chartcapture.h"
#include "reports/selprint.h"

namespace strevant::reports {

QString SpecialPrintLink::headerText(int number)
{
    // A read loads the print selection hidden when it is not loaded.
    return selection_.Text(number);
}

specialreport::PrintedChart SpecialPrintLink::captureChart()
{
    const qint16 shown = chart_.currentTab();
    const qint16 printed = shown == ResultsTab ? LoadDispTab : shown;
    specialreport::PrintedChart out;
    const ChartPictures pictures = reports::captureChart(chart_, true, true);
    out.plot = pictures.plot;
    out.frame = pictures.frame;
    out.title = chart_.tabCaption(printed) + unitSuffix(chart_, printed);
    return out;
}

void SpecialPrintLink::menuFileOutExcel()
{
    if (workbook_) {
        workbook_();
    }
}

} // namespace strevant::reports
