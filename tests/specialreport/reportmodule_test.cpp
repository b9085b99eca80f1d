/*
 * Tests ReportModule, which fills ReportGrid from the reopened result list, lays out up to eight
 * report columns and writes the values into named report controls. Each test writes column numbers
 * and on/off values, adds reopened specimens, then calls prepare(), which runs fillGrid and then
 * layOut with the count fillGrid returns. It then checks control texts, visibility and positions,
 * and the grid arrays. Rows 0 to 24 hold specimens and rows 25, 26 and 27 hold maximum, minimum
 * and average. The same module object is reused across prints, so each print must clear what an
 * earlier one left behind.
 */
#include "specialfixture.h"

#include <QLocale>

using namespace strevant;
using specialreport::ReportGrid;
using specialreport::ReportModule;

namespace {

class ReportModuleTest : public test::SpecialFixture {
protected:
    // Eight results per test: width, thickness, force, strength, two stresses
    // and two elongations.
    static constexpr std::array<int, 8> AllColumns{3, 4, 5, 8, 9, 6, 10, 16};
    // Specimen t gets width 10+t, force 1000+10t, tensile strength "(40+t).25" and elongation
    // "(100+t)%", so specimen 1 gives 11, 1010, "41.25" and "101%".
    static std::vector<Result> eight(int t)
    {
        return {{QStringLiteral("宽度(mm)"), QStringLiteral("W"), QString::number(10 + t)},
                {QStringLiteral("厚度(mm)"), QStringLiteral("H"), QStringLiteral("2.5")},
                {QStringLiteral("峰值(N)"), QStringLiteral("F"), QString::number(1000 + 10 * t)},
                {QStringLiteral("拉伸强度(MPa)"), QStringLiteral("T"), QString::number(40 + t) + QStringLiteral(".25")},
                {QStringLiteral("定伸强度(MPa)"), QStringLiteral("T1"), QStringLiteral("3.1")},
                {QStringLiteral("伸长率(%)"), QStringLiteral("E"), QString::number(100 + t) + QStringLiteral("%")},
                {QStringLiteral("定伸强度(MPa)"), QStringLiteral("T2"), QStringLiteral("6")},
                {QStringLiteral("伸长率(%)"), QStringLiteral("Lb"), QStringLiteral("55%")}};
    }
    // Numbers the specimens from `from` to `from`+count−1; each reopened() call appends a
    // separator row and then the eight results.
    void specimens(int count, int from = 1)
    {
        for (int t = from; t < from + count; ++t) {
            reopened(t, eight(t));
        }
    }
};

} // namespace

TEST_F(ReportModuleTest, ColumnPlacementSpreadsColumnsAndSeparators)
{
    struct Case {
        qint16 n;
        std::vector<int> lefts;
    };
    // The expected lefts step by 9800/n from 1020; for n=3 the step is 3266.67, giving 4286.67 →
    // 4287 and 7553.33 → 7553. For n=16 the step is 612.5, so 1632.5 rounds to 1632 and 2857.5
    // rounds to 2858.
    const Case cases[] = {
        {1, {1020}},
        {2, {1020, 5920}},
        {3, {1020, 4287, 7553}},
        {4, {1020, 3470, 5920, 8370}},
        {5, {1020, 2980, 4940, 6900, 8860}},
        {6, {1020, 2653, 4287, 5920, 7553, 9187}},
        {7, {1020, 2420, 3820, 5220, 6620, 8020, 9420}},
        {8, {1020, 2245, 3470, 4695, 5920, 7145, 8370, 9595}},
        {10, {1020, 2000, 2980, 3960, 4940, 5920, 6900, 7880}},
        // Halves go to the even neighbour.
        {16, {1020, 1632, 2245, 2858, 3470, 4082, 4695, 5308}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // Resets every control before each case, so columns shown for a larger n cannot leak into
        // a smaller one.
        module.init_zero();
        module.FileldSet(c.n);
        for (int col = 1; col <= 8; ++col) {
            // At most eight columns exist, so n of 10 and 16 still place all eight, just closer
            // together.
            const bool placed = col <= int(c.lefts.size());
            // Covers the 25 specimen rows and the three statistics rows 25 to 27.
            for (int rr = 0; rr <= 27; ++rr) {
                EXPECT_EQ(shown(cell(col, rr)), placed) << col << " " << rr;
                if (placed) {
                    EXPECT_EQ(ctl(cell(col, rr)).left, c.lefts[std::size_t(col - 1)]);
                }
            }
            EXPECT_EQ(shown(ReportModule::headingName(col)), placed);
            if (placed) {
                EXPECT_EQ(ctl(ReportModule::unitName(col)).left, c.lefts[std::size_t(col - 1)]);
            }
            if (placed && col >= 2) {
                // Columns 2 to 8 own the vertical separators Line100 to Line106, each 10 twips
                // left of its column.
                const auto& line = ctl(QStringLiteral("Line%1").arg(98 + col));
                EXPECT_TRUE(line.visible);
                EXPECT_EQ(line.X1(), c.lefts[std::size_t(col - 1)] - 10);
                EXPECT_EQ(line.X2(), line.X1());
            }
        }
        // Line12 stays at 900 whatever n is.
        EXPECT_EQ(ctl(QStringLiteral("Line12")).X1(), 900);
    }
    // Nothing placed or shown for n of 0 or less.
    module.init_zero();
    // Only one reset comes before both values, so a non-positive n must hide every column by
    // itself.
    for (qint16 n : {qint16(0), qint16(-3)}) {
        module.FileldSet(n);
        for (int col = 1; col <= 8; ++col) {
            EXPECT_FALSE(shown(cell(col, 0)));
        }
    }
    // Column numbers outside 1 to 8 must be ignored without raising a message box.
    module.FileldLeftNumber(9, 100);
    module.FileldLeftNumber(0, 100);
    EXPECT_EQ(messageCount(), 0);
}

TEST_F(ReportModuleTest, ValueTextsAndNumberTexts)
{
    struct Case {
        int column;
        const char* text;
        bool converts;
        double value;
    };
    // Columns 6 and 8 take the leading number and ignore surrounding spaces and trailing text
    // ("12abc%" gives 12). Every other column converts only when the whole text is a number, so
    // "12.5%" fails in column 3.
    const Case cases[] = {{1, "130", true, 130},     {3, "12.5%", false, 0},  {6, "12.5%", true, 12.5},
                          {8, " 7.5% ", true, 7.5},  {8, "7.5", true, 7.5},   {6, "---", false, 0},
                          {3, "---", false, 0},      {1, "", false, 0},       {6, "%", false, 0},
                          {6, "-3.2%", true, -3.2},  {8, "12abc%", true, 12}, {2, "-0.5", true, -0.5}};
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(ReportModule::columnValue(c.column, QString::fromLatin1(c.text), value), c.converts)
            << c.column << " " << c.text;
        if (c.converts) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    module.init_zero();
    // init_zero fills the grid with −1, which shows as "-1" in row numbers and as "-1.00" in
    // cells.
    EXPECT_EQ(text(rowNo(0)), QStringLiteral("-1"));
    EXPECT_EQ(text(cell(4, 24)), QStringLiteral("-1.00"));
    grid.GridCol1[0] = -0.333;
    grid.GridCol1[1] = 12345.6;
    grid.GridCol1[2] = 12.345678;
    grid.GridNo[0] = 1;
    grid.GridCol8[ReportGrid::AverageRow] = 0;
    // Writes the grid into the cells with two decimals: −0.333 becomes "-0.33" and 12.345678
    // becomes "12.35". Input_valueMaxMin writes rows 25 to 27.
    module.Input_value();
    module.Input_valueMaxMin();
    EXPECT_EQ(text(cell(1, 0)), QStringLiteral("-0.33"));
    EXPECT_EQ(text(cell(1, 1)), QStringLiteral("12345.60"));
    EXPECT_EQ(text(cell(1, 2)), QStringLiteral("12.35"));
    EXPECT_EQ(text(rowNo(0)), QStringLiteral("1"));
    EXPECT_EQ(text(cell(8, 27)), QStringLiteral("0.00"));
}

TEST_F(ReportModuleTest, TenSpecimensByEightColumns)
{
    // With all eight columns on, prepare() returns 8.
    columns(AllColumns, {1, 1, 1, 1, 1, 1, 1, 1});
    specimens(10);
    EXPECT_EQ(prepare(), 8);
    for (int rr = 0; rr < 25; ++rr) {
        EXPECT_EQ(shown(rowNo(rr)), rr < 10) << rr;
        if (rr < 10) {
            EXPECT_EQ(text(rowNo(rr)), QString::number(rr + 1));
            // Column 1 is the width, 10+t, so row 0 (specimen 1) holds 11.
            EXPECT_DOUBLE_EQ(grid.GridCol1[std::size_t(rr)], 11 + rr);
            EXPECT_EQ(text(cell(4, rr)), QStringLiteral("%1.25").arg(41 + rr));
            EXPECT_EQ(text(cell(6, rr)), QStringLiteral("%1.00").arg(101 + rr));
        }
        for (int c = 1; c <= 8; ++c) {
            EXPECT_EQ(shown(cell(c, rr)), rr < 10);
        }
    }
    // Widths 11 to 20 give a maximum of 20, a minimum of 11 and an average of 15.50. Forces 1010
    // to 1100 average 1055.00.
    EXPECT_EQ(text(cell(1, 25)), QStringLiteral("20.00"));
    EXPECT_EQ(text(cell(1, 26)), QStringLiteral("11.00"));
    EXPECT_EQ(text(cell(1, 27)), QStringLiteral("15.50"));
    EXPECT_EQ(text(cell(3, 27)), QStringLiteral("1055.00"));
    // The caption "拉伸强度(MPa)" splits into the heading "拉伸强度" and the unit "(MPa)".
    EXPECT_EQ(text(ReportModule::headingName(4)), QStringLiteral("拉伸强度"));
    EXPECT_EQ(text(ReportModule::unitName(4)), QStringLiteral("(MPa)"));
    EXPECT_EQ(text(ReportModule::headingName(8)), QStringLiteral("伸长率"));
    EXPECT_EQ(messageCount(), 0);
}

TEST_F(ReportModuleTest, ThirtySpecimensPrintTheFirstTwentyFive)
{
    columns(AllColumns, {1, 1, 0, 0, 0, 0, 0, 0});
    specimens(30);
    // Only two on values are set, so prepare() returns 2 and column 3 stays hidden.
    EXPECT_EQ(prepare(), 2);
    EXPECT_DOUBLE_EQ(grid.GridCol1[24], 35);
    // The grid stores all 30 widths, but the statistics use only the first 25: widths 11 to 35
    // give a maximum of 35, a minimum of 11 and an average of 23.
    EXPECT_DOUBLE_EQ(grid.GridCol1[28], 39); // the 29th value, never printed
    EXPECT_DOUBLE_EQ(grid.GridCol1[ReportGrid::MaxRow], 35);
    EXPECT_DOUBLE_EQ(grid.GridCol1[ReportGrid::MinRow], 11);
    EXPECT_DOUBLE_EQ(grid.GridCol1[ReportGrid::AverageRow], 23);
    EXPECT_TRUE(shown(rowNo(24)));
    EXPECT_EQ(text(rowNo(24)), QStringLiteral("25"));
    EXPECT_FALSE(shown(cell(3, 0)));
}

TEST_F(ReportModuleTest, TextsThatDoNotConvertKeepTheirRowAndStayOutOfTheStatistics)
{
    // Column 3 holds the elongation (whole text), column 6 as well (leading
    // number).
    columns({3, 4, 6, 8, 9, 6, 10, 16}, {1, 1, 1, 1, 1, 1, 0, 0});
    reopened(1, {{QStringLiteral("伸长率(%)"), QStringLiteral("E"), QStringLiteral("12.5%")}});
    reopened(2, {{QStringLiteral("伸长率(%)"), QStringLiteral("E"), QStringLiteral("---")}});
    reopened(3, {{QStringLiteral("伸长率(%)"), QStringLiteral("E"), QStringLiteral("20")}});
    // Columns 3 and 6 read the same elongation results; column 3 uses the whole-text rule and
    // column 6 uses the leading-number rule.
    prepare();
    // Under the whole-text rule, "12.5%" and "---" leave their rows hidden, while "20" shows as
    // 20.00 in row 2.
    EXPECT_FALSE(shown(cell(3, 0)));
    EXPECT_FALSE(shown(cell(3, 1)));
    EXPECT_EQ(text(cell(3, 2)), QStringLiteral("20.00"));
    EXPECT_EQ(text(cell(6, 0)), QStringLiteral("12.50"));
    EXPECT_FALSE(shown(cell(6, 1))); // "---" is no number
    EXPECT_EQ(text(cell(6, 2)), QStringLiteral("20.00"));
    // The statistics count only converted values: column 6 has 12.5 and 20, so its minimum is
    // 12.50 and its average is 16.25. Column 3 has only 20, so its minimum is 20.00.
    EXPECT_EQ(text(cell(6, 26)), QStringLiteral("12.50"));
    EXPECT_EQ(text(cell(6, 27)), QStringLiteral("16.25"));
    EXPECT_EQ(text(cell(3, 26)), QStringLiteral("20.00"));
    // Column 1 (width) matched nothing: no row numbers, its statistics hidden,
    // no box.
    for (int rr = 0; rr < 25; ++rr) {
        EXPECT_FALSE(shown(rowNo(rr)));
    }
    // Statistics of a column that matched no result stay at −1 and hidden.
    for (int rr = 25; rr <= 27; ++rr) {
        EXPECT_DOUBLE_EQ(grid.GridCol1[std::size_t(rr)], -1);
        EXPECT_FALSE(shown(cell(1, rr)));
    }
    EXPECT_EQ(messageCount(), 0);
}

TEST_F(ReportModuleTest, RowNumbersFollowColumnOneAndOneResultMayFeedTwoColumns)
{
    // Columns 2 and 3 both use result number 5, so one force result fills both. Column 4 is on but
    // has number 0.
    columns({3, 5, 5, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0});
    reopened(1, {{QStringLiteral("宽度(mm)"), QStringLiteral("W"), QStringLiteral("10")},
                 {QStringLiteral("峰值(N)"), QStringLiteral("F"), QStringLiteral("100")}});
    reopened(2, {{QStringLiteral("峰值(N)"), QStringLiteral("F"), QStringLiteral("200")}});
    reopened(3, {{QStringLiteral("峰值(N)"), QStringLiteral("F"), QStringLiteral("300")}});
    EXPECT_EQ(prepare(), 4);
    // A row number is shown only where column 1 has a value, and only specimen 1 has a width.
    EXPECT_TRUE(shown(rowNo(0)));
    EXPECT_FALSE(shown(rowNo(1)));
    EXPECT_FALSE(shown(rowNo(2)));
    for (int rr = 0; rr < 3; ++rr) {
        EXPECT_EQ(text(cell(2, rr)), text(cell(3, rr)));
        EXPECT_TRUE(shown(cell(3, rr)));
    }
    EXPECT_EQ(text(cell(3, 2)), QStringLiteral("300.00"));
    // Column 4 is on but unset: it takes no row (not even the separators),
    // keeps its stored heading and prints no statistics.
    EXPECT_EQ(grid.GridCol4[0], -1);
    EXPECT_EQ(text(ReportModule::headingName(4)), QStringLiteral("拉伸强度"));
    EXPECT_TRUE(shown(ReportModule::headingName(4)));
    EXPECT_FALSE(shown(cell(4, 25)));
    EXPECT_EQ(messageCount(), 0);
}

TEST_F(ReportModuleTest, OnOffValuesCountAndNoColumnAtZero)
{
    // The count comes from the on values: one is on, so layOut shows the first column slot even
    // though column 1 itself is off.
    columns(AllColumns, {0, 1, 0, 0, 0, 0, 0, 0});
    specimens(3);
    EXPECT_EQ(prepare(), 1);
    EXPECT_TRUE(shown(cell(1, 0)));
    EXPECT_FALSE(shown(cell(2, 0)));
    // With every column off, nothing is placed, yet row numbers still follow the widths of the
    // three specimens.
    columns(AllColumns, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(prepare(), 0);
    for (int c = 1; c <= 8; ++c) {
        EXPECT_FALSE(shown(cell(c, 0)));
        EXPECT_FALSE(shown(cell(c, 25)));
    }
    EXPECT_TRUE(shown(rowNo(2)));
    EXPECT_FALSE(shown(rowNo(3)));
}

TEST_F(ReportModuleTest, GaugeLengthTakesTheLastLRowAndItsUnit)
{
    columns(AllColumns, {1, 0, 0, 0, 0, 0, 0, 0});
    // Both specimens have an "L" row; the last one sets the gauge length and its unit, taken from
    // the caption without brackets.
    reopened(1, {{QStringLiteral("标距(mm)"), QStringLiteral("L"), QStringLiteral("50")}});
    reopened(2, {{QStringLiteral("标距(in)"), QStringLiteral("L"), QStringLiteral("2.0")}});
    prepare();
    EXPECT_EQ(text(QStringLiteral("Field277")), QStringLiteral("2.0"));
    EXPECT_EQ(text(QStringLiteral("Label43")), QStringLiteral("in"));
    // A list without "L" rows leaves no gauge length of an earlier print.
    list.rows.clear();
    // This print has no "L" rows, so Field277 must be emptied rather than keep "2.0".
    specimens(2);
    prepare();
    EXPECT_EQ(text(QStringLiteral("Field277")), QString());
}

TEST_F(ReportModuleTest, OneObjectAcrossPrints)
{
    // Texts set directly on report controls must survive every later print.
    rep().control(QStringLiteral("Field276")).text = QStringLiteral("50");
    rep().control(QStringLiteral("Field279")).text = QStringLiteral("GB/T 528");
    columns(AllColumns, {1, 1, 1, 1, 1, 1, 1, 1});
    specimens(10);
    prepare();
    list.rows.clear();
    specimens(5);
    // The second print has fewer specimens and fewer columns, so rows 5 to 9 and columns 4 to 8
    // from the first print must be hidden again.
    columns(AllColumns, {1, 1, 1, 0, 0, 0, 0, 0});
    prepare();
    EXPECT_FALSE(shown(rowNo(5)));
    // Line102 to Line106 belong to columns 4 to 8.
    for (int s = 2; s <= 6; ++s) {
        EXPECT_FALSE(shown(QStringLiteral("Line10%1").arg(s))) << s;
    }
    EXPECT_TRUE(shown(QStringLiteral("Line101")));
    list.rows.clear();
    specimens(10);
    prepare();
    for (int rr = 0; rr < 10; ++rr) {
        EXPECT_TRUE(shown(rowNo(rr))) << rr;
    }
    EXPECT_EQ(text(QStringLiteral("Field276")), QStringLiteral("50"));
    EXPECT_EQ(text(QStringLiteral("Field279")), QStringLiteral("GB/T 528"));
    // The third print keeps three columns on, so column 4 stays hidden even with ten specimens.
    EXPECT_FALSE(shown(cell(4, 0)));
}

TEST_F(ReportModuleTest, NegativeAndZeroValuesAndColumnVisibility)
{
    columns(AllColumns, {1, 1, 0, 0, 0, 0, 0, 0});
    // A width of 0 is shown. A thickness of −0.35 is hidden in its row but still counts toward the
    // minimum in row 26.
    reopened(1, {{QStringLiteral("宽度(mm)"), QStringLiteral("W"), QStringLiteral("0")},
                 {QStringLiteral("厚度(mm)"), QStringLiteral("H"), QStringLiteral("-0.35")}});
    prepare();
    EXPECT_TRUE(shown(cell(1, 0)));
    EXPECT_FALSE(shown(cell(2, 0)));
    EXPECT_EQ(text(cell(2, 26)), QStringLiteral("-0.35"));
    EXPECT_TRUE(shown(cell(2, 26)));
    module.FileldVisDisEnabel(8);
    EXPECT_TRUE(shown(QStringLiteral("Label8012")));
    EXPECT_FALSE(shown(QStringLiteral("Label8001")));
    module.FileldVisEnabel(3);
    // Calling this twice must show column 3's average cell, leave column 1 untouched and keep
    // column 4 hidden.
    module.FileldVisEnabel(3);
    EXPECT_TRUE(shown(cell(3, 27)));
    EXPECT_TRUE(shown(cell(1, 0)));
    EXPECT_FALSE(shown(cell(4, 0)));
}
