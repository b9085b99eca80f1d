/*
 * Exercises the OrvaneBut skinned button through its property bag, its setters, its layout
 * rectangles, the pixels it paints and the host input calls that drive it. Most tests use the But
 * fixture. Its SetUp sizes one button to 188 x 35 and delivers the resize event itself. Its
 * pointerOver installs cursor and window probes that later hover and overTick calls read, and
 * TearDown resets those probes. Recorder turns the button's signals into an ordered list of names,
 * so the input tests can compare whole event sequences. Tests that need other sizes, sites or
 * parents build their own buttons.
 */
#include "menuskin/menuhandles.h"
#include "menuskin/orvanebut.h"
#include "menuskin/pictureimages.h"

#include "platform/prompts.h"
#include "skincheck.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velloran;
using namespace velloran::test;
using strevant::platform::ControlError;
using strevant::platform::HostProbe;
using strevant::platform::PropertyBag;
using strevant::platform::resolveOleColor;
using strevant::platform::ScriptedPrompts;

namespace {

// A 16 x 16 picture: dark in the left half, light in the right half.
ControlPicture twoTonePicture()
{
    // Format_RGB32 stores no alpha, so every pixel is opaque; the dark half covers x 0 to 7 and
    // the light half x 8 to 15, which the hover test relies on.
    QImage img(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // qRgb takes red, green, blue, so the dark half reads back as 0x802010 in the
            // blue-green-red order the tests compare against.
            img.setPixel(x, y, x < 8 ? qRgb(0x10, 0x20, 0x80) : qRgb(0xF0, 0xF0, 0xF0));
        }
    }
    return ControlPicture(img);
}

// Records the button's events in order.
struct Recorder {
    explicit Recorder(OrvaneBut& b)
    {
        // add builds one slot for each parameterless signal; the name is a string literal, so the
        // captured pointer stays valid for the recorder's life.
        const auto add = [this](const char* name) { return [this, name] { events << QString::fromLatin1(name); }; };
        QObject::connect(&b, &OrvaneBut::Click, add("Click"));
        QObject::connect(&b, &OrvaneBut::DblClick, add("DblClick"));
        QObject::connect(&b, &OrvaneBut::MouseEnter, add("MouseEnter"));
        QObject::connect(&b, &OrvaneBut::MouseExit, add("MouseExit"));
        QObject::connect(&b, &OrvaneBut::DropDownClick, add("DropDownClick"));
        // Signals with reference parameters need their own lambdas; their arguments are ignored
        // except on MouseUp.
        QObject::connect(&b, &OrvaneBut::MouseDown, [this](qint16&, qint16&, float&, float&) { events << "MouseDown"; });
        QObject::connect(&b, &OrvaneBut::MouseUp, [this](qint16& bt, qint16& s, float& x, float& y) {
            events << "MouseUp";
            // Keeps the last MouseUp arguments as text, for example "1 1 1 1" after a Space key
            // release, because %g prints whole floats without decimals.
            lastUp = QString::asprintf("%d %d %g %g", bt, s, double(x), double(y));
        });
        QObject::connect(&b, &OrvaneBut::MouseMove, [this](qint16&, qint16&, float&, float&) { events << "MouseMove"; });
        QObject::connect(&b, &OrvaneBut::KeyDown, [this](qint16&, qint16&) { events << "KeyDown"; });
        QObject::connect(&b, &OrvaneBut::KeyPress, [this](qint16&) { events << "KeyPress"; });
        QObject::connect(&b, &OrvaneBut::KeyUp, [this](qint16&, qint16&) { events << "KeyUp"; });
    }
    // Event names in arrival order; several tests drop MouseMove before comparing.
    QStringList events;
    QString lastUp;
};

struct But : ::testing::Test {
    void SetUp() override
    {
        HostProbe::setPausesEnabled(false);
        // initProperties gives the new-instance defaults that the expectations below assume, such
        // as a caption area of 80 percent.
        b.initProperties();
        b.resize(188, 35);
        // A hidden widget's resize only marks a resize as pending, so the event is sent by hand to
        // make the button lay itself out now.
        QResizeEvent e(b.size(), b.size());
        QCoreApplication::sendEvent(&b, &e);
    }
    // The probes hold lambdas that capture this fixture, so they are cleared before the fixture is
    // destroyed.
    void TearDown() override { HostProbe::reset(); }
    void sized(int w, int h)
    {
        b.resize(w, h);
        QResizeEvent e(b.size(), b.size());
        QCoreApplication::sendEvent(&b, &e);
    }
    void pointerOver(bool over)
    {
        // Inside is (5, 5) in button coordinates and outside is (-50, -50); the window probe
        // always answers with the button, so only the cursor position decides.
        HostProbe::setCursorProbe([this, over] { return b.mapToGlobal(over ? QPoint(5, 5) : QPoint(-50, -50)); });
        HostProbe::setWindowProbe([this](const QPoint&) -> QObject* { return &b; });
    }
    OrvaneBut b;
};

} // namespace

// ---------------------------------------------------------------------------
// Properties and persistence

TEST_F(But, NewInstanceAndEmptyBagGiveTheDefaults)
{
    PropertyBag bag;
    // An untouched instance writes only Font, so every other property still at its default stays
    // out of the bag.
    b.writeProperties(bag);
    EXPECT_EQ(bag.names(), QStringList{QStringLiteral("Font")});
    EXPECT_EQ(b.EdgeColor(), 0x8000000Du); // a reference until set
    // The picture reads as not None yet holds no image.
    EXPECT_TRUE(b.ButtonPicture().isNone() == false && !b.ButtonPicture().hasImage());

    // A second button with a site shows that initProperties takes the caption from the ambient
    // display name and the font from the ambient font.
    OrvaneBut named;
    strevant::platform::ControlSite site;
    site.ambient.displayName = QStringLiteral("OrvaneBut1");
    site.ambient.font.name = QStringLiteral("Arial");
    named.setSite(site);
    named.initProperties();
    EXPECT_EQ(named.Caption(), QStringLiteral("OrvaneBut1"));
    EXPECT_EQ(named.Font().name, QStringLiteral("Arial"));

    // Reading an empty bag gives each property its stored default: the caption becomes empty
    // rather than the display name, while the font stays the ambient one.
    named.readProperties(PropertyBag{});
    EXPECT_EQ(named.Caption(), QString());
    EXPECT_FALSE(named.ButtonPicture().hasImage());
    EXPECT_EQ(named.Font().name, QStringLiteral("Arial"));
    EXPECT_EQ(named.CaptionAreaPercent(), 80);
    EXPECT_EQ(named.Up_DownWidht(), 12);
    EXPECT_EQ(named.color(ButColor::DisabledForeColor), 0x80000011u);
}

TEST_F(But, SavedPropertiesRoundTripUnderTheirOwnSpelling)
{
    // The & in the caption marks x as its access key, which is checked after the round trip.
    b.putCaption(QStringLiteral("E&xit"));
    b.putColor(ButColor::OverColorEnd, 0x123456);
    b.putFlag(ButSwitch::ShowFocusRect, true);
    b.putFoucsRectOffSet(3);
    b.putCaptionAreaPercent(50);
    b.putCaptionLayout(sbTopLeft);
    b.putButtonPicture(twoTonePicture());
    PropertyBag saved;
    b.writeProperties(saved);
    // The bag uses the property's own spelling FoucsRectOffSet, so reading and writing must both
    // use that key.
    EXPECT_TRUE(saved.contains(QStringLiteral("FoucsRectOffSet")));
    EXPECT_EQ(saved.read(QStringLiteral("CaptionAreaPercent"), 0).toDouble(), 50);
    const QStringList names = saved.names();
    // Font is written directly after ButtonPicture, so the order of names in the bag matters.
    EXPECT_EQ(names.indexOf(QStringLiteral("Font")), names.indexOf(QStringLiteral("ButtonPicture")) + 1);

    OrvaneBut back;
    back.readProperties(saved);
    EXPECT_EQ(back.Caption(), QStringLiteral("E&xit"));
    EXPECT_EQ(back.accessKey(), QLatin1Char('x'));
    EXPECT_EQ(back.color(ButColor::OverColorEnd), 0x123456u);
    EXPECT_EQ(back.FoucsRectOffSet(), 3);
    EXPECT_EQ(back.ButtonPicture().size(), QSize(16, 16));
    PropertyBag again;
    back.writeProperties(again);
    // Writing what was read must give a bag equal to the first one.
    EXPECT_EQ(again, saved);
}

TEST_F(But, SettersReportStoreAndResolveAsTheirClassSays)
{
    QSignalSpy spy(&b, &OrvaneBut::propertyChanged);
    b.putColor(ButColor::ForeColor, 0);
    EXPECT_EQ(b.color(ButColor::ForeColor), 0u);
    // A reference value is stored, but color() returns it resolved through resolveOleColor.
    b.putColor(ButColor::ForeColor, 0x80000008u);
    EXPECT_EQ(b.color(ButColor::ForeColor), resolveOleColor(0x80000008u));
    b.putColor(ButColor::ForeColor, b.color(ButColor::ForeColor)); // unchanged, still reported
    // All three putColor calls emit propertyChanged, including the one with an unchanged value.
    EXPECT_EQ(spy.count(), 3);
    b.putFlag(ButSwitch::ShowShadow, true); // equal: nothing
    b.putOffset(ButOffset::ShadowOffset, 2);
    // Neither the equal flag nor the offset call emits, so the count stays 3.
    EXPECT_EQ(spy.count(), 3);
    // A separator colour is kept only by a separator with room.
    b.putColor(ButColor::SepForeColor, 0x0000FF);
    // On an ordinary button the separator colour keeps 0x828080, yet propertyChanged is still
    // emitted, taking the count to 4.
    EXPECT_EQ(b.color(ButColor::SepForeColor), 0x828080u);
    EXPECT_EQ(spy.count(), 4);
    b.putButtonAppearance(sbButSeperator);
    b.putColor(ButColor::SepForeColor, 0x0000FF);
    EXPECT_EQ(b.color(ButColor::SepForeColor), 0x0000FFu);
    spy.clear();
    // A draw-style change sends one propertyChanged with an empty name, turns the gradient off and
    // sets the style's ActionAsMenuEdgeColor.
    b.putDrawStyle(usOfficeXp);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QString());
    EXPECT_FALSE(b.flag(ButSwitch::ShowGradient));
    EXPECT_EQ(b.color(ButColor::ActionAsMenuEdgeColor), 0x80000010u);
    b.putColor(ButColor::EdgeColor, 0x010203);
    // Style number 7 is accepted as given and leaves the EdgeColor set just before it untouched.
    b.putDrawStyle(7);
    EXPECT_EQ(b.DrawStyle(), 7);
    EXPECT_EQ(b.color(ButColor::EdgeColor), 0x010203u);
}

TEST_F(But, RefusedValuesRaise380AtRunTimeAndShowABoxInTheDesigner)
{
    // Out of range at run time: error 380 whose source joins the class name and the property name,
    // and the stored value stays 80.
    try {
        b.putCaptionAreaPercent(101);
        FAIL() << "no error";
    } catch (const ControlError& e) {
        EXPECT_EQ(e.number(), 380);
        EXPECT_EQ(e.source(), QStringLiteral("Velloran.OrvaneBut:CaptionAreaPercent"));
    }
    EXPECT_EQ(b.CaptionAreaPercent(), 80);
    // 0 and 100 are both accepted, so the range includes both ends.
    b.putCaptionAreaPercent(0);
    b.putCaptionAreaPercent(100);
    EXPECT_EQ(b.CaptionAreaPercent(), 100);

    // IgnoeDisEnabledEffect only on an ordinary button.
    b.putButtonAppearance(sbButUp_Down);
    EXPECT_THROW(b.putIgnoeDisEnabledEffect(true), ControlError);
    EXPECT_FALSE(b.IgnoeDisEnabledEffect());

    // A 40-pixel up-down button accepts 50 once, then refuses until widened.
    sized(40, 24);
    // At 40 pixels the value 50 is stored even though it leaves no room, which layoutOK then
    // reports. While layout stays broken, a further change is refused with a description and the
    // value remains 50.
    b.putUp_DownWidht(50);
    EXPECT_EQ(b.Up_DownWidht(), 50);
    EXPECT_FALSE(b.layoutOK());
    try {
        b.putUp_DownWidht(13);
        FAIL() << "no error";
    } catch (const ControlError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("将按钮拉大些再看有没有效果。"));
    }
    EXPECT_EQ(b.Up_DownWidht(), 50);
    // Widening to 100 lets the layout succeed, so 13 is accepted.
    sized(100, 24);
    b.putUp_DownWidht(13);
    EXPECT_EQ(b.Up_DownWidht(), 13);

    // In the designer (userMode false) the same error goes to the site's prompts as one critical
    // message box instead of a throw. The value stays 12 because only the up-down style takes it.
    ScriptedPrompts prompts;
    strevant::platform::ControlSite site;
    site.ambient.userMode = false;
    site.prompts = &prompts;
    OrvaneBut design;
    design.setSite(site);
    design.initProperties();
    design.putUp_DownWidht(20); // an ordinary button
    EXPECT_EQ(design.Up_DownWidht(), 12);
    ASSERT_EQ(prompts.messages().size(), 1u);
    const auto box = prompts.messages().front();
    EXPECT_EQ(box.title, QStringLiteral("Velloran.OrvaneBut"));
    EXPECT_EQ(box.icon, strevant::platform::MsgIcon::Critical);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("应用程序出现不期望的错误!\n\n只有当按钮风格为sbUp_DownButton时")));
    // The message text carries the error number in parentheses.
    EXPECT_TRUE(box.text.contains(QStringLiteral(" (380)\n\n")));
}

TEST_F(But, ASeparatorWithoutRoomKeepsItsStyleSilently)
{
    // Picture offsets of 100 on each side leave the 188-pixel button no room, yet the separator
    // style is still taken and layoutOK turns false.
    b.putOffset(ButOffset::PictureOffsetLeft, 100);
    b.putOffset(ButOffset::PictureOffsetRight, 100);
    b.putButtonAppearance(sbButSeperator);
    EXPECT_EQ(b.ButtonAppearance(), sbButSeperator);
    EXPECT_FALSE(b.layoutOK());
    // With no room, a switch to up-down is dropped without an error, while a switch to a cool
    // button is accepted.
    b.putButtonAppearance(sbButUp_Down);
    EXPECT_EQ(b.ButtonAppearance(), sbButSeperator);
    b.putButtonAppearance(sbButCoolButton);
    EXPECT_EQ(b.ButtonAppearance(), sbButCoolButton);
}

TEST_F(But, CustomAttributesAndThemes)
{
    QSignalSpy spy(&b, &OrvaneBut::propertyChanged);
    ButtonAttributes a;
    a.ShowGradient = true;
    a.ButtonGradientDire = usHorizontal;
    // SetCustomAttributes applies the fields without emitting propertyChanged and leaves EdgeColor
    // at its reference value.
    b.SetCustomAttributes(a);
    EXPECT_EQ(b.ButtonGradientDire(), usHorizontal);
    EXPECT_EQ(b.EdgeColor(), 0x8000000Du);
    EXPECT_EQ(spy.count(), 0);
    // The blue theme is the new instance's set of values.
    const auto blue = buttonStylePalette(usXP_Blue);
    // Every colour of the blue palette equals the per-colour default.
    for (int i = 0; i < ButColorCount; ++i) {
        EXPECT_EQ(blue->colors[static_cast<std::size_t>(i)], butColorDefault(static_cast<ButColor>(i)));
    }
    const auto hoary = buttonStylePalette(usHoarinessXP);
    EXPECT_EQ((*hoary)[ButColor::OverColorStar], 0xF4F5F7u);
    EXPECT_EQ((*hoary)[ButColor::CheckedColorEnd], 0xCDD4D5u);
    // Style 5 has no palette, so the result tests false.
    EXPECT_FALSE(buttonStylePalette(5));
    b.AutoThemeWithSystem(); // no visual styles: nothing changes
    EXPECT_EQ(b.ButtonGradientDire(), usHorizontal);
}

// ---------------------------------------------------------------------------
// Layout and painting

TEST_F(But, DefaultLayoutOfPictureAndCaption)
{
    b.putButtonPicture(twoTonePicture());
    b.putCaption(QStringLiteral("Open"));
    // With the default fixed-size picture, the picture area is 26 pixels wide and the caption area
    // takes the rest, up to 188.
    EXPECT_EQ(b.rcPicArea(), (ButRect{0, 0, 26, 35}));
    EXPECT_EQ(b.rcPicInner(), (ButRect{4, 4, 22, 31}));
    EXPECT_EQ(b.picturePos(), QPoint(5, 9));
    EXPECT_EQ(b.rcCapArea(), (ButRect{26, 0, 188, 35}));
    EXPECT_EQ(b.rcCapInner(), (ButRect{28, 2, 186, 33}));
    EXPECT_EQ(b.textFlags(), dt::SingleLine | dt::Center);
    const int h = QFontMetrics(b.font()).height();
    // The caption's inner height is 33 - 2 = 31. For a font height of 15 the text runs from 2 +
    // floor(15.5 - 7.5) = 10 to 2 + floor(15.5 + 7.5) = 25.
    const int top = 2 + static_cast<int>(std::floor(31 / 2.0 - h / 2.0));
    EXPECT_EQ(b.rcCapText(), (ButRect{28, top, 186, 2 + static_cast<int>(std::floor(31 / 2.0 + h / 2.0))}));
    if (h == 15) {
        EXPECT_EQ(b.rcCapText(), (ButRect{28, 10, 186, 25}));
    }

    // Percentage split at x = Int(188 x 20 / 100).
    b.putFlag(ButSwitch::ShowPictureFixSize, false);
    // Int(37.6) = 37, so the picture area ends and the caption area starts at x 37.
    EXPECT_EQ(b.rcPicArea(), (ButRect{0, 0, 37, 35}));
    EXPECT_EQ(b.rcCapArea(), (ButRect{37, 0, 188, 35}));

    // 100 shows the caption even without ShowCaption; between, without it,
    // the whole surface is the picture's.
    b.putFlag(ButSwitch::ShowCaption, false);
    EXPECT_TRUE(b.showPicArea());
    EXPECT_FALSE(b.showCapArea());
    EXPECT_EQ(b.rcPicArea(), (ButRect{0, 0, 188, 35}));
    // At 100 percent the picture area is hidden and the caption area fills the whole button.
    b.putCaptionAreaPercent(100);
    EXPECT_FALSE(b.showPicArea());
    EXPECT_TRUE(b.showCapArea());
    EXPECT_EQ(b.rcCapArea(), (ButRect{0, 0, 188, 35}));
}

TEST_F(But, UpDownPartArrowAndNoRoom)
{
    sized(100, 24);
    b.putButtonAppearance(sbButUp_Down);
    // The drop-down part is the default 12-pixel Up_DownWidht at the right edge: 100 - 12 = 88.
    EXPECT_EQ(b.rcUpDown(), (ButRect{88, 0, 100, 24}));
    b.Refresh();
    const QImage& s = b.surfaceImage();
    const OleColor fore = resolveOleColor(0x80000008u);
    const OleColor back = resolveOleColor(0x8000000Fu);
    // The arrow points down on x 94, the middle of the part (88 + 6): five pixels on row 11, three
    // on row 12 and one on row 13, with background around them.
    for (int x = 92; x <= 96; ++x) {
        EXPECT_EQ(px(s, x, 11), fore) << x;
    }
    EXPECT_EQ(px(s, 91, 11), back);
    EXPECT_EQ(px(s, 97, 11), back);
    for (int x = 93; x <= 95; ++x) {
        EXPECT_EQ(px(s, x, 12), fore) << x;
    }
    EXPECT_EQ(px(s, 92, 12), back);
    EXPECT_EQ(px(s, 94, 13), fore);
    EXPECT_EQ(px(s, 93, 13), back);
    EXPECT_EQ(px(s, 94, 14), back);

    // Pressed: the divider in EdgeColor.
    b.hostMouseDown(1, 0, 10, 10);
    // x 88 is the part's left column, where the divider is drawn.
    EXPECT_EQ(px(b.surfaceImage(), 88, 5), resolveOleColor(0x8000000Du));

    // No room: paint requests paint nothing.
    b.hostMouseUp(4, 0, 10, 10);
    sized(12, 24);
    EXPECT_FALSE(b.layoutOK());
    b.hostMouseDown(1, 0, 5, 5);
    // A repaint after this press leaves both the state and the image as they were.
    const qint16 state = b.state();
    const QImage before = b.surfaceImage();
    b.repaint();
    EXPECT_EQ(b.state(), state);
    EXPECT_EQ(b.surfaceImage(), before);
}

TEST_F(But, DisabledPictureTurnsGrey)
{
    QImage img(4, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(0xFF, 0, 0));       // &H0000FF
    img.setPixel(1, 0, qRgb(0xFE, 0xFE, 0xFE)); // &HFEFEFE
    img.setPixel(2, 0, qRgb(0x80, 0x80, 0x80));
    img.setPixel(3, 0, qRgb(0x90, 0x90, 0x90));
    // Greying is not a plain channel copy: pure red becomes 0x545454, near-white rounds up to
    // white, 0x808080 stays as it is and 0x909090 lightens to 0x949494.
    const MemDC grey = MakeDisabledImage(ControlPicture(img), MemDC::Magenta);
    const OleColor expected[4] = {0x545454, 0xFFFFFF, 0x808080, 0x949494};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(Hex{at(grey, x, 0)}.v, expected[x]) << x;
    }

    // A caption area of 0 gives the surface to the picture, so its top-left pixel can be read at
    // picturePos.
    b.putCaptionAreaPercent(0);
    b.putButtonPicture(ControlPicture(img));
    b.putEnabled(false);
    const QPoint p = b.picturePos();
    EXPECT_EQ(px(b.surfaceImage(), p.x(), p.y()), 0x545454u);
    // IgnoeDisEnabledEffect draws the picture in its own colours even while the button is
    // disabled.
    b.putIgnoeDisEnabledEffect(true);
    EXPECT_EQ(px(b.surfaceImage(), p.x(), p.y()), 0x0000FFu);
}

TEST_F(But, HoverDrawsTheShadowAndThePictureLifted)
{
    b.putCaptionAreaPercent(0);
    b.putButtonPicture(twoTonePicture());
    const QPoint p = b.picturePos();
    // Hover needs both the cursor probe over the button and a host mouse move.
    pointerOver(true);
    b.hostMouseMove(0, 0, 5, 5);
    const QImage& s = b.surfaceImage();
    const OleColor shadow = resolveOleColor(0x80000010u);
    // Lifted by 2: the dark half starts 2 pixels up and left.
    EXPECT_EQ(px(s, p.x() - 2, p.y() - 2), 0x802010u);
    // At the resting place right of the lifted picture's dark half: shadow.
    EXPECT_EQ(px(s, p.x() + 6, p.y() + 15), shadow);
    // Rows 14 and 15 below the origin lie outside the picture lifted 2 pixels up, so the shadow
    // shows there.
    EXPECT_EQ(px(s, p.x() + 6, p.y() + 14), shadow);
    // Light pixels cast none; the lifted picture's light half is itself.
    EXPECT_NE(px(s, p.x() + 14, p.y() + 15), shadow);
    EXPECT_EQ(px(s, p.x() + 10, p.y() + 5), 0xF0F0F0u);
}

TEST_F(But, EdgeAtRunTimeAndInTheDesignerAndCheckedGradients)
{
    b.Refresh();
    const OleColor back = resolveOleColor(0x8000000Fu);
    // At run time the corner shows the back colour, so no edge is drawn.
    EXPECT_EQ(px(b.surfaceImage(), 0, 0), back);

    strevant::platform::ControlSite site;
    site.ambient.userMode = false;
    b.setSite(site);
    b.Refresh();
    // In the designer the edge colour appears at both corners tested.
    EXPECT_EQ(px(b.surfaceImage(), 0, 0), resolveOleColor(0x8000000Du));
    EXPECT_EQ(px(b.surfaceImage(), 100, 34), resolveOleColor(0x8000000Du));

    // Checked: rest, hover and press in their own gradients, border EdgeColor.
    b.setSite({});
    b.putCheck(true);
    struct Look {
        const char* what;
        OleColor top;
        OleColor bottom;
    };
    const auto shows = [&](const Look& l) {
        const QImage& s = b.surfaceImage();
        EXPECT_EQ(px(s, 0, 10), resolveOleColor(0x8000000Du)) << l.what;
        // Top to bottom: the rows inside the border are close to the two colours.
        const auto near = [&](OleColor got, OleColor want) {
            for (int shift : {0, 8, 16}) {
                const int a = int((got >> shift) & 0xFF);
                const int e = int((want >> shift) & 0xFF);
                EXPECT_LE(std::abs(a - e), 12) << l.what;
            }
        };
        // Rows 1 and 33 are just inside the top and bottom border of the 35-pixel-high button.
        near(px(s, 100, 1), l.top);
        near(px(s, 100, 33), l.bottom);
    };
    shows({"rest", 0xFFFFFF, 0xEABB99});
    pointerOver(true);
    b.hostMouseMove(0, 0, 5, 5);
    shows({"hover", 0xF8F8FF, 0x9DD7FF});
    b.hostMouseDown(1, 0, 5, 5);
    shows({"down", 0x4E91FE, 0xFFFFFF});
}

TEST_F(But, SeparatorShowsBackAndLineOnly)
{
    b.putButtonAppearance(sbButSeperator);
    b.putFlag(ButSwitch::ShowFocusRect, true);
    b.Refresh();
    // The line sits at 4 + 180 / 2 = 94, the middle of the 188-pixel width.
    const ButRect line = b.separatorLine();
    EXPECT_EQ(line.left, 4 + 180 / 2);
    const QImage& s = b.surfaceImage();
    // The line shows the separator colour at row 10 but the back colour at row 3, and the corner
    // keeps the back colour.
    EXPECT_EQ(px(s, line.left, 10), 0x828080u);
    EXPECT_EQ(px(s, line.left, 3), resolveOleColor(0x8000000Fu));
    EXPECT_EQ(px(s, 0, 0), resolveOleColor(0x8000000Fu));
    Recorder r(b);
    pointerOver(true);
    b.hostMouseMove(0, 0, 5, 5);
    b.hostMouseDown(1, 0, 5, 5);
    b.hostMouseUp(1, 0, 5, 5);
    b.hostClick();
    // A separator raises no events for hover, press, release or click, and its state stays 0.
    EXPECT_TRUE(r.events.isEmpty());
    EXPECT_EQ(b.state(), 0);
}

// ---------------------------------------------------------------------------
// Input

namespace {

// Delivers a left-button double-click at a point in widget coordinates, with the matching global
// position.
void dblClick(QWidget* w, QPoint at)
{
    QMouseEvent e(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(But, GesturesGiveTheHostOrderOfEvents)
{
    sized(100, 24);
    struct Case {
        const char* name;
        qint32 style;
        bool dblEnabled;
        QPoint at;
        bool right;
        bool dbl;
        QStringList events;
    };
    const QStringList D{"MouseDown"}, U{"MouseUp"}, C{"Click"};
    // A double click here means press, release, double-click event, then release. Without
    // EnableDblClick the double-click event gives a second Click; with it, DblClick. On the
    // up-down main part the second Click follows the second release. On the drop-down part
    // MouseDown is followed by one DropDownClick per click, and no MouseUp or Click. A right click
    // gives no Click.
    const Case cases[] = {
        {"click", sbButCoolButton, false, {10, 10}, false, false, D + U + C},
        {"click main part", sbButUp_Down, false, {10, 10}, false, false, D + U + C},
        {"click drop-down part", sbButUp_Down, false, {95, 10}, false, false, D + QStringList{"DropDownClick"}},
        {"right click", sbButCoolButton, false, {10, 10}, true, false, D + U},
        {"double click", sbButCoolButton, false, {10, 10}, false, true, D + U + C + C + U},
        {"double click enabled", sbButCoolButton, true, {10, 10}, false, true, D + U + C + QStringList{"DblClick"} + U},
        {"double click main part", sbButUp_Down, false, {10, 10}, false, true, D + U + C + U + C},
        {"double click drop-down", sbButUp_Down, false, {95, 10}, false, true,
         D + QStringList{"DropDownClick", "DropDownClick"}},
    };
    for (const Case& c : cases) {
        OrvaneBut w;
        w.initProperties();
        w.resize(100, 24);
        QResizeEvent e(w.size(), w.size());
        QCoreApplication::sendEvent(&w, &e);
        w.putButtonAppearance(c.style);
        w.putFlag(ButSwitch::EnableDblClick, c.dblEnabled);
        Recorder r(w);
        const Qt::MouseButton button = c.right ? Qt::RightButton : Qt::LeftButton;
        QTest::mousePress(&w, button, {}, c.at);
        QTest::mouseRelease(&w, button, {}, c.at);
        if (c.dbl) {
            dblClick(&w, c.at);
            QTest::mouseRelease(&w, button, {}, c.at);
        }
        r.events.removeAll(QStringLiteral("MouseMove"));
        EXPECT_EQ(r.events, c.events) << c.name;
        // Every gesture ends with the state back at 0.
        EXPECT_EQ(w.state(), 0) << c.name;
    }
}

TEST_F(But, EnterOnceLeaveAtTheTickAndDragOffAndBack)
{
    Recorder r(b);
    pointerOver(true);
    // Several moves over the button raise MouseEnter only once, start the over timer and set state
    // 1.
    b.hostMouseMove(0, 0, 5, 5);
    b.hostMouseMove(0, 0, 6, 5);
    b.hostMouseMove(0, 0, 7, 5);
    EXPECT_EQ(r.events.count(QStringLiteral("MouseEnter")), 1);
    EXPECT_TRUE(b.overTimerOn());
    EXPECT_EQ(b.state(), 1);
    // A tick while the cursor is still over the button changes nothing. Once the probe points
    // outside, the next tick raises MouseExit, stops the timer and returns the state to 0.
    b.overTick();
    EXPECT_FALSE(r.events.contains(QStringLiteral("MouseExit")));
    pointerOver(false);
    b.overTick();
    EXPECT_EQ(r.events.last(), QStringLiteral("MouseExit"));
    EXPECT_FALSE(b.overTimerOn());
    EXPECT_EQ(b.state(), 0);

    // Press, drag off and back, release over it.
    r.events.clear();
    pointerOver(true);
    b.hostMouseMove(0, 0, 5, 5);
    QList<int> looks;
    // The states go 2 when pressed, 0 when dragged to x -3, 2 when back inside and 0 after
    // release.
    b.hostMouseDown(1, 0, 5, 5);
    looks << b.state();
    b.hostMouseMove(1, 0, -3, 5);
    looks << b.state();
    pointerOver(false);
    // The tick while the pointer is dragged off raises MouseExit between MouseDown and MouseUp,
    // and Click still follows the release over the button.
    b.overTick();
    pointerOver(true);
    b.hostMouseMove(1, 0, 5, 5);
    looks << b.state();
    b.hostMouseUp(1, 0, 5, 5);
    looks << b.state();
    b.hostClick();
    EXPECT_EQ(looks, (QList<int>{2, 0, 2, 0}));
    r.events.removeAll(QStringLiteral("MouseMove"));
    EXPECT_EQ(r.events, (QStringList{"MouseEnter", "MouseDown", "MouseExit", "MouseUp", "Click"}));

    // A MouseDown handler that turns the button into 2: no pressed look, no Click.
    r.events.clear();
    // MouseDown's button argument is a reference, so a handler can change it. After it becomes 2,
    // the press gives no pressed state and the release gives no Click.
    auto c = QObject::connect(&b, &OrvaneBut::MouseDown, [](qint16& bt, qint16&, float&, float&) { bt = 2; });
    b.hostMouseDown(1, 0, 5, 5);
    EXPECT_NE(b.state(), 2);
    b.hostMouseUp(1, 0, 5, 5);
    b.hostClick();
    EXPECT_FALSE(r.events.contains(QStringLiteral("Click")));
    QObject::disconnect(c);

    // Disabled: no input arrives.
    b.putEnabled(false);
    r.events.clear();
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(r.events.isEmpty());
}

TEST_F(But, KeysSpaceArrowsAndAccessKeys)
{
    Recorder r(b);
    // Space (32) passes through the three key events and then a MouseUp whose four arguments are
    // all 1, followed by Click.
    b.hostKeyDown(32, 0);
    b.hostKeyPress(32);
    b.hostKeyUp(32, 0);
    EXPECT_EQ(r.events, (QStringList{"KeyDown", "KeyPress", "KeyUp", "MouseUp", "Click"}));
    EXPECT_EQ(r.lastUp, QStringLiteral("1 1 1 1"));

    struct Key {
        const char* caption;
        QChar key;
    };
    // && is a literal ampersand and a trailing & marks nothing; the key is the lower-case letter
    // after a single &, so &&&Open gives o.
    const Key keys[] = {{"Save && Exit", QChar()}, {"E&xit", QLatin1Char('x')}, {"&&&Open", QLatin1Char('o')},
                        {"A&", QChar()},           {"&", QChar()},            {"&File", QLatin1Char('f')}};
    for (const Key& k : keys) {
        b.putCaption(QString::fromUtf8(k.caption));
        EXPECT_EQ(b.accessKey(), k.key) << k.caption;
    }
    r.events.clear();
    // With caption &File, F matches regardless of case and g does not; 13 and 27 also click,
    // giving three Clicks in all.
    b.hostAccessKey('F');
    b.hostAccessKey('g');
    b.hostAccessKey(13);
    b.hostAccessKey(27);
    EXPECT_EQ(r.events.count(QStringLiteral("Click")), 3);

    // Through the host window: Alt+F, and Enter once the button is the default.
    QWidget form;
    auto* first = new OrvaneBut(&form);
    auto* second = new OrvaneBut(&form);
    first->initProperties();
    second->initProperties();
    first->putCaption(QStringLiteral("&File"));
    form.show();
    form.activateWindow();
    // Key clicks reach the form only once its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QSignalSpy clicks(first, &OrvaneBut::Click);
    QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);
    // Once first is the default button, Return pressed on second clicks first.
    first->setDefaultButton(true);
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 2);

    // Right moves the focus on, Left back.
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Right);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Left);
    EXPECT_TRUE(first->hasFocus());
}

TEST_F(But, PopMenuPositionsAndRestoresTheLookOnEveryExit)
{
    QWidget form;
    form.resize(300, 200);
    auto* w = new OrvaneBut(&form);
    w->initProperties();
    // The button spans y 26 to 49 inside the form.
    w->setGeometry(10, 26, 80, 24);
    QResizeEvent e(w->size(), w->size());
    QCoreApplication::sendEvent(w, &e);
    // A distinct EdgeColor makes it visible that the colour is swapped during the menu and
    // restored afterwards.
    w->putColor(ButColor::EdgeColor, 0x112233);
    struct Call {
        QPoint at;
        int flags;
        bool checked;
        OleColor edge;
    };
    QList<Call> calls;
    strevant::platform::ControlSite site;
    // The site's popupMenu records the point, the flags and the button's Check and EdgeColor at
    // the moment the menu is shown.
    site.popupMenu = [&](QMenu*, const QPoint& at, int flags) {
        calls.append({at, flags, w->Check(), w->EdgeColor()});
    };
    w->setSite(site);
    QMenu menu;
    w->PopMenu(&menu);
    w->PopMenu(&menu, true, 0, 0, true);
    w->PopMenu(&menu, false, 40, 60, true);
    ASSERT_EQ(calls.size(), 3);
    // The default point (10, 49) is the button's left edge at 26 + 24 - 1; explicit coordinates
    // 40, 60 likewise give (40, 59), one row up.
    EXPECT_EQ(calls[0].at, QPoint(10, 49));
    EXPECT_EQ(calls[0].flags, 0);
    EXPECT_EQ(calls[1].at, QPoint(10, 29));
    EXPECT_EQ(calls[1].flags, 32);
    EXPECT_EQ(calls[2].at, QPoint(40, 59));
    // During every call Check is true and EdgeColor is 0xCB8C6A; afterwards both return to their
    // earlier values.
    for (const Call& c : calls) {
        EXPECT_TRUE(c.checked);
        EXPECT_EQ(c.edge, 0xCB8C6Au);
    }
    EXPECT_FALSE(w->Check());
    EXPECT_EQ(w->EdgeColor(), 0x112233u);

    // An error inside the container's PopupMenu: the look comes back too.
    site.popupMenu = [](QMenu*, const QPoint&, int) { throw ControlError(5, QStringLiteral("PopupMenu")); };
    w->setSite(site);
    EXPECT_THROW(w->PopMenu(&menu), ControlError);
    EXPECT_FALSE(w->Check());
    EXPECT_EQ(w->EdgeColor(), 0x112233u);

    // TrackPopupMenuAPI: Check reads True while the menu is open.
    const quint32 h = menuapi::CreatePopupMenu();
    menuapi::InsertMenuItem(h, {QStringLiteral("One"), 7});
    QMenu* popup = menuapi::menuOf(h);
    bool checkedMeanwhile = false;
    // The zero-delay timer runs inside the menu's own event loop, reads Check while the menu is
    // open, then closes the menu.
    QTimer::singleShot(0, [&] {
        checkedMeanwhile = w->Check();
        popup->close();
    });
    // The result is 1 for the created menu and 0 for an unknown handle.
    EXPECT_EQ(w->TrackPopupMenuAPI(h).toInt(), 1);
    EXPECT_TRUE(checkedMeanwhile);
    EXPECT_FALSE(w->Check());
    EXPECT_EQ(w->EdgeColor(), 0x112233u);
    EXPECT_EQ(w->TrackPopupMenuAPI(0xFFFFFFF0u).toInt(), 0);
    menuapi::DestroyMenu(h);
}
