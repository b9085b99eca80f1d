/*
 * Drives a simulated crosshead and works out the force that a specimen between the grips carries.
 * advance moves the crosshead by direction and speed, stops it at either limit, then calls
 * updateSpecimen. updateSpecimen turns the elongation (crosshead travel past the grip point, less
 * the slack) into a force from the piecewise SpecimenCurve. It keeps the furthest elongation
 * reached, so that moving back unloads along the elastic slope. fitSpecimen clears the grip point
 * and that history, and breakSpecimen freezes the elongation and leaves only the residual force.
 */
#include "ctrlsim/machinemodel.h"

#include <algorithm>
#include <cmath>

namespace strevant::ctrlsim {

double SpecimenCurve::forceAt(double e) const
{
    if (e <= 0) {
        return 0;
    }
    // With the defaults, 250 / 500 puts the end of the elastic line at 0.5 mm of elongation.
    const double yieldAt = upperYieldKgf / stiffnessKgfPerMm;
    if (e <= yieldAt) {
        return stiffnessKgfPerMm * e;
    }
    const double dropEnd = yieldAt + yieldDropMm;
    if (e <= dropEnd) {
        // t runs from 0 to 1 over the drop; with the defaults, e = 0.54 gives t = 0.5 and a force
        // of 243.
        const double t = (e - yieldAt) / yieldDropMm;
        return upperYieldKgf + (lowerYieldKgf - upperYieldKgf) * t;
    }
    if (e <= plateauEndMm) {
        return lowerYieldKgf;
    }
    if (e <= ultimateAtMm) {
        // Hardening with a falling slope, level at the ultimate force.
        const double t = (e - plateauEndMm) / (ultimateAtMm - plateauEndMm);
        // 1 - (1 - t)² has zero slope at t = 1, so the force levels out at ultimateKgf; t = 0.5
        // gives 236 + 94 × 0.75 = 306.5.
        return lowerYieldKgf + (ultimateKgf - lowerYieldKgf) * (1 - (1 - t) * (1 - t));
    }
    if (e < breakAtMm) {
        // Necking: a fall that steepens towards the break.
        const double t = (e - ultimateAtMm) / (breakAtMm - ultimateAtMm);
        // t² starts flat at the ultimate force and steepens; with the defaults, 14 mm gives t =
        // 0.5 and 330 - 50 × 0.25 = 317.5.
        return ultimateKgf + (breakKgf - ultimateKgf) * t * t;
    }
    return residualKgf;
}

MachineModel::MachineModel(ModelOptions options) : options_(options) {}

void MachineModel::setDirection(int direction)
{
    // Any value other than 1 or 3 stops the motor.
    direction_ = (direction == 1 || direction == 3) ? direction : 0;
}

bool MachineModel::advance(double seconds)
{
    if (seconds <= 0) {
        return false;
    }
    bool limited = false;
    if (direction_ != 0) {
        // For example, 60 mm/min over 0.02 s moves the crosshead 0.02 mm.
        const double step = speedMmPerMin_ / 60.0 * seconds;
        crossheadMm_ += direction_ == 1 ? step : -step;
        // A step that reaches or crosses a limit is pulled back onto it and the motor stops, so
        // only that step returns true.
        if (crossheadMm_ >= options_.upperLimitMm || crossheadMm_ <= options_.lowerLimitMm) {
            crossheadMm_ = std::clamp(crossheadMm_, options_.lowerLimitMm, options_.upperLimitMm);
            direction_ = 0;
            limited = true;
        }
    }
    updateSpecimen();
    return limited;
}

double MachineModel::elongationMm() const
{
    if (broken_) {
        return brokenAtMm_;
    }
    // The max keeps the elongation at 0 while the slack is taken up and when the crosshead sits
    // below the grip point.
    return std::max(0.0, crossheadMm_ - gripMm_ - options_.curve.slackMm);
}

void MachineModel::fitSpecimen()
{
    // The specimen starts with no plastic history, so the first pull follows the loading curve
    // from zero.
    gripMm_ = crossheadMm_;
    furthestMm_ = 0;
    brokenAtMm_ = 0;
    broken_ = false;
    updateSpecimen();
}

void MachineModel::breakSpecimen()
{
    if (!broken_) {
        // This is read before broken_ is set, so it still follows the crosshead; from then on
        // elongationMm returns this value.
        brokenAtMm_ = elongationMm();
        broken_ = true;
    }
    updateSpecimen();
}

void MachineModel::updateSpecimen()
{
    const SpecimenCurve& curve = options_.curve;
    if (broken_) {
        forceKgf_ = curve.residualKgf;
        return;
    }
    const double e = elongationMm();
    // Reaching breakAtMm breaks the specimen on its own, and the break is recorded at exactly
    // breakAtMm even when the step went past it.
    if (e >= curve.breakAtMm) {
        brokenAtMm_ = curve.breakAtMm;
        broken_ = true;
        forceKgf_ = curve.residualKgf;
        return;
    }
    // New ground: the force follows the loading curve and the furthest point moves along with it.
    if (e >= furthestMm_) {
        furthestMm_ = e;
        forceKgf_ = curve.forceAt(e);
        return;
    }
    // Elastic unloading from the furthest point; slack once the force is gone.
    const double atFurthest = curve.forceAt(furthestMm_);
    // Example: furthest 2 mm (236 kgf) and back to 1.8 mm gives 236 - 500 × 0.2 = 136; below 1.528
    // mm the max holds the force at 0.
    forceKgf_ = std::max(0.0, atFurthest - curve.stiffnessKgfPerMm * (furthestMm_ - e));
}

} // namespace strevant::ctrlsim
