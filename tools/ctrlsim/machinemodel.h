#pragma once

// The simulated testing machine: a crosshead driven at the commanded speed
// and direction, and a specimen in tension between the grips. The specimen
// takes load after a little slack, rises linearly to an upper yield point,
// drops to a lower yield plateau, hardens to its ultimate force, necks and
// breaks, after which the force falls to near zero. Unloading before the
// break is elastic from the furthest point reached. Forces are in kgf,
// lengths in mm.

namespace strevant::ctrlsim {

// The specimen's force over its elongation (elongation measured from the end
// of the slack).
struct SpecimenCurve {
    double slackMm = 0.3;          // crosshead travel before the specimen takes load
    double stiffnessKgfPerMm = 500; // elastic slope
    double upperYieldKgf = 250;
    double lowerYieldKgf = 236;
    double yieldDropMm = 0.08;     // elongation over which the force drops after the upper yield
    double plateauEndMm = 1.5;     // end of the yield plateau, start of hardening
    double ultimateKgf = 330;
    double ultimateAtMm = 12;      // elongation at the ultimate force; necking follows
    double breakKgf = 280;         // force just before the break
    double breakAtMm = 16;         // elongation at the break
    double residualKgf = 0.1;      // what the grips still read after the break

    // Force of the loading curve; 0 at and below zero elongation.
    double forceAt(double elongationMm) const;
};

struct ModelOptions {
    SpecimenCurve curve;
    // Share of the specimen's elongation that falls within the two-point
    // extensometer's gauge length.
    double gaugeShare = 0.5;
    // Limit switches, crosshead positions relative to the power-on position.
    double lowerLimitMm = -100;
    double upperLimitMm = 700;
};

class MachineModel {
public:
    explicit MachineModel(ModelOptions options = {});

    // Motor: direction 0 stop, 1 rise (stretches the specimen), 3 fall; speed
    // in mm/min.
    void setDirection(int direction);
    int direction() const { return direction_; }
    void setSpeed(double mmPerMin) { speedMmPerMin_ = mmPerMin < 0 ? -mmPerMin : mmPerMin; }
    double speed() const { return speedMmPerMin_; }

    // Moves the crosshead for the given time and updates the specimen. True
    // when a limit switch stopped the motor during this step.
    bool advance(double seconds);

    double crossheadMm() const { return crossheadMm_; }
    // Force the specimen carries, kgf (never negative).
    double forceKgf() const { return forceKgf_; }
    // Elongation of the specimen beyond the slack (0 while slack); frozen at
    // the break.
    double elongationMm() const;
    // Two-point extensometer: the gauge length's share of the elongation.
    double extensometerMm() const { return elongationMm() * options_.gaugeShare; }
    bool broken() const { return broken_; }

    // A fresh specimen in the grips at the crosshead's present position.
    void fitSpecimen();
    // Breaks the specimen where it stands.
    void breakSpecimen();

    const ModelOptions& options() const { return options_; }

private:
    void updateSpecimen();

    ModelOptions options_;
    int direction_ = 0;
    double speedMmPerMin_ = 0;
    double crossheadMm_ = 0;
    double gripMm_ = 0;           // crosshead position at which the specimen was fitted
    double furthestMm_ = 0;       // furthest elongation reached (plastic history)
    double brokenAtMm_ = 0;       // elongation at the break
    double forceKgf_ = 0;
    bool broken_ = false;
};

} // namespace strevant::ctrlsim
