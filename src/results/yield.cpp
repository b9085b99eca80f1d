/*
 * Finds yield values on the curve by scanning sample positions between bounds obtained from idx,
 * and returns the value F gives at the detected sample, or 0 when none is found. Each method runs
 * inside runProcedure under its own name, so a failure is reported through prompts_. QovYieldValue
 * chooses among the four detectors by settings_.YieldMethod. QovGetYieldUpNolvdt first tries the
 * second detector and falls back to a scan of QovGetSlopeTime. QovGetYieldDownNolvdt builds on the
 * upper value and searches onward from its sample for the lowest F value.
 */
#include "results/curveresults.h"

#include "platform/deferrederror.h"
#include "platform/vb.h"
#include "results/procedure.h"

namespace strevant::results {

using platform::ErrorScope;
using platform::vb::f32;
using detail::runProcedure;

namespace {
// A sample index as the slope between two samples takes it.
float indexArg(qint32 i)
{
    // The index goes through double and is then narrowed to float.
    return f32(double(i));
}
} // namespace

float CurveResults::QovYieldValue() const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovYieldValue"), [&](ErrorScope&) {
        switch (settings_.YieldMethod) {
        case 1:
            return QovYieldNolvdt();
        case 2:
            return QovYieldNolvdtTwo();
        case 3:
            return QovYieldNolvdtThree();
        case 4:
            return QovYieldNolvdtFour();
        default:
            // A YieldMethod other than 1 to 4 gives 0, the same as "no yield found".
            return 0.0f;
        }
    });
}

float CurveResults::QovYieldNolvdt() const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovYieldNolvdt"), [&](ErrorScope&) {
        const qint32 e = idx(0.7);
        const qint32 s = idx(double(settings_.ElasticLower));
        const qint32 u = idx(double(settings_.ElasticUpper));
        const float k0 = QovGetElasloop(indexArg(u), indexArg(u + 1));
        // A reference slope below 0.001 ends the search with 0 before it is used as a divisor.
        if (double(k0) < 0.001) {
            return 0.0f;
        }
        for (qint32 i = s; i <= e; ++i) {
            const float k = QovGetElasloop(indexArg(i + 1), indexArg(i + 2));
            // The scan stops at the first nearly flat slope, or at the first slope whose ratio to
            // k0 is below YieldSlopeRatio; for example, k0 = 2.0 and k = 0.5 give a ratio of 0.25,
            // which stops the scan when the setting is 0.3.
            if (double(k) < 0.0001 || f32(double(k) / double(k0)) < settings_.YieldSlopeRatio) {
                return f32(F(i + 2));
            }
        }
        return 0.0f;
    });
}

float CurveResults::QovYieldNolvdtTwo() const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovYieldNolvdtTwo"), [&](ErrorScope&) {
        const qint32 s = idx(0.3);
        const qint32 e = idx(0.98);
        // The upper bound e - 9 keeps the furthest read, i + 8, at or below e - 1; if s > e - 9,
        // the loop does not run and the result is 0.
        for (qint32 i = s; i <= e - 9; ++i) {
            const double c = F(i + 4);
            // c must be strictly above the four values before it and at least each of the four
            // after it; for example, the values 1 2 3 4 5 5 4 3 2 give c = 5. The last comparison
            // uses the value after rounding to float.
            if (c > F(i) && c > F(i + 1) && c > F(i + 2) && c > F(i + 3) && c >= F(i + 5) && c >= F(i + 6) &&
                c >= F(i + 7) && c >= double(f32(F(i + 8)))) {
                return f32(c);
            }
        }
        return 0.0f;
    });
}

float CurveResults::QovYieldNolvdtThree() const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovYieldNolvdtThree"), [&](ErrorScope&) {
        const qint32 s = idx(0.15);
        const qint32 e = idx(0.99);
        for (qint32 i = s + 1; i <= e; ++i) {
            const double di = d(i);
            const double fi = F(i);
            const double d4 = d(i + 4);
            const double f4 = F(i + 4);
            // The scan starts at s + 1 and returns fi at the first sample where the angle YieldArc
            // gives for these coordinates drops below 89.9.
            const float angle = f32(YieldArc(prompts_, d4, fi, di, fi, d4, f4));
            if (angle < 89.9f) {
                return f32(fi);
            }
        }
        return 0.0f;
    });
}

float CurveResults::QovYieldNolvdtFour() const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovYieldNolvdtFour"), [&](ErrorScope&) {
        const qint32 s15 = idx(0.15);
        const qint32 s25 = idx(0.25);
        const qint32 e = idx(0.99);
        const float k0 = QovGetSlopeTime(s15, s25 - s15 - 1);
        // The negated comparison also rejects NaN, because every comparison with NaN is false, as
        // well as zero and negative slopes.
        if (!(k0 > 0)) {
            return 0.0f;
        }
        // The scan runs only while more than 20 samples remain before e, so each window of 10
        // stays inside the range.
        for (qint32 i = s25; e - i > 20; ++i) {
            const float k = QovGetSlopeTime(i, 10);
            // For example, k0 = 5 and k = 1.5 give a ratio of 0.3, which is below 0.4, so F at i +
            // 10 is returned.
            if (double(f32(double(k) / double(k0))) < 0.4) {
                return f32(F(i + 10));
            }
        }
        return 0.0f;
    });
}

float CurveResults::QovGetYieldUpNolvdt() const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovGetYieldUpNolvdt"), [&](ErrorScope&) {
        float v = QovYieldNolvdtTwo();
        if (v > 0) {
            return v;
        }
        const qint32 a = idx(0.15);
        const qint32 b = idx(1);
        // v carries over from step to step: near b the last slope stays.
        for (qint32 i = a; i <= b; i += 10) {
            if (b - i > 10) {
                v = QovGetSlopeTime(i, 10);
            }
            if (v <= 0) {
                return f32(F(i));
            }
            if (i > b - 10) {
                break; // the next step would pass b (and could overflow)
            }
        }
        return 0.0f;
    });
}

float CurveResults::QovGetYieldDownNolvdt() const
{
    return runProcedure<float>(prompts_, QStringLiteral("QovGetYieldDownNolvdt("), [&](ErrorScope&) {
        const float up = QovGetYieldUpNolvdt();
        const qint32 j = up > 0 ? QovGetPowerloop(up) : 0;
        // This also covers the case where no upper yield was found, since j is 0 then; otherwise
        // at least 60 must be the returned position.
        if (j < 60) {
            return 0.0f;
        }
        const qint32 k = idx(1);
        // Starting the running minimum at MaxForce means any sample at or below it replaces it;
        // the result is the lowest F value from j to k.
        double m = store_.MaxForce;
        for (qint32 i = j; i <= k; ++i) {
            const double f = F(i);
            if (f <= m) {
                m = f;
            }
        }
        // A minimum that is not below the upper yield value is reported as 0.
        return m < double(up) ? f32(m) : 0.0f;
    });
}

} // namespace strevant::results
