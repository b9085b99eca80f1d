/*
 * Checks what each result number turns into: the first text a computation writes, the value stored
 * from it, and the list text scaled by the force unit factor. The checks run against reference
 * rows for loaded curves and against hand-built curves. evaluateResult leaves any failure pending
 * in an ErrorScope instead of throwing, so the tests read the pending error number from the scope.
 * valueText and percentText are also checked on their own at their rounding edges. Zero gauge
 * length, section, width or factor, and an empty store, show which results fall back to empty or 0
 * and which error stays pending.
 */
#include "curvefixture.h"

#include "platform/deferrederror.h"
#include "platform/vb.h"
#include "results/curveresults.h"
#include "results/resulttext.h"

#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using strevant::device::SampleRecord;
using strevant::platform::ErrorScope;
using strevant::test::Curve;
namespace results = strevant::results;
namespace vberr = strevant::platform::vberr;

namespace {

// One expected result: its number, the first and value texts, then the list text at factor 1 and
// at factor 1000. Only the list texts depend on the factor.
struct Row {
    qint32 n;
    const char* first;
    const char* value;
    const char* listN;  // force unit N (factor 1)
    const char* listKN; // force unit kN (factor 1000)
};

// Rows from data/expected.py, serial "000123".
const Row PlateauRows[] = {
    {1, "50", "50", "50", "50"},
    {2, "20", "20", "20", "20"},
    {3, "10", "10", "10", "10"},
    {4, "2", "2", "2", "2"},
    {5, "10000", "10000", "10000.00", "10.00"},
    {6, "14.95", "14.95", "14.95", "14.95"},
    {7, "7800", "7800", "7800.00", "7.80"},
    {8, "500", "500", "500.00", "0.50"},
    {9, "303", "303", "303.00", "0.30"},
    {10, "0", "0", "0.00", "0.00"},
    {11, "0", "0", "0.00", "0.00"},
    {12, "0", "0", "0.00", "0.00"},
    {13, "0", "0", "0.00", "0.00"},
    {14, "390", "390", "390.00", "0.39"},
    {15, "25.2%", "25.2%", "25.2%", "25.2%"},
    {16, "29.7%", "29.7%", "29.7%", "29.7%"},
    {17, "18750", "18750", "18750", "18750"},
    {18, "14.95", "14.95", "14.95", "14.95"},
    {19, "781134.10", "781134.1", "781134.1", "781134.1"},
    {20, "312.509", "312.509", "312.509", "312.509"},
    {21, "86.30", "86.3", "86.3", "86.3"},
    {22, "2000.312", "2000.312", "2000.312", "2000.312"},
    {23, "500", "500", "500", "500"},
    {24, "0", "0", "0", "0"},
    {25, "0", "0", "0", "0"},
    {26, "8022.765", "8022.765", "8022.765", "8022.765"},
    {27, "6250.186", "6250.186", "6250.186", "6250.186"},
    {28, "5987.654", "5987.654", "5987.654", "5987.654"},
    {29, "000123", "123", "123", "123"},
    {30, "0", "0", "0", "0"},
    {31, "", "0", "0", "0"},
    {0, "", "0", "0", "0"},
    {99, "", "0", "0", "0"},
};

// The plateau curve with L 10 mm, S 12.5 mm^2, w 5 mm, h 2.5 mm and a typed
// length after fracture of 13.7 mm.
const Row PlateauShortAskedRows[] = {
    {1, "10", "10", "10", "10"},
    {2, "12.5", "12.5", "12.5", "12.5"},
    {3, "5", "5", "5", "5"},
    {4, "2.5", "2.5", "2.5", "2.5"},
    {5, "10000", "10000", "10000.00", "10.00"},
    {6, "14.95", "14.95", "14.95", "14.95"},
    {7, "7800", "7800", "7800.00", "7.80"},
    {8, "800", "800", "800.00", "0.80"},
    {9, "160.0089", "160.009", "160.01", "0.16"},
    {10, "764.9778", "764.978", "764.98", "0.76"},
    {11, "0", "0", "0.00", "0.00"},
    {12, "0", "0", "0.00", "0.00"},
    {13, "0", "0", "0.00", "0.00"},
    {14, "624", "624", "624.00", "0.62"},
    {15, "126%", "126%", "126%", "126%"},
    {16, "37%", "37%", "37%", "37%"},
    {17, "4800", "4800", "4800", "4800"},
    {18, "14.95", "14.95", "14.95", "14.95"},
    {19, "6399.05", "6399.05", "6399.05", "6399.05"},
    {20, "500.015", "500.015", "500.015", "500.015"},
    {21, "86.30", "86.3", "86.3", "86.3"},
    {22, "2000.312", "2000.312", "2000.312", "2000.312"},
    {23, "800", "800", "800", "800"},
    {24, "0", "0", "0", "0"},
    {25, "0", "0", "0", "0"},
    {26, "8022.765", "8022.765", "8022.765", "8022.765"},
    {27, "6250.186", "6250.186", "6250.186", "6250.186"},
    {28, "5987.654", "5987.654", "5987.654", "5987.654"},
    {29, "000123", "123", "123", "123"},
    {30, "0", "0", "0", "0"},
};

// Covers only some of the numbers, among them the yield, elongation and force results.
const Row EarlyYieldRows[] = {
    {5, "10000", "10000", "10000.00", "10.00"},
    {6, "19.12", "19.12", "19.12", "19.12"},
    {7, "8100", "8100", "8100.00", "8.10"},
    {9, "195.7235", "195.724", "195.72", "0.20"},
    {14, "405", "405", "405.00", "0.41"},
    {15, "32%", "32%", "32%", "32%"},
    {16, "37.9%", "37.9%", "37.9%", "37.9%"},
    {19, "157344.90", "157344.9", "157344.9", "157344.9"},
    {20, "0.000", "0", "0", "0"},
    {21, "97.81", "97.81", "97.81", "97.81"},
    {22, "978.1388", "978.139", "978.139", "978.139"},
    {26, "7357.998", "7357.998", "7357.998", "7357.998"},
    {27, "2360", "2360", "2360", "2360"},
    {28, "0", "0", "0", "0"},
};

// Evaluates each row at factors 1 and 1000 with the serial 000123, which number 29 reads. It
// expects first and value to match at both factors, the list text to follow the factor, and no
// error to be pending or shown.
template <std::size_t N>
void expectRows(Curve& k, const Row (&rows)[N])
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        // A new scope for each row keeps one row's failure from being charged to the next.
        ErrorScope err(k.prompts, QStringLiteral("SaveFormualResule"));
        const results::ResultText n = results::evaluateResult(row.n, k.results, 1.0f, QStringLiteral("000123"), err);
        const results::ResultText kn =
            results::evaluateResult(row.n, k.results, 1000.0f, QStringLiteral("000123"), err);
        EXPECT_EQ(n.first, QString::fromLatin1(row.first));
        EXPECT_EQ(n.value, QString::fromLatin1(row.value));
        EXPECT_EQ(n.list, QString::fromLatin1(row.listN));
        EXPECT_EQ(kn.first, n.first);
        EXPECT_EQ(kn.value, n.value);
        EXPECT_EQ(kn.list, QString::fromLatin1(row.listKN));
        EXPECT_FALSE(err.pending());
    }
    EXPECT_TRUE(k.boxes().isEmpty()) << k.boxes().join(u'\n').toStdString();
}

// Evaluates one result and returns its texts and the error it left pending.
struct Outcome {
    results::ResultText text;
    // 0 means nothing was left pending.
    int error = 0;
};

Outcome evaluate(Curve& k, qint32 n, float factor = 1.0f, const QString& serial = QString())
{
    ErrorScope err(k.prompts, QStringLiteral("SaveFormualResule"));
    Outcome o;
    o.text = results::evaluateResult(n, k.results, factor, serial, err);
    o.error = err.error().number;
    // The scope is cleared once its number is read, so the pending error goes no further.
    err.clear();
    return o;
}

} // namespace

TEST(ResultTexts, MatchTheReferenceForEveryNumberInNAndKN)
{
    {
        SCOPED_TRACE("plateau");
        Curve k;
        k.load("curve_plateau.csv");
        expectRows(k, PlateauRows);
    }
    {
        SCOPED_TRACE("plateau, short gauge length, length after fracture asked");
        Curve k;
        k.load("curve_plateau.csv");
        // The shorter gauge length, smaller section and sizes, and a typed length of 13.7 mm
        // change most results; for example, 16 becomes (13.7 − 10) / 10 = 37%.
        k.specimen.GaugeLength = 10;
        k.specimen.SectionArea = 12.5f;
        k.specimen.SpecimenWidth = 5;
        k.specimen.SpecimenThick = 2.5f;
        k.settings.AskBreakLength = 1;
        k.specimen.BreakTotalLength = 13.7f;
        expectRows(k, PlateauShortAskedRows);
    }
    {
        SCOPED_TRACE("early yield");
        Curve k;
        k.load("curve_early_yield.csv");
        expectRows(k, EarlyYieldRows);
    }
}

TEST(ResultTexts, YieldStressFollowsTheYieldMethod)
{
    struct Case {
        qint16 method;
        const char* plateau;
        const char* earlyYield;
    };
    // Yield methods 1 to 4 give four different plateau values. Method 0 gives 0 on both curves,
    // and methods 2 and 4 give 0 on the early-yield curve.
    const Case cases[] = {
        {1, "301.254", "118"}, {2, "312.509", "0"}, {3, "300.017", "110"}, {4, "310.015", "0"}, {0, "0", "0"},
    };
    Curve plateau;
    plateau.load("curve_plateau.csv");
    Curve early;
    early.load("curve_early_yield.csv");
    for (const Case& c : cases) {
        // The same two curves serve every case, so only the method changes between evaluations.
        plateau.settings.YieldMethod = c.method;
        early.settings.YieldMethod = c.method;
        EXPECT_EQ(evaluate(plateau, 20).text.value, QString::fromLatin1(c.plateau)) << c.method;
        EXPECT_EQ(evaluate(early, 20).text.value, QString::fromLatin1(c.earlyYield)) << c.method;
    }
}

TEST(ValueText, RoundsToThreeDecimalsHalvesToEven)
{
    struct Case {
        const char* first;
        const char* expected;
    };
    // Halves go to the even thousandth: 2.0625 gives 2.062 and 2.1875 gives 2.188. A tiny negative
    // loses its sign, a leading point gains a 0, exponents are read and leading zeros are dropped.
    // Only a leading number counts, so 12abc gives 12, while A12 or an empty text gives 0. Values
    // far outside the 32-bit range in thousandths, such as 2500000 or 1.5E+15, come back as given.
    const Case cases[] = {
        {"0.5", "0.5"},
        {"0", "0"},
        {"-3.25", "-3.25"},
        {"12.34567", "12.346"},
        {"2.0625", "2.062"},
        {"2.1875", "2.188"},
        {"-2.0625", "-2.062"},
        {"-0.0004", "0"},
        {".46", "0.46"},
        {"1E-05", "0"},
        {"1.5E+02", "150"},
        {"000123", "123"},
        {"12abc", "12"},
        {"A12", "0"},
        {"", "0"},
        {"2147483.647", "2147483.647"},
        {"2500000", "2500000"},        // times 1000 leaves the 32-bit range
        {"2147483.648", "2147483.648"}, // 2^31 thousandths: unchanged
        {"1.5E+15", "1.5E+15"},
        {"-2147483.648", "-2147483.648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(results::valueText(QString::fromLatin1(c.first)), QString::fromLatin1(c.expected)) << c.first;
    }
    // A single-precision 12.34567 as its first text gives 12.346.
    EXPECT_EQ(results::valueText(strevant::platform::vb::CStr(12.34567f)), QStringLiteral("12.346"));
}

TEST(PercentText, RoundsTheRatioHalfAwayFromZeroThenScales)
{
    struct Case {
        double ratio;
        const char* expected;
    };
    // The ratio is rounded to three decimals, halves away from zero, then scaled to a percent. So
    // 0.2465 becomes 0.247 and shows as 24.7%, 0.0005 gives 0.1%, 0.0004 gives 0%, and −0.0125
    // becomes −0.013, or −1.3%. Whole percents carry no decimals, as 20% and 150% show.
    const Case cases[] = {
        {0.24687, "24.7%"}, {0.2, "20%"},    {1.5, "150%"},   {0.2465, "24.7%"}, {0.2475, "24.8%"},
        {0.0004, "0%"},     {0.0005, "0.1%"}, {-0.0125, "-1.3%"}, {0, "0%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(results::percentText(c.ratio), QString::fromLatin1(c.expected)) << c.ratio;
    }
}

TEST(ResultTexts, WorkedExamples)
{
    Curve k;
    // Maximum force at displacement 12.3435 mm (L 50): ratio 0.24687.
    k.setForces({0, 1234.5678, 1000, 900, 800}, {0, 12.3435, 13, 14, 15});
    // 0.24687 rounds to 0.247, shown as 24.7%.
    EXPECT_EQ(evaluate(k, 15).text.value, QStringLiteral("24.7%"));
    const Outcome f = evaluate(k, 5, 1000.0f);
    // The force value keeps three decimals. The list divides by 1000 and keeps two, so 1.2345678
    // gives 1.23.
    EXPECT_EQ(f.text.value, QStringLiteral("1234.568"));
    EXPECT_EQ(f.text.list, QStringLiteral("1.23"));

    k.setForces({0, 7125, 100, 50, 10}); // 7125 / 20 = 356.25 N/mm^2
    const Outcome t = evaluate(k, 8);
    // At factor 1 the stress is listed unchanged.
    EXPECT_EQ(t.text.value, QStringLiteral("356.25"));
    EXPECT_EQ(t.text.list, QStringLiteral("356.25"));

    // 29 reads the leading number of the serial: 000123 gives 123, and A12 gives 0.
    EXPECT_EQ(evaluate(k, 29, 1, QStringLiteral("000123")).text.value, QStringLiteral("123"));
    EXPECT_EQ(evaluate(k, 29, 1, QStringLiteral("A12")).text.value, QStringLiteral("0"));
    // Numbers outside 1 to 30, and 24, 25 and 30 on this curve, store and list 0.
    for (const qint32 n : {24, 25, 30, 0, 31, -5, 1000}) {
        const Outcome o = evaluate(k, n);
        EXPECT_EQ(o.text.value, QStringLiteral("0")) << n;
        EXPECT_EQ(o.text.list, QStringLiteral("0")) << n;
    }

    // Flexural modulus below 1: "#.00" writes ".39", stored as 0.39. With
    // L = 1 mm, w = 10 mm, h = 2 mm: k = 10 N / 0.08 mm, 125 / 320.
    k.specimen.GaugeLength = 1;
    k.setForces({0, 15, 25, 100}, {0, 1, 1.08, 2});
    const Outcome d = evaluate(k, 19);
    // The first text has no leading zero; the stored value adds one.
    EXPECT_EQ(d.text.first, QStringLiteral(".39"));
    EXPECT_EQ(d.text.value, QStringLiteral("0.39"));
    EXPECT_TRUE(k.boxes().isEmpty());
}

TEST(ResultTexts, ZeroGaugeLengthLeavesTheElongationsEmpty)
{
    Curve k;
    k.load("curve_plateau.csv");
    k.specimen.GaugeLength = 0;
    for (const qint32 n : {15, 16}) {
        const Outcome o = evaluate(k, n);
        // Each elongation divides by L, so all three of its texts stay empty and DivisionByZero
        // stays pending.
        EXPECT_EQ(o.text.first, QString()) << n;
        EXPECT_EQ(o.text.value, QString()) << n;
        EXPECT_EQ(o.text.list, QString()) << n;
        EXPECT_EQ(o.error, vberr::DivisionByZero) << n;
    }
    // The gauge length itself, and results 9, 17 and 19, store 0.
    EXPECT_EQ(evaluate(k, 1).text.value, QStringLiteral("0"));
    // x = 0: the curve stands at 0 mm at sample 0 only, so the force there.
    EXPECT_EQ(evaluate(k, 9).text.value, QStringLiteral("0"));
    EXPECT_EQ(evaluate(k, 17).text.value, QStringLiteral("0"));
    EXPECT_EQ(evaluate(k, 19).text.value, QStringLiteral("0"));
}

TEST(ResultTexts, ZeroSectionOrSizeStoresZeroAndReports)
{
    Curve k;
    k.load("curve_plateau.csv");
    k.specimen.SectionArea = 0;
    for (const qint32 n : {8, 9, 14, 20, 23}) {
        // Each result that divides by S stores 0 with an empty first text and leaves an error
        // pending.
        const Outcome o = evaluate(k, n);
        EXPECT_EQ(o.text.first, QString()) << n;
        EXPECT_EQ(o.text.value, QStringLiteral("0")) << n;
        EXPECT_NE(o.error, 0) << n;
    }
    // 9 with S = 0 at a displacement of 5 mm: 6060 / 0; 10 finds no force at
    // 50 mm: 0 / 0.
    EXPECT_EQ(evaluate(k, 9).error, vberr::DivisionByZero);
    EXPECT_EQ(evaluate(k, 10).error, vberr::Overflow);

    k.specimen.SectionArea = 20;
    k.specimen.SpecimenWidth = 0;
    const Outcome y = evaluate(k, 17);
    // 17 divides by the width and reports the failure.
    EXPECT_EQ(y.text.value, QStringLiteral("0"));
    EXPECT_EQ(y.error, vberr::DivisionByZero);
    const Outcome d = evaluate(k, 19); // zero width: modulus 0 without a report
    EXPECT_EQ(d.text.first, QStringLiteral(".00"));
    EXPECT_EQ(d.text.value, QStringLiteral("0"));
    EXPECT_EQ(d.error, 0);
}

TEST(ResultTexts, NoForceUnitFactorLeavesTheForceListTextUnformed)
{
    Curve k;
    k.load("curve_plateau.csv");
    const Outcome f = evaluate(k, 5, 0.0f);
    // The force is stored, but its list text needs a division by the factor, so it is left unset
    // with DivisionByZero pending; for 10, 0 / 0 gives Overflow instead.
    EXPECT_EQ(f.text.value, QStringLiteral("10000"));
    EXPECT_EQ(f.text.list, std::nullopt);
    EXPECT_EQ(f.error, vberr::DivisionByZero);
    const Outcome z = evaluate(k, 10, 0.0f); // 0 / 0
    EXPECT_EQ(z.text.list, std::nullopt);
    EXPECT_EQ(z.error, vberr::Overflow);
    const Outcome l = evaluate(k, 6, 0.0f);
    // A length is not scaled, so the zero factor leaves its list text intact and raises no error.
    EXPECT_EQ(l.text.list, QStringLiteral("14.95"));
    EXPECT_EQ(l.error, 0);
}

TEST(ResultTexts, EmptyStoreStoresZeroForEveryNumber)
{
    Curve k;
    // Every computation number runs on a curve with no samples and the serial 7.
    for (qint32 n = 1; n <= 30; ++n) {
        const Outcome o = evaluate(k, n, 1.0f, QStringLiteral("7"));
        if (n == 15) {
            EXPECT_EQ(o.text.value, QString()) << n; // no sample at the maximum to read
        } else if (n == 16) {
            EXPECT_EQ(o.text.value, QStringLiteral("0%")) << n; // the elongation reported its own failure
        } else if (n <= 4 || n == 29) {
            EXPECT_NE(o.text.value, QStringLiteral("0")) << n; // from the specimen and the serial
        } else {
            EXPECT_EQ(o.text.value, QStringLiteral("0")) << n;
        }
    }
    // The last sample's displacement and the break sample do not exist.
    EXPECT_EQ(evaluate(k, 6).error, vberr::SubscriptOutOfRange);
    EXPECT_EQ(evaluate(k, 7).error, vberr::SubscriptOutOfRange);
    EXPECT_EQ(evaluate(k, 15).error, vberr::SubscriptOutOfRange);
}
