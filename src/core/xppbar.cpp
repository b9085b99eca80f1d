/*
 * Builds the images and geometry of an XP-style progress bar, and the widget that draws it onto an
 * off-screen surface. xpSkinImage draws the frame skin, xpLookRows and xpLookImage make three
 * shades of block for each look, and xpStretch copies rectangles with nearest-pixel scaling.
 * xpRunBlocks, xpBlocksFor and xpChaserStep work out where blocks and chaser segments go, without
 * any widget state. XpPBar keeps its surface sized to the widget through fullRedraw, which
 * repaints the frame and resets the drawing state in ResetBar. putValue then adds blocks through
 * DrawBlocks (style 0) or moves the chaser one step through DrawStyled, and paintEvent only copies
 * the surface to the screen. Until ApplyLook has filled pc_, painting from it draws nothing,
 * because xpStretch skips a null source.
 */
#include "core/xppbar.h"

#include "platform/prompts.h"
#include "platform/screenunits.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace strevant::core {

using platform::MsgIcon;
using platform::PropertyBag;

namespace {

const QRgb Outline = qRgb(107, 105, 107);
const QRgb LightRing = qRgb(189, 190, 189);
const QRgb InnerRing = qRgb(239, 239, 239);
const QRgb SoftCorner = qRgb(148, 147, 148); // halfway between outline and ring
const QRgb White = qRgb(255, 255, 255);

// The control's own background: the button face.
constexpr platform::OleColor BackColor = 0x8000000Fu;

// The full-colour block of the first look, top to bottom.
constexpr std::array<std::array<int, 3>, XpBlockHeight> MasterRows = {{
    {149, 233, 150},
    {124, 228, 126},
    {102, 223, 104},
    {78, 218, 80},
    {53, 213, 56},
    {40, 210, 43},
    {46, 211, 49},
    {65, 215, 68},
    {91, 221, 93},
    {118, 226, 119},
}};
// Row 5, {40,210,43}, has the lowest channel sum; rowLightness measures every other row from it.
constexpr int DarkestRow = 5;

struct Look {
    const char* name;
    // shadedChannel spreads the shaded rows around this mean colour.
    int r, g, b; // mean colour of the full-colour block
};

// Look 0 is drawn by copying MasterRows, so its r, g and b here are not used by xpLookRows; only
// its name is.
constexpr std::array<Look, XpLookCount> Looks = {{
    {"master", 86, 219, 88},
    {"blue", 24, 137, 250},
    {"bluemet", 36, 94, 119},
    {"goldmet", 221, 182, 75},
    {"grmet", 148, 192, 137},
    {"greymet", 146, 146, 146},
    {"orangemet", 255, 219, 89},
    {"redmet", 231, 151, 101},
}};

// How far each row of the first look lies from its darkest row towards white.
std::array<double, XpBlockHeight> rowLightness()
{
    std::array<double, XpBlockHeight> f{};
    const auto& dark = MasterRows[DarkestRow];
    for (int i = 0; i < XpBlockHeight; ++i) {
        double sum = 0;
        for (int c = 0; c < 3; ++c) {
            // Per channel, this is the fraction of the way from the darkest row's value to 255, so
            // row 5 itself gives 0. Example for row 0: red 109/215, green 23/45 and blue 107/212
            // average to about 0.508.
            sum += double(MasterRows[i][c] - dark[c]) / double(255 - dark[c]);
        }
        f[i] = sum / 3.0;
    }
    return f;
}

// One channel of a block row whose rows average `mean`: the same shading as
// the first look, a tint of the darkest colour towards white; a mean too dark
// for that keeps the shading but scales from black.
int shadedChannel(int mean, double f, double meanF)
{
    // Without the clamp, the ramp averages exactly `mean` over the rows and reaches 255 at
    // lightness 1. When that would need a negative darkest value, the ramp starts at 0 instead;
    // the rounded result is then clamped to 0..255.
    const double darkest = std::clamp((mean - 255.0 * meanF) / (1.0 - meanF), 0.0, double(mean));
    const double slope = (mean - darkest) / meanF;
    return std::clamp(static_cast<int>(std::lround(darkest + slope * f)), 0, 255);
}

int tint(int c, double amount)
{
    // Moves a channel the given fraction towards 255; for example, 100 with 0.35 gives 100 +
    // round(54.25) = 154.
    return c + static_cast<int>(std::lround(amount * (255 - c)));
}

QImage rowsImage(const std::array<QRgb, XpBlockHeight>& rows)
{
    // Each row has one colour across the whole block width.
    QImage img(XpBlockWidth, XpBlockHeight, QImage::Format_RGB32);
    for (int y = 0; y < XpBlockHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        std::fill(line, line + XpBlockWidth, rows[static_cast<size_t>(y)]);
    }
    return img;
}

} // namespace

// ---------------------------------------------------------------------------
// Images

QImage xpSkinImage()
{
    QImage img(XpSkinWidth, XpSkinHeight, QImage::Format_RGB32);
    img.fill(White);
    const QRgb rings[] = {Outline, LightRing, InnerRing};
    const int right = XpSkinWidth - 1;
    const int bottom = XpSkinHeight - 1;
    // Draws three nested one-pixel rings, outline outermost, leaving the white field inside.
    for (int r = 0; r < 3; ++r) {
        for (int x = r; x <= right - r; ++x) {
            img.setPixel(x, r, rings[r]);
            img.setPixel(x, bottom - r, rings[r]);
        }
        for (int y = r; y <= bottom - r; ++y) {
            img.setPixel(r, y, rings[r]);
            img.setPixel(right - r, y, rings[r]);
        }
    }
    // The four outline corner pixels are softened to a mid grey.
    img.setPixel(0, 0, SoftCorner);
    img.setPixel(right, 0, SoftCorner);
    img.setPixel(0, bottom, SoftCorner);
    img.setPixel(right, bottom, SoftCorner);
    return img;
}

std::array<QRgb, XpBlockHeight> xpLookRows(int look)
{
    std::array<QRgb, XpBlockHeight> rows{};
    // A look outside the table gives rows that are all 0.
    if (look < 0 || look >= XpLookCount) {
        return rows;
    }
    if (look == 0) {
        for (int i = 0; i < XpBlockHeight; ++i) {
            const auto& c = MasterRows[static_cast<size_t>(i)];
            rows[static_cast<size_t>(i)] = qRgb(c[0], c[1], c[2]);
        }
        return rows;
    }
    // Every other look reuses the first look's shading profile, scaled to the look's own mean
    // colour.
    const auto f = rowLightness();
    double meanF = 0;
    for (double v : f) {
        meanF += v;
    }
    meanF /= XpBlockHeight;
    const Look& l = Looks[static_cast<size_t>(look)];
    for (int i = 0; i < XpBlockHeight; ++i) {
        const double fi = f[static_cast<size_t>(i)];
        rows[static_cast<size_t>(i)] = qRgb(shadedChannel(l.r, fi, meanF),
                                            shadedChannel(l.g, fi, meanF),
                                            shadedChannel(l.b, fi, meanF));
    }
    return rows;
}

QImage xpLookImage(int look, int index)
{
    if (look < 0 || look >= XpLookCount || index < 0 || index > 2) {
        return {};
    }
    // Only indices 0..2 are made, and ApplyLook stores them as pc_[0..2].
    auto rows = xpLookRows(look);
    // Image 1 a lighter tint, image 0 a pale tint of the full-colour block.
    const double amount = index == 2 ? 0.0 : index == 1 ? 0.35 : 0.7;
    for (QRgb& c : rows) {
        c = qRgb(tint(qRed(c), amount), tint(qGreen(c), amount), tint(qBlue(c), amount));
    }
    return rowsImage(rows);
}

QString xpLookName(int look)
{
    if (look < 0 || look >= XpLookCount) {
        return {};
    }
    return QString::fromLatin1(Looks[static_cast<size_t>(look)].name);
}

QImage xpBlankImage()
{
    QImage img(XpBlockWidth, XpBlockHeight, QImage::Format_RGB32);
    img.fill(White);
    return img;
}

void xpStretch(QImage& surface, const QRect& target, const QImage& source, const QRect& sourceRect)
{
    // Empty rectangles, null images and a source rectangle outside the source draw nothing.
    if (surface.isNull() || source.isNull() || target.width() <= 0 || target.height() <= 0
        || sourceRect.width() <= 0 || sourceRect.height() <= 0
        || !source.rect().contains(sourceRect)) {
        return;
    }
    // Both images are brought to RGB32 so their rows can be read and written as QRgb words.
    if (surface.format() != QImage::Format_RGB32) {
        surface = surface.convertToFormat(QImage::Format_RGB32);
    }
    const QImage src = source.format() == QImage::Format_RGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    // Only the part of the target inside the surface is written, but positions are mapped from the
    // target's own origin, so a clipped target still samples the matching source pixels.
    const QRect clip = target & surface.rect();
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        // Nearest-pixel mapping by integer division, widened to 64 bits for the product. Example:
        // a 3-pixel source stretched to 11 rows makes target row 7 read source row 7·3/11 = 1.
        const int sy = sourceRect.y()
                       + static_cast<int>(qint64(y - target.y()) * sourceRect.height() / target.height());
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        auto* out = reinterpret_cast<QRgb*>(surface.scanLine(y));
        for (int x = clip.left(); x <= clip.right(); ++x) {
            const int sx = sourceRect.x()
                           + static_cast<int>(qint64(x - target.x()) * sourceRect.width() / target.width());
            out[x] = in[sx];
        }
    }
}

// ---------------------------------------------------------------------------
// Geometry

std::vector<XpSkinPart> xpFrameParts(int width, int height)
{
    // The corners are copied at 3 by 3; the edges and the field are stretched from small skin
    // strips to fill the rest. For example, width 297 makes the top edge 291 pixels wide, and a
    // side under 6 pixels gives edge targets of zero or negative size, which xpStretch skips.
    const int W = width;
    const int H = height;
    const QRect cornerTL(0, 0, 3, 3);
    const QRect cornerTR(56, 0, 3, 3);
    const QRect cornerBR(56, 10, 3, 3);
    const QRect cornerBL(0, 10, 3, 3);
    return {
        {cornerTL, QRect(0, 0, 3, 3)},
        {cornerTR, QRect(W - 3, 0, 3, 3)},
        {cornerBR, QRect(W - 3, H - 3, 3, 3)},
        {cornerBL, QRect(0, H - 3, 3, 3)},
        {QRect(3, 0, 12, 3), QRect(3, 0, W - 6, 3)},     // top
        {QRect(56, 3, 3, 3), QRect(W - 3, 3, 3, H - 6)}, // right
        {QRect(3, 10, 1, 3), QRect(3, H - 3, W - 6, 3)}, // bottom
        {QRect(0, 3, 3, 3), QRect(0, 3, 3, H - 6)},      // left
        {QRect(4, 4, 51, 7), QRect(3, 3, W - 6, H - 6)}, // field
    };
}

double xpPixelsPerUnit(int width, qint64 span)
{
    if (span <= 0) {
        return 0;
    }
    // The expression reduces to width/span; for example, 297 pixels over a span of 100 gives 2.97
    // pixels per unit.
    return width * 0.01 * (100.0 / static_cast<double>(span));
}

XpBlockRun xpRunBlocks(int x, double limit, int width, bool done)
{
    XpBlockRun run;
    run.x = x;
    run.done = done;
    while (run.x < limit) {
        // When a block's pitch would reach the right edge, that block becomes the last one. It is
        // cut to end 3 pixels before the edge, leaving room for the frame, and the run ends.
        if (run.x + XpBlockPitch >= width) {
            // The last block, squeezed into what is left before the frame.
            const int remaining = (width - 3) - run.x;
            run.lastLeft = run.x;
            run.lastWidth = std::max(remaining, 0);
            run.done = true;
        }
        // A run that arrives already done stops at once and adds no blocks.
        if (run.done) {
            break;
        }
        run.lefts.push_back(run.x);
        run.x += XpBlockPitch;
    }
    return run;
}

XpBlockRun xpBlocksFor(int width, qint32 min, qint32 max, qint32 value)
{
    // The value is clamped to min..max; at or below min, or with an empty span, the run is empty.
    const qint64 v = value > max ? max : value < min ? min : value;
    const qint64 span = qint64(max) - min;
    if (v <= min || span <= 0) {
        return XpBlockRun{};
    }
    // Example: width 297, min 0, max 100 and value 50 give a limit of 148.5, compared with the
    // absolute x that starts at XpStartPosition.
    return xpRunBlocks(XpStartPosition, xpPixelsPerUnit(width, span) * double(v - min), width, false);
}

XpChaserStep xpChaserStep(int p, int width, int height, int blockWidth)
{
    XpChaserStep step;
    // One chaser step. The segment 5 pixels behind p is blanked, and segments at p, p+5 and p+10
    // get images 0, 1 and 2 while they fit; each segment is half a block wide. At the right edge,
    // the rest up to 3 pixels before the edge is blanked and the next position goes back to 2.
    const int segment = blockWidth / 2;
    // At positions 2 and 4 the segment behind would start left of the field, so nothing is
    // blanked.
    if (p != 2 && p != 4) {
        step.paints.push_back({-1, QRect(p - 5, 3, segment, height)});
    }
    if (p + 20 < width) {
        step.paints.push_back({2, QRect(p + 10, 3, segment, height)});
    }
    if (p + 10 < width) {
        step.paints.push_back({1, QRect(p + 5, 3, segment, height)});
    }
    if (p + 5 < width) {
        step.paints.push_back({0, QRect(p, 3, segment, height)});
    }
    if (p + 5 >= width) {
        const int d = (width - 3) - p;
        if (d > 0) {
            step.paints.push_back({-1, QRect(p, 3, d, height)});
        }
        step.next = 2;
    } else {
        step.next = p + 5;
    }
    return step;
}

// ---------------------------------------------------------------------------
// The control

XpPBar::XpPBar(platform::Prompts& prompts, QWidget* parent)
    : QWidget(parent), prompts_(prompts), skin_(xpSkinImage()), blank_(xpBlankImage())
{
}

QSize XpPBar::sizeHint() const
{
    return {297, 17};
}

void XpPBar::putMin(qint32 value)
{
    // Min must lie between 0 and max_; a rejected value only shows the message and leaves min_
    // unchanged, without a signal.
    if (value > max_) {
        prompts_.message(QStringLiteral("Minimum can NOT be biger than maximum !"), MsgIcon::Critical,
                         QStringLiteral("Error"));
    } else if (value < 0) {
        prompts_.message(QStringLiteral("Minimum can NOT be smaller then 0 !"), MsgIcon::Critical,
                         QStringLiteral("Error"));
    } else {
        min_ = value;
        Q_EMIT propertyChanged(QStringLiteral("Min"));
    }
}

void XpPBar::putMax(qint32 value)
{
    // Only a Max below min_ is rejected; Value is not clamped again here.
    if (value < min_) {
        prompts_.message(QStringLiteral("Maximum can NOT be smaller than minimum !"), MsgIcon::Critical,
                         QStringLiteral("Error"));
    } else {
        max_ = value;
        Q_EMIT propertyChanged(QStringLiteral("Max"));
    }
}

void XpPBar::putValue(qint32 value)
{
    // A value out of range is clamped to the nearer bound, and only an in-range value emits
    // propertyChanged.
    if (value > max_) {
        value_ = max_;
    } else if (value < min_) {
        value_ = min_;
    } else {
        value_ = value;
        Q_EMIT propertyChanged(QStringLiteral("Value"));
    }
    // Resizing the surface first also resets the bar whenever the widget's size changed.
    ensureSurface();
    // A non-zero style moves the chaser one step per call. Reaching max redraws the whole bar
    // instead, which sends the chaser back to its start.
    if (style_ != 0) {
        if (value_ == max_) {
            fullRedraw();
        } else {
            DrawStyled();
        }
    } else {
        DrawBlocks();
    }
}

void XpPBar::putStyle(qint32 value)
{
    style_ = value;
    Q_EMIT propertyChanged(QStringLiteral("Style"));
}

void XpPBar::putProgressLook(qint32 value)
{
    progressLook_ = value;
    // The images are rebuilt before the signal, so listeners already find the new look; a look
    // outside the table keeps the old images.
    ApplyLook();
    Q_EMIT propertyChanged(QStringLiteral("ProgressLook"));
}

void XpPBar::readProperties(const PropertyBag& bag)
{
    // Properties are read without the range checks of the put functions. putProgressLook comes
    // last so the look images are built.
    min_ = bag.readLong(QStringLiteral("Min"), DefaultMin);
    max_ = bag.readLong(QStringLiteral("Max"), DefaultMax);
    value_ = bag.readLong(QStringLiteral("Value"), DefaultValue);
    style_ = bag.readLong(QStringLiteral("Style"), DefaultStyle);
    putProgressLook(bag.readLong(QStringLiteral("ProgressLook"), DefaultProgressLook));
}

void XpPBar::writeProperties(PropertyBag& bag) const
{
    bag.write(QStringLiteral("Min"), QVariant(min_), QVariant(DefaultMin));
    bag.write(QStringLiteral("Max"), QVariant(max_), QVariant(DefaultMax));
    bag.write(QStringLiteral("Value"), QVariant(value_), QVariant(DefaultValue));
    bag.write(QStringLiteral("Style"), QVariant(style_), QVariant(DefaultStyle));
    bag.write(QStringLiteral("ProgressLook"), QVariant(progressLook_), QVariant(DefaultProgressLook));
}

void XpPBar::paintEvent(QPaintEvent*)
{
    // Before the first fullRedraw, or at a zero size, there is no surface and nothing is painted.
    if (surface_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, surface_);
}

void XpPBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize that leaves the surface's size (a pending event delivered at
    // show) keeps the drawing.
    if (surface_.size() != size()) {
        fullRedraw();
    }
}

// The surface follows the control's size at once, as if the resize handler
// had run when the size was set.
void XpPBar::ensureSurface()
{
    if (surface_.size() != size()) {
        fullRedraw();
    }
}

void XpPBar::paint(const QImage& image, const QRect& target)
{
    // The whole image is stretched into the target, so a block image of any size fills the
    // rectangle.
    xpStretch(surface_, target, image, image.rect());
}

// The resize handler: clear, paint the frame, start the chaser and the blocks
// again.
void XpPBar::fullRedraw()
{
    // A widget with no area drops the surface, but the drawing state is still reset.
    if (width() > 0 && height() > 0) {
        if (surface_.size() != size()) {
            surface_ = QImage(size(), QImage::Format_RGB32);
        }
        // Clearing the surface and drawing the frame again erases every block and chaser segment.
        surface_.fill(platform::toQColor(BackColor));
        for (const XpSkinPart& part : xpFrameParts(width(), height())) {
            xpStretch(surface_, part.target, skin_, part.source);
        }
    } else {
        surface_ = QImage();
    }
    // The chaser and the blocks both start again from the left.
    p_ = XpStartPosition;
    ResetBar();
    update();
}

void XpPBar::ResetBar()
{
    x_ = XpStartPosition;
    // After DrawBlocks asked for a replay, drawing restarts from the lower value it stored,
    // counted in units above Min.
    if (replay_) {
        threshold_ = double(pendingValue_);
        units_ = pendingValue_;
        replay_ = false;
    } else {
        // units_ counts units above Min; DrawBlocks draws blocks out to perUnit·units_ pixels.
        units_ = qint64(value_) - min_;
        threshold_ = double(units_);
        lastValue_ = value_;
    }
    // Sizes are cached at reset. The block height is the inside of the 3-pixel frame, so a height
    // of 17 gives 11.
    cachedWidth_ = width();
    cachedBlockHeight_ = height() - 6;
    // The block width comes from pc_[0] once a look has been applied.
    cachedBlockWidth_ = pc_[0].isNull() ? XpBlockWidth : pc_[0].width();
    done_ = false;
}

void XpPBar::DrawBlocks()
{
    // A bar still at its start position is redrawn from scratch before blocks go on it.
    if (x_ == XpStartPosition) {
        fullRedraw();
    }
    if (value_ < lastValue_) {
        // Redraw from the lower value. The last value is held as a value and
        // the pending one in units above Min, so that a bar with Min above 0
        // notices a lower value and redraws to it.
        pendingValue_ = qint64(value_) - min_;
        replay_ = true;
        fullRedraw();
    } else {
        lastValue_ = value_;
    }
    // At or below Min the bar is emptied.
    if (value_ <= min_) {
        fullRedraw();
    }

    const qint64 span = qint64(max_) - min_;
    // threshold_ grows by 1% of the span per drawing call. step is 0 when Max is not 100 and the
    // value is positive, leaving threshold_ as it was.
    double step = double(span) * 0.01;
    if (max_ != 100 && value_ > 0) {
        step = 0;
    }
    // A value below Min + threshold_ draws nothing more in this call.
    if (double(value_) < double(min_) + threshold_) {
        return;
    }
    threshold_ += step;
    if (span <= 0) {
        // No pixels per unit: nothing to draw.
        return;
    }

    const double perUnit = xpPixelsPerUnit(cachedWidth_, span);
    // Blocks continue from x_ out to perUnit·units_ pixels; for example, width 297, span 100 and
    // units_ 10 give 29.7.
    const XpBlockRun run = xpRunBlocks(x_, perUnit * double(units_), cachedWidth_, done_);
    for (int left : run.lefts) {
        paint(pc_[2], QRect(left, 3, cachedBlockWidth_, cachedBlockHeight_));
    }
    x_ = run.x;
    if (run.lastLeft >= 0) {
        DrawLastBlock(run.lastWidth);
    }
    // units_ grows by one per drawing call, so the next call reaches one unit further.
    ++units_;
    update();
}

void XpPBar::DrawLastBlock(int remaining)
{
    // A last block with no room left paints nothing but still ends the run.
    if (remaining > 0) {
        paint(pc_[2], QRect(x_, 3, remaining, cachedBlockHeight_));
    }
    done_ = true;
}

void XpPBar::DrawStyled()
{
    const XpChaserStep step = xpChaserStep(p_, cachedWidth_, cachedBlockHeight_, cachedBlockWidth_);
    for (const XpChaserStep::Paint& op : step.paints) {
        // Image -1 is the white blank; the others are the look's shades 0..2.
        paint(op.image < 0 ? blank_ : pc_[static_cast<size_t>(op.image)], op.target);
    }
    p_ = step.next;
    update();
}

void XpPBar::ApplyLook()
{
    // A look outside the table leaves pc_ as it was.
    if (progressLook_ < 0 || progressLook_ >= XpLookCount) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        pc_[static_cast<size_t>(i)] = xpLookImage(progressLook_, i);
    }
}

} // namespace strevant::core
