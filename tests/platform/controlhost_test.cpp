/*
 * Checks the host layer that classic form controls run on: a property bag whose names match
 * without regard to case, font and picture values, control errors, mouse and key codes, blank
 * trimming, and drawing helpers that follow the classic line and text rules. The drawing tests
 * paint on white RGB32 images from paper and read the black pixels back with pixelsOf in row
 * order. Each expected point list is therefore written top row first, left to right. PrintTo lets
 * gtest show a QPoint as "(x, y)" when a comparison fails.
 */
#include "platform/controlhost.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace strevant::platform;

// gtest picks this overload up for QPoint values in failure messages, including those inside the
// QList comparisons of the drawing tests.
void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace {

// Colours are 24-bit RGB with no alpha byte, to match the mask applied in pixelsOf.
const QRgb Paper = 0xFFFFFF;
const QRgb Ink = 0x000000;

QImage paper(int w, int h)
{
    // RGB32 keeps every pixel opaque, so the alpha byte that pixel() returns is always 0xFF and
    // masking it off is enough to compare colours.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    return img;
}

// The pixels of a colour, as a set of points in row order.
QList<QPoint> pixelsOf(const QImage& img, QRgb color)
{
    QList<QPoint> points;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            // pixel() returns 0xFFRRGGBB; the mask drops the alpha, so black ink compares equal to
            // 0x000000.
            if ((img.pixel(x, y) & 0xFFFFFFu) == color) {
                points.append(QPoint(x, y));
            }
        }
    }
    return points;
}

} // namespace

// ---------------------------------------------------------------------------
// Property bag

TEST(PropertyBag, MatchesNamesWithoutCaseAndGivesDefaultsForMissingOnes)
{
    // The stored names are lower case while the lookups below use other spellings; the colour is
    // stored as an int and read back as an unsigned value.
    PropertyBag bag{{QStringLiteral("caption"), QStringLiteral("Readings")},
                    {QStringLiteral("backcolor"), 13280906}};
    EXPECT_TRUE(bag.contains(QStringLiteral("Caption")));
    EXPECT_EQ(bag.read(QStringLiteral("CAPTION"), QString()).toString(), QStringLiteral("Readings"));
    EXPECT_EQ(bag.readColor(QStringLiteral("BackColor"), 0x8000000F), 13280906u);
    // Alignment is absent, so read hands back its default 1 and readLong its default 7 unchanged.
    EXPECT_EQ(bag.read(QStringLiteral("Alignment"), 1).toInt(), 1);
    EXPECT_EQ(bag.readLong(QStringLiteral("Alignment"), 7), 7);
    EXPECT_EQ(bag.readString(QStringLiteral("Missing"), QStringLiteral("CSSPanel")),
              QStringLiteral("CSSPanel"));
}

TEST(PropertyBag, WriteLeavesOutDefaultsRemovesStaleEntriesAndKeepsOrder)
{
    PropertyBag bag;
    bag.write(QStringLiteral("BackColor"), 5u, 0x8000000Fu);
    bag.write(QStringLiteral("Alignment"), 1, 1); // default: left out
    // A null QString differs from the default "CSSPanel", so Caption is stored; Font3D 3 differs
    // from its default 0 and is stored as well.
    bag.write(QStringLiteral("Caption"), QString(), QStringLiteral("CSSPanel"));
    bag.write(QStringLiteral("Font3D"), 3, 0);
    EXPECT_EQ(bag.names(), (QStringList{QStringLiteral("BackColor"), QStringLiteral("Caption"),
                                        QStringLiteral("Font3D")}));

    // Back to the default: the stale entry goes.
    bag.write(QStringLiteral("caption"), QStringLiteral("CSSPanel"), QStringLiteral("CSSPanel"));
    // Writing the default under the lower-case name "caption" finds the stored "Caption" entry and
    // removes it.
    EXPECT_FALSE(bag.contains(QStringLiteral("Caption")));
    // A replaced entry keeps its place; a new one goes last.
    bag.write(QStringLiteral("BackColor"), 6u, 0x8000000Fu);
    bag.write(QStringLiteral("Caption"), QStringLiteral("x"), QStringLiteral("CSSPanel"));
    // BackColor stays first after its value changes to 6, while Caption, removed before, comes
    // back after Font3D.
    EXPECT_EQ(bag.names(), (QStringList{QStringLiteral("BackColor"), QStringLiteral("Font3D"),
                                        QStringLiteral("Caption")}));
    EXPECT_EQ(bag.readColor(QStringLiteral("BackColor"), 0), 6u);
}

TEST(PropertyBag, TypedReadsConvertTheStoredSpellings)
{
    PropertyBag bag{{QStringLiteral("Signed"), -2147483633},
                    {QStringLiteral("Hex"), QStringLiteral("&H8000000F")},
                    {QStringLiteral("Text"), QStringLiteral(" 42 ")},
                    {QStringLiteral("True"), QStringLiteral("True")},
                    {QStringLiteral("Minus1"), -1},
                    {QStringLiteral("Zero"), 0},
                    {QStringLiteral("Number"), 12}};
    // -2147483633 read as an unsigned 32-bit value is 2^32 - 2147483633 = 2147483663, which is
    // 0x8000000F.
    EXPECT_EQ(bag.readColor(QStringLiteral("Signed"), 0), 0x8000000Fu);
    // The "&H" prefix marks hex text; readColor takes it as the unsigned value and readLong as the
    // signed one, so the same bits read as -2147483633 on the next line.
    EXPECT_EQ(bag.readColor(QStringLiteral("Hex"), 0), 0x8000000Fu);
    EXPECT_EQ(bag.readLong(QStringLiteral("Hex"), 0), -2147483633);
    // The spaces around " 42 " do not stop the conversion.
    EXPECT_EQ(bag.readLong(QStringLiteral("Text"), 0), 42);
    EXPECT_TRUE(bag.readBool(QStringLiteral("True"), false));
    // Any nonzero number, here -1, reads as true and 0 reads as false; the text "True" reads as
    // true too.
    EXPECT_TRUE(bag.readBool(QStringLiteral("Minus1"), false));
    EXPECT_FALSE(bag.readBool(QStringLiteral("Zero"), true));
    // A stored number is given back in its decimal spelling.
    EXPECT_EQ(bag.readString(QStringLiteral("Number"), QString()), QStringLiteral("12"));
}

TEST(PropertyBag, ReadsThatDoNotConvertRaiseTypeMismatchOrOverflow)
{
    // Each value cannot be turned into the type its read wants: text that is not a number, 40000
    // for readInteger, a font where a string is wanted, and the number 8 where a font or a picture
    // is wanted.
    PropertyBag bag{{QStringLiteral("Alignment"), QStringLiteral("centre")},
                    {QStringLiteral("BackStyle"), 40000},
                    {QStringLiteral("Caption"), QVariant::fromValue(ControlFont{})},
                    {QStringLiteral("Font"), 8}};
    const struct {
        std::function<void()> read;
        int number;
        const char* source;
    } cases[] = {
        {[&] { bag.readLong(QStringLiteral("Alignment"), 1); }, 13, "Alignment"},
        {[&] { bag.readInteger(QStringLiteral("BackStyle"), 1); }, 6, "BackStyle"},
        {[&] { bag.readString(QStringLiteral("Caption"), QString()); }, 13, "Caption"},
        {[&] { bag.readFont(QStringLiteral("Font"), ControlFont{}); }, 13, "Font"},
        {[&] { bag.readPicture(QStringLiteral("Font"), ControlPicture()); }, 13, "Font"},
    };
    // Each read must throw ControlError, with 13 for a value of the wrong kind and 6 for the
    // out-of-range 40000, and with the property name as its source.
    for (const auto& c : cases) {
        try {
            c.read();
            // Reached only when the read returns without throwing.
            ADD_FAILURE() << "no error for " << c.source;
        } catch (const ControlError& e) {
            EXPECT_EQ(e.number(), c.number) << c.source;
            EXPECT_EQ(e.source(), QString::fromLatin1(c.source));
        }
    }
}

TEST(PropertyBag, EqualityComparesOrderAndValuesNotNameCase)
{
    const PropertyBag a{{QStringLiteral("Caption"), QStringLiteral("x")}, {QStringLiteral("Font3D"), 2}};
    const PropertyBag b{{QStringLiteral("caption"), QStringLiteral("x")}, {QStringLiteral("font3d"), 2}};
    const PropertyBag c{{QStringLiteral("Font3D"), 2}, {QStringLiteral("Caption"), QStringLiteral("x")}};
    // Names match without regard to case, so a equals b; c holds the same pairs in the other order
    // and is not equal.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
}

// ---------------------------------------------------------------------------
// Font and picture values

TEST(ControlFont, ClassicFaceIsDrawnWithArialsMetricsAtTheSamePointSize)
{
    const ControlFont classic; // "MS Sans Serif" 8.25, as the forms hold it
    const QFont font = classic.toQFont();
    // Whatever family toQFont picks must be an installed one.
    EXPECT_TRUE(QFontDatabase::families().contains(font.family()));
    // When Liberation Sans is installed it is chosen for the classic face; otherwise the family
    // the system resolves for a sans-serif hint is used.
    if (QFontDatabase::families().contains(QStringLiteral("Liberation Sans"))) {
        EXPECT_EQ(font.family(), QStringLiteral("Liberation Sans"));
    } else {
        // Without the staged fonts: the system's sans-serif.
        QFont sans(QStringLiteral("sans-serif"));
        sans.setStyleHint(QFont::SansSerif);
        EXPECT_EQ(font.family(), QFontInfo(sans).family());
    }
    // The point size stays 8.25 and is not rounded to whole points.
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 8.25);
    // The classic face is drawn without antialiasing.
    EXPECT_EQ(font.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);

    // An installed face is kept.
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty());
    // hostFontFamily finds an installed family from an upper-cased name and hands back the
    // installed spelling.
    EXPECT_EQ(hostFontFamily(installed.toUpper()), installed);
}

TEST(ControlFont, AttributesCarryOverToTheQFont)
{
    ControlFont f;
    f.name = QStringLiteral("Arial");
    f.size = 12;
    // setBold shows up as the QFont::Bold weight.
    f.setBold(true);
    f.italic = true;
    f.underline = true;
    f.strikethrough = true;
    const QFont q = f.toQFont();
    EXPECT_EQ(q.weight(), QFont::Bold);
    EXPECT_TRUE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_TRUE(q.strikeOut());
    EXPECT_DOUBLE_EQ(q.pointSizeF(), 12.0);

    ControlFont lower = f;
    lower.name = QStringLiteral("arial");
    // Font equality ignores the case of the name but compares the size exactly, so 12.5 differs
    // from 12.
    EXPECT_EQ(lower, f);
    lower.size = 12.5;
    EXPECT_FALSE(lower == f);
}

TEST(ControlPicture, OnlyAnImageHasAHandleAndANaturalSize)
{
    QImage image(24, 18, QImage::Format_ARGB32);
    image.fill(Qt::green);
    const ControlPicture none;
    const ControlPicture empty = ControlPicture::empty();
    // A null QImage gives the same value as ControlPicture::empty().
    const ControlPicture nullImage{QImage()};
    const ControlPicture picture{image};

    // A default-built picture is "none", which is distinct from empty, and both have handle 0;
    // only a picture with pixels gets a nonzero handle and its image size.
    EXPECT_TRUE(none.isNone());
    EXPECT_EQ(none.handle(), 0);
    EXPECT_FALSE(empty.isNone());
    EXPECT_EQ(empty.handle(), 0);
    EXPECT_EQ(nullImage, empty);
    EXPECT_NE(picture.handle(), 0);
    EXPECT_EQ(picture.size(), QSize(24, 18));
    EXPECT_EQ(empty.size(), QSize(0, 0));
    EXPECT_FALSE(none == empty);
    // Equality compares image content, so a deep copy equals the original.
    EXPECT_EQ(picture, ControlPicture{image.copy()});
}

// ---------------------------------------------------------------------------
// Errors and input codes

TEST(ControlError, CarriesNumberSourceAndTheTableDescription)
{
    const QString source = controlErrorSource(QStringLiteral("Kivaro"), QStringLiteral("CImageButton"),
                                              QStringLiteral("ImageLeft"));
    // The three parts are joined as "library.class:member".
    EXPECT_EQ(source, QStringLiteral("Kivaro.CImageButton:ImageLeft"));
    try {
        // The error is thrown as ControlError and caught through its VbException base; number 380
        // takes its description from the error table.
        throw ControlError(vberr::InvalidPropertyValue, source);
    } catch (const VbException& e) {
        EXPECT_EQ(e.error().number, 380);
        EXPECT_EQ(e.error().description, QStringLiteral("Invalid property value"));
        // When caught by its base, the object still has its ControlError type and its source.
        const auto* control = dynamic_cast<const ControlError*>(&e);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->source(), source);
    }
    // A description passed to the constructor replaces the table text.
    const ControlError own(380, source, QStringLiteral("Negative values are not allowed"));
    EXPECT_EQ(own.description(), QStringLiteral("Negative values are not allowed"));
}

TEST(InputCodes, FollowTheClassicEventArguments)
{
    // The left, right and middle buttons map to 1, 2 and 4, and combined buttons add up, so left
    // plus right is 3.
    EXPECT_EQ(mouseButtonCode(Qt::LeftButton), 1);
    EXPECT_EQ(mouseButtonCode(Qt::RightButton), 2);
    EXPECT_EQ(mouseButtonCode(Qt::MiddleButton), 4);
    EXPECT_EQ(mouseButtonCode(Qt::LeftButton | Qt::RightButton), 3);
    EXPECT_EQ(mouseButtonCode(Qt::NoButton), 0);
    EXPECT_EQ(shiftCode(Qt::ShiftModifier), 1);
    // Shift, Control and Alt map to 1, 2 and 4, so Control with Alt gives 2 + 4 = 6; the keypad
    // flag adds nothing.
    EXPECT_EQ(shiftCode(Qt::ControlModifier | Qt::AltModifier), 6);
    EXPECT_EQ(shiftCode(Qt::KeypadModifier), 0);

    // Letters and digits give the code of their upper-case character (A 65, Z 90, 5 53), and F1 to
    // F12 run from 112 to 123. Return and Enter both give 13, and an unknown key gives 0.
    const struct {
        int key;
        qint16 code;
    } keys[] = {{Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Space, 32}, {Qt::Key_A, 65},
                {Qt::Key_Z, 90},      {Qt::Key_5, 53},     {Qt::Key_F1, 112},   {Qt::Key_F12, 123},
                {Qt::Key_Escape, 27}, {Qt::Key_Left, 37},  {Qt::Key_Delete, 46}, {Qt::Key_Shift, 16},
                {Qt::Key_Comma, 188}, {Qt::Key_unknown, 0}};
    for (const auto& k : keys) {
        EXPECT_EQ(virtualKeyCode(k.key), k.code) << k.key;
    }
    // keyAsciiCode gives the code of the typed character, and 0 for an empty string.
    EXPECT_EQ(keyAsciiCode(QStringLiteral("a")), 97);
    EXPECT_EQ(keyAsciiCode(QStringLiteral("\r")), 13);
    EXPECT_EQ(keyAsciiCode(QString()), 0);
}

TEST(TrimBlanks, RemovesOnlySpacesAtBothEnds)
{
    // Only the space character is trimmed: an all-space string becomes empty, and a leading tab
    // stays.
    EXPECT_EQ(trimBlanks(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(trimBlanks(QStringLiteral("   ")), QString());
    EXPECT_EQ(trimBlanks(QStringLiteral("\ta ")), QStringLiteral("\ta"));
}

// ---------------------------------------------------------------------------
// Drawing

TEST(GdiLine, LeavesOutTheEndPixelInEveryDirection)
{
    // The start pixel is drawn and the end pixel is not, whichever way the line runs, so reversing
    // 1..5 lights 2..5. The line (0,0)-(4,2) steps through (1,0), (2,1) and (3,1), and a
    // zero-length line lights nothing.
    const struct {
        QLine line;
        QList<QPoint> pixels; // row order
    } cases[] = {
        {QLine(1, 2, 5, 2), {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {QLine(5, 2, 1, 2), {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {QLine(3, 1, 3, 4), {{3, 1}, {3, 2}, {3, 3}}},
        {QLine(3, 4, 3, 1), {{3, 2}, {3, 3}, {3, 4}}},
        {QLine(0, 0, 3, 3), {{0, 0}, {1, 1}, {2, 2}}},
        {QLine(0, 0, 4, 2), {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {QLine(2, 2, 2, 2), {}},
    };
    for (const auto& c : cases) {
        QImage img = paper(8, 8);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, true); // the helper turns it off
            p.setPen(QPen(QColor(0, 0, 0), 3));            // and draws one pixel wide
            gdiLine(p, c.line.x1(), c.line.y1(), c.line.x2(), c.line.y2());
            EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing)); // painter state kept
        }
        // On failure, the message names the line's endpoints.
        EXPECT_EQ(pixelsOf(img, Ink), c.pixels) << c.line.x1() << "," << c.line.y1() << " - "
                                                << c.line.x2() << "," << c.line.y2();
    }
}

TEST(GdiLine, RunsToTheFarEdgeOfATranslatedSurface)
{
    // The image is 10 wide and 6 high, so x = 9 is its last column.
    QImage img = paper(10, 6);
    {
        QPainter p(&img);
        // Translating by (1,1) moves logical (0,0) to device (1,1).
        p.translate(1, 1);
        p.setPen(QColor(0, 0, 0));
        gdiLine(p, 0, 0, 9, 0); // reaches x = 9 after the shift
        gdiPoint(p, 0, 3);
    }
    const QList<QPoint> ink = pixelsOf(img, Ink);
    // The line lights logical x 0 to 8, with the end at 9 left out, which is device x 1 to 9 in
    // row 1. The point adds (1,4), so there are 9 + 1 = 10 pixels, and the ninth is (9,1).
    ASSERT_EQ(ink.size(), 10);
    EXPECT_EQ(ink.first(), QPoint(1, 1));
    EXPECT_EQ(ink[8], QPoint(9, 1));
    EXPECT_EQ(ink.last(), QPoint(1, 4));
}

TEST(GdiText, DrawsWithTheTopLeftCornerAtThePointAndNoBackground)
{
    QFont font = ControlFont{}.toQFont();
    QImage img = paper(120, 40);
    img.setPixelColor(11, 5, QColor(0, 255, 0)); // inside the text box, above the glyphs
    {
        QPainter p(&img);
        p.setFont(font);
        // With an opaque red background set, any background fill would show up as red pixels.
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(QColor(255, 0, 0));
        p.setPen(QColor(0, 0, 0));
        gdiText(p, 10, 5, QStringLiteral("Hxg"));
    }
    const QFontMetrics fm(font, &img);
    const QList<QPoint> ink = pixelsOf(img, Ink);
    ASSERT_FALSE(ink.isEmpty());
    // The start values lie beyond any pixel of the 120 by 40 image, so the first ink pixel
    // replaces them.
    int top = 1000;
    int bottom = -1;
    int left = 1000;
    for (const QPoint& pt : ink) {
        top = std::min(top, pt.y());
        bottom = std::max(bottom, pt.y());
        left = std::min(left, pt.x());
    }
    // "H" starts at the ascent's cap height below the top; "g" stays inside
    // the line height.
    EXPECT_GE(top, 5);
    // The ink must stay inside the rows from y 5 up to 5 + gdiTextHeight.
    EXPECT_LT(bottom, 5 + gdiTextHeight(fm));
    EXPECT_GE(left, 10);
    // The first ink column may sit up to two pixels to the right of x 10.
    EXPECT_LE(left, 12);
    // There is no red pixel and the green one is untouched, so gdiText left the background
    // unpainted even in opaque mode.
    EXPECT_TRUE(pixelsOf(img, 0xFF0000).isEmpty());
    EXPECT_EQ(img.pixelColor(11, 5), QColor(0, 255, 0));
    // gdiTextWidth agrees with QFontMetrics::horizontalAdvance for the same text.
    EXPECT_EQ(gdiTextWidth(fm, QStringLiteral("Hxg")), fm.horizontalAdvance(QStringLiteral("Hxg")));
}
