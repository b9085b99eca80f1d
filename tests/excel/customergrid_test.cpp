/*
 * Tests menuFileCustomerExcel, which fills the special report's ReportGrid from the result list.
 * Each of the eight columns takes the results whose code its design number selects, with values
 * stored from row 0. Rows 25 to 29 hold the column's statistics, and headings and units come from
 * the result captions. The fixture sets the designs with columns(), adds one reopened test per
 * value with tests(), and runs the fill with fill(). Most edge cases share one table, run after
 * clearing the list and the grid, and every case checks that no message box appeared.
 */
#include "excel/customergrid.h"

#include "specialreport/specialfixture.h"

#include <cmath>
#include <functional>

using namespace strevant;
using specialreport::ReportGrid;

namespace {

class CustomerGridTest : public test::SpecialFixture {
protected:
    // Defaults to 100 samples; the first case shows that 9 leave the grid untouched.
    void fill(qint32 samples = 100) { excel::menuFileCustomerExcel(module, list, samples, prompts); }
    const ReportGrid::Column& col(int k) const { return grid.column(k); }
    // Rows 25 to 29 of a column.
    std::array<double, 5> statistics(int k) const
    {
        // Rows 25 to 29 in order: maximum, minimum, average, median, and coefficient of variation
        // in percent.
        return {col(k)[25], col(k)[26], col(k)[27], col(k)[28], col(k)[29]};
    }
    // One test per value, each with one result of that code.
    void tests(const QString& caption, const QString& code, const QStringList& values)
    {
        int t = 0;
        for (const QString& v : values) {
            // Each value becomes its own reopened test, numbered from 1, with one result row of
            // the given caption and code.
            reopened(++t, {{caption, code, v}});
        }
    }
    static constexpr std::array<int, 8> AllOn{1, 1, 1, 1, 1, 1, 1, 1};
};

// The statistics rows of a column with no values: -1 for the maximum and minimum, 0 for the other
// three.
constexpr std::array<double, 5> NoValues{-1, -1, 0, 0, 0};

} // namespace

TEST_F(CustomerGridTest, EdgeCasesOfTheWorkbookFill)
{
    const QString elong = QStringLiteral("伸长率(%)");
    const QString width = QStringLiteral("宽度(mm)");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        qint32 samples;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"nine samples change nothing",
         [&] {
             columns({3, 3, 3, 3, 3, 3, 3, 3}, AllOn);
             tests(width, QStringLiteral("W"), {QStringLiteral("10")});
             // Values placed before the fill must survive a fill with 9 samples.
             grid.GridCol1[0] = 7;
             grid.GridHead[0] = QStringLiteral("before");
         },
         9,
         [&] {
             EXPECT_EQ(col(1)[0], 7);
             EXPECT_EQ(grid.GridHead[0], QStringLiteral("before"));
         }},
        {"an empty list: no values, -1 -1 0 0 0, the design captions",
         [&] { columns({3, 4, 5, 8, 9, 6, 10, 16}, AllOn); }, 10,
         [&] {
             // With an empty list, headings come from the design numbers alone, the unit is "mm"
             // without brackets, and the ninth heading stays empty.
             const char* const heads[8] = {"宽度", "厚度", "峰值", "拉伸强度", "定伸强度", "伸长率", "定伸强度", "伸长率"};
             for (int k = 1; k <= 8; ++k) {
                 for (int r = 0; r < 25; ++r) {
                     EXPECT_EQ(col(k)[std::size_t(r)], -1) << k << ' ' << r;
                 }
                 EXPECT_EQ(statistics(k), NoValues) << k;
                 EXPECT_EQ(grid.GridHead[std::size_t(k - 1)], QString::fromUtf8(heads[k - 1]));
                 EXPECT_EQ(grid.GridUnit[std::size_t(k - 1)], QStringLiteral("mm"));
             }
             EXPECT_EQ(grid.GridHead[8], QString());
         }},
        {"three values: maximum, minimum, average, median, coefficient of variation",
         [&] {
             columns({3, 0, 0, 0, 0, 0, 0, 0}, AllOn);
             tests(width, QStringLiteral("W"), {QStringLiteral("10"), QStringLiteral("60"), QStringLiteral("20")});
         },
         10,
         [&] {
             EXPECT_EQ(col(1)[25], 60);
             EXPECT_EQ(col(1)[26], 10);
             EXPECT_EQ(col(1)[27], 30);
             EXPECT_EQ(col(1)[28], 20);
             // For 10, 60 and 20 the average is 30 and the median 20. The squared deviations are
             // 400 + 900 + 100 = 1400, and divided by n − 1 = 2 they give 700, so the coefficient
             // is 100·√700 / 30.
             EXPECT_NEAR(col(1)[29], 100 * std::sqrt(700.0) / 30, 1e-9);
             EXPECT_EQ(grid.GridHead[0], QStringLiteral("宽度"));
             // The caption "宽度(mm)" is split into the heading and the unit, which keeps its
             // brackets.
             EXPECT_EQ(grid.GridUnit[0], QStringLiteral("(mm)"));
             EXPECT_EQ(grid.GridNo[2], 3);
         }},
        {"\"---\" keeps -1 in every column and stays out of the statistics",
         [&] {
             // Design 6 sits in positions 1, 6 and 8, and all three take the "E" results.
             columns({6, 0, 0, 0, 0, 6, 0, 6}, AllOn);
             tests(elong, QStringLiteral("E"), {QStringLiteral("---"), QStringLiteral("20"), QStringLiteral("40")});
         },
         10,
         [&] {
             for (int k : {1, 6, 8}) {
                 EXPECT_EQ(col(k)[0], -1) << k;
                 EXPECT_EQ(col(k)[1], 20) << k;
                 EXPECT_EQ(col(k)[2], 40) << k;
                 // Only 20 and 40 count: average and median 30, and variance (100 + 100) / 1 =
                 // 200.
                 EXPECT_EQ(statistics(k), (std::array<double, 5>{40, 20, 30, 30, 100 * std::sqrt(200.0) / 30})) << k;
             }
         }},
        {"a percent sign: one cut in columns 6 and 8, no number elsewhere",
         [&] {
             // The same design in positions 1, 6 and 8, yet the percent values become numbers only
             // in positions 6 and 8.
             columns({6, 0, 0, 0, 0, 6, 0, 6}, AllOn);
             tests(elong, QStringLiteral("E"), {QStringLiteral("12.5%"), QStringLiteral("12.5%%")});
         },
         10,
         [&] {
             EXPECT_EQ(col(1)[0], -1);
             EXPECT_EQ(col(1)[1], -1);
             EXPECT_EQ(statistics(1), NoValues);
             for (int k : {6, 8}) {
                 EXPECT_EQ(col(k)[0], 12.5);
                 EXPECT_EQ(col(k)[1], 12.5);
                 // Two equal values give a coefficient of 0.
                 EXPECT_EQ(col(k)[29], 0);
             }
         }},
        {"two columns with one result get the same values and captions",
         [&] {
             columns({5, 0, 0, 5, 0, 0, 0, 0}, AllOn);
             tests(QStringLiteral("峰值(kN)"), QStringLiteral("F"), {QStringLiteral("1.5"), QStringLiteral("2.5")});
         },
         10,
         [&] {
             EXPECT_EQ(col(1), col(4));
             EXPECT_EQ(grid.GridHead[0], grid.GridHead[3]);
             EXPECT_EQ(grid.GridUnit[3], QStringLiteral("(kN)"));
         }},
        {"thirty-five rows: statistics of the first 25 over rows 25-29, the 31st to 35th kept",
         [&] {
             columns({3, 0, 0, 0, 0, 0, 0, 0}, AllOn);
             QStringList values;
             for (int v = 1; v <= 35; ++v) {
                 values << QString::number(v);
             }
             tests(width, QStringLiteral("W"), values);
         },
         10,
         [&] {
             EXPECT_EQ(col(1)[24], 25);
             // Rows 25 to 29 belong to the statistics, so values 26 to 30 are not stored. Values 1
             // to 25 give an average and median of 13, and squared deviations 2·(1² + … + 12²) =
             // 1300, divided by 24.
             EXPECT_EQ(statistics(1), (std::array<double, 5>{25, 1, 13, 13, 100 * std::sqrt(1300.0 / 24) / 13}));
             for (int r = 30; r < 35; ++r) {
                 // Values 31 to 35 land in rows 30 to 34, each under its own index.
                 EXPECT_EQ(col(1)[std::size_t(r)], r + 1);
             }
             EXPECT_EQ(col(1)[35], -1);
         }},
        {"forty-two rows: the 41st in row 40, the 42nd stored nowhere",
         [&] {
             columns({3, 0, 0, 0, 0, 0, 0, 0}, AllOn);
             QStringList values;
             for (int v = 1; v <= 42; ++v) {
                 values << QString::number(v);
             }
             tests(width, QStringLiteral("W"), values);
         },
         10, [&] { EXPECT_EQ(col(1)[40], 41); }},
        {"a column switched off is filled and computed all the same",
         [&] {
             // Every column is switched off, yet position 2 still gets its value and statistics.
             columns({0, 3, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0});
             tests(width, QStringLiteral("W"), {QStringLiteral("4")});
         },
         10,
         [&] {
             EXPECT_EQ(col(2)[0], 4);
             EXPECT_EQ(statistics(2), (std::array<double, 5>{4, 4, 4, 4, 0}));
         }},
        {"an \"L\" row that no column takes still sets the gauge length",
         [&] {
             columns({3, 0, 0, 0, 0, 0, 0, 0}, AllOn);
             // Field277 takes the "L" value even though no column uses code L.
             tests(QStringLiteral("标距(mm)"), QStringLiteral("L"), {QStringLiteral("50")});
         },
         10, [&] { EXPECT_EQ(text(QStringLiteral("Field277")), QStringLiteral("50")); }},
        {"a column without a result (0 or 31) takes no heading row and keeps its caption",
         [&] {
             columns({3, 3, 0, 0, 0, 0, 0, 0}, AllOn);
             tests(QStringLiteral("Width(in)"), QStringLiteral("W"), {QStringLiteral("1")});
             // The first fill leaves "Width" and "(in)" as the captions of columns 1 and 2; the
             // second fill, with designs 0 and 31, must keep them.
             fill();
             list.rows.clear();
             columns({0, 31, 0, 0, 0, 0, 0, 0}, AllOn);
             tests(width, QStringLiteral("W"), {QStringLiteral("2")});
         },
         10,
         [&] {
             for (int k : {1, 2}) {
                 EXPECT_EQ(col(k)[0], -1) << k;
                 EXPECT_EQ(statistics(k), NoValues) << k;
                 EXPECT_EQ(grid.GridHead[std::size_t(k - 1)], QStringLiteral("Width")) << k;
                 EXPECT_EQ(grid.GridUnit[std::size_t(k - 1)], QStringLiteral("(in)")) << k;
             }
             EXPECT_EQ(grid.GridNo[0], -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.rows.clear();
        grid = ReportGrid{};
        // The message count before the case, so only boxes raised by this case would show.
        const int boxes = messageCount();
        c.arrange();
        fill(c.samples);
        c.check();
        // No statistic of an empty column and no text asks for a box.
        EXPECT_EQ(messageCount(), boxes);
    }
}

TEST_F(CustomerGridTest, TheReportKeepsItsOwnStatisticsRows)
{
    columns({3, 0, 0, 0, 0, 0, 0, 0}, AllOn);
    tests(QStringLiteral("宽度(mm)"), QStringLiteral("W"), {QStringLiteral("10"), QStringLiteral("20")});
    // prepare() alone writes the average 15 into row 27 of column 1 and leaves the median and the
    // empty column 2 at -1; the fill then adds the median 15 and gives the empty column an average
    // of 0.
    prepare();
    EXPECT_EQ(col(1)[27], 15);
    EXPECT_EQ(col(1)[28], -1);
    EXPECT_EQ(col(2)[27], -1);
    fill();
    EXPECT_EQ(col(1)[28], 15);
    EXPECT_EQ(col(2)[27], 0);
}

TEST_F(CustomerGridTest, AReportThatCannotBeMadeFillsTheGridAndReportsOnce)
{
    specialreport::VaskoInstance broken{specialreport::VaskoContext{sub, settings, prompts},
                                        []() -> platform::ReportLayout { throw platform::VbException(429); }};
    specialreport::ReportModule alone{grid, broken, sub, prompts};
    columns({3, 0, 0, 0, 0, 0, 0, 0}, AllOn);
    tests(QStringLiteral("宽度(mm)"), QStringLiteral("W"), {QStringLiteral("10")});
    grid.GridHead[0] = QStringLiteral("before");
    excel::menuFileCustomerExcel(alone, list, 10, prompts);
    // The values still reach the grid, but the heading keeps "before", and a single message names
    // menuFileCustomerExcel.
    EXPECT_EQ(grid.GridCol1[0], 10);
    EXPECT_EQ(grid.GridHead[0], QStringLiteral("before"));
    ASSERT_EQ(messageCount(), 1);
    EXPECT_TRUE(prompts.calls().back().message.text.contains(QStringLiteral("menuFileCustomerExcel")));
}
