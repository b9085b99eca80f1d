// The result list widget the main window hosts on its results tab.
#include "resultfixture.h"

#include "core/clslvsb.h"
#include "platform/screenunits.h"
#include "platform/vberrors.h"
#include "results/resultlist.h"
#include "results/resultlistwidget.h"

#include <QHeaderView>
#include <QPixmap>
#include <QTreeWidgetItem>
#include <QWidget>

#include <gtest/gtest.h>

using strevant::platform::twipsToPixels;
using strevant::platform::VbException;
using strevant::test::Entry;
namespace results = strevant::results;

namespace {

// Hosts a ResultListWidget in a parent widget, so Qt deletes it along with host, and gives it its
// columns and a result icon before each test.
class ResultListWidgetTest : public strevant::test::ResultDbFixture {
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, since prompts and the column texts come from it.
        ResultDbFixture::SetUp();
        host.resize(900, 600);
        widget = new results::ResultListWidget(prompts, &host);
        widget->setGeometry(10, 10, 800, 500);
        widget->buildColumns(sub);
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        widget->setResultIcon(QIcon(pixmap));
    }

    QWidget host;
    results::ResultListWidget* widget = nullptr;
};

TEST_F(ResultListWidgetTest, HasTheSixColumnsOfTheMainSection)
{
    const char* keys[] = {"Ctr22", "Ctr23", "Ctr24", "Ctr25", "Ctr26", "Ctr27"};
    // Widths are given in twips and compared after conversion by twipsToPixels.
    const int widths[] = {950, 2100, 800, 1000, 1640, 5200};
    ASSERT_EQ(widget->columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(widget->headerItem()->text(c), text("Main", keys[c]));
        EXPECT_FALSE(widget->headerItem()->text(c).isEmpty());
        EXPECT_EQ(widget->columnWidth(c), twipsToPixels(widths[c]));
    }
    EXPECT_EQ(widget->objectName(), QStringLiteral("listvResult"));
}

TEST_F(ResultListWidgetTest, ShowsTheRebuiltRowsWithIconsStripesAndValues)
{
    addEntries({{5, QStringLiteral("F"), true, QStringLiteral("Peak force"), QStringLiteral("Fmax"),
                 QStringLiteral("largest force")},
                {15, QStringLiteral("Le"), true, QStringLiteral("Elongation")}});
    // The widget itself serves as the list's view, so the rebuild writes its rows directly into
    // it.
    results::ResultList list(ctx, unitMenus, *widget);

    list.AddResuletStr();

    ASSERT_EQ(widget->topLevelItemCount(), 2);
    const QTreeWidgetItem* first = widget->topLevelItem(0);
    // With the fixture's force unit the caption gets (N), and the value cell shows --- until a
    // save.
    const QStringList cells{QStringLiteral("05"), QStringLiteral("Peak force(N)"), QStringLiteral("F"),
                            QStringLiteral("---"), QStringLiteral("Fmax"), QStringLiteral("largest force")};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(first->text(c), cells[c]) << c;
    }
    EXPECT_FALSE(first->icon(0).isNull());
    EXPECT_TRUE(widget->updatesEnabled());
    // The rebuild leaves updates enabled and a picture attached through Cls_LvSB.
    EXPECT_FALSE(strevant::core::Cls_LvSB::picture(widget).isNull());

    // Writing a value changes only that cell; the caption keeps its % suffix.
    widget->setValue(1, QStringLiteral("25.2%"));
    EXPECT_EQ(widget->rowAt(1).value, QStringLiteral("25.2%"));
    EXPECT_EQ(widget->rowAt(1).item, QStringLiteral("Elongation%"));
    // A two-row list has no row -1 or 2, so setValue throws a VbException carrying
    // IndexOutOfBounds. ADD_FAILURE runs only if nothing was thrown.
    for (const int missing : {-1, 2}) {
        try {
            widget->setValue(missing, QStringLiteral("x"));
            ADD_FAILURE() << "row " << missing << " was written";
        } catch (const VbException& e) {
            EXPECT_EQ(e.error().number, results::ResultListView::IndexOutOfBounds);
        }
    }

    // Rebuilding keeps the columns and shows "---" again.
    list.AddResuletStr();
    EXPECT_EQ(widget->columnCount(), 6);
    EXPECT_EQ(widget->topLevelItem(1)->text(3), QStringLiteral("---"));
}

} // namespace
