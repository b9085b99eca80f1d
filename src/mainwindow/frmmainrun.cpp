// The main window's share of a test run: what the run control and the run
// supervision change on it (device::RunWindowPort), and the average markers
// and the cross-hair cursor on the plot area.

#include "mainwindow/frmmain.h"

#include "mainwindow/chart/averagemarkers.h"
#include "mainwindow/chart/chartcursor.h"
#include "mainwindow/chart/chartsurface.h"
#include "mainwindow/chart/charttabstrip.h"
#include "mainwindow/chart/livechart.h"
#include "mainwindow/toolstrip.h"

#include <QLineEdit>
#include <QPushButton>

namespace strevant::mainwindow {

void FrmMain::buildChartTools()
{
    // The markers and the cursor share the store, chartState_, this window as their port, the
    // units, the alarm centre and the prompts, and both work on PicPaint. The markers also use the
    // average button and the value field, and the cursor writes its position to labXPos and
    // labYPos.
    markers_ = std::make_unique<AverageMarkers>(
        MarkerBindings{b_.store, chartState_, *this, b_.units, b_.alarm, b_.prompts}, *c_.PicPaint, *c_.cmdAverage,
        *c_.txtVal);
    cursor_ = std::make_unique<ChartCursor>(CursorBindings{b_.store, chartState_, *this, b_.units, b_.alarm, b_.prompts},
                                            *c_.PicPaint, *c_.labXPos, *c_.labYPos);
    // The button is connected only after markers_ exists, so a click can never reach a null
    // pointer.
    connect(c_.cmdAverage, &QPushButton::clicked, this, [this] { markers_->cmdAverage_Click(); });
}

void FrmMain::setSaveButtonEnabled(bool enabled)
{
    // Tool-strip button 2 is the save command.
    c_.picFun[2]->setEnabled(enabled);
}

QString FrmMain::txtSpeedText() const
{
    return c_.txtSpeed->text();
}

void FrmMain::setMainEnabled(bool enabled)
{
    setEnabled(enabled);
}

void FrmMain::setTxtSpeedText(const QString& text)
{
    c_.txtSpeed->setText(text);
}

void FrmMain::setChartTab(qint16 tab)
{
    c_.stbPicshow->setTab(tab);
}

void FrmMain::setChartTabEnabled(qint16 tab, bool enabled)
{
    c_.stbPicshow->setTabEnabled(tab, enabled);
}

void FrmMain::focusChart()
{
    c_.PicPaint->setFocus();
}

void FrmMain::resetPlot()
{
    // Clears the previous plotted point and leaves stored-test display mode, so the next run draws
    // from the origin.
    chartState_.OldXVaule = 0;
    chartState_.OldYVaule = 0;
    stored_.ShowingStoredTests = false;
}

void FrmMain::drawChartFrame()
{
    // Axis text and then the grid, drawn with the current maxima; Form_Resize does the same.
    chart_->DrawText(chartState_.XShowMax, chartState_.YShowMax);
    chart_->DrawGrid(chartState_.XShowMax, chartState_.YShowMax, false);
}

} // namespace strevant::mainwindow
