#pragma once

// The simple report repDataL: one row per test of the result list under the
// chosen result columns, an average row, the header block and the chart. A
// fresh object serves each print.

#include "platform/report.h"
#include "reports/reportcontext.h"

#include <array>

namespace strevant::results {
class ResultListView;
}

namespace strevant::reports {

class SimpleReport {
public:
    explicit SimpleReport(const ReportContext& context);

    platform::Report& report() { return report_; }

    // Set by the caller before the report runs.
    results::ResultListView* lstViewInput = nullptr;
    qint16 qovPrintNumber = 0;

    // Kept between the events of one run.
    qint32 lSel = 0;
    qint32 lRow = 0;
    std::array<float, 7> sngColSum{};
    qint16 iRecCount = 0;

    void ActiveReport_ReportStart();
    void Detail_Format();
    void PageFooter_Format();

    // The column widths per character: 80/70 twips in English, 210/140
    // otherwise.
    static int headingWidth(const QString& heading, bool english);
    // The number a value text adds to its column: one trailing "%" dropped,
    // the locale's decimal sign read as the decimal sign.
    static float columnNumber(const QString& value);

private:
    void testRecord();
    void averageRecord();
    void layoutColumn(int k);
    platform::ReportControl& heading(int k);
    platform::ReportControl& cell(int k);
    int blockCount() const;

    ReportContext c_;
    platform::Report report_;
};

} // namespace strevant::reports
