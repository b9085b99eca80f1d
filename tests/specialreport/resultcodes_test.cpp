/*
 * Tests the free functions that turn a result number into its code and split a result caption into
 * a heading and a unit.
 */
#include "specialreport/resultcodes.h"

#include <gtest/gtest.h>

using namespace strevant::specialreport;

TEST(ResultCodes, NumbersOneToThirtyOnly)
{
    // Only numbers 1 to 30 have a code; 0, 31, negative numbers and 32767 give an empty string.
    const std::pair<qint16, const char*> cases[] = {{1, "L"},   {2, "S"},   {14, "Tb"}, {15, "Le"}, {16, "Lb"},
                                                    {20, "Qu"}, {24, "Ty"}, {30, "G6"}, {0, ""},    {31, ""},
                                                    {-1, ""},   {32767, ""}};
    for (const auto& [number, code] : cases) {
        EXPECT_EQ(TestLable(number), QString::fromLatin1(code)) << number;
    }
}

TEST(ResultCodes, CaptionSplitsIntoHeadingAndUnit)
{
    struct Case {
        const char* caption;
        const char* head;
        const char* unit;
    };
    // The heading is the trimmed text before the first "(". The unit is empty without a ")";
    // otherwise it starts at "(" and, as "(B)CDEFGH" → "(B)C" shows, holds at most four
    // characters.
    const Case cases[] = {
        {"宽度(mm)", "宽度", "(mm)"},
        {" Peak force (KN) ", "Peak force", "(KN)"},
        {"(N)", "", "(N)"},
        {"Force (N", "Force", ""},
        {"A(B)C", "A", "(B)C"},
        {"A(B)CDEFGH", "A", "(B)C"},
        {"", "", ""},
        // No "(": all heading, no unit.
        {"Force", "Force", ""},
        {"S", "S", ""},
        {" 20240101120000 ", "20240101120000", ""},
        // Full-width brackets are ordinary characters.
        {"伸长率（%）", "伸长率（%）", ""},
    };
    for (const Case& c : cases) {
        const QString caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(BL_label_Head(caption), QString::fromUtf8(c.head)) << c.caption;
        EXPECT_EQ(BL_label_Unit(caption), QString::fromUtf8(c.unit)) << c.caption;
    }
}
