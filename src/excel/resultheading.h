#pragma once

// The heading of "Sheet1" that the current-test and the peak-data workbooks
// share: columns A to H in 10 points, every column centred and 10 wide, the
// company title merged over A1:E1 in 14 points bold on a 30-point row, the
// result-list caption merged over A2:E2 in bold, numbers in C:H as "0.00_ ",
// column E 30 wide.

#include "platform/workbook.h"

#include <QString>

#include <functional>

namespace strevant::core {
class ModuleSub;
}

namespace strevant::platform {
class SettingsStore;
}

namespace strevant::excel {

// Writes the heading in the order the exports set it; `step` (may be empty)
// runs with 10 after the formats, 20 after the title and 30 at the end.
void writeResultHeading(platform::xlsx::Worksheet& ws, const core::ModuleSub& sub,
                        const platform::SettingsStore& settings, const std::function<void(int percent)>& step = {});

} // namespace strevant::excel
