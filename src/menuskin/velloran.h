#pragma once

#include "menuskin/velloran_global.h"

#include <QString>

namespace velloran {

// The library's type-library name and version, as hosts look it up.
VELLORAN_EXPORT QString libraryName();
VELLORAN_EXPORT QString libraryVersion();

} // namespace velloran
