#include "curvefixture.h"

#include "results/curveresults.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using strevant::device::SampleRecord;
using strevant::test::box;
using strevant::test::Curve;
namespace vberr = strevant::platform::vberr;

namespace {

// Values from data/expected.py (elastic segment 0.1 to 0.3, slope ratio 0.5).
struct YieldCase {
    const char* file;
    float method[4];
    float upper;
    float lower;
};

const YieldCase YieldCases[] = {
    // Upper yield peak at sample 70, lower yield dip at sample 78.
    {"curve_plateau.csv", {6025.07421875f, 6250.185546875f, 6000.333984375f, 6200.296875f}, 6250.185546875f,
     5987.654296875f},
    // Yield drop below 30 % of the maximum: no peak for method 2, the upper
    // yield comes from the first falling time window at sample 25.
    {"curve_early_yield.csv", {2360.0f, 0.0f, 2200.0f, 0.0f}, 2360.0f, 0.0f},
};

// F = 100 i up to a peak at sample p, four samples at the peak force, then
// 100 N more per sample up to 10000 N; d = 0.05 i mm, t = 0.1 i s.
std::vector<SampleRecord> flatTop(int p)
{
    std::vector<SampleRecord> samples;
    double f = 0;
    for (int i = 0; f < 10000; ++i) {
        f = i <= p ? 100.0 * i : (i <= p + 4 ? 100.0 * p : 100.0 * p + 100.0 * (i - p - 4));
        samples.push_back({f, 0.05 * i, 0, 0.1 * i});
    }
    return samples;
}

} // namespace

TEST(YieldEvaluation, MatchesTheReferenceForAllFourMethods)
{
    for (const YieldCase& c : YieldCases) {
        SCOPED_TRACE(c.file);
        Curve k;
        k.load(c.file);
        EXPECT_EQ(k.results.QovYieldNolvdt(), c.method[0]);
        EXPECT_EQ(k.results.QovYieldNolvdtTwo(), c.method[1]);
        EXPECT_EQ(k.results.QovYieldNolvdtThree(), c.method[2]);
        EXPECT_EQ(k.results.QovYieldNolvdtFour(), c.method[3]);
        for (qint16 m = 1; m <= 4; ++m) {
            k.settings.YieldMethod = m;
            EXPECT_EQ(k.results.QovYieldValue(), c.method[m - 1]) << "method " << m;
        }
        EXPECT_EQ(k.results.QovGetYieldUpNolvdt(), c.upper);
        EXPECT_EQ(k.results.QovGetYieldDownNolvdt(), c.lower);
        EXPECT_TRUE(k.boxes().isEmpty()) << k.boxes().join(u'\n').toStdString();
    }
}

TEST(QovYieldValue, GivesZeroForAMethodOutsideOneToFour)
{
    Curve k;
    k.load("curve_plateau.csv");
    for (const qint16 m : {0, 5, -1}) {
        k.settings.YieldMethod = m;
        EXPECT_EQ(k.results.QovYieldValue(), 0.0f) << m;
    }
    EXPECT_TRUE(k.boxes().isEmpty());
}

TEST(QovYieldValue, OnAnEmptyStoreGivesZero)
{
    Curve k;
    for (qint16 m = 1; m <= 4; ++m) {
        k.settings.YieldMethod = m;
        EXPECT_EQ(k.results.QovYieldValue(), 0.0f) << m;
    }
    EXPECT_EQ(k.results.QovGetYieldUpNolvdt(), 0.0f);
    EXPECT_EQ(k.results.QovGetYieldDownNolvdt(), 0.0f);
}

TEST(QovYieldNolvdt, ReturnsTheForceOfTheSecondSampleOfTheSlowPair)
{
    // F = 10 i to sample 20, then a softer stretch, then 10 N per sample;
    // d = i mm. The elastic slope k0 is 10 N/mm.
    auto curve = [](double soft, double scale) {
        std::vector<SampleRecord> s;
        for (int i = 0; i <= 50; ++i) {
            const double f = i <= 20 ? 10.0 * i : (i <= 30 ? 200 + soft * (i - 20) : 200 + soft * 10 + 10.0 * (i - 30));
            s.push_back({f * scale, double(i), 0, 0.1 * i});
        }
        return s;
    };
    Curve k;
    k.set(curve(4, 1)); // slope 4 between samples 20 and 21: ratio 0.4 < 0.5
    EXPECT_EQ(k.results.QovYieldNolvdt(), 204.0f); // sample 21, not sample 19
    k.set(curve(0, 1)); // slope 0 ends the scan at once
    EXPECT_EQ(k.results.QovYieldNolvdt(), 200.0f);
    k.settings.YieldSlopeRatio = 0.3f;
    k.set(curve(4, 1)); // ratio 0.4 passes; the scan runs on to its end sample
    EXPECT_EQ(k.results.QovYieldNolvdt(), 0.0f);
    // The same clear yield at 1/20000 of the force: k0 = 0.0005 N/mm.
    k.settings.YieldSlopeRatio = 0.5f;
    k.set(curve(0, 1.0 / 20000));
    EXPECT_EQ(k.results.QovYieldNolvdt(), 0.0f);
    EXPECT_TRUE(k.boxes().isEmpty());
}

TEST(QovYieldNolvdtTwo, FindsTheFirstSampleOfAFlatTop)
{
    // Forces 10 .. 14, 14, 13 .. : the first 14 (sample 8) is the peak; a
    // window centred on the second 14 would not qualify.
    Curve k;
    k.setForces({0, 3, 6, 9, 10, 11, 12, 13, 14, 14, 13, 12, 11, 10, 20, 30});
    EXPECT_EQ(k.results.QovYieldNolvdtTwo(), 14.0f);

    // The last sample of the window is compared in single precision ...
    k.setForces({0, 3, 6, 9, 10, 11, 12, 13, 14, 14, 13, 12, 14.0000000001, 10, 20, 30});
    EXPECT_EQ(k.results.QovYieldNolvdtTwo(), 14.0f);
    // ... the others in double precision.
    k.setForces({0, 3, 6, 9, 10, 11, 12, 13, 14, 14, 13, 14.0000000001, 12, 10, 20, 30});
    EXPECT_EQ(k.results.QovYieldNolvdtTwo(), 0.0f);

    // A curve that only rises has no peak.
    k.setForces({0, 3, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 30});
    EXPECT_EQ(k.results.QovYieldNolvdtTwo(), 0.0f);
    EXPECT_TRUE(k.boxes().isEmpty());
}

TEST(QovYieldNolvdtThree, EndsAtAFlatChordAndSkipsWindowsWithoutDisplacement)
{
    Curve k;
    // Forces steep against displacement except for the flat window at 2.
    k.setForces({0, 20, 40, 60, 50, 55, 40, 100}, {0, 0.001, 0.002, 0.003, 0.004, 0.005, 0.006, 0.007});
    EXPECT_EQ(k.results.QovYieldNolvdtThree(), 40.0f);
    EXPECT_TRUE(k.boxes().isEmpty());

    // The displacement stands still up to sample 8: the windows at 3 and 4
    // cannot form the angle (one report each); the one at 5 rises 40 N over
    // 1 mm, about 88.6 degrees.
    k.setForces({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 100, 100, 100, 100},
                {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(k.results.QovYieldNolvdtThree(), 50.0f);
    EXPECT_EQ(k.boxes(), QStringList({box("YieldArc", vberr::Overflow), box("YieldArc", vberr::Overflow)}));
}

TEST(QovYieldNolvdtThree, AWindowPastTheLastSampleIsReportedAndGivesZero)
{
    // Steep all the way to the maximum at the last sample: the scan reaches
    // windows that would need samples beyond the store.
    Curve k;
    k.setForces({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, {0, 0.001, 0.002, 0.003, 0.004, 0.005, 0.006, 0.007,
                                                                 0.008, 0.009, 0.010});
    EXPECT_EQ(k.results.QovYieldNolvdtThree(), 0.0f);
    EXPECT_EQ(k.boxes(), QStringList({box("QovYieldNolvdtThree", vberr::SubscriptOutOfRange)}));
}

TEST(QovYieldNolvdt, AWindowPastTheLastSampleIsReportedAndGivesZero)
{
    // The elastic slope would be taken at samples u, u + 1 with u the last.
    Curve k;
    k.settings.ElasticUpper = 1.0f;
    k.setForces({0, 10, 20, 30, 40, 100});
    EXPECT_EQ(k.results.QovYieldNolvdt(), 0.0f);
    EXPECT_EQ(k.boxes(), QStringList({box("QovGetElasloop", vberr::SubscriptOutOfRange)}));
}

TEST(QovYieldNolvdtFour, GivesZeroWhenTheInitialSlopeCoversAtMostOneSample)
{
    // 15 % and 25 % are first reached at samples 1 and 2.
    Curve k;
    std::vector<SampleRecord> s;
    for (int i = 0; i < 80; ++i) {
        const double f = i == 0 ? 0 : (i < 40 ? 20.0 + 2 * i : 100.0);
        s.push_back({f, 0.1 * i, 0, 0.1 * i});
    }
    k.set(s);
    EXPECT_EQ(k.results.QovYieldNolvdtFour(), 0.0f);
    EXPECT_TRUE(k.boxes().isEmpty());
}

TEST(QovGetYieldUpNolvdt, TakesTheStartForceWhenTheMaximumIsWithinTenSamples)
{
    // No window for method 2; a = 1 and b = 4: the slope is never computed,
    // v keeps method 2's 0 and the first step ends the scan.
    Curve k;
    k.setForces({0, 50, 90, 95, 100});
    EXPECT_EQ(k.results.QovGetYieldUpNolvdt(), 50.0f);
}

TEST(QovGetYieldDownNolvdt, NeedsAnUpperYieldFromSampleSixtyAndADipBelowIt)
{
    Curve k;
    k.set(flatTop(70)); // peak at 70, never below 7000 N afterwards
    EXPECT_EQ(k.results.QovGetYieldUpNolvdt(), 7000.0f);
    EXPECT_EQ(k.results.QovGetYieldDownNolvdt(), 0.0f);

    auto dipped = flatTop(70);
    dipped[80].Force = 6999.5;
    k.set(dipped);
    EXPECT_EQ(k.results.QovGetYieldDownNolvdt(), 6999.5f);

    auto early = flatTop(59); // the same shape with the peak at 59
    early[69].Force = 5899.5;
    k.set(early);
    EXPECT_EQ(k.results.QovGetYieldUpNolvdt(), 5900.0f);
    EXPECT_EQ(k.results.QovGetYieldDownNolvdt(), 0.0f);
    EXPECT_TRUE(k.boxes().isEmpty());
}
