// Curve drawing: the live curve, its increments and the tick gate, the
// stored tests laid over each other, and the colour table.
#include "mainwindow/chart/chartfixture.h"

namespace {

using namespace strevant;
using platform::OleColor;
using test::ChartFixture;
using test::ChartSurface;
using test::px;
using ChartView = mainwindow::ChartView;

constexpr OleColor Red = 0x0000FF;
constexpr OleColor Magenta = 0xFF00FF;
constexpr OleColor Blue = 0xFF0000;
constexpr OleColor Cyan = 0xFFFF00;
constexpr OleColor Green = 0x00FF00;

class ChartCurves : public ChartFixture {
protected:
    ChartCurves() { setAxes(10, 10, 1000, 10); }

    double W() const { return PicPaint->Width(); }
    double H() const { return PicPaint->Height(); }

    // Pixel of a load-displacement point (N, mm) on the 10 mm x 1000 N axes.
    QPoint loadDisp(double force, double displacement) const
    {
        return {px(W() * displacement / 10), px(H() - H() * force / 1000)};
    }

    bool curveNear(QPoint p, OleColor colour = Red, int distance = 1) const
    {
        return colourNear(*PicPaint, p.x(), p.y(), colour, distance);
    }
};

TEST_F(ChartCurves, TwoSamplesDrawOneSegmentOnAFreshFrame)
{
    addSample(0, 0);
    addSample(500, 5);
    live->DrawLineGrid(ChartView::ViewLoadDisp);

    // From (0, H) to (W / 2, H / 2), scaled by the outer size.
    EXPECT_TRUE(curveNear(loadDisp(250, 2.5)));
    EXPECT_TRUE(curveNear(loadDisp(450, 4.5)));
    EXPECT_FALSE(curveNear(loadDisp(550, 5.5), Red, 2));
    EXPECT_EQ(chart.LastDrawnIndex, 1);
    EXPECT_EQ(chart.OldXVaule, 10.0f);
    EXPECT_EQ(chart.OldYVaule, 1000.0f);
    // The frame came first: grid under the curve.
    EXPECT_TRUE(hasColour(*PicPaint, chart.GridLineColor));
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(ChartCurves, FewerThanTwoSamplesChangeNothing)
{
    chart.LastDrawnIndex = 7;
    for (int samples = 0; samples < 2; ++samples) {
        const QImage before = PicPaint->Image();
        live->DrawLineGrid(ChartView::ViewLoadDisp);
        EXPECT_EQ(PicPaint->Image(), before);
        EXPECT_EQ(chart.OldXVaule, 0.0f);
        EXPECT_EQ(chart.LastDrawnIndex, 7);
        addSample(100, 1);
    }
}

TEST_F(ChartCurves, LiveDrawingContinuesAtTheLastDrawnSample)
{
    addSample(0, 0);
    addSample(200, 2);
    addSample(400, 4);
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    EXPECT_EQ(chart.LastDrawnIndex, 2);

    // A call without new samples draws nothing.
    QImage before = PicPaint->Image();
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    EXPECT_EQ(PicPaint->Image(), before);
    EXPECT_EQ(chart.LastDrawnIndex, 2);

    // Wipe the picture behind the chart's back: the next call draws only
    // the segments after sample 2, starting exactly at it.
    PicPaint->Cls();
    addSample(600, 6);
    addSample(800, 8);
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    EXPECT_FALSE(curveNear(loadDisp(100, 1), Red, 2));
    EXPECT_FALSE(curveNear(loadDisp(300, 3), Red, 2));
    EXPECT_TRUE(curveNear(loadDisp(500, 5)));
    EXPECT_TRUE(curveNear(loadDisp(700, 7)));
    EXPECT_EQ(chart.LastDrawnIndex, 4);
}

TEST_F(ChartCurves, ChangedMaximumRedrawsFrameAndWholeCurve)
{
    addSample(0, 0);
    addSample(500, 5);
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    PicPaint->Line(3000, 100, 3000, 2000, 0x00FFFF); // a stray mark
    ASSERT_TRUE(hasColour(*PicPaint, 0x00FFFF));

    chart.XShowMax = 20;
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    EXPECT_FALSE(hasColour(*PicPaint, 0x00FFFF));
    // The whole curve at the new scale: 5 mm is now a quarter of the width.
    EXPECT_TRUE(curveNear({px(W() * 2.5 / 20), px(H() - H() * 0.25)}));
    EXPECT_TRUE(curveNear({px(W() * 4.5 / 20), px(H() - H() * 0.45)}));
    EXPECT_FALSE(curveNear(loadDisp(450, 4.5), Red, 2));
    EXPECT_EQ(chart.OldXVaule, 20.0f);
    EXPECT_EQ(chart.LastDrawnIndex, 1);
}

TEST_F(ChartCurves, PrintFrameStaysUnderTheCurveWhileMaximaAreUnchanged)
{
    addSample(0, 0);
    addSample(500, 5);
    live->DrawLineGrid(ChartView::ViewLoadDisp);

    // What a report does before copying the picture.
    live->DrawGrid(chart.XShowMax, chart.YShowMax, true);
    chart.LastDrawnIndex = 0;
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    EXPECT_EQ(PicPaint->pixel(600, 60), 0xFFFFFFu);
    EXPECT_TRUE(curveNear(loadDisp(250, 2.5)));

    // With changed maxima the frame check brings the screen colours back.
    live->DrawGrid(chart.XShowMax, chart.YShowMax, true);
    chart.YShowMax = 2000;
    chart.LastDrawnIndex = 0;
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    EXPECT_EQ(PicPaint->pixel(600, 60), chart.ChartBackColor);
}

TEST_F(ChartCurves, ResultsViewMovesTheIndexWithoutDrawing)
{
    addSample(0, 0);
    addSample(500, 5);
    addSample(900, 9);
    live->DrawLineGrid(ChartView::ViewResults);
    EXPECT_EQ(chart.LastDrawnIndex, 2);
    EXPECT_FALSE(hasColour(*PicPaint, Red));
    // The changed maxima still redrew the frame.
    EXPECT_TRUE(hasColour(*PicPaint, chart.GridLineColor));
    EXPECT_EQ(chart.OldXVaule, 10.0f);
}

TEST_F(ChartCurves, TimedTwinDrawsOncePerThreeTicks)
{
    addSample(0, 0);
    addSample(500, 5);
    chart.DrawTickCount = 2;
    live->DrawLineGridTimeCounter(ChartView::ViewLoadDisp);
    EXPECT_EQ(chart.DrawTickCount, 2);
    EXPECT_EQ(chart.LastDrawnIndex, 0);
    EXPECT_FALSE(hasColour(*PicPaint, Red));

    chart.advanceDrawTick();
    live->DrawLineGridTimeCounter(ChartView::ViewLoadDisp);
    EXPECT_EQ(chart.DrawTickCount, 0);
    EXPECT_EQ(chart.LastDrawnIndex, 1);
    EXPECT_TRUE(curveNear(loadDisp(250, 2.5)));

    // The counter is reset even when there is nothing to draw.
    store.SampleCount = 1;
    chart.DrawTickCount = 5;
    live->DrawLineGridTimeCounter(ChartView::ViewLoadDisp);
    EXPECT_EQ(chart.DrawTickCount, 0);
}

TEST_F(ChartCurves, TickCounterStartsAgainPastTwentyThousand)
{
    chart.DrawTickCount = 19999;
    chart.advanceDrawTick();
    EXPECT_EQ(chart.DrawTickCount, 20000);
    chart.advanceDrawTick();
    EXPECT_EQ(chart.DrawTickCount, 0);
}

TEST_F(ChartCurves, UncomputableSegmentsAreSkippedAndReportedOnce)
{
    specimen.SectionArea = 0;
    setAxes(20, 10, 50, 10);
    addSample(0, 0);
    addSample(500, 5);
    addSample(600, 6);
    live->DrawLineGrid(ChartView::ViewStressStrain);
    EXPECT_FALSE(hasColour(*PicPaint, Red));
    EXPECT_EQ(chart.LastDrawnIndex, 2);
    const QStringList texts = prompts.messageTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("DrawLineGrid(11)"))) << texts[0].toStdString();
    EXPECT_EQ(prompts.messages()[0].title, QStringLiteral("System Error Info"));
}

TEST_F(ChartCurves, DrawingRequestedWhileItsErrorBoxIsOpenWaits)
{
    specimen.SectionArea = 0;
    addSample(0, 0);
    addSample(500, 5);
    int nested = 0;
    prompts.setOnMessage([&](const platform::MessageRequest&) {
        // The box's event loop runs the receive path again.
        ++nested;
        chart.DrawTickCount = 3;
        live->DrawLineGridTimeCounter(ChartView::ViewStressStrain);
    });
    live->DrawLineGrid(ChartView::ViewStressStrain);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(prompts.messageTexts().size(), 1);
    EXPECT_EQ(chart.DrawTickCount, 3); // left for the next turn

    // Once the box is closed the timed drawing runs again.
    prompts.setOnMessage({});
    addSample(600, 6);
    live->DrawLineGridTimeCounter(ChartView::ViewStressStrain);
    EXPECT_EQ(chart.DrawTickCount, 0);
    EXPECT_EQ(prompts.messageTexts().size(), 2);
}

TEST_F(ChartCurves, SegmentFarOutsideIsCutKeepingItsSlope)
{
    addSample(0, 0);
    addSample(1e6, 10000); // a thousand widths right, a thousand heights up
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    // The line from (0, H) towards the far point crosses x = 100 px here.
    const double x0 = 0;
    const double y0 = H() / 15;
    const double x1 = W() * 1000 / 15;
    const double y1 = (H() - H() * 1000) / 15;
    const double y = y0 + (y1 - y0) * (100 - x0) / (x1 - x0);
    EXPECT_TRUE(colourNear(*PicPaint, 100, int(std::nearbyint(y)), Red, 1));
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(ChartCurves, NegativeExtensionFallsLeftOfTheBox)
{
    setAxes(10, 10, 1000, 10);
    addSample(0, 1, -5);
    addSample(500, 2, -1);
    live->DrawLineGrid(ChartView::ViewLoadExt);
    EXPECT_FALSE(hasColour(*PicPaint, Red));
    EXPECT_TRUE(prompts.messages().empty());
}

// Two stored tests: 100 samples rising to 495 N at 4.95 mm, then 50
// samples from 800 N falling at 0 to 4.9 mm.
class StoredOverlay : public ChartCurves {
protected:
    StoredOverlay()
    {
        for (int i = 0; i < 100; ++i) {
            addSample(i * 5.0, i * 0.05, 0, i * 0.1);
        }
        for (int i = 0; i < 50; ++i) {
            addSample(800 - i * 4.0, i * 0.1, 0, 2 + i * 0.1);
        }
        stored.ShowingStoredTests = true;
        stored.TestSampleEnd = {0, 100, 150};
    }
};

TEST_F(StoredOverlay, EachTestInItsColourWithoutJoin)
{
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    EXPECT_TRUE(curveNear(loadDisp(250, 2.5), Magenta));
    EXPECT_TRUE(curveNear(loadDisp(700, 2.5), Blue));
    // Nothing joins sample 99 (495 N, 4.95 mm) to sample 100 (800 N, 0).
    const QPoint join = loadDisp((495 + 800) / 2.0, 4.95 / 2);
    EXPECT_FALSE(curveNear(join, Magenta, 3));
    EXPECT_FALSE(curveNear(join, Blue, 3));
    EXPECT_FALSE(hasColour(*PicPaint, chart.CurveColor));
    // The overlay leaves the index where the frame check put it.
    EXPECT_EQ(chart.LastDrawnIndex, 0);
}

TEST_F(StoredOverlay, LegendLinesAndLabelsAtTheUpperRight)
{
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    // Legend of test k from (W - 1800, 200 k) to (W - 1000, 200 k).
    EXPECT_EQ(PicPaint->pixel(px(W() - 1800), px(200)), Magenta);
    EXPECT_EQ(PicPaint->pixel(px(W() - 1100), px(200)), Magenta);
    EXPECT_NE(PicPaint->pixel(px(W() - 1000) + 1, px(200)), Magenta);
    EXPECT_EQ(PicPaint->pixel(px(W() - 1400), px(400)), Blue);
    // Labels 100 twips right of the line and 100 above it.
    EXPECT_TRUE(textAt(*PicPaint, px(W() - 900), px(100), QStringLiteral("No.:1")));
    EXPECT_TRUE(textAt(*PicPaint, px(W() - 900), px(300), QStringLiteral("No.:2")));
}

TEST_F(StoredOverlay, DisplacementTimeMarksTheMiddleSampleOfEachTest)
{
    setAxes(10, 10, 10, 10); // 10 s by 10 mm
    const auto centre = [&](int sample) {
        const device::SampleRecord& s = store.Samples[std::size_t(sample)];
        return QPoint(px(W() * s.Time / 10), px(H() - H() * s.Displacement / 10));
    };
    // Middle samples: 50 (49.5 to even) and 124 (99 + 25).
    live->DrawLineGrid(ChartView::ViewDispTime);
    EXPECT_TRUE(curveNear(centre(50) - QPoint(1, 0), Cyan)) << "entry 3";
    EXPECT_TRUE(curveNear(centre(124) - QPoint(1, 0), Green)) << "entry 4";
    EXPECT_TRUE(textAt(*PicPaint, centre(50).x(), centre(50).y(), QStringLiteral("No.:1")));

    // The timed twin colours them by the test's own entry.
    chart.OldXVaule = 0;
    chart.DrawTickCount = 3;
    live->DrawLineGridTimeCounter(ChartView::ViewDispTime);
    EXPECT_FALSE(hasColour(*PicPaint, Cyan));
    EXPECT_FALSE(hasColour(*PicPaint, Green));
    EXPECT_TRUE(curveNear(centre(50) - QPoint(1, 0), Magenta));
    EXPECT_TRUE(curveNear(centre(124) - QPoint(1, 0), Blue));
}

TEST_F(StoredOverlay, SamplesBeyondTheListedTestsAreNotDrawn)
{
    stored.TestSampleEnd = {0, 100};
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    EXPECT_TRUE(curveNear(loadDisp(250, 2.5), Magenta));
    EXPECT_FALSE(hasColour(*PicPaint, Blue));
    EXPECT_TRUE(prompts.messages().empty());

    stored.TestSampleEnd.clear();
    chart.OldXVaule = 0;
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    EXPECT_FALSE(hasColour(*PicPaint, Magenta));
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(StoredOverlay, ResultsViewDrawsNothing)
{
    live->DrawLineGrid(ChartView::ViewResults);
    EXPECT_FALSE(hasColour(*PicPaint, Magenta));
    EXPECT_FALSE(hasColour(*PicPaint, Blue));
}

TEST(CurveColorTable, InitColorFillsTheFixedTable)
{
    mainwindow::ChartState chart;
    chart.CurveColorTable.fill(0x123456);
    mainwindow::InitColor(chart);
    const OleColor first[] = {0,        0xFF00FF, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0080FF,
                              0x0000FF, 0xC0C0FF, 0xC0E0FF, 0xC0FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFC0C0,
                              0xFFC0FF, 0x800080, 0x800000, 0x008000, 0x008080, 0x004080};
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(chart.CurveColorTable[std::size_t(k)], first[k]) << "entry " << k;
    }
    for (int k = 20; k < mainwindow::CurveColorCount; ++k) {
        const bool maroon = (k <= 50) || (k >= 61 && k <= 70);
        EXPECT_EQ(chart.CurveColorTable[std::size_t(k)], maroon ? 0x000080u : 0u) << "entry " << k;
    }
}

TEST(ChartColors, ReadFromTheSettingsStoreWithDefaults)
{
    test::TempFolder folder;
    platform::SettingsStore settings(folder.file(QStringLiteral("s.ini")));
    mainwindow::ChartState chart;
    chart.CurveColor = 1;
    chart.ChartBackColor = 2;
    chart.GridLineColor = 3;
    chart.ChartTextColor = 4;
    mainwindow::loadChartColors(chart, settings);
    EXPECT_EQ(chart.CurveColor, 65280u);
    EXPECT_EQ(chart.ChartBackColor, 0x808000u);
    EXPECT_EQ(chart.GridLineColor, 0xFFC0C0u);
    EXPECT_EQ(chart.ChartTextColor, 0u);

    settings.write(QStringLiteral("ManageColor"), QStringLiteral("BakWinColor"), QStringLiteral("255.6"));
    settings.write(QStringLiteral("ManageColor"), QStringLiteral("GridColor"), QStringLiteral("1e30"));
    settings.write(QStringLiteral("ManageColor"), QStringLiteral("FrontShapColor"), QStringLiteral("junk"));
    mainwindow::loadChartColors(chart, settings);
    EXPECT_EQ(chart.ChartBackColor, 256u);
    EXPECT_EQ(chart.GridLineColor, 0xFFC0C0u); // beyond a colour: kept
    EXPECT_EQ(chart.ChartTextColor, 0u);
}

} // namespace
