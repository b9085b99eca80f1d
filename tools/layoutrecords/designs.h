#pragma once

// The designs of the program's three reports, from which their stored
// layout records are written at build time.

#include "platform/report.h"

namespace strevant::tools {

// The special report: header block, the grid of 25 rows by eight columns
// with maximum, minimum and average, signatures and the curve.
platform::ReportLayout vaskoDesign();
// The simple report.
platform::ReportLayout repDataLDesign();
// The one-test result sheet.
platform::ReportLayout repDataLineDesign();

// The icon of the report windows, in the icon file format.
QByteArray reportIcon();

} // namespace strevant::tools
