/*
 * Computes the chart's axis maxima and division counts, and maps samples to plot coordinates,
 * without touching any widget. ChkCYValue and refitView both take their new maxima from
 * refitValues, which divides a view's data maxima by the fill factor. Both then pass the maxima
 * through roundAxes. roundAxes uses dataTrans, which applies fine steps for values in (0.1, 1] and
 * niceNumber's 1-2-5-10 rule elsewhere. Intermediate results go through vb::f32 so they follow
 * single-precision arithmetic. samplePoint turns one sample into twips coordinates, or into an
 * error number when that fails.
 */
#include "mainwindow/chart/chartmath.h"

#include "device/devicestate.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <cmath>
#include <limits>
#include <optional>

namespace strevant::mainwindow {

namespace vb = platform::vb;

namespace {

constexpr qint32 Int16Max = std::numeric_limits<qint16>::max();

// Clamps a division count to 0..32767. NaN and non-positive counts fail the count > 0 test and
// give 0.
qint16 saturate16(double count)
{
    if (!(count > 0)) {
        return 0;
    }
    return count >= Int16Max ? qint16(Int16Max) : qint16(count);
}

// The shared rule of the X and Y twins.
float niceNumber(float x, qint16& divisions)
{
    // Zero, negatives, NaN and infinity are turned away before the logarithm, whose result would
    // have no meaning for them.
    if (!(x > 0) || !std::isfinite(x)) {
        divisions = 0;
        return 0;
    }
    const qint16 e = Qovlog10x(x);
    const float f = vb::f32(double(x) / std::pow(10.0, e));
    double n = 10;
    if (f < 1.5f) {
        n = 1;
    } else if (f < 3.0f) {
        n = 2;
    } else if (f < 7.0f) {
        n = 5;
    }
    // The step is a tenth of the decade times n. Example: for x = 437, e = 2 and f = 4.37, so n =
    // 5 and w = 50. Then 437 / 50 = 8.74 rounds up to 9 divisions, and the maximum becomes 450.
    const double w = std::pow(10.0, e - 1) * n;
    const float quotient = vb::f32(double(QovCeil(x)) / w);
    const qint32 c = QovCeil(quotient);
    divisions = saturate16(c);
    return vb::f32(w * c);
}

float dataTrans(float x, qint16& divisions)
{
    float step = 0;
    // Above 0.1 and up to 1, fixed fine steps are used; any other value falls through to the
    // 1-2-5-10 rule.
    if (x > 0.1f && x <= 0.2f) {
        step = 0.01f;
    } else if (x > 0.2f && x <= 0.5f) {
        step = 0.02f;
    } else if (x > 0.5f && x <= 1.0f) {
        step = 0.05f;
    }
    if (step == 0) {
        return niceNumber(x, divisions);
    }
    // The count is one beyond the last whole step. Example: for x = 0.37 with step 0.02,
    // floor(18.5) + 1 gives 19 divisions and a maximum of 0.38.
    const qint32 k = qint32(std::floor(double(x) / double(step))) + 1;
    divisions = qint16(k);
    return vb::f32(double(k) * double(step));
}

// A refit value when it has a finite single-precision value.
std::optional<float> finite(double value)
{
    const float f = vb::f32(value);
    // Both the double and its single-precision form are tested, so a value that is finite only as
    // a double is rejected as well.
    if (!std::isfinite(value) || !std::isfinite(f)) {
        return std::nullopt;
    }
    return f;
}

// Data values of a view over the fill factor, Y first; none for view 5 and
// any other value.
struct ViewValues {
    std::optional<float> y;
    std::optional<float> x;
};

ViewValues refitValues(qint16 view, const ChartData& d, double fill)
{
    // The force is converted to display units and spread over the fill factor once, and the views
    // that plot force share it. A zero unit factor makes it infinite or NaN, which finite() then
    // rejects.
    const double force = d.MaxForce / d.ForceUnitFactor / fill;
    switch (view) {
    case ViewLoadTime:
        return {finite(force), finite(d.MaxTime / fill)};
    case ViewLoadDisp:
        return {finite(force), finite(d.MaxDisplacement / d.LengthUnitFactor / fill)};
    case ViewDispTime:
        return {finite(d.MaxDisplacement / d.LengthUnitFactor / fill), finite(d.MaxTime / fill)};
    case ViewStressStrain:
        // Strain is displacement over gauge length in per cent. Example: 2 mm over a 50 mm gauge
        // at fill 0.9 gives 2 / 50 / 0.9 * 100 ≈ 4.44.
        return {finite(force / d.SectionArea), finite(d.MaxDisplacement / d.GaugeLength / fill * 100)};
    case ViewLoadExt:
        return {finite(force), finite(d.MaxExtension / d.LengthUnitFactor / fill)};
    default:
        return {};
    }
}

// The data have passed nine tenths of the axis S (u: unit factor of the
// quantity, M: the data maximum in its stored unit).
bool passesNineTenths(double M, float S, float u)
{
    // Both sides are rounded to single precision before the comparison. Example: YShowMax 1000
    // with a unit factor of 1000 N puts the threshold at 900000 N, so a force maximum of 900001 N
    // refits.
    return vb::f32(M) > vb::f32(double(S) * 0.9 * double(u));
}

void roundAxes(ChartAxes& axes)
{
    axes.YShowMax = QovDataTransYY(axes.YShowMax, axes.YDivisionCount);
    axes.XShowMax = QovDataTransXX(axes.XShowMax, axes.XDivisionCount);
}

PlotPoint failed(int error)
{
    PlotPoint p;
    p.error = error;
    return p;
}

} // namespace

// NaN gives 0, and results beyond the qint32 range saturate, so the final cast always stays inside
// int range.
qint32 QovCeil(float x)
{
    const double d = std::ceil(double(x));
    if (std::isnan(d)) {
        return 0;
    }
    if (d >= double(std::numeric_limits<qint32>::max())) {
        return std::numeric_limits<qint32>::max();
    }
    if (d <= double(std::numeric_limits<qint32>::min())) {
        return std::numeric_limits<qint32>::min();
    }
    return qint32(d);
}

qint16 Qovlog10x(float x)
{
    // Zero is special-cased to 1, since log(0) is minus infinity.
    if (x == 0) {
        return 1;
    }
    // Floor rather than truncation keeps fractions right: 0.05 gives -2 and 437 gives 2.
    return qint16(std::floor(std::log(double(x)) / std::log(10.0)));
}

float Qovnicenumxx(float x, qint16& XDivisionCount)
{
    return niceNumber(x, XDivisionCount);
}

float Qovnicenumyy(float x, qint16& YDivisionCount)
{
    return niceNumber(x, YDivisionCount);
}

float QovDataTransXX(float x, qint16& XDivisionCount)
{
    return dataTrans(x, XDivisionCount);
}

float QovDataTransYY(float x, qint16& YDivisionCount)
{
    return dataTrans(x, YDivisionCount);
}

double fillFactor(bool testRunning)
{
    return testRunning ? 0.5 : 0.9;
}

void ChkCYValue(qint16 IndexTab, bool SetModify, const ChartData& data, ChartAxes& axes)
{
    const double fill = fillFactor(data.TestRunning);
    // A zero maximum means no data of that kind yet; the guards below then return before any
    // rounding.
    const bool force = data.MaxForce != 0;
    const bool displacement = data.MaxDisplacement != 0;

    bool refitY = false;
    bool refitX = false;
    switch (IndexTab) {
    case ViewLoadTime:
        if (!force) {
            return;
        }
        // SetModify forces the refit. Otherwise each axis decides on its own once its data pass 90
        // % of it, so Y can refit while X keeps its maximum.
        refitY = SetModify || passesNineTenths(data.MaxForce, axes.YShowMax, data.ForceUnitFactor);
        // Time is stored in seconds and plotted unscaled, hence a unit factor of 1.
        refitX = SetModify || passesNineTenths(data.MaxTime, axes.XShowMax, 1.0f);
        break;
    case ViewLoadDisp:
        if (!force || !displacement) {
            return;
        }
        refitY = SetModify || passesNineTenths(data.MaxForce, axes.YShowMax, data.ForceUnitFactor);
        refitX = SetModify
                 || passesNineTenths(data.MaxDisplacement, axes.XShowMax, data.LengthUnitFactor);
        break;
    case ViewDispTime:
        if (!displacement) {
            return;
        }
        refitY = SetModify
                 || passesNineTenths(data.MaxDisplacement, axes.YShowMax, data.LengthUnitFactor);
        refitX = SetModify || passesNineTenths(data.MaxTime, axes.XShowMax, 1.0f);
        break;
    case ViewStressStrain:
        if (!force || !displacement) {
            return;
        }
        refitY = true;
        refitX = true;
        break;
    case ViewLoadExt:
        // The guard tests the displacement, as on the load-displacement view.
        if (!force || !displacement) {
            return;
        }
        refitY = SetModify || passesNineTenths(data.MaxForce, axes.YShowMax, data.ForceUnitFactor);
        refitX = SetModify
                 || passesNineTenths(data.MaxExtension, axes.XShowMax, data.LengthUnitFactor);
        break;
    default:
        break;
    }

    // Refit values are computed only when an axis asks for one. An axis whose value is not finite
    // keeps its old maximum, which is still rounded below.
    if (refitY || refitX) {
        const ViewValues v = refitValues(IndexTab, data, fill);
        if (refitY && v.y) {
            axes.YShowMax = *v.y;
        }
        if (refitX && v.x) {
            axes.XShowMax = *v.x;
        }
    }
    // Rounding runs on every path past the guards, so the division counts are always refreshed
    // from the current maxima.
    roundAxes(axes);
}

void refitView(qint16 view, const ChartData& data, ChartAxes& axes)
{
    // There is no growth test here, so every axis with a finite refit value is replaced.
    const ViewValues v = refitValues(view, data, fillFactor(data.TestRunning));
    if (v.y) {
        axes.YShowMax = *v.y;
    }
    if (v.x) {
        axes.XShowMax = *v.x;
    }
    roundAxes(axes);
}

qint16 drawnDivisions(qint16 count)
{
    return count < 5 ? qint16(5) : count;
}

QString axisLabelText(int i, float axisMax, int n)
{
    const float step = axisMax / float(n);
    const float v = float(i) * step;
    // Example: axisMax 450 with n = 9 and i = 3 gives step 50 and v = 150, labelled "150". axisMax
    // 0.38 with n = 19 and i = 7 gives v = 0.14, rounded to thousandths: "0.14".
    const bool oneDecimal = axisMax > 1.0f;
    const float scaled = v * (oneDecimal ? 10.0f : 1000.0f);
    const double rounded = std::nearbyint(double(scaled)) / (oneDecimal ? 10.0 : 1000.0);
    // With n = 0 the step is infinite or NaN, so the label falls back to "0".
    if (!std::isfinite(rounded)) {
        return QStringLiteral("0");
    }
    return vb::CStr(rounded);
}

double divisionPitch(double size, int n)
{
    return std::nearbyint(size / n);
}

int nearestPixel(double value)
{
    // Values of 1e9 or more in magnitude, and NaN, are clamped before conversion; NaN fails value
    // > 0 and goes to the negative bound.
    if (!(std::fabs(value) < 1e9)) {
        return value > 0 ? 1000000000 : -1000000000;
    }
    return int(std::nearbyint(value));
}

PlotPoint samplePoint(qint16 view, const device::SampleRecord& s, const PlotScale& k)
{
    double num_a = 0;
    double den_a = 1;
    double num_b = 0;
    double den_b = 1;
    // The force views share one denominator: the axis maximum in display units times N per unit
    // gives the axis maximum in N.
    const double fuf = double(k.ForceUnitFactor) * double(k.YShowMax);
    switch (view) {
    case ViewLoadTime:
        num_a = s.Time;
        den_a = k.XShowMax;
        num_b = s.Force;
        den_b = fuf;
        break;
    case ViewLoadDisp:
        num_a = s.Displacement;
        den_a = double(k.LengthUnitFactor) * double(k.XShowMax);
        num_b = s.Force;
        den_b = fuf;
        break;
    case ViewDispTime:
        num_a = s.Time;
        den_a = k.XShowMax;
        num_b = s.Displacement;
        den_b = double(k.LengthUnitFactor) * double(k.YShowMax);
        break;
    case ViewStressStrain:
        // Checked before the divisions, so a missing stress or strain basis reports division by
        // zero instead of producing an infinite share.
        if (k.GaugeLength == 0 || k.SectionArea == 0) {
            return failed(platform::vberr::DivisionByZero);
        }
        num_a = s.Displacement / k.GaugeLength * 100;
        den_a = k.XShowMax;
        num_b = s.Force / double(k.SectionArea);
        den_b = fuf;
        break;
    case ViewLoadExt:
        num_a = s.Extension;
        den_a = double(k.LengthUnitFactor) * double(k.XShowMax);
        num_b = s.Force;
        den_b = fuf;
        break;
    default:
        return failed(platform::vberr::InvalidProcedureCall);
    }
    // A zero axis maximum or a zero unit factor ends up here.
    if (den_a == 0 || den_b == 0) {
        return failed(platform::vberr::DivisionByZero);
    }
    // Each share is a fraction of its axis, and y is flipped because rows grow downward, so a
    // value of 0 sits at H. Example: with W = 6000, a time of 5 s on a 10 s axis gives x = 3000.
    const double x = k.W * (num_a / den_a);
    const double y = k.H - k.H * (num_b / den_b);
    const float fx = vb::f32(x);
    const float fy = vb::f32(y);
    // A result that is not finite once rounded to single precision is reported as overflow.
    if (!std::isfinite(fx) || !std::isfinite(fy)) {
        return failed(platform::vberr::Overflow);
    }
    PlotPoint p;
    p.x = fx;
    p.y = fy;
    return p;
}

} // namespace strevant::mainwindow
