/*
 * Checks the curve result routines of CurveResults against reference values and small hand-built
 * curves from the Curve fixture. Each routine reads the sample store up to SampleCount along with
 * the specimen and settings. Failures show up as error boxes through the scripted prompts, and
 * most tests end by asserting that no box appeared. Forces are compared in single precision, so
 * doubles that round to one float count as equal. The free functions QovGetPowerloop, ArcCos and
 * YieldArc are also tested directly.
 */
#include "curvefixture.h"

#include "results/curveresults.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using strevant::test::box;
using strevant::test::Curve;
namespace results = strevant::results;
namespace vberr = strevant::platform::vberr;

namespace {

// Full double-precision pi, against which YieldArc's shorter constant is measured.
const double Pi = 4 * std::atan(1.0);

// Values from data/expected.py.
struct CurveCase {
    // A CSV under the results data directory, read by Curve::load.
    const char* file;
    // What GetBreakPower must return for this curve.
    qint32 breakIndex;
    float press[5]; // at 0.5, 2.5, 5, 14.9 and 30 mm
    // maxLoad and maxIndex are the results of PowerMaxLoadcell and MaxPowerEncoder.
    float maxLoad;
    qint32 maxIndex;
    float elongation;
    float elasloop30;  // QovGetElasloop(30, 31)
    float slopeTime;   // QovGetSlopeTime(10, 20)
    float slopeDisp;   // QovGetSlopeEncoder(10, 20)
    float elasEncoder; // QovGetElasEncoder(2500, 1500)
};

// Exact float values compared with EXPECT_EQ, so any change in the order of arithmetic shows up as
// a failure.
const CurveCase CurveCases[] = {
    {"curve_plateau.csv", 297, {1000.2597045898438f, 5000.07421875f, 6060.0f, 1200.0504150390625f, 0.0f}, 10000.0f,
     252, 14.850000381469727f, 1994.8060302734375f, 1000.008544921875f, 2000.01708984375f, 1999.7032470703125f},
    {"curve_early_yield.csv", 237, {625.0f, 2110.0f, 3914.47021484375f, 9939.0849609375f, 0.0f}, 10000.0f, 200,
     18.959999084472656f, -500.0f, 371.05279541015625f, 927.6312866210938f, 402.80303955078125f},
};

} // namespace

// Every routine must match both references exactly and raise no box.
TEST(CurveRoutines, MatchTheReferenceOnSyntheticCurves)
{
    for (const CurveCase& c : CurveCases) {
        SCOPED_TRACE(c.file);
        Curve k;
        k.load(c.file);
        const float xs[5] = {0.5f, 2.5f, 5.0f, 14.9f, 30.0f};
        EXPECT_EQ(k.results.GetBreakPower(), c.breakIndex);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(k.results.GetPressValue(xs[i]), c.press[i]) << xs[i];
        }
        EXPECT_EQ(k.results.PowerMaxLoadcell(), c.maxLoad);
        EXPECT_EQ(k.results.MaxPowerEncoder(), c.maxIndex);
        EXPECT_EQ(k.results.Elongation(), c.elongation);
        EXPECT_EQ(k.results.QovGetElasloop(30, 31), c.elasloop30);
        EXPECT_EQ(k.results.QovGetSlopeTime(10, 20), c.slopeTime);
        EXPECT_EQ(k.results.QovGetSlopeEncoder(10, 20), c.slopeDisp);
        EXPECT_EQ(k.results.QovGetElasEncoder(2500, 1500), c.elasEncoder);
        EXPECT_TRUE(k.boxes().isEmpty()) << k.boxes().join(u'\n').toStdString();
    }
}

TEST(GetBreakPower, TakesTheLargestOfTheLastThreeLaterOnTies)
{
    struct Case {
        std::initializer_list<double> forces;
        qint32 expected;
    };
    // Each case pairs forces with the index GetBreakPower must return; an empty store gives -1.
    const Case cases[] = {
        {{}, -1},
        {{5}, 0},
        {{1, 9, 3}, 2},
        {{0, 10, 12, 12}, 3},
        {{0, 12, 11, 10}, 1},
        {{0, 5, 12, 11, 10}, 2},
        {{7, -1, -2, -3}, 0},                // all negative: no index matches
        {{0, -1, 0, -2}, 2},                 // a force of exactly 0 matches the start value
        {{0, 1, 10.000000001, 10.0, 3}, 3},  // equal in single precision: the later one
        {{0, 1, 10.0, 10.000001, 3}, 3},     // distinct in single precision
    };
    for (const Case& c : cases) {
        Curve k;
        k.setForces(c.forces);
        EXPECT_EQ(k.results.GetBreakPower(), c.expected) << k.store.SampleCount;
    }
}

// Force at displacement x is interpolated linearly on the first neighbouring pair whose
// displacements bracket x, or 0 when no pair does. At 1.5, between (1, 10) and (2, 30), that gives
// 10 + 0.5 × 20 = 20.
TEST(GetPressValue, InterpolatesOnTheFirstBracketingPair)
{
    Curve k;
    k.setForces({0, 10, 30});
    EXPECT_EQ(k.results.GetPressValue(1.0f), 10.0f); // samples 0 and 1 bracket 1 first
    EXPECT_EQ(k.results.GetPressValue(1.5f), 20.0f);
    EXPECT_EQ(k.results.GetPressValue(0.0f), 0.0f);
    EXPECT_EQ(k.results.GetPressValue(2.0f), 30.0f);
    EXPECT_EQ(k.results.GetPressValue(2.5f), 0.0f); // beyond the largest displacement
    EXPECT_EQ(k.results.GetPressValue(-1.0f), 0.0f);

    // A curve whose displacement passes 1.5 three times: the first passage.
    k.setForces({0, 20, 5, 40}, {0, 2, 1, 3});
    // Samples (0, 0) and (2, 20) bracket 1.5 first: 0.75 × 20 = 15.
    EXPECT_EQ(k.results.GetPressValue(1.5f), 15.0f);

    // Fewer than two samples bracket nothing.
    k.setForces({7}, {1});
    EXPECT_EQ(k.results.GetPressValue(1.0f), 0.0f);
    k.setForces({});
    EXPECT_EQ(k.results.GetPressValue(0.0f), 0.0f);
    EXPECT_TRUE(k.boxes().isEmpty());
}

TEST(GetPressValue, GivesTheFirstForceWhereTwoSamplesStandAtX)
{
    // Both displacements equal x (a gauge length of 0 asks for x = 0 at the
    // start of the curve): the force where the curve first stands there.
    Curve k;
    k.setForces({5, 7, 9}, {0, 0, 1});
    // Samples 0 and 1 both stand at 0, and the result is sample 0's force with no box.
    EXPECT_EQ(k.results.GetPressValue(0.0f), 5.0f);
    EXPECT_TRUE(k.boxes().isEmpty());
}

// The largest force from sample 1 on, starting from 0, so a large sample 0 is ignored and
// all-negative forces give 0 at index 0. MaxPowerEncoder gives the index of that maximum, the
// later one on single-precision ties.
TEST(PowerMaxLoadcell, SkipsSampleZeroAndNeverGoesBelowZero)
{
    Curve k;
    k.setForces({0, 5, 9, 9, 7});
    EXPECT_EQ(k.results.PowerMaxLoadcell(), 9.0f);
    EXPECT_EQ(k.results.MaxPowerEncoder(), 3); // the later of the two equal maxima

    k.setForces({50, 5, 9});
    EXPECT_EQ(k.results.PowerMaxLoadcell(), 9.0f);
    EXPECT_EQ(k.results.MaxPowerEncoder(), 2);

    k.setForces({0, -1, -2});
    EXPECT_EQ(k.results.PowerMaxLoadcell(), 0.0f);
    EXPECT_EQ(k.results.MaxPowerEncoder(), 0);

    // Equal in single precision counts as the same maximum.
    k.setForces({0, 9.0000000001, 9.0, 1});
    EXPECT_EQ(k.results.PowerMaxLoadcell(), 9.0f);
    EXPECT_EQ(k.results.MaxPowerEncoder(), 2);

    k.setForces({});
    EXPECT_EQ(k.results.PowerMaxLoadcell(), 0.0f);
    EXPECT_EQ(k.results.MaxPowerEncoder(), 0);
    EXPECT_TRUE(k.boxes().isEmpty());
}

// Without AskBreakLength the result is the displacement at the break sample. With it, the result
// is the typed total length minus the gauge length: 62 − 50 = 12 and 48 − 50 = −2.
TEST(Elongation, UsesTheTypedLengthOnlyWhenAsked)
{
    Curve k;
    k.setForces({0, 10, 20, 30, 5}, {0, 1, 2, 3.25, 4});
    k.specimen.BreakTotalLength = 62;
    EXPECT_EQ(k.results.Elongation(), 3.25f); // break sample 3

    k.settings.AskBreakLength = 1;
    EXPECT_EQ(k.results.Elongation(), 12.0f);
    k.specimen.BreakTotalLength = 48;
    EXPECT_EQ(k.results.Elongation(), -2.0f);
    k.specimen.BreakTotalLength = 13.7f;
    k.specimen.GaugeLength = 10;
    EXPECT_EQ(k.results.Elongation(), 3.6999998092651367f); // 13.7 in single precision, minus 10
}

// Gives the first sample whose single-precision force reaches the target, or 0 when none does.
TEST(QovGetPowerloop, FindsTheFirstSampleReachingTheForce)
{
    Curve k;
    k.setForces({0, 4.99999999, 6, 5});
    EXPECT_EQ(k.results.QovGetPowerloop(0.0f), 0);
    EXPECT_EQ(k.results.QovGetPowerloop(5.0f), 1); // 4.99999999 is 5 in single precision
    EXPECT_EQ(k.results.QovGetPowerloop(5.5f), 2);
    EXPECT_EQ(k.results.QovGetPowerloop(6.5f), 0); // no sample reaches it
    k.setForces({-1, 3});
    // Sample 0 is below 0, so sample 1 is the first to reach it.
    EXPECT_EQ(k.results.QovGetPowerloop(0.0f), 1);
}

TEST(QovGetElasloop, RoundsIndicesHalfToEvenAndGivesZeroOnEqualDisplacements)
{
    Curve k;
    // Slopes 10, 20, 40 between neighbours; samples 4 and 5 at one displacement.
    k.setForces({0, 10, 30, 70, 80, 90}, {0, 1, 2, 3, 4, 4});
    EXPECT_EQ(k.results.QovGetElasloop(0, 1), 10.0f);
    EXPECT_EQ(k.results.QovGetElasloop(0.5f, 1.5f), 15.0f); // samples 0 and 2
    EXPECT_EQ(k.results.QovGetElasloop(2.5f, 3.5f), 25.0f); // samples 2 and 4
    EXPECT_EQ(k.results.QovGetElasloop(1.5f, 2.5f), 0.0f);  // both sample 2
    EXPECT_EQ(k.results.QovGetElasloop(4, 5), 0.0f);
    EXPECT_EQ(k.results.QovGetElasloop(3, 0), static_cast<float>(70.0 / 3.0));
    EXPECT_TRUE(k.boxes().isEmpty());
}

// The second argument is a sample count; a least-squares line is fitted to that many samples from
// the first argument's index. With F = 3t + 1 and d = 2t the slopes are 3 over time and 1.5 over
// displacement. Counts of 1 or less give 0.
TEST(LeastSquaresSlopes, FitForceOverTimeAndOverDisplacement)
{
    Curve k;
    // F = 3 t + 1 with t = 0, 0.5, 1, ... and d = 2 t.
    std::vector<strevant::device::SampleRecord> samples;
    for (int i = 0; i < 8; ++i) {
        const double t = 0.5 * i;
        samples.push_back({3 * t + 1, 2 * t, 0, t});
    }
    k.set(samples);
    EXPECT_EQ(k.results.QovGetSlopeTime(0, 8), 3.0f);
    EXPECT_EQ(k.results.QovGetSlopeEncoder(2, 5), 1.5f);
    EXPECT_EQ(k.results.QovGetSlopeTime(3, 2), 3.0f);
    for (const qint32 n : {0, 1, -3}) {
        EXPECT_EQ(k.results.QovGetSlopeTime(2, n), 0.0f) << n;
        EXPECT_EQ(k.results.QovGetSlopeEncoder(2, n), 0.0f) << n;
    }
    // All samples at one time: no spread, slope 0.
    for (auto& r : samples) {
        r.Time = 1;
    }
    k.set(samples);
    EXPECT_EQ(k.results.QovGetSlopeTime(0, 8), 0.0f);
    EXPECT_TRUE(k.boxes().isEmpty());
}

// Each force is looked up with QovGetPowerloop, and the found samples' force difference is divided
// by their displacement difference. Force 250 finds (300, 1) and 50 finds (100, 0.5), so (300 −
// 100) / (1 − 0.5) = 400.
TEST(QovGetElasEncoder, GivesZeroWhenBothForcesArePassedAtOneSample)
{
    Curve k;
    k.setForces({0, 100, 300, 400}, {0, 0.5, 1, 1.5});
    EXPECT_EQ(k.results.QovGetElasEncoder(250, 50), 400.0f); // samples 2 and 1
    EXPECT_EQ(k.results.QovGetElasEncoder(150, 250), 0.0f); // both first reached at sample 2
    EXPECT_EQ(k.results.QovGetElasEncoder(500, 600), 0.0f); // neither reached: both sample 0
    k.setForces({0, 100, 200}, {0, 1, 1});
    EXPECT_EQ(k.results.QovGetElasEncoder(200, 100), 0.0f); // equal displacements
    EXPECT_TRUE(k.boxes().isEmpty());
}

// Outside [−1, 1] the result is 0; inside, it must agree with std::acos to 1e-15.
TEST(ArcCos, CoversItsThreeRangesAndGivesZeroOutside)
{
    struct Case {
        double x;
        double expected;
    };
    const Case cases[] = {
        {1.5, 0}, {-1.5, 0}, {-1, Pi}, {0, Pi / 2}, {1, 0}, {0.5, Pi / 3}, {-0.5, 2 * Pi / 3}, {-0.75, std::acos(-0.75)},
        {0.25, std::acos(0.25)}, {0.9, std::acos(0.9)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(results::ArcCos(c.x), c.expected, 1e-15) << c.x;
    }
    EXPECT_EQ(results::ArcCos(-1), Pi); // atan(-0) + pi
}

// The angle the three points make, in degrees, converted with 180 / 3.1415926, so a straight angle
// comes out near 180.0000031.
TEST(YieldArc, MeasuresTheAngleWithTheShortPi)
{
    strevant::platform::ScriptedPrompts prompts;
    // Three points on a line: P2 at one end gives cos 1 -> 0 degrees; in the
    // middle cos -1 -> pi x 180 / 3.1415926.
    EXPECT_EQ(results::YieldArc(prompts, 2, 0, 0, 0, 1, 0), 0.0);
    EXPECT_DOUBLE_EQ(results::YieldArc(prompts, -1, 0, 0, 0, 1, 0), Pi * 180 / 3.1415926);
    EXPECT_NEAR(results::YieldArc(prompts, -1, 0, 0, 0, 1, 0), 180.0000031, 1e-7);
    EXPECT_DOUBLE_EQ(results::YieldArc(prompts, 1, 0, 0, 0, 0, 1), Pi / 2 * 180 / 3.1415926);
    EXPECT_NEAR(results::YieldArc(prompts, 3, 1, 1, 1, 3, 3), Pi / 4 * 180 / 3.1415926, 1e-12);
    EXPECT_TRUE(prompts.messageTexts().isEmpty());
}

TEST(YieldArc, ReportsAZeroLegAndGivesTheAngleOfAZeroCosine)
{
    strevant::platform::ScriptedPrompts prompts;
    EXPECT_NEAR(results::YieldArc(prompts, 0, 0, 0, 0, 1, 1), 90.0000015, 1e-7);
    EXPECT_NEAR(results::YieldArc(prompts, 1, 1, 0, 0, 0, 0), 90.0000015, 1e-7);
    EXPECT_EQ(prompts.messageTexts(),
              QStringList({box("YieldArc", vberr::Overflow), box("YieldArc", vberr::Overflow)}));
}

// On an empty store each routine raises SubscriptOutOfRange under its own name and returns 0.
TEST(CurveRoutines, ReadOutsideTheStoreIsReportedAndGivesZero)
{
    Curve k; // empty store
    EXPECT_EQ(k.results.Elongation(), 0.0f);
    EXPECT_EQ(k.results.QovGetElasloop(0, 1), 0.0f);
    EXPECT_EQ(k.results.QovGetSlopeTime(0, 3), 0.0f);
    EXPECT_EQ(k.results.QovGetElasEncoder(1, 2), 0.0f);
    EXPECT_EQ(k.boxes(), QStringList({box("Elongation", vberr::SubscriptOutOfRange),
                                      box("QovGetElasloop", vberr::SubscriptOutOfRange),
                                      box("QovGetSlopeTime", vberr::SubscriptOutOfRange),
                                      box("QovGetElasEncoder", vberr::SubscriptOutOfRange)}));

    // A window running past the last sample in use fails as a whole, even
    // where the array behind the store holds more records.
    k.setForces({0, 10, 20, 30});
    // Reads are limited to samples 0 to 2 though four records exist; both windows below need
    // sample 3.
    k.store.SampleCount = 3;
    // Cleared so that only the boxes of the two calls below are compared.
    k.prompts.clear();
    EXPECT_EQ(k.results.QovGetSlopeEncoder(1, 3), 0.0f);
    EXPECT_EQ(k.results.QovGetElasloop(2, 3), 0.0f);
    EXPECT_EQ(k.boxes(), QStringList({box("QovGetSlopeEncoder", vberr::SubscriptOutOfRange),
                                      box("QovGetElasloop", vberr::SubscriptOutOfRange)}));
}

// Only samples below SampleCount are searched, so 999 finds nothing and gives 0. Target 25 is
// first reached by the 30 at index 3, before the later 25.
TEST(QovGetPowerloop, FirstSampleReachingTheForceOrZero)
{
    strevant::device::SampleStore store;
    store.Samples.resize(10);
    const double forces[] = {0, 10, 20, 30, 25, 40};
    for (int i = 0; i < 6; ++i) {
        store.Samples[std::size_t(i)].Force = forces[i];
    }
    store.Samples[6].Force = 1000; // beyond SampleCount: not searched
    store.SampleCount = 6;
    EXPECT_EQ(strevant::results::QovGetPowerloop(store, 25.0f), 3);
    EXPECT_EQ(strevant::results::QovGetPowerloop(store, 40.0f), 5);
    EXPECT_EQ(strevant::results::QovGetPowerloop(store, 0.0f), 0);
    EXPECT_EQ(strevant::results::QovGetPowerloop(store, 999.0f), 0);
    // Compared in single precision.
    store.Samples[2].Force = 19.9999999;
    EXPECT_EQ(strevant::results::QovGetPowerloop(store, 20.0f), 2);
}
