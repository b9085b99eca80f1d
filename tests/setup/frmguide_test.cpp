/*
 * Tests the two-page test wizard, frmGuide, by calling its handlers against the setup fixture's
 * database, its recorded prompts and the shared batch, specimen and window values. Each test
 * builds the dialog from the fixture context, fills its lists with Form_Activate, then steps
 * through CmdNext_Click, CmdPrevious_Click, CmdFinish_Click or CmdCancel_Click. Finishing either
 * inserts a new TestParm row or takes an existing batch row, and only after that writes the shared
 * values. For that reason, refused and failed finishes are checked by comparing a joined text of
 * those values before and after the call.
 */
#include "setup/frmguide.h"

#include "platform/controls.h"
#include "setup/frmmaterial.h"
#include "setup/frmstabdard.h"
#include "support/captionfit.h"
#include "setupfixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>

using strevant::platform::MsgIcon;
using strevant::setup::frmGuide;
using strevant::setup::frmMaterial;
using strevant::setup::frmStabdard;
using strevant::setup::GuideCancelled;

namespace {

// Seeds one standard, two specimens and three batches (two for specimen 5, one for specimen 7). It
// then sets every shared value to a marker, so a test can see exactly which values a finish
// overwrote.
class Wizard : public strevant::test::SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        addStandard(1, QStringLiteral("ISO 6892"), QStringLiteral("UP"), QString(), QStringLiteral("5"));
        addSpecimen(5, QStringLiteral("Bar"), QStringLiteral("ISO 6892"));
        addSpecimen(7, QStringLiteral("Plate"), QStringLiteral("ISO 6892"));
        addBatch(QStringLiteral("20240101090000"), QStringLiteral("5"), QStringLiteral("Lot A"),
                 QStringLiteral("2024-01-01"));
        addBatch(QStringLiteral("12"), QStringLiteral("5"), QStringLiteral("Lot B"), QStringLiteral("2024-02-01"));
        // Batch 1 belongs to specimen 7, and its name starts with digits. The find test uses this
        // to tell a name match from a batch-number match.
        addBatch(QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("12 pieces"), QStringLiteral("2024-02-05"));
        // These markers feed shared(). qovform1counter = 9 makes a reset to 0 visible, and
        // CurrentStuffId = 3 is neither seeded specimen, so storing 5 or 7 shows.
        batch.CurrentBatchNo = QStringLiteral("old batch");
        batch.CurrentTestName = QStringLiteral("old name");
        batch.SpecimenSerial = QStringLiteral("old serial");
        batch.qovform1counter = 9;
        specimen.CurrentStuffId = 3;
    }

    // Collects column c of every top-level row in displayed order, so sorting can be checked as a
    // plain list.
    QStringList column(const QTreeWidget* list, int c) const
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            texts << list->topLevelItem(i)->text(c);
        }
        return texts;
    }

    // A loaded and activated wizard on page 2 with specimen row i chosen.
    void toPage2(frmGuide& g, int specimenRow = 0)
    {
        g.Form_Activate();
        // The row is chosen only after Form_Activate has filled the list. The chosen row decides
        // which specimen a later finish stores: row 1 gives specimen 7.
        g.lsvSpSZ->setCurrentItem(g.lsvSpSZ->topLevelItem(specimenRow));
        g.CmdNext_Click();
    }

    // The shared values as a text, to see that nothing changed.
    QString shared() const
    {
        // Label7 is included because a new-batch finish resets it to "0". The '|' join turns any
        // changed value into a text difference.
        return QStringList{QString::number(specimen.CurrentStuffId), batch.CurrentBatchNo, batch.CurrentTestName,
                           batch.SpecimenSerial, QString::number(batch.qovform1counter), window.Label7}
            .join(QLatin1Char('|'));
    }
};

TEST_F(Wizard, LoadsCaptionsAndBothListsWithTheFirstRowsChosen)
{
    // Set beforehand to show that constructing the wizard already resets QovguideExit to 0.
    batch.QovguideExit = GuideCancelled;
    frmGuide g(ctx);
    EXPECT_EQ(batch.QovguideExit, 0);
    EXPECT_EQ(g.windowTitle(), text("Guide", "Ctr1"));
    EXPECT_EQ(g.CmdCancel->text(), text("system", "BtnCancel"));
    EXPECT_EQ(g.labinfo->text(), text("Guide", "Ctr35"));
    EXPECT_EQ(g.frmSourceData->geometry(), strevant::platform::twipsRect(240, 120, 8055, 4335));
    // The search-column list is filled from the language file but starts with nothing chosen.
    EXPECT_EQ(g.combNAme->count(), 4);
    EXPECT_EQ(g.combNAme->currentIndex(), -1);
    EXPECT_EQ(g.lsvSpSZ->headerItem()->text(10), text("Material", "Ctr27"));
    EXPECT_EQ(g.lsvSpbt->headerItem()->text(3), text("Guide", "Ctr16"));
    EXPECT_EQ(g.page(), 1);
    EXPECT_FALSE(g.CmdPrevious->isEnabled());
    EXPECT_FALSE(g.CmdFinish->isEnabled());
    EXPECT_TRUE(g.Option2->isChecked());

    g.Form_Activate();
    EXPECT_EQ(column(g.lsvSpSZ, 0), (QStringList{QStringLiteral("5"), QStringLiteral("7")}));
    EXPECT_EQ(column(g.lsvSpSZ, 1), (QStringList{QStringLiteral("Bar"), QStringLiteral("Plate")}));
    // Column 11 of the specimen list holds the specimen's standard.
    EXPECT_EQ(g.lsvSpSZ->topLevelItem(0)->text(11), QStringLiteral("ISO 6892"));
    // All three batches are listed, not only the two made for the chosen specimen 5.
    EXPECT_EQ(g.lsvSpbt->topLevelItemCount(), 3);
    EXPECT_EQ(g.lsvSpSZ->currentItem(), g.lsvSpSZ->topLevelItem(0));
    EXPECT_EQ(g.lsvSpbt->currentItem(), g.lsvSpbt->topLevelItem(0));
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(Wizard, WithoutLanguageFileKeepsTheBuiltInTextsAndStillWorks)
{
    withoutLanguageFile();
    frmGuide g(ctx);
    EXPECT_EQ(g.windowTitle(), QStringLiteral("试品测试向导"));
    EXPECT_EQ(g.labinfo->text(), frmGuide::builtInInfo());
    // The built-in texts keep their leading spaces: 11 before the info text and 7 before the note.
    EXPECT_TRUE(g.labinfo->text().startsWith(QString(11, QLatin1Char(' ')) + QStringLiteral("若")));
    EXPECT_TRUE(g.labNote->text().startsWith(QString(7, QLatin1Char(' ')) + QStringLiteral("您")));
    EXPECT_EQ(g.lsvSpSZ->headerItem()->text(2), QStringLiteral("传感器容量"));
    // Without a language file the search-column list stays empty.
    EXPECT_EQ(g.combNAme->count(), 0);
    // Finishing still works and proposes the clock-based batch number.
    toPage2(g);
    g.CmdFinish_Click();
    EXPECT_EQ(batch.CurrentBatchNo, QStringLiteral("20240309070503"));
}

TEST_F(Wizard, NextNeedsASpecimenAndProposesNumberNameAndSerial)
{
    // With no specimens listed, Next shows an information message and stays on page 1.
    db.execute(QStringLiteral("delete from StuffData"));
    {
        frmGuide g(ctx);
        g.Form_Activate();
        g.CmdNext_Click();
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_EQ(prompts.messages()[0].text, text("Guide", "Ctr33"));
        EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Information);
        EXPECT_EQ(g.page(), 1);
    }
    addSpecimen(5, QStringLiteral("Bar"), QStringLiteral("ISO 6892"));
    frmGuide g(ctx);
    toPage2(g);
    EXPECT_EQ(g.page(), 2);
    EXPECT_FALSE(g.CmdNext->isEnabled());
    EXPECT_TRUE(g.CmdPrevious->isEnabled());
    EXPECT_TRUE(g.CmdFinish->isEnabled());
    // The proposed batch number is built from the fixture clock; the test name and the serial are
    // fixed proposals.
    EXPECT_EQ(g.TestNumCom->currentText(), QStringLiteral("20240309070503"));
    EXPECT_EQ(g.TestNameCom->currentText(), QStringLiteral("New Test Data"));
    EXPECT_EQ(g.Serial->currentText(), QStringLiteral("000123"));

    g.TestNumCom->setEditText(QStringLiteral("777"));
    g.TestNameCom->setEditText(QStringLiteral("Mine"));
    g.Serial->setEditText(QStringLiteral("9"));
    g.CmdPrevious_Click();
    EXPECT_EQ(g.page(), 1);
    EXPECT_FALSE(g.CmdFinish->isEnabled());
    // Moving the clock 61 seconds changes the proposed number when page 2 is entered again. The
    // typed test name survives Previous and Next, while the typed number and serial are replaced
    // by fresh proposals.
    clockValue = clockValue.addSecs(61);
    g.CmdNext_Click();
    EXPECT_EQ(g.TestNumCom->currentText(), QStringLiteral("20240309070604"));
    EXPECT_EQ(g.TestNameCom->currentText(), QStringLiteral("Mine"));
    EXPECT_EQ(g.Serial->currentText(), QStringLiteral("000123"));
}

TEST_F(Wizard, TheBatchNumberBoxDropsTextThatIsNotANumber)
{
    frmGuide g(ctx);
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"123x", ""}, {" 1e3 ", " 1e3 "}, {"-12.5", "-12.5"}, {"12 34", ""}};
    for (const auto& c : cases) {
        g.TestNumCom->setEditText(QString::fromLatin1(c.typed));
        EXPECT_EQ(g.TestNumCom->currentText(), QString::fromLatin1(c.kept)) << c.typed;
    }
}

TEST_F(Wizard, FinishOfANewBatchStoresTheRowAsTypedThenSetsTheSharedValues)
{
    // Quotes with a comment marker, non-ASCII text, an 800-character name and an empty name must
    // each be stored exactly as typed.
    const QString names[] = {QStringLiteral("O'Hara's test'); --"), QStringLiteral("拉伸试验 第二批"),
                             QString(800, QLatin1Char('x')), QString()};
    int n = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(n);
        frmGuide g(ctx);
        toPage2(g, 1);
        // Each pass uses a distinct number padded with spaces, for example " 90 ". The spaces are
        // kept in both the stored ExaminNo and CurrentBatchNo.
        const QString number = QStringLiteral(" 9%1 ").arg(n++);
        g.TestNumCom->setEditText(number);
        g.TestNameCom->setEditText(name);
        g.Serial->setEditText(QStringLiteral("S-1"));
        // Set to anything other than "0" so the reset to "0" can be seen.
        window.Label7 = QStringLiteral("9");
        g.CmdFinish_Click();

        EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(QLatin1Char('|')).toStdString();
        const auto rs = db.execute(QStringLiteral("select * from TestParm where ExaminNo=?"), {number});
        ASSERT_EQ(rs.RecordCount(), 1);
        // Columns 1 to 3 hold the page-1 specimen, the typed name and the date taken from the
        // fixture clock.
        EXPECT_EQ(rs.value(0, 1).toString(), QStringLiteral("7"));
        EXPECT_EQ(rs.value(0, 2).toString(), name);
        EXPECT_EQ(rs.value(0, 3).toString(), QStringLiteral("2024-03-09"));
        EXPECT_EQ(specimen.CurrentStuffId, 7);
        EXPECT_EQ(batch.CurrentBatchNo, number);
        EXPECT_EQ(batch.CurrentTestName, name);
        EXPECT_EQ(batch.SpecimenSerial, QStringLiteral("S-1"));
        EXPECT_EQ(batch.qovform1counter, 0);
        EXPECT_EQ(window.Label7, QStringLiteral("0"));
        EXPECT_EQ(g.result(), QDialog::Accepted);
        EXPECT_EQ(batch.QovguideExit, 0);
        // Puts the marker back, because the fixture values carry over from one pass to the next.
        batch.qovform1counter = 9;
    }
}

TEST_F(Wizard, AFailedInsertIsReportedAndChangesNothing)
{
    frmGuide g(ctx);
    toPage2(g, 1);
    g.TestNumCom->setEditText(QStringLiteral("12")); // the table holds batch 12
    const QString before = shared();
    g.CmdFinish_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    // The message is a fixed prefix followed by the database's own error text; the length check
    // shows that some text follows the prefix.
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("存储数据错误！\rError Info:")));
    EXPECT_GT(prompts.messages()[0].text.size(), QStringLiteral("存储数据错误！\rError Info:").size());
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages()[0].title, text("system", "Errinfo"));
    // A failed insert leaves every shared value as it was, stays on page 2 and adds no TestParm
    // row.
    EXPECT_EQ(shared(), before);
    EXPECT_EQ(g.page(), 2);
    EXPECT_EQ(count(QStringLiteral("TestParm")), 3);
}

TEST_F(Wizard, FinishRefusesWithTheMessageOfTheChosenKind)
{
    struct Case {
        const char* what;
        std::function<void(frmGuide&)> prepare;
        const char* key;
    };
    // A number made only of spaces counts as missing. Continuing needs both a non-empty batch list
    // and a current row, and each of these three cases has its own message key.
    const Case cases[] = {
        {"new batch without number", [](frmGuide& g) { g.TestNumCom->setEditText(QStringLiteral("   ")); }, "Ctr32"},
        {"continue without a chosen batch",
         [](frmGuide& g) {
             g.Option1->click();
             g.lsvSpbt->setCurrentItem(nullptr);
         },
         "Ctr31"},
        {"continue with an empty batch list",
         [](frmGuide& g) {
             g.Option1->click();
             g.lsvSpbt->clear();
         },
         "Ctr30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Prompts build up across passes, so they are cleared before each one.
        prompts.clear();
        frmGuide g(ctx);
        toPage2(g);
        c.prepare(g);
        const QString before = shared();
        g.CmdFinish_Click();
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_EQ(prompts.messages()[0].text, text("Guide", c.key));
        EXPECT_EQ(prompts.messages()[0].title, text("system", "Hintinfo"));
        EXPECT_EQ(shared(), before);
    }
}

TEST_F(Wizard, ContinuingABatchTakesItsNumberAndNameWithThePage1Specimen)
{
    frmGuide g(ctx);
    toPage2(g, 1); // specimen 7, while the batch was made for 5
    // Option1 switches to continuing a batch and shows Frame2 in place of Frame1.
    g.Option1->click();
    EXPECT_FALSE(g.Frame2->isHidden());
    EXPECT_TRUE(g.Frame1->isHidden());
    g.lsvSpbt->setCurrentItem(g.lsvSpbt->topLevelItem(1));
    g.CmdFinish_Click();
    EXPECT_TRUE(prompts.messages().empty());
    // The specimen comes from page 1, not from the batch. The number and name come from the batch
    // row, while the serial and counter keep their markers and no row is inserted.
    EXPECT_EQ(specimen.CurrentStuffId, 7);
    EXPECT_EQ(batch.CurrentBatchNo, QStringLiteral("12"));
    EXPECT_EQ(batch.CurrentTestName, QStringLiteral("Lot B"));
    EXPECT_EQ(batch.SpecimenSerial, QStringLiteral("old serial"));
    EXPECT_EQ(batch.qovform1counter, 9);
    EXPECT_EQ(count(QStringLiteral("TestParm")), 3);
    EXPECT_EQ(g.result(), QDialog::Accepted);
}

TEST_F(Wizard, CancelLeavesTheExitCode55)
{
    frmGuide g(ctx);
    toPage2(g);
    const QString before = shared();
    // Cancel only sets QovguideExit to GuideCancelled and leaves the shared values unchanged.
    g.CmdCancel_Click();
    EXPECT_EQ(batch.QovguideExit, GuideCancelled);
    EXPECT_EQ(shared(), before);
}

TEST_F(Wizard, FindSelectsTheFirstRowWhoseSearchedTextBeginsWithTheText)
{
    frmGuide g(ctx);
    toPage2(g);
    g.Option1->click();
    // Find is disabled while the search text is empty. A single space enables it, but searching
    // for it shows the History section's Ctr13 message.
    EXPECT_FALSE(g.cmdFind->isEnabled());
    g.txtFindStr->setText(QStringLiteral(" "));
    EXPECT_TRUE(g.cmdFind->isEnabled());
    g.cmdFind_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("History", "Ctr13"));

    // With no column chosen, the numbers are not searched: "1" finds the
    // batch whose name begins with 12.
    prompts.clear();
    // With no column chosen, rows are matched on names. "1" therefore picks batch 1, whose name
    // "12 pieces" begins with it.
    g.txtFindStr->setText(QStringLiteral("1"));
    g.cmdFind_Click();
    EXPECT_EQ(g.lsvSpbt->currentItem()->text(0), QStringLiteral("1"));
    // Matching ignores case: "lot b" finds "Lot B".
    g.txtFindStr->setText(QStringLiteral("lot b"));
    g.cmdFind_Click();
    EXPECT_EQ(g.lsvSpbt->currentItem()->text(0), QStringLiteral("12"));

    // With batch numbers chosen, the first row in list order that begins with "1" wins. That is
    // "12", ahead of the exact "1" further down.
    g.combNAme->setCurrentIndex(0); // batch numbers
    g.txtFindStr->setText(QStringLiteral("1"));
    g.cmdFind_Click();
    EXPECT_EQ(g.lsvSpbt->currentItem()->text(0), QStringLiteral("12"));
    EXPECT_TRUE(prompts.messages().empty());

    // No batch number begins with "Lot", so the system FindResult message is shown.
    g.txtFindStr->setText(QStringLiteral("Lot"));
    g.cmdFind_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("system", "FindResult"));
}

TEST_F(Wizard, ColumnClicksSortByTheTextsFlippingTheOrder)
{
    frmGuide g(ctx);
    g.Form_Activate();
    // The first click on a column sorts descending by text and a second click ascending. Clicking
    // another column starts again at descending.
    g.lsvSpbt_ColumnClick(0);
    EXPECT_EQ(column(g.lsvSpbt, 0),
              (QStringList{QStringLiteral("20240101090000"), QStringLiteral("12"), QStringLiteral("1")}));
    g.lsvSpbt_ColumnClick(0);
    EXPECT_EQ(column(g.lsvSpbt, 0),
              (QStringList{QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("20240101090000")}));
    g.lsvSpbt_ColumnClick(2);
    EXPECT_EQ(g.sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(column(g.lsvSpbt, 2),
              (QStringList{QStringLiteral("Lot B"), QStringLiteral("Lot A"), QStringLiteral("12 pieces")}));
}

TEST_F(Wizard, ModifyClosesTheWizardAndOpensTheSpecimensFromTheWizard)
{
    frmGuide g(ctx);
    g.Form_Activate();
    qint16 flag = -1;
    // The callback runs in place of the modal dialog and records qovguide while frmMaterial is
    // open. Resetting it to 0 keeps the material window from opening a new wizard when it closes.
    expectModal([&](QDialog& d) {
        EXPECT_NE(dynamic_cast<frmMaterial*>(&d), nullptr);
        flag = batch.qovguide;
        batch.qovguide = 0; // as if it had been closed through the wizard path
    });
    g.cmdModify_Click();
    EXPECT_EQ(flag, 1);
    // Modify opens the specimen window directly and queues no scripts.
    EXPECT_TRUE(scripts.empty());
}

} // namespace

TEST_F(Wizard, EveryCaptionOfTheSetUpWindowsFitsInEachLanguage)
{
    // Each of the three languages is checked on the standards window, the specimen window and both
    // wizard pages.
    for (const int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        useLanguage(index);
        {
            frmStabdard w(ctx);
            w.Form_Activate();
            // captionsCut lists every caption that does not fit its control; the list is printed
            // when the check fails.
            EXPECT_TRUE(strevant::test::captionsCut(w).isEmpty()) << strevant::test::captionsCut(w).join(u'\n').toStdString();
        }
        {
            frmMaterial w(ctx);
            w.Form_Activate();
            EXPECT_TRUE(strevant::test::captionsCut(w).isEmpty()) << strevant::test::captionsCut(w).join(u'\n').toStdString();
        }
        {
            frmGuide w(ctx);
            w.Form_Activate();
            EXPECT_TRUE(strevant::test::captionsCut(w).isEmpty()) << strevant::test::captionsCut(w).join(u'\n').toStdString();
            // The second page of the wizard.
            w.CmdNext_Click();
            EXPECT_TRUE(strevant::test::captionsCut(w).isEmpty()) << strevant::test::captionsCut(w).join(u'\n').toStdString();
        }
    }
}
