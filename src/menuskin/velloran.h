#pragma once

// Identity of the control library and of the menu skin control, as hosts and
// property browsers look them up. The library is loaded as an ordinary shared
// library: there is no self-registration on this platform.

#include "menuskin/velloran_global.h"

#include <QString>

namespace velloran {

inline constexpr char LibraryName[] = "OrvaneKit";
inline constexpr char LibraryFile[] = "Velloran";
inline constexpr char LibraryVersion[] = "1.0";
inline constexpr char LibraryId[] = "48DD59B7-4DDF-4AF0-B9EF-A36F45261837";

struct ClassIdentity {
    const char* className;
    const char* progId;
    const char* classId;
    const char* interfaceId;
    const char* eventInterfaceId;
    unsigned miscStatus;
};

inline constexpr ClassIdentity OrvaneMenuIdentity{
    "OrvaneMenu",
    "OrvaneKit.OrvaneMenu",
    "EAC0B34E-7E15-45BB-9A52-B02FBDBAA6CB",
    "95548273-4B75-497A-A05D-CCF6D1975EFF",
    "8C8C662B-6EF5-4FAC-8253-90E71920C43A",
    0x20591u,
};

// The library's type-library name and version, as hosts look it up.
VELLORAN_EXPORT QString libraryName();
VELLORAN_EXPORT QString libraryVersion();

} // namespace velloran
