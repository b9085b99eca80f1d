/*
 * Turns one numbered result formula, evaluated on a tested curve, into the three texts of a
 * ResultText. firstText picks the computation for the number: specimen dimensions, samples from
 * the curve's store, or a CurveResults method, written with a point as the decimal sign.
 * evaluateResult then derives the stored text from that first text and the list text from the
 * stored text. Each step that can throw runs inside the caller's ErrorScope, so a failure is
 * recorded there and the later steps still run on whatever text was formed.
 */
#include "results/resulttext.h"

#include "platform/deferrederror.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "results/curveresults.h"

#include <QStringView>

#include <limits>

namespace strevant::results {

using platform::VbException;
using platform::vb::DecimalSign;
using platform::vb::f32;
namespace vb = platform::vb;
namespace vberr = platform::vberr;

namespace {

// Every number here is written with a point as the decimal sign, whatever the locale.
constexpr DecimalSign Point = DecimalSign::Point;

// A product of 32-bit integers; outside the range it overflows.
qint32 product(qint32 a, qint32 b)
{
    // The product is formed in 64 bits, so the range check sees the true value before it is
    // narrowed back to 32 bits.
    const qint64 p = qint64(a) * b;
    if (p > std::numeric_limits<qint32>::max() || p < std::numeric_limits<qint32>::min()) {
        throw VbException(vberr::Overflow);
    }
    return qint32(p);
}

// The lambdas below are called only inside the cases that need them, so store.at and the curve
// methods run only for the chosen number.
QString firstText(qint32 n, const CurveResults& curve, const QString& specimenSerial)
{
    const device::SampleStore& store = curve.store();
    const core::SpecimenState& sp = curve.specimen();
    const qint32 L = sp.GaugeLength;
    const double S = sp.SectionArea;
    const double w = sp.SpecimenWidth;
    const double h = sp.SpecimenThick;
    const double fmax = store.MaxForce;
    const auto lastDisplacement = [&] { return store.at(store.SampleCount - 1).Displacement; };
    const auto breakForce = [&] { return store.at(curve.GetBreakPower()).Force; };
    const auto stressAt = [&](float x) { return vb::CStr(f32(vb::Divide<double>(curve.GetPressValue(x), S)), Point); };

    switch (n) {
    case 1:
        return vb::CStr(L);
    case 2:
        return vb::CStr(sp.SectionArea, Point);
    case 3:
        return vb::CStr(sp.SpecimenWidth, Point);
    case 4:
        return vb::CStr(sp.SpecimenThick, Point);
    case 5:
        return vb::CStr(fmax, Point);
    case 6:
    case 18:
        return vb::CStr(lastDisplacement(), Point);
    case 7:
        return vb::CStr(breakForce(), Point);
    case 8:
    case 23:
        return vb::CStr(vb::Divide<double>(fmax, S), Point);
    case 9:
        return stressAt(f32(L * 0.1));
    case 10:
        return stressAt(f32(double(L)));
    case 11:
    case 12:
    case 13:
        // The multiple is n - 9, so 11, 12 and 13 read the stress at 2, 3 and 4 times L; for
        // example, n = 12 and L = 50 give 150.
        return stressAt(f32(double(product(n - 9, L))));
    case 14:
        return vb::CStr(vb::Divide<double>(breakForce(), S), Point);
    case 15:
        return percentText(vb::Divide<double>(store.at(curve.MaxPowerEncoder()).Displacement, L));
    case 16:
        return percentText(vb::Divide<double>(curve.Elongation(), L));
    case 17:
        // The numerator is 3·fmax·L and the denominator is 2·w·h²; for example, fmax = 600, L =
        // 80, w = 10 and h = 4 give 144000 / 320 = 450.
        return vb::CStr(vb::Divide<double>(3 * fmax * L, 2 * w * h * h), Point);
    case 19:
        return vb::Format(curve.QovSlopeBendTwo(), QStringLiteral("#.00"), Point);
    case 20:
        return vb::Format(f32(vb::Divide<double>(curve.QovYieldValue(), S)), QStringLiteral("#0.000"), Point);
    case 21:
        return vb::Format(curve.yieldPower(), QStringLiteral("#.00"), Point);
    case 22:
        return vb::CStr(curve.QovGetYangModus(), Point);
    case 24:
    case 25:
    case 30:
        // These three numbers always yield the text "0", with no computation.
        return QStringLiteral("0");
    case 26:
        return vb::CStr(curve.QovGetTimeValueAverage(), Point);
    case 27:
        return vb::CStr(curve.QovGetYieldUpNolvdt(), Point);
    case 28:
        return vb::CStr(curve.QovGetYieldDownNolvdt(), Point);
    case 29:
        return specimenSerial;
    default:
        return QString();
    }
}

} // namespace

QString valueText(const QString& first)
{
    try {
        const double v = vb::Val(first);
        // Scaling by 1000 before the integer conversion rounds to thousandths; for example,
        // 12.34567 becomes 12345.67, then 12346, then 12.346.
        const qint32 thousandths = vb::CLng(v * 1000);
        return vb::CStr(double(thousandths) / 1000, Point);
    } catch (const VbException&) {
        // Any VbException from Val or CLng, such as an out-of-range product, leaves the text as it
        // came in.
        return first;
    }
}

QString percentText(double ratio)
{
    // The rounding goes through the formatted text, so the rounded ratio is the value the "0.000"
    // format shows.
    const double rounded = vb::Val(vb::Format(ratio, QStringLiteral("0.000"), Point));
    return vb::CStr(rounded * 100, Point) + QLatin1Char('%');
}

bool isForceResult(qint32 formulaNo)
{
    return formulaNo == 5 || (formulaNo >= 7 && formulaNo <= 14);
}

ResultText evaluateResult(qint32 formulaNo, const CurveResults& curve, float forceUnitFactor,
                          const QString& specimenSerial, platform::ErrorScope& err)
{
    ResultText r;
    // If firstText throws, err records the failure and r.first keeps its default empty value.
    err.attempt([&] { r.first = firstText(formulaNo, curve, specimenSerial); });
    // Results 15 and 16 already end in "%"; valueText reads only the leading number, so passing
    // them through it would drop the sign.
    r.value = (formulaNo == 15 || formulaNo == 16) ? r.first : valueText(r.first);
    if (isForceResult(formulaNo)) {
        err.attempt([&] {
            // If the value cannot be read or divided by the factor, err records the failure and
            // list stays without a value.
            r.list = vb::Format(vb::Divide<double>(vb::Val(r.value), double(forceUnitFactor)), QStringLiteral("#0.00"), Point);
        });
    } else {
        r.list = r.value;
    }
    return r;
}

} // namespace strevant::results
