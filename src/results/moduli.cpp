/*
 * Derives single results from the recorded samples and specimen sizes. Each body runs through
 * runProcedure, so any failing step, the Overflow thrown here included, shows that routine's
 * report and yields 0.
 */
#include "results/curveresults.h"

#include "platform/deferrederror.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "results/procedure.h"

#include <array>
#include <limits>

namespace strevant::results {

using platform::ErrorScope;
using platform::VbException;
using platform::vb::f32;
namespace vberr = platform::vberr;
using detail::runProcedure;

float CurveResults::QovGetYangModus() const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovGetYangModus"), [&](ErrorScope&) {
        std::array<float, 7> k{}; // k[1] .. k[6]
        const qint32 a = idx(1);
        const qint32 b = QovGetPowerloop(QovYieldNolvdtTwo());
        // b cuts the curve only when it lies above 60 and before a.
        const qint32 end = (b > 60 && b < a) ? b : a;
        // Under 60 samples every k stays zero, no pair sum beats 0 and the result is 0. For end
        // 120, m is 20 and the segment starts are 0, 20, ..., 100.
        if (end >= 60) {
            const qint32 m = end / 6;
            for (qint32 j = 1; j <= 6; ++j) {
                k[std::size_t(j)] = QovGetSlopeEncoder((j - 1) * m, m);
            }
        }
        float best = 0;
        qint32 pair = 0;
        // Takes the first adjacent pair with the largest summed slope and returns the steeper
        // slope of that pair.
        for (qint32 j = 1; j <= 5; ++j) {
            const float sum = f32(double(k[std::size_t(j)]) + double(k[std::size_t(j + 1)]));
            if (sum > best) {
                best = sum;
                pair = j;
            }
        }
        if (pair == 0) {
            return 0.0f;
        }
        const float kp = k[std::size_t(pair)];
        const float kq = k[std::size_t(pair + 1)];
        return kp > kq ? kp : kq;
    });
}

float CurveResults::QovSlopeBendTwo() const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovSlopeBendTwo"), [&](ErrorScope&) {
        const double w = specimen_.SpecimenWidth;
        const double h = specimen_.SpecimenThick;
        const double den = 4 * w * h * h * h;
        if (f32(den) <= 0) {
            return 0.0f;
        }
        const double fmax = store_.MaxForce;
        const float k = QovGetElasEncoder(f32(0.25 * fmax), f32(0.15 * fmax));
        const qint64 l = specimen_.GaugeLength;
        const qint64 cube = l * l * l;
        // The cube is formed in 64 bits so that any value outside the 32-bit range throws
        // Overflow.
        if (cube > std::numeric_limits<qint32>::max() || cube < std::numeric_limits<qint32>::min()) {
            throw VbException(vberr::Overflow);
        }
        return f32(double(cube) / den * double(k));
    });
}

float CurveResults::yieldPower() const
{
    return runProcedure<float>(prompts_, QStringLiteral("yieldPower"), [&](ErrorScope&) {
        const qint32 n = store_.SampleCount;
        float m = 0;
        // m starts at 0, so with every force below 0 no sample equals m and the result is 0, as it
        // is for n of 1 or less.
        for (qint32 i = 1; i <= n - 1; ++i) {
            const float f = f32(F(i));
            if (f >= m) {
                m = f;
            }
        }
        qint32 p = -1;
        for (qint32 i = 1; i <= n - 1; ++i) {
            if (f32(F(i)) == m) {
                p = i;
                break;
            }
        }
        if (p < 0) {
            return 0.0f;
        }
        float work = 0;
        // Sums trapezoids over displacement up to the peak sample p, with an added 0.5·F(1)·d(1)
        // at sample 1; the total is divided by 1000.
        for (qint32 i = 1; i <= p; ++i) {
            if (i == 1) {
                work = f32(double(work) + 0.5 * F(1) * d(1));
            }
            const double dd = d(i) - d(i - 1);
            work = f32(double(work) + (dd * F(i - 1) + dd * 0.5 * (F(i) - F(i - 1))));
        }
        return f32(double(work) / 1000);
    });
}

float CurveResults::QovGetTimeValueAverage() const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovGetTimeValueAverage"), [&](ErrorScope&) {
        const qint32 n = store_.SampleCount;
        const double last = f32(t(n - 1));
        // Only samples timed within 20% to 80% of the last sample's time count: a last time of 10
        // takes times 2 to 8 inclusive.
        const double from = 0.2 * last;
        const double to = 0.8 * last;
        float sum = 0;
        qint32 count = 0;
        for (qint32 i = 0; i <= n - 1; ++i) {
            const device::SampleRecord& r = store_.at(i);
            if (r.Time >= from && r.Time <= to) {
                sum = f32(double(sum) + r.Force);
                ++count;
            }
        }
        if (count == 0) {
            return 0.0f;
        }
        return f32(double(sum) / double(count));
    });
}

} // namespace strevant::results
