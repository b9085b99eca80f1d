#pragma once

// The result codes of the special report's columns and of the print
// selection's column boxes, and the split of a result caption "name(unit)"
// into the column's heading and unit.

#include <QString>
#include <QtGlobal>

namespace strevant::specialreport {

// Code of result number 1 to 30 ("L", "S", ... "G6"); "" for any other.
QString TestLable(qint16 index);

inline constexpr int ResultCodeCount = 30;

// The heading: the caption before its first "(", trimmed. A caption without
// "(" is all heading.
QString BL_label_Head(const QString& caption);
// The unit: from the first "(" on, as many characters as the position of
// the first ")" (the brackets included), trimmed; "" without "(" or ")".
QString BL_label_Unit(const QString& caption);

} // namespace strevant::specialreport
