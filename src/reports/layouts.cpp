/*
 * Each layout is read from the stored layout records by name, repDataL or repDataLine.
 */
#include "reports/layouts.h"

#include "specialreport/storedlayouts.h"

namespace strevant::reports {

platform::ReportLayout repDataLLayout()
{
    return specialreport::storedLayout(u"repDataL");
}

platform::ReportLayout repDataLineLayout()
{
    return specialreport::storedLayout(u"repDataLine");
}

} // namespace strevant::reports
