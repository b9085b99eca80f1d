/*
 * Checks four curve results against reference numbers and against hand-built sample sequences
 * whose answers can be worked out by hand. Each test fills a Curve, from a CSV file or from
 * SampleRecord lists whose fields the tests use as force, displacement, a zero and time. It then
 * calls the result method on k.results and compares the float exactly. Error boxes raised during a
 * call are collected by Curve and read through boxes(), so the tests also assert which boxes
 * appeared, usually none.
 */
#include "curvefixture.h"

#include "results/curveresults.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <vector>

using strevant::device::SampleRecord;
using strevant::test::box;
using strevant::test::Curve;
namespace vberr = strevant::platform::vberr;

namespace {

// Values from data/expected.py (L 50 mm, w 10 mm, h 2 mm).
struct ModuliCase {
    // Expected results per CSV file, compared with EXPECT_EQ, so each is written to full float
    // precision.
    const char* file;
    float modulus;
    float bend;
    float work;
    float mean;
};

const ModuliCase ModuliCases[] = {
    {"curve_plateau.csv", 2000.3123779296875f, 781134.0625f, 86.30460357666016f, 8022.7646484375f},
    {"curve_early_yield.csv", 978.1387939453125f, 157344.9375f, 97.81238555908203f, 7357.99755859375f},
};

// Six segments of ten samples with the given slopes (d = i mm), then the
// maximum at sample 60.
std::vector<SampleRecord> segments(const std::array<double, 6>& slopes)
{
    std::vector<SampleRecord> s;
    for (int i = 0; i < 60; ++i) {
        // Force steps up 1000 at each segment start plus slope times i; with slope 7 in segment 1,
        // sample 12 is 2000 + 7·12 = 2084, and the slope per mm is exactly 7.
        s.push_back({1000.0 * (i / 10 + 1) + slopes[std::size_t(i / 10)] * i, double(i), 0, 0.1 * i});
    }
    // 10000 exceeds every earlier force for the slopes used (at most 6000 + 7·59 = 6413), so
    // sample 60 is the first maximum.
    s.push_back({10000, 60, 0, 6});
    return s;
}

// F = 10 i up to a local peak of 640 N at sample p, four falling samples,
// then 35 N per sample up to 1830 N; d = i mm.
std::vector<SampleRecord> peakThenRise(int p)
{
    std::vector<double> f;
    for (int i = 0; i < p; ++i) {
        f.push_back(10.0 * i);
    }
    for (const double v : {640.0, 630.0, 620.0, 610.0, 605.0}) {
        f.push_back(v);
    }
    // With p = 61, samples 61 to 65 hold 640 down to 605, and 605 + 35·35 = 1830 stops the loop at
    // index 100.
    while (f.back() < 1830) {
        f.push_back(f.back() + 35);
    }
    std::vector<SampleRecord> s;
    for (std::size_t i = 0; i < f.size(); ++i) {
        // Displacement equals the index in mm; time is a tenth of it.
        s.push_back({f[i], double(i), 0, 0.1 * double(i)});
    }
    return s;
}

} // namespace

TEST(ModulusWorkMean, MatchTheReferenceOnSyntheticCurves)
{
    for (const ModuliCase& c : ModuliCases) {
        SCOPED_TRACE(c.file);
        Curve k;
        k.load(c.file);
        EXPECT_EQ(k.results.QovGetYangModus(), c.modulus);
        EXPECT_EQ(k.results.QovSlopeBendTwo(), c.bend);
        EXPECT_EQ(k.results.yieldPower(), c.work);
        EXPECT_EQ(k.results.QovGetTimeValueAverage(), c.mean);
        // The reference curves raise no box; any that appear are printed joined.
        EXPECT_TRUE(k.boxes().isEmpty()) << k.boxes().join(u'\n').toStdString();
    }
}

TEST(QovGetYangModus, NeedsSixtySamplesBeforeTheEnd)
{
    auto line = [](int n) {
        std::vector<SampleRecord> s;
        for (int i = 0; i < n; ++i) {
            s.push_back({10.0 * i, double(i), 0, 0.1 * i});
        }
        return s;
    };
    Curve k;
    k.set(line(60)); // maximum first reached at sample 59
    // With the first maximum at sample 59 there are fewer than six full segments of ten before it,
    // so the modulus is 0.
    EXPECT_EQ(k.results.QovGetYangModus(), 0.0f);
    k.set(line(61)); // at sample 60: six segments of ten
    EXPECT_EQ(k.results.QovGetYangModus(), 10.0f);
}

TEST(QovGetYangModus, EndsAtTheMethodTwoPeakOnlyPastSampleSixty)
{
    Curve k;
    k.set(peakThenRise(61)); // b = 61, a = 100: segments over 0 .. 59, slope 10
    EXPECT_EQ(k.results.QovGetYangModus(), 10.0f);
    k.set(peakThenRise(60)); // b = 60: ends at a = 99, the steep rise counts
    EXPECT_EQ(k.results.QovGetYangModus(), 35.0f);
}

TEST(QovGetYangModus, TakesTheSteeperOfTheFirstBestPair)
{
    struct Case {
        std::array<double, 6> slopes;
        float expected;
    };
    // The expected value is the larger slope of the first adjacent pair with the largest positive
    // sum: pair (7, 7) sums 14 and gives 7; the first 8 is pair (6, 2), giving 6.
    const Case cases[] = {
        {{5, 7, 7, 5, 1, 0}, 7.0f},       // sums 12, 14, 12, 6, 1
        {{1, 6, 2, 5, 3, 0}, 6.0f},       // sums 7, 8, 7, 8, 3: the first 8 wins
        {{-1, -1, -2, -1, -3, -1}, 0.0f}, // no positive sum
        {{0, 0, 0, 0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        Curve k;
        k.set(segments(c.slopes));
        EXPECT_EQ(k.results.QovGetYangModus(), c.expected) << c.slopes[0] << "," << c.slopes[1];
    }
}

TEST(QovSlopeBendTwo, GivesZeroWithoutWidthOrThickness)
{
    Curve k;
    k.load("curve_plateau.csv");
    // Zero width, zero thickness or negative thickness gives 0 without any box.
    const std::array<std::array<float, 2>, 4> sizes = {{{0, 2}, {10, 0}, {0, 0}, {10, -2}}};
    for (const auto& wh : sizes) {
        k.specimen.SpecimenWidth = wh[0];
        k.specimen.SpecimenThick = wh[1];
        EXPECT_EQ(k.results.QovSlopeBendTwo(), 0.0f) << wh[0] << " x " << wh[1];
    }
    k.specimen.SpecimenWidth = 5;
    k.specimen.SpecimenThick = 2.5f;
    k.specimen.GaugeLength = 10;
    // With positive sizes the result is finite again; gauge length 0 makes it 0, also silently.
    EXPECT_EQ(k.results.QovSlopeBendTwo(), 6399.05029296875f);
    k.specimen.GaugeLength = 0;
    EXPECT_EQ(k.results.QovSlopeBendTwo(), 0.0f);
    EXPECT_TRUE(k.boxes().isEmpty());
}

TEST(QovSlopeBendTwo, ReportsOverflowOfTheSpanCube)
{
    Curve k;
    k.load("curve_plateau.csv");
    k.specimen.GaugeLength = 1290;
    // 1290³ = 2146689000 lies below 2147483647, while 1291³ = 2151685171 does not and −1291³
    // passes the negative limit; past it the result is 0.
    EXPECT_EQ(k.results.QovSlopeBendTwo(), 13414815744.0f);
    EXPECT_TRUE(k.boxes().isEmpty());
    k.specimen.GaugeLength = 1291;
    EXPECT_EQ(k.results.QovSlopeBendTwo(), 0.0f);
    k.specimen.GaugeLength = -1291;
    EXPECT_EQ(k.results.QovSlopeBendTwo(), 0.0f);
    // One Overflow box per overflowing call, none for 1290.
    EXPECT_EQ(k.boxes(), QStringList({box("QovSlopeBendTwo", vberr::Overflow), box("QovSlopeBendTwo", vberr::Overflow)}));
}

TEST(YieldPower, IntegratesToTheFirstLargestForce)
{
    struct Case {
        std::initializer_list<double> forces;
        std::initializer_list<double> displacements;
        float expected;
    };
    // Each expected value is the summed area in N·mm divided by 1000: 5 + 5 + 15 = 25 gives 0.025.
    const Case cases[] = {
        {{0, 10, 20}, {0, 1, 2}, 0.025f},          // 5 (first triangle) + 5 + 15 N mm
        {{0, 10, 20, 20}, {0, 1, 2, 3}, 0.025f},   // stops at the first 20
        {{4, 10, 20}, {0, 1, 2}, 0.027f},          // 5 + 7 + 15: the triangle ignores sample 0
        {{0, 10, 20, 5}, {0, 0.5, 1.5, 2}, 0.02f},  // 2.5 + 2.5 + 15
        {{0, -1, -2}, {0, 1, 2}, 0.0f},
        {{7}, {0}, 0.0f},
        {{}, {}, 0.0f},
    };
    for (const Case& c : cases) {
        Curve k;
        k.setForces(c.forces, c.displacements);
        EXPECT_EQ(k.results.yieldPower(), c.expected) << k.store.SampleCount;
        EXPECT_TRUE(k.boxes().isEmpty());
    }
}

TEST(QovGetTimeValueAverage, AveragesTheMiddleSixtyPercentOfTheTime)
{
    Curve k;
    std::vector<SampleRecord> s;
    for (int i = 0; i <= 10; ++i) {
        s.push_back({double(i * i), 0, 0, double(i)});
    }
    k.set(s); // samples at 2 s to 8 s inclusive: (4 + 9 + ... + 64) / 7
    // Bounds are 20 % and 80 % of the last time, inclusive: last time 10 gives 2 s to 8 s, and 203
    // / 7 = 29.
    EXPECT_EQ(k.results.QovGetTimeValueAverage(), 29.0f);

    k.set({{3, 0, 0, 0}, {5, 0, 0, 0}, {7, 0, 0, 0}}); // last time 0: every sample at time 0
    // Both bounds are 0 and inclusive, so all three count: (3 + 5 + 7) / 3 = 5.
    EXPECT_EQ(k.results.QovGetTimeValueAverage(), 5.0f);

    // Last time −1 puts the bounds at −0.2 and −0.8; neither sample, at 0 and −1, lies between
    // them.
    k.set({{3, 0, 0, 0}, {5, 0, 0, -1}}); // no sample between the bounds
    EXPECT_EQ(k.results.QovGetTimeValueAverage(), 0.0f);
    EXPECT_TRUE(k.boxes().isEmpty());

    k.set({}); // no last sample to read
    EXPECT_EQ(k.results.QovGetTimeValueAverage(), 0.0f);
    // Empty input is the only case here that raises a box.
    EXPECT_EQ(k.boxes(), QStringList({box("QovGetTimeValueAverage", vberr::SubscriptOutOfRange)}));
}

TEST(ModulusWorkMean, FewerThanFourSamples)
{
    Curve k;
    k.setForces({0, 10, 20}, {0, 0.5, 1});
    EXPECT_EQ(k.results.QovGetYangModus(), 0.0f);
    EXPECT_EQ(k.results.QovSlopeBendTwo(), 0.0f); // 25 % and 15 % both first reached at sample 1
    EXPECT_EQ(k.results.yieldPower(), 0.0125f);   // 2.5 + 2.5 + 7.5
    EXPECT_EQ(k.results.QovGetTimeValueAverage(), 10.0f);
    EXPECT_TRUE(k.boxes().isEmpty());
}
