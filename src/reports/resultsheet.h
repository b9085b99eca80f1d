#pragma once

// The one-test result sheet repDataLine: the specimen's dimensions in the
// page header and every other row of the result list, six to a band, each
// test starting a new band. A fresh object serves each print.

#include "platform/report.h"
#include "reports/reportcontext.h"

#include <QDate>

#include <functional>

namespace strevant::results {
class ResultListView;
}

namespace strevant::reports {

class ResultSheet {
public:
    // valueFormat: the live values' number format; today: the report date
    // (empty: the local date).
    ResultSheet(const ReportContext& context, std::function<QString()> valueFormat,
                std::function<QDate()> today = {});

    platform::Report& report() { return report_; }

    results::ResultListView* lstViewInput = nullptr;
    qint32 lSel = 0;
    qint32 lRow = 0;

    void ActiveReport_ReportStart();
    void Detail_Format();

private:
    QString valueText(const QString& value) const;

    ReportContext c_;
    std::function<QString()> valueFormat_;
    std::function<QDate()> today_;
    platform::Report report_;
};

} // namespace strevant::reports
