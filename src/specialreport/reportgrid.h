#pragma once

// The special report's table between the fill and the report or workbook:
// eight result columns and the row numbers, 41 values each. Rows 0 to 24
// hold specimens, 25 the maximum, 26 the minimum, 27 the average, 28 and 29
// the median and the coefficient of variation of the workbook. -1 marks an
// empty cell. The workbook's fill also leaves the columns' headings and
// units in GridHead and GridUnit.

#include <QString>

#include <array>

namespace strevant::specialreport {

struct ReportGrid {
    static constexpr int Rows = 41;
    static constexpr int Columns = 8;
    static constexpr int Specimens = 25;
    static constexpr int MaxRow = 25;
    static constexpr int MinRow = 26;
    static constexpr int AverageRow = 27;
    static constexpr int MedianRow = 28;
    static constexpr int CvRow = 29;
    static constexpr double Empty = -1;

    using Column = std::array<double, Rows>;

    Column GridCol1{};
    Column GridCol2{};
    Column GridCol3{};
    Column GridCol4{};
    Column GridCol5{};
    Column GridCol6{};
    Column GridCol7{};
    Column GridCol8{};
    Column GridNo{};

    // Heading and unit of result column c at entry c - 1, as the workbook's
    // fill last copied them from the report's labels; entry 8 stays empty.
    std::array<QString, Columns + 1> GridHead;
    std::array<QString, Columns + 1> GridUnit;

    // Result column c, 1 to 8.
    Column& column(int c) { return *columns()[std::size_t(c - 1)]; }
    const Column& column(int c) const { return *const_cast<ReportGrid*>(this)->columns()[std::size_t(c - 1)]; }

private:
    std::array<Column*, Columns> columns()
    {
        return {&GridCol1, &GridCol2, &GridCol3, &GridCol4, &GridCol5, &GridCol6, &GridCol7, &GridCol8};
    }
};

} // namespace strevant::specialreport
