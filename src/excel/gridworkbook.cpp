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
// Columns whose values move the bar, and the label after each.
constexpr int ProgressColumns = 3;
const char* const ColumnLabels[ProgressColumns] = {"30%", "60%", "90%"};

} // namespace

GridWorkbook::GridWorkbook(const GridWorkbookBindings& bindings)
    : b_(bindings), picture_(std::make_unique<ChartPicture>(bindings.chart))
{
}

GridWorkbook::~GridWorkbook() = default;

QString GridWorkbook::text(const char* section, const char* key) const
{
    return b_.sub.loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
}

bool GridWorkbook::gates()
{
    if (b_.store.SampleCount < MinSamples) {
        b_.prompts.message(text("system", "DataErr "), MsgIcon::Critical, text("system", "Hintinfo"));
        return false;
    }
    if (b_.listvResult.rowCount() == 0) {
        return false;
    }
    if (b_.QovFileNumer > MaxTests) {
        b_.prompts.message(text("system", "DataErr02"), MsgIcon::Critical, text("system", "Hintinfo"));
        return false;
    }
    return true;
}

bool GridWorkbook::gatesAfterProgress()
{
    if (!b_.DataSaved) {
        b_.prompts.message(text("Main", "Ctr80"), MsgIcon::Information, text("system", "Hintinfo"));
        return false;
    }
    return true;
}

int GridWorkbook::writeGrid(platform::xlsx::Worksheet& sheet, const ReportGrid& grid, int bar,
                            const Progress& progress)
{
    QString label = QStringLiteral("5%");
    for (int k = 1; k <= ReportGrid::Columns; ++k) {
        const ReportGrid::Column& values = grid.column(k);
        for (int i = 1; i <= ValueRows; ++i) {
            const double value = values[std::size_t(i - 1)];
            if (value > ReportGrid::Empty) {
                sheet.setNumber(UnitRow + i, FirstColumn - 1 + k, value);
            }
            if (k <= ProgressColumns) {
                bar = std::clamp(int(vb::Round(bar + i * 0.5)), 0, BarMax);
                progress(bar, label);
            }
        }
        if (k <= ProgressColumns) {
            label = QString::fromLatin1(ColumnLabels[k - 1]);
            progress(bar, label);
        }
    }
    for (int k = 1; k <= ReportGrid::Columns; ++k) {
        sheet.setText(UnitRow, FirstColumn - 1 + k, grid.GridUnit[std::size_t(k - 1)]);
    }
    for (int k = 1; k <= ReportGrid::Columns; ++k) {
        sheet.setText(HeadingRow, FirstColumn - 1 + k, grid.GridHead[std::size_t(k - 1)]);
    }
    return bar;
}

QString GridWorkbook::work(platform::xlsx::Workbook& workbook, const Progress& progress, const QString& excelFolder)
{
    progress(5, QStringLiteral("5%"));
    const QString name = b_.listvResult.rowAt(0).item;

    menuFileCustomerExcel(b_.module, b_.listvResult, b_.store.SampleCount, b_.prompts);

    platform::xlsx::Worksheet sheet = workbook.sheet(QStringLiteral("Sheet2"));
    writeGrid(sheet, b_.module.grid(), 5, progress);

    // A name that is not one plain file name is refused here, before any
    // file is written.
    picture_->save(excelFolder, name);

    sheet.setNumber(4000, 1, 1);
    sheet.setText(3, 1, b_.txtName ? b_.txtName() : QString());

    picture_->screenColours();
    return name;
}

void GridWorkbook::restore()
{
    picture_->restore();
}

} // namespace strevant::excel
