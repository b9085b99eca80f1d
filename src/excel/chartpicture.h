#pragma once

// The main window's chart as the workbook exports save it beside a workbook:
// the curve area composed onto the axis box behind it, in print colours.

#include <QImage>
#include <QString>

namespace strevant::reports {
class ChartPort;
}

namespace strevant::excel {

// The axis box's picture with the curve area's painted onto it at
// (plotLeft, 0): the size of the axis box.
QImage composeChart(const QImage& frame, const QImage& plot, int plotLeft);

// Draws the chart in print colours (the results tab as load-displacement),
// composes the picture and saves it as a bitmap at path. The tab and the
// screen colours come back on every way out, a failed save included; the
// save's failure is thrown afterwards (VbException 76, 70, 75).
void saveChartPicture(reports::ChartPort& chart, int plotLeft, const QString& path);

} // namespace strevant::excel
