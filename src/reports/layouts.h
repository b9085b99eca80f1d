#pragma once

// The layouts of the simple report and of the one-test result sheet, read
// from their stored records.

#include "platform/report.h"

namespace strevant::reports {

// repDataL: the simple report (members 4005 to 4048).
platform::ReportLayout repDataLLayout();
// repDataLine: the one-test result sheet (members 4005 to 4041).
platform::ReportLayout repDataLineLayout();

} // namespace strevant::reports
