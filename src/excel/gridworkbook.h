#pragma once

// File › 导出专用报表...: the special report's grid of the reopened tests in
// columns C to J of "Sheet2" of the novix1 workbook (headings in row 14,
// units in row 16, specimens from row 17, maximum to coefficient of variation
// in rows 42 to 46), the chart picture beside it, both named after the first
// row of the result list.

#include "excel/exportframe.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace strevant::core {
class ModuleSub;
}

namespace strevant::device {
struct SampleStore;
}

namespace strevant::results {
class ResultListView;
}

namespace strevant::reports {
class ChartPort;
}

namespace strevant::specialreport {
class ReportModule;
struct ReportGrid;
} // namespace strevant::specialreport

namespace strevant::excel {

// True for one plain file-name component: not empty, not "." or "..", no
// "/" or backslash and no control character.
bool isPlainFileName(const QString& name);

struct GridWorkbookBindings {
    const core::ModuleSub& sub;
    specialreport::ReportModule& module; // the grid fill and its grid
    const results::ResultListView& listvResult;
    const device::SampleStore& store; // SampleCount
    const qint16& QovFileNumer;
    const bool& DataSaved;
    reports::ChartPort& chart;
    // PicPaint's left edge minus picGridText's, in pixels.
    std::function<int()> plotLeft;
    // The print selection's company-name box (frmSelPrint.txtName).
    std::function<QString()> selPrintName;
};

class GridWorkbookExport {
public:
    static constexpr qint32 MinSamples = 3;
    static constexpr qint16 MaxTests = 25;
    // Grid rows 0 to 29 go to sheet rows 17 to 46 of columns C to J.
    static constexpr int HeadingRow = 14;
    static constexpr int UnitRow = 16;
    static constexpr int ValueRows = 30;
    static constexpr int FirstColumn = 3;

    GridWorkbookExport(ExportFrame& frame, GridWorkbookBindings bindings);

    // menuFileOutExcel: the export in the frame.
    void menuFileOutExcel();

    // The export as the frame runs it.
    Export makeExport();

    // The grid's values, units and headings into a sheet, the bar moving on
    // from its value over the first three columns.
    static void writeGrid(platform::xlsx::Worksheet& sheet, const specialreport::ReportGrid& grid, int bar,
                          ExportRun& run);

private:
    bool gates(ExportRun& run);
    QString work(ExportRun& run);

    ExportFrame& frame_;
    GridWorkbookBindings b_;
};

} // namespace strevant::excel
