/*
 * Checks the unit and colour helpers. Twips convert to pixels at 15 twips a pixel, with halves
 * rounded to even. Colours are BGR integers, and values with the high bit set index a table of
 * system colours.
 */
#include "platform/screenunits.h"

#include <gtest/gtest.h>

using namespace strevant::platform;

TEST(ScreenUnits, TwipsToPixelsRoundsHalvesToEven)
{
    const struct {
        double twips;
        int pixels;
    } cases[] = {{0, 0},      {15, 1},     {7.5, 0},     {22.5, 2},  {37.5, 2},  {14, 1},
                 {2415, 161}, {1335, 89},  {-22.5, -2},  {1605, 107}, {795, 53}, {8, 1}};
    // Halves go to even: 7.5 twips is 0.5 pixel and becomes 0, 22.5 is 1.5 and becomes 2, and 37.5
    // is 2.5 and also becomes 2; -22.5 mirrors to -2.
    for (const auto& c : cases) {
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
    }
    EXPECT_EQ(pixelsToTwips(161), 2415);
}

TEST(ScreenUnits, OleColoursAreBgrAndSystemColoursComeFromTheTable)
{
    // The low byte is red and the high byte is blue.
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(toQColor(13280906), QColor(0x8A, 0xA6, 0xCA));
    EXPECT_EQ(fromQColor(QColor(0x8A, 0xA6, 0xCA)), 13280906u);
    EXPECT_EQ(resolveOleColor(0x8000000F), rgb(212, 208, 200)); // button face
    EXPECT_EQ(resolveOleColor(0x80000012), 0u);                 // button text
    EXPECT_EQ(resolveOleColor(0x80000005), 0xFFFFFFu);          // window
    EXPECT_TRUE(isSystemColor(0x8000000F));
    EXPECT_FALSE(isSystemColor(0xFFFFFF));
    // An index past the table resolves to black rather than failing.
    EXPECT_EQ(resolveOleColor(0x800000FF), 0u); // unknown index
}
