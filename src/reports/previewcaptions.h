#pragma once

#include "platform/previewtexts.h"

namespace strevant::core {
class ModuleSub;
}

namespace strevant::reports {

// The report preview's texts from section "Preview" of the current language
// file, keys "Ctr1" to "Ctr10" in the order of PreviewTexts; a missing or
// empty key keeps the built-in text.
platform::PreviewTexts previewTexts(const core::ModuleSub& sub);

} // namespace strevant::reports
