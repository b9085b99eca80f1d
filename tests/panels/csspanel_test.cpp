/*
 * Tests CSSPanel's painting, its property notices, its saving and loading of properties, and its
 * translation of mouse and key input into signals. The paint tests use the PanelPaint fixture,
 * which sets a fixed size, font and colours. Each case snapshots the panel and finds each drawn
 * layer by its exact colour with the paintcheck helpers. Expected caption positions come from
 * origin(), which places the caption as each alignment should, and from reference(), which gives
 * the caption's ink box. The property tests round-trip values through PropertyBag, and the event
 * tests count signal emissions with QSignalSpy.
 */
#include "panels/csspanel.h"

#include "paintcheck.h"

#include <QEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using kivaro::CSSPanel;
using namespace kivaro::test;
using namespace strevant::platform;

namespace {

// White and Grey are the bevel, 3D-copy and disabled colours the tests expect; Back and Fore are
// put on the panel, so every layer of a snapshot can be told apart by its colour.
const QColor White(255, 255, 255);
const QColor Grey(128, 128, 128);
const QColor Back(10, 20, 200);
const QColor Fore(255, 0, 0);

// Counts paint events sent to a watched widget. The widget still handles them because the filter
// never consumes them.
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

// Every paint test starts from initialised properties with a default ControlFont, a 140 by 40 size
// and the Back and Fore colours.
class PanelPaint : public ::testing::Test {
protected:
    static constexpr int W = 140;
    static constexpr int H = 40;

    void SetUp() override
    {
        panel.initProperties(ControlFont{});
        panel.resize(W, H);
        panel.putBackColor(fromQColor(Back));
        panel.putForeColor(fromQColor(Fore));
    }

    // Top-left corner of the caption as placed for an alignment.
    QPoint origin(const QString& caption) const
    {
        const QFontMetrics fm(panel.font());
        const int tw = fm.horizontalAdvance(caption);
        const int th = fm.height();
        // The caption is centred in the height inside the one-pixel frame. With a text height of
        // 16, the spare height is 40 - 16 - 2 = 22, half of that is 11, and adding 1 gives y = 12.
        const int y = halfDown(H - th - 2) + 1;
        switch (panel.Alignment()) {
        case 0: return {3, y};
        // Centred: with a text width of 60, 140 - 60 - 4 = 76, half is 38, and adding 1 gives x =
        // 39.
        case 1: return {halfDown(W - tw - 4) + 1, y};
        // Right: x = W - tw - 5, so a 60-pixel caption starts at 75 and its advance ends 5 pixels
        // before the right edge.
        case 2: return {W - tw - 6 + 1, y};
        // Any alignment outside 0 to 2 puts the caption at the frame's inner corner, as the cases
        // with 3 and -1 check.
        default: return {1, 1};
        }
    }

    // Ink rectangle of the caption relative to its placement point, so adding origin() gives where
    // the ink should appear in a snapshot.
    QRect reference(const QString& caption) const { return referenceInk(panel.font(), caption); }

    CSSPanel panel;
};

} // namespace

TEST_F(PanelPaint, BevelLinesRunTopAndLeftToTheFarEdgeAndStartBottomAndRightAtTheCorner)
{
    const struct {
        qint32 bevel;
        QColor topLeft;     // top and left lines
        QColor bottomRight; // bottom and right lines
    } cases[] = {{1, Grey, White}, {2, White, Grey}, {0, Back, Back}, {5, Back, Back}};
    // (W-1, 0) and (0, H-1) are expected in the top-left colour, so the top and left lines take
    // those two corners, and the bottom and right lines start one pixel in.
    const QPoint topLeftPixels[] = {{0, 0}, {W - 1, 0}, {0, H - 1}, {W / 2, 0}, {0, H / 2}};
    const QPoint bottomRightPixels[] = {{W - 1, H - 1}, {W / 2, H - 1}, {W - 1, H / 2}, {1, H - 1}, {W - 1, 1}};

    // With no caption, only the bevel and background are drawn.
    panel.putCaption(QString());
    for (const auto& c : cases) {
        panel.putBevelOuter(c.bevel);
        const QImage img = snapshot(panel);
        for (const QPoint& p : topLeftPixels) {
            EXPECT_EQ(colorAt(img, p.x(), p.y()), c.topLeft) << "bevel " << c.bevel << " at " << p.x() << "," << p.y();
        }
        for (const QPoint& p : bottomRightPixels) {
            EXPECT_EQ(colorAt(img, p.x(), p.y()), c.bottomRight) << "bevel " << c.bevel << " at " << p.x() << "," << p.y();
        }
        // The bevel is one pixel wide: inside it every pixel is background, whatever the bevel
        // value.
        EXPECT_TRUE(allOf(img, Back, QRect(1, 1, W - 2, H - 2))) << "bevel " << c.bevel;
    }
}

// Alignments 3 and -1 fall back to the fixed corner. Leading and trailing blanks count in the
// measured width, so they shift where the visible ink lands.
TEST_F(PanelPaint, CaptionIsPlacedByAlignmentAndMeasuredWithItsBlanks)
{
    const struct {
        qint32 alignment;
        QString caption;
    } cases[] = {
        {0, QStringLiteral("Readings")},  {1, QStringLiteral("Readings")},
        {2, QStringLiteral("Readings")},  {3, QStringLiteral("Readings")},
        {-1, QStringLiteral("Readings")}, {1, QStringLiteral("  Step 2   ")},
        {2, QStringLiteral("Step 2   ")},
    };
    for (const auto& c : cases) {
        panel.putAlignment(c.alignment);
        panel.putCaption(c.caption);
        const QImage img = snapshot(panel);
        const QPoint at = origin(c.caption);
        // Only the top-left corner is compared, because the ink box's size depends on the font's
        // rendering, not on placement.
        EXPECT_EQ(inkBox(img, Fore).topLeft(), reference(c.caption).topLeft() + at)
            << "alignment " << c.alignment << " caption '" << c.caption.toStdString() << "'";
    }

    // Left: 3 pixels from the edge; right: whole-pixel text ends 5 before it.
    panel.putAlignment(0);
    EXPECT_EQ(origin(QStringLiteral("x")).x(), 3);
    panel.putAlignment(2);
    const int tw = QFontMetrics(panel.font()).horizontalAdvance(QStringLiteral("Readings"));
    EXPECT_EQ(origin(QStringLiteral("Readings")).x() + tw, W - 5);
}

// Font3D 1 adds a white copy one pixel up-left and 2 adds one down-right, 3 adds both, and 4 or -1
// draw no caption at all.
TEST_F(PanelPaint, Font3DDrawsWhiteCopiesUnderTheCaptionAndRestoresTheForeground)
{
    const struct {
        qint32 font3D;
        bool upLeft;
        bool downRight;
        bool caption;
    } cases[] = {{0, false, false, true}, {1, true, false, true}, {2, false, true, true},
                 {3, true, true, true},   {4, false, false, false}, {-1, false, false, false}};
    const QString caption = QStringLiteral("Readings");
    // With no bevel, the bevel's white line cannot enter the white ink box.
    panel.putBevelOuter(0);
    panel.putCaption(caption);
    const QPoint at = origin(caption);
    const QRect ref = reference(caption).translated(at);

    for (const auto& c : cases) {
        panel.putFont3D(c.font3D);
        const QImage img = snapshot(panel);
        const QRect red = inkBox(img, Fore);
        const QRect white = inkBox(img, White);
        if (!c.caption) {
            EXPECT_TRUE(red.isNull()) << c.font3D;
            EXPECT_TRUE(white.isNull()) << c.font3D;
            continue;
        }
        // The red caption stays at its normal place for every Font3D that draws it.
        EXPECT_EQ(red.topLeft(), ref.topLeft()) << c.font3D;
        if (!c.upLeft && !c.downRight) {
            EXPECT_TRUE(white.isNull()) << c.font3D;
        }
        if (c.upLeft) {
            EXPECT_EQ(white.topLeft(), red.topLeft() - QPoint(1, 1)) << c.font3D;
        }
        if (c.downRight) {
            EXPECT_EQ(white.bottomRight(), red.bottomRight() + QPoint(1, 1)) << c.font3D;
        }
        // Drawing the white copies must leave the stored ForeColor unchanged.
        EXPECT_EQ(panel.ForeColor(), fromQColor(Fore)) << c.font3D;
    }
}

// When the panel is disabled, the caption is drawn grey at its normal place with a white copy
// up-left, even for Font3D 0, 2 and 4.
TEST_F(PanelPaint, DisabledPanelEmbossesTheCaptionWhateverFont3DSays)
{
    const QString caption = QStringLiteral("Readings");
    panel.putBevelOuter(0);
    panel.putCaption(caption);
    panel.putEnabled(false);
    const QRect ref = reference(caption).translated(origin(caption));
    // Font3D 4, which hides the caption when enabled, still shows the embossed caption here.
    for (const qint32 font3D : {0, 2, 4}) {
        panel.putFont3D(font3D);
        const QImage img = snapshot(panel);
        const QRect grey = inkBox(img, Grey);
        EXPECT_TRUE(inkBox(img, Fore).isNull()) << font3D;
        EXPECT_EQ(grey.topLeft(), ref.topLeft()) << font3D;
        EXPECT_EQ(inkBox(img, White).topLeft(), grey.topLeft() - QPoint(1, 1)) << font3D;
        EXPECT_EQ(panel.ForeColor(), fromQColor(Fore));
    }
}

// An all-blank or empty caption draws no ink, even with Font3D 3. The text is stored as given, not
// trimmed.
TEST_F(PanelPaint, BlankCaptionDrawsNothingButIsKept)
{
    for (const QString& caption : {QStringLiteral("   "), QString()}) {
        panel.putCaption(caption);
        panel.putFont3D(3);
        const QImage img = snapshot(panel);
        EXPECT_TRUE(allOf(img, Back, QRect(1, 1, W - 2, H - 2)));
        // The corner pixel is grey because the fixture keeps the default bevel.
        EXPECT_EQ(colorAt(img, 0, 0), Grey); // the bevel still shows
        EXPECT_EQ(panel.Caption(), caption);
    }
}

TEST(CSSPanel, EveryPutNotifiesAndRepaintsBeforeReturning)
{
    CSSPanel panel;
    panel.resize(100, 30);
    panel.show();
    // The filter is installed only after the panel is exposed, so the first paint on showing is
    // not counted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    PaintCounter counter;
    panel.installEventFilter(&counter);
    QSignalSpy notices(&panel, &CSSPanel::propertyChanged);

    const struct {
        const char* name;
        std::function<void()> put;
    } puts[] = {
        {"BackColor", [&] { panel.putBackColor(0xFF); }},
        {"ForeColor", [&] { panel.putForeColor(0xFF00); }},
        {"Enabled", [&] { panel.putEnabled(false); }},
        {"Font", [&] { panel.putFont(ControlFont{QStringLiteral("Arial"), 12}); }},
        {"Alignment", [&] { panel.putAlignment(7); }},
        {"BevelOuter", [&] { panel.putBevelOuter(-3); }},
        {"Font3D", [&] { panel.putFont3D(9); }},
        {"Caption", [&] { panel.putCaption(QStringLiteral("x")); }},
    };
    for (const auto& p : puts) {
        notices.clear();
        const int before = counter.paints;
        // No events are processed between put() and the check, so the paint must happen inside the
        // call itself. Each put must also send exactly one notice carrying the property's name.
        p.put();
        ASSERT_EQ(notices.size(), 1) << p.name;
        EXPECT_EQ(notices.at(0).at(0).toString(), QString::fromLatin1(p.name));
        EXPECT_GT(counter.paints, before) << p.name;
    }
    // Values outside the tables are kept as given.
    EXPECT_EQ(panel.Alignment(), 7);
    EXPECT_EQ(panel.BevelOuter(), -3);
    EXPECT_EQ(panel.Font3D(), 9);
    EXPECT_FALSE(panel.Enabled());

    const int before = counter.paints;
    panel.Refresh();
    EXPECT_GT(counter.paints, before);
}

// ---------------------------------------------------------------------------
// Saved state

TEST(CSSPanelProperties, NewPanelHasTheDefaultsAndSavesNothing)
{
    // The caption default exists before initProperties. initProperties then takes the font from
    // the ambient font and sets the other defaults.
    const ControlFont ambient{QStringLiteral("Tahoma"), 9};
    CSSPanel panel;
    EXPECT_EQ(panel.Caption(), QStringLiteral("CSSPanel"));
    panel.initProperties(ambient);
    EXPECT_EQ(panel.Font(), ambient);
    EXPECT_EQ(panel.Alignment(), 1);
    EXPECT_EQ(panel.BevelOuter(), 1);
    EXPECT_EQ(panel.Font3D(), 0);
    EXPECT_EQ(panel.BackColor(), 0x8000000Fu);
    EXPECT_EQ(panel.ForeColor(), 0x80000012u);
    EXPECT_TRUE(panel.Enabled());

    PropertyBag bag;
    panel.writeProperties(bag);
    // Every value equals its default, so nothing is written; any name that is written shows up in
    // the failure message.
    EXPECT_TRUE(bag.isEmpty()) << bag.names().join(QLatin1Char(',')).toStdString();
}

// An empty caption differs from the "CSSPanel" default, so it is written. Reading it back with a
// "?" fallback proves a stored empty string, not a missing entry.
TEST(CSSPanelProperties, HostWithAnEmptyCaptionSavesCaptionExplicitly)
{
    const ControlFont ambient;
    CSSPanel placed;
    placed.initProperties(ambient);
    placed.putBackColor(0xFFC0C0);
    placed.putCaption(QString());

    PropertyBag form;
    placed.writeProperties(form);
    EXPECT_EQ(form.names(), (QStringList{QStringLiteral("BackColor"), QStringLiteral("Caption")}));
    ASSERT_TRUE(form.contains(QStringLiteral("Caption")));
    EXPECT_EQ(form.read(QStringLiteral("Caption"), QStringLiteral("?")).toString(), QString());

    CSSPanel loaded;
    loaded.readProperties(form, ambient);
    EXPECT_EQ(loaded.Caption(), QString());
    EXPECT_EQ(loaded.BackColor(), 0xFFC0C0u);
}

TEST(CSSPanelProperties, FormHoldingOnlyCaptionLoadsTheDefaults)
{
    const ControlFont ambient{QStringLiteral("Verdana"), 10};
    CSSPanel panel;
    panel.putAlignment(0);
    panel.putBevelOuter(2);
    panel.putFont3D(3);
    panel.putEnabled(false);
    panel.putBackColor(1);
    panel.putForeColor(2);
    QSignalSpy notices(&panel, &CSSPanel::propertyChanged);

    // The lower-case key is still read as Caption. Every property missing from the bag returns to
    // its default, overwriting the earlier puts, and no propertyChanged notice is sent while
    // loading.
    panel.readProperties(PropertyBag{{QStringLiteral("caption"), QStringLiteral("12 records")}}, ambient);
    EXPECT_EQ(panel.Caption(), QStringLiteral("12 records"));
    EXPECT_EQ(panel.BackColor(), 0x8000000Fu);
    EXPECT_EQ(panel.ForeColor(), 0x80000012u);
    EXPECT_TRUE(panel.Enabled());
    EXPECT_EQ(panel.Font(), ambient);
    EXPECT_EQ(panel.Alignment(), 1);
    EXPECT_EQ(panel.BevelOuter(), 1);
    EXPECT_EQ(panel.Font3D(), 0);
    EXPECT_EQ(notices.size(), 0);
}

TEST(CSSPanelProperties, SavesTheEightPropertiesInOrderAndLoadsThemBack)
{
    const ControlFont ambient;
    ControlFont font{QStringLiteral("MS Sans Serif"), 12};
    font.setBold(true);

    CSSPanel panel;
    panel.initProperties(ambient);
    panel.putCaption(QStringLiteral("Cursor"));
    panel.putFont3D(2);
    panel.putBevelOuter(2);
    panel.putAlignment(0);
    panel.putFont(font);
    panel.putEnabled(false);
    panel.putForeColor(0xFFFFFF);
    panel.putBackColor(13280906);

    PropertyBag saved;
    panel.writeProperties(saved);
    // Properties are written in this fixed order, whatever order the puts came in.
    EXPECT_EQ(saved.names(),
              (QStringList{QStringLiteral("BackColor"), QStringLiteral("ForeColor"), QStringLiteral("Enabled"),
                           QStringLiteral("Font"), QStringLiteral("Alignment"), QStringLiteral("BevelOuter"),
                           QStringLiteral("Font3D"), QStringLiteral("Caption")}));

    CSSPanel loaded;
    loaded.readProperties(saved, ambient);
    EXPECT_EQ(loaded.BackColor(), 13280906u);
    EXPECT_EQ(loaded.ForeColor(), 0xFFFFFFu);
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_EQ(loaded.Font(), font);
    // The loaded font must also reach the widget's QFont, not just the stored ControlFont.
    EXPECT_EQ(loaded.font().pointSizeF(), 12.0);
    EXPECT_TRUE(loaded.font().bold());
    EXPECT_EQ(loaded.Alignment(), 0);
    EXPECT_EQ(loaded.BevelOuter(), 2);
    EXPECT_EQ(loaded.Font3D(), 2);
    EXPECT_EQ(loaded.Caption(), QStringLiteral("Cursor"));

    PropertyBag again;
    loaded.writeProperties(again);
    // Writing the loaded panel again yields an identical bag, so a load followed by a save changes
    // nothing.
    EXPECT_TRUE(again == saved);
}

// Properties load in order. The text given for Alignment raises ControlError, so BackColor has
// already taken effect while Caption keeps its constructor value.
TEST(CSSPanelProperties, ValueOfTheWrongTypeStopsTheLoadAfterTheEarlierProperties)
{
    CSSPanel panel;
    const PropertyBag form{{QStringLiteral("BackColor"), 255},
                           {QStringLiteral("Alignment"), QStringLiteral("centre")},
                           {QStringLiteral("Caption"), QStringLiteral("never read")}};
    try {
        panel.readProperties(form, ControlFont{});
        FAIL() << "no error";
    } catch (const ControlError& e) {
        EXPECT_EQ(e.number(), 13);
        EXPECT_EQ(e.source(), QStringLiteral("Kivaro.CSSPanel:ReadProperties"));
    }
    EXPECT_EQ(panel.BackColor(), 255u);
    EXPECT_EQ(panel.Caption(), QStringLiteral("CSSPanel"));
}

// ---------------------------------------------------------------------------
// Events

TEST(CSSPanelEvents, PassMouseAndKeyInputOnInTheClassicCodes)
{
    CSSPanel panel;
    panel.resize(100, 30);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy down(&panel, &CSSPanel::MouseDown);
    QSignalSpy up(&panel, &CSSPanel::MouseUp);
    QSignalSpy clicks(&panel, &CSSPanel::Click);
    QSignalSpy doubles(&panel, &CSSPanel::DblClick);
    QSignalSpy keyDown(&panel, &CSSPanel::KeyDown);
    QSignalSpy keyPress(&panel, &CSSPanel::KeyPress);
    QSignalSpy keyUp(&panel, &CSSPanel::KeyUp);

    QTest::mousePress(&panel, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(5, 6));
    QTest::mouseRelease(&panel, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(5, 6));
    ASSERT_EQ(down.size(), 1);
    // The right button is reported as 2 and Shift together with Ctrl as 3. The position follows as
    // floats.
    EXPECT_EQ(down.at(0).at(0).value<qint16>(), 2);
    EXPECT_EQ(down.at(0).at(1).value<qint16>(), 3);
    EXPECT_FLOAT_EQ(down.at(0).at(2).toFloat(), 5.0f);
    EXPECT_FLOAT_EQ(down.at(0).at(3).toFloat(), 6.0f);
    // Releasing the right button gives no Click.
    EXPECT_EQ(clicks.size(), 0);

    // A double click: press, release, double-click press, release.
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseDClick(&panel, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(10, 10));
    // The double-click press sends no MouseDown, so there are two downs (right, then the first
    // left press) and three ups. Only the first left release sends Click, and the double click
    // sends one DblClick.
    EXPECT_EQ(down.size(), 2);
    EXPECT_EQ(up.size(), 3);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(doubles.size(), 1);

    QTest::keyClick(&panel, Qt::Key_A);
    ASSERT_EQ(keyDown.size(), 1);
    EXPECT_EQ(keyDown.at(0).at(0).value<qint16>(), 65);
    ASSERT_EQ(keyPress.size(), 1);
    // KeyDown and KeyUp carry the key code 65, and KeyPress carries the character typed, 97 for a
    // lower-case a with no Shift held.
    EXPECT_EQ(keyPress.at(0).at(0).value<qint16>(), 97);
    ASSERT_EQ(keyUp.size(), 1);
    EXPECT_EQ(keyUp.at(0).at(0).value<qint16>(), 65);
}
