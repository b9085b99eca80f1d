/*
 * Computes values from the sample curve, both for CurveResults and for the free helpers
 * QovGetPowerloop, ArcCos and YieldArc. Each public method hands its body to runProcedure under
 * its own name, which reports a failure such as an out-of-range sample read and gives 0. A failure
 * inside a nested call, such as PowerMaxLoadcell inside MaxPowerEncoder, is reported under the
 * inner routine's name. Samples are read through F, d and t. Forces and displacements are rounded
 * with f32 before comparisons, while interpolation and sums keep double precision.
 */
#include "results/curveresults.h"

#include "platform/deferrederror.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "results/procedure.h"

#include <cmath>
#include <limits>

namespace strevant::results {

using platform::ErrorScope;
using platform::VbException;
using platform::vb::f32;
namespace vberr = platform::vberr;
using detail::runProcedure;

CurveResults::CurveResults(const device::SampleStore& store, const core::SpecimenState& specimen,
                           const device::DeviceSettings& settings, platform::Prompts& prompts)
    : store_(store), specimen_(specimen), settings_(settings), prompts_(prompts)
{
}

qint32 CurveResults::idx(double r) const
{
    // The target is r times MaxForce, rounded to single precision. For example, r = 0.2 with
    // MaxForce 1000 gives the first sample at 200 N or more.
    return QovGetPowerloop(f32(r * store_.MaxForce));
}

qint32 CurveResults::GetBreakPower() const
{
    return runProcedure<qint32>(prompts_, QStringLiteral("GetBreakPower"), [&](ErrorScope&) {
        const qint32 n = store_.SampleCount;
        if (n < 4) {
            // Below four samples the last index is returned; with no samples that is -1.
            return n - 1;
        }
        float m = 0;
        // The >= keeps m at the largest of the last three forces, and the second loop then takes
        // the latest index holding it. For example, forces 10, 12, 12 give n - 1.
        for (qint32 i = n - 3; i <= n - 1; ++i) {
            if (f32(F(i)) >= m) {
                m = f32(F(i));
            }
        }
        qint32 result = 0;
        for (qint32 i = n - 3; i <= n - 1; ++i) {
            if (f32(F(i)) == m) {
                result = i;
            }
        }
        return result;
    });
}

float CurveResults::GetPressValue(float x) const
{
    return runProcedure<float>(prompts_, QStringLiteral("GetPressValue"), [&](ErrorScope&) {
        const double xd = x;
        for (qint32 i = 0; i <= store_.SampleCount - 2; ++i) {
            const double d0 = d(i);
            const double d1 = d(i + 1);
            // The bracket test uses single-precision displacements, while the interpolation uses
            // the stored doubles. For example, d0 = 1, d1 = 2, forces 10 and 20 and x = 1.5 give
            // 15.
            if (f32(d0) <= x && f32(d1) >= x) {
                // Both displacements at x: the force where the curve first
                // stands there.
                if (d1 == d0) {
                    return f32(F(i));
                }
                return f32(F(i) + (xd - d0) * (F(i + 1) - F(i)) / (d1 - d0));
            }
        }
        return 0.0f;
    });
}

float CurveResults::PowerMaxLoadcell() const
{
    return runProcedure<float>(prompts_, QStringLiteral("PowerMaxLoadcell"), [&](ErrorScope&) {
        float m = 0;
        for (qint32 i = 1; i <= store_.SampleCount - 1; ++i) {
            const float f = f32(F(i));
            if (f > m) {
                m = f;
            }
        }
        return m;
    });
}

qint32 CurveResults::MaxPowerEncoder() const
{
    return runProcedure<qint32>(prompts_, QStringLiteral("MaxPowerEncoder"), [&](ErrorScope&) {
        const float m = PowerMaxLoadcell();
        // The highest index wins, so the scan runs from the end.
        for (qint32 i = store_.SampleCount - 1; i >= 1; --i) {
            if (f32(F(i)) == m) {
                return i;
            }
        }
        return qint32(0);
    });
}

float CurveResults::Elongation() const
{
    return runProcedure<float>(prompts_, QStringLiteral("Elongation"), [&](ErrorScope&) {
        if (settings_.AskBreakLength == 1) {
            return f32(double(specimen_.BreakTotalLength) - double(specimen_.GaugeLength));
        }
        // With no samples GetBreakPower gives -1, so this read is out of range; the routine
        // reports it and returns 0.
        return f32(d(GetBreakPower()));
    });
}

qint32 QovGetPowerloop(const device::SampleStore& store, float v)
{
    // A result of 0 means either that sample 0 already reaches v or that no sample does.
    for (qint32 i = 0; i <= store.SampleCount - 1; ++i) {
        if (f32(store.at(i).Force) >= v) {
            return i;
        }
    }
    return 0;
}

qint32 CurveResults::QovGetPowerloop(float v) const
{
    return runProcedure<qint32>(prompts_, QStringLiteral("QovGetPowerloop"),
                                [&](ErrorScope&) { return results::QovGetPowerloop(store_, v); });
}

float CurveResults::QovGetElasloop(float a, float b) const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovGetElasloop"), [&](ErrorScope&) {
        // CLng rounds half to even, so a = 2.5 reads sample 2 and a = 3.5 reads sample 4. Equal
        // indices give a zero denominator and so 0.
        const qint32 ia = platform::vb::CLng(double(a));
        const qint32 ib = platform::vb::CLng(double(b));
        const double dd = d(ia) - d(ib);
        if (dd == 0) {
            return 0.0f;
        }
        return f32((F(ia) - F(ib)) / dd);
    });
}

float CurveResults::slope(qint32 s, qint32 n, bool overTime) const
{
    // The last index s + n - 1 is checked in 64 bits, so it cannot wrap before any sample is read.
    if (n > 0 && qint64(s) + n - 1 > std::numeric_limits<qint32>::max()) {
        throw VbException(vberr::Overflow);
    }
    double sumX = 0;
    double sumF = 0;
    double sumXF = 0;
    float sumXX = 0;
    for (qint32 k = 0; k < n; ++k) {
        const device::SampleRecord& r = store_.at(s + k);
        const double x = overTime ? r.Time : r.Displacement;
        sumX += x;
        sumF += r.Force;
        sumXF += x * r.Force;
        // sumXX is rounded to single precision at every step while the other sums stay double, and
        // this rounded value feeds the denominator.
        sumXX = f32(double(sumXX) + x * x);
    }
    // This is the least-squares slope (n·ΣxF − Σx·ΣF) / (n·Σx² − (Σx)²). For example, points
    // (0,0), (1,2) and (2,4) give (30 − 18) / (15 − 9) = 2. With n ≤ 0 every sum stays 0, so the
    // result is 0.
    const double den = double(n) * double(sumXX) - sumX * sumX;
    if (den == 0) {
        return 0.0f;
    }
    return f32((double(n) * sumXF - sumX * sumF) / den);
}

float CurveResults::QovGetSlopeTime(qint32 s, qint32 n) const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovGetSlopeTime"),
                               [&](ErrorScope&) { return slope(s, n, true); });
}

float CurveResults::QovGetSlopeEncoder(qint32 s, qint32 n) const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovGetSlopeEncoder"),
                               [&](ErrorScope&) { return slope(s, n, false); });
}

float CurveResults::QovGetElasEncoder(float f1, float f2) const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovGetElasEncoder"), [&](ErrorScope&) {
        const qint32 ia = QovGetPowerloop(f1);
        const qint32 ib = QovGetPowerloop(f2);
        // When f1 and f2 are first reached at the same sample, the forces are equal and the result
        // is 0 before any displacement is read.
        const double df = F(ia) - F(ib);
        if (df == 0) {
            return 0.0f;
        }
        const double dd = d(ia) - d(ib);
        if (dd == 0) {
            return 0.0f;
        }
        return f32(df / dd);
    });
}

double ArcCos(double x)
{
    // Here 4·atan(1) is pi and 2·atan(1) is pi/2, and each branch keeps atan's argument finite.
    // For example, x = -1 gives pi, x = 0 gives pi/2 and x = 1 gives 0.
    if (x >= -1 && x < -0.5) {
        return std::atan(std::sqrt(1 - x * x) / x) + 4 * std::atan(1.0);
    }
    if (x >= -0.5 && x <= 0.5) {
        return 2 * std::atan(1.0) - std::atan(x / std::sqrt(1 - x * x));
    }
    if (x > 0.5 && x <= 1) {
        return std::atan(std::sqrt(1 - x * x) / x);
    }
    return 0;
}

double YieldArc(platform::Prompts& prompts, double x1, double y1, double x2, double y2, double x3, double y3)
{
    ErrorScope err(prompts, QStringLiteral("YieldArc"));
    // a and b are the legs from (x2, y2), and c is the side facing that point; the law of cosines
    // then gives cos = (a² + b² − c²) / (2ab). For example, legs from the origin to (1,0) and
    // (0,1) give cos 0 and about 90 degrees.
    const double a = std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
    const double b = std::sqrt((x2 - x3) * (x2 - x3) + (y2 - y3) * (y2 - y3));
    const double c = std::sqrt((x1 - x3) * (x1 - x3) + (y1 - y3) * (y1 - y3));
    double cosine = 0;
    const double num = a * a + b * b - c * c;
    const double den = 2 * a * b;
    err.attempt([&] { cosine = platform::vb::Divide(num, den); });
    return ArcCos(cosine) * 180 / 3.1415926;
}

} // namespace strevant::results
