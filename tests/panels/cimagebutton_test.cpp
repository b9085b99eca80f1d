/*
 * Checks how CImageButton paints, handles presses, focus and keys, raises events and saves its
 * properties, by snapshotting the widget and reading its pixels. Each test gets a host window
 * holding the button at 107 by 53 with blue text, plus a line edit that takes the focus, so the
 * button starts in its normal look. look() tells the looks apart from two pixels at the top of the
 * middle column, and setLook uses focus and the left button to reach a look. captionOrigin works
 * out where the caption's text box should start, so painted ink can be compared with referenceInk
 * moved there.
 */
#include "panels/cimagebutton.h"

#include "paintcheck.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

using kivaro::CImageButton;
using namespace kivaro::test;
using namespace strevant::platform;

namespace {

// These are the colours the tests look for in snapshots. Text is the caption colour set in SetUp
// and PictureGreen fills every test picture, so either can be found apart from the border colours.
const QColor White(255, 255, 255);
const QColor LightGrey(223, 223, 223);
const QColor Grey(128, 128, 128);
const QColor Black(0, 0, 0);
const QColor Face(212, 208, 200); // &H8000000F
const QColor Text(0, 0, 255);
const QColor PictureGreen(0, 200, 0);

// look() returns Unknown when the two top pixels match none of the three patterns.
enum class Look { Normal, Focused, Pressed, Unknown };

const char* lookName(Look look)
{
    switch (look) {
    case Look::Normal: return "normal";
    case Look::Focused: return "focused";
    case Look::Pressed: return "pressed";
    default: return "unknown";
    }
}

QImage greenPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(PictureGreen);
    return img;
}

// Counts paint events reaching the button and returns false so the button still paints; tests
// compare the count before and after a put.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// Builds the key event directly so the auto-repeat flag can be set, which the key-repeat cases
// need.
void sendKey(QWidget* target, QEvent::Type type, int key, const QString& text, bool autoRepeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(target, &event);
}

class ImageButtonTest : public ::testing::Test {
protected:
    static constexpr int W = 107;
    static constexpr int H = 53;

    void SetUp() override
    {
        host.resize(320, 120);
        // The button and the line edit are children of host, which deletes them; the fixture keeps
        // only raw pointers.
        button = new CImageButton(&host);
        button->initProperties(ControlFont{});
        button->setGeometry(0, 0, W, H);
        // Blue text keeps the caption's ink apart from the black, grey and white of the borders.
        button->putTextColor(fromQColor(Text));
        other = new QLineEdit(&host);
        other->setGeometry(200, 0, 100, 24);
        host.show();
        host.activateWindow();
        // Focus moves only reach the button once the host is the active window, and setLook relies
        // on them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        // The line edit takes the focus, so every test starts with the button in its normal look.
        other->setFocus();
    }

    void TearDown() override
    {
        // QTest remembers held buttons across tests.
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if (QTestPrivate::qtestMouseButtons.testFlag(b)) {
                // The release lands at W + 50, outside the button, so it ends the press without a
                // click.
                QTest::mouseRelease(button, b, {}, QPoint(W + 50, 5));
            }
        }
    }

    Look look()
    {
        const QImage img = snapshot(*button);
        const int w = button->width();
        // The pixels at rows 0 and 1 of the middle column decide the look: white over light grey
        // is normal, black over white is focused, black over grey is pressed.
        const QColor edge = colorAt(img, w / 2, 0);
        const QColor inner = colorAt(img, w / 2, 1);
        if (edge == White && inner == LightGrey) {
            return Look::Normal;
        }
        if (edge == Black && inner == White) {
            return Look::Focused;
        }
        if (edge == Black && inner == Grey) {
            return Look::Pressed;
        }
        return Look::Unknown;
    }

    // Puts the button into a look: pressed holds the left button down.
    void setLook(Look wanted)
    {
        if (wanted == Look::Normal) {
            other->setFocus();
        } else {
            button->setFocus();
        }
        if (wanted == Look::Pressed) {
            // The pressed look leaves the left button held; callers release it, and TearDown
            // releases anything still down.
            QTest::mousePress(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
        }
        ASSERT_EQ(look(), wanted);
    }

    QPoint captionOrigin(const QString& caption, bool pressed) const
    {
        const QFontMetrics fm(button->font());
        // The width is measured on the trimmed caption, so leading blanks do not shift the
        // centring.
        const int tw = fm.horizontalAdvance(trimBlanks(caption));
        const int th = fm.height();
        const int w = button->width();
        const int h = button->height();
        // A pressed button moves the caption 2 right and 2 down.
        const int shift = pressed ? 2 : 0;
        if (button->ButtonPicture().handle() != 0) {
            const QSize p = button->ButtonPicture().size();
            const int left = button->ImageLeft();
            // Beside a picture the caption is centred in the room to its right: with a 16-wide
            // picture at ImageLeft 10, x = 29 + halfDown(w - tw - 29). Only y has a lower bound
            // here, 4, even when pressed.
            return {p.width() + left + 3 + halfDown(w - tw - p.width() - left - 3) + shift,
                    std::max(halfDown(h - th), 4) + shift};
        }
        const int lowest = pressed ? 5 : 4;
        // Without a picture both axes have a lower bound, 4 or 5 when pressed, before the 2-pixel
        // shift: a 60-wide button with a wider caption gives x = 4, or 5 + 2 = 7 when pressed.
        return {std::max(halfDown(w - tw), lowest) + shift, std::max(halfDown(h - th), lowest) + shift};
    }

    QWidget host;
    CImageButton* button = nullptr;
    QLineEdit* other = nullptr;
};

// A pixel position: negative counts from the far edge, Mid is the middle.
constexpr int Mid = 100000;

int resolve(int v, int size)
{
    // Mid maps to size / 2 and a negative v to size + v, so with W = 107, -1 gives 106, the last
    // column, and Mid gives 53.
    return v == Mid ? size / 2 : v < 0 ? size + v : v;
}

} // namespace

// ---------------------------------------------------------------------------
// Painting

TEST_F(ImageButtonTest, BorderOfEachLookFollowsTheTable)
{
    // Corner entries such as (1, -1) and (-1, 1) show the dark bottom and right lines drawn over
    // the light ones where they meet, so the white and light grey lines stop short of the far
    // corners.
    const struct {
        Look look;
        int x;
        int y;
        QColor color;
    } pixels[] = {
        // normal: white, light grey, black, grey
        {Look::Normal, 0, 0, White}, {Look::Normal, -1, 0, White}, {Look::Normal, 0, -1, White},
        {Look::Normal, Mid, 0, White}, {Look::Normal, 0, Mid, White},
        {Look::Normal, 1, 1, LightGrey}, {Look::Normal, -2, 1, LightGrey}, {Look::Normal, 1, -2, LightGrey},
        {Look::Normal, Mid, 1, LightGrey}, {Look::Normal, 1, Mid, LightGrey},
        {Look::Normal, -1, -1, Black}, {Look::Normal, Mid, -1, Black}, {Look::Normal, -1, Mid, Black},
        {Look::Normal, 1, -1, Black}, {Look::Normal, -1, 1, Black},
        {Look::Normal, -2, -2, Grey}, {Look::Normal, Mid, -2, Grey}, {Look::Normal, -2, Mid, Grey},
        {Look::Normal, 2, -2, Grey}, {Look::Normal, -2, 2, Grey},
        {Look::Normal, 2, 2, Face}, {Look::Normal, -3, -3, Face},
        // focused: black frame, white, light grey, black, grey
        {Look::Focused, 0, 0, Black}, {Look::Focused, -1, 0, Black}, {Look::Focused, 0, -1, Black},
        {Look::Focused, -1, -1, Black}, {Look::Focused, Mid, -1, Black}, {Look::Focused, -1, Mid, Black},
        {Look::Focused, 1, 1, White}, {Look::Focused, -2, 1, White}, {Look::Focused, 1, -2, White},
        {Look::Focused, Mid, 1, White}, {Look::Focused, 1, Mid, White},
        {Look::Focused, 2, 2, LightGrey}, {Look::Focused, -3, 2, LightGrey}, {Look::Focused, 2, -3, LightGrey},
        {Look::Focused, Mid, 2, LightGrey}, {Look::Focused, 2, Mid, LightGrey},
        {Look::Focused, -2, -2, Black}, {Look::Focused, Mid, -2, Black}, {Look::Focused, -2, Mid, Black},
        {Look::Focused, 2, -2, Black}, {Look::Focused, -2, 2, Black},
        {Look::Focused, -3, -3, Grey}, {Look::Focused, Mid, -3, Grey}, {Look::Focused, -3, Mid, Grey},
        {Look::Focused, 3, -3, Grey}, {Look::Focused, -3, 3, Grey},
        {Look::Focused, 3, 3, Face}, {Look::Focused, -4, -4, Face},
        // pressed: black frame, flat grey inside
        {Look::Pressed, 0, 0, Black}, {Look::Pressed, -1, -1, Black}, {Look::Pressed, Mid, -1, Black},
        {Look::Pressed, 1, 1, Grey}, {Look::Pressed, -2, 1, Grey}, {Look::Pressed, 1, -2, Grey},
        {Look::Pressed, Mid, 1, Grey}, {Look::Pressed, 1, Mid, Grey}, {Look::Pressed, -2, -2, Grey},
        {Look::Pressed, Mid, -2, Grey}, {Look::Pressed, -2, Mid, Grey},
        {Look::Pressed, 2, 2, Face}, {Look::Pressed, Mid, 2, Face}, {Look::Pressed, -3, -3, Face},
    };
    // An empty caption keeps text and focus dots off the pixels being checked.
    button->putCaption(QString());
    for (const Look l : {Look::Normal, Look::Focused, Look::Pressed}) {
        setLook(l);
        const QImage img = snapshot(*button);
        for (const auto& p : pixels) {
            if (p.look != l) {
                continue;
            }
            const int x = resolve(p.x, W);
            const int y = resolve(p.y, H);
            EXPECT_EQ(colorAt(img, x, y), p.color) << lookName(l) << " at " << x << "," << y;
        }
        // This ends the held press of the pressed round; in the other rounds nothing is held.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    }
}

TEST_F(ImageButtonTest, DottedFocusRectangleSetsEveryOtherPixelAroundTheTrimmedCaption)
{
    const QString caption = QStringLiteral("  OK");
    button->putCaption(caption);
    const QFontMetrics fm(button->font());
    const int tw = fm.horizontalAdvance(QStringLiteral("OK"));
    const int th = fm.height();

    for (const Look l : {Look::Focused, Look::Pressed}) {
        setLook(l);
        // With the two leading blanks trimmed, this gives the text box's origin TX, TY for the
        // look.
        const QPoint at = captionOrigin(caption, l == Look::Pressed);
        const QImage img = snapshot(*button);
        // Rows above and below: x = TX - 1, TX + 1, ...; the corners are skipped.
        for (int x = at.x() - 1; x <= at.x() + tw; ++x) {
            // A dot falls where the offset from TX is odd, so TX - 1, TX + 1 and so on are black
            // while TX shows Face; the loop from TX - 1 to TX + tw covers the row between the
            // corners at TX - 2 and TX + tw + 1, which stay undrawn.
            const QColor expected = (x - at.x()) % 2 != 0 ? Black : Face;
            EXPECT_EQ(colorAt(img, x, at.y() - 2), expected) << lookName(l) << " top x=" << x;
            EXPECT_EQ(colorAt(img, x, at.y() + th + 1), expected) << lookName(l) << " bottom x=" << x;
        }
        // Columns left and right: y = TY - 1, TY + 1, ...
        for (int y = at.y() - 1; y <= at.y() + th; ++y) {
            const QColor expected = (y - at.y()) % 2 != 0 ? Black : Face;
            EXPECT_EQ(colorAt(img, at.x() - 2, y), expected) << lookName(l) << " left y=" << y;
            EXPECT_EQ(colorAt(img, at.x() + tw + 1, y), expected) << lookName(l) << " right y=" << y;
        }
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    }

    // No dots without focus, nor for a blank caption.
    setLook(Look::Normal);
    // No black appears inside the 3-pixel border: the normal look draws no dots, and neither does
    // a focused button whose caption is only blanks.
    EXPECT_TRUE(inkBox(snapshot(*button), Black, QRect(3, 3, W - 6, H - 6)).isNull());
    button->putCaption(QStringLiteral("   "));
    setLook(Look::Focused);
    EXPECT_TRUE(inkBox(snapshot(*button), Black, QRect(3, 3, W - 6, H - 6)).isNull());
}

TEST_F(ImageButtonTest, CaptionIsCentredBesideThePictureWithItsLowerBounds)
{
    // Auto marks rows whose expected place is simply the centred one. The other numbers are lower
    // bounds: the wide caption in a 60-wide button gives 4, or 7 when pressed; a 14-high button
    // gives y = 4, or 5 + 2 = 7 when pressed, and with a picture 4 + 2 = 6.
    constexpr int Auto = std::numeric_limits<int>::min();
    const QString wide = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
    const struct {
        QString caption;
        int w;
        int h;
        QSize picture; // empty: none
        Look look;
        int tx; // Auto: centred
        int ty;
    } cases[] = {
        {QStringLiteral("OK"), W, H, {}, Look::Normal, Auto, Auto},
        {QStringLiteral("OK"), W, H, {}, Look::Focused, Auto, Auto},
        {QStringLiteral("OK"), W, H, {}, Look::Pressed, Auto, Auto},
        {QStringLiteral("  OK"), W, H, {}, Look::Normal, Auto, Auto},
        {wide, 60, H, {}, Look::Normal, 4, Auto},
        {wide, 60, H, {}, Look::Pressed, 7, Auto},
        {QStringLiteral("OK"), W, 14, {}, Look::Normal, Auto, 4},
        {QStringLiteral("OK"), W, 14, {}, Look::Pressed, Auto, 7},
        {QStringLiteral("OK"), W, H, {16, 16}, Look::Normal, Auto, Auto},
        {QStringLiteral("OK"), W, H, {16, 16}, Look::Pressed, Auto, Auto},
        {QStringLiteral("OK"), W, 14, {16, 16}, Look::Pressed, Auto, 6},
        {QStringLiteral("WWWWWW"), 80, H, {16, 16}, Look::Normal, Auto, Auto},
    };
    for (const auto& c : cases) {
        button->resize(c.w, c.h);
        button->putCaption(c.caption);
        button->putButtonPicture(c.picture.isEmpty() ? ControlPicture::empty()
                                                     : ControlPicture(greenPicture(c.picture.width(), c.picture.height())));
        setLook(c.look);
        const QPoint centred = captionOrigin(c.caption, c.look == Look::Pressed);
        const QPoint at(c.tx == Auto ? centred.x() : c.tx, c.ty == Auto ? centred.y() : c.ty);
        // The hand-written bounds must equal what captionOrigin computes, so the table and the
        // formula check each other.
        EXPECT_EQ(at, centred) << "the bound is what the formula gives";
        const QRect ink = inkBox(snapshot(*button), Text);
        const QPoint expected = referenceInk(button->font(), c.caption).topLeft() + at;
        // When the caption's line is taller than the space below its origin, the bottom is
        // clipped, so only the top is compared exactly.
        if (at.y() + QFontMetrics(button->font()).height() <= c.h) {
            EXPECT_EQ(ink.topLeft(), expected)
                << c.caption.toStdString() << " " << c.w << "x" << c.h << " " << lookName(c.look);
        } else {
            // Cut at the bottom: the leftmost ink of a round glyph may be cut
            // away with it.
            EXPECT_EQ(ink.top(), expected.y()) << c.caption.toStdString() << " " << lookName(c.look);
            EXPECT_NEAR(ink.left(), expected.x(), 1) << c.caption.toStdString() << " " << lookName(c.look);
        }
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    }
}

TEST_F(ImageButtonTest, PictureSitsAtImageLeftCentredVerticallyFromFourPixelsDown)
{
    // The picture sits at x = ImageLeft and y = max(half the spare height, rounded down, 4), plus
    // 2 on both when pressed. A 16-high picture in 53 gets (53 - 16) / 2 = 18; a 40-high picture
    // in 40 gets 4, or 6 when pressed.
    const struct {
        int h;
        QSize picture;
        qint32 imageLeft;
        qint32 imageTop;
        Look look;
        QPoint at;
    } cases[] = {
        {H, {16, 16}, 10, 10, Look::Normal, {10, 18}},
        {H, {16, 16}, 10, 30, Look::Focused, {10, 18}},  // ImageTop moves nothing
        {H, {16, 16}, 0, 10, Look::Pressed, {2, 20}},
        {40, {16, 40}, 10, 10, Look::Normal, {10, 4}},   // taller than H - 8
        {40, {16, 40}, 10, 10, Look::Pressed, {12, 6}},
    };
    button->putCaption(QString());
    for (const auto& c : cases) {
        button->resize(W, c.h);
        button->putImageLeft(c.imageLeft);
        button->putImageTop(c.imageTop);
        button->putButtonPicture(ControlPicture(greenPicture(c.picture.width(), c.picture.height())));
        setLook(c.look);
        const QRect green = inkBox(snapshot(*button), PictureGreen);
        EXPECT_EQ(green.topLeft(), c.at) << c.h << " " << lookName(c.look);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    }

    // An empty picture or none switches to the caption-only layout at once.
    button->resize(W, H);
    button->putCaption(QStringLiteral("OK"));
    setLook(Look::Normal);
    // ControlPicture::empty() and a default ControlPicture both count as no picture: no green is
    // drawn and the caption moves to the no-picture origin.
    for (const ControlPicture& gone : {ControlPicture::empty(), ControlPicture()}) {
        button->putButtonPicture(gone);
        const QImage img = snapshot(*button);
        EXPECT_TRUE(inkBox(img, PictureGreen).isNull());
        EXPECT_EQ(inkBox(img, Text).topLeft(),
                  referenceInk(button->font(), QStringLiteral("OK")).topLeft() + captionOrigin(QStringLiteral("OK"), false));
    }
}

TEST_F(ImageButtonTest, DisabledButtonDrawsTheCaptionWhiteThenGreyUpAndLeft)
{
    const QString caption = QStringLiteral("OK");
    button->putCaption(caption);
    button->putEnabled(false);
    EXPECT_FALSE(button->Enabled());
    const QRect ref = referenceInk(button->font(), caption).translated(captionOrigin(caption, false));
    const QImage img = snapshot(*button);
    const QRect inside(3, 3, W - 6, H - 6);
    // No blue ink is drawn. The caption is drawn white at its normal origin and again in grey one
    // pixel up and left, so the grey box starts at ref's top-left minus (1, 1) and the white box
    // ends at ref's bottom-right.
    EXPECT_TRUE(inkBox(img, Text, inside).isNull());
    EXPECT_EQ(inkBox(img, Grey, inside).topLeft(), ref.topLeft() - QPoint(1, 1));
    EXPECT_EQ(inkBox(img, White, inside).bottomRight(), ref.bottomRight());
}

TEST_F(ImageButtonTest, PositionOverflowEndsThePaintInsteadOfWrapping)
{
    // This category's warnings are turned off while the overflow is provoked, and the filter is
    // cleared again at the end.
    QLoggingCategory::setFilterRules(QStringLiteral("strevant.panels.imagebutton.warning=false"));
    button->putButtonPicture(ControlPicture(greenPicture(16, 16)));
    button->putImageLeft(std::numeric_limits<qint32>::max());
    setLook(Look::Focused);
    EXPECT_EQ(look(), Look::Focused); // no overflow yet: the caption lands far right
    // Pressing adds the 2-pixel shift to ImageLeft, which overflows at the qint32 maximum.
    // Painting stops before anything is drawn, leaving Face at the corner and no picture.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(W / 2, H / 2));
    const QImage img = snapshot(*button); // ImageLeft + 2 overflows: no border
    EXPECT_EQ(colorAt(img, 0, 0), Face);
    EXPECT_TRUE(inkBox(img, PictureGreen).isNull());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    QLoggingCategory::setFilterRules(QString());
}

// ---------------------------------------------------------------------------
// Focus and press state

TEST_F(ImageButtonTest, LeftDragOutAndBackTogglesThePressedLook)
{
    int clicks = 0;
    QObject::connect(button, &CImageButton::Click, [&] { ++clicks; });
    button->setFocus();

    // While the left button is held, moves switch between pressed inside and focused outside; x =
    // W, y = H still counts as inside, while -1 and H + 1 do not.
    const struct {
        QPoint to;
        Look look;
    } moves[] = {
        {{W + 5, H / 2}, Look::Focused}, {{W, H}, Look::Pressed},  // the far edge counts as inside
        {{-1, 5}, Look::Focused},        {{3, 3}, Look::Pressed},
        {{5, H + 1}, Look::Focused},
    };
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(W / 2, H / 2));
    EXPECT_EQ(look(), Look::Pressed);
    for (const auto& m : moves) {
        QTest::mouseMove(button, m.to);
        EXPECT_EQ(look(), m.look) << m.to.x() << "," << m.to.y();
    }
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, H + 1));
    EXPECT_EQ(look(), Look::Focused);
    EXPECT_EQ(clicks, 0); // released outside

    // A click inside after the drag raises Click once and leaves the focused look.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(W / 2, H / 2));
    EXPECT_EQ(look(), Look::Focused);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImageButtonTest, RightAndMiddleButtonsNeitherPressNorRelease)
{
    int clicks = 0;
    QObject::connect(button, &CImageButton::Click, [&] { ++clicks; });
    button->setFocus();
    const QPoint centre(W / 2, H / 2);

    // Only the left button presses; right and middle presses and releases both leave the focused
    // look.
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(button, b, {}, centre);
        EXPECT_EQ(look(), Look::Focused);
        QTest::mouseRelease(button, b, {}, centre);
        EXPECT_EQ(look(), Look::Focused);
    }
    // Held with the left one: the release of the right one ends nothing, and
    // moves with two buttons held (Button 3) do not toggle the look.
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    QTest::mousePress(button, Qt::RightButton, {}, centre);
    EXPECT_EQ(look(), Look::Pressed);
    QTest::mouseMove(button, QPoint(W + 20, 5));
    EXPECT_EQ(look(), Look::Pressed);
    QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(W + 20, 5));
    EXPECT_EQ(look(), Look::Pressed);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(W + 20, 5));
    EXPECT_EQ(look(), Look::Focused);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ImageButtonTest, SpaceGivesExactlyOneClickAfterTheUnpressedRedraw)
{
    std::vector<Look> looksAtClick;
    QObject::connect(button, &CImageButton::Click, [&] { looksAtClick.push_back(look()); });
    button->setFocus();

    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(look(), Look::Pressed);
    for (int i = 0; i < 3; ++i) { // key repeat while held
        // Repeats arrive as release and press pairs flagged auto-repeat; none of them unpresses
        // the button or clicks.
        sendKey(button, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "), true);
        sendKey(button, QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "), true);
        EXPECT_EQ(look(), Look::Pressed);
    }
    EXPECT_TRUE(looksAtClick.empty());
    // The real release raises Click once, after the button has been redrawn unpressed, so the look
    // seen inside the handler is focused.
    QTest::keyRelease(button, Qt::Key_Space);
    ASSERT_EQ(looksAtClick.size(), 1u);
    EXPECT_EQ(looksAtClick.front(), Look::Focused);

    // Ctrl+Space neither presses nor clicks.
    QTest::keyPress(button, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(look(), Look::Focused);
    QTest::keyRelease(button, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(looksAtClick.size(), 1u);
}

TEST_F(ImageButtonTest, EnterClicksOncePerRepeatWithoutThePressedLook)
{
    int clicks = 0;
    QObject::connect(button, &CImageButton::Click, [&] { ++clicks; });
    button->setFocus();

    // Return clicks on the press itself and never shows the pressed look.
    QTest::keyPress(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(look(), Look::Focused);
    sendKey(button, QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"), true);
    // Each auto-repeated press clicks again, while releases click nothing.
    sendKey(button, QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"), true);
    EXPECT_EQ(clicks, 2);
    QTest::keyRelease(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);

    QTest::keyClick(button, Qt::Key_Enter); // the keypad's Enter too
    EXPECT_EQ(clicks, 3);
    // Return with Shift or Control held does not click.
    QTest::keyClick(button, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 3);
}

TEST_F(ImageButtonTest, LosingTheFocusEndsThePress)
{
    button->setFocus();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(W / 2, H / 2));
    EXPECT_EQ(look(), Look::Pressed);
    // Losing focus drops a mouse press at once, back to the normal look while the left button is
    // still down.
    other->setFocus();
    EXPECT_EQ(look(), Look::Normal);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(W / 2, H / 2));

    button->setFocus();
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(look(), Look::Pressed);
    // A Space press is dropped the same way, and getting the focus back shows focused, not
    // pressed.
    other->setFocus();
    button->setFocus();
    EXPECT_EQ(look(), Look::Focused);
}

TEST_F(ImageButtonTest, HandlersThatClearKeyCodeOrButtonStopTheButtonsReaction)
{
    int clicks = 0;
    std::vector<qint16> characters;
    QObject::connect(button, &CImageButton::Click, [&] { ++clicks; });
    QObject::connect(button, &CImageButton::KeyPress, [&](qint16& ascii) { characters.push_back(ascii); });
    // The handlers zero the key code and the mouse button through their references, and the button
    // then ignores Return, Space and the left press.
    const auto keys = QObject::connect(button, &CImageButton::KeyDown, [](qint16& code, qint16&) { code = 0; });
    const auto mouse = QObject::connect(button, &CImageButton::MouseDown,
                                        [](qint16& b, qint16&, float&, float&) { b = 0; });
    button->setFocus();

    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(characters, std::vector<qint16>{13}); // the character still goes on
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(look(), Look::Focused);
    QTest::keyRelease(button, Qt::Key_Space);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(W / 2, H / 2));
    EXPECT_EQ(look(), Look::Focused);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(W / 2, H / 2));
    EXPECT_EQ(clicks, 1); // the window's own click is relayed all the same

    // Once the handlers are disconnected, a left press shows the pressed look again.
    QObject::disconnect(keys);
    QObject::disconnect(mouse);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(W / 2, H / 2));
    EXPECT_EQ(look(), Look::Pressed);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(W / 2, H / 2));
}

TEST_F(ImageButtonTest, SecondPressOfADoubleClickNeitherPressesNorClicks)
{
    int clicks = 0;
    int downs = 0;
    int ups = 0;
    QObject::connect(button, &CImageButton::Click, [&] { ++clicks; });
    QObject::connect(button, &CImageButton::MouseDown, [&](qint16&, qint16&, float&, float&) { ++downs; });
    QObject::connect(button, &CImageButton::MouseUp, [&](qint16&, qint16&, float&, float&) { ++ups; });
    const QPoint centre(W / 2, H / 2);

    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
    QTest::mouseDClick(button, Qt::LeftButton, {}, centre);
    // The press that makes up the double click leaves the look focused; across both presses
    // MouseDown fires once, MouseUp twice and Click once.
    EXPECT_EQ(look(), Look::Focused);
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 2);
}

TEST_F(ImageButtonTest, EventsCarryTheClassicArguments)
{
    qint16 button_ = -1;
    qint16 shift = -1;
    float x = -1;
    float y = -1;
    QObject::connect(button, &CImageButton::MouseDown, [&](qint16& b, qint16& s, float& px, float& py) {
        button_ = b;
        shift = s;
        x = px;
        y = py;
    });
    QTest::mousePress(button, Qt::MiddleButton, Qt::AltModifier | Qt::ShiftModifier, QPoint(7, 9));
    QTest::mouseRelease(button, Qt::MiddleButton, {}, QPoint(7, 9));
    // MouseDown reports the middle button as 4, Shift with Alt as 5, and the position in pixels as
    // floats.
    EXPECT_EQ(button_, 4);
    EXPECT_EQ(shift, 5);
    EXPECT_FLOAT_EQ(x, 7.0f);
    EXPECT_FLOAT_EQ(y, 9.0f);

    qint16 keyUp = 0;
    QObject::connect(button, &CImageButton::KeyUp, [&](qint16& k, qint16&) { keyUp = k; });
    QTest::keyClick(button, Qt::Key_F2);
    // KeyUp carries F2 as 113.
    EXPECT_EQ(keyUp, 113);
}

// ---------------------------------------------------------------------------
// Properties and saved state

TEST_F(ImageButtonTest, PutsNotifyAndRepaintAsTheirRulesSay)
{
    PaintCounter counter;
    button->installEventFilter(&counter);
    QSignalSpy notices(button, &CImageButton::propertyChanged);
    // Each put raises exactly one propertyChanged carrying its name. Only the rows marked true
    // lead to a paint event, so BackColor, BackStyle and BorderStyle change without a repaint.
    const struct {
        const char* name;
        std::function<void()> put;
        bool repaints;
    } puts[] = {
        {"BackColor", [&] { button->putBackColor(0xFF); }, false},
        {"BackStyle", [&] { button->putBackStyle(0); }, false},
        {"BorderStyle", [&] { button->putBorderStyle(1); }, false},
        {"Enabled", [&] { button->putEnabled(false); }, true},
        {"Font", [&] { button->putFont(ControlFont{QStringLiteral("Arial"), 10}); }, true},
        {"TextColor", [&] { button->putTextColor(0xFF00); }, true},
        {"Caption", [&] { button->putCaption(QStringLiteral("Go")); }, true},
        {"ImageLeft", [&] { button->putImageLeft(0); }, true},
        {"ImageTop", [&] { button->putImageTop(3); }, true},
        {"ButtonPicture", [&] { button->putButtonPicture(ControlPicture(greenPicture(4, 4))); }, true},
    };
    for (const auto& p : puts) {
        notices.clear();
        const int before = counter.paints;
        p.put();
        ASSERT_EQ(notices.size(), 1) << p.name;
        EXPECT_EQ(notices.at(0).at(0).toString(), QString::fromLatin1(p.name));
        EXPECT_EQ(counter.paints > before, p.repaints) << p.name;
    }
    // ImageLeft 0 is accepted, because only values below zero are refused.
    EXPECT_EQ(button->ImageLeft(), 0);
    EXPECT_EQ(button->ImageTop(), 3);
    EXPECT_EQ(button->BorderStyle(), 1);
}

TEST_F(ImageButtonTest, NegativeImageLeftOrImageTopIsIgnoredWithoutNotice)
{
    PaintCounter counter;
    button->installEventFilter(&counter);
    QSignalSpy notices(button, &CImageButton::propertyChanged);
    button->putImageLeft(-1);
    button->putImageTop(-7);
    // The values -1 and -7 are dropped: the default 10 remains, with no notice and no paint.
    EXPECT_EQ(button->ImageLeft(), 10);
    EXPECT_EQ(button->ImageTop(), 10);
    EXPECT_EQ(notices.size(), 0);
    EXPECT_EQ(counter.paints, 0);

    // A saved negative value is loaded unchanged.
    button->readProperties(PropertyBag{{QStringLiteral("ImageLeft"), -5}, {QStringLiteral("ImageTop"), -6}},
                           ControlFont{});
    // Values read from a bag skip the setters' bound, so -5 and -6 are kept and no notice is
    // raised.
    EXPECT_EQ(button->ImageLeft(), -5);
    EXPECT_EQ(button->ImageTop(), -6);
    EXPECT_EQ(notices.size(), 0);
}

TEST(CImageButtonProperties, SavesTheThirteenPropertiesInOrderAndLoadsThemBack)
{
    ControlFont font{QStringLiteral("Arial"), 11};
    font.italic = true;
    // The bag lists all thirteen names in the order that writeProperties produces, so the final
    // equality checks the order as well as the values. Picture, ImageWidth and ImageHeight are
    // only checked through that round trip.
    const PropertyBag saved{
        {QStringLiteral("BackColor"), QVariant::fromValue<OleColor>(0xFFC0C0)},
        {QStringLiteral("Enabled"), false},
        {QStringLiteral("Font"), QVariant::fromValue(font)},
        {QStringLiteral("BackStyle"), 0},
        {QStringLiteral("BorderStyle"), 1},
        {QStringLiteral("TextColor"), QVariant::fromValue<OleColor>(0xFF)},
        {QStringLiteral("Caption"), QStringLiteral("Start")},
        {QStringLiteral("Picture"), QVariant::fromValue(ControlPicture(greenPicture(8, 8)))},
        {QStringLiteral("ImageWidth"), 24},
        {QStringLiteral("ImageHeight"), 20},
        {QStringLiteral("ImageLeft"), 4},
        {QStringLiteral("ImageTop"), 0},
        {QStringLiteral("ButtonPicture"), QVariant::fromValue(ControlPicture(greenPicture(24, 20)))},
    };
    CImageButton button;
    QSignalSpy notices(&button, &CImageButton::propertyChanged);
    button.readProperties(saved, ControlFont{});
    // Loading raises no propertyChanged.
    EXPECT_EQ(notices.size(), 0);
    EXPECT_EQ(button.BackColor(), 0xFFC0C0u);
    EXPECT_FALSE(button.Enabled());
    EXPECT_EQ(button.Font(), font);
    EXPECT_EQ(button.BackStyle(), 0);
    EXPECT_EQ(button.BorderStyle(), 1);
    EXPECT_EQ(button.TextColor(), 0xFFu);
    EXPECT_EQ(button.Caption(), QStringLiteral("Start"));
    EXPECT_EQ(button.ImageLeft(), 4);
    EXPECT_EQ(button.ImageTop(), 0);
    EXPECT_EQ(button.ButtonPicture().size(), QSize(24, 20));

    PropertyBag again;
    button.writeProperties(again);
    // On failure the written names are printed, so a difference in order or membership is visible.
    EXPECT_TRUE(again == saved) << again.names().join(QLatin1Char(',')).toStdString();
}

TEST(CImageButtonProperties, NewButtonSavesOnlyItsEmptyPictureObject)
{
    const ControlFont ambient{QStringLiteral("Tahoma"), 9};
    CImageButton button;
    EXPECT_EQ(button.Caption(), QString()); // created, not yet initialised
    button.initProperties(ambient);
    // initProperties sets the caption to CImageButton, ImageLeft and ImageTop to 10, the ambient
    // font and an empty picture; sizeHint matches the fixture's 107 by 53.
    EXPECT_EQ(button.Caption(), QStringLiteral("CImageButton"));
    EXPECT_EQ(button.ImageLeft(), 10);
    EXPECT_EQ(button.ImageTop(), 10);
    EXPECT_EQ(button.Font(), ambient);
    EXPECT_EQ(button.ButtonPicture().handle(), 0);
    EXPECT_EQ(button.sizeHint(), QSize(107, 53));

    PropertyBag saved;
    button.writeProperties(saved);
    // Only the empty ButtonPicture object is written; every default value is left out.
    EXPECT_EQ(saved.names(), QStringList{QStringLiteral("ButtonPicture")});

    CImageButton loaded;
    loaded.readProperties(saved, ambient);
    // Reading back gives an empty picture object rather than none, and defaults for everything
    // absent from the bag, so a second write gives the same bag.
    EXPECT_FALSE(loaded.ButtonPicture().isNone());
    EXPECT_EQ(loaded.ButtonPicture().handle(), 0);
    EXPECT_EQ(loaded.Caption(), QStringLiteral("CImageButton"));
    EXPECT_EQ(loaded.ImageLeft(), 10);
    PropertyBag again;
    loaded.writeProperties(again);
    EXPECT_TRUE(again == saved);
}
