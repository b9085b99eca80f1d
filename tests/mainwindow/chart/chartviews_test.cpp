// View change, redraw after a unit change, and the chart reset.
#include "mainwindow/chart/chartfixture.h"

namespace {

using namespace strevant;
using platform::OleColor;
using test::ChartFixture;
using test::ChartSurface;
using test::px;
using ChartView = mainwindow::ChartView;

constexpr OleColor Red = 0x0000FF;

// The core services' port whose ReDraw is the chart's, as the main window
// wires it.
class RedrawingWindow : public core::MainWindowStandIn {
public:
    mainwindow::LiveChart* chart = nullptr;
    void ReDraw() override
    {
        MainWindowStandIn::ReDraw();
        chart->ReDraw();
    }
};

class ChartViews : public ChartFixture {
protected:
    ChartViews()
    {
        // A finished test: 50 mm and 8 s, 1800 N.
        for (int i = 0; i <= 100; ++i) {
            addSample(i * 18.0, i * 0.5, i * 0.05, i * 0.08);
        }
        setAxes(60, 12, 2000, 10);
        host.tab = ChartView::ViewLoadDisp;
    }

    // Switches the tab strip's tab as the user would.
    void switchTo(qint16 tab)
    {
        const qint16 previous = host.tab;
        host.tab = tab;
        live->stbPicshow_Click(previous);
    }
};

TEST_F(ChartViews, SwitchRefitsTheNewViewAndRedrawsFromTheFirstSample)
{
    chart.LastDrawnIndex = 100;
    switchTo(ChartView::ViewDispTime);
    EXPECT_EQ(chart.YShowMax, 60.0f); // 50 / 0.9 = 55.6
    EXPECT_EQ(chart.YDivisionCount, 12);
    EXPECT_EQ(chart.XShowMax, 9.0f); // 8 / 0.9 = 8.9
    EXPECT_EQ(chart.XDivisionCount, 9);
    EXPECT_FALSE(host.viewChecked[1]);
    EXPECT_TRUE(host.viewChecked[2]);
    // Frame and the whole curve were drawn for the new maxima.
    EXPECT_EQ(chart.OldXVaule, 9.0f);
    EXPECT_EQ(chart.OldYVaule, 60.0f);
    EXPECT_EQ(chart.LastDrawnIndex, 100);
    const double W = PicPaint->Width();
    const double H = PicPaint->Height();
    // Sample 50: 4 s, 25 mm.
    EXPECT_TRUE(colourNear(*PicPaint, px(W * 4 / 9), px(H - H * 25 / 60), Red));
    EXPECT_TRUE(colourNear(*PicPaint, px(W * 0.8 / 9), px(H - H * 5 / 60), Red));
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(ChartViews, SwitchWhileRunningGivesTwiceTheData)
{
    run.TestRunning = true;
    switchTo(ChartView::ViewLoadDisp);
    EXPECT_EQ(chart.YShowMax, 4000.0f); // 1800 / 0.5
    EXPECT_EQ(chart.XShowMax, 100.0f);  // 50 / 0.5
}

TEST_F(ChartViews, ResultsTabHidesTheChartAndDrawsNoCurve)
{
    window.show();
    switchTo(ChartView::ViewResults);
    EXPECT_TRUE(PicPaint->isHidden());
    EXPECT_TRUE(picGridText->isHidden());
    // The frame is redrawn into the hidden picture, the curve is not.
    EXPECT_TRUE(hasColour(*PicPaint, chart.GridLineColor));
    EXPECT_FALSE(hasColour(*PicPaint, Red));
    EXPECT_EQ(chart.LastDrawnIndex, 100);
    // The maxima in effect are only rounded again.
    EXPECT_EQ(chart.XShowMax, 60.0f);
    EXPECT_EQ(chart.YShowMax, 2000.0f);

    switchTo(ChartView::ViewLoadDisp);
    EXPECT_FALSE(PicPaint->isHidden());
    EXPECT_FALSE(picGridText->isHidden());
    EXPECT_TRUE(hasColour(*PicPaint, Red));
    EXPECT_TRUE(host.viewChecked[1]);
    EXPECT_FALSE(host.viewChecked[5]);
}

TEST_F(ChartViews, PrintSelectionOfStoredTestsFollowsTheTab)
{
    stored.ShowingStoredTests = true;
    stored.TestSampleEnd = {0, 101};
    switchTo(ChartView::ViewResults);
    EXPECT_FALSE(host.printSelEnabled[1]);
    switchTo(ChartView::ViewLoadTime);
    EXPECT_TRUE(host.printSelEnabled[1]);

    // Live tests leave the entry alone.
    stored.ShowingStoredTests = false;
    host.printSelEnabled[1] = false;
    switchTo(ChartView::ViewLoadDisp);
    EXPECT_FALSE(host.printSelEnabled[1]);
}

TEST_F(ChartViews, NothingChangesWhileTheWindowIsBeingCreated)
{
    host.activeControl = false;
    const QImage plot = PicPaint->Image();
    const QImage text = picGridText->Image();
    switchTo(ChartView::ViewDispTime);
    EXPECT_EQ(chart.XShowMax, 60.0f);
    EXPECT_EQ(chart.YShowMax, 2000.0f);
    EXPECT_TRUE(host.viewChecked[0]);
    EXPECT_FALSE(host.viewChecked[2]);
    EXPECT_EQ(PicPaint->Image(), plot);
    EXPECT_EQ(picGridText->Image(), text);
}

TEST_F(ChartViews, WithoutDataOnlyTheTextsAndMenuChange)
{
    store.MaxForce = 0;
    const QImage plot = PicPaint->Image();
    const QImage text = picGridText->Image();
    switchTo(ChartView::ViewDispTime);
    EXPECT_EQ(chart.XShowMax, 60.0f);
    EXPECT_EQ(chart.YShowMax, 2000.0f);
    EXPECT_TRUE(host.viewChecked[2]);
    EXPECT_EQ(PicPaint->Image(), plot);
    EXPECT_NE(picGridText->Image(), text);
}

TEST_F(ChartViews, LoadTimeWithoutTimeGetsAHalfSecondAxis)
{
    store.MaxTime = 0;
    switchTo(ChartView::ViewLoadTime);
    EXPECT_EQ(chart.XShowMax, 0.5f);
    EXPECT_EQ(chart.XDivisionCount, 0);
    // Drawn with five divisions.
    const double pX = std::nearbyint(PicPaint->ScaleWidth() / 5);
    EXPECT_EQ(PicPaint->pixel(px(pX), 3), chart.GridLineColor);
}

TEST_F(ChartViews, UnitChangeRedrawsInTheNewUnit)
{
    RedrawingWindow port;
    port.chart = live.get();
    core::Units menu(units, settings, sub, port, prompts);
    menu.menuToolW_Click(3); // KN
    EXPECT_EQ(units.ForceUnitFactor, 1000.0f);
    EXPECT_EQ(port.redrawCount, 1);
    // 1800 N = 1.8 kN, fitted at nine tenths: 2.0 kN.
    EXPECT_EQ(chart.YShowMax, 2.0f);
    EXPECT_EQ(chart.XShowMax, 60.0f);
    ASSERT_EQ(host.showAverageCalls.size(), 1u);
    EXPECT_FALSE(host.showAverageCalls[0]);
    // Title in kN, curve drawn again at the new scale.
    platform::ControlFont face;
    face.size = 8;
    const ChartSurface::LogicalFont turned{ChartSurface::pixelFont(face), 900};
    const double GT = picGridText->Height();
    const int nY = chart.YDivisionCount;
    EXPECT_TRUE(textAt(*picGridText, 3, px(std::nearbyint(GT / nY - 40)), QStringLiteral("(KN)"), &turned));
    const double W = PicPaint->Width();
    const double H = PicPaint->Height();
    EXPECT_TRUE(colourNear(*PicPaint, px(W * 25 / 60), px(H - H * 0.9 / 2.0), Red));
}

TEST_F(ChartViews, ResetUsesAHundredthOfTheCapacity)
{
    // 5000 kg channel shown in kgf, no test running, no curve.
    store.SampleCount = 1;
    loadCell.FullScaleForce = 49032.5f;
    units.ForceUnitFactor = 9.8065f;
    live->InitialDraw();
    EXPECT_FLOAT_EQ(float(store.MaxForce), 490.325f);
    EXPECT_EQ(store.MaxDisplacement, 5.0);
    EXPECT_EQ(chart.YShowMax, 60.0f);
    EXPECT_EQ(chart.YDivisionCount, 12);
    EXPECT_EQ(chart.XShowMax, 6.0f);
    EXPECT_EQ(chart.XDivisionCount, 12);
    EXPECT_EQ(store.MaxTime, 8.0); // left as it was

    loadCell.FullScaleForce = 0;
    live->InitialDraw();
    EXPECT_EQ(loadCell.FullScaleForce, 100.0f);
    EXPECT_EQ(store.MaxForce, 1.0);
}

TEST_F(ChartViews, ResetKeepsTheMaximaOfACurveAndFitsTheAxesToIt)
{
    // A language switch or channel change after a finished test: its
    // results still read MaxForce.
    loadCell.FullScaleForce = 49032.5f;
    setAxes(5, 10, 490, 10);
    live->InitialDraw();
    EXPECT_EQ(store.MaxForce, 1800.0);
    EXPECT_EQ(store.MaxDisplacement, 50.0);
    EXPECT_EQ(chart.YShowMax, 2000.0f); // 1800 / 0.9
    EXPECT_EQ(chart.XShowMax, 60.0f);   // 50 / 0.9
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(ChartViews, FirstResetBeforeTheUnitsKeepsTheAxes)
{
    // At start-up the store is empty and the unit factors are not set yet.
    store = {};
    units.ForceUnitFactor = 0;
    units.LengthUnitFactor = 0;
    setAxes(0, 10, 0, 10);
    live->InitialDraw();
    EXPECT_EQ(chart.YShowMax, 0.0f);
    EXPECT_EQ(chart.XShowMax, 0.5f);
    EXPECT_TRUE(prompts.messages().empty());
}

} // namespace
