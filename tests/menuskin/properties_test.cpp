/*
 * Checks the menu control's colour helpers and its property persistence: the BlendColor and
 * Luminance arithmetic, the computed default backs, and how writeProperties and readProperties
 * carry colours, switches, sizes, the font and the icon list through a PropertyBag. Writing leaves
 * out values that equal what reading falls back to, so a bag saved from a fresh control loads back
 * into an identical one. The put methods are checked for which raise propertyChanged only on a
 * real change and which raise it even when the value is the same. Reading a damaged bag keeps the
 * control's previous value for each bad entry and still loads the rest.
 */
#include "menuskin/orvanemenu.h"

#include "skincheck.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velloran;
using namespace velloran::test;
using strevant::platform::ControlFont;
using strevant::platform::ControlPicture;
using strevant::platform::PropertyBag;

namespace {

// The ambient font passed to initProperties and readProperties; a control saved and reloaded is
// expected to end up with exactly this font.
ControlFont ambient()
{
    ControlFont f;
    f.name = QStringLiteral("MS Sans Serif");
    f.size = 8.25;
    return f;
}

// An opaque one-colour image used as an icon picture; the entries use different sizes and colours,
// so a round trip cannot mix them up.
QImage solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

TEST(MenuColors, BlendAndLuminanceFollowTheirFormulas)
{
    // The expected values fit each channel being a times w plus b times (255 minus w), over 255,
    // rounded. White with black at 128 gives 255 times 128 over 255, which is 128, or 0x80 in
    // every channel.
    EXPECT_EQ(BlendColor(0xFFFFFFu, 0x000000u, 128), 0x808080u);
    EXPECT_EQ(BlendColor(0x123456u, 0xABCDEFu, 255), 0x123456u);
    EXPECT_EQ(BlendColor(0x123456u, 0xABCDEFu, 0), 0xABCDEFu);
    // 128 / 255 rounds up to 1, 127 / 255 down to 0.
    EXPECT_EQ(BlendColor(0x000001u, 0, 128), 0x000001u);
    EXPECT_EQ(BlendColor(0x000001u, 0, 127), 0x000000u);
    // A weight outside 0..255 counts as its nearest end.
    EXPECT_EQ(BlendColor(0xFF0000u, 0x00FF00u, -16), 0x00FF00u);
    EXPECT_EQ(BlendColor(0xFF0000u, 0x00FF00u, 300), 0xFF0000u);
    // Luminance weighs red, green and blue by 76, 150 and 29, which sum to 255, and divides by 255
    // with truncation, so white gives 255. For rgb(10, 20, 30): 760 + 3000 + 870 = 4630, and 4630
    // / 255 = 18. The value with the high bit set is weighed by the channels 212, 208 and 200, the
    // same colour the system colour test below stores as 0xC8D0D4.
    EXPECT_EQ(Luminance(0xFFFFFFu), 255);
    EXPECT_EQ(Luminance(strevant::platform::rgb(10, 20, 30)), (76 * 10 + 150 * 20 + 29 * 30) / 255);
    EXPECT_EQ(Luminance(0x8000000Fu), (76 * 212 + 150 * 208 + 29 * 200) / 255);
}

TEST(MenuColors, ComputedDefaultsFollowTheClassicScheme)
{
    EXPECT_EQ(defaultMenuBack(), strevant::platform::rgb(219, 216, 209));
    // Each channel of the expected disabled back lies about halfway between the menu back and 255:
    // 219 goes to 237, 216 to 235 and 209 to 232.
    EXPECT_EQ(defaultDisabledMenuBack(defaultMenuBack()), strevant::platform::rgb(237, 235, 232));
}

TEST(MenuProperties, FreshControlSavesOnlyTheSwappedSideBarColoursFontAndCount)
{
    OrvaneMenu menu;
    menu.initProperties(ambient());
    PropertyBag bag;
    // Only values that differ from readProperties' fallbacks are written. The fresh control's
    // SideBarBkStar and SideBarBkEnd are the fallback pair checked in the next test, but reversed,
    // so both are saved, along with the font and BmpCount.
    menu.writeProperties(bag);
    EXPECT_EQ(bag.names(), (QStringList{QStringLiteral("SideBarBkStar"), QStringLiteral("SideBarBkEnd"),
                                        QStringLiteral("Font"), QStringLiteral("BmpCount")}));
    // 16777215 is 0xFFFFFF and 15383449 is 0xEABB99.
    EXPECT_EQ(bag.readColor(QStringLiteral("SideBarBkStar"), 0), 16777215u);
    EXPECT_EQ(bag.readColor(QStringLiteral("SideBarBkEnd"), 0), 15383449u);
    EXPECT_EQ(bag.readLong(QStringLiteral("BmpCount"), -1), 0);

    OrvaneMenu loaded;
    loaded.readProperties(bag, ambient(), nullptr);
    // The second control must rebuild every colour and switch of the first from this short bag, so
    // every value left out has to match what reading falls back to.
    for (int i = 0; i < MenuColorCount; ++i) {
        const auto c = static_cast<MenuColor>(i);
        EXPECT_EQ(loaded.color(c), menu.color(c)) << menuColorEntry(c).name;
    }
    for (int i = 0; i < MenuSwitchCount; ++i) {
        const auto s = static_cast<MenuSwitch>(i);
        EXPECT_EQ(loaded.isOn(s), menu.isOn(s)) << menuSwitchEntry(s).name;
    }
    // None of these sizes is in the bag, so they come from the fallbacks.
    EXPECT_EQ(loaded.SideBarPicFlag(), usStretch);
    EXPECT_EQ(loaded.SideBarWidth(), 22);
    EXPECT_EQ(loaded.BitmapSize(), 18);
    EXPECT_EQ(loaded.MainSepWidth(), 3);
    EXPECT_EQ(loaded.Font(), ambient());
}

TEST(MenuProperties, MissingSideBarColoursLoadAsTheSavedDefaults)
{
    OrvaneMenu menu;
    menu.readProperties(PropertyBag{}, ambient(), nullptr);
    // An empty bag shows the fallbacks themselves. The sidebar pair here is the reverse of what
    // initProperties sets.
    EXPECT_EQ(menu.color(MenuColor::SideBarBkStar), 0xEABB99u);
    EXPECT_EQ(menu.color(MenuColor::SideBarBkEnd), 0xFFFFFFu);
    EXPECT_EQ(menu.color(MenuColor::SelMenuBorder), 0x8000000Du);
}

TEST(MenuProperties, MainWindowPropertiesKeepSideBarAndPicturesOff)
{
    OrvaneMenu menu;
    // The properties supply their own font: the font passed in is empty, yet the loaded font is MS
    // Sans Serif at 8.25.
    menu.readProperties(mainWindowMenuProperties(), ControlFont{}, nullptr);
    EXPECT_FALSE(menu.isOn(MenuSwitch::ShowSideBar));
    EXPECT_TRUE(menu.iconList().isEmpty());
    EXPECT_EQ(menu.color(MenuColor::SideBarBkStar), 16777215u);
    EXPECT_EQ(menu.color(MenuColor::SideBarBkEnd), 15383449u);
    EXPECT_EQ(menu.Font().name, QStringLiteral("MS Sans Serif"));
    EXPECT_DOUBLE_EQ(menu.Font().size, 8.25);
    EXPECT_TRUE(menu.isOn(MenuSwitch::UseSystemFont));
    EXPECT_EQ(menu.DrawStyle(), usXP_Blue);
    // Reading switches Qt's menu fade and slide effects off.
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_FadeMenu));
}

TEST(MenuProperties, SystemColourPutStoresItsCurrentValueWhileDefaultsKeepTheReference)
{
    OrvaneMenu menu;
    menu.initProperties(ambient());
    EXPECT_EQ(menu.color(MenuColor::SideBarBack), 0x8000000Fu);
    // After initProperties, color returns the stored reference value unchanged. putColor instead
    // resolves the reference to its current colour before storing it, and writeProperties then
    // saves that resolved value.
    menu.putColor(MenuColor::SideBarBack, 0x8000000Fu);
    EXPECT_EQ(menu.color(MenuColor::SideBarBack), 0xC8D0D4u);
    PropertyBag bag;
    menu.writeProperties(bag);
    EXPECT_EQ(bag.readColor(QStringLiteral("SideBarBack"), 0), 0xC8D0D4u);
}

TEST(MenuProperties, ComputedBacksAreSavedOnlyWhenTheyDifferFromTheBlend)
{
    OrvaneMenu menu;
    menu.initProperties(ambient());
    PropertyBag bag;
    menu.writeProperties(bag);
    // MenuBack and DisabledMenuBack are derived values, so they stay out of the bag while they
    // equal what would be computed.
    EXPECT_FALSE(bag.contains(QStringLiteral("MenuBack")));
    EXPECT_FALSE(bag.contains(QStringLiteral("DisabledMenuBack")));

    menu.putColor(MenuColor::MenuBack, 0x102030u);
    bag.clear();
    menu.writeProperties(bag);
    EXPECT_EQ(bag.readColor(QStringLiteral("MenuBack"), 0), 0x102030u);
    // DisabledMenuBack is now compared with the blend of the new MenuBack.
    EXPECT_TRUE(bag.contains(QStringLiteral("DisabledMenuBack")));

    // A bag that holds only MenuBack makes reading recompute DisabledMenuBack from it.
    OrvaneMenu loaded;
    loaded.readProperties(PropertyBag{{QStringLiteral("MenuBack"), QVariant::fromValue<quint32>(0x102030u)}},
                          ambient(), nullptr);
    EXPECT_EQ(loaded.color(MenuColor::DisabledMenuBack), defaultDisabledMenuBack(0x102030u));
}

TEST(MenuProperties, PutsReportChangesAsTheirPropertyAsks)
{
    OrvaneMenu menu;
    menu.initProperties(ambient());
    QSignalSpy spy(&menu, &OrvaneMenu::propertyChanged);
    menu.putSideBarPicFlag(usStretch); // unchanged: nothing
    // Neither the unchanged width of 22 nor turning ShowShadow on raises the signal here. The
    // signal carries each property's name, in the order of the puts.
    menu.putSideBarWidth(22);
    menu.putSwitch(MenuSwitch::ShowShadow, true);
    EXPECT_EQ(spy.count(), 0);
    menu.putColor(MenuColor::MenuShadow, menu.color(MenuColor::MenuShadow)); // colours always
    menu.putSwitch(MenuSwitch::ShowSideBar, false);                             // always
    menu.putSideBarPicFlag(usTop);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("MenuShadow"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("ShowSideBar"));
    EXPECT_EQ(spy.at(2).at(0).toString(), QStringLiteral("SideBarPicFlag"));
}

TEST(MenuProperties, UnknownDrawStyleIsKeptAndSaved)
{
    OrvaneMenu menu;
    menu.initProperties(ambient());
    QSignalSpy spy(&menu, &OrvaneMenu::propertyChanged);
    const OleColor before = menu.color(MenuColor::SelMenuBack);
    // 7 matches no known draw style. The put raises a single propertyChanged with an empty name,
    // leaves the colours as they were, and the number is written back unchanged.
    menu.putDrawStyle(7);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toString().isEmpty()); // all properties
    EXPECT_EQ(menu.color(MenuColor::SelMenuBack), before);
    PropertyBag bag;
    menu.writeProperties(bag);
    EXPECT_EQ(bag.readLong(QStringLiteral("DrawStyle"), 0), 7);
}

TEST(MenuProperties, SizePutsRecomputeTheItemHeight)
{
    OrvaneMenu menu;
    menu.initProperties(ambient());
    menu.putBitmapSize(40);
    // With a 40 bitmap the item is at least 48 high. With a bitmap of 2, the text height is the
    // larger of the two and sets the item height.
    EXPECT_EQ(menu.ItemHeight(), std::max(48, menu.TextItemHeight()));
    menu.putBitmapSize(2);
    EXPECT_EQ(menu.ItemHeight(), menu.TextItemHeight());
}

TEST(MenuProperties, IconListSurvivesSaveAndLoadWithDefaultKeysLeftOut)
{
    OrvaneMenu menu;
    menu.initProperties(ambient());
    IconList list;
    list.add(QStringLiteral("#1"), IconEntry{ControlPicture(solid(4, 4, qRgb(255, 0, 0))), 0, QStringLiteral("#1")});
    list.add(QStringLiteral("#mnuOpen"),
             IconEntry{ControlPicture(solid(3, 5, qRgb(0, 0, 255))), 0xFF00FFu, QStringLiteral("#mnuOpen")});
    QSignalSpy spy(&menu, &OrvaneMenu::propertyChanged);
    // Setting the whole list raises one propertyChanged.
    menu.SetIconList(list);
    EXPECT_EQ(spy.count(), 1);

    PropertyBag bag;
    menu.writeProperties(bag);
    // Entries are numbered from 1. Entry 1 has mask 0 and key #1, the values reading falls back
    // to, so Mask:1 and Key:1 are left out; entry 2's mask and its own key are written.
    EXPECT_EQ(bag.readLong(QStringLiteral("BmpCount"), 0), 2);
    EXPECT_TRUE(bag.contains(QStringLiteral("Bmp:1")));
    EXPECT_FALSE(bag.contains(QStringLiteral("Mask:1")));
    EXPECT_FALSE(bag.contains(QStringLiteral("Key:1")));
    EXPECT_EQ(bag.readColor(QStringLiteral("Mask:2"), 0), 0xFF00FFu);
    EXPECT_EQ(bag.readString(QStringLiteral("Key:2"), QString()), QStringLiteral("#mnuOpen"));

    OrvaneMenu loaded;
    loaded.readProperties(bag, ambient(), nullptr);
    EXPECT_EQ(loaded.iconList(), list);
}

TEST(MenuProperties, DamagedEntriesKeepThePreviousValueAndTheRestStillLoads)
{
    // MenuShadow holds text where a colour belongs, and Bmp:1 holds text where a picture belongs.
    PropertyBag bag{{QStringLiteral("MenuShadow"), QStringLiteral("not a colour")},
                    {QStringLiteral("ShowShadow"), false},
                    {QStringLiteral("BmpCount"), 2},
                    {QStringLiteral("Bmp:1"), QStringLiteral("no picture")},
                    {QStringLiteral("Key:2"), QStringLiteral("#Two")}};
    OrvaneMenu menu; // a constructed control holds zeros
    menu.readProperties(bag, ambient(), nullptr);
    // The bad colour keeps the constructed zero, and a colour missing from the bag, such as
    // MenuBorder, still takes its fallback. The bad picture leaves entry 1 in place with no
    // picture, under its fallback key #1.
    EXPECT_EQ(menu.color(MenuColor::MenuShadow), 0u);
    EXPECT_FALSE(menu.isOn(MenuSwitch::ShowShadow));
    EXPECT_EQ(menu.color(MenuColor::MenuBorder), 0xCB8C6Au);
    ASSERT_EQ(menu.iconList().count(), 2);
    EXPECT_EQ(menu.iconList().keyAt(0), QStringLiteral("#1"));
    EXPECT_FALSE(menu.iconList().at(0).hasPicture());
    EXPECT_EQ(menu.iconList().keyAt(1), QStringLiteral("#Two"));
}
