#include "excel/customergrid.h"

#include "platform/deferrederror.h"
#include "specialreport/reportmodule.h"

namespace strevant::excel {

void menuFileCustomerExcel(specialreport::ReportModule& module, const results::ResultListView& listvResult,
                           qint32 SampleCount, platform::Prompts& prompts)
{
    platform::ErrorScope err(prompts, QStringLiteral("menuFileCustomerExcel"));
    if (SampleCount < GridFillMinSamples) {
        return;
    }
    const qint16 n = module.fillGrid(listvResult, err, specialreport::ReportModule::Statistics::Workbook);
    module.layOut(n);
    // After the layout, whose procedures clear a pending failure of their
    // caller.
    err.attempt([&] { module.copyCaptions(); });
}

} // namespace strevant::excel
