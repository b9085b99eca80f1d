#pragma once

// The procedures of the special report's table: emptying the grid and the
// report's table, filling the grid from the result list with its
// statistics, writing it into vasko's cells, and showing, hiding and
// placing the result columns. The print command and the workbook export
// run them in the same order.

#include "specialreport/reportgrid.h"

#include <QString>
#include <QtGlobal>

#include <array>

namespace strevant::platform {
class ErrorScope;
class Prompts;
class Report;
} // namespace strevant::platform

namespace strevant::core {
class ModuleSub;
}

namespace strevant::results {
class ResultListView;
}

namespace strevant::specialreport {

class VaskoInstance;

class ReportModule {
public:
    // The page across which the columns are spread.
    static constexpr int FirstColumnLeft = 1020;
    static constexpr int SpreadWidth = 9800;
    static constexpr int SeparatorGap = 10;

    ReportModule(ReportGrid& grid, VaskoInstance& vasko, const core::ModuleSub& sub, platform::Prompts& prompts);

    ReportGrid& grid() { return grid_; }

    // Rows 0 to 39 of the grid to -1, written into the report; all eight
    // columns hidden.
    void init_zero();
    // Row numbers ("#0") and rows 0 to 24 ("#0.00") into their cells.
    void Input_value();
    // Rows 25 to 27 into their cells.
    void Input_valueMaxMin();
    // Hides every cell of rows 0 to 24 whose value is not 0 or more.
    void ValueZeroDisVis();
    // Shows or hides column c's 28 cells, heading and unit; nothing for a
    // number outside 1 to 8.
    void FileldVisEnabel(qint16 column);
    void FileldVisDisEnabel(qint16 column);
    // Places columns 1 to n evenly from FirstColumnLeft and shows them.
    void FileldSet(qint16 n);
    // Moves column c's cells, heading, unit and separator (left - 10) to a
    // left and shows them.
    void FileldLeftNumber(qint16 column, qint16 left);

    // The summaries a fill computes. The report: maximum, minimum and
    // average, all -1 in a column without values. The workbook adds the
    // median and the coefficient of variation; a column without values gets
    // -1, -1, 0, 0, 0.
    enum class Statistics { Report, Workbook };

    // The fill: column settings from "Head", the grid emptied, the
    // specimens of the result list by column, headings, units and gauge
    // length written, and the statistics over the values stored in each
    // column's first 25 rows. Returns the number of columns switched on.
    // Failures of its own statements become pending in err.
    qint16 fillGrid(const results::ResultListView& listvResult, platform::ErrorScope& err,
                    Statistics statistics = Statistics::Report);
    // The captions of the eight heading and unit labels into the grid's
    // GridHead and GridUnit; throws (429) when the report cannot be made,
    // leaving them as they were.
    void copyCaptions();
    // Writes and lays out the filled grid for n columns; the statistics of
    // a column without values are hidden.
    void layOut(qint16 n);

    // Values the last fill summarised per column (-1 before any fill).
    const std::array<int, ReportGrid::Columns>& statisticsCounts() const { return statisticsCount_; }

    // The number of a value text in column c: columns 6 and 8 drop one
    // trailing "%" and read the leading number ("." decimal sign), the
    // others read the whole text in the locale's notation. False when the
    // text holds no such number.
    static bool columnValue(int column, const QString& text, double& value);
    // "Field" c "0" rr, "Field8" rr, "Label" 1000 c and 1000 c + 1.
    static QString cellName(int column, int row);
    static QString rowNumberName(int row);
    static QString headingName(int column);
    static QString unitName(int column);

private:
    void setColumnVisible(const char* procedure, qint16 column, bool visible);
    platform::Report* report();

    ReportGrid& grid_;
    VaskoInstance& vasko_;
    const core::ModuleSub& sub_;
    platform::Prompts& prompts_;
    std::array<int, ReportGrid::Columns> statisticsCount_{-1, -1, -1, -1, -1, -1, -1, -1};
};

} // namespace strevant::specialreport
