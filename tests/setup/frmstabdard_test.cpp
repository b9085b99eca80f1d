/*
 * Drives the window for editing test standards through a setup fixture that supplies a database,
 * settings, language texts and a recorder of prompts. Each test seeds Stabdard rows with
 * addStandard and builds a frmStabdard on the fixture context. It then calls the window's handlers
 * directly (Form_Activate, cmdAdd_Click, cmdSave_Click, cmdDelete_Click, ListView_ItemClick) and
 * checks the widgets, the recorded messages and the table. Saving only takes effect after
 * cmdAdd_Click has put the window into its adding state, so the helper that types a new standard
 * starts with that call. Captions come from the language file, keyed by section and name.
 */
#include "setup/frmstabdard.h"

#include "platform/deferrederror.h"
#include "setupfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using strevant::platform::MsgIcon;
using strevant::setup::frmStabdard;

namespace {

// Fixture with helpers that type a new standard, read one column of the list and read a stored
// name back from the table.
class StandardWindow : public strevant::test::SetupFixture {
protected:
    // Add, then fill every box of a valid constant-displacement standard.
    void typeNewStandard(frmStabdard& w, const QString& number, const QString& name)
    {
        // Comes first because save does nothing outside the adding state.
        w.cmdAdd_Click();
        w.txtNum->setText(number);
        w.txtSatand->setText(name);
        w.cmbcontrl->setCurrentIndex(1); // constant displacement
        w.txtdwy->setText(QStringLiteral("20"));
        w.txtRunsp->setText(QStringLiteral("50"));
    }

    QStringList listColumn(const frmStabdard& w, int column) const
    {
        QStringList texts;
        // Reads the top-level rows in their shown order, so callers can check both sorting and
        // reloads.
        for (int i = 0; i < w.ListView->topLevelItemCount(); ++i) {
            texts << w.ListView->topLevelItem(i)->text(column);
        }
        return texts;
    }

    QString storedName(qint64 number)
    {
        const auto rs = db.execute(QStringLiteral("select stName from Stabdard where stNum=?"), {number});
        return rs.RecordCount() ? rs.value(0, 0).toString() : QStringLiteral("<none>");
    }
};

TEST_F(StandardWindow, LoadsCaptionsColumnsAndRowsInNumberOrderAndShowsTheFirst)
{
    // Seeded out of number order, 2 before 1, so the list must sort the rows by number.
    addStandard(2, QStringLiteral("GB 228"), text("Stabdard", "Ctr27"), QStringLiteral("10"), QString(),
                QStringLiteral("0.5"), QStringLiteral("20"), QStringLiteral("40"), QStringLiteral("3"));
    addStandard(1, QStringLiteral("ISO 6892"), text("Stabdard", "Ctr28"), QString(), QStringLiteral("15"));

    frmStabdard w(ctx);
    EXPECT_EQ(w.windowTitle(), text("Stabdard", "Ctr1"));
    EXPECT_EQ(w.cmdSave->text(), text("system", "Save"));
    EXPECT_EQ(w.Label9->text(), QStringLiteral("Kg")); // unit labels keep their texts
    // The headers come from the language file, and column 8 uses the constant-displacement caption
    // Ctr10.
    ASSERT_EQ(w.ListView->columnCount(), 13);
    EXPECT_EQ(w.ListView->headerItem()->text(0), text("Stabdard", "Ctr17"));
    EXPECT_EQ(w.ListView->headerItem()->text(4), text("Stabdard", "Ctr18"));
    EXPECT_EQ(w.ListView->headerItem()->text(8), text("Stabdard", "Ctr10"));
    EXPECT_EQ(w.cmbcontrl->count(), 2);
    // No mode is chosen until a row is shown.
    EXPECT_EQ(w.cmbcontrl->currentIndex(), -1);
    EXPECT_EQ(listColumn(w, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    // Columns in list order: no-load force after the direction, targets after the hold time.
    const QTreeWidgetItem* second = w.ListView->topLevelItem(1);
    // Row 2 has only the load target 10, so column 8 (under the displacement caption) is empty and
    // column 9 holds 10. The last column shows NO for an unticked continue flag.
    const QStringList expected{QStringLiteral("2"),  QStringLiteral("GB 228"), text("Stabdard", "Ctr9"),
                               text("Stabdard", "Ctr27"), QStringLiteral("0.5"), QStringLiteral("20"),
                               QStringLiteral("40"), QStringLiteral("3"),   QString(),
                               QStringLiteral("10"), QString(),             QString(),
                               QStringLiteral("NO")};
    for (int c = 0; c < 13; ++c) {
        EXPECT_EQ(second->text(c), expected.at(c)) << "column " << c;
    }

    // Shows the first listed row, number 1. Its displacement target 15 fills txtdwy and its mode
    // selects constant displacement, which disables the load box.
    w.Form_Activate();
    EXPECT_EQ(w.txtNum->text(), QStringLiteral("1"));
    EXPECT_EQ(w.txtSatand->text(), QStringLiteral("ISO 6892"));
    EXPECT_EQ(w.cmbcontrl->currentText(), text("Stabdard", "Ctr10"));
    EXPECT_EQ(w.txtdwy->text(), QStringLiteral("15"));
    EXPECT_TRUE(w.Option1->isChecked());
    EXPECT_FALSE(w.txtdhz->isEnabled());

    // Clicking a row loads it into the boxes and applies the mode rule again, so the enabled
    // target box follows the row.
    w.ListView_ItemClick(w.ListView->topLevelItem(1));
    EXPECT_EQ(w.cmbType->currentText(), text("Stabdard", "Ctr27"));
    EXPECT_TRUE(w.Option2->isChecked());
    EXPECT_TRUE(w.txtdhz->isEnabled());
    EXPECT_FALSE(w.txtdwy->isEnabled());
    EXPECT_EQ(w.txtdhz->text(), QStringLiteral("10"));
    EXPECT_EQ(w.txtNullsp->text(), QStringLiteral("0.5"));
    EXPECT_EQ(w.txtcssj->text(), QStringLiteral("3"));
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(StandardWindow, WithoutLanguageFileKeepsBuiltInCaptionsAndSaveStopsAtTheMode)
{
    addStandard(1, QStringLiteral("ISO 6892"), QStringLiteral("UP"), QString(), QStringLiteral("15"));
    // Must come before the window is built, since the constructor fills the captions and lists.
    withoutLanguageFile();
    frmStabdard w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("系统测试标准"));
    EXPECT_EQ(w.cmdAdd->text(), QStringLiteral("新增"));
    EXPECT_EQ(w.Option1->text(), QStringLiteral("定位移"));
    // With no language file the list has no columns or rows and both drop-downs are empty, so no
    // mode can be chosen.
    EXPECT_EQ(w.ListView->columnCount(), 0);
    EXPECT_EQ(w.ListView->topLevelItemCount(), 0);
    EXPECT_EQ(w.cmbcontrl->count(), 0);
    EXPECT_EQ(w.cmbType->count(), 0);

    w.cmdAdd_Click();
    w.txtNum->setText(QStringLiteral("3"));
    w.txtSatand->setText(QStringLiteral("New"));
    // The mode check fails because the mode list is empty, and in this state the prompt carries an
    // empty text.
    w.cmdSave_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, QString());
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(w.focusWidget(), w.cmbcontrl);
    EXPECT_TRUE(w.isAdding());
    EXPECT_EQ(count(QStringLiteral("Stabdard")), 1);
}

TEST_F(StandardWindow, SavesTheTypedStandardExactlyWithItsDefaults)
{
    // Names with quotes and a semicolon, CJK text and 600 characters, each of which must be stored
    // unchanged.
    const QString names[] = {
        QStringLiteral("O'Brien's \"hard\" test; --"),
        QStringLiteral("金属材料 拉伸试验 第1部分"),
        QString(600, QLatin1Char('N')),
    };
    qint64 number = 10;
    for (const QString& name : names) {
        frmStabdard w(ctx);
        w.cmdAdd_Click();
        // " 10abc" is read from its leading digits after the space, so the row is stored as 10.
        // The next passes use 11 and 12.
        w.txtNum->setText(QStringLiteral(" %1abc").arg(number));
        // The surrounding spaces are dropped from the stored name.
        w.txtSatand->setText(QStringLiteral("  ") + name + QStringLiteral(" "));
        w.cmbcontrl->setCurrentIndex(0); // constant load
        w.txtdhz->setText(QStringLiteral(" 10 "));
        // The run speed is stored exactly as typed, even when it is not a number.
        w.txtRunsp->setText(QStringLiteral("fast"));
        w.chkContinue->setChecked(true);
        w.cmdSave_Click();

        EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(w.isAdding());
        // Blank hold time and return speed became 0 in their boxes.
        EXPECT_EQ(w.txtcssj->text(), QStringLiteral("0"));
        EXPECT_EQ(w.txtReturnsp->text(), QStringLiteral("0"));
        // The type falls back to the first entry of its list.
        EXPECT_EQ(w.cmbType->currentIndex(), 0);

        const auto rs = db.execute(QStringLiteral("select * from Stabdard where stNum=?"), {number});
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs.value(0, 0).toLongLong(), number);
        // After the number come the name, the constant-load mode text and the default type. Next
        // are the trimmed load target, empty displacement fields and the run speed. Then zeros for
        // the blank hold time and return speed, and YES for the ticked continue box.
        const QStringList expected{name,
                                   text("Stabdard", "Ctr9"),
                                   text("Stabdard", "Ctr27"),
                                   QStringLiteral("10"),
                                   QString(),
                                   QString(),
                                   QStringLiteral("fast"),
                                   QStringLiteral("0"),
                                   QStringLiteral("0"),
                                   QString(),
                                   QString(),
                                   QStringLiteral("YES")};
        for (int c = 1; c < 13; ++c) {
            EXPECT_EQ(rs.value(0, c).toString(), expected.at(c - 1)) << "column " << c;
        }
        // The list was reloaded from the table.
        EXPECT_EQ(w.ListView->topLevelItemCount(), count(QStringLiteral("Stabdard")));
        ++number;
    }
}

TEST_F(StandardWindow, RefusesWithTheMessageOfTheFirstFailingCheck)
{
    addStandard(2, QStringLiteral("Alpha"), QStringLiteral("UP"), QString(), QStringLiteral("5"));
    // Each case spoils one box of an otherwise valid standard and names the expected message key
    // and the box that should get focus.
    struct Case {
        const char* what;
        std::function<void(frmStabdard&)> edit;
        const char* key;
        // A pointer to member, read later with w.*focus, lets a case name a box before any window
        // exists.
        QLineEdit* frmStabdard::*focus;
    };
    const Case cases[] = {
        {"blank number", [](frmStabdard& w) { w.txtNum->clear(); }, "Ctr20", &frmStabdard::txtNum},
        {"zero number", [](frmStabdard& w) { w.txtNum->setText(QStringLiteral("0abc")); }, "Ctr20", &frmStabdard::txtNum},
        {"listed number written 02", [](frmStabdard& w) { w.txtNum->setText(QStringLiteral("02")); }, "Ctr20",
         &frmStabdard::txtNum},
        {"blank name", [](frmStabdard& w) { w.txtSatand->setText(QStringLiteral("   ")); }, "Ctr21",
         &frmStabdard::txtSatand},
        {"listed name in other case", [](frmStabdard& w) { w.txtSatand->setText(QStringLiteral("ALPHA")); }, "Ctr22",
         &frmStabdard::txtSatand},
        {"constant load without target",
         [](frmStabdard& w) {
             // Switches to constant load first, so that the load box is the one checked.
             w.cmbcontrl->setCurrentIndex(0);
             w.txtdhz->setText(QStringLiteral("  "));
         },
         "Ctr24", &frmStabdard::txtdhz},
        {"constant displacement without target", [](frmStabdard& w) { w.txtdwy->clear(); }, "Ctr25",
         &frmStabdard::txtdwy},
        {"blank run speed", [](frmStabdard& w) { w.txtRunsp->clear(); }, "Ctr26", &frmStabdard::txtRunsp},
    };
    // A fresh window per case, with cleared prompts, keeps the cases apart. Every refusal must
    // leave only the seeded row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        frmStabdard w(ctx);
        typeNewStandard(w, QStringLiteral("7"), QStringLiteral("Beta"));
        c.edit(w);
        w.cmdSave_Click();
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_EQ(prompts.messages()[0].text, text("Stabdard", c.key));
        EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Critical);
        EXPECT_EQ(prompts.messages()[0].title, text("system", "Hintinfo"));
        EXPECT_EQ(w.focusWidget(), w.*c.focus);
        EXPECT_TRUE(w.isAdding());
        EXPECT_EQ(count(QStringLiteral("Stabdard")), 1);
    }

    // Only a real collision is refused: 1 while 12 is listed, a name that
    // merely begins a listed name or equals a listed speed.
    addStandard(12, QStringLiteral("AB"), QStringLiteral("UP"), QString(), QStringLiteral("5"));
    prompts.clear();
    frmStabdard w(ctx);
    // One window saves twice. Each typeNewStandard calls cmdAdd_Click again because a successful
    // save ends the adding state.
    typeNewStandard(w, QStringLiteral("1"), QStringLiteral("A"));
    w.cmdSave_Click();
    typeNewStandard(w, QStringLiteral("3"), QStringLiteral("5"));
    w.cmdSave_Click();
    EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedName(1), QStringLiteral("A"));
    EXPECT_EQ(storedName(3), QStringLiteral("5"));
}

TEST_F(StandardWindow, SaveOutsideTheAddingStateDoesNothing)
{
    frmStabdard w(ctx);
    w.txtNum->setText(QStringLiteral("4"));
    w.txtSatand->setText(QStringLiteral("X"));
    // Without cmdAdd_Click the handler neither writes a row nor prompts.
    w.cmdSave_Click();
    EXPECT_EQ(count(QStringLiteral("Stabdard")), 0);
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(StandardWindow, TheModeRuleEnablesOnlyTheTargetOfTheChosenMode)
{
    frmStabdard w(ctx);
    // Both targets are filled before a mode is chosen, to show which of them gets cleared.
    w.txtdwy->setText(QStringLiteral("5"));
    w.txtdhz->setText(QStringLiteral("6"));
    // Constant load ticks and locks Option2, enables only the load box, empties the displacement
    // box and disables txtybzjl together with Label6.
    w.cmbcontrl->setCurrentIndex(0); // constant load
    EXPECT_TRUE(w.Option2->isChecked());
    EXPECT_TRUE(w.Option2->isEnabled());
    EXPECT_FALSE(w.Option1->isEnabled());
    EXPECT_TRUE(w.txtdhz->isEnabled());
    EXPECT_FALSE(w.txtdwy->isEnabled());
    EXPECT_EQ(w.txtdwy->text(), QString());
    EXPECT_EQ(w.txtdhz->text(), QStringLiteral("6"));
    EXPECT_FALSE(w.txtybzjl->isEnabled());
    EXPECT_FALSE(w.Label6->isEnabled());

    // Switching modes also clears the load value typed earlier.
    w.cmbcontrl->setCurrentIndex(1); // constant displacement
    EXPECT_TRUE(w.Option1->isChecked());
    EXPECT_FALSE(w.Option2->isEnabled());
    EXPECT_TRUE(w.txtdwy->isEnabled());
    EXPECT_FALSE(w.txtdhz->isEnabled());
    EXPECT_EQ(w.txtdhz->text(), QString());
}

TEST_F(StandardWindow, DeleteRemovesTheTypedNumberAndTheListShowsTheTable)
{
    addStandard(1, QStringLiteral("One"), QStringLiteral("UP"), QString(), QStringLiteral("5"));
    addStandard(2, QStringLiteral("Two"), QStringLiteral("UP"), QString(), QStringLiteral("5"));
    // Two rows share number 2. Deleting by number removes both, so one row of the three remains.
    addStandard(2, QStringLiteral("Two again"), QStringLiteral("UP"), QString(), QStringLiteral("5"));
    frmStabdard w(ctx);
    w.Form_Activate(); // row 1 chosen and shown
    // Delete uses the typed number, not the row shown by Form_Activate.
    w.txtNum->setText(QStringLiteral("2"));
    w.cmdDelete_Click();
    EXPECT_EQ(count(QStringLiteral("Stabdard")), 1);
    EXPECT_EQ(listColumn(w, 1), QStringList{QStringLiteral("One")});

    // A blank number deletes nothing, moves focus to the number box and shows no prompt.
    w.txtNum->setText(QStringLiteral("  "));
    w.cmdDelete_Click();
    EXPECT_EQ(w.focusWidget(), w.txtNum);
    EXPECT_EQ(count(QStringLiteral("Stabdard")), 1);
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(StandardWindow, ARowOfAnotherLanguageLeavesTheListsUnchosenWithoutABox)
{
    // Shown after a row whose mode and direction the lists have: nothing of
    // that choice stays behind.
    addStandard(1, QStringLiteral("Known"), text("Stabdard", "Ctr27"), QString(), QStringLiteral("7"));
    // Row 2 gets a direction text that the type list lacks.
    addStandard(2, QStringLiteral("Old"), QStringLiteral(u"上升"), QString(), QStringLiteral("5"));
    // Stores a mode text that the mode list lacks and a lower-case continue flag.
    db.execute(QStringLiteral("update Stabdard set stcontrl='定位移', stMulTest='yes' where stNum=2"));
    frmStabdard w(ctx);
    w.Form_Activate(); // row 1
    ASSERT_GE(w.cmbcontrl->currentIndex(), 0);
    ASSERT_GE(w.cmbType->currentIndex(), 0);
    const bool dispEnabled = w.txtdwy->isEnabled();

    // Showing that row clears both selections to -1 instead of keeping row 1's choices, and it
    // leaves the enabled boxes as they were.
    w.ListView_ItemClick(w.ListView->topLevelItem(1));

    EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(w.txtSatand->text(), QStringLiteral("Old"));
    EXPECT_EQ(w.txtdwy->text(), QStringLiteral("5"));
    EXPECT_EQ(w.cmbcontrl->currentIndex(), -1);
    EXPECT_EQ(w.cmbType->currentIndex(), -1);
    EXPECT_EQ(w.txtdwy->isEnabled(), dispEnabled); // the layout stays
    EXPECT_FALSE(w.chkContinue->isChecked());       // "yes" is not "YES"
}

TEST_F(StandardWindow, SaveIsEnabledOnlyWhileAdding)
{
    addStandard(1, QStringLiteral("One"), QStringLiteral("UP"), QString(), QStringLiteral("5"));
    frmStabdard w(ctx);
    w.Form_Activate();
    EXPECT_FALSE(w.cmdSave->isEnabled()); // a shown row cannot be saved over
    w.cmdAdd_Click();
    EXPECT_TRUE(w.cmdSave->isEnabled());
    // A refused save keeps the adding state, so Save stays enabled for another try.
    w.cmdSave_Click(); // refused: the number is empty
    EXPECT_TRUE(w.cmdSave->isEnabled());
    typeNewStandard(w, QStringLiteral("4"), QStringLiteral("Four"));
    prompts.clear();
    w.cmdSave_Click();
    EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(storedName(4), QStringLiteral("Four"));
    // A successful save ends the adding state and disables Save again.
    EXPECT_FALSE(w.cmdSave->isEnabled());
}

TEST_F(StandardWindow, AutoSaveOptionFollowsAndWritesTheSetting)
{
    {
        frmStabdard w(ctx);
        w.Form_Activate();
        EXPECT_FALSE(w.chkAtuoSave->isChecked()); // missing reads as 0
        // click() toggles the box, which at once writes AtuoSave under Settings as 1 or 0.
        w.chkAtuoSave->click();
        EXPECT_EQ(settings.read(QStringLiteral("Settings"), QStringLiteral("AtuoSave")), QStringLiteral("1"));
    }
    // A second window reads the value that the first one stored.
    frmStabdard w(ctx);
    w.Form_Activate();
    EXPECT_TRUE(w.chkAtuoSave->isChecked());
    w.chkAtuoSave->click();
    EXPECT_EQ(settings.read(QStringLiteral("Settings"), QStringLiteral("AtuoSave")), QStringLiteral("0"));
}

TEST_F(StandardWindow, AFailedInsertIsReportedAndLeavesTheAddingState)
{
    frmStabdard w(ctx);
    typeNewStandard(w, QStringLiteral("5"), QStringLiteral("Five"));
    // Closing the database makes the insert fail.
    db.close();
    w.cmdSave_Click();
    const auto messages = prompts.messages();
    ASSERT_EQ(messages.size(), 2u);
    // The first prompt joins the Ctr19 text, a CRLF and an error-info label to the database's
    // error detail, and that detail must not be empty.
    const QString head = text("Stabdard", "Ctr19") + QStringLiteral("\r\nError Info：");
    EXPECT_TRUE(messages[0].text.startsWith(head));
    EXPECT_GT(messages[0].text.size(), head.size());
    EXPECT_EQ(messages[0].title, QStringLiteral("错误信息"));
    EXPECT_EQ(messages[0].icon, MsgIcon::Critical);
    // The reload that follows cannot read the table either.
    EXPECT_EQ(messages[1].text, text("system", "DataErr "));
    EXPECT_FALSE(w.isAdding());
}

} // namespace
