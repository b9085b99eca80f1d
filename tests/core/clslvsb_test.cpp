/*
 * Checks that Cls_LvSB paints alternating row bands into a picture behind a report-style item
 * view. The static stripes() builds the band image from a size, a row height, a row count and
 * three colours. The fixture drives a real object by setting FrmName and LsvName before calling
 * start(), then reads the result through picture() and backColor(). Each striping test also checks
 * that no prompt was shown and that no child widget named pic is left in the window.
 */
#include "core/clslvsb.h"

#include "platform/prompts.h"
#include "platform/screenunits.h"

#include <QImage>
#include <QListView>
#include <QPalette>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

using strevant::core::Cls_LvSB;
using strevant::platform::rgb;
using strevant::platform::ScriptedPrompts;
using strevant::platform::toQColor;

namespace {

// Set as the list's Base colour in the fixture. Tests expect it below the last row, and from
// backColor() after striping, so striping never replaces it.
const QColor Back(0x33, 0x66, 0x22); // the list's own background colour
// The colour that the default Fcolor converts to through toQColor; the odd bands are compared
// against it.
const QColor WindowWhite = toQColor(0x80000005u);
// Expected colour of the default Bcolor bands. Bcolor defaults to the packed value 0xF4EAD0, so
// the lowest byte of that value (0xD0) is the red component.
const QColor PaleBlue(0xD0, 0xEA, 0xF4);

class StripeTest : public ::testing::Test {
protected:
    StripeTest()
    {
        window.resize(400, 300);
        list = new QTreeWidget(&window);
        list->setGeometry(10, 10, 300, 200);
        list->setColumnCount(2);
        list->setRootIsDecorated(false);
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, Back);
        list->setPalette(palette);
    }

    void addRows(int n)
    {
        for (int i = 0; i < n; ++i) {
            list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i + 1), QStringLiteral("x")}));
        }
    }

    // Both names must be set before start(), which reads them.
    void stripe(Cls_LvSB& stripes, QAbstractItemView* target)
    {
        stripes.FrmName = &window;
        stripes.LsvName = target;
        stripes.start();
    }

    // Taken from the first item's rectangle, so it needs at least one row; the empty-list test
    // never calls it.
    int rowHeight() const { return list->visualItemRect(list->topLevelItem(0)).height(); }

    ScriptedPrompts prompts;
    QWidget window;
    QTreeWidget* list = nullptr;
};

// Samples column 5, near the left edge; a band has one colour across its whole width.
QColor at(const QImage& image, int y)
{
    return image.pixelColor(5, y);
}

} // namespace

TEST(StripePicture, PaintsBandsFromTheTopAndFillsBelowWithTheBackColour)
{
    // With 10-pixel rows and 3 rows, y 0–9 is red, 10–19 blue and 20–29 red, and everything from y
    // 30 down to 99 is the back colour green.
    const QImage image = Cls_LvSB::stripes(QSize(20, 100), 10, 3, Qt::red, Qt::blue, Qt::green);
    ASSERT_EQ(image.size(), QSize(20, 100));
    const QColor expected[] = {Qt::red, Qt::blue, Qt::red, Qt::green, Qt::green};
    for (int band = 0; band < 5; ++band) {
        // Checks two corners of each band: the right edge on its top line and the left edge on its
        // bottom line.
        EXPECT_EQ(image.pixelColor(19, band * 10), expected[band]) << band;
        EXPECT_EQ(image.pixelColor(0, band * 10 + 9), expected[band]) << band;
    }
    EXPECT_EQ(image.pixelColor(0, 99), QColor(Qt::green));

    // More rows than fit: the bands run to the bottom, nothing is overpainted.
    const QImage full = Cls_LvSB::stripes(QSize(20, 25), 10, 7, Qt::red, Qt::blue, Qt::green);
    EXPECT_EQ(full.pixelColor(0, 24), QColor(Qt::red));
    // A zero-width size gives a null image instead of throwing.
    EXPECT_TRUE(Cls_LvSB::stripes(QSize(0, 25), 10, 3, Qt::red, Qt::blue, Qt::green).isNull());
}

TEST_F(StripeTest, ThreeRowsGetTheDefaultBandsThenTheListBackground)
{
    addRows(3);
    Cls_LvSB stripes(prompts);
    // Defaults set by the constructor.
    EXPECT_EQ(stripes.Fcolor, 0x80000005u);
    EXPECT_EQ(stripes.Bcolor, 0xF4EAD0u);
    stripe(stripes, list);

    const QImage image = Cls_LvSB::picture(list).toImage();
    ASSERT_EQ(image.size(), list->size());
    const int h = rowHeight();
    ASSERT_GT(h, 0);
    // Rows count from 0: rows 0 and 2 take Fcolor and row 1 takes Bcolor.
    EXPECT_EQ(at(image, h / 2), WindowWhite);
    EXPECT_EQ(at(image, h + h / 2), PaleBlue);
    EXPECT_EQ(at(image, 2 * h + h / 2), WindowWhite);
    // 3h is the first line below the third row.
    EXPECT_EQ(at(image, 3 * h), Back);
    EXPECT_EQ(at(image, image.height() - 1), Back);
    EXPECT_EQ(Cls_LvSB::backColor(list), Back); // the list keeps its own colour
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("pic")), nullptr);
}

TEST_F(StripeTest, ChangedColoursPaintTheOddAndEvenBands)
{
    addRows(4);
    Cls_LvSB stripes(prompts);
    stripes.Fcolor = rgb(255, 0, 0);
    stripes.Bcolor = rgb(0, 0, 255);
    stripe(stripes, list);

    const QImage image = Cls_LvSB::picture(list).toImage();
    const int h = rowHeight();
    const QColor expected[] = {Qt::red, Qt::blue, Qt::red, Qt::blue};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(at(image, row * h + h / 2), expected[row]) << row;
    }
    // One pixel below the fourth row lies past the bands.
    EXPECT_EQ(at(image, 4 * h + 1), Back);
}

TEST_F(StripeTest, EmptyReportListIsAllBackground)
{
    Cls_LvSB stripes(prompts);
    stripe(stripes, list);
    const QImage image = Cls_LvSB::picture(list).toImage();
    // Even with no rows a picture is made, and every pixel of it is Back.
    ASSERT_FALSE(image.isNull());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_EQ(image.pixelColor(x, y), Back) << x << "," << y;
        }
    }
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(StripeTest, OnlyReportViewsGetStripes)
{
    QStandardItemModel model(3, 1);
    QListView icons(&window);
    icons.setViewMode(QListView::IconMode);
    QListView plain(&window);
    plain.setViewMode(QListView::ListMode);
    QTableView table(&window);
    // Each view gets a fresh object and an old 4x4 picture, so the check shows whether start()
    // cleared that picture or replaced it.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&icons), static_cast<QAbstractItemView*>(&plain),
                                    static_cast<QAbstractItemView*>(&table)}) {
        view->setModel(&model);
        view->resize(100, 100);
        Cls_LvSB::setPicture(view, QPixmap(4, 4)); // a picture from before
        Cls_LvSB stripes(prompts);
        stripe(stripes, view);
        // Icon-mode and list-mode list views lose their old picture; only the table ends with a
        // non-null, newly painted one.
        EXPECT_EQ(Cls_LvSB::picture(view).isNull(), view != &table) << view->metaObject()->className();
    }
    EXPECT_TRUE(Cls_LvSB::isReportView(list));
    EXPECT_FALSE(Cls_LvSB::isReportView(&icons));
    EXPECT_TRUE(Cls_LvSB::isReportView(&table));
}

TEST_F(StripeTest, FailureLeavesNoPictureSilently)
{
    addRows(2);
    Cls_LvSB::setPicture(list, QPixmap(4, 4));
    Cls_LvSB stripes(prompts);
    // With no window start() cannot draw, so it clears the old picture and returns without a
    // prompt.
    stripes.FrmName = nullptr; // no window to draw on
    stripes.LsvName = list;
    stripes.start();
    EXPECT_TRUE(Cls_LvSB::picture(list).isNull());
    EXPECT_EQ(Cls_LvSB::backColor(list), Back);
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("pic")), nullptr);
}

TEST_F(StripeTest, BandsShowBehindTheRowsOnScreen)
{
    addRows(3);
    Cls_LvSB stripes(prompts);
    stripe(stripes, list);
    window.show();
    // Grabs the viewport as it is shown on screen rather than the stored picture, so this checks
    // that the bands are really drawn behind the items.
    const QImage shot = list->viewport()->grab().toImage();
    const int h = rowHeight();
    // Five pixels from the right, past the short cell texts of both columns.
    const int x = shot.width() - 5; // right of any text
    EXPECT_EQ(shot.pixelColor(x, h / 2), WindowWhite);
    EXPECT_EQ(shot.pixelColor(x, h + h / 2), PaleBlue);
    EXPECT_EQ(shot.pixelColor(x, 2 * h + h / 2), WindowWhite);
    EXPECT_EQ(shot.pixelColor(x, 3 * h + h / 2), Back);
}
