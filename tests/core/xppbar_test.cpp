/*
 * Tests the progress bar XpPBar at three levels: the built-in block images of each look, the pure
 * geometry helpers xpBlocksFor and xpChaserStep, and the pixels a real widget paints after
 * property puts. Pixel tests grab the widget into an RGB32 image and compare colours without
 * alpha. Most of them look for runs of one block colour along ProbeRow. The Bar fixture resets
 * properties from an empty bag, sizes the bar to 297 x 17 and records every propertyChanged name
 * in notices. ScriptedPrompts captures any message box the bar shows.
 */
#include "core/xppbar.h"

#include "platform/controlhost.h"
#include "platform/prompts.h"

#include <QImage>
#include <QPixmap>
#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

using namespace strevant::core;
using namespace strevant::platform;

namespace {

// An RGB value without alpha, as the snapshots are compared.
constexpr QRgb rgbOf(int r, int g, int b)
{
    // The mask drops the alpha byte, so these constants compare equal to pixels read through at().
    return qRgb(r, g, b) & 0xFFFFFFu;
}

constexpr int BarW = 297; // the progress window's bar: 4455 x 255 twips
constexpr int BarH = 17;
// Row 9 of the bar shows source row 5 (the darkest) of the block images.
constexpr int ProbeRow = 9;

// Frame colours from the outside in: outline at the edge, a light ring one pixel in, an inner ring
// two in, then the white interior.
const QRgb Outline = rgbOf(107, 105, 107);
const QRgb LightRing = rgbOf(189, 190, 189);
const QRgb InnerRing = rgbOf(239, 239, 239);
const QRgb White = rgbOf(255, 255, 255);
// Row 5 of image 2 of look 0, the colour searched for when blocks drawn in look 0 are counted.
const QRgb Darkest0 = rgbOf(40, 210, 43);

// A run of columns as left edge and width in pixels. The defaulted == lets EXPECT_EQ compare whole
// vectors of them.
struct Segment {
    int left;
    int width;
    bool operator==(const Segment&) const = default;
};

// Lets gtest print a Segment as {left, width} in failure messages.
void PrintTo(const Segment& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.width << "}";
}

QImage snapshot(QWidget& w)
{
    // Converting to RGB32 fixes the pixel format, so pixel() values can be compared with the
    // constants above.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb at(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFFu;
}

// Runs of consecutive columns of one colour along a row.
std::vector<Segment> runs(const QImage& img, QRgb colour, int y = ProbeRow)
{
    std::vector<Segment> out;
    const QRgb want = colour & 0xFFFFFFu;
    // A matching column extends the last run only when it touches that run's right end. Matches at
    // 4..11 and 14..21 give {4, 8} and {14, 8}.
    for (int x = 0; x < img.width(); ++x) {
        if (at(img, x, y) != want) {
            continue;
        }
        if (!out.empty() && out.back().left + out.back().width == x) {
            ++out.back().width;
        } else {
            out.push_back({x, 1});
        }
    }
    return out;
}

// Full 8-pixel blocks at the given left edges.
std::vector<Segment> blocksAt(std::initializer_list<int> lefts)
{
    std::vector<Segment> out;
    for (int left : lefts) {
        out.push_back({left, XpBlockWidth});
    }
    return out;
}

// Blocks every 10 pixels from first to last inclusive: an 8-pixel block and a 2-pixel gap.
// blockRow(4, 284) gives (284 - 4) / 10 + 1 = 29 blocks.
std::vector<Segment> blockRow(int first, int last)
{
    std::vector<Segment> out;
    for (int left = first; left <= last; left += 10) {
        out.push_back({left, XpBlockWidth});
    }
    return out;
}

// The colour of image k of a look as row 9 of the bar shows it.
QRgb probeColour(int look, int index)
{
    return xpLookImage(look, index).pixel(0, 5) & 0xFFFFFFu;
}

class Bar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty bag leaves every property at its default before the bar is sized.
        bar.readProperties(PropertyBag{});
        bar.resize(BarW, BarH);
        // Every propertyChanged name is collected, so tests can check which puts announced a
        // change and in what order.
        QObject::connect(&bar, &XpPBar::propertyChanged,
                         [this](const QString& name) { notices << name; });
        notices.clear();
    }

    // Only blocks drawn with the given look's image 2 are found. blocks(0) and blocks(1) therefore
    // tell apart blocks drawn before and after a look change.
    std::vector<Segment> blocks(int look = 0) { return runs(snapshot(bar), probeColour(look, 2)); }

    ScriptedPrompts prompts;
    // Declared after prompts, which it is given at construction.
    XpPBar bar{prompts};
    QStringList notices;
};

} // namespace

// ---------------------------------------------------------------------------
// Images

TEST(XpPBarImages, LooksAverageTheirColourAndShadeDarkestAtRowFive)
{
    // Name and average colour of image 2 of each look, in look order.
    const struct {
        const char* name;
        int r, g, b;
    } looks[] = {{"master", 86, 219, 88},     {"blue", 24, 137, 250},   {"bluemet", 36, 94, 119},
                 {"goldmet", 221, 182, 75},   {"grmet", 148, 192, 137}, {"greymet", 146, 146, 146},
                 {"orangemet", 255, 219, 89}, {"redmet", 231, 151, 101}};
    for (int look = 0; look < XpLookCount; ++look) {
        SCOPED_TRACE(look);
        EXPECT_EQ(xpLookName(look), QString::fromLatin1(looks[look].name));
        const QImage full = xpLookImage(look, 2);
        ASSERT_EQ(full.size(), QSize(8, 10));
        int sum[3] = {0, 0, 0};
        int darkestRow = -1;
        // Starts above any three-channel sum (at most 765), so the first row becomes the darkest
        // so far.
        int darkest = 1 << 30;
        for (int y = 0; y < 10; ++y) {
            const QRgb c = full.pixel(0, y);
            for (int x = 1; x < 8; ++x) {
                EXPECT_EQ(full.pixel(x, y), c) << "rows are of one colour";
            }
            sum[0] += qRed(c);
            sum[1] += qGreen(c);
            sum[2] += qBlue(c);
            const int brightness = qRed(c) + qGreen(c) + qBlue(c);
            // Strict comparison: on a tie the earlier row stays the darkest, so row 5 must be
            // darker than every other row.
            if (brightness < darkest) {
                darkest = brightness;
                darkestRow = y;
            }
            // Image 1 lighter than the block, image 0 paler still.
            const QRgb lighter = xpLookImage(look, 1).pixel(3, y);
            const QRgb pale = xpLookImage(look, 0).pixel(3, y);
            EXPECT_GT(qRed(lighter) + qGreen(lighter) + qBlue(lighter), brightness);
            EXPECT_GT(qRed(pale) + qGreen(pale) + qBlue(pale),
                      qRed(lighter) + qGreen(lighter) + qBlue(lighter));
        }
        EXPECT_EQ(darkestRow, 5);
        // The ten-row average may differ from the table by up to 3 per channel.
        EXPECT_NEAR(sum[0] / 10.0, looks[look].r, 3);
        EXPECT_NEAR(sum[1] / 10.0, looks[look].g, 3);
        EXPECT_NEAR(sum[2] / 10.0, looks[look].b, 3);
    }
    const QRgb master[] = {rgbOf(149, 233, 150), rgbOf(124, 228, 126), rgbOf(102, 223, 104),
                           rgbOf(78, 218, 80),   rgbOf(53, 213, 56),   rgbOf(40, 210, 43),
                           rgbOf(46, 211, 49),   rgbOf(65, 215, 68),   rgbOf(91, 221, 93),
                           rgbOf(118, 226, 119)};
    for (int y = 0; y < 10; ++y) {
        // Exact colours of look 0, image 2, read at column 5, from top to bottom.
        EXPECT_EQ(xpLookImage(0, 2).pixel(5, y) & 0xFFFFFFu, master[y]) << "row " << y;
    }
    // Look 8 and image 3 lie outside the tables and give null images.
    EXPECT_TRUE(xpLookImage(8, 2).isNull());
    EXPECT_TRUE(xpLookImage(0, 3).isNull());
}

// ---------------------------------------------------------------------------
// Geometry

TEST(XpPBarGeometry, BlocksForAValueFromAReset)
{
    // Block k, at left 4 + 10k, is drawn when its left edge lies below (value - min) x width /
    // (max - min). At 297 pixels over 0..100 that is 2.97 pixels per unit, so 9 reaches 26.73 and
    // gives three blocks, at 4, 14 and 24.
    const struct {
        int width;
        qint32 min, max, value;
        int count;     // full blocks, at 4, 14, 24, ...
        int lastLeft;  // squeezed block, -1 when not reached
        int lastWidth;
    } cases[] = {
        {297, 0, 100, 0, 0, -1, 0},
        {297, 0, 100, 1, 0, -1, 0},   // 4 is not below 2.97
        {297, 0, 100, 2, 1, -1, 0},
        {297, 0, 100, 5, 2, -1, 0},
        {297, 0, 100, 9, 3, -1, 0},   // 24 < 26.73
        {200, 0, 100, 7, 1, -1, 0},   // 14 is not below 7 x 2
        {297, 0, 100, 100, 29, 294, 0}, // last full block at 284, no room after it
        {297, 0, 100, 150, 29, 294, 0}, // kept at Max
        {300, 0, 100, 100, 29, 294, 3}, // squeezed into 294..296
        {297, 0, 200, 100, 15, -1, 0},  // half of the bar: below 148.5
        {297, 20, 100, 60, 15, -1, 0},
        {297, 10, 10, 10, 0, -1, 0},    // no span
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.min << ".." << c.max << " = " << c.value);
        const XpBlockRun run = xpBlocksFor(c.width, c.min, c.max, c.value);
        ASSERT_EQ(static_cast<int>(run.lefts.size()), c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(run.lefts[static_cast<size_t>(i)], 4 + 10 * i);
        }
        EXPECT_EQ(run.lastLeft, c.lastLeft);
        EXPECT_EQ(run.lastWidth, c.lastWidth);
        // done marks that the final squeezed position was reached, even when no width is left for
        // it.
        EXPECT_EQ(run.done, c.lastLeft >= 0);
    }
}

TEST(XpPBarGeometry, ChaserStepsPaintTailMiddleHeadAndWrapAtTheRightEnd)
{
    using Paint = XpChaserStep::Paint;
    // Compares only the image and target of each paint, in order.
    auto same = [](const std::vector<Paint>& got, const std::vector<Paint>& want) {
        if (got.size() != want.size()) {
            return false;
        }
        for (size_t i = 0; i < got.size(); ++i) {
            if (got[i].image != want[i].image || got[i].target != want[i].target) {
                return false;
            }
        }
        return true;
    };
    // Each step paints image 2 at p + 10, image 1 at p + 5 and image 0 at p, each 4 wide and 11
    // high from row 3. From p = 9 on, a step also erases (image -1) the 4 pixels at p - 5. The
    // first steps, at 4 and 2, erase nothing. Near the right end the parts that no longer fit are
    // left out. The step at 294 erases what remains up to width - 3 and sends the chaser back to
    // 2.
    const struct {
        int p, width;
        std::vector<Paint> paints;
        int next;
    } cases[] = {
        {4, 297, {{2, {14, 3, 4, 11}}, {1, {9, 3, 4, 11}}, {0, {4, 3, 4, 11}}}, 9},
        {9, 297, {{-1, {4, 3, 4, 11}}, {2, {19, 3, 4, 11}}, {1, {14, 3, 4, 11}}, {0, {9, 3, 4, 11}}}, 14},
        {2, 297, {{2, {12, 3, 4, 11}}, {1, {7, 3, 4, 11}}, {0, {2, 3, 4, 11}}}, 7},
        {284, 297, {{-1, {279, 3, 4, 11}}, {1, {289, 3, 4, 11}}, {0, {284, 3, 4, 11}}}, 289},
        {289, 297, {{-1, {284, 3, 4, 11}}, {0, {289, 3, 4, 11}}}, 294},
        {294, 297, {{-1, {289, 3, 4, 11}}}, 2},
        {294, 298, {{-1, {289, 3, 4, 11}}, {-1, {294, 3, 1, 11}}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "p " << c.p << " width " << c.width);
        const XpChaserStep step = xpChaserStep(c.p, c.width, 11, 8);
        EXPECT_TRUE(same(step.paints, c.paints));
        // next is p + 5, or 2 once the step at 294 has run.
        EXPECT_EQ(step.next, c.next);
    }
}

// ---------------------------------------------------------------------------
// Pixels

TEST_F(Bar, FrameIsPaintedFromTheSkinAtAnySize)
{
    // Three sizes, down to 40 x 9, so the frame must follow the widget's size.
    for (QSize size : {QSize(BarW, BarH), QSize(120, 30), QSize(40, 9)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        bar.resize(size);
        const QImage img = snapshot(bar);
        const int W = size.width();
        const int H = size.height();
        const int mx = W / 2;
        const int my = H / 2;
        // Corners have their own colour. Each edge, probed at its middle, shows outline, light
        // ring and inner ring going inwards. From (3, 3) inwards the interior is white.
        const struct {
            int x, y;
            QRgb colour;
        } points[] = {
            {0, 0, rgbOf(148, 147, 148)}, {W - 1, 0, rgbOf(148, 147, 148)},
            {0, H - 1, rgbOf(148, 147, 148)}, {W - 1, H - 1, rgbOf(148, 147, 148)},
            {1, 0, Outline},   {0, 1, Outline},   {1, 1, LightRing},   {2, 2, InnerRing},
            {mx, 0, Outline},  {mx, 1, LightRing}, {mx, 2, InnerRing},
            {mx, H - 1, Outline}, {mx, H - 2, LightRing}, {mx, H - 3, InnerRing},
            {0, my, Outline},  {1, my, LightRing}, {2, my, InnerRing},
            {W - 1, my, Outline}, {W - 2, my, LightRing}, {W - 3, my, InnerRing},
            {3, 3, White},     {mx, my, White},   {W - 4, 3, White},
        };
        for (const auto& p : points) {
            EXPECT_EQ(at(img, p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
        }
    }
}

TEST_F(Bar, ValuesRisingByOneDrawABlockEveryThreePercent)
{
    // From a reset, the first value draws every block whose edge lies below value x 2.97. 2 gives
    // 5.94, a block at 4. 3 and 4 give 8.91 and 11.88, still below 14. 5 gives 14.85, which adds
    // the block at 14.
    const struct {
        qint32 value;
        std::vector<Segment> blocks;
    } steps[] = {
        {2, blocksAt({4})},
        {3, blocksAt({4})},
        {4, blocksAt({4})},
        {5, blocksAt({4, 14})},
    };
    for (const auto& s : steps) {
        bar.putValue(s.value);
        EXPECT_EQ(blocks(), s.blocks) << "after " << s.value;
    }

    // A block is 8 pixels wide and fills H - 6 rows from row 3, top to
    // bottom the rows of the image.
    const QImage img = snapshot(bar);
    const auto rows = xpLookRows(0);
    // Row 2 still shows the inner ring, so the block starts at row 3. x = 11 is its eighth column,
    // and x = 12 is the white gap.
    EXPECT_EQ(at(img, 4, 2), InnerRing);
    EXPECT_EQ(at(img, 4, 3), rows[0] & 0xFFFFFFu);
    EXPECT_EQ(at(img, 11, 3), rows[0] & 0xFFFFFFu);
    EXPECT_EQ(at(img, 4, 13), rows[9] & 0xFFFFFFu);
    EXPECT_EQ(at(img, 4, 14), InnerRing);
    EXPECT_EQ(at(img, 12, 8), White);
}

TEST_F(Bar, SameValueAgainDrawsNothingAndLaterBlocksTakeTheNewLook)
{
    for (qint32 v = 2; v <= 5; ++v) {
        bar.putValue(v);
    }
    ASSERT_EQ(blocks(), blocksAt({4, 14}));

    // A look change repaints nothing; a block drawn by a later call would
    // show the new look.
    bar.putProgressLook(1);
    EXPECT_EQ(blocks(0), blocksAt({4, 14}));
    // The same value again adds nothing. 6, 7 and 8 reach at most 23.76, short of 24. 9 reaches
    // 26.73, so only the block at 24 is drawn, in look 1.
    bar.putValue(5);
    EXPECT_TRUE(blocks(1).empty());
    for (qint32 v : {6, 7, 8}) {
        bar.putValue(v);
    }
    EXPECT_TRUE(blocks(1).empty());
    bar.putValue(9);
    EXPECT_EQ(blocks(0), blocksAt({4, 14}));
    EXPECT_EQ(blocks(1), blocksAt({24}));
}

TEST_F(Bar, AJumpUpwardsAdvancesOneUnitPerCall)
{
    // From a reset, 5 draws straight to 14.85 pixels. Later calls move on one unit each, however
    // far the value jumps.
    bar.putValue(5);
    ASSERT_EQ(blocks(), blocksAt({4, 14}));
    // The calls cover 6, 7, 8 and 9 units: only 9 x 2.97 passes the third
    // block's edge at 24.
    for (int call = 0; call < 3; ++call) {
        bar.putValue(50);
        EXPECT_EQ(blocks(), blocksAt({4, 14})) << "call " << call;
    }
    bar.putValue(50);
    EXPECT_EQ(blocks(), blocksAt({4, 14, 24}));
}

TEST_F(Bar, WithMaxOtherThan100TheThresholdStaysAndEachCallAdvancesOneUnit)
{
    bar.putMax(200); // 1.485 pixels per unit
    // From a reset, the first value draws straight to 10 units, 14.85 pixels. Each later call
    // moves on one unit even though the value stays 10.
    bar.putValue(10);
    ASSERT_EQ(blocks(), blocksAt({4, 14}));
    // Units 11 .. 16 stay below the edge at 24; unit 17 passes it.
    for (int call = 0; call < 6; ++call) {
        bar.putValue(10);
    }
    EXPECT_EQ(blocks(), blocksAt({4, 14}));
    bar.putValue(10);
    EXPECT_EQ(blocks(), blocksAt({4, 14, 24}));
}

TEST_F(Bar, FullBarEndsWithASqueezedBlockOnlyWhenThereIsRoom)
{
    const struct {
        int width;
        std::vector<Segment> tail; // the last runs of block colour
    } cases[] = {
        {297, {{274, 8}, {284, 8}}}, // 294 leaves 297 - 3 - 294 = 0
        {300, {{284, 8}, {294, 3}}},
        {298, {{284, 8}, {294, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        bar.resize(c.width, BarH);
        // Resizing and a value of 0 leave the bar empty, so 100 is drawn in one call from the
        // start.
        bar.putValue(0);
        bar.putValue(100);
        const QImage img = snapshot(bar);
        const auto found = runs(img, Darkest0);
        ASSERT_GE(found.size(), 2u);
        EXPECT_EQ(std::vector<Segment>(found.end() - 2, found.end()), c.tail);
        EXPECT_EQ(found.front(), (Segment{4, 8}));
        // The column at width - 3 keeps the inner ring: the squeezed block stops short of it.
        EXPECT_EQ(at(img, c.width - 3, ProbeRow), InnerRing);
        // Complete: later values add nothing.
        bar.putProgressLook(2);
        bar.putValue(100);
        EXPECT_TRUE(runs(snapshot(bar), probeColour(2, 2)).empty());
        bar.putProgressLook(0);
    }
}

TEST_F(Bar, FullBarAt297HasTwentyNineBlocksEndingAt284)
{
    bar.putValue(100);
    const auto found = blocks();
    EXPECT_EQ(found, blockRow(4, 284));
    const QImage img = snapshot(bar);
    // Block 284 ends at 291. Columns 292 and 293 stay white, because 294 leaves no room for a
    // squeezed block.
    EXPECT_EQ(at(img, 292, ProbeRow), White);
    EXPECT_EQ(at(img, 293, ProbeRow), White);
}

TEST_F(Bar, LowerValueClearsAndRedrawsUpToItInOneCall)
{
    bar.putValue(100);
    ASSERT_EQ(blocks().size(), 29u);
    bar.putValue(30); // 84 is the last edge below 30 x 2.97
    EXPECT_EQ(blocks(), blockRow(4, 84));
    const QImage img = snapshot(bar);
    for (int x = 92; x <= BarW - 4; ++x) {
        // Every column from the end of block 84 (at 91) to the last interior column W - 4 is
        // cleared in the same call.
        ASSERT_EQ(at(img, x, ProbeRow), White) << x;
    }
    // 0 lies below the first edge at 4, so no block remains.
    bar.putValue(0);
    EXPECT_TRUE(blocks().empty());
}

TEST_F(Bar, LowerValueWithMinAboveZeroRedrawsToTheNewValue)
{
    bar.putMin(20);
    // 80 units over 297 pixels: 3.7125 pixels per unit.
    bar.putValue(60); // 40 units: below 148.5
    EXPECT_EQ(blocks(), blockRow(4, 144));
    bar.putValue(45); // 25 units: below 92.8
    EXPECT_EQ(blocks(), blockRow(4, 84));
    bar.putValue(30); // 10 units: below 37.1
    EXPECT_EQ(blocks(), blockRow(4, 34));
}

TEST_F(Bar, ResizeClearsAndTheNextValueRedrawsToIt)
{
    bar.putValue(50);
    ASSERT_FALSE(blocks().empty());
    bar.resize(200, BarH);
    // Resizing wipes the blocks, though the value is unchanged.
    EXPECT_TRUE(blocks().empty());
    bar.putValue(50); // below 100 pixels
    // 200 pixels over 100 units is 2 per unit, so 94 is the last edge below 100.
    EXPECT_EQ(blocks(), blockRow(4, 94));
}

TEST_F(Bar, ValueIsKeptWithinMinAndMaxAndOnlyAnInRangeValueIsNoticed)
{
    // Values outside [Min, Max] are clamped to the nearer bound and raise no Value notice.
    // In-range values, the bounds included, do raise one.
    const struct {
        qint32 min, set, expect;
        bool noticed;
    } cases[] = {
        {0, 150, 100, false}, {0, -5, 0, false}, {10, -5, 10, false},
        {0, 50, 50, true},    {0, 100, 100, true}, {10, 10, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "min " << c.min << " set " << c.set);
        // Min is set per case and notices are cleared afterwards, so only putValue's notice is
        // checked.
        bar.putMin(c.min);
        notices.clear();
        bar.putValue(c.set);
        EXPECT_EQ(bar.Value(), c.expect);
        EXPECT_EQ(notices.contains(QStringLiteral("Value")), c.noticed);
    }
    // Clamping shows no message box.
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(Bar, RefusedMinAndMaxShowTheirMessageAndChangeNothing)
{
    // Each refused put shows one Critical box titled Error and leaves Min, Max and the notice list
    // as they were.
    const struct {
        qint32 min, max;
        bool setMin;
        qint32 value;
        const char* message;
    } cases[] = {
        {0, 100, true, 120, "Minimum can NOT be biger than maximum !"},
        {0, 100, true, -1, "Minimum can NOT be smaller then 0 !"},
        {20, 100, false, 10, "Maximum can NOT be smaller than minimum !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        bar.putMax(c.max);
        bar.putMin(c.min);
        // Messages and notices from the setup puts are discarded, so only the refused put is
        // counted.
        prompts.clear();
        notices.clear();
        if (c.setMin) {
            bar.putMin(c.value);
        } else {
            bar.putMax(c.value);
        }
        ASSERT_EQ(prompts.messages().size(), 1u);
        const MessageRequest box = prompts.messages().front();
        EXPECT_EQ(box.text, QString::fromLatin1(c.message));
        EXPECT_EQ(box.icon, MsgIcon::Critical);
        EXPECT_EQ(box.title, QStringLiteral("Error"));
        EXPECT_EQ(bar.Min(), c.min);
        EXPECT_EQ(bar.Max(), c.max);
        EXPECT_TRUE(notices.isEmpty());
    }
}

TEST_F(Bar, MinEqualToMaxIsAcceptedAndDrawsAnEmptyBar)
{
    bar.putMin(100);
    // Min equal to Max passes both checks.
    bar.putMax(100);
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(notices, (QStringList{QStringLiteral("Min"), QStringLiteral("Max")}));
    bar.putValue(100);
    EXPECT_EQ(bar.Value(), 100);
    // With no span between Min and Max nothing is drawn, matching xpBlocksFor for 10..10.
    EXPECT_TRUE(blocks().empty());
}

TEST_F(Bar, PutsOfOtherPropertiesDoNotRedraw)
{
    bar.putValue(50);
    const QImage before = snapshot(bar);
    notices.clear();
    bar.putMin(10);
    bar.putMax(200);
    bar.putStyle(1);
    bar.putProgressLook(3);
    // The puts announce themselves in order, but the painted image stays identical to the one
    // after putValue(50).
    EXPECT_EQ(snapshot(bar), before);
    EXPECT_EQ(notices, (QStringList{QStringLiteral("Min"), QStringLiteral("Max"),
                                    QStringLiteral("Style"), QStringLiteral("ProgressLook")}));
}

TEST_F(Bar, ProgressLookOutsideTheTableKeepsTheCurrentImages)
{
    bar.putProgressLook(3);
    bar.putProgressLook(9);
    // A look outside the table is stored as given, but the images of look 3 stay in use.
    EXPECT_EQ(bar.ProgressLook(), 9);
    bar.putValue(50);
    // 50 from a reset draws to 148.5 pixels, blocks 4 .. 144, all in look 3's colour.
    EXPECT_EQ(blocks(3), blockRow(4, 144));
    EXPECT_TRUE(blocks(0).empty());
}

TEST_F(Bar, ChaserMovesFivePixelsPerValueAndRestartsAtTheEnds)
{
    bar.putMax(1000);
    // Style 1 draws the chaser. Max 1000 is the value used further down to clear it.
    bar.putStyle(1);
    const QRgb head = probeColour(0, 2);
    const QRgb middle = probeColour(0, 1);
    const QRgb tail = probeColour(0, 0);
    // Tail, middle and head are 4-pixel runs at p, p + 5 and p + 10 on the probe row.
    auto expectChaserAt = [&](int p) {
        const QImage img = snapshot(bar);
        EXPECT_EQ(runs(img, tail), (std::vector<Segment>{{p, 4}})) << "tail at " << p;
        EXPECT_EQ(runs(img, middle), (std::vector<Segment>{{p + 5, 4}})) << "middle at " << p + 5;
        EXPECT_EQ(runs(img, head), (std::vector<Segment>{{p + 10, 4}})) << "head at " << p + 10;
    };

    bar.putValue(1);
    expectChaserAt(4);
    bar.putValue(1); // every setting moves it, also the same value
    expectChaserAt(9);
    EXPECT_EQ(at(snapshot(bar), 4, ProbeRow), White);

    // Positions 14 .. 294: at 294 the rest of the bar is erased.
    for (int p = 14; p <= 294; p += 5) {
        bar.putValue(2);
    }
    {
        const QImage img = snapshot(bar);
        EXPECT_TRUE(runs(img, head).empty());
        EXPECT_TRUE(runs(img, middle).empty());
        EXPECT_TRUE(runs(img, tail).empty());
    }
    // After the wrap the chaser starts at 2. The next step, to 7, erases 2 .. 5.
    bar.putValue(3);
    expectChaserAt(2);
    bar.putValue(3);
    expectChaserAt(7);
    EXPECT_EQ(at(snapshot(bar), 2, ProbeRow), White) << "the tail's eraser covers the ring";

    // The value at Max clears the bar; the chaser starts again at 4.
    bar.putValue(1000);
    {
        const QImage img = snapshot(bar);
        EXPECT_TRUE(runs(img, head).empty());
        // Clearing repaints the inner ring at x = 2 that the eraser had whitened.
        EXPECT_EQ(at(img, 2, ProbeRow), InnerRing);
    }
    // 5 is below Max, so the chaser starts again at 4.
    bar.putValue(5);
    expectChaserAt(4);
}

TEST_F(Bar, SavedPropertiesAreReadWithoutChecksAndWrittenWithoutDefaults)
{
    PropertyBag empty;
    // With every property at its default, writeProperties adds no keys.
    bar.writeProperties(empty);
    EXPECT_TRUE(empty.isEmpty());

    const PropertyBag saved{{QStringLiteral("Min"), 50},
                            {QStringLiteral("Max"), 10},
                            {QStringLiteral("Value"), 200},
                            {QStringLiteral("Style"), 1},
                            {QStringLiteral("ProgressLook"), 2}};
    // Min 50 above Max 10, and Value 200 outside both, are taken as saved, with no message box.
    // Only ProgressLook's change is announced.
    bar.readProperties(saved);
    EXPECT_EQ(bar.Min(), 50);
    EXPECT_EQ(bar.Max(), 10);
    EXPECT_EQ(bar.Value(), 200);
    EXPECT_EQ(bar.Style(), 1);
    EXPECT_EQ(bar.ProgressLook(), 2);
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(notices, QStringList{QStringLiteral("ProgressLook")});

    PropertyBag written;
    bar.writeProperties(written);
    // All five saved values differ from the defaults, so all five are written back.
    EXPECT_EQ(written, saved);
}
