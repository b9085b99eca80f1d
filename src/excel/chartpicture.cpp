/*
 * Builds the chart picture for the workbook exports. composeChart copies the axis-box frame as
 * RGB32 and paints the curve plot over it at (plotLeft, 0). saveChartPicture captures both
 * pictures with reports::captureChart, composes them and saves a bitmap. If the capture itself
 * threw, it redraws the chart on screen in its previous tab before rethrowing.
 */
#include "excel/chartpicture.h"

#include "platform/atomicsave.h"
#include "reports/chartcapture.h"

#include <QPainter>

namespace strevant::excel {

QImage composeChart(const QImage& frame, const QImage& plot, int plotLeft)
{
    // Converting gives a separate image the painter can draw into, leaving frame unchanged.
    QImage picture = frame.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.drawImage(QPoint(plotLeft, 0), plot);
    painter.end();
    return picture;
}

void saveChartPicture(reports::ChartPort& chart, int plotLeft, const QString& path)
{
    const qint16 tab = chart.currentTab();
    bool captured = false;
    try {
        const reports::ChartPictures pictures = reports::captureChart(chart, true, true);
        captured = true;
        platform::saveBitmap(composeChart(pictures.frame, pictures.plot, plotLeft), path);
    } catch (...) {
        // The flag separates a failed capture from a failed save; only a failed capture is redrawn
        // here, and the exception is rethrown in both cases.
        if (!captured) {
            // The capture broke off: the tab and the screen colours again.
            if (chart.currentTab() != tab) {
                chart.showTab(tab);
            }
            chart.DrawGrid(chart.XShowMax(), chart.YShowMax(), false);
            chart.setLastDrawnIndex(0);
            chart.DrawLineGrid(chart.currentTab());
        }
        throw;
    }
}

} // namespace strevant::excel
