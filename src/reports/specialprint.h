#pragma once

// The special report's ports on the print selection and the chart: the
// header boxes Text60 to Text68, the chart captured for printing, and the
// workbook export.

#include "specialreport/specialcommand.h"

#include <functional>
#include <utility>

namespace strevant::reports {

class ChartPort;
class SelPrint;

class SpecialPrintLink : public specialreport::SpecialReportPorts {
public:
    SpecialPrintLink(SelPrint& selection, ChartPort& chart, std::function<void()> workbook)
        : selection_(selection), chart_(chart), workbook_(std::move(workbook))
    {
    }

    QString headerText(int number) override;
    // The results tab prints as load against displacement; the title names
    // the view printed.
    specialreport::PrintedChart captureChart() override;
    void menuFileOutExcel() override;
    // The workbook export's slot; empty: the entry does nothing.
    void setWorkbook(std::function<void()> workbook) { workbook_ = std::move(workbook); }

private:
    SelPrint& selection_;
    ChartPort& chart_;
    std::function<void()> workbook_;
};

} // namespace strevant::reports
