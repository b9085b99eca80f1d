#pragma once

// The current-test workbook: the result list, the unit factors and the print
// selection on "Sheet1", the samples on "Sheet3", the company name on
// "Sheet2", and the chart saved as a bitmap beside the workbook.

#include "excel/exportframe.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace strevant::platform {
class SettingsStore;
}

namespace strevant::core {
class ModuleSub;
struct UnitState;
} // namespace strevant::core

namespace strevant::device {
struct SampleStore;
}

namespace strevant::results {
class ResultListView;
}

namespace strevant::reports {
class ChartPort;
}

namespace strevant::excel {

// The most samples the sample sheet takes (rows 4 to 32003).
inline constexpr qint32 MaxExportSamples = 32000;

struct CurrentTestBindings {
    const core::ModuleSub& sub;
    const platform::SettingsStore& settings;
    const results::ResultListView& listvResult;
    const core::UnitState& units;
    const bool& DataSaved;
    const device::SampleStore& store;
    reports::ChartPort& chart;
    // PicPaint's left edge minus picGridText's, in pixels.
    std::function<int()> plotLeft;
    // The print selection's company-name box (frmSelPrint.txtName).
    std::function<QString()> selPrintName;
};

// The label of a progress step: a blank, the per cent to one decimal in its
// shortest form with ".", and "%" (" 45%", " 40.5%").
QString progressLabel(double percent);

class CurrentTestExport {
public:
    CurrentTestExport(ExportFrame& frame, CurrentTestBindings bindings);

    // menuFileOut_Click: the export in the frame.
    void menuFileOut_Click();

    // The export as the frame runs it.
    Export makeExport();

private:
    bool gates(ExportRun& run);
    QString work(ExportRun& run);

    ExportFrame& frame_;
    CurrentTestBindings b_;
    QString StrItem_;
};

} // namespace strevant::excel
