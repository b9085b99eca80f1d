// The result catalogue editor.
#include "resultfixture.h"

#include "results/frmcalculate.h"
#include "results/resultlist.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using strevant::platform::MsgAnswer;
using strevant::platform::MsgButtons;
using strevant::platform::MsgIcon;
using strevant::results::frmCalculate;
using strevant::test::Entry;
namespace results = strevant::results;

namespace {

// Each test builds its own frmCalculate on the fixture's database, and the form reads the
// catalogue when it is constructed, so entries must be added before the form is made.
class CalculateTest : public strevant::test::ResultDbFixture {
protected:
    // Rows 5 and 105 are both listed as "05".
    void addStandardEntries()
    {
        // The rows cover ticked and unticked checks, an empty note, numbers below and above 100,
        // and an insertion order that differs from number order (5 before 1).
        addEntries({
            {5, QStringLiteral("F"), true, QStringLiteral("Peak force"), QStringLiteral("Fmax"),
             QStringLiteral("largest force")},
            {1, QStringLiteral("L"), false, QStringLiteral("Gauge length"), QStringLiteral("L"), QStringLiteral("mm")},
            {9, QStringLiteral("T1"), true, QStringLiteral("Stress 10%"), QStringLiteral("F(0.1L)/S"),
             QStringLiteral("")},
            {10, QStringLiteral("T2"), false, QStringLiteral("Stress 100%"), QStringLiteral("F(L)/S"),
             QStringLiteral("")},
            {105, QStringLiteral("Q"), false, QStringLiteral("Custom"), QStringLiteral("A+B"),
             QStringLiteral("own result")},
        });
    }

    // Collects column c of every top-level row, top to bottom, so a whole column compares against
    // one QStringList.
    static QStringList column(const frmCalculate& w, int c)
    {
        QStringList texts;
        for (int i = 0; i < w.lvstgs->topLevelItemCount(); ++i) {
            texts << w.lvstgs->topLevelItem(i)->text(c);
        }
        return texts;
    }

    // The list row standing for a catalogue number.
    static QTreeWidgetItem* rowOf(const frmCalculate& w, qlonglong formulaNo)
    {
        for (int i = 0; i < w.lvstgs->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = w.lvstgs->topLevelItem(i);
            // Matches the number the form keeps on the item, not the listed text, because "05"
            // stands for both 5 and 105; gives nullptr once the row is gone, which the delete test
            // relies on.
            if (frmCalculate::formulaNoOf(item).toLongLong() == formulaNo) {
                return item;
            }
        }
        return nullptr;
    }

    // The handler is called directly, so the current item is set first, as a real click would
    // leave it; delete acts on the selected row.
    static void click(frmCalculate& w, QTreeWidgetItem* item)
    {
        w.lvstgs->setCurrentItem(item);
        w.lvstgs_ItemClick(item);
    }

    // Name and note default to fixed words, which then appear in stored rows such as
    // "Z|A+B|1|name|note".
    static void type(frmCalculate& w, const QString& number, const QString& code, const QString& formula,
                     const QString& name = QStringLiteral("name"), const QString& note = QStringLiteral("note"))
    {
        w.txtNo->setText(number);
        w.txtEnName->setText(code);
        w.txtResult->setText(formula);
        w.txtChName->setText(name);
        w.txtNote->setText(note);
    }

    // The stored row of a number: "name|formula|check|formStr|formNote" per row.
    QStringList stored(qlonglong formulaNo)
    {
        // Ordering by rowid keeps rows that share a number in insertion order, so a second row 5
        // reads back as a second line.
        return tableRows(QStringLiteral("select formulaName, formula, [check], formStr, formNote from FormulaInfo2 "
                                        "where formulaNo = %1 order by rowid")
                             .arg(formulaNo));
    }

    // Captions and messages of the form come from section "Calculate" of the active language file.
    QString calc(const char* key) const { return text("Calculate", key); }
};

TEST_F(CalculateTest, OpensWithEveryRowInInsertionOrderAndTheFirstRowShown)
{
    addStandardEntries();
    frmCalculate w(ctx);

    // Numbers show with two digits, so 105 also appears as "05"; rows keep insertion order, not
    // number order.
    EXPECT_EQ(column(w, 0), (QStringList{"05", "01", "09", "10", "05"}));
    EXPECT_EQ(column(w, 1), (QStringList{"F", "L", "T1", "T2", "Q"}));
    EXPECT_EQ(column(w, 2), (QStringList{"Fmax", "L", "F(0.1L)/S", "F(L)/S", "A+B"}));
    EXPECT_EQ(column(w, 3), (QStringList{"Peak force", "Gauge length", "Stress 10%", "Stress 100%", "Custom"}));
    EXPECT_EQ(column(w, 4), (QStringList{"largest force", "mm", "", "", "own result"}));
    // Ticks follow the stored check column: 1 gives Checked, 0 Unchecked.
    const Qt::CheckState checks[] = {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked, Qt::Unchecked};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.lvstgs->topLevelItem(i)->checkState(0), checks[i]) << i;
    }
    // The code list holds one "code-name" line per catalogue row, in the same order as the tree.
    ASSERT_EQ(w.lstFum->count(), 5);
    EXPECT_EQ(w.lstFum->item(0)->text(), QStringLiteral("F-Peak force"));
    EXPECT_EQ(w.lstFum->item(4)->text(), QStringLiteral("Q-Custom"));

    // The first row fills the boxes; its number cannot be changed.
    EXPECT_EQ(w.txtNo->text(), QStringLiteral("05"));
    // Row 5 is below 100, so its number box stays disabled unless Add is pressed; clicking row 105
    // enables it.
    EXPECT_FALSE(w.txtNo->isEnabled());
    EXPECT_EQ(w.txtEnName->text(), QStringLiteral("F"));
    EXPECT_EQ(w.txtResult->text(), QStringLiteral("Fmax"));
    EXPECT_EQ(w.txtChName->text(), QStringLiteral("Peak force"));
    EXPECT_EQ(w.txtNote->text(), QStringLiteral("largest force"));
    EXPECT_EQ(w.lvstgs->currentItem(), w.lvstgs->topLevelItem(0));
    EXPECT_FALSE(w.isAdding());

    // Captions from section "Calculate" and the shared buttons.
    EXPECT_EQ(w.windowTitle(), calc("Ctr1"));
    const char* headerKeys[] = {"Ctr2", "Ctr3", "Ctr4", "Ctr5", "Ctr6"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(w.lvstgs->headerItem()->text(c), calc(headerKeys[c]));
    }
    EXPECT_EQ(w.Label5->text(), calc("Ctr9"));
    EXPECT_EQ(w.Label6->text(), calc("Ctr10"));
    EXPECT_EQ(w.cmdAverage->text(), calc("Ctr7"));
    EXPECT_EQ(w.cmdAdd->text(), text("system", "BtnAdd"));
    EXPECT_EQ(w.cmddel->text(), text("system", "BtnDel"));
    EXPECT_EQ(w.cmdSave->text(), text("system", "Save"));
    EXPECT_EQ(w.cmdok->text(), text("system", "BtnClose"));
    // Operator button 1 is labelled "00"; the composing test shows it appends that text.
    EXPECT_EQ(w.cmdContrl[1]->text(), QStringLiteral("00"));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(CalculateTest, EveryKeyItUsesIsInTheLanguageFiles)
{
    const char* keys[] = {"Ctr1", "Ctr2", "Ctr3", "Ctr4", "Ctr5", "Ctr6", "Ctr7", "Ctr9", "Ctr10",
                          "Ctr12", "Ctr13", "Ctr14", "Ctr15", "Ctr16", "Ctr17"};
    // Languages 0 to 2 each need every key; a failure names the language and the key.
    for (int lang = 0; lang < 3; ++lang) {
        useLanguage(lang);
        for (const char* key : keys) {
            EXPECT_FALSE(calc(key).isEmpty()) << lang << " " << key;
        }
    }
}

TEST_F(CalculateTest, KeepsItsBuiltInCaptionsWithoutALanguageFileButFillsTheLists)
{
    addStandardEntries();
    // A path to a file that does not exist leaves the captions set in the form itself, while the
    // catalogue still loads from the database.
    language.LangFilePath = folder.file(QStringLiteral("missing.ini"));
    frmCalculate w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("公式编辑器"));
    EXPECT_EQ(w.lvstgs->headerItem()->text(4), QStringLiteral("备注信息"));
    EXPECT_EQ(w.cmdAverage->text(), QStringLiteral("校验"));
    EXPECT_EQ(w.cmdok->text(), QStringLiteral("关闭"));
    EXPECT_EQ(w.lvstgs->topLevelItemCount(), 5);
    EXPECT_EQ(w.lstFum->count(), 5);
}

TEST_F(CalculateTest, AFailedQueryShowsTheDataErrorBoxAndOpensEmpty)
{
    addStandardEntries();
    // With language index 7 the load query fails; the form shows one box and still opens, with
    // both lists empty.
    language.LangIndex = 7;
    frmCalculate w(ctx);
    ASSERT_EQ(prompts.messages().size(), 1u);
    const auto box = prompts.messages()[0];
    EXPECT_EQ(box.text, text("system", "DataErr "));
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_EQ(box.title, text("system", "Errinfo"));
    EXPECT_EQ(w.lvstgs->topLevelItemCount(), 0);
    EXPECT_EQ(w.lstFum->count(), 0);
    EXPECT_FALSE(w.txtNo->isEnabled());
}

TEST_F(CalculateTest, SaveAsksForTheNumberFormulaAndCode)
{
    addStandardEntries();
    struct Case {
        const char* number;
        const char* formula;
        const char* code;
        const char* key;
    };
    // Blank or spaces-only numbers count as missing (Ctr14); a blank or spaces-only formula, or an
    // empty code, gives Ctr15. Each case leaves out one field.
    const Case cases[] = {
        {"", "A+B", "Z", "Ctr14"},   {"  ", "A+B", "Z", "Ctr14"}, {"7", "", "Z", "Ctr15"},
        {"7", " ", "Z", "Ctr15"},    {"7", "A+B", "", "Ctr15"},
    };
    frmCalculate w(ctx);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        prompts.clear();
        // Add is pressed every round so each save is a new-row save; a refused save stays in add
        // mode.
        w.cmdAdd_Click();
        type(w, QString::fromLatin1(c.number), QString::fromLatin1(c.code), QString::fromLatin1(c.formula));
        w.cmdSave_Click();
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_EQ(prompts.messages()[0].text, calc(c.key));
        EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Information);
        EXPECT_EQ(prompts.messages()[0].title, text("system", "Hintinfo"));
        EXPECT_TRUE(w.isAdding());
    }
    // No refused save reaches the table: only the five starting rows remain.
    EXPECT_EQ(tableRows(QStringLiteral("select * from FormulaInfo2")).size(), 5);
}

TEST_F(CalculateTest, AddRefusesANumberThatAListedNumberBeginsWith)
{
    addStandardEntries();
    struct Case {
        const char* number;
        bool refused;
    };
    // "1" begins "10"; "5" does not begin "05" and is added as a second row 5.
    const Case cases[] = {{"05", true}, {"1", true}, {"0", true}, {"5", false}, {"7", false}};
    // One form serves every case, so an accepted number is listed and checked against by later
    // cases; after "5" the list holds "5" as typed.
    frmCalculate w(ctx);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        prompts.clear();
        // An accepted save leaves add mode, so Add is pressed again each round.
        w.cmdAdd_Click();
        type(w, QString::fromLatin1(c.number), QStringLiteral("Z"), QStringLiteral("A+B"));
        // Counted before each save because the accepted "5" grows the list.
        const int rowsBefore = w.lvstgs->topLevelItemCount();
        w.cmdSave_Click();
        if (c.refused) {
            ASSERT_EQ(prompts.messages().size(), 1u);
            EXPECT_EQ(prompts.messages()[0].text, calc("Ctr16"));
            EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Critical);
            EXPECT_EQ(prompts.messages()[0].title, text("system", "Hintinfo"));
            EXPECT_TRUE(w.isAdding());
            EXPECT_TRUE(w.txtNo->isEnabled());
            EXPECT_EQ(w.lvstgs->topLevelItemCount(), rowsBefore);
        } else {
            EXPECT_TRUE(prompts.calls().empty());
            EXPECT_FALSE(w.isAdding());
            EXPECT_FALSE(w.txtNo->isEnabled());
            ASSERT_EQ(w.lvstgs->topLevelItemCount(), rowsBefore + 1);
            const QTreeWidgetItem* added = w.lvstgs->topLevelItem(rowsBefore);
            EXPECT_EQ(added->text(0), QString::fromLatin1(c.number)); // as typed
            // A new row is listed ticked, matching the 1 stored in its check column.
            EXPECT_EQ(added->checkState(0), Qt::Checked);
        }
    }
    // The accepted "5" adds a second formulaNo 5 beside the original row.
    EXPECT_EQ(stored(5).size(), 2);
    EXPECT_EQ(stored(7), QStringList{QStringLiteral("Z|A+B|1|name|note")});
}

TEST_F(CalculateTest, AnAddedRowIsStoredTickedAndListedWithTwoDigitsWhenReopened)
{
    {
        // The first form is destroyed at the end of this block, so the second one reads only what
        // was stored.
        frmCalculate w(ctx);
        w.cmdAdd_Click();
        EXPECT_TRUE(w.txtNo->isEnabled());
        // Leading and trailing spaces in every box are trimmed before storing and listing.
        type(w, QStringLiteral(" 7 "), QStringLiteral(" Z"), QStringLiteral("A+B "), QStringLiteral(" Sum "),
             QStringLiteral(" two results "));
        w.cmdSave_Click();
        // Within the session the new row shows the trimmed number as typed, not the two-digit form
        // used on load.
        EXPECT_EQ(column(w, 0), QStringList{QStringLiteral("7")});
        EXPECT_EQ(column(w, 3), QStringList{QStringLiteral("Sum")});
    }
    EXPECT_EQ(stored(7), QStringList{QStringLiteral("Z|A+B|1|Sum|two results")});
    frmCalculate again(ctx);
    // Reopening lists the same number 7 as "07".
    EXPECT_EQ(column(again, 0), QStringList{QStringLiteral("07")});
    EXPECT_EQ(again.lvstgs->topLevelItem(0)->checkState(0), Qt::Checked);
}

TEST_F(CalculateTest, ARefusedInsertShowsTheDatabaseError)
{
    // The form loads before the table is dropped, so only the insert fails.
    frmCalculate w(ctx);
    db.execute(QStringLiteral("drop table FormulaInfo2"));
    w.cmdAdd_Click();
    type(w, QStringLiteral("7"), QStringLiteral("Z"), QStringLiteral("A+B"));
    w.cmdSave_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    // The box is Ctr17, a carriage return, "Error Info:" and the database text, which names the
    // missing table.
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(calc("Ctr17") + QStringLiteral("\rError Info:")));
    EXPECT_TRUE(prompts.messages()[0].text.contains(QStringLiteral("FormulaInfo2")));
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Critical);
    // A failed insert keeps add mode and lists nothing.
    EXPECT_TRUE(w.isAdding());
    EXPECT_EQ(w.lvstgs->topLevelItemCount(), 0);
}

TEST_F(CalculateTest, SaveChangesTheClickedRowByItsOwnNumber)
{
    addStandardEntries();
    frmCalculate w(ctx);

    // Clicking 105 enables the number box because it is 100 or more; the shown "05" is typed back
    // unchanged.
    click(w, rowOf(w, 105)); // listed "05" like row 5
    EXPECT_TRUE(w.txtNo->isEnabled());
    type(w, w.txtNo->text(), QStringLiteral("Q2"), QStringLiteral("A-B"), QStringLiteral("Difference"),
         QStringLiteral("changed"));
    w.cmdSave_Click();
    // Only formulaNo 105 changes, so the update is keyed by the number held on the row, not by the
    // "05" in the box; its check stays 0.
    EXPECT_EQ(stored(105), QStringList{QStringLiteral("Q2|A-B|0|Difference|changed")});
    EXPECT_EQ(stored(5), QStringList{QStringLiteral("F|Fmax|1|Peak force|largest force")});
    // The list row takes the new texts at once.
    EXPECT_EQ(rowOf(w, 105)->text(3), QStringLiteral("Difference"));

    click(w, rowOf(w, 5));
    // Row 5 keeps its number box disabled, yet its other texts can still be saved.
    EXPECT_FALSE(w.txtNo->isEnabled());
    w.txtEnName->setText(QStringLiteral("Fm"));
    w.txtChName->setText(QStringLiteral("Maximum force"));
    w.cmdSave_Click();
    EXPECT_EQ(stored(5), QStringList{QStringLiteral("Fm|Fmax|1|Maximum force|largest force")});
    EXPECT_EQ(stored(105), QStringList{QStringLiteral("Q2|A-B|0|Difference|changed")});
    EXPECT_EQ(rowOf(w, 5)->text(1), QStringLiteral("Fm"));
    EXPECT_EQ(rowOf(w, 5)->text(3), QStringLiteral("Maximum force"));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(CalculateTest, TickingARowWritesItsCheckAtOnce)
{
    addStandardEntries();
    frmCalculate w(ctx);
    // A check-state change alone writes the check column for that row's number; other columns and
    // rows stay.
    rowOf(w, 5)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(stored(5), QStringList{QStringLiteral("F|Fmax|0|Peak force|largest force")});
    // Ticking 105 writes only 105, though it shares the listed "05" with row 5.
    rowOf(w, 105)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(stored(105), QStringList{QStringLiteral("Q|A+B|1|Custom|own result")});
    EXPECT_EQ(stored(5), QStringList{QStringLiteral("F|Fmax|0|Peak force|largest force")});
    rowOf(w, 5)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(stored(5), QStringList{QStringLiteral("F|Fmax|1|Peak force|largest force")});
    // Changing a text of the row is no tick.
    rowOf(w, 1)->setText(3, QStringLiteral("x"));
    EXPECT_EQ(stored(1), QStringList{QStringLiteral("L|L|0|Gauge length|mm")});
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(CalculateTest, ARefusedUpdateOrTickEndsInTheHandlersErrorBox)
{
    addStandardEntries();
    frmCalculate w(ctx);
    // The table is dropped after loading, so the list is full and every later write fails.
    db.execute(QStringLiteral("drop table FormulaInfo2"));

    rowOf(w, 5)->setCheckState(0, Qt::Unchecked);
    click(w, rowOf(w, 5));
    w.txtChName->setText(QStringLiteral("Maximum force"));
    w.cmdSave_Click();

    const QStringList boxes = prompts.messageTexts();
    ASSERT_EQ(boxes.size(), 2);
    // Each failing handler shows one box starting with its own name, a code in brackets and the
    // database text; the tick comes first because it ran first.
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("lvstgs_ItemCheck(-2147467259) no such table")))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("cmdSave_Click(-2147467259) no such table")))
        << boxes[1].toStdString();
    EXPECT_EQ(rowOf(w, 5)->text(3), QStringLiteral("Maximum force")); // the list still takes the texts

    // A refused delete is silent and leaves the list as it was.
    prompts.clear();
    // Add lets delete get as far as the question, which the queued Yes answers.
    w.cmdAdd_Click();
    prompts.queueAnswer(MsgAnswer::Yes);
    w.cmddel_Click();
    EXPECT_EQ(prompts.messages().size(), 1u); // the question only
    EXPECT_EQ(w.lvstgs->topLevelItemCount(), 5);
}

TEST_F(CalculateTest, DeleteNeedsTheEditPermissionAndAConfirmation)
{
    addStandardEntries();
    frmCalculate w(ctx);

    click(w, rowOf(w, 5));
    // Without Add, row 5 is below 100, so delete only shows Ctr12 and deletes nothing.
    w.cmddel_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, calc("Ctr12"));
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Information);
    EXPECT_EQ(stored(5).size(), 1);

    // After Add the selected row may go, once confirmed.
    prompts.clear();
    w.cmdAdd_Click();
    w.cmddel_Click(); // the default answer is No
    ASSERT_EQ(prompts.messages().size(), 1u);
    const auto question = prompts.messages()[0];
    EXPECT_EQ(question.text, calc("Ctr13"));
    EXPECT_EQ(question.icon, MsgIcon::Question);
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    // Default button 1 matches the No given when no answer is queued.
    EXPECT_EQ(question.defaultButton, 1);
    EXPECT_EQ(question.title, text("system", "Qinfo "));
    EXPECT_EQ(stored(5).size(), 1);
    EXPECT_EQ(w.lvstgs->topLevelItemCount(), 5);

    prompts.queueAnswer(MsgAnswer::Yes);
    w.cmddel_Click();
    // Only formulaNo 5 goes; row 105, listed with the same "05", stays in table and list.
    EXPECT_TRUE(stored(5).isEmpty());
    EXPECT_EQ(stored(105).size(), 1); // the other "05"
    EXPECT_EQ(rowOf(w, 5), nullptr);
    EXPECT_EQ(column(w, 0), (QStringList{"01", "09", "10", "05"}));
    // After a delete the first remaining row, here row 1, is selected and fills the boxes.
    EXPECT_EQ(w.txtEnName->text(), QStringLiteral("L")); // the first row is shown

    // A row numbered 100 or more may be deleted once clicked.
    click(w, rowOf(w, 105));
    prompts.queueAnswer(MsgAnswer::Yes);
    w.cmddel_Click();
    EXPECT_TRUE(stored(105).isEmpty());
    // Rows 1, 9 and 10 remain in their insertion order.
    EXPECT_EQ(tableRows(QStringLiteral("select formulaNo from FormulaInfo2 order by rowid")),
              (QStringList{"1", "9", "10"}));
}

TEST_F(CalculateTest, NoSelectedRowMakesDeleteDoNothing)
{
    addStandardEntries();
    frmCalculate w(ctx);
    w.cmdAdd_Click();
    // Add mode would allow delete, so clearing the selection shows delete needs a selected row; it
    // returns before asking.
    w.lvstgs->clearSelection();
    w.cmddel_Click();
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(tableRows(QStringLiteral("select * from FormulaInfo2")).size(), 5);
}

TEST_F(CalculateTest, ComposingAFormulaNeedsTheEditPermissionExceptForOperators)
{
    addStandardEntries();
    frmCalculate w(ctx);
    // Item indices follow the insertion order seen in the opening test.
    QListWidgetItem* t1 = w.lstFum->item(2); // "T1-Stress 10%"
    QListWidgetItem* f = w.lstFum->item(0);  // "F-Peak force"

    // Row "05" is protected: digits, the code list and typing change nothing.
    w.txtResult->setText(QStringLiteral("Fmax"));
    // On row 5 digits, code picks and keystrokes are all ignored, so the box stays "Fmax".
    w.cmdnum_Click(3);
    w.lstFum_Click(t1);
    QTest::keyClicks(w.txtResult, QStringLiteral("xy"));
    QTest::keyClick(w.txtResult, Qt::Key_Backspace);
    EXPECT_EQ(w.txtResult->text(), QStringLiteral("Fmax"));
    // Operator buttons still append on a protected row: index 4 adds "*" and index 1 adds "00".
    w.cmdContrl_Click(4);
    w.cmdContrl_Click(1);
    EXPECT_EQ(w.txtResult->text(), QStringLiteral("Fmax*00"));

    // Add clears the formula box, so the result below starts empty rather than from "Fmax*00".
    w.cmdAdd_Click();
    w.lstFum_Click(t1);
    w.cmdContrl_Click(5);
    w.lstFum_Click(f);
    w.cmdContrl_Click(2);
    w.cmdnum_Click(1);
    w.cmdnum_Click(0);
    QTest::keyClicks(w.txtResult, QStringLiteral("+W"));
    // Traced: "T1", index 5 adds "/", "F", index 2 adds "+", digits 1 and 0, then typed "+W".
    EXPECT_EQ(w.txtResult->text(), QStringLiteral("T1/F+10+W"));
}

TEST_F(CalculateTest, StoresTextsWithApostrophesExactly)
{
    // On an empty catalogue the added row becomes item 0, which the later click uses.
    frmCalculate w(ctx);
    w.cmdAdd_Click();
    type(w, QStringLiteral("7"), QStringLiteral("Z'"), QStringLiteral("'A'+B"), QStringLiteral("Operator's sum"),
         QStringLiteral("it's ' ; drop table FormulaInfo2; --"));
    w.cmdSave_Click();
    // Quotes and semicolons reach the table unchanged, and the table still exists for the second
    // save.
    EXPECT_EQ(stored(7), QStringList{QStringLiteral("Z'|'A'+B|1|Operator's sum|it's ' ; drop table FormulaInfo2; --")});

    // Row 7 is below 100, but only its name and note change here.
    click(w, w.lvstgs->topLevelItem(0));
    w.txtChName->setText(QStringLiteral("O'Neil's"));
    w.txtNote->setText(QStringLiteral("'"));
    w.cmdSave_Click();
    EXPECT_EQ(stored(7), QStringList{QStringLiteral("Z'|'A'+B|1|O'Neil's|'")});
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(CalculateTest, TheFormulaCommandShowsTheEditorThenRebuildsTheResultList)
{
    addStandardEntries();
    results::ResultListStandIn view;
    results::ResultList list(ctx, unitMenus, view);
    // AddResuletStr lists only the ticked catalogue rows.
    list.AddResuletStr();
    ASSERT_EQ(view.rows.size(), 2u); // 5 and 9

    int shown = 0;
    // ResultCommands hands the built editor to this callback instead of running it; the callback
    // flips two ticks, which are written at once, and closes it.
    results::ResultCommands commands(ctx, list, [&](QDialog& dialog) {
        ++shown;
        auto& w = dynamic_cast<frmCalculate&>(dialog);
        EXPECT_EQ(w.lvstgs->topLevelItemCount(), 5);
        rowOf(w, 5)->setCheckState(0, Qt::Unchecked);
        rowOf(w, 105)->setCheckState(0, Qt::Checked);
        w.cmdok_Click();
    });
    // After the editor closes the command rebuilds the list from the table, so the new ticks show.
    commands.menuToolFrum_Click();

    EXPECT_EQ(shown, 1);
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[0].code, QStringLiteral("T1"));
    EXPECT_EQ(view.rows[1].code, QStringLiteral("Q"));
    // Row 105 keeps its two-digit "05" in the result list too.
    EXPECT_EQ(view.rows[1].number, QStringLiteral("05"));
}

} // namespace
