#pragma once

#include <QString>

namespace strevant::platform {

// The program's name: the title of its plain message boxes, the name its
// settings are kept under and the application it names to the desktop.
inline constexpr QLatin1StringView ProgramName{"Strevant"};

} // namespace strevant::platform
