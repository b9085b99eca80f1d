/*
 * Tests the menu-skin control in three groups: its style palettes, its handle-based menu
 * functions, and its methods on a main window it has taken over. The style tests build an
 * OrvaneMenu with initProperties, then compare colours, switches and saved property bags before
 * and after each call. The handle tests create menus with CreatePopupMenuApi or CreateMenuAPI,
 * fill them with InsertMenuItemAPI and read them back through menuapi::menuOf. The Methods fixture
 * builds and shows a QMainWindow with a File menu, attaches a control to it, and resets HostProbe
 * after each test.
 */
#include "menuskin/menuhandles.h"
#include "menuskin/orvanemenu.h"

#include "skincheck.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace velloran;
using namespace velloran::test;
using strevant::platform::ControlFont;
using strevant::platform::ControlPicture;
using strevant::platform::HostProbe;
using strevant::platform::PropertyBag;
using strevant::platform::resolveOleColor;

namespace {

// A default-constructed font, passed wherever initProperties or readProperties needs an ambient
// font, so no test depends on a host font.
ControlFont ambient()
{
    return ControlFont{};
}

// A solid 16 x 16 picture; the colour argument only lets separate calls pass pictures that differ.
ControlPicture picture(QRgb c)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(c);
    return ControlPicture(img);
}

// A snapshot of everything the control writes. Comparing two snapshots shows whether a call
// changed any stored property.
PropertyBag saved(const OrvaneMenu& m)
{
    PropertyBag bag;
    m.writeProperties(bag);
    return bag;
}

} // namespace

// The five palettes and an unknown style: one row per style with a value of
// each kind of cell (plain, system reference, blend, unchanged).
TEST(MenuStyle, PalettesFollowTheirColumns)
{
    // Style 3's selection back. Its check back is derived from it by two successive 128 blends, so
    // the row states the formula rather than a number.
    const OleColor s = BlendColor(syscolor::Highlight, syscolor::Window, 70);
    struct Row {
        qint32 style;
        OleColor selBorder, selBack, selCheck, menuBack, barStar, shadow, hoverEnd;
        bool gradients;
        qint32 picFlag;
    };
    // A cell the palette leaves unchanged reads as 0 here. The Office XP test below checks that
    // the control then keeps its own value for those colours.
    const OleColor keep = 0;
    // Rows are in style order 0 to 4. The colour columns follow the order of the Row fields.
    const Row rows[] = {
        {0, syscolor::Highlight, 0xC0F0FF, 0xA5DEF8, BlendColor(syscolor::ButtonFace, syscolor::Window, 214),
         0xFFFFFF, 0x902D00, 0x9DD7FF, true, usStretch},
        {1, 0x70A093, 0xC3D1CE, 0xA5DEF8, 0xD1D8DB, 0xDEF7F4, keep, 0xC3D1C3, true, usStretch},
        {2, 0xB5ABA9, 0xF4F3EE, 0xA5DEF8, 0xD1D8DB, 0xFAF4F3, keep, 0xF4F3EF, true, usStretch},
        {3, syscolor::Highlight, s, BlendColor(BlendColor(syscolor::Highlight, s, 128), s, 128),
         syscolor::ButtonFace, keep, keep, keep, false, 0},
        {4, 0xB5ABA9, 0xF4F3EE, 0xA5DEF8, 0xD1D8DB, 0xF4F5F7, keep, 0xF4F3EF, true, usStretch},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        // 0x123456 stands for the current MenuBack. Only DisabledMenuBack depends on it, and only
        // for styles 0 and 3.
        const auto p = menuStylePalette(r.style, 0x123456);
        ASSERT_TRUE(p);
        EXPECT_EQ((*p)[MenuColor::SelMenuBorder], r.selBorder);
        EXPECT_EQ((*p)[MenuColor::SelMenuBack], r.selBack);
        EXPECT_EQ((*p)[MenuColor::SelCheckBack], r.selCheck);
        EXPECT_EQ((*p)[MenuColor::MenuBack], r.menuBack);
        EXPECT_EQ((*p)[MenuColor::MenuBarStar], r.barStar);
        EXPECT_EQ((*p)[MenuColor::MenuShadow], r.shadow);
        EXPECT_EQ((*p)[MenuColor::MainHoveEnd], r.hoverEnd);
        EXPECT_EQ(p->ShowMainBarGradient, r.gradients);
        EXPECT_EQ(p->ShowMenuBarGradient, r.gradients);
        EXPECT_EQ(p->ShowSideBarGradient, r.gradients);
        EXPECT_EQ(p->SideBarPicFlag, r.picFlag);
        EXPECT_EQ(p->SideBarBkGradientDire, 0);
        EXPECT_EQ((*p)[MenuColor::SideBarBack], syscolor::ButtonFace);
        // Styles 0 and 3 blend the given menu back half-way toward Window. For example, style 0
        // with 0x123456 expects BlendColor(0x123456, Window, 128). The other styles use fixed
        // 0xE4E4E4.
        const bool blendsDisabled = r.style == 0 || r.style == 3;
        EXPECT_EQ((*p)[MenuColor::DisabledMenuBack],
                  blendsDisabled ? BlendColor(0x123456, syscolor::Window, 128) : 0xE4E4E4u);
    }
    // Styles outside 0..4, negative ones included, yield no palette.
    EXPECT_FALSE(menuStylePalette(5, 0));
    EXPECT_FALSE(menuStylePalette(-1, 0));
}

// The disabled back is blended from the MenuBack in place at the moment the style is set. The
// first call also replaces MenuBack with the palette's value, so the second call blends from that
// new value and gives another result.
TEST(MenuStyle, SameStyleTwiceCanGiveAnotherDisabledBack)
{
    OrvaneMenu m;
    m.initProperties(ambient());
    m.putColor(MenuColor::MenuBack, 0x203040);
    m.SetMenuStyle(usXP_Blue);
    const OleColor first = m.color(MenuColor::DisabledMenuBack);
    EXPECT_EQ(first, BlendColor(0x203040, syscolor::Window, 128));
    m.SetMenuStyle(usXP_Blue);
    EXPECT_EQ(m.color(MenuColor::DisabledMenuBack), BlendColor(m.color(MenuColor::MenuBack), syscolor::Window, 128));
    EXPECT_NE(m.color(MenuColor::DisabledMenuBack), first);
}

TEST(MenuStyle, OfficeXpKeepsItsUnchangedListAndTurnsGradientsOff)
{
    OrvaneMenu m;
    m.initProperties(ambient());
    const MenuColor kept[] = {MenuColor::MenuBarStar,     MenuColor::MenuBarEnd,     MenuColor::MenuShadow,
                              MenuColor::MainHoveStar,    MenuColor::MainHoveEnd,    MenuColor::MainBarBackStar,
                              MenuColor::MainBarBackEnd,  MenuColor::SideBarBkStar, MenuColor::SideBarBkEnd};
    // Each kept colour gets its own value. Because += runs before the value is used, the first is
    // 0x020304, then 0x030405, and so on.
    OleColor v = 0x010203;
    for (MenuColor c : kept) {
        m.putColor(c, v += 0x010101);
    }
    // A non-default direction and picture flag, so the test can tell whether the style resets
    // them.
    m.putSideBarBkGradientDire(usVerticality);
    m.putSideBarPicFlag(usBottom);
    QSignalSpy changes(&m, &OrvaneMenu::propertyChanged);
    m.SetMenuStyle(usOfficeXp);
    v = 0x010203;
    for (MenuColor c : kept) {
        EXPECT_EQ(m.color(c), v += 0x010101) << menuColorEntry(c).name;
    }
    EXPECT_EQ(m.SideBarBkGradientDire(), usVerticality);
    EXPECT_EQ(m.SideBarPicFlag(), usBottom);
    EXPECT_FALSE(m.isOn(MenuSwitch::ShowMainBarGradient));
    EXPECT_FALSE(m.isOn(MenuSwitch::ShowMenuBarGradient));
    EXPECT_FALSE(m.isOn(MenuSwitch::ShowSideBarGradient));
    // References stay references; blends are stored as RGB.
    EXPECT_EQ(m.color(MenuColor::MenuBorder), syscolor::ButtonShadow);
    // Blended colours are stored resolved to RGB, not as system colour references.
    EXPECT_FALSE(strevant::platform::isSystemColor(m.color(MenuColor::SelMenuBack)));
    EXPECT_EQ(m.DrawStyle(), usXP_Blue);
    EXPECT_EQ(changes.count(), 0);

    const PropertyBag before = saved(m);
    // An unknown style must leave every saved property as it was.
    m.SetMenuStyle(5);
    EXPECT_EQ(saved(m), before);
}

// In CustomAttributes a colour left at zero means "keep". Only the two gradient switches are set,
// so the side bar gradient turns off and every other property stays unchanged.
TEST(MenuStyle, CustomAttributesWithZerosKeepEveryColour)
{
    OrvaneMenu m;
    m.initProperties(ambient());
    m.putSideBarPicFlag(usMiddle);
    const PropertyBag before = saved(m);
    CustomAttributes args;
    args.ShowMainBarGradient = true;
    args.ShowMenuBarGradient = true;
    m.SetCustomAttributes(args);
    PropertyBag after = saved(m);
    EXPECT_FALSE(m.isOn(MenuSwitch::ShowSideBarGradient));
    EXPECT_EQ(m.SideBarPicFlag(), usMiddle);
    // Removed because it is the only property expected to differ.
    after.remove(QStringLiteral("ShowSideBarGradient"));
    EXPECT_EQ(after, before);

    // Black cannot be set this way; any other value is stored as given.
    args[MenuColor::MenuFore] = 0x000001;
    args[MenuColor::MenuBack] = syscolor::Window;
    m.SetCustomAttributes(args);
    EXPECT_EQ(m.color(MenuColor::MenuFore), 0x000001u);
    EXPECT_EQ(m.color(MenuColor::MenuBack), syscolor::Window);
}

// putDrawStyle applies the palette and raises exactly one propertyChanged, whose name argument is
// empty.
TEST(MenuStyle, DrawStylePutAppliesThePaletteButReadingDoesNot)
{
    OrvaneMenu m;
    m.initProperties(ambient());
    QSignalSpy changes(&m, &OrvaneMenu::propertyChanged);
    m.putDrawStyle(usOfficeXp);
    EXPECT_EQ(m.DrawStyle(), usOfficeXp);
    EXPECT_FALSE(m.isOn(MenuSwitch::ShowMainBarGradient));
    EXPECT_EQ(m.color(MenuColor::MenuBack), syscolor::ButtonFace);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), QString());

    // 7 is kept without a palette.
    const OleColor back = m.color(MenuColor::MenuBack);
    // 7 has no palette, so only DrawStyle changes, and it is saved as 7.
    m.putDrawStyle(7);
    EXPECT_EQ(m.DrawStyle(), 7);
    EXPECT_EQ(m.color(MenuColor::MenuBack), back);
    PropertyBag bag = saved(m);
    EXPECT_EQ(bag.readLong(QStringLiteral("DrawStyle"), 0), 7);

    // A saved style 3 with gradients on keeps its gradients and colours.
    OrvaneMenu r;
    PropertyBag styled{{QStringLiteral("DrawStyle"), 3}, {QStringLiteral("MenuBack"), QVariant::fromValue<quint32>(0x445566u)}};
    r.readProperties(styled, ambient(), nullptr);
    EXPECT_EQ(r.DrawStyle(), 3);
    EXPECT_TRUE(r.isOn(MenuSwitch::ShowMainBarGradient));
    EXPECT_EQ(r.color(MenuColor::MenuBack), 0x445566u);
}

// The test expects the environment to report no theme name. AutoThemeWithSystem then leaves every
// saved property alone.
TEST(MenuStyle, AutoThemeChangesNothingWithoutVisualStyles)
{
    OrvaneMenu m;
    m.initProperties(ambient());
    m.putColor(MenuColor::MenuBack, 0x010203);
    const PropertyBag before = saved(m);
    m.AutoThemeWithSystem();
    EXPECT_EQ(GetThemeColorName(), QString());
    EXPECT_EQ(saved(m), before);
}

// ---------------------------------------------------------------------------
// The menu functions on handles

TEST(MenuFunctions, EnableByPositionOrCommandGivesThePreviousState)
{
    OrvaneMenu m;
    // Two separate popup handles, one to serve as a submenu.
    const quint32 h = static_cast<quint32>(m.CreatePopupMenuApi());
    const quint32 sub = static_cast<quint32>(m.CreatePopupMenuApi());
    ASSERT_NE(h, 0u);
    ASSERT_NE(sub, h);
    // Each successful insert returns 1. The last one adds "More" with sub as its submenu, so h
    // ends with four actions.
    EXPECT_EQ(m.InsertMenuItemAPI(QStringLiteral("One"), h, 10, 0), 1);
    EXPECT_EQ(m.InsertMenuItemAPI(QStringLiteral("Two"), h, 2, 0), 1);
    EXPECT_EQ(m.InsertMenuItemAPI(QStringLiteral("Three"), h, 30, 0), 1);
    EXPECT_EQ(m.InsertMenuItemAPI(QStringLiteral("Inner"), sub, 40, 0), 1);
    EXPECT_EQ(m.InsertMenuItemAPI(QStringLiteral("More"), h, 50, sub), 1);
    QMenu* menu = menuapi::menuOf(h);
    ASSERT_TRUE(menu);
    const auto items = menu->actions();
    ASSERT_EQ(items.size(), 4);

    struct Case {
        qint32 posOrId;
        bool enable;
        QVariant byPosition;
        qint32 result;
        QAction* target;
    };
    QAction* inner = menuapi::menuOf(sub)->actions().at(0);
    // The cases run in order on shared state, so each sees what the previous one did. The result
    // is the item's state before the call: 0 when it was enabled, 1 when it was greyed, and -1
    // when nothing matched. With a true position flag, 2 means the third item; otherwise it means
    // command id 2 ("Two"), and the command search also goes into submenus.
    const Case cases[] = {
        {2, false, QVariant(true), 0, items.at(2)},  // the third item
        {2, false, QVariant(true), 1, items.at(2)},  // already greyed
        {2, false, QVariant(false), 0, items.at(1)}, // command 2
        {2, false, QVariant(), 1, items.at(1)},      // a null position flag counts as False
        {40, false, QVariant(false), 0, inner},     // found in the submenu
        {40, true, QVariant(false), 1, inner},
        {7, false, QVariant(true), -1, nullptr},    // no such position
        {99, false, QVariant(false), -1, nullptr},  // no such command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posOrId);
        EXPECT_EQ(m.EnableMenuItemApi(h, c.posOrId, c.enable, c.byPosition), c.result);
        if (c.target) {
            EXPECT_EQ(c.target->isEnabled(), c.enable);
        }
    }
    // An unknown menu handle gives -1.
    EXPECT_EQ(m.EnableMenuItemApi(0xFFFF0000u, 0, true), -1);
    EXPECT_EQ(m.DestroyMenuAPI(sub), 1);
    EXPECT_EQ(m.DestroyMenuAPI(h), 1);
    // A second destroy of the same handle returns 0, and the handle no longer maps to a menu.
    EXPECT_EQ(m.DestroyMenuAPI(h), 0);
    EXPECT_EQ(menuapi::menuOf(h), nullptr);
    // Handles are never given out again.
    EXPECT_GT(static_cast<quint32>(m.CreateMenuAPI()), sub);
}

// Going by these calls, the trailing flags mark a separator, a greyed item and a checked item. An
// insert goes before the item with the same command id, or is appended when the id is not found.
// So "First" lands before "Last" (both id 5), and the separator (77) and "Ticked" (8) go to the
// end. A greyed item stays unchecked even when asked to be checked.
TEST(MenuFunctions, InsertPlacesBeforeTheCommandAndNeverChecksADisabledItem)
{
    OrvaneMenu m;
    const quint32 h = static_cast<quint32>(m.CreatePopupMenuApi());
    m.InsertMenuItemAPI(QStringLiteral("Last"), h, 5, 0);
    m.InsertMenuItemAPI(QStringLiteral("First"), h, 5, 0, false, true, true);
    m.InsertMenuItemAPI(QString(), h, 77, 0, true);
    m.InsertMenuItemAPI(QStringLiteral("Ticked"), h, 8, 0, false, false, true);
    const auto items = menuapi::menuOf(h)->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("First"));
    EXPECT_FALSE(items.at(0)->isEnabled());
    EXPECT_FALSE(items.at(0)->isChecked());
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("Last"));
    EXPECT_TRUE(items.at(2)->isSeparator());
    EXPECT_TRUE(items.at(3)->isChecked());
    EXPECT_EQ(OrvaneMenu::commandId(items.at(3)), 8);
    // An unknown menu or submenu inserts nothing.
    EXPECT_EQ(m.InsertMenuItemAPI(QStringLiteral("x"), 0, 1, 0), 0);
    EXPECT_EQ(m.InsertMenuItemAPI(QStringLiteral("x"), h, 1, 0xFFFF0000u), 0);
    EXPECT_EQ(menuapi::menuOf(h)->actions().size(), 4);
    m.DestroyMenuAPI(h);
}

// Tracking needs an owner window, so a control that has not taken over a window returns 0.
// SetMenuApi copies the handle's items into a window's menu bar, and handle 0 empties that bar.
TEST(MenuFunctions, SetMenuGivesAWindowItsBarAndTrackingWithoutOwnerFails)
{
    OrvaneMenu loose;
    const quint32 h = static_cast<quint32>(loose.CreateMenuAPI());
    loose.InsertMenuItemAPI(QStringLiteral("&Tools"), h, 3, 0);
    EXPECT_EQ(loose.TrackPopupMenuAPI(h, 10, 10, false), 0);

    QMainWindow win;
    // The window id, cut to 32 bits, serves as the window handle for these calls.
    const auto hwnd = static_cast<quint32>(win.winId());
    loose.SetMenuApi(hwnd, h);
    ASSERT_EQ(win.menuBar()->actions().size(), 1);
    EXPECT_EQ(win.menuBar()->actions().at(0)->text(), QStringLiteral("&Tools"));
    loose.DrawMenuBarApi(hwnd);
    loose.SetMenuApi(hwnd, 0);
    EXPECT_TRUE(win.menuBar()->actions().isEmpty());
    loose.DestroyMenuAPI(h);
}

// ---------------------------------------------------------------------------
// On a taken-over window

namespace {

class Methods : public ::testing::Test {
protected:
    void SetUp() override
    {
        win = std::make_unique<QMainWindow>();
        win->setCentralWidget(new QWidget);
        win->resize(480, 360);
        win->move(40, 30);
        file = win->menuBar()->addMenu(QStringLiteral("&File"));
        open = file->addAction(QStringLiteral("&Open\tCtrl+O"));
        open->setObjectName(QStringLiteral("mnuOpen"));
        save = file->addAction(QStringLiteral("&Save"));
        save->setObjectName(QStringLiteral("mnuSave"));
        // An Index property marks Save as an element of an item array; icon keys for it carry
        // ":2".
        save->setProperty("Index", 2);
        file->addSeparator();
        // The File menu is complete before attach takes the window over with the main-window
        // property set.
        skin = OrvaneMenu::attach(win.get(), mainWindowMenuProperties());
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    }
    void TearDown() override
    {
        // Clears any cursor probe a test installed, before the window is destroyed.
        HostProbe::reset();
        win.reset();
    }

    std::unique_ptr<QMainWindow> win;
    // A QPointer becomes null if the control is deleted, for example with the window.
    QPointer<OrvaneMenu> skin;
    QMenu* file = nullptr;
    QAction* open = nullptr;
    QAction* save = nullptr;
};

} // namespace

TEST_F(Methods, MainWindowPropertiesAreReadAsSaved)
{
    // The control of the main window keeps the look its saved properties
    // give: the style's palette is not applied on reading.
    OrvaneMenu fresh;
    fresh.initProperties(ambient());
    EXPECT_EQ(skin->DrawStyle(), usXP_Blue);
    EXPECT_EQ(skin->color(MenuColor::SideBarBkEnd), 15383449u);
    // Every colour except the two side bar gradient ends must read as saved. An entry with a
    // savedDefault of 0 is expected to match a freshly initialised control instead.
    for (int i = 0; i < MenuColorCount; ++i) {
        const auto c = static_cast<MenuColor>(i);
        if (c == MenuColor::SideBarBkStar || c == MenuColor::SideBarBkEnd) {
            continue;
        }
        EXPECT_EQ(skin->color(c), menuColorEntry(c).savedDefault == 0 ? fresh.color(c) : menuColorEntry(c).savedDefault)
            << menuColorEntry(c).name;
    }
}

// Items are matched by their exact caption, '&' included. The icon is keyed "#" plus the item's
// object name, with a default mask of 0xFF00FF, and one propertyChanged with an empty name is
// raised.
TEST_F(Methods, BitmapByCaptionInBothModes)
{
    QSignalSpy changes(skin.data(), &OrvaneMenu::propertyChanged);
    skin->SetBitmapByCaption(QStringLiteral("&Open"), picture(qRgb(255, 0, 0)));
    ASSERT_EQ(skin->iconList().count(), 1);
    EXPECT_EQ(skin->iconList().keyAt(0), QStringLiteral("#mnuOpen"));
    EXPECT_EQ(skin->iconList().at(0).MaskColor, 0xFF00FFu);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), QString());
    // An element of an item array is keyed with its index; case counts.
    skin->SetBitmapByCaption(QStringLiteral("&Save"), picture(qRgb(0, 255, 0)), 0x00FF00);
    // "&save" differs in case from "&Save", so no new icon is added.
    skin->SetBitmapByCaption(QStringLiteral("&save"), picture(qRgb(0, 0, 255)));
    ASSERT_EQ(skin->iconList().count(), 2);
    EXPECT_EQ(skin->iconList().keyAt(1), QStringLiteral("#mnuSave:2"));
    // No picture object removes the icon again.
    skin->SetBitmapByCaption(QStringLiteral("&Open"), ControlPicture());
    ASSERT_EQ(skin->iconList().count(), 1);
    EXPECT_EQ(skin->iconList().keyAt(0), QStringLiteral("#mnuSave:2"));

    // By caption the icon list goes, design-time entries included.
    skin->putSwitch(MenuSwitch::ForceSetBitmap, true);
    skin->SetBitmapByCaption(QStringLiteral("Anything"), picture(qRgb(1, 2, 3)));
    EXPECT_TRUE(skin->iconList().isEmpty());
    ASSERT_EQ(skin->captionIconList().count(), 1);
    EXPECT_EQ(skin->captionIconList().keyAt(0), QStringLiteral("#Anything"));
    // and back: the caption list goes.
    skin->putSwitch(MenuSwitch::ForceSetBitmap, false);
    skin->SetBitmapByCaption(QStringLiteral("&Open"), picture(qRgb(255, 0, 0)));
    EXPECT_TRUE(skin->captionIconList().isEmpty());
    EXPECT_EQ(skin->iconList().count(), 1);
}

// Side bar pictures are keyed "#" plus the caption as given, whether or not an item has that
// caption. Both ShowSideBar and SideBarPicForLastMenuItem must be on for a picture to be stored,
// and an empty picture removes one.
TEST_F(Methods, SideBarPictureByCaptionOnlyWithItsSwitches)
{
    skin->putSwitch(MenuSwitch::ShowSideBar, true);
    skin->putSwitch(MenuSwitch::SideBarPicForLastMenuItem, true);
    skin->SetSideBarPicByCaption(QStringLiteral("&Save"), picture(qRgb(9, 9, 9)));
    skin->SetSideBarPicByCaption(QStringLiteral("Other"), picture(qRgb(9, 9, 9)));
    ASSERT_EQ(skin->sideBarPicList().count(), 2);
    EXPECT_EQ(skin->sideBarPicList().keyAt(0), QStringLiteral("#&Save"));
    skin->SetSideBarPicByCaption(QStringLiteral("Other"), ControlPicture());
    EXPECT_EQ(skin->sideBarPicList().count(), 1);
    // Side bar on, picture switch off: nothing changes.
    skin->putSwitch(MenuSwitch::SideBarPicForLastMenuItem, false);
    skin->SetSideBarPicByCaption(QStringLiteral("New"), picture(qRgb(9, 9, 9)));
    EXPECT_EQ(skin->sideBarPicList().count(), 1);
    // Side bar off empties the list whatever is passed.
    skin->putSwitch(MenuSwitch::ShowSideBar, false);
    skin->SetSideBarPicByCaption(QStringLiteral("New"), picture(qRgb(9, 9, 9)));
    EXPECT_TRUE(skin->sideBarPicList().isEmpty());
}

TEST_F(Methods, ContainerMenusInMenuOrder)
{
    // The File menu's own action comes first, followed by its items in menu order.
    const QList<QAction*> menus = skin->GetContainerMenus();
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus.at(0), file->menuAction());
    EXPECT_EQ(menus.at(1), open);
    EXPECT_EQ(menus.at(2), save);
    EXPECT_EQ(menuCaption(menus.at(3)), QStringLiteral("-"));
    // menuCaption gives the whole text, the tab and shortcut part included.
    EXPECT_EQ(menuCaption(open), QStringLiteral("&Open\tCtrl+O"));
}

TEST_F(Methods, TrackedPopupIsSkinnedAndItsItemRaisesItemLeftClick)
{
    const quint32 h = static_cast<quint32>(skin->CreatePopupMenuApi());
    skin->InsertMenuItemAPI(QStringLiteral("Alpha"), h, 501, 0);
    skin->InsertMenuItemAPI(QStringLiteral("Beta"), h, 502, 0);
    skin->InsertMenuItemAPI(QStringLiteral("Gamma"), h, 1, 0);
    QMenu* popup = menuapi::menuOf(h);
    QSignalSpy clicks(skin.data(), &OrvaneMenu::ItemLeftClick);
    // A fixed cursor position, so the default placement of a tracked popup is predictable.
    HostProbe::setCursorProbe([] { return QPoint(200, 300); });

    // TrackPopupMenuAPI only returns after the popup closes, so each choice is scheduled on a zero
    // timer before the call. It then runs from inside the popup's event loop, takes an optional
    // screenshot and position, and presses Return on the item at index.
    const auto pickLater = [&](int index, QImage* shot, QPoint* pos) {
        QTimer::singleShot(0, [=] {
            (void)QTest::qWaitForWindowExposed(popup);
            QCoreApplication::processEvents();
            if (shot) {
                *shot = popup->grab().toImage();
            }
            if (pos) {
                *pos = popup->pos();
            }
            popup->setActiveAction(popup->actions().at(index));
            QTest::keyClick(popup, Qt::Key_Return);
        });
    };
    QImage shot;
    QPoint pos;
    pickLater(1, &shot, &pos);
    EXPECT_EQ(skin->TrackPopupMenuAPI(h), 1);
    EXPECT_EQ(pos, QPoint(200, 300));
    ASSERT_EQ(clicks.count(), 1);
    // The click carries the chosen item's command id, 502 for "Beta".
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 502);
    // Skinned: the frame in MenuBorder, the icon column from MenuBarStar.
    const MenuLook look = skin->look();
    EXPECT_EQ(px(shot, 0, 0), look.color(MenuColor::MenuBorder));
    // Pixel (0, 0) lies on the frame; pixel (1, 3) lies in the icon column, whose colour is
    // compared after resolving any system colour reference.
    EXPECT_EQ(px(shot, 1, 3), resolveOleColor(look.color(MenuColor::MenuBarStar)));

    // Command 1 raises nothing; at (X, y) with its bottom there.
    pickLater(2, nullptr, &pos);
    EXPECT_EQ(skin->TrackPopupMenuAPI(h, 100, 400, false, true), 1);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(pos, QPoint(100, 400 - popup->height()));
    skin->DestroyMenuAPI(h);
}
