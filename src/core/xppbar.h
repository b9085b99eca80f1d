#pragma once

#include "platform/controlhost.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <array>
#include <vector>

class QPaintEvent;
class QResizeEvent;

namespace strevant::platform {
class Prompts;
}

namespace strevant::core {

// ---------------------------------------------------------------------------
// Images of the progress bar, made in code.

inline constexpr int XpSkinWidth = 59;
inline constexpr int XpSkinHeight = 13;
inline constexpr int XpBlockWidth = 8;
inline constexpr int XpBlockHeight = 10;
inline constexpr int XpLookCount = 8;
// Left edge of the first block and of the chaser after a full redraw.
inline constexpr int XpStartPosition = 4;
// Distance between the left edges of two blocks.
inline constexpr int XpBlockPitch = 10;

// The frame skin: a dark grey outline with softened corners, a light grey
// ring, a ring of (239, 239, 239) and a white field.
QImage xpSkinImage();

// Image `index` of a colour look: 2 the full-colour block (ten rows, darkest
// at row 5), 1 a lighter tint of it, 0 a pale tint. A null image for a look
// outside 0..7 or an index outside 0..2.
QImage xpLookImage(int look, int index);

// The ten row colours of a look's full-colour block, top to bottom.
std::array<QRgb, XpBlockHeight> xpLookRows(int look);

// The image set name of a look ("master", "blue", ...); "" outside 0..7.
QString xpLookName(int look);

// The white 8 x 10 image that erases the chaser.
QImage xpBlankImage();

// Copies a region of an image onto a surface, stretched or squeezed to the
// target by nearest pixel (target pixel d takes source pixel d * source size
// / target size). Parts of the target outside the surface are left out;
// empty regions and a region outside the image draw nothing.
void xpStretch(QImage& surface, const QRect& target, const QImage& source, const QRect& sourceRect);

// ---------------------------------------------------------------------------
// Geometry of the bar, for an inner size of W x H pixels.

struct XpSkinPart {
    QRect source; // region of the skin
    QRect target; // where it is stretched to
};

// The nine regions of the frame in painting order: the corners top-left,
// top-right, bottom-right, bottom-left, then the top, right, bottom and left
// strips and the field.
std::vector<XpSkinPart> xpFrameParts(int width, int height);

// Pixels per value unit: W x 0.01 x (100 / span); 0 for a span of 0 or less.
double xpPixelsPerUnit(int width, qint64 span);

// One pass of the block loop.
struct XpBlockRun {
    std::vector<int> lefts; // left edges of the full blocks, in order
    int lastLeft = -1;      // where the last block was squeezed in; -1 when it was not reached
    int lastWidth = 0;      // its width; 0 when no room was left
    int x = XpStartPosition; // block position after the pass
    bool done = false;       // the right end has been reached
};

// Blocks from position x while x is below `limit`: a block every 10 pixels
// until x + 10 reaches W, where the rest up to W - 3 gets a squeezed block and
// the bar is done.
XpBlockRun xpRunBlocks(int x, double limit, int width, bool done);

// What one setting of `value` shows on a bar that starts from a reset (the
// first value, a lower value or a resize): every block up to the value at once.
// The value is first kept within min..max.
XpBlockRun xpBlocksFor(int width, qint32 min, qint32 max, qint32 value);

// One step of the chaser at position p: the paints in order and the next
// position.
struct XpChaserStep {
    struct Paint {
        int image; // 0, 1, 2: pc(0..2); -1: the white eraser
        QRect target;
    };
    std::vector<Paint> paints;
    int next = XpStartPosition;
};
XpChaserStep xpChaserStep(int p, int width, int height, int blockWidth);

// ---------------------------------------------------------------------------

// The progress bar control: a frame with softened corners and a row of small
// coloured blocks filling up to `Value`; with `Style` other than 0 a short
// three-segment chaser that moves one step at every setting of `Value`.
//
// The control draws on a persistent surface: what is painted stays until a
// full redraw (a resize, a lower value, the value at `Min`) clears it. Puts
// of Min, Max, Style and ProgressLook do not redraw. Refused values of Min and
// Max are reported in a critical "Error" box through the prompts.
//
// Like a placed control, a new bar has its block images only once its saved
// properties are read (readProperties applies ProgressLook).
class XpPBar : public QWidget {
    Q_OBJECT

public:
    using PropertyBag = platform::PropertyBag;

    static constexpr qint32 DefaultMin = 0;
    static constexpr qint32 DefaultMax = 100;
    static constexpr qint32 DefaultValue = 0;
    static constexpr qint32 DefaultStyle = 0;
    static constexpr qint32 DefaultProgressLook = 0;

    explicit XpPBar(platform::Prompts& prompts, QWidget* parent = nullptr);

    qint32 Min() const { return min_; }
    // Refuses a value above Max or below 0 with a message; Min equal to Max
    // is accepted.
    void putMin(qint32 value);
    qint32 Max() const { return max_; }
    // Refuses a value below Min with a message.
    void putMax(qint32 value);
    qint32 Value() const { return value_; }
    // Keeps the value within Min..Max and draws: blocks with Style 0, one
    // chaser step otherwise (a full redraw when the value reaches Max).
    void putValue(qint32 value);
    qint32 Style() const { return style_; }
    void putStyle(qint32 value);
    qint32 ProgressLook() const { return progressLook_; }
    // Stores the value; a look 0..7 replaces the block images, other values
    // keep the current ones.
    void putProgressLook(qint32 value);

    // Stores Min, Max, Value and Style as saved (no checks, no drawing), then
    // puts ProgressLook. A value of the wrong type raises ControlError.
    void readProperties(const PropertyBag& bag);
    // Writes the five properties, leaving out default values.
    void writeProperties(PropertyBag& bag) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // A property was put: the host should save it.
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fullRedraw();
    void ensureSurface();
    void paint(const QImage& image, const QRect& target);
    void ResetBar();
    void DrawBlocks();
    void DrawLastBlock(int remaining);
    void DrawStyled();
    void ApplyLook();

    platform::Prompts& prompts_;

    qint32 min_ = DefaultMin;
    qint32 max_ = DefaultMax;
    qint32 value_ = DefaultValue;
    qint32 style_ = DefaultStyle;
    qint32 progressLook_ = DefaultProgressLook;

    const QImage skin_;
    const QImage blank_;
    std::array<QImage, 3> pc_;
    QImage surface_;

    // Drawing state.
    int x_ = XpStartPosition; // next block position
    qint64 units_ = 0;        // value units the blocks may cover
    double threshold_ = 0;    // value above Min the next call must reach
    qint64 lastValue_ = 0;    // value seen by the previous block painting
    qint64 pendingValue_ = 0; // units above Min to redraw to after a reset
    bool replay_ = false;
    bool done_ = false;
    int p_ = XpStartPosition; // chaser position
    int cachedWidth_ = 0;
    int cachedBlockHeight_ = 0; // H - 6
    int cachedBlockWidth_ = 0;  // width of pc(0)
};

} // namespace strevant::core
