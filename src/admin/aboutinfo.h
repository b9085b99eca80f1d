#pragma once

// The program's version and what the about box tells of the computer.

#include <QString>

namespace strevant::admin {

inline constexpr int VersionMajor = 3;
inline constexpr int VersionMinor = 0;
inline constexpr int VersionRevision = 771;

// " V3.0.771": what follows the version caption.
QString versionSuffix();

// The computer's name; "" when it has none.
QString computerName();

// The operating system's name and version.
QString systemDescription();

} // namespace strevant::admin
