/*
 * Turns a report's compiled-in layout record into a layout, and throws error 429 when the record
 * is empty or cannot be read.
 */
#include "specialreport/storedlayouts.h"

#include "platform/vberrors.h"
#include "specialreport/layoutrecord.h"

namespace strevant::specialreport {

namespace {
constexpr int CantCreateObject = 429;
}

platform::ReportLayout storedLayout(QStringView name)
{
    std::optional<platform::ReportLayout> layout = LayoutRecord::read(storedLayoutRecord(name));
    if (!layout) {
        throw platform::VbException(CantCreateObject, QStringLiteral("ActiveX component can't create object"));
    }
    return std::move(*layout);
}

} // namespace strevant::specialreport
