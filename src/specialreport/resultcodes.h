#pragma once

// The result codes of the special report's columns and of the print
// selection's column boxes.

#include <QString>
#include <QtGlobal>

namespace strevant::specialreport {

// Code of result number 1 to 30 ("L", "S", ... "G6"); "" for any other.
QString TestLable(qint16 index);

inline constexpr int ResultCodeCount = 30;

} // namespace strevant::specialreport
