/*
 * Checks UserDefFunc's column statistics against worked cases: average, median, coefficient of
 * variation, maximum and minimum. Each call takes a vector and a count n of leading values to use.
 * The function object gets a ScriptedPrompts instance, so each test can read back which message
 * boxes were raised. Valid input must raise none. A zero count, or a count past the values
 * present, must report through it and still return a value.
 */
#include "core/userdeffunc.h"
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <vector>

using strevant::core::UserDefFunc;
using strevant::platform::ScriptedPrompts;

namespace {

// One column and its expected summaries. cv is the sample standard deviation (divided by n - 1)
// over the mean, in percent: for {3, 1, 2} the mean is 2, the squared deviations sum to 2, 2 / 2 =
// 1, sqrt 1 = 1, and 1 / 2 x 100 = 50.
struct StatsCase {
    const char* name;
    std::vector<double> values;
    int n;
    double average, median, cv, max, min;
};

class StatisticsTest : public ::testing::Test {
protected:
    ScriptedPrompts prompts;
    // Declared after prompts, so the reference it is given is to an object already constructed.
    UserDefFunc f{prompts};
};

TEST_F(StatisticsTest, SummariesOfSmallColumns)
{
    // cv keeps the sign of the mean: {-2, -4} gives sqrt 2 over -3, about -47.14. A zero mean or a
    // single value gives 0.
    const StatsCase cases[] = {
        {"three values", {3, 1, 2}, 3, 2, 2, 50, 3, 1},
        {"even count", {4, 1, 3, 2}, 4, 2.5, 2.5, 51.639777949432222, 4, 1},
        {"negative values", {5, -3}, 2, 1, 1, 565.68542494923804, 5, -3},
        {"one value", {7.5}, 1, 7.5, 7.5, 0, 7.5, 7.5},
        {"zero mean", {-1, 1}, 2, 0, 0, 0, 1, -1},
        {"equal values", {2, 2}, 2, 2, 2, 0, 2, 2},
        {"negative mean", {-2, -4}, 2, -3, -3, -47.140452079103168, -2, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(f.Test_Average(c.values, c.n), c.average);
        EXPECT_DOUBLE_EQ(f.Test_midValue(c.values, c.n), c.median);
        EXPECT_NEAR(f.Test_CV_Value(c.values, c.n), c.cv, 1e-9);
        EXPECT_DOUBLE_EQ(f.Test_Max(c.values, c.n), c.max);
        EXPECT_DOUBLE_EQ(f.Test_Min(c.values, c.n), c.min);
    }
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(StatisticsTest, ValuesPastTheCountNeverCount)
{
    // Rows 25 to 29 of a report column hold earlier summaries.
    std::vector<double> column(41, 0.0);
    column[0] = 10;
    column[1] = 30;
    column[2] = 20;
    column[25] = 1000;
    column[26] = -1000;
    column[28] = 500;
    EXPECT_DOUBLE_EQ(f.Test_Average(column, 3), 20);
    EXPECT_DOUBLE_EQ(f.Test_midValue(column, 3), 20);
    EXPECT_DOUBLE_EQ(f.Test_Max(column, 3), 30);
    EXPECT_DOUBLE_EQ(f.Test_Min(column, 3), 10);
    // For {10, 30, 20}: mean 20, squared deviations 100 + 100 + 0 = 200, / 2 = 100, sqrt 10, and
    // 10 / 20 x 100 = 50. The values at 25 to 28 would change every result if they were read.
    EXPECT_DOUBLE_EQ(f.Test_CV_Value(column, 3), 50);
}

TEST_F(StatisticsTest, MedianLeavesTheCallersOrderAlone)
{
    const std::vector<double> values = {1, 5, 3, 5, 2};
    auto copy = values;
    EXPECT_DOUBLE_EQ(f.Test_midValue(copy, 5), 3);
    // The median must work on its own ordering: the caller's vector still compares equal
    // afterwards.
    EXPECT_EQ(copy, values);
}

TEST_F(StatisticsTest, EmptyColumnReportsAverageAndMedianOnly)
{
    const std::vector<double> column = {4, 9};
    EXPECT_EQ(f.Test_Average(column, 0), 0);
    EXPECT_EQ(f.Test_midValue(column, 0), 0);
    // With n = 0, CV returns 0 and Max and Min return the first element, none of them raising a
    // box. Only Average and Median report.
    EXPECT_EQ(f.Test_CV_Value(column, 0), 0);
    EXPECT_EQ(f.Test_Max(column, 0), 4);
    EXPECT_EQ(f.Test_Min(column, 0), 4);

    const auto boxes = prompts.messages();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Test_Average(6) Overflow"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Test_midValue(9) Subscript out of range"));
    for (const auto& b : boxes) {
        EXPECT_EQ(b.title, QStringLiteral("System Error Info"));
        EXPECT_EQ(b.icon, strevant::platform::MsgIcon::Information);
    }
}

TEST_F(StatisticsTest, MedianBeyondItsCopyUsesTheFirst51Values)
{
    std::vector<double> values(60);
    for (int i = 0; i < 60; ++i) {
        values[static_cast<std::size_t>(i)] = i;
    }
    // The median of 0 .. 50 is 25, and one subscript message is raised along the way.
    EXPECT_DOUBLE_EQ(f.Test_midValue(values, 60), 25);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, QStringLiteral("Test_midValue(9) Subscript out of range"));
}

TEST_F(StatisticsTest, CountBeyondTheArrayIsReportedNotRead)
{
    const std::vector<double> values = {1, 2};
    // The maximum of the two values present is 2, and the missing third index is reported instead
    // of read.
    EXPECT_DOUBLE_EQ(f.Test_Max(values, 3), 2);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, QStringLiteral("Test_Max(9) Subscript out of range"));
}

} // namespace
