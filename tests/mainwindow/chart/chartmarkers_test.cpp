// The average markers and the cross-hair cursor on a plot area of known size
// (15000 x 7500 twips, 1000 x 500 pixels), offscreen, from known samples.

#include "core/appstate.h"
#include "device/devicestate.h"
#include "mainwindow/chart/averagemarkers.h"
#include "mainwindow/chart/chartcursor.h"
#include "mainwindow/chart/charthost.h"
#include "mainwindow/chart/chartoverlay.h"
#include "mainwindow/chart/chartstate.h"
#include "mainwindow/chart/chartsurface.h"
#include "platform/prompts.h"
#include "platform/screenunits.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace strevant;
using namespace strevant::mainwindow;

namespace {

constexpr double W = 15000; // PicPaint.Width, twips
constexpr double H = 7500;

class ChartToolsTest : public ::testing::Test {
protected:
    ChartToolsTest()
    {
        parent.resize(1200, 700);
        picPaint->move(0, 0, W, H);
        chart.XShowMax = 20;
        chart.YShowMax = 400;
        units.ForceUnitFactor = 1;
        units.LengthUnitFactor = 1;
    }

    // Samples(0) unused, Samples(1) the origin; then n records i = 2 .. n + 1
    // with Time i - 1 s, Displacement 2 (i - 1) mm and Force 10 (i - 1) N.
    void fill(int n)
    {
        store.Samples.assign(std::size_t(n + 2) + 100, {});
        for (int i = 2; i < n + 2; ++i) {
            store.Samples[std::size_t(i)] = {10.0 * (i - 1), 2.0 * (i - 1), 0, double(i - 1)};
        }
        store.SampleCount = n + 2;
    }

    // Drags bar k by dx twips with the mouse handlers.
    void drag(int k, double dx)
    {
        markers.LinePoint_MouseDown(k);
        markers.LinePoint_MouseMove(k, dx);
        markers.LinePoint_MouseUp(k);
    }

    QWidget parent;
    ChartSurface* picPaint = new ChartSurface(ChartSurface::Border::FixedSingle, &parent);
    QPushButton* cmdAverage = new QPushButton(&parent);
    QLineEdit* txtVal = new QLineEdit(QStringLiteral("0"), &parent);
    QLabel* labXPos = new QLabel(QStringLiteral("0"), &parent);
    QLabel* labYPos = new QLabel(QStringLiteral("0"), &parent);
    device::SampleStore store;
    ChartState chart;
    ChartHostStandIn host;
    core::UnitState units;
    core::AlarmState alarm;
    platform::ScriptedPrompts prompts;
    AverageMarkers markers{MarkerBindings{store, chart, host, units, alarm, prompts}, *picPaint, *cmdAverage,
                           *txtVal};
    ChartCursor cursor{CursorBindings{store, chart, host, units, alarm, prompts}, *picPaint, *labXPos, *labYPos};
};

} // namespace

// ---------------------------------------------------------------------------
// Average markers

TEST_F(ChartToolsTest, MarkersStartHiddenAtTheirPlacesWithTheWholeRange)
{
    EXPECT_FALSE(markers.LinePoint(0).isVisibleTo(&parent));
    EXPECT_FALSE(markers.LabPoint(1).isVisibleTo(&parent));
    EXPECT_EQ(markers.Left(0), 0);
    EXPECT_EQ(markers.Left(1), AverageMarkers::SecondBarLeft);
    EXPECT_EQ(markers.LabPoint(0).text(), QStringLiteral("0.0%"));
    EXPECT_EQ(markers.LabPoint(1).text(), QStringLiteral("100.0%"));
    const QPoint origin = innerOrigin(*picPaint);
    EXPECT_EQ(markers.LinePoint(1).geometry(), QRect(origin.x() + 368, origin.y(), 1, 500));

    markers.ShowAverage(true);
    EXPECT_TRUE(markers.LinePoint(0).isVisibleTo(&parent));
    EXPECT_TRUE(markers.LabPoint(1).isVisibleTo(&parent));
    EXPECT_TRUE(cmdAverage->isEnabled());
    txtVal->setText(QStringLiteral("12.000"));
    markers.ShowAverage(false);
    EXPECT_FALSE(markers.LinePoint(1).isVisibleTo(&parent));
    EXPECT_FALSE(cmdAverage->isEnabled());
    EXPECT_EQ(txtVal->text(), QStringLiteral("12.000"));
}

TEST_F(ChartToolsTest, PercentageOfTheLastSampleByView)
{
    fill(10); // last: Time 10 s, Displacement 20 mm
    const struct {
        qint16 view;
        float left;
        float lengthUnit;
        const char* text;
    } cases[] = {
        {0, 3750, 1, "50.0%"},  // X value 5 s of 10 s
        {2, 3750, 1, "50.0%"},  // the labels of view 2 use the time
        {1, 3750, 1, "25.0%"},  // 5 mm of 20 mm
        {3, 3750, 1, "25.0%"},
        {4, 3750, 1, "25.0%"},
        {1, 3750, 10, "100.0%"}, // 5 cm is beyond the last 20 mm: capped
        {1, 375, 10, "25.0%"},  // 0.5 cm = 5 mm
        {5, 3750, 1, "0.0%"},   // the results list has no chart
        {0, 14950, 1, "100.0%"},
        {0, 0, 1, "0.0%"},
        {0, 1234, 1, "16.5%"},  // 16.453...
    };
    for (const auto& c : cases) {
        host.tab = c.view;
        units.LengthUnitFactor = c.lengthUnit;
        EXPECT_EQ(markers.SetLabVal(c.left), QString::fromLatin1(c.text)) << c.view << " " << c.left;
    }
    // Undefined percentages show 0.
    host.tab = 0;
    chart.XShowMax = 0;
    EXPECT_EQ(markers.SetLabVal(3750), QStringLiteral("0.0%"));
    chart.XShowMax = 20;
    store.Samples[11].Time = 0;
    EXPECT_EQ(markers.SetLabVal(3750), QStringLiteral("0.0%"));
    // Without samples the label is empty.
    store.SampleCount = 0;
    EXPECT_EQ(markers.SetLabVal(3750), QString());
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ChartToolsTest, TheMeanTakesTheSamplesStrictlyBetweenTheMarkers)
{
    fill(10); // forces 10 .. 100 N at 1 .. 10 s and 2 .. 20 mm
    // The whole range on view 0: time 0 (origin and unused record) and the
    // last sample are left out: forces 10 .. 90.
    host.tab = 0;
    EXPECT_FLOAT_EQ(markers.GetAverPower(), 50.0f);

    // Marker 0 to 25 % (2.5 s, 5 mm), marker 1 stays at 100 %.
    markers.LinePoint_MouseDown(0);
    markers.LinePoint_MouseMove(0, 1875); // X value 2.5 s of 10 s
    markers.LinePoint_MouseUp(0);
    EXPECT_EQ(markers.LabPoint(0).text(), QStringLiteral("25.0%"));
    EXPECT_FLOAT_EQ(markers.GetAverPower(), 60.0f); // 3 .. 9 s: forces 30 .. 90
    // View 2 selects by displacement: 5 mm < d < 20 mm is 6 .. 18 mm, forces
    // 30 .. 90 as well; view 1 the same.
    host.tab = 2;
    EXPECT_FLOAT_EQ(markers.GetAverPower(), 60.0f);

    // Crossed bars give the same window.
    drag(1, -14000); // to the left edge: 0.0 %
    drag(0, 10000);  // far right: capped, 100.0 %
    EXPECT_EQ(markers.LabPoint(1).text(), QStringLiteral("0.0%"));
    EXPECT_EQ(markers.LabPoint(0).text(), QStringLiteral("100.0%"));
    host.tab = 0;
    EXPECT_FLOAT_EQ(markers.GetAverPower(), 50.0f);

    // Both markers on the same percentage: nothing between, the mean is 0.
    drag(1, 14950);
    EXPECT_EQ(markers.LabPoint(1).text(), QStringLiteral("100.0%"));
    EXPECT_FLOAT_EQ(markers.GetAverPower(), 0.0f);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ChartToolsTest, TheMeanUsesThePercentageAsShownWithOneDecimal)
{
    fill(1000); // last time 1000 s
    host.tab = 0;
    chart.XShowMax = 1000;
    // Two places within the same 0.1 % step: 50.04 % and 50.01 % both show
    // "50.0%".
    markers.LinePoint_MouseDown(0);
    markers.LinePoint_MouseMove(0, 7500 + 6);
    markers.LinePoint_MouseUp(0);
    const QString first = markers.LabPoint(0).text();
    const float mean = markers.GetAverPower();
    markers.LinePoint_MouseDown(0);
    markers.LinePoint_MouseMove(0, -4.5);
    markers.LinePoint_MouseUp(0);
    EXPECT_EQ(markers.LabPoint(0).text(), first);
    EXPECT_EQ(first, QStringLiteral("50.0%"));
    EXPECT_FLOAT_EQ(markers.GetAverPower(), mean);
    EXPECT_DOUBLE_EQ(markers.percent(0), 50.0);
}

TEST_F(ChartToolsTest, BarsStopAtTheEdgesAndIgnoreTheMouseWhileTheAlarmCentreStandsIn)
{
    fill(10);
    markers.LinePoint_MouseDown(1);
    EXPECT_TRUE(markers.MarkerDragging());
    markers.LinePoint_MouseMove(1, 20000);
    EXPECT_EQ(markers.Left(1), W - AverageMarkers::RightMargin);
    EXPECT_EQ(markers.LabPoint(1).text(), QStringLiteral("100.0%"));
    const QPoint origin = innerOrigin(*picPaint);
    EXPECT_EQ(markers.LabPoint(1).x(), origin.x() + 997);
    markers.LinePoint_MouseMove(1, -30000);
    EXPECT_EQ(markers.Left(1), 0);
    EXPECT_EQ(markers.LabPoint(1).text(), QStringLiteral("0.0%"));
    markers.LinePoint_MouseUp(1);
    EXPECT_FALSE(markers.MarkerDragging());
    // Not dragging: moves do nothing.
    markers.LinePoint_MouseMove(1, 300);
    EXPECT_EQ(markers.Left(1), 0);

    alarm.frmAlarmFlag = 1;
    markers.LinePoint_MouseDown(0);
    EXPECT_FALSE(markers.MarkerDragging());
    alarm.frmAlarmFlag = 0;
    markers.LinePoint_MouseDown(0);
    alarm.frmAlarmFlag = 1;
    markers.LinePoint_MouseMove(0, 3000);
    markers.LinePoint_MouseUp(0);
    EXPECT_EQ(markers.Left(0), 0);
    EXPECT_TRUE(markers.MarkerDragging());

    // Without samples a dragged label is empty and counts as 0 %.
    alarm.frmAlarmFlag = 0;
    store.SampleCount = 0;
    markers.LinePoint_MouseMove(0, 3000);
    EXPECT_EQ(markers.LabPoint(0).text(), QString());
    EXPECT_EQ(markers.percent(0), 0);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ChartToolsTest, TheMouseDragsABarByItsOffset)
{
    fill(10);
    QWidget& bar = markers.LinePoint(0);
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF at(x, 5);
        QMouseEvent e(type, at, bar.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&bar, &e);
    };
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    send(QEvent::MouseMove, 250, Qt::LeftButton); // 3750 twips
    send(QEvent::MouseButtonRelease, 250, Qt::NoButton);
    EXPECT_EQ(markers.Left(0), 3750);
    EXPECT_EQ(markers.LabPoint(0).text(), QStringLiteral("50.0%"));
    EXPECT_EQ(bar.x(), innerOrigin(*picPaint).x() + 250);
}

TEST_F(ChartToolsTest, TheAverageButtonShowsTheMeanInTheDisplayUnit)
{
    cmdAverage->click();
    markers.cmdAverage_Click();
    EXPECT_EQ(txtVal->text(), QStringLiteral("0.000")); // no samples
    fill(10);
    units.ForceUnitFactor = 9.8065f;
    markers.cmdAverage_Click();
    EXPECT_EQ(txtVal->text(), QStringLiteral("5.099")); // 50 N in kgf
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ChartToolsTest, AResizeLaysTheBarsOutFullHeightWithTheirLabelsAtMidHeight)
{
    drag(0, 0);
    markers.LinePoint_MouseDown(0);
    markers.LinePoint_MouseMove(0, 1500);
    markers.LinePoint_MouseUp(0);
    picPaint->move(0, 0, 12000, 9000);
    const QPoint origin = innerOrigin(*picPaint);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(markers.LinePoint(k).height(), 600) << k;
        EXPECT_EQ(markers.LinePoint(k).y(), origin.y());
        EXPECT_EQ(markers.LabPoint(k).y(), origin.y() + 300) << k;
    }
    EXPECT_EQ(markers.LinePoint(0).x(), origin.x() + 100);
    EXPECT_EQ(markers.LabPoint(0).x(), origin.x() + 100);
    EXPECT_EQ(markers.LabPoint(0).text(), QString()); // no samples when dragged
}

TEST_F(ChartToolsTest, ShownBarsStandAtTheXOfTheirLabelsAfterShowingResizingAndViewChanges)
{
    // A run ending at 19.2 s and 4.8 mm; the axis reaches further (20 s).
    store.Samples.assign(300, {});
    for (int i = 0; i <= 192; ++i) {
        store.Samples[std::size_t(i)] = {5.0 * i, 0.025 * i, 0, 0.1 * i};
    }
    store.SampleCount = 193;
    host.tab = ViewLoadTime;
    txtVal->setText(QStringLiteral("12.345"));

    const auto expectAtLabels = [&](double width, const char* when) {
        SCOPED_TRACE(when);
        const QPoint origin = innerOrigin(*picPaint);
        for (int k = 0; k < 2; ++k) {
            const double left = markers.percent(k) / 100.0 * 19.2 * width / double(chart.XShowMax);
            EXPECT_NEAR(markers.Left(k), left, 1e-6) << k;
            EXPECT_EQ(markers.LinePoint(k).x(), origin.x() + platform::twipsToPixels(markers.Left(k))) << k;
            EXPECT_EQ(markers.LabPoint(k).x(), markers.LinePoint(k).x()) << k;
            // Reading the bar's place back gives the label's text.
            EXPECT_EQ(markers.SetLabVal(float(markers.Left(k))), markers.LabPoint(k).text()) << k;
        }
    };

    // The bar of "100.0%" stands at the run's end, not at the old place.
    markers.ShowAverage(true);
    EXPECT_EQ(markers.LabPoint(1).text(), QStringLiteral("100.0%"));
    EXPECT_NEAR(markers.Left(1), 14400, 1e-6);
    expectAtLabels(W, "shown");

    // Dragged to a quarter of the run.
    markers.LinePoint_MouseDown(0);
    markers.LinePoint_MouseMove(0, 3600);
    markers.LinePoint_MouseUp(0);
    EXPECT_EQ(markers.LabPoint(0).text(), QStringLiteral("25.0%"));

    // Another axis and size: the bars follow, labels and mean stay.
    chart.XShowMax = 40;
    picPaint->move(0, 0, 12000, 6000);
    expectAtLabels(12000, "resized");
    EXPECT_EQ(markers.LabPoint(0).text(), QStringLiteral("25.0%"));
    EXPECT_EQ(markers.LabPoint(1).text(), QStringLiteral("100.0%"));
    EXPECT_EQ(markers.percent(0), 25.0);
    EXPECT_EQ(txtVal->text(), QStringLiteral("12.345"));

    // The displacement view: the reference is the last displacement (4.8 mm).
    chart.XShowMax = 6;
    host.tab = ViewLoadDisp;
    markers.PicPaint_Resize();
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(markers.SetLabVal(float(markers.Left(k))), markers.LabPoint(k).text()) << k;
    }
    EXPECT_TRUE(prompts.calls().empty());
}

// ---------------------------------------------------------------------------
// Cross-hair cursor

TEST_F(ChartToolsTest, TheCurveValueIsThatOfTheFirstSampleAtOrBeyondThePointer)
{
    fill(10); // displacement 2 .. 20 mm, time 1 .. 10 s, force 10 .. 100 N
    const struct {
        qint16 view;
        float X;
        float forceUnit;
        float lengthUnit;
        float value;
    } cases[] = {
        {1, 3000, 1, 1, 20},     // x = 4 mm: the sample at 4 mm
        {1, 3100, 1, 1, 30},     // x = 4.13 mm: the next one, no interpolation
        {1, 3000, 9.8065f, 1, float(20 / 9.8065)},
        {1, 300, 1, 10, 20},     // x = 0.4 cm = 4 mm
        {1, 1600, 1, 10, 0},     // x = 2.13 cm, beyond the largest displacement
        {1, 0, 1, 1, 0},         // x = 0: the unused record, load 0
        {2, 3000, 1, 1, 8},      // x = 4 s: displacement 8 mm
        {2, 3000, 1, 10, 0.8f},  // in cm
        {0, 3000, 1, 1, 0},
        {3, 3000, 1, 1, 0},
    };
    for (const auto& c : cases) {
        host.tab = c.view;
        units.ForceUnitFactor = c.forceUnit;
        units.LengthUnitFactor = c.lengthUnit;
        EXPECT_FLOAT_EQ(cursor.GetLabVal(c.X), c.value) << c.view << " " << c.X;
    }
    store.SampleCount = 0;
    host.tab = 1;
    EXPECT_EQ(cursor.GetLabVal(3000), 0.0f);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ChartToolsTest, AButtonShowsTheCrossHairAndOnLoadDisplacementTheCurveReadOut)
{
    fill(10);
    host.tab = 1;
    cursor.PicPaint_MouseDown(3000, 1875); // x = 4 mm, y = 300
    EXPECT_TRUE(cursor.lineXControl().isVisibleTo(&parent));
    EXPECT_TRUE(cursor.lineYControl().isVisibleTo(&parent));
    EXPECT_EQ(cursor.lineX().X1, 3000);
    EXPECT_EQ(cursor.lineX().Y2, H);
    EXPECT_EQ(cursor.lineY().X2, W);
    EXPECT_EQ(cursor.lineY().Y1, 1875);
    const QPoint origin = innerOrigin(*picPaint);
    EXPECT_EQ(cursor.lineXControl().geometry(), QRect(origin.x() + 200, origin.y(), 1, 500));
    EXPECT_EQ(cursor.lineYControl().geometry(), QRect(origin.x(), origin.y() + 125, 1000, 1));
    EXPECT_EQ(labXPos->text(), QStringLiteral("4.00"));
    EXPECT_EQ(labYPos->text(), QStringLiteral("300.00"));
    for (int k = 2; k <= 4; ++k) {
        EXPECT_TRUE(cursor.LabPoint(k).isVisibleTo(&parent)) << k;
    }
    EXPECT_EQ(cursor.LabPoint(2).text(), QStringLiteral("Y: 20.00"));
    EXPECT_EQ(cursor.LabPoint(3).text(), QStringLiteral("X: 4.00"));
    EXPECT_EQ(cursor.LabPoint(4).text(), QStringLiteral("K: 5.00"));

    // Moves drag the hairs and the labels, whose visibility stays.
    cursor.PicPaint_MouseMove(6000, 3750);
    EXPECT_EQ(cursor.lineX().X1, 6000);
    EXPECT_EQ(cursor.lineX().Y1, 0);
    EXPECT_EQ(cursor.lineY().Y2, 3750);
    EXPECT_EQ(cursor.LabPoint(2).text(), QStringLiteral("Y: 40.00"));
    EXPECT_EQ(cursor.LabPoint(4).text(), QStringLiteral("K: 5.00"));
    for (int k = 2; k <= 4; ++k) {
        EXPECT_EQ(cursor.LabPoint(k).pos(),
                  origin + QPoint(400, platform::twipsToPixels(ChartCursor::LabelTops[std::size_t(k - 2)])))
            << k;
    }
    EXPECT_EQ(labXPos->text(), QStringLiteral("8.00"));
    EXPECT_EQ(labYPos->text(), QStringLiteral("200.00"));
    // On the left edge the slope keeps its text.
    cursor.PicPaint_MouseMove(0, 3750);
    EXPECT_EQ(cursor.LabPoint(3).text(), QStringLiteral("X: 0.00"));
    EXPECT_EQ(cursor.LabPoint(4).text(), QStringLiteral("K: 5.00"));

    cursor.PicPaint_MouseUp();
    EXPECT_FALSE(cursor.lineXControl().isVisibleTo(&parent));
    EXPECT_FALSE(cursor.LabPoint(3).isVisibleTo(&parent));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ChartToolsTest, TheCurveReadOutStaysHiddenOffTheCurveAndOnOtherViews)
{
    fill(10);
    chart.XShowMax = 40;
    const struct {
        qint16 view;
        double X;
    } cases[] = {{1, 14000}, {0, 3000}, {2, 3000}, {1, 0}};
    for (const auto& c : cases) {
        host.tab = c.view;
        cursor.PicPaint_MouseDown(c.X, 100);
        EXPECT_TRUE(cursor.lineXControl().isVisibleTo(&parent));
        EXPECT_FALSE(cursor.LabPoint(2).isVisibleTo(&parent)) << c.view << " " << c.X;
        cursor.PicPaint_MouseUp();
    }
}

TEST_F(ChartToolsTest, WhileTheAlarmCentreStandsInOnlyTheButtonUpActs)
{
    fill(10);
    host.tab = 1;
    cursor.PicPaint_MouseDown(3000, 100);
    alarm.frmAlarmFlag = 1;
    cursor.PicPaint_MouseMove(6000, 200);
    cursor.PicPaint_MouseDown(9000, 300);
    EXPECT_EQ(cursor.lineX().X1, 3000);
    EXPECT_EQ(labXPos->text(), QStringLiteral("4.00"));
    cursor.PicPaint_MouseUp();
    EXPECT_FALSE(cursor.lineXControl().isVisibleTo(&parent));
    EXPECT_FALSE(cursor.LabPoint(2).isVisibleTo(&parent));
}

TEST_F(ChartToolsTest, PointerEventsOfThePlotAreaDriveTheCursor)
{
    fill(10);
    host.tab = 1;
    const QPoint origin = innerOrigin(*picPaint);
    const auto send = [&](QEvent::Type type, QPoint inner, Qt::MouseButtons buttons) {
        const QPointF at(origin + inner);
        QMouseEvent e(type, at, picPaint->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(picPaint, &e);
    };
    send(QEvent::MouseMove, {100, 250}, Qt::NoButton); // no button: read-outs only
    EXPECT_EQ(labXPos->text(), QStringLiteral("2.00"));
    EXPECT_EQ(labYPos->text(), QStringLiteral("200.00"));
    EXPECT_FALSE(cursor.lineXControl().isVisibleTo(&parent));
    send(QEvent::MouseButtonPress, {200, 125}, Qt::LeftButton);
    EXPECT_TRUE(cursor.lineXControl().isVisibleTo(&parent));
    EXPECT_EQ(cursor.LabPoint(2).text(), QStringLiteral("Y: 20.00"));
    send(QEvent::MouseButtonRelease, {200, 125}, Qt::NoButton);
    EXPECT_FALSE(cursor.lineXControl().isVisibleTo(&parent));
}
