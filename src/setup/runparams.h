#pragma once

#include <QString>
#include <QtGlobal>

namespace strevant::core {
class Recordset;
}

namespace strevant::platform {
class ErrorScope;
}

namespace strevant::setup {

// Newtons per kilogram of the stored force values.
inline constexpr double NewtonsPerKg = 9.8065;

// The run parameters of the test standard the last finished wizard chose;
// all 0 until then. Written only by the wizard command, read by the test run.
struct RunParams {
    float StdDispTarget = 0;  // mm; 0 switches the displacement target off
    float StdForceTarget = 0; // N; 0 switches the force target off
    float StdHoldTime = 0;    // s, hold time of either target
    float StdNullForce = 0;   // N; the force-drop end rules need a peak above it
    float StdRunSpeed = 0;    // mm/min
    float StdReturnSpeed = 0; // mm/min; 0 = no automatic return
    qint16 StdDirection = 0;  // MotionState code: 1 up, 3 down
};

// 1 (up) for the exact texts "上升", "Raise" and "UP", 3 (down) for any other.
qint16 directionOf(const QString& stType);

// Sets the parameters from the current row of a Stabdard recordset, each on
// its own: a column that cannot be read (no current row, Null) leaves its
// parameter and becomes the scope's pending error; the others are still set.
// Texts are read by their leading number ("." decimal sign, 0 without one).
void loadRunParams(const core::Recordset& standard, RunParams& params, platform::ErrorScope& err);

} // namespace strevant::setup
