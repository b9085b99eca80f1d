/*
 * Captures the main window's chart for a report and builds its title. captureChart draws it in
 * print colours, takes the plot and frame pictures when asked, then redraws it in screen colours,
 * so the window ends as it was shown.
 */
#include "reports/chartcapture.h"

namespace strevant::reports {

namespace {

void draw(ChartPort& chart, bool print)
{
    chart.DrawGrid(chart.XShowMax(), chart.YShowMax(), print);
    chart.setLastDrawnIndex(0);
    chart.DrawLineGrid(chart.currentTab());
}

} // namespace

ChartPictures captureChart(ChartPort& chart, bool resultsAsLoadDisp, bool takePictures)
{
    // Only with the flag and the results tab current: tab 5 is drawn and pictured as tab 1, then
    // made current again.
    const bool swap = resultsAsLoadDisp && chart.currentTab() == ResultsTab;
    if (swap) {
        chart.showTab(LoadDispTab);
    }
    draw(chart, true);
    ChartPictures pictures;
    if (takePictures) {
        pictures.plot = chart.plotImage();
        pictures.frame = chart.frameImage();
    }
    if (swap) {
        chart.showTab(ResultsTab);
    }
    draw(chart, false);
    return pictures;
}

QString unitSuffix(const ChartPort& chart, qint16 tab)
{
    return QStringLiteral("(") + chart.ChangeUnit(tab, 1) + QStringLiteral("-") + chart.ChangeUnit(tab, 0) +
           QStringLiteral(")");
}

QString chartTitle(const ChartPort& chart)
{
    const qint16 tab = chart.currentTab();
    return chart.tabCaption(tab) + unitSuffix(chart, tab);
}

} // namespace strevant::reports
