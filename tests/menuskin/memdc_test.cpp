/*
 * Checks MemDC, the off-screen drawing surface, one operation at a time against known pixels. Each
 * test fills a small surface with one colour using filled, draws on it and compares pixels. The
 * rules shown are: right and bottom edges left out, lines drawn without their end point,
 * whole-number gradient steps, text measured without drawing, blits that skip a mask colour, and a
 * movable viewport origin. Colours are written in blue-green-red order.
 */
#include "menuskin/memdc.h"

#include "skincheck.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace velloran;
using namespace velloran::test;

namespace {
// Red sits in the low byte, so these constants are in blue-green-red order.
constexpr OleColor Red = 0x0000FFu;
constexpr OleColor Green = 0x00FF00u;
constexpr OleColor Blue = 0xFF0000u;
constexpr OleColor White = 0xFFFFFFu;
constexpr OleColor Black = 0x000000u;
} // namespace

TEST(MemDC, FillRectFallsBackToTheSurfaceSizeAndFrameRectDoesNot)
{
    MemDC dc = filled(8, 6, Black);
    // frameRect with -1 as right and bottom draws nothing, while fillRect treats -1 as the
    // surface's width and height.
    dc.frameRect(0, 0, -1, -1, Green);
    EXPECT_TRUE(allOf(*dc.surface(), 0, 0, 8, 6, Black));
    dc.fillRect(0, 0, -1, -1, Red);
    EXPECT_TRUE(allOf(*dc.surface(), 0, 0, 8, 6, Red));
}

TEST(MemDC, RectanglesLeaveRightAndBottomEdgesOut)
{
    MemDC dc = filled(10, 10, Black);
    // Right and bottom are left out: fillRect(1, 1, 4, 3) covers x 1 to 3 and y 1 to 2.
    dc.fillRect(1, 1, 4, 3, Red);
    EXPECT_TRUE(allOf(*dc.surface(), 1, 1, 4, 3, Red));
    EXPECT_EQ(at(dc, 4, 1), Black);
    EXPECT_EQ(at(dc, 1, 3), Black);

    dc.cls(Black);
    // The last colour is the border and the one before it is the fill: Blue on x 2 to 6 and y 2 to
    // 5, Green inside from (3, 3) to (5, 4).
    dc.rectangle(2, 2, 7, 6, Green, Blue);
    for (int x = 2; x < 7; ++x) {
        EXPECT_EQ(at(dc, x, 2), Blue) << x;
        EXPECT_EQ(at(dc, x, 5), Blue) << x;
    }
    EXPECT_EQ(at(dc, 2, 3), Blue);
    EXPECT_EQ(at(dc, 6, 4), Blue);
    EXPECT_TRUE(allOf(*dc.surface(), 3, 3, 6, 5, Green));
    EXPECT_EQ(at(dc, 7, 3), Black);
    EXPECT_EQ(at(dc, 3, 6), Black);

    dc.cls(Black);
    // The frame runs along x and y 1 to 3, so (3, 3) is on it, (2, 2) is inside it and (4, 4) is
    // outside.
    dc.frameRect(1, 1, 4, 4, White);
    EXPECT_EQ(at(dc, 2, 2), Black);
    EXPECT_EQ(at(dc, 3, 3), White);
    EXPECT_EQ(at(dc, 4, 4), Black);
}

TEST(MemDC, LineLeavesItsEndOutAndCanContinueFromTheCurrentPosition)
{
    MemDC dc = filled(12, 12, Black);
    dc.drawLine(2, 1, 2, 5, Red);
    for (int y = 1; y < 5; ++y) {
        EXPECT_EQ(at(dc, 2, y), Red) << y;
    }
    EXPECT_EQ(at(dc, 2, 5), Black);
    // A start of -1, 0 continues from the previous end point, and this line too stops before its
    // end (10, 10).
    dc.drawLine(-1, 0, 10, 10, Green); // from (2, 5)
    EXPECT_EQ(at(dc, 2, 5), Green);
    EXPECT_EQ(at(dc, 9, 9), Green);
    EXPECT_EQ(at(dc, 10, 10), Black);
}

TEST(MemDC, GradientStepsFollowTheIntegerRuleAndNeverReachTheEndColour)
{
    MemDC dc = filled(4, 3, Red);
    // Across four columns each channel steps by 255 * i / 4 truncated, giving 0, 63, 127 and 191,
    // so the last column stays below white.
    dc.fillGradient(0, 0, 4, 3, Black, White, false);
    const OleColor expected[] = {0x000000u, 0x3F3F3Fu, 0x7F7F7Fu, 0xBFBFBFu};
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(at(dc, x, y), expected[x]) << x << "," << y;
        }
    }
    // Falling channels: 255 + (-255 * 256 * i / 4) / 256.
    dc.fillGradient(0, 0, 4, 3, 0x0000FFu, 0x000000u, true);
    EXPECT_EQ(at(dc, 0, 0), 0x0000FFu);
    EXPECT_EQ(at(dc, 0, 1), 0x0000AAu);
    EXPECT_EQ(at(dc, 3, 2), 0x000055u);

    // The extra arguments paint an outer ring in Green, while the inside keeps the gradient
    // colours.
    dc.fillGradient(0, 0, 4, 3, Black, White, false, true, Green);
    EXPECT_EQ(at(dc, 0, 0), Green);
    EXPECT_EQ(at(dc, 3, 2), Green);
    EXPECT_EQ(at(dc, 1, 1), 0x3F3F3Fu);
}

TEST(MemDC, CalcRectGivesTheTextExtentAndDrawsNothing)
{
    MemDC dc = filled(60, 30, White);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    dc.setFont(font);
    int l = 3;
    int t = 4;
    int r = 0;
    int b = 0;
    // Flags 1056 only measure: the call returns the line height, sets r and b from l and t, and
    // leaves the surface white.
    const int h = dc.drawText(QStringLiteral("ABCHYg"), l, t, r, b, 1056);
    const QFontMetrics fm(font);
    EXPECT_EQ(h, fm.height());
    EXPECT_EQ(b, 4 + fm.height());
    EXPECT_EQ(r, 3 + fm.horizontalAdvance(QStringLiteral("ABCHYg")));
    EXPECT_TRUE(allOf(*dc.surface(), 0, 0, 60, 30, White));
    // The access-key mark takes no room.
    int r2 = 0;
    int b2 = 0;
    int l2 = 0;
    int t2 = 0;
    // Measured with 0x424, the & before S adds no width.
    dc.drawText(QStringLiteral("&Save"), l2, t2, r2, b2, 0x424);
    EXPECT_EQ(r2, fm.horizontalAdvance(QStringLiteral("Save")));
}

TEST(MemDC, TextIsPlacedByItsFlagsAndClippedToItsRectangle)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    const QString text = QStringLiteral("HH");
    const int tw = fm.horizontalAdvance(text);
    const struct {
        quint32 flags;
        int expectLeft; // ink never starts left of the text's origin
    } cases[] = {{0x24, 10}, {0x26, 90 - tw}, {0x25, 10 + (80 - tw) / 2}};
    for (const auto& c : cases) {
        MemDC dc = filled(100, 40, White);
        dc.setFont(font);
        dc.setBackStyle(1);
        dc.setForeColor(Black);
        int l = 10;
        int t = 5;
        int r = 90;
        int b = 35;
        dc.drawText(text, l, t, r, b, c.flags);
        int minX = 1000;
        int maxX = -1;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 100; ++x) {
                if (at(dc, x, y) != White) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
            }
        }
        EXPECT_GE(minX, c.expectLeft) << c.flags;
        EXPECT_LE(minX, c.expectLeft + 2) << c.flags;
        EXPECT_LT(maxX, c.expectLeft + tw + 1) << c.flags;
    }
    MemDC clip = filled(100, 40, White);
    clip.setFont(font);
    clip.setForeColor(Black);
    clip.setBackStyle(1);
    int l = 10;
    int t = 5;
    int r = 14;
    int b = 35;
    // With r at 14, no ink reaches x 14 or beyond, so drawText clips to its rectangle.
    clip.drawText(text, l, t, r, b, 0x24);
    EXPECT_TRUE(allOf(*clip.surface(), 14, 0, 100, 40, White));
}

TEST(MemDC, TransBltLeavesTheMaskColourShowingTheDestination)
{
    MemDC src = filled(4, 4, MemDC::Magenta);
    src.setPixel(1, 1, Red);
    src.setPixel(2, 3, Green);
    MemDC dest = filled(6, 6, Blue);
    // Zero width and height copy the whole 4 x 4 source to (1, 1), so source (1, 1) lands at (2,
    // 2), and magenta pixels leave the blue destination showing.
    src.transBlt(dest, 1, 1, 0, 0, 0, 0, 0xFF00FFu);
    EXPECT_EQ(at(dest, 2, 2), Red);
    EXPECT_EQ(at(dest, 3, 4), Green);
    EXPECT_EQ(at(dest, 1, 1), Blue);
    EXPECT_EQ(at(dest, 4, 4), Blue);
    // bitBlt has no mask, so magenta is copied as well.
    src.bitBlt(dest, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(at(dest, 1, 1), MemDC::Magenta);
}

TEST(MemDC, ViewportOriginMovesEveryLogicalCoordinate)
{
    MemDC dc = filled(10, 10, Black);
    // With origin (-20, -30), logical (20, 30) maps to pixel (0, 0) and (25, 35) to (5, 5).
    // getPixel also uses logical coordinates, so (0, 0) falls off the surface and gives NoColor.
    dc.setViewportOrigin(QPoint(-20, -30));
    dc.fillRect(20, 30, 22, 31, Red);
    dc.setPixel(25, 35, Green);
    EXPECT_EQ(at(dc, 0, 0), Red);
    EXPECT_EQ(at(dc, 1, 0), Red);
    EXPECT_EQ(at(dc, 5, 5), Green);
    EXPECT_EQ(dc.getPixel(25, 35), Green);
    EXPECT_EQ(dc.getPixel(0, 0), MemDC::NoColor);
}

TEST(MemDC, LentSurfaceIsDrawnIntoAndOutlivesDestroy)
{
    QImage image(5, 5, QImage::Format_RGB32);
    image.fill(Qt::black);
    MemDC dc;
    // A lent image stays the caller's: destroy leaves the MemDC marked as created and the drawing
    // in the image, while a surface made by init is released by destroy.
    dc.initLent(&image);
    EXPECT_TRUE(dc.isCreated());
    EXPECT_FALSE(dc.isMemoryDC());
    dc.fillRect(0, 0, 2, 2, Red);
    dc.destroy();
    EXPECT_TRUE(dc.isCreated());
    EXPECT_EQ(px(image, 1, 1), Red);

    MemDC own;
    own.init(3, 3);
    EXPECT_TRUE(own.isMemoryDC());
    own.destroy();
    EXPECT_FALSE(own.isCreated());
}

TEST(MemDC, TranslateColorResolvesSystemColoursAndKeepsNoColour)
{
    EXPECT_EQ(MemDC::translateColor(0x8000000Fu), 0xC8D0D4u);
    EXPECT_EQ(MemDC::translateColor(MemDC::NoColor), MemDC::NoColor);
    // The high byte 0x01 is dropped and the low three bytes are kept.
    EXPECT_EQ(MemDC::translateColor(0x01123456u), 0x123456u);
}

TEST(MemDC, StretchBltTakesTheNearestSourcePixel)
{
    MemDC src = filled(2, 1, Red);
    src.setPixel(1, 0, Green);
    MemDC dest = filled(4, 2, Black);
    // Stretching 2 x 1 to 4 x 2 repeats each source pixel over a 2 x 2 block.
    src.stretchBlt(dest, 0, 0, 4, 2, 0, 0, 2, 1);
    EXPECT_EQ(at(dest, 0, 0), Red);
    EXPECT_EQ(at(dest, 1, 1), Red);
    EXPECT_EQ(at(dest, 2, 0), Green);
    EXPECT_EQ(at(dest, 3, 1), Green);
}

TEST(MemDC, PaintPictureCopiesMasksOrBlends)
{
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.fill(qRgb(255, 0, 0));
    pic.setPixel(1, 1, qRgb(0, 0, 255));
    const ControlPicture picture(pic);

    MemDC fresh;
    // On a MemDC not yet created, paintPicture creates it at the picture's 2 x 2 size.
    fresh.paintPicture(picture, 0, 0, 0, 0, 0, 0, MemDC::NoColor);
    ASSERT_TRUE(fresh.isCreated());
    EXPECT_EQ(fresh.width(), 2);
    EXPECT_EQ(at(fresh, 1, 1), Blue);

    MemDC dc = filled(4, 4, Green);
    dc.paintPicture(picture, 1, 1, 0, 0, 0, 0, Blue); // blue left out
    EXPECT_EQ(at(dc, 1, 1), Red);
    // (2, 2) receives the blue pixel, which is left out, so the green shows.
    EXPECT_EQ(at(dc, 2, 2), Green);

    QImage alpha(1, 1, QImage::Format_ARGB32);
    alpha.fill(qRgba(255, 255, 255, 0));
    MemDC dc2 = filled(2, 2, Green);
    // A fully transparent pixel leaves the green destination unchanged.
    dc2.paintPicture(ControlPicture(alpha), 0, 0, 0, 0, 0, 0, MemDC::NoColor);
    EXPECT_EQ(at(dc2, 0, 0), Green);
}
