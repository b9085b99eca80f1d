#pragma once

// The special report's grid prepared for the workbook: the shared fill with
// the median and the coefficient of variation, the columns' headings and
// units copied into GridHead and GridUnit, and the report's cells laid out as
// its print does. Nothing is written to disk.

#include <QtGlobal>

namespace strevant::platform {
class Prompts;
}

namespace strevant::results {
class ResultListView;
}

namespace strevant::specialreport {
class ReportModule;
}

namespace strevant::excel {

// Fewer samples than this leave the grid, the captions and the report as
// they were.
inline constexpr qint32 GridFillMinSamples = 10;

// Failures of its own statements end in one "System Error Info" box named
// "menuFileCustomerExcel".
void menuFileCustomerExcel(specialreport::ReportModule& module, const results::ResultListView& listvResult,
                           qint32 SampleCount, platform::Prompts& prompts);

} // namespace strevant::excel
