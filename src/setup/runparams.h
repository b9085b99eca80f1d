#pragma once

#include "core/appstate.h"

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

using core::RunParams;

// 1 (up) for the exact texts "上升", "Raise" and "UP", 3 (down) for any other.
qint16 directionOf(const QString& stType);

// Sets the parameters from the current row of a Stabdard recordset, each on
// its own: a column that cannot be read (no current row, Null) leaves its
// parameter and becomes the scope's pending error; the others are still set.
// Texts are read by their leading number ("." decimal sign, 0 without one).
void loadRunParams(const core::Recordset& standard, RunParams& params, platform::ErrorScope& err);

} // namespace strevant::setup
