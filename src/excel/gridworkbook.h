#pragma once

// File › 导出专用报表...: the special report's grid of the reopened tests in
// columns C to J of "Sheet2" of the novix1 workbook (headings in row 14,
// units in row 16, specimens from row 17, maximum to coefficient of variation
// in rows 42 to 46), the chart picture beside it, both named after the first
// row of the result list.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace strevant::platform {
class Prompts;
namespace xlsx {
class Workbook;
class Worksheet;
} // namespace xlsx
} // namespace strevant::platform

namespace strevant::core {
class ModuleSub;
}

namespace strevant::device {
struct SampleStore;
}

namespace strevant::results {
class ResultListView;
}

namespace strevant::specialreport {
class ReportModule;
struct ReportGrid;
} // namespace strevant::specialreport

namespace strevant::excel {

class ExportChart;
class ChartPicture;

struct GridWorkbookBindings {
    specialreport::ReportModule& module; // the grid fill and its grid
    const results::ResultListView& listvResult;
    const device::SampleStore& store; // SampleCount
    const qint16& QovFileNumer;
    const bool& DataSaved;
    ExportChart& chart;
    std::function<QString()> txtName; // the print selection's company name
    const core::ModuleSub& sub;
    platform::Prompts& prompts;
};

class GridWorkbook {
public:
    static constexpr qint32 MinSamples = 3;
    static constexpr qint16 MaxTests = 25;
    // Grid rows 0 to 29 go to sheet rows 17 to 46 of columns C to J.
    static constexpr int HeadingRow = 14;
    static constexpr int UnitRow = 16;
    static constexpr int FirstValueRow = 17;
    static constexpr int ValueRows = 30;
    static constexpr int FirstColumn = 3;

    // Bar, then label, of the progress window.
    using Progress = std::function<void(int value, const QString& label)>;

    explicit GridWorkbook(const GridWorkbookBindings& bindings);
    ~GridWorkbook();

    // Before the progress window: too few samples, an empty result list, too
    // many tests; false ends the export (a box for the first and the last).
    bool gates();
    // After the progress window: the samples shown must be saved.
    bool gatesAfterProgress();
    // The work on the opened template; returns the export name. Throws
    // VbException on the first failing step.
    QString work(platform::xlsx::Workbook& workbook, const Progress& progress, const QString& excelFolder);
    // Every way out after the work began: the chart's tab and colours.
    void restore();

    // The grid's values, units and headings into a sheet, moving the bar
    // from its value; returns the bar's value after the values.
    static int writeGrid(platform::xlsx::Worksheet& sheet, const specialreport::ReportGrid& grid, int bar,
                         const Progress& progress);

private:
    QString text(const char* section, const char* key) const;

    GridWorkbookBindings b_;
    std::unique_ptr<ChartPicture> picture_;
};

} // namespace strevant::excel
