// Axis fitting, nice-number rounding, axis texts and the sample mapping.
#include "mainwindow/chart/chartmath.h"

#include "device/devicestate.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace strevant::mainwindow;
using strevant::device::SampleRecord;
using strevant::device::SampleStore;

// One row of the worked table: the maximum passed in, the rounded maximum expected and the
// division count expected. In each row the step is the maximum over the count, e.g. 2200 / 11 =
// 200 and 0.05 -> 1.0 / 200 = 0.005.
struct Rounding {
    float x;
    float result;
    qint16 divisions;
};

// The worked values of the axis rounding.
const Rounding WorkedRoundings[] = {
    {0.0f, 0.0f, 0},       {0.05f, 1.0f, 200},     {0.1f, 1.0f, 100},    {0.15f, 0.16f, 16},
    {0.2f, 0.21f, 21},     {0.3f, 0.32f, 16},      {0.5f, 0.52f, 26},    {0.55f, 0.6f, 12},
    {1.0f, 1.0f, 20},      {1.2f, 2.0f, 20},       {2.2f, 3.0f, 15},     {5.556f, 6.0f, 12},
    {10.0f, 10.0f, 10},    {17.0f, 18.0f, 9},      {123.4f, 130.0f, 13}, {2055.6f, 2200.0f, 11},
    {3700.0f, 4000.0f, 8}, {15000.0f, 16000.0f, 8}, {0.01f, 1.0f, 1000},  {1000.0f, 1000.0f, 10},
    // Rounding a rounded value again.
    {130.0f, 130.0f, 13},  {3.0f, 3.0f, 6},        {0.16f, 0.17f, 17},
};

// Every row is checked against both the X and the Y function, so the two must agree on every row.
TEST(AxisRounding, WorkedValuesGiveTheirMaximumAndDivisions)
{
    for (const Rounding& r : WorkedRoundings) {
        // The counters start at -1, a value no row expects, so a call that leaves its counter
        // unwritten fails the division check.
        qint16 xCount = -1;
        qint16 yCount = -1;
        EXPECT_EQ(QovDataTransXX(r.x, xCount), r.result) << "x = " << r.x;
        EXPECT_EQ(xCount, r.divisions) << "x = " << r.x;
        // The Y twin follows the same rule into its own counter.
        EXPECT_EQ(QovDataTransYY(r.x, yCount), r.result) << "x = " << r.x;
        EXPECT_EQ(yCount, r.divisions) << "x = " << r.x;
    }
}

// QovCeil rounds up to a whole number, with 0 staying 0. Qovlog10x gives the floor of the decimal
// exponent: 10^2 <= 123.4 < 10^3 gives 2, and 0.01 <= 0.05 < 0.1 gives -2. A zero input yields 1,
// not a huge negative number.
TEST(AxisRounding, CeilingAndDecimalExponent)
{
    EXPECT_EQ(QovCeil(3.0f), 3);
    EXPECT_EQ(QovCeil(3.01f), 4);
    EXPECT_EQ(QovCeil(0.0f), 0);
    EXPECT_EQ(QovCeil(0.001f), 1);
    EXPECT_EQ(Qovlog10x(0.0f), 1);
    EXPECT_EQ(Qovlog10x(123.4f), 2);
    EXPECT_EQ(Qovlog10x(0.05f), -2);
    EXPECT_EQ(Qovlog10x(9.99f), 0);
}

// Only the division count is 16 bits wide; the maximum is a float. So 41000 rounds to 45000 in 9
// steps of 5000, and 196133 rounds to 200000 in 10 steps of 20000.
TEST(AxisRounding, ForceAxesBeyondSixteenBitsStillRound)
{
    // A 100 kN load cell with a running test doubles the axis past 32767 N.
    qint16 count = 0;
    EXPECT_EQ(QovDataTransYY(41000.0f, count), 45000.0f);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(QovDataTransYY(196133.0f, count), 200000.0f);
    EXPECT_EQ(count, 10);
}

TEST(AxisRounding, TinyNegativeAndUndefinedValues)
{
    qint16 count = 0;
    // Below 0.0003 the division count would pass 32767: it is held there.
    EXPECT_EQ(QovDataTransXX(0.0001f, count), 1.0f);
    EXPECT_EQ(count, 32767);
    // Negative and undefined maxima round to 0 with 0 divisions.
    EXPECT_EQ(QovDataTransXX(-5.0f, count), 0.0f);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(QovDataTransXX(std::numeric_limits<float>::quiet_NaN(), count), 0.0f);
    EXPECT_EQ(count, 0);
}

// The unit factors of 1 mean newtons and millimetres. The section area is 20 mm2 and the gauge
// length 50 mm, so 1000 N is 50 N/mm2 and 5 mm is 10 % strain in the tests below.
ChartData newtonsAndMillimetres()
{
    ChartData d;
    d.ForceUnitFactor = 1;
    d.LengthUnitFactor = 1;
    d.SectionArea = 20;
    d.GaugeLength = 50;
    return d;
}

// Y grows because 1850 is past 0.9 x 2000 = 1800, and it doubles to 4000 in 8 steps. X holds 8.5,
// which is under 9, so it stays. The forced refit later gives 1850 / 0.9 = 2055.6 -> 2200 in 11
// steps, and 8.5 / 0.9 = 9.4 -> 10.
TEST(ChkCYValue, GrowsAnAxisOnlyPastNineTenthsWhileRunning)
{
    // Force unit N, view 1, test running, axes 2000 N by 10 mm.
    ChartData d = newtonsAndMillimetres();
    d.TestRunning = true;
    d.MaxForce = 1850;
    d.MaxDisplacement = 8.5;
    // The fields go in the order XShowMax, YShowMax, XDivisionCount, YDivisionCount.
    ChartAxes axes{10, 2000, 10, 10};
    ChkCYValue(ViewLoadDisp, false, d, axes);
    EXPECT_EQ(axes.YShowMax, 4000.0f);
    EXPECT_EQ(axes.YDivisionCount, 8);
    EXPECT_EQ(axes.XShowMax, 10.0f);
    EXPECT_EQ(axes.XDivisionCount, 10);

    // After the run a forced refit fits both axes at nine tenths.
    d.TestRunning = false;
    ChkCYValue(ViewLoadDisp, true, d, axes);
    EXPECT_EQ(axes.YShowMax, 2200.0f);
    EXPECT_EQ(axes.YDivisionCount, 11);
    EXPECT_EQ(axes.XShowMax, 10.0f);
    EXPECT_EQ(axes.XDivisionCount, 10);
}

// Neither the running flag nor a forced refit is set, and 1800 sits exactly on 0.9 x 2000, so the
// axis stays. Growth needs data strictly past nine tenths.
TEST(ChkCYValue, DataExactlyAtNineTenthsKeepTheAxis)
{
    ChartData d = newtonsAndMillimetres();
    d.MaxForce = 1800;
    d.MaxTime = 1;
    ChartAxes axes{10, 2000, 10, 10};
    ChkCYValue(ViewLoadTime, false, d, axes);
    EXPECT_EQ(axes.YShowMax, 2000.0f);
    EXPECT_EQ(axes.YDivisionCount, 10);
    EXPECT_EQ(axes.XShowMax, 10.0f);
}

TEST(ChkCYValue, ForcedRefitShrinksBothAxesOfTheDisplacementTimeView)
{
    ChartData d = newtonsAndMillimetres();
    d.MaxForce = 100;
    d.MaxDisplacement = 50;
    d.MaxTime = 8;
    ChartAxes axes{400, 300, 8, 6};
    ChkCYValue(ViewDispTime, true, d, axes);
    EXPECT_EQ(axes.YShowMax, 60.0f); // 50 / 0.9 = 55.6
    EXPECT_EQ(axes.YDivisionCount, 12);
    EXPECT_EQ(axes.XShowMax, 9.0f); // 8 / 0.9 = 8.9
    EXPECT_EQ(axes.XDivisionCount, 9);
}

// The refit runs without being forced, and it sets each axis to twice its data: 50 N/mm2 -> 100
// and 10 % -> 20.
TEST(ChkCYValue, StressStrainRefitsOnEveryCallEvenWhileRunning)
{
    ChartData d = newtonsAndMillimetres();
    d.TestRunning = true;
    d.MaxForce = 1000; // 50 N/mm2 on 20 mm2
    d.MaxDisplacement = 5; // 10 % of 50 mm
    ChartAxes axes{500, 900, 10, 9};
    ChkCYValue(ViewStressStrain, false, d, axes);
    EXPECT_EQ(axes.YShowMax, 100.0f); // twice 50
    EXPECT_EQ(axes.XShowMax, 20.0f);  // twice 10 %
}

// In each row the force or displacement that drives the view's fit is 0. The whole call then
// leaves all four values alone, even with a forced refit, and even the axis whose data is
// non-zero.
TEST(ChkCYValue, RequiredMaximumOfZeroChangesNothing)
{
    struct Case {
        qint16 view;
        double force;
        double displacement;
    };
    const Case cases[] = {
        {ViewLoadTime, 0, 3},  {ViewLoadDisp, 0, 3},     {ViewLoadDisp, 100, 0},
        {ViewDispTime, 100, 0}, {ViewStressStrain, 100, 0}, {ViewLoadExt, 100, 0},
    };
    for (const Case& c : cases) {
        ChartData d = newtonsAndMillimetres();
        d.MaxForce = c.force;
        d.MaxDisplacement = c.displacement;
        d.MaxExtension = 4;
        d.MaxTime = 7;
        // The odd starting values make any write show up.
        ChartAxes axes{0.123f, 456.7f, 3, 4};
        ChkCYValue(c.view, true, d, axes);
        EXPECT_EQ(axes.XShowMax, 0.123f) << "view " << c.view;
        EXPECT_EQ(axes.YShowMax, 456.7f) << "view " << c.view;
        EXPECT_EQ(axes.XDivisionCount, 3) << "view " << c.view;
        EXPECT_EQ(axes.YDivisionCount, 4) << "view " << c.view;
    }
}

// MaxExtension is left unset, so X falls to 0 with 0 divisions. Y is 900 / 0.9 = 1000, which is
// already round, so it stays 1000 in 10 steps.
TEST(ChkCYValue, LoadExtensionWithoutExtensometerFitsXToZero)
{
    ChartData d = newtonsAndMillimetres();
    d.MaxForce = 900;
    d.MaxDisplacement = 3;
    ChartAxes axes{10, 1000, 10, 10};
    ChkCYValue(ViewLoadExt, true, d, axes);
    EXPECT_EQ(axes.YShowMax, 1000.0f);
    EXPECT_EQ(axes.XShowMax, 0.0f);
    EXPECT_EQ(axes.XDivisionCount, 0);
}

// The huge maxima are ignored. Only the current axes are rounded again, as in the last rows of the
// worked table: 3 -> 3 in 6 steps, and 0.16 -> 0.17 in 17.
TEST(ChkCYValue, ResultsViewOnlyRoundsAgain)
{
    ChartData d = newtonsAndMillimetres();
    d.MaxForce = 99999;
    d.MaxDisplacement = 99999;
    ChartAxes axes{3.0f, 0.16f, 15, 16};
    ChkCYValue(ViewResults, true, d, axes);
    EXPECT_EQ(axes.XShowMax, 3.0f);
    EXPECT_EQ(axes.XDivisionCount, 6);
    EXPECT_EQ(axes.YShowMax, 0.17f);
    EXPECT_EQ(axes.YDivisionCount, 17);
}

TEST(ChkCYValue, RefitWithoutFiniteValueKeepsTheAxis)
{
    // The first chart reset runs before the unit factors are set.
    ChartData d = newtonsAndMillimetres();
    d.ForceUnitFactor = 0;
    d.MaxForce = 500;
    d.MaxDisplacement = 5;
    ChartAxes axes{0, 0, 10, 10};
    ChkCYValue(ViewLoadDisp, true, d, axes);
    EXPECT_EQ(axes.YShowMax, 0.0f);
    EXPECT_EQ(axes.XShowMax, 6.0f);

    d = newtonsAndMillimetres();
    d.SectionArea = 0;
    d.MaxForce = 500;
    d.MaxDisplacement = 5;
    axes = {20, 300, 10, 10};
    ChkCYValue(ViewStressStrain, true, d, axes);
    EXPECT_EQ(axes.YShowMax, 300.0f);
    EXPECT_EQ(axes.XShowMax, 12.0f); // 10 % / 0.9 = 11.1
}

// 490.325 N over 9.8065 is 50 kgf. 50 / 0.9 = 55.6 rounds to 60 in 12 steps, and 5 / 0.9 rounds to
// 6 in 12 steps. In the running case twice the data is 3700 -> 4000 and 10.
TEST(RefitView, FitsWithoutGrowthTestAndRoundsBothAxes)
{
    // Chart reset of a 5000 kg channel in kgf: 490.3 N and 5 mm.
    ChartData d = newtonsAndMillimetres();
    d.ForceUnitFactor = 9.8065f;
    d.MaxForce = 49032.5f / 100.0f;
    d.MaxDisplacement = 5;
    ChartAxes axes{1000, 1000, 10, 10};
    refitView(ViewLoadDisp, d, axes);
    EXPECT_EQ(axes.YShowMax, 60.0f);
    EXPECT_EQ(axes.YDivisionCount, 12);
    EXPECT_EQ(axes.XShowMax, 6.0f);
    EXPECT_EQ(axes.XDivisionCount, 12);

    // While a test runs the axes jump to twice the data.
    d.TestRunning = true;
    d.MaxForce = 1850;
    d.ForceUnitFactor = 1;
    refitView(ViewLoadDisp, d, axes);
    EXPECT_EQ(axes.XShowMax, 10.0f);
    EXPECT_EQ(axes.YShowMax, 4000.0f);
}

// Each entry of texts is the label expected at the index in the same slot of at.
struct Labels {
    float max;
    int n;
    std::vector<const char*> texts; // labels 1 .. n, spot-checked
    std::vector<int> at;
};

// Label k shows k x max / n: 1 / 20 gives steps of 0.05 and 2200 / 11 gives 200. Trailing zeros
// are dropped, so the last label of max 1 reads "1". With max 0 every label reads "0".
TEST(AxisLabels, DecimalsFollowTheMaximum)
{
    const Labels cases[] = {
        {1.0f, 20, {"0.05", "0.1", "0.15", "1"}, {1, 2, 3, 20}},
        {2.0f, 20, {"0.1", "0.2", "1.5", "2"}, {1, 2, 15, 20}},
        {2200.0f, 11, {"200", "400", "2200"}, {1, 2, 11}},
        {0.6f, 12, {"0.05", "0.1", "0.15", "0.6"}, {1, 2, 3, 12}},
        {130.0f, 13, {"10", "20", "130"}, {1, 2, 13}},
        {0.0f, 5, {"0", "0"}, {1, 5}},
        {0.21f, 21, {"0.01", "0.21"}, {1, 21}},
    };
    for (const Labels& c : cases) {
        for (std::size_t k = 0; k < c.at.size(); ++k) {
            EXPECT_EQ(axisLabelText(c.at[k], c.max, c.n).toStdString(), c.texts[k])
                << "max " << c.max << " label " << c.at[k];
        }
    }
}

TEST(AxisLabels, UseTheLocaleDecimalSign)
{
    const QLocale before;
    // The default locale is restored afterwards so later tests format with the original one. Label
    // 1 of 2 on max 1 is 0.5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(axisLabelText(1, 1.0f, 2), QStringLiteral("0,5"));
    QLocale::setDefault(before);
}

// In these cases x is value / XShowMax x W and y is H - value / YShowMax x H, with the value in
// display units. For load-time, x = 4 / 10 x 1500 = 600, and y = 3000 - 50 / 2 / 100 x 3000 =
// 2250. Strain of 50 % over a maximum of 10 maps to 7500, past W, with no clamp.
TEST(SamplePoint, MapsEachViewToTheOuterSize)
{
    PlotScale k;
    k.W = 1500;
    k.H = 3000;
    k.XShowMax = 10;
    k.YShowMax = 100;
    k.ForceUnitFactor = 2;
    k.LengthUnitFactor = 5;
    k.SectionArea = 4;
    k.GaugeLength = 20;
    SampleRecord s;
    s.Force = 50;        // 25 display units
    s.Displacement = 10; // 2 display units, 50 % strain
    s.Extension = 25;    // 5 display units
    s.Time = 4;
    struct Case {
        qint16 view;
        float x;
        float y;
    };
    const Case cases[] = {
        {ViewLoadTime, 600, 2250},   // 4 / 10; 25 / 100
        {ViewLoadDisp, 300, 2250},   // 2 / 10
        {ViewDispTime, 600, 2940},   // 2 / 100
        {ViewStressStrain, 7500, 2812.5f}, // 50 % / 10; 12.5 / (2 x 100)
        {ViewLoadExt, 750, 2250},    // 5 / 10
    };
    for (const Case& c : cases) {
        const PlotPoint p = samplePoint(c.view, s, k);
        ASSERT_TRUE(p.ok()) << "view " << c.view;
        EXPECT_FLOAT_EQ(p.x, c.x) << "view " << c.view;
        EXPECT_FLOAT_EQ(p.y, c.y) << "view " << c.view;
    }
    // The results view has no plot mapping, so no point is ok there.
    EXPECT_FALSE(samplePoint(ViewResults, s, k).ok());

    // A zero section area or a zero X maximum gives error 11. A maximum of 1e-38 gives error 6
    // instead: dividing 4 s by it passes the float range.
    k.SectionArea = 0;
    EXPECT_EQ(samplePoint(ViewStressStrain, s, k).error, 11);
    k.XShowMax = 0;
    EXPECT_EQ(samplePoint(ViewLoadTime, s, k).error, 11);
    k.XShowMax = 1e-38f;
    EXPECT_EQ(samplePoint(ViewLoadTime, s, k).error, 6);
}

} // namespace
