#pragma once

#include "core/appstate.h"
#include "device/devicestate.h"

#include <QtGlobal>

namespace strevant::platform {
class Prompts;
}

namespace strevant::results {

// The index of the first sample whose force, in single precision, reaches v;
// 0 when none does. Reads are checked against SampleCount (error 9).
qint32 QovGetPowerloop(const device::SampleStore& store, float v);

// The arc cosine in radians for -1 <= x <= 1, 0 outside that range.
double ArcCos(double x);

// The angle in degrees at (x2, y2) between the legs to (x1, y1) and (x3, y3),
// with pi taken as 3.1415926. A zero-length leg reports "YieldArc" and gives
// the angle of a zero cosine (about 90.0000015).
double YieldArc(platform::Prompts& prompts, double x1, double y1, double x2, double y2, double x3, double y3);

// The computations of the results on the curve of the sample store. Nothing
// here changes state: each call reads the samples, the specimen's dimensions
// and the evaluation settings as they are at that moment.
//
// Values come back in single precision; sample forces and displacements are
// rounded to single precision before the comparisons that say so, which
// decides ties. Each routine reports its failures in the "System Error Info"
// box under its own name; a sample read outside 0 .. SampleCount - 1 is such
// a failure and makes the routine return 0.
class CurveResults {
public:
    CurveResults(const device::SampleStore& store, const core::SpecimenState& specimen,
                 const device::DeviceSettings& settings, platform::Prompts& prompts);

    const device::SampleStore& store() const { return store_; }
    const core::SpecimenState& specimen() const { return specimen_; }
    const device::DeviceSettings& settings() const { return settings_; }
    platform::Prompts& prompts() const { return prompts_; }

    // Curve evaluation.

    // Index of the break sample: the largest force of the last three samples,
    // the later one on equal forces; SampleCount - 1 below four samples.
    qint32 GetBreakPower() const;
    // Force at displacement x (mm) interpolated on the first pair of samples
    // that brackets x; 0 when none does.
    float GetPressValue(float x) const;
    // Largest force of samples 1 onwards, never below 0.
    float PowerMaxLoadcell() const;
    // The last sample carrying that force; 0 when none does.
    qint32 MaxPowerEncoder() const;
    // Elongation after break in mm: typed length after fracture minus the
    // gauge length when AskBreakLength is 1, else the break sample's
    // displacement.
    float Elongation() const;
    // First sample whose force reaches v; 0 when none does.
    qint32 QovGetPowerloop(float v) const;
    // Slope in N/mm between two samples (indices rounded half to even); 0
    // when their displacements are equal.
    float QovGetElasloop(float a, float b) const;
    // Least-squares slope of force over time (N/s) and over displacement
    // (N/mm) of samples s .. s + n - 1; 0 when it cannot be formed.
    float QovGetSlopeTime(qint32 s, qint32 n) const;
    float QovGetSlopeEncoder(qint32 s, qint32 n) const;
    // Slope in N/mm between the first samples reaching f1 and f2.
    float QovGetElasEncoder(float f1, float f2) const;

    // Yield evaluation: forces in N, 0 when there is no yield point.

    // By YieldMethod 1..4; any other method gives 0.
    float QovYieldValue() const;
    float QovYieldNolvdt() const;      // 1: slope ratio to the elastic slope
    float QovYieldNolvdtTwo() const;   // 2: first local peak of nine samples
    float QovYieldNolvdtThree() const; // 3: chord flatter than 89.9 degrees
    float QovYieldNolvdtFour() const;  // 4: time slope below 0.4 of the initial one
    float QovGetYieldUpNolvdt() const;
    float QovGetYieldDownNolvdt() const;

    // Modulus, work and mean force.

    // Elastic slope (N/mm) from six least-squares segments.
    float QovGetYangModus() const;
    // Flexural modulus (N/mm^2) with the gauge length as span.
    float QovSlopeBendTwo() const;
    // Work up to the first sample at the largest force, in J.
    float yieldPower() const;
    // Mean force over 20 % to 80 % of the test time, in N.
    float QovGetTimeValueAverage() const;

private:
    double F(qint32 i) const { return store_.at(i).Force; }
    double d(qint32 i) const { return store_.at(i).Displacement; }
    double t(qint32 i) const { return store_.at(i).Time; }
    // First sample reaching the fraction r of MaxForce.
    qint32 idx(double r) const;
    float slope(qint32 s, qint32 n, bool overTime) const;

    const device::SampleStore& store_;
    const core::SpecimenState& specimen_;
    const device::DeviceSettings& settings_;
    platform::Prompts& prompts_;
};

} // namespace strevant::results
