/*
 * Builds the special-report export that an ExportFrame runs. makeExport packs three callbacks into
 * an Export: the count gates, a saved-data gate that runs after progress starts, and the work
 * step. The work step reports 5%, runs menuFileCustomerExcel, and writes the report module's grid
 * into "Sheet2" while the progress bar moves. It then checks the first result row's item as a file
 * name, saves the chart picture under it and fills two more cells. The bindings are references to
 * live program state, so each callback reads the values current at the moment the frame calls it.
 */
#include "excel/gridworkbook.h"

#include "core/modulesub.h"
#include "device/devicestate.h"
#include "excel/chartpicture.h"
#include "excel/customergrid.h"
#include "platform/prompts.h"
#include "platform/vb.h"
#include "platform/workbook.h"
#include "results/resultlist.h"
#include "specialreport/reportgrid.h"
#include "specialreport/reportmodule.h"

#include <algorithm>

namespace strevant::excel {

namespace vb = platform::vb;
using platform::MsgIcon;
using specialreport::ReportGrid;

namespace {

// The bar's range.
constexpr int BarMax = 100;
// The columns whose values move the bar, and the label after each.
constexpr int ProgressColumns = 3;
// After column k of the grid is written, the label becomes entry k-1. The bar value itself is left
// as it is.
const char* const ColumnLabels[ProgressColumns] = {"30%", "60%", "90%"};

} // namespace

// Refuses ".", ".." and any name that holds a separator, so that the result is a single path
// component.
bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    // The control-character test rejects characters such as tab or newline anywhere in the name.
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
    });
}

GridWorkbookExport::GridWorkbookExport(ExportFrame& frame, GridWorkbookBindings bindings)
    : frame_(frame), b_(std::move(bindings))
{
}

void GridWorkbookExport::menuFileOutExcel()
{
    frame_.run(makeExport());
}

Export GridWorkbookExport::makeExport()
{
    Export e;
    e.row = ExportRows::specialGrid();
    e.name = QStringLiteral("menuFileOutExcel");
    // Each lambda captures this, so this object must outlive the frame's use of the Export.
    e.gates = [this](ExportRun& run) { return gates(run); };
    // Runs once the progress window is up, and reads DataSaved at that moment.
    e.gatesAfterProgress = [this](ExportRun& run) { return samplesSavedGate(run, b_.DataSaved); };
    e.work = [this](ExportRun& run) { return work(run); };
    // The chart picture brings the chart back itself, on failure too.
    return e;
}

bool GridWorkbookExport::gates(ExportRun& run)
{
    const QString title = b_.sub.loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo"));
    if (b_.store.SampleCount < MinSamples) {
        run.prompts().message(b_.sub.loadStr(QStringLiteral("system"), QStringLiteral("DataErr ")), MsgIcon::Critical,
                              title);
        return false;
    }
    // An empty list is refused without a message. The gate is needed because work reads row 0 for
    // the file name.
    if (b_.listvResult.rowCount() == 0) {
        return false;
    }
    if (b_.QovFileNumer > MaxTests) {
        run.prompts().message(b_.sub.loadStr(QStringLiteral("system"), QStringLiteral("DataErr02")), MsgIcon::Critical,
                              title);
        return false;
    }
    return true;
}

void GridWorkbookExport::writeGrid(platform::xlsx::Worksheet& sheet, const ReportGrid& grid, int bar, ExportRun& run)
{
    // The label starts as the bar's start value, so the first label is "5%" when work passes 5.
    QString label = QString::number(bar) + QLatin1Char('%');
    for (int k = 1; k <= ReportGrid::Columns; ++k) {
        const ReportGrid::Column& values = grid.column(k);
        for (int i = 1; i <= ValueRows; ++i) {
            const double value = values[std::size_t(i - 1)];
            // Values at or below ReportGrid::Empty are not written, so those cells keep the
            // template's content.
            if (value > ReportGrid::Empty) {
                // Grid row i lands in sheet row 16+i, and column k in sheet column 2+k. Row 1 of
                // column 1 goes to C17, and row 30 goes to row 46.
                sheet.setNumber(UnitRow + i, FirstColumn - 1 + k, value);
            }
            if (k <= ProgressColumns) {
                // Each row adds half its row number. Starting from 5, the running sum passes 95
                // near row 19 of the first column. From then on the clamp holds the bar at 100,
                // and the later columns only change the label.
                bar = std::clamp(int(vb::Round(bar + i * 0.5)), 0, BarMax);
                run.progress(bar, label);
            }
        }
        if (k <= ProgressColumns) {
            label = QString::fromLatin1(ColumnLabels[k - 1]);
            run.progress(bar, label);
        }
    }
    for (int k = 1; k <= ReportGrid::Columns; ++k) {
        sheet.setText(UnitRow, FirstColumn - 1 + k, grid.GridUnit[std::size_t(k - 1)]);
    }
    for (int k = 1; k <= ReportGrid::Columns; ++k) {
        sheet.setText(HeadingRow, FirstColumn - 1 + k, grid.GridHead[std::size_t(k - 1)]);
    }
}

QString GridWorkbookExport::work(ExportRun& run)
{
    constexpr int Started = 5;
    run.progress(Started, QStringLiteral("5%"));
    // The gates have already checked that the list has a row 0.
    const QString name = b_.listvResult.rowAt(0).item;

    // The grid is read from b_.module only after this call returns.
    menuFileCustomerExcel(b_.module, b_.listvResult, b_.store.SampleCount, run.prompts());

    platform::xlsx::Worksheet sheet = run.workbook().sheet(QStringLiteral("Sheet2"));
    writeGrid(sheet, b_.module.grid(), Started, run);

    // The name comes from the result list: anything but one plain file name
    // is refused before a file is written.
    if (!isPlainFileName(name)) {
        // This throw comes after "Sheet2" is filled, but before the chart picture or the cells
        // below are written.
        throw platform::VbException(platform::vberr::BadFileNameOrNumber);
    }
    // If plotLeft is empty, the picture is saved with an offset of 0.
    saveChartPicture(b_.chart, b_.plotLeft ? b_.plotLeft() : 0, run.bitmapPath(name));

    sheet.setNumber(4000, 1, qint32(1));
    // If selPrintName is empty, A3 gets empty text.
    sheet.setText(3, 1, b_.selPrintName ? b_.selPrintName() : QString());
    return name;
}

} // namespace strevant::excel
