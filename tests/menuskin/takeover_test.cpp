/*
 * Drives a real main window whose menu bar the control has taken over, using mouse and key input
 * and grabbed pixels. The TakeOver fixture builds a File, Edit and Help bar with a shortcut, a
 * separator, a submenu, a disabled item and a checked item, attaches the control with the main
 * window's saved properties, and waits until the window is shown. The tests check the bar's and
 * pop-ups' geometry against ItemHeight, MeasureMenuItem and pad, and the drawn colours against the
 * skin's look. They also check the signals raised for clicks, shortcuts and highlights, and how
 * the control follows renamed items, a replaced bar, another window and its own removal.
 */
#include "menuskin/orvanemenu.h"

#include "skincheck.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace velloran;
using namespace velloran::test;
using strevant::platform::ControlFont;
using strevant::platform::ControlPicture;

namespace {

// A small main window with a menu bar of three menus, taken over by the
// control with the main window's saved properties.
class TakeOver : public ::testing::Test {
protected:
    // save and open count their own triggers, so tests can show that an action's handler still
    // runs under the skin.
    void SetUp() override
    {
        win = std::make_unique<QMainWindow>();
        win->setCentralWidget(new QWidget);
        win->resize(640, 420);
        win->move(40, 30);
        QMenuBar* bar = win->menuBar();
        file = bar->addMenu(QStringLiteral("&File"));
        open = file->addAction(QStringLiteral("&Open"));
        open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        save = file->addAction(QStringLiteral("&Save"));
        file->addSeparator();
        recent = file->addMenu(QStringLiteral("&Recent"));
        recent->addAction(QStringLiteral("a.dat"));
        recent->addAction(QStringLiteral("b.dat"));
        file->addAction(QStringLiteral("E&xit"));
        edit = bar->addMenu(QStringLiteral("&Edit"));
        undo = edit->addAction(QStringLiteral("&Undo"));
        undo->setEnabled(false);
        grid = edit->addAction(QStringLiteral("&Grid"));
        grid->setCheckable(true);
        grid->setChecked(true);
        bar->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
        QObject::connect(save, &QAction::triggered, [this] { ++saves; });
        QObject::connect(open, &QAction::triggered, [this] { ++opens; });

        skin = OrvaneMenu::attach(win.get(), mainWindowMenuProperties());
        win->show();
        // Waits for the window to be exposed and flushes pending events, so geometry and grabbed
        // pixels already follow the skin's layout.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The menus are held as QPointer because replacing the bar deletes them. Any pop-up still
        // visible is hidden before the window goes, so it does not carry over into the next test.
        for (const QPointer<QMenu>& m : {recent, file, edit}) {
            if (m && m->isVisible()) {
                m->hide();
            }
        }
        win.reset();
    }

    QMenuBar* bar() const { return win->menuBar(); }
    // The centre of a menu's title on the bar, in bar coordinates.
    QPoint barItemCentre(QMenu* menu) const
    {
        return bar()->actionGeometry(menu->menuAction()).center();
    }
    // Opens a menu with a real click, then waits until it is shown and exposed so that grabs see
    // it painted.
    void openFromBar(QMenu* menu)
    {
        QTest::mouseClick(bar(), Qt::LeftButton, {}, barItemCentre(menu));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        QCoreApplication::processEvents();
    }
    // Moves the pointer onto an item in a few steps: a menu ignores the
    // pointer until it has moved away from where the menu opened, which an
    // earlier test may have left right there.
    static void hover(QMenu* menu, QAction* action)
    {
        const QPoint target = menu->actionGeometry(action).center();
        for (int step = 8; step >= 0; --step) {
            QTest::mouseMove(menu, target + QPoint(step % 2, 0));
        }
    }
    // The extra width a title or item gets beyond its measured caption: twice the menu font's
    // average character width.
    int pad() const { return 2 * QFontMetrics(skin->menuFont()).averageCharWidth(); }

    std::unique_ptr<QMainWindow> win;
    QPointer<OrvaneMenu> skin;
    QPointer<QMenu> file;
    QPointer<QMenu> recent;
    QPointer<QMenu> edit;
    QAction* open = nullptr;
    QAction* save = nullptr;
    QAction* undo = nullptr;
    QAction* grid = nullptr;
    int saves = 0;
    int opens = 0;
};

} // namespace

TEST_F(TakeOver, BarIsWidgetDrawnMeasuredAndPaintedInTheSkin)
{
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->hostForm(), win.get());
    EXPECT_EQ(skin->barMenu(), bar());
    EXPECT_FALSE(bar()->isNativeMenuBar());
    // The bar is one pixel taller than an item. Each title starts at the bar's top-left, is one
    // item high, and is its measured caption plus pad wide.
    EXPECT_EQ(bar()->height(), skin->ItemHeight() + 1);

    const MenuLook look = skin->look();
    const QRect g = bar()->actionGeometry(file->menuAction());
    EXPECT_EQ(g.topLeft(), QPoint(0, 0));
    EXPECT_EQ(g.height(), skin->ItemHeight());
    EXPECT_EQ(g.width(), MeasureMenuItem(look, QStringLiteral("&File"), 0x100, true, false).width() + pad());

    const QImage shot = bar()->grab().toImage();
    // The gradient starts in MainBarBackStar at the left edge.
    EXPECT_EQ(px(shot, 0, 0), 0xEABB99u);
    EXPECT_EQ(px(shot, 0, shot.height() - 1), 0xEABB99u);
    EXPECT_NE(px(shot, shot.width() - 1, 0), 0xEABB99u);
}

TEST_F(TakeOver, ActionsGetStableCommandIdsInMenuOrder)
{
    // The ids fit a depth-first walk of the bar, with each menu's title before its items. The
    // skipped numbers 5, 6 and 9 fall on the separator, the Recent title and Exit.
    EXPECT_EQ(OrvaneMenu::commandId(file->menuAction()), 2);
    EXPECT_EQ(OrvaneMenu::commandId(open), 3);
    EXPECT_EQ(OrvaneMenu::commandId(save), 4);
    EXPECT_EQ(OrvaneMenu::commandId(recent->actions().at(0)), 7);
    EXPECT_EQ(OrvaneMenu::commandId(recent->actions().at(1)), 8);
    EXPECT_EQ(OrvaneMenu::commandId(edit->menuAction()), 10);
    EXPECT_EQ(OrvaneMenu::commandId(undo), 11);
    EXPECT_EQ(OrvaneMenu::commandId(grid), 12);
}

TEST_F(TakeOver, PopupOpensOverTheBarItemsLastRowWithTheSkinsFrame)
{
    openFromBar(file);
    const QRect item = bar()->actionGeometry(file->menuAction());
    const QPoint itemBottomLeft = bar()->mapToGlobal(item.bottomLeft());
    // The pop-up's top-left corner sits on the bar item's bottom-left corner, so the pop-up
    // overlaps the item's last row.
    EXPECT_EQ(file->pos(), QPoint(itemBottomLeft.x(), itemBottomLeft.y()));

    const int ih = skin->ItemHeight();
    const int W = file->width();
    const int H = file->height();
    const QRect first = file->actionGeometry(open);
    // Items start one pixel in and two down, and take the width less 6. The height counts four
    // items, the 2-pixel separator and 6 more for the frame.
    EXPECT_EQ(first, QRect(1, 2, W - 6, ih));
    EXPECT_EQ(file->actionGeometry(file->actions().at(2)).height(), 2); // separator
    EXPECT_EQ(H, 4 * ih + 2 + 6);
    const MenuLook look = skin->look();
    const int widest =
        MeasureMenuItem(look, QStringLiteral("&Open\t") + open->shortcut().toString(QKeySequence::NativeText),
                        0x100, false, false)
            .width();
    EXPECT_EQ(W - 6, widest + pad());

    const QImage shot = file->grab().toImage();
    // In the top row, the border appears only at the ends of the bar item's width, with the menu
    // back between them, which leaves the edge open toward the bar item.
    const int bw = item.width();
    EXPECT_EQ(px(shot, 0, 0), 0xCB8C6Au);        // MenuBorder
    EXPECT_EQ(px(shot, 1, 0), look.color(MenuColor::MenuBack)); // open edge
    EXPECT_EQ(px(shot, bw - 2, 0), look.color(MenuColor::MenuBack));
    EXPECT_EQ(px(shot, bw - 1, 0), 0xCB8C6Au);
    EXPECT_EQ(px(shot, 1, 2), 0xFFFFFFu);        // icon column starts in MenuBarStar
    EXPECT_EQ(px(shot, 1 + ih + 1, 3), 0xF6F6F6u); // text area in MenuPopupBack
    EXPECT_EQ(px(shot, W - 6, 10), 0xCB8C6Au);   // the items' right border
    EXPECT_EQ(px(shot, 10, H - 4), 0xCB8C6Au);   // the frame's bottom row

    // The shadow blends MenuShadow into what lay under the pop-up.
    const QImage frame = skin->popupFrame(file);
    ASSERT_EQ(frame.size(), file->size());
    // The rightmost pixel is taken as the colour that lay under the pop-up, and the shadow column
    // mixes in 0x902D00 at weight 64 out of 255.
    EXPECT_EQ(px(frame, W - 5, 40), BlendColor(0x902D00u, px(frame, W - 1, 40), 64));
}

TEST_F(TakeOver, ClickRaisesItemLeftClickAndTheActionsOwnHandlerRuns)
{
    QSignalSpy clicks(skin.data(), &OrvaneMenu::ItemLeftClick);
    QSignalSpy highlights(skin.data(), &OrvaneMenu::Highlight);
    openFromBar(file);
    const QPoint target = file->actionGeometry(save).center();
    hover(file, save);
    // Highlight is checked only after a grab has painted the selected item.
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->activeAction() == save; }));
    file->grab();
    EXPECT_TRUE(highlights.contains(QVariantList{QStringLiteral("&Save")}));
    QTest::mouseClick(file, Qt::LeftButton, {}, target);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !file->isVisible(); }));
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(clicks.count(), 1);
    // ItemLeftClick carries the action's command id, and the action's own triggered handler runs
    // as well.
    EXPECT_EQ(clicks.at(0).at(0).toInt(), OrvaneMenu::commandId(save));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !skin->inMenuLoop(); }));
    // Once the menu loop has ended, the last Highlight carries an empty caption.
    EXPECT_EQ(highlights.last().at(0).toString(), QString());
}

TEST_F(TakeOver, ShortcutCommandCarriesTheAcceleratorFlag)
{
    QSignalSpy clicks(skin.data(), &OrvaneMenu::ItemLeftClick);
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    QTest::keyClick(win->centralWidget(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opens, 1);
    ASSERT_EQ(clicks.count(), 1);
    // A command reached through its shortcut has 0x10000 OR'd onto its id.
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 0x10000 | OrvaneMenu::commandId(open));
    open->trigger(); // not through the shortcut: the plain identifier
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks.at(1).at(0).toInt(), OrvaneMenu::commandId(open));
}

TEST_F(TakeOver, RightClicksReportTheItemsTextUpToTheTab)
{
    QSignalSpy barClicks(skin.data(), &OrvaneMenu::MainBarRightClick);
    QTest::mouseClick(bar(), Qt::RightButton, {}, barItemCentre(edit));
    // The second click lands past the last title, near the bar's right end, and is reported with
    // an empty caption.
    QTest::mouseClick(bar(), Qt::RightButton, {}, QPoint(bar()->width() - 3, 5));
    ASSERT_EQ(barClicks.count(), 2);
    EXPECT_EQ(barClicks.at(0).at(0).toString(), QStringLiteral("&Edit"));
    EXPECT_EQ(barClicks.at(1).at(0).toString(), QString());

    QSignalSpy itemClicks(skin.data(), &OrvaneMenu::ItemRightClick);
    openFromBar(file);
    const QPoint target = file->actionGeometry(open).center();
    hover(file, open);
    QTest::mouseClick(file, Qt::RightButton, {}, target);
    ASSERT_GE(itemClicks.count(), 1);
    // Only the caption before the tab is reported, without the shortcut text.
    EXPECT_EQ(itemClicks.at(0).at(0).toString(), QStringLiteral("&Open"));
}

TEST_F(TakeOver, SubmenuOpensLevelWithItsItemWithAClosedFrame)
{
    openFromBar(file);
    QAction* recentItem = recent->menuAction();
    hover(file, recentItem);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recent->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(recent));
    const int itemTop = file->mapToGlobal(file->actionGeometry(recentItem).topLeft()).y();
    // The submenu's top lines up with its item's top, in global coordinates.
    EXPECT_EQ(recent->pos().y(), itemTop);
    recent->grab();
    const QImage frame = skin->popupFrame(recent);
    ASSERT_FALSE(frame.isNull());
    // Unlike a pop-up opened from the bar, a submenu's top row is border all the way across.
    EXPECT_EQ(px(frame, 5, 0), 0xCB8C6Au);
}

TEST_F(TakeOver, DisabledAndCheckedItemsAreDrawnFromTheirState)
{
    openFromBar(edit);
    const QImage shot = edit->grab().toImage();
    const MenuLook look = skin->look();
    const QRect g = edit->actionGeometry(grid);
    // The check box of the checked item, inside the icon column.
    EXPECT_EQ(px(shot, g.x() + 1, g.y() + 1), MemDC::translateColor(look.color(MenuColor::SelMenuBorder)));
    // Disabled items may be selected and are then boxed in the disabled colours.
    hover(edit, undo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->activeAction() == undo; }));
    const QImage hot = edit->grab().toImage();
    const QRect u = edit->actionGeometry(undo);
    // The selected disabled item is boxed in DisabledMenuBorder, passed through
    // MemDC::translateColor just like the check box colour.
    EXPECT_EQ(px(hot, u.x() + 1, u.y()), MemDC::translateColor(look.color(MenuColor::DisabledMenuBorder)));
}

TEST_F(TakeOver, NewTextsAreCaptionedLiveAndRemeasured)
{
    file->menuAction()->setText(QStringLiteral("&Datei"));
    open->setText(QStringLiteral("&Öffnen"));
    // Text changes are picked up once the event loop has run. The records then hold the new
    // captions with the tab and shortcut, and the bar title is measured again.
    QCoreApplication::processEvents();
    const auto has = [this](const QString& caption) {
        for (const MenuItemRecord& r : skin->menuItemList()) {
            if (r.Caption == caption) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has(QStringLiteral("&Datei")));
    EXPECT_TRUE(has(QStringLiteral("&Öffnen\t") + open->shortcut().toString(QKeySequence::NativeText)));
    const MenuLook look = skin->look();
    EXPECT_EQ(bar()->actionGeometry(file->menuAction()).width(),
              MeasureMenuItem(look, QStringLiteral("&Datei"), 0x100, true, false).width() + pad());

    QSignalSpy highlights(skin.data(), &OrvaneMenu::Highlight);
    openFromBar(file);
    hover(file, open);
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->activeAction() == open; }));
    file->grab();
    // Highlight reports the renamed caption without its shortcut.
    EXPECT_TRUE(highlights.contains(QVariantList{QStringLiteral("&Öffnen")}));
}

TEST_F(TakeOver, ReplacedBarIsTakenOverInItsTurn)
{
    auto* newBar = new QMenuBar;
    QMenu* tools = newBar->addMenu(QStringLiteral("&Tools"));
    tools->addAction(QStringLiteral("&Options"));
    win->setMenuBar(newBar);
    // setMenuBar deletes the old bar along with its menus. The control moves to the new bar only
    // once it notices the change, so the test waits for that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return skin->barMenu() == newBar; }));
    EXPECT_FALSE(newBar->isNativeMenuBar());
    EXPECT_NE(newBar->style(), QApplication::style());
    EXPECT_EQ(newBar->height(), skin->ItemHeight() + 1);
    // The new bar's items get positive item data, and the bar gets a style of the control's own
    // rather than the application style.
    EXPECT_GT(skin->itemData(tools, tools->actions().at(0)), 0);
}

TEST_F(TakeOver, RemovingTheControlGivesTheMenusTheirOwnLookBack)
{
    const int before = bar()->height();
    // Deleting the control puts the application style back on the bar and the menus, clears the
    // pop-up margins, and lets the bar take a height of its own again.
    delete skin.data();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar()->style(), QApplication::style());
    EXPECT_EQ(file->style(), QApplication::style());
    EXPECT_EQ(file->contentsMargins(), QMargins());
    EXPECT_NE(bar()->height(), before);
}

TEST_F(TakeOver, ControlEndsWithItsWindow)
{
    // The control is destroyed along with its window, so the QPointer clears.
    win.reset();
    EXPECT_TRUE(skin.isNull());
}

TEST_F(TakeOver, ItemPictureIsFoundThroughTheActionsNameInTheIconList)
{
    // The icon key is # followed by the action's object name. open has no such entry, so its row
    // shows no picture.
    save->setObjectName(QStringLiteral("mnuSave"));
    QImage red(18, 18, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    IconList list;
    list.add(QStringLiteral("#mnuSave"),
             IconEntry{ControlPicture(red), 0, QStringLiteral("#mnuSave")});
    skin->SetIconList(list);
    openFromBar(file);
    const QImage shot = file->grab().toImage();
    const QRect g = file->actionGeometry(save);
    // Unselected: faded into MenuBack, two pixels into the item plus the
    // cell's own centring.
    const OleColor faded = BlendColor(skin->color(MenuColor::MenuBack), 0x0000FFu, 70);
    // qRgb(255, 0, 0) reads as 0x0000FF in &HBBGGRR order; the unselected picture is shown with
    // MenuBack at weight 70.
    EXPECT_EQ(px(shot, g.x() + 3, g.y() + 3), faded);
    EXPECT_NE(px(shot, g.x() + 3, file->actionGeometry(open).y() + 3), faded);
}

TEST_F(TakeOver, InitOnAnotherWindowLetsGoOfTheFirst)
{
    QMainWindow other;
    other.menuBar()->addMenu(QStringLiteral("&Other"))->addAction(QStringLiteral("&Go"));
    IconList list;
    list.add(QStringLiteral("#k"), IconEntry{ControlPicture(), 0, QStringLiteral("#k")});
    skin->SetIconList(list);
    // Init on another window gives the first bar its own style and margins back and takes over the
    // other window's bar. It keeps the icon list and drops every item record of the old bar.
    skin->Init(&other);
    EXPECT_EQ(skin->hostForm(), &other);
    EXPECT_EQ(bar()->style(), QApplication::style());
    EXPECT_EQ(file->contentsMargins(), QMargins());
    EXPECT_EQ(skin->iconList().count(), 1);
    EXPECT_NE(other.menuBar()->style(), QApplication::style());
    for (const MenuItemRecord& r : skin->menuItemList()) {
        EXPECT_NE(r.hMenu.data(), bar());
    }
}

TEST_F(TakeOver, CustomFontHandlerMayRecolourTheItems)
{
    // With AllowCustomFont on, the control raises CustomDrawItemFont for the items it draws, and
    // the handler may change the text colour it is given.
    skin->putSwitch(MenuSwitch::AllowCustomFont, true);
    QStringList captions;
    QObject::connect(skin.data(), &OrvaneMenu::CustomDrawItemFont,
                     [&captions](ControlFont&, const QString& caption, OleColor& fore) {
                         captions.append(caption);
                         fore = 0x0000FFu;
                     });
    openFromBar(edit);
    const QImage shot = edit->grab().toImage();
    EXPECT_TRUE(captions.contains(QStringLiteral("&Grid")));
    const QRect g = edit->actionGeometry(grid);
    int red = 0;
    for (int y = g.top(); y <= g.bottom(); ++y) {
        // Starting one ItemHeight into the item skips the icon column, so only text pixels are
        // counted as red.
        for (int x = g.left() + skin->ItemHeight(); x <= g.right(); ++x) {
            red += px(shot, x, y) == 0x0000FFu ? 1 : 0;
        }
    }
    EXPECT_GT(red, 0);
}
