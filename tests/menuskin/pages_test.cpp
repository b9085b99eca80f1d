/*
 * Tests two property pages and their helpers. PagBitmaps edits the icons of a form's menu through
 * OrvaneMenu, and PagTBButtons edits the buttons of an OrvaneToolBar; maskColorOfText,
 * maskColorText and IconToBitmap are the helpers. Each fixture puts its page in a PropertySheet,
 * hands it ScriptedPrompts, and selects a control. The prompts supply queued file names and
 * colours, record every message and dialog request, and cancel when their queue is empty. Edits
 * stay on the page until Apply or OK writes them to the control, while Cancel or Escape drops
 * them; bitmaps and the colour file live in a QTemporaryDir.
 */
#include "menuskin/orvanemenu.h"
#include "menuskin/orvanetoolbar.h"
#include "menuskin/propertypages.h"
#include "platform/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velloran;
using strevant::platform::ScriptedPrompts;
using strevant::platform::SettingsStore;

namespace {

// Sets the object name and returns the same action, so items can be named where they are added.
QAction* named(QAction* a, const char* name)
{
    a->setObjectName(QLatin1String(name));
    return a;
}

// A form with File (Open with a tab, a separator, Exit) and View, taken over
// by a menu control, and a sheet showing the menu-icon page.
struct IconPage : ::testing::Test {
    QMainWindow form;
    // Declared after form, because members are initialised in declaration order and the
    // initialiser needs &form; the form is its Qt parent.
    OrvaneMenu* menu = new OrvaneMenu(&form);
    PropertySheet sheet;
    PagBitmaps* page = new PagBitmaps;
    ScriptedPrompts prompts;
    QTemporaryDir dir;

    void SetUp() override
    {
        QMenu* file = form.menuBar()->addMenu(QStringLiteral("&File"));
        file->menuAction()->setObjectName(QStringLiteral("mnuFile"));
        named(file->addAction(QStringLiteral("&Open\tCtrl+O")), "mnuOpen");
        named(file->addSeparator(), "mnuSep");
        named(file->addAction(QStringLiteral("E&xit")), "mnuExit");
        // The control is initialised before it takes the form over, and the sheet gets its prompts
        // before the selection loads the page.
        menu->initProperties({});
        menu->Init(&form);
        sheet.addPage(page, QStringLiteral("菜单图标"));
        sheet.setPrompts(&prompts);
        sheet.setSelection({menu});
    }

    // A page line has tab-separated fields, and the third holds the object name. Returns -1 when
    // no line has that name.
    int lineOf(const QString& name) const
    {
        for (int i = 0; i < page->lineCount(); ++i) {
            if (page->lineText(i).section(QLatin1Char('\t'), 2) == name) {
                return i;
            }
        }
        return -1;
    }

    // A 4 x 3 bitmap of one colour with its own bottom-left pixel.
    QString bitmap(const char* name, QRgb fill, QRgb bottomLeft)
    {
        // In a 4 x 3 image the bottom-left pixel is (0, 2); the page proposes the mask colour from
        // that corner.
        QImage img(4, 3, QImage::Format_RGB32);
        img.fill(fill);
        img.setPixel(0, 2, bottomLeft);
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(img.save(path, "BMP"));
        return path;
    }
};

} // namespace

TEST_F(IconPage, ListsEveryItemWithTabsShownAndSeparatorsNotOffered)
{
    ASSERT_EQ(page->lineCount(), 4);
    // The item's tab is shown as the two characters "\t". The separator is listed as "-" but is
    // not offered in the combo box, which holds the File menu and its other items.
    EXPECT_EQ(page->lineText(lineOf(QStringLiteral("mnuOpen"))), QStringLiteral("\t&Open\\tCtrl+O\tmnuOpen"));
    EXPECT_EQ(page->lineText(lineOf(QStringLiteral("mnuSep"))), QStringLiteral("\t-\tmnuSep"));
    QStringList offered;
    for (int i = 0; i < page->cobMenus->count(); ++i) {
        offered << page->cobMenus->itemText(i);
    }
    EXPECT_EQ(offered, QStringList({QStringLiteral("mnuFile (&File)"), QStringLiteral("mnuOpen (&Open\tCtrl+O)"),
                                    QStringLiteral("mnuExit (E&xit)")}));
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
}

TEST_F(IconPage, AnOpenedBitmapProposesItsCornerAndIsSavedAfterApply)
{
    // add marks the selected line and updates the count label. A second add on a marked line
    // changes nothing.
    page->selectLine(lineOf(QStringLiteral("mnuOpen")));
    page->add();
    EXPECT_EQ(page->labNum->text(), QStringLiteral("共设置了1个图标"));
    EXPECT_TRUE(page->PicContainer->isVisibleTo(page));
    page->add(); // the line has its mark now: nothing happens
    EXPECT_EQ(page->pageIconList().count(), 1);

    // A magenta corner is painted transparent: the new black surface shows through.
    prompts.queueFileName(bitmap("m.bmp", qRgb(0, 0, 255), qRgb(255, 0, 255)));
    page->open();
    EXPECT_EQ(page->cobMaskColor->currentText(), QStringLiteral("#0"));
    // A grey corner proposes #C0C0C0. The last file request asks for ICO by default, with filter
    // index 1.
    prompts.queueFileName(bitmap("g.bmp", qRgb(0, 0, 255), qRgb(0xC0, 0xC0, 0xC0)));
    page->open();
    EXPECT_EQ(page->cobMaskColor->currentText(), QStringLiteral("#C0C0C0"));
    const auto& request = prompts.calls().back().file;
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.defaultExtension, QStringLiteral("ICO"));
    EXPECT_TRUE(request.filter.startsWith(QStringLiteral("图标文件 (*.ico)|*.ico|")));

    EXPECT_TRUE(sheet.applyButton()->isEnabled());
    // Apply writes the page's icons to the control and turns the Apply button off again.
    sheet.apply();
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    ASSERT_EQ(menu->iconList().count(), 1);
    EXPECT_EQ(menu->iconList().keyAt(0), QStringLiteral("#mnuOpen"));
    EXPECT_EQ(menu->iconList().at(0).MaskColor, 0xC0C0C0u);
    EXPECT_EQ(menu->iconList().at(0).Picture.size(), QSize(4, 3));

    // Icons are saved as BmpCount plus Key:n and Bmp:n pairs numbered from 1.
    strevant::platform::PropertyBag bag;
    menu->writeProperties(bag);
    EXPECT_EQ(bag.read(QStringLiteral("BmpCount"), 0).toInt(), 1);
    EXPECT_EQ(bag.read(QStringLiteral("Key:1"), QString()).toString(), QStringLiteral("#mnuOpen"));
    EXPECT_EQ(bag.read(QStringLiteral("Bmp:1"), QVariant()).value<ControlPicture>().size(), QSize(4, 3));

    // The page keeps its control: an edit after Apply still reaches it.
    EXPECT_EQ(page->editedMenu(), menu);
    // Parsed as unsigned hex, so the text gives 0xFFFF.
    page->cobMaskColor->setEditText(QStringLiteral("#FFFF"));
    sheet.apply();
    EXPECT_EQ(menu->iconList().at(0).MaskColor, 0xFFFFu); // unsigned, not -1
}

// The first open gets a file that is not a picture and ends without marking the page modified. The
// second finds the prompt queue empty, so the dialog is cancelled, yet it still marks the page
// modified.
TEST_F(IconPage, FailedOrCancelledOpens)
{
    page->selectLine(lineOf(QStringLiteral("mnuExit")));
    page->add();
    sheet.apply();
    const QString notPicture = dir.filePath(QStringLiteral("x.wmf"));
    QFile f(notPicture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    prompts.queueFileName(notPicture);
    page->open();
    EXPECT_FALSE(page->Modified()); // ends at once
    page->open(); // cancelled: still marks the page modified
    EXPECT_TRUE(page->Modified());
}

// Changing Exit's key to one Open already holds is refused, so both entries keep their keys and
// order. Exit's new mask is still applied, and a size text without digits sets BitmapSize to 0.
TEST_F(IconPage, AKeyOtherEntryHoldsIsRefusedAndTheEntryKeepsKeyAndPlace)
{
    for (const char* name : {"mnuOpen", "mnuExit"}) {
        page->selectLine(lineOf(QLatin1String(name)));
        page->add();
    }
    page->selectLine(lineOf(QStringLiteral("mnuExit")));
    page->cobMenus->setEditText(QStringLiteral("mnuOpen (&Open)"));
    page->cobMaskColor->setEditText(QStringLiteral("#FF"));
    page->cobSize->setEditText(QStringLiteral("abc"));
    sheet.apply();
    ASSERT_EQ(menu->iconList().count(), 2);
    EXPECT_EQ(menu->iconList().keyAt(0), QStringLiteral("#mnuOpen"));
    EXPECT_EQ(menu->iconList().keyAt(1), QStringLiteral("#mnuExit"));
    EXPECT_EQ(menu->iconList().at(1).MaskColor, 0xFFu);
    EXPECT_EQ(menu->BitmapSize(), 0); // a size without digits
    EXPECT_EQ(page->labNum->text(), QStringLiteral("共设置了2个图标"));
}

// Cancel drops what the page holds: the next showing loads the control's
// values with Apply off, and OK then leaves the control as it was.
TEST_F(IconPage, CancelDropsTheEditsAndTheNextShowingLoadsTheControl)
{
    // The control's values before editing, for comparing after Cancel and after OK.
    const qint32 size = menu->BitmapSize();
    const bool selectDisabled = menu->isOn(MenuSwitch::SelectDisabled);
    sheet.show();
    page->selectLine(lineOf(QStringLiteral("mnuOpen")));
    page->add();
    page->cobSize->setEditText(QString::number(size + 8));
    page->chkDisabled->click();
    ASSERT_TRUE(sheet.applyButton()->isEnabled());
    sheet.cancel();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(menu->BitmapSize(), size);
    EXPECT_EQ(menu->isOn(MenuSwitch::SelectDisabled), selectDisabled);
    EXPECT_EQ(menu->iconList().count(), 0);

    // Selecting the same control again and showing the sheet reloads the page from the control.
    sheet.setSelection({menu});
    sheet.show();
    EXPECT_EQ(page->cobSize->currentText(), QString::number(size));
    EXPECT_EQ(page->chkDisabled->isChecked(), selectDisabled);
    EXPECT_EQ(page->pageIconList().count(), 0);
    EXPECT_EQ(page->labNum->text(), QStringLiteral("共设置了0个图标"));
    EXPECT_EQ(page->lineText(lineOf(QStringLiteral("mnuOpen"))), QStringLiteral("\t&Open\\tCtrl+O\tmnuOpen"));
    EXPECT_FALSE(page->Changed());
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    sheet.ok();
    EXPECT_EQ(menu->BitmapSize(), size);
    EXPECT_EQ(menu->isOn(MenuSwitch::SelectDisabled), selectDisabled);
    EXPECT_EQ(menu->iconList().count(), 0);
}

// maskColorOfText always skips the first character, so "FF" reads only its second F. Hex digits
// are read up to the first non-hex character ("#12G4" gives 0x12), "#" alone gives 0, and a value
// above 32 bits gives no colour.
TEST(Pages, MaskTextsAndIconBitmaps)
{
    const struct {
        const char* text;
        std::optional<quint32> color;
    } cases[] = {{"#FFFF", 0xFFFFu}, {"#ff00ff", 0xFF00FFu}, {"FF", 0xFu}, {"#", 0u}, {"#12G4", 0x12u},
                 {"#FFFFFFFF", 0xFFFFFFFFu}, {"#100000000", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(maskColorOfText(QLatin1String(c.text)), c.color) << c.text;
    }
    EXPECT_EQ(maskColorText(0xC0C0C0), QStringLiteral("#C0C0C0"));
    EXPECT_EQ(maskColorText(0xFF), QStringLiteral("#FF"));
    EXPECT_TRUE(platformIsNT());
    QImage icon(2, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
    icon.setPixel(1, 0, qRgb(0, 128, 0));
    // With true, fully transparent pixels become the mask colour and opaque ones keep their
    // colour. With false, the result is an empty picture.
    const ControlPicture bitmap = IconToBitmap(ControlPicture(icon), true, 0xFF00FFu);
    EXPECT_EQ(bitmap.image().pixel(0, 0), qRgb(255, 0, 255));
    EXPECT_EQ(bitmap.image().pixel(1, 0), qRgb(0, 128, 0));
    EXPECT_TRUE(IconToBitmap(ControlPicture(icon), false, 0xFF00FFu).isNone());
}

namespace {

// bar gets buttons a, b, c with captions A, B, C; other has none, so a selection change can be
// checked against an empty toolbar.
struct ButtonPage : ::testing::Test {
    QWidget host;
    OrvaneToolBar* bar = new OrvaneToolBar(&host);
    OrvaneToolBar* other = new OrvaneToolBar(&host);
    PagTBButtons* page = new PagTBButtons;
    PropertySheet sheet;
    ScriptedPrompts prompts;
    QTemporaryDir dir;

    void SetUp() override
    {
        for (OrvaneToolBar* b : {bar, other}) {
            b->initProperties();
            b->resize(300, 40);
        }
        for (const char* key : {"a", "b", "c"}) {
            OrvaneToolBar::NewButton nb;
            nb.Key = QLatin1String(key);
            nb.Caption = QString::fromLatin1(key).toUpper();
            bar->AddButtonEx(nb);
        }
        // Custom dialog colours are kept in a file inside the temporary directory.
        page->setColourStore(SettingsStore(dir.filePath(QStringLiteral("colours.ini"))));
        sheet.addPage(page, QStringLiteral("按钮"));
        sheet.setPrompts(&prompts);
        sheet.setSelection({bar});
    }
};

} // namespace

TEST_F(ButtonPage, InsertingAfterButtonOneGivesTheNewButtonPlaceTwo)
{
    EXPECT_EQ(page->txtField[2]->text(), QStringLiteral("A"));
    // Action 0 inserts after the current button 1, so the new button becomes 2 and "b" moves to 3.
    // Action 2 moves the current button one place left, and at place 1 it shows a message instead.
    page->action(0);
    EXPECT_EQ(bar->ButtonCount(), 4);
    EXPECT_EQ(page->hsbIDX->value(), 2);
    EXPECT_EQ(page->currentButton(), 2);
    EXPECT_EQ(bar->Button(3)->Key, QStringLiteral("b"));
    EXPECT_EQ(page->txtField[2]->text(), QString());
    page->action(2);
    EXPECT_EQ(page->currentButton(), 1);
    page->action(2); // button 1 cannot move left
    EXPECT_EQ(prompts.messageTexts().value(0), QStringLiteral("Button cannot be moved any further left."));
    EXPECT_EQ(bar->Button(2)->Key, QStringLiteral("a"));
}

// The caption and width are written before the 70000 group fails with one "Overflow" message. That
// leaves GroupID at 0 while the earlier fields are kept.
TEST_F(ButtonPage, GroupBeyondSixteenBitsIsShownAfterTheEarlierFieldsWereWritten)
{
    page->txtField[2]->setText(QStringLiteral("New"));
    page->txtField[3]->setText(QStringLiteral("40"));
    page->txtField[4]->setText(QStringLiteral("70000"));
    EXPECT_TRUE(page->Changed());
    sheet.apply();
    EXPECT_EQ(bar->Button(1)->Caption, QStringLiteral("New"));
    EXPECT_EQ(bar->Button(1)->Width, 40.0f);
    EXPECT_EQ(bar->Button(1)->GroupID, 0);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, QStringLiteral("Overflow"));
}

TEST_F(ButtonPage, WidthTakesDigitsOnlyAndDeletingTheLastButtonEmptiesTheFields)
{
    // The width field drops non-digit keys, but text set directly keeps them; Apply then reads the
    // leading digits of "33abc" as 33.
    page->txtField[3]->setFocus();
    page->txtField[3]->setText(QStringLiteral("12"));
    QTest::keyClick(page->txtField[3], Qt::Key_X);
    EXPECT_EQ(page->txtField[3]->text(), QStringLiteral("12"));
    QTest::keyClick(page->txtField[3], Qt::Key_5);
    EXPECT_EQ(page->txtField[3]->text(), QStringLiteral("125"));
    page->txtField[3]->setText(QStringLiteral("33abc"));
    sheet.apply();
    EXPECT_EQ(bar->Button(1)->Width, 33.0f);

    // Action 1 deletes the current button. After three deletions the fields are empty and
    // disabled, insert stays enabled, and no message is shown.
    for (int i = 0; i < 3; ++i) {
        page->action(1);
    }
    EXPECT_EQ(bar->ButtonCount(), 0);
    EXPECT_TRUE(page->txtField[2]->text().isEmpty());
    EXPECT_FALSE(page->txtField[2]->isEnabled());
    EXPECT_TRUE(page->btnAction[0]->isEnabled());
    EXPECT_GE(page->hsbIDX->maximum(), 1);
    EXPECT_TRUE(prompts.messages().empty());
    page->action(0); // the first button: index 1, width 0, group 0
    EXPECT_TRUE(page->txtField[2]->isEnabled());
    EXPECT_EQ(page->txtField[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(page->txtField[3]->text(), QStringLiteral("0"));
}

TEST_F(ButtonPage, ColourDialogGetsWhiteCustomColoursAndCancelChangesNothing)
{
    // The queue is empty, so this dialog is cancelled. It is still shown with white custom
    // colours, and the page stays unchanged.
    page->browseColour();
    for (quint32 c : prompts.shownCustomColours()) {
        EXPECT_EQ(c, 0xFFFFFFu);
    }
    EXPECT_EQ(page->maskColour(), bar->Button(1)->MaskColor);
    EXPECT_FALSE(page->Changed());
    prompts.queueColor(0x00FF00u);
    page->browseColour();
    EXPECT_EQ(page->maskColour(), 0x00FF00u);
    EXPECT_TRUE(page->Changed());
}

TEST_F(ButtonPage, PendingEditsGoToTheToolbarTheyWereMadeOn)
{
    page->txtField[2]->setText(QStringLiteral("Edited"));
    // Changing the selection first writes pending edits to the toolbar they were made on, then
    // loads the new one.
    sheet.setSelection({other});
    EXPECT_EQ(bar->Button(1)->Caption, QStringLiteral("Edited"));
    EXPECT_EQ(page->editedToolBar(), other);
    EXPECT_FALSE(page->txtField[2]->isEnabled()); // no buttons there
}

TEST_F(ButtonPage, AnIconIsStoredAsABitmapOnTheTransparentColour)
{
    QImage icon(2, 2, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 0, 0));
    icon.setPixel(1, 1, qRgb(0, 0, 200));
    const QString path = dir.filePath(QStringLiteral("i.ico"));
    ASSERT_TRUE(icon.save(path, "ICO"));
    prompts.queueFileName(path);
    // The icon's transparent pixels are stored as magenta in the bitmap the page keeps.
    page->browsePicture();
    EXPECT_EQ(page->picture().image().pixel(0, 0), qRgb(255, 0, 255));
    EXPECT_EQ(page->picture().image().pixel(1, 1), qRgb(0, 0, 200));
    sheet.apply();
    EXPECT_EQ(bar->Button(1)->APicture.size(), QSize(2, 2));
}

// Closed with Escape, changed by the program meanwhile, shown again without a
// new selection: the page shows the toolbar's values, and OK changes nothing.
TEST_F(ButtonPage, CancelDropsTheEditsAndTheNextShowingLoadsTheToolbar)
{
    sheet.show();
    page->chkChecked->click();
    page->txtField[2]->setText(QStringLiteral("Edited"));
    ASSERT_TRUE(sheet.applyButton()->isEnabled());
    // Escape closes the sheet as Cancel, so neither edit reaches the toolbar.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(bar->Button(1)->Checked);
    EXPECT_EQ(bar->Button(1)->Caption, QStringLiteral("A"));

    // A change made by the program while the sheet is hidden must show up on the next showing.
    bar->putButtonCaption(1, QStringLiteral("Z"));
    sheet.show();
    EXPECT_EQ(page->txtField[2]->text(), QStringLiteral("Z"));
    EXPECT_FALSE(page->chkChecked->isChecked());
    EXPECT_FALSE(page->Changed());
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    sheet.ok();
    EXPECT_FALSE(bar->Button(1)->Checked);
    EXPECT_EQ(bar->Button(1)->Caption, QStringLiteral("Z"));
}

// The picture box is disabled (it takes no input) but draws the picture as
// it is, dark pixels included.
TEST_F(ButtonPage, ThePictureBoxShowsThePictureInItsOwnColours)
{
    // Dark pixels in several places, so any dimming of a disabled widget would show in the
    // comparison.
    QImage dark(6, 4, QImage::Format_RGB32);
    dark.fill(qRgb(0x10, 0x10, 0x40));
    dark.setPixel(0, 0, qRgb(0, 0, 0));
    dark.setPixel(2, 1, qRgb(0, 0x60, 0));
    dark.setPixel(5, 3, qRgb(0x80, 0, 0));
    bar->putButtonPicture(2, ControlPicture(dark));
    page->hsbIDX->setValue(2);
    ASSERT_FALSE(page->picImg->isEnabled());
    // Grabbed and converted to RGB32 so each pixel compares directly with the source image.
    const QImage shown = page->picImg->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), dark.size());
    for (int y = 0; y < dark.height(); ++y) {
        for (int x = 0; x < dark.width(); ++x) {
            EXPECT_EQ(shown.pixel(x, y), dark.pixel(x, y)) << x << "," << y;
        }
    }
}
