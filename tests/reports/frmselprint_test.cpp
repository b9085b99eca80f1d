/*
 * Tests the selection window through SelPrintDialog. The callback receives the live FrmSelPrint
 * inside showModal, clicks its controls, and the test then reads what was stored once the modal
 * run ends. The fixture's single test with two results gives the list its two items.
 */
#include "reportsfixture.h"
#include "reports/frmselprint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace strevant;

namespace {

class FrmSelPrintTest : public test::ReportsFixture {
protected:
    FrmSelPrintTest()
    {
        addTest(1, {{QStringLiteral("Force(N)"), QStringLiteral("10")}, {QStringLiteral("Area(mm2)"), QStringLiteral("12")}});
        selection.setLstViewInput(&list);
    }
};

} // namespace

TEST_F(FrmSelPrintTest, TheWindowShowsTheSelectionAndForwardsClicks)
{
    bool ran = false;
    // The flag proves the callback actually ran inside showModal.
    reports::SelPrintDialog dialog([&](reports::FrmSelPrint& w) {
        ran = true;
        w.show();
        EXPECT_EQ(w.windowTitle(), text("SelPrint", "Ctr1"));
        ASSERT_EQ(w.listItem()->count(), 2);
        EXPECT_EQ(w.Combo1(0)->count(), 30);
        // Ticking box 4 leaves box 0 ticked and box 5 unticked. Choosing option 1 afterwards sets
        // combo 3 to "G2" and clears box 4.
        w.Check1(4)->click();
        EXPECT_TRUE(w.Check1(0)->isChecked());
        EXPECT_TRUE(w.Check1(4)->isChecked());
        EXPECT_FALSE(w.Check1(5)->isChecked());
        w.Option1(1)->click(); // peel
        EXPECT_EQ(w.Combo1(3)->currentText(), QStringLiteral("G2"));
        EXPECT_FALSE(w.Check1(4)->isChecked());
        // OK with nothing ticked is refused; with one it closes.
        w.cmdClose()->click();
        EXPECT_TRUE(w.isVisible());
        w.listItem()->item(1)->setCheckState(Qt::Checked);
        w.cmdClose()->click();
        EXPECT_FALSE(w.isVisible());
    });
    selection.setWindow(&dialog);
    selection.showModal();
    EXPECT_TRUE(ran);
    // "01" is the tick string of the two list items: only the second was ticked, at the OK click.
    EXPECT_EQ(ini("Body1"), QStringLiteral("01"));
    EXPECT_EQ(ini("Head300"), QStringLiteral("2"));
}
