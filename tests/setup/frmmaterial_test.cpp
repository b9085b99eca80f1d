/*
 * Tests the specimen window, frmMaterial, and its CrossSection area calculator against the setup
 * fixture's database and recorded prompts. Tests type into the edit boxes and lists, then call the
 * click handlers. After CmdInsert_Click, cmdOk_Click saves a new StuffData row; after
 * cmdModify_Click, it changes the row whose number is typed. Saved values are read back with
 * stored(). Form_Activate shows the first listed row with most boxes locked until Modify or Insert
 * unlocks them. The closing tests check how the window hands control back to the wizard through
 * the shared qovguide flag.
 */
#include "setup/frmmaterial.h"

#include "platform/deferrederror.h"
#include "setup/frmguide.h"
#include "setupfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using strevant::platform::ErrorScope;
using strevant::platform::MsgIcon;
using strevant::setup::CrossSection;
using strevant::setup::frmGuide;
using strevant::setup::frmMaterial;

namespace {

// Standard 2 is added before standard 1, so the standard list must be ordered by number rather
// than by insertion for ISO 6892 to come first.
class SpecimenWindow : public strevant::test::SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        addStandard(2, QStringLiteral("GB 228"), QStringLiteral("UP"), QString(), QStringLiteral("5"));
        addStandard(1, QStringLiteral("ISO 6892"), QStringLiteral("UP"), QString(), QStringLiteral("5"));
    }

    // Insert with a number, a name and a standard; everything else blank.
    void typeNewSpecimen(frmMaterial& w, const QString& number, const QString& name)
    {
        // Index 0 of the standard list is ISO 6892, because the list is in number order.
        w.CmdInsert_Click();
        w.txtMaterialNo->setText(number);
        w.txtMaterialName->setText(name);
        w.ComboCsBz->setCurrentIndex(0);
    }

    QVariant stored(qint32 id, const char* column)
    {
        const auto rs = db.execute(QStringLiteral("select ") + QString::fromLatin1(column) +
                                       QStringLiteral(" from StuffData where StuffID=?"),
                                   {id});
        return rs.RecordCount() ? rs.value(0, 0) : QVariant(QStringLiteral("<none>"));
    }

    // Collects column 0, the specimen numbers, of every listed row in displayed order.
    QStringList listedNumbers(const frmMaterial& w) const
    {
        QStringList texts;
        for (int i = 0; i < w.lsvSpSZ->topLevelItemCount(); ++i) {
            texts << w.lsvSpSZ->topLevelItem(i)->text(0);
        }
        return texts;
    }
};

TEST_F(SpecimenWindow, LoadsStandardsShapesAndSpecimensAndShowsTheFirstRowLocked)
{
    addSpecimen(5, QStringLiteral("Bar"), QStringLiteral("ISO 6892"), 78.53982, QStringLiteral("Round bar"));
    addSpecimen(7, QStringLiteral("Plate"), QStringLiteral("GB 228"));
    frmMaterial w(ctx);
    EXPECT_EQ(w.windowTitle(), text("Material", "Ctr1"));
    EXPECT_EQ(w.cmdOk->text(), text("system", "Save"));
    // The list has 18 columns, and the last header comes from the Material section's Ctr34.
    EXPECT_EQ(w.lsvSpSZ->columnCount(), 18);
    EXPECT_EQ(w.lsvSpSZ->headerItem()->text(17), text("Material", "Ctr34"));
    ASSERT_EQ(w.ComboCsBz->count(), 2);
    EXPECT_EQ(w.ComboCsBz->itemText(0), QStringLiteral("ISO 6892")); // number order
    EXPECT_EQ(w.ComboSpXz->count(), 4);
    // The shape list holds four entries, and none is chosen until a row is shown.
    EXPECT_EQ(w.ComboSpXz->currentIndex(), -1);
    EXPECT_EQ(listedNumbers(w), (QStringList{QStringLiteral("5"), QStringLiteral("7")}));
    // Column 9 shows the area as its stored text.
    EXPECT_EQ(w.lsvSpSZ->topLevelItem(0)->text(9), QStringLiteral("78.53982"));

    w.Form_Activate();
    EXPECT_EQ(w.txtMaterialNo->text(), QStringLiteral("5"));
    EXPECT_EQ(w.txtArea->text(), QStringLiteral("78.53982"));
    EXPECT_EQ(w.ComboSpXz->currentIndex(), 0);
    EXPECT_EQ(w.ComboCsBz->currentText(), QStringLiteral("ISO 6892"));
    // Right after activation, Save is disabled and the number and area boxes are locked, while the
    // gauge length box and the standard list stay editable.
    EXPECT_FALSE(w.cmdOk->isEnabled());
    EXPECT_TRUE(frmMaterial::isLocked(w.txtMaterialNo));
    EXPECT_TRUE(frmMaterial::isLocked(w.txtArea));
    EXPECT_FALSE(frmMaterial::isLocked(w.txtStufflen));
    EXPECT_FALSE(frmMaterial::isLocked(w.ComboCsBz));
    EXPECT_TRUE(prompts.messages().empty());

    // Modify unlocks the boxes and enables Save without entering insert mode.
    w.cmdModify_Click();
    EXPECT_TRUE(w.cmdOk->isEnabled());
    EXPECT_FALSE(frmMaterial::isLocked(w.txtMaterialNo));
    EXPECT_FALSE(w.InsertMode());
}

TEST_F(SpecimenWindow, WithoutStandardsTellsSoAndSaveStopsAtTheStandard)
{
    db.execute(QStringLiteral("delete from Stabdard"));
    frmMaterial w(ctx);
    // The missing standards are reported once, while the window is being built.
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("Material", "Ctr22"));
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Information);
    prompts.clear();
    w.CmdInsert_Click();
    w.txtMaterialNo->setText(QStringLiteral("3"));
    // Saving stops silently at the empty standard list: focus moves there and nothing is stored.
    w.cmdOk_Click();
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_EQ(w.focusWidget(), w.ComboCsBz);
    EXPECT_EQ(count(QStringLiteral("StuffData")), 0);
}

TEST_F(SpecimenWindow, WithoutLanguageFileFillsOnlyTheStandards)
{
    addSpecimen(5, QStringLiteral("Bar"), QStringLiteral("ISO 6892"));
    withoutLanguageFile();
    frmMaterial w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("试品测试参数设置"));
    EXPECT_EQ(w.lsvSpSZ->headerItem()->text(0), QStringLiteral("编号"));
    // Without a language file, header 12 stays blank, the shape list stays empty and no specimen
    // rows are listed, although one specimen exists.
    EXPECT_EQ(w.lsvSpSZ->headerItem()->text(12), QString());
    EXPECT_EQ(w.ComboCsBz->count(), 2);
    EXPECT_EQ(w.ComboSpXz->count(), 0);
    EXPECT_EQ(w.lsvSpSZ->topLevelItemCount(), 0);
}

TEST_F(SpecimenWindow, InsertSavesTheBoxesWithTheZeroToOneRule)
{
    const QString names[] = {QStringLiteral("O'Neil; drop table StuffData"), QStringLiteral("钢筋 Φ12"),
                             QString(700, QChar(u'试'))};
    qint32 id = 21;
    for (const QString& name : names) {
        frmMaterial w(ctx);
        // The number is padded with spaces, for example " 21 ", yet the row is stored under the
        // whole number 21.
        typeNewSpecimen(w, QStringLiteral(" %1 ").arg(id), name);
        // The shape is stored as the list text for index 2, which is the Material section's Ctr25.
        w.ComboSpXz->setCurrentIndex(2);
        // "12.50" is stored as 12.5, and "2mm" is stored as 2 from its leading number.
        w.txtWidth->setText(QStringLiteral("12.50"));
        w.txtThick->setText(QStringLiteral("2mm"));
        w.txtz->setText(QStringLiteral("0"));
        // A ticked auto-zero box is stored as the text "YES".
        w.chkSysZero->setChecked(true);
        w.cmdOk_Click();

        EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(QLatin1Char('|')).toStdString();
        // A successful save disables Save again.
        EXPECT_FALSE(w.cmdOk->isEnabled());
        EXPECT_EQ(stored(id, "StuffName").toString(), name);
        EXPECT_EQ(stored(id, "Width").toDouble(), 12.5);
        EXPECT_EQ(stored(id, "Thick").toDouble(), 2.0);
        EXPECT_EQ(stored(id, "Shape").toString(), text("Material", "Ctr25"));
        EXPECT_EQ(stored(id, "TestGB").toString(), QStringLiteral("ISO 6892"));
        EXPECT_EQ(stored(id, "AutoZero").toString(), QStringLiteral("YES"));
        // Zero boxes become 1, in the box and the row; gauge length and area
        // are stored as 1 while their boxes stay blank; the break percentage stays 0.
        for (const char* column : {"InDia", "OutDia", "xx", "yy", "zz", "Axx", "Ayy", "Azz", "Stufflen", "Area"}) {
            EXPECT_EQ(stored(id, column).toDouble(), 1.0) << column;
        }
        // Unlike the other zero boxes, the break percentage is stored as 0 and not raised to 1.
        EXPECT_EQ(stored(id, "EndCap").toDouble(), 0.0);
        EXPECT_EQ(w.txtInDia->text(), QStringLiteral("1"));
        EXPECT_EQ(w.txtz->text(), QStringLiteral("1"));
        EXPECT_EQ(w.txtStufflen->text(), QString());
        EXPECT_EQ(w.txtArea->text(), QString());
        // The list is reloaded and includes the new number.
        EXPECT_TRUE(listedNumbers(w).contains(QString::number(id)));
        ++id;
    }
}

TEST_F(SpecimenWindow, RefusesANumberThatIsNotAPositiveWholeNumber)
{
    // Blank, non-numeric, fractional, zero, negative, too-large, comma-grouped and overflowing
    // numbers are all refused with Ctr20. Each refusal moves focus to the number box and leaves
    // Save enabled.
    const char* numbers[] = {"", "  ", "12abc", "1.5", "0", "-3", "99999999999", "1,000", "1e999"};
    for (const char* number : numbers) {
        SCOPED_TRACE(number);
        prompts.clear();
        frmMaterial w(ctx);
        typeNewSpecimen(w, QString::fromLatin1(number), QStringLiteral("X"));
        w.cmdOk_Click();
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_EQ(prompts.messages()[0].text, text("Material", "Ctr20"));
        EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Information);
        EXPECT_EQ(w.focusWidget(), w.txtMaterialNo);
        EXPECT_TRUE(w.cmdOk->isEnabled());
    }
    EXPECT_EQ(count(QStringLiteral("StuffData")), 0);
}

TEST_F(SpecimenWindow, InsertOfAStoredNumberIsRefusedAndAnotherThenSaves)
{
    addSpecimen(5, QStringLiteral("Bar"), QStringLiteral("ISO 6892"));
    frmMaterial w(ctx);
    typeNewSpecimen(w, QStringLiteral("5"), QStringLiteral("Other"));
    // A number that is already stored gets a critical error message, and the existing row keeps
    // its name.
    w.cmdOk_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("Material", "Ctr21"));
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages()[0].title, text("system", "Errinfo"));
    EXPECT_TRUE(w.cmdOk->isEnabled());
    EXPECT_EQ(stored(5, "StuffName").toString(), QStringLiteral("Bar"));

    // Save stays in insert mode after the refusal, so changing only the number and saving again
    // stores the typed specimen as 6.
    w.txtMaterialNo->setText(QStringLiteral("6"));
    w.cmdOk_Click();
    EXPECT_EQ(stored(6, "StuffName").toString(), QStringLiteral("Other"));
}

TEST_F(SpecimenWindow, ModifyChangesTheRowOfTheNumberAndRefusesAMissingOne)
{
    addSpecimen(5, QStringLiteral("Bar"), QStringLiteral("ISO 6892"));
    addSpecimen(6, QStringLiteral("Tube"), QStringLiteral("ISO 6892"));
    frmMaterial w(ctx);
    w.Form_Activate();
    w.cmdModify_Click();
    w.txtMaterialName->setText(QStringLiteral("Bar 2"));
    // Index 1 of the standard list is GB 228.
    w.ComboCsBz->setCurrentIndex(1);
    w.txtEndCap->setText(QStringLiteral("30"));
    w.cmdOk_Click();
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_EQ(stored(5, "StuffName").toString(), QStringLiteral("Bar 2"));
    EXPECT_EQ(stored(5, "TestGB").toString(), QStringLiteral("GB 228"));
    EXPECT_EQ(stored(5, "EndCap").toDouble(), 30.0);
    // Only the row with the typed number 5 changes; row 6 is untouched.
    EXPECT_EQ(stored(6, "StuffName").toString(), QStringLiteral("Tube"));
    EXPECT_FALSE(w.cmdOk->isEnabled());

    // In modify mode, a number with no stored row is refused with Ctr35 and is not inserted.
    w.cmdModify_Click();
    w.txtMaterialNo->setText(QStringLiteral("9"));
    w.cmdOk_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("Material", "Ctr35"));
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.messages()[0].title, text("system", "Hintinfo"));
    EXPECT_TRUE(w.cmdOk->isEnabled());
    EXPECT_EQ(count(QStringLiteral("StuffData")), 2);
}

TEST_F(SpecimenWindow, AFailedWriteIsReportedAndSaveStaysAvailable)
{
    // The trigger aborts every insert, so the save fails inside the database.
    db.execute(QStringLiteral("create trigger refuse before insert on StuffData begin "
                              "select raise(abort, 'no room for the row'); end"));
    frmMaterial w(ctx);
    typeNewSpecimen(w, QStringLiteral("8"), QStringLiteral("Eight"));
    w.cmdOk_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    // The error message starts with the handler name, carries the database's own text and uses the
    // ErrorScope title.
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("cmdOk_Click(")));
    EXPECT_TRUE(prompts.messages()[0].text.contains(QStringLiteral("no room for the row")));
    EXPECT_EQ(prompts.messages()[0].title, ErrorScope::title());
    EXPECT_TRUE(w.cmdOk->isEnabled());
    EXPECT_EQ(count(QStringLiteral("StuffData")), 0);
}

TEST_F(SpecimenWindow, DeleteRemovesTheTypedNumberAndReloadsTheList)
{
    addSpecimen(5, QStringLiteral("Bar"), QStringLiteral("ISO 6892"));
    addSpecimen(6, QStringLiteral("Tube"), QStringLiteral("ISO 6892"));
    frmMaterial w(ctx);
    w.Form_Activate(); // row 5 chosen
    w.cmdModify_Click();
    // Delete acts on the number typed in the box, not on the chosen row 5.
    w.txtMaterialNo->setText(QStringLiteral("6"));
    w.cmdDel_Click();
    EXPECT_EQ(listedNumbers(w), QStringList{QStringLiteral("5")});
    EXPECT_EQ(count(QStringLiteral("StuffData")), 1);
    EXPECT_EQ(w.txtMaterialName->text(), QStringLiteral("Bar")); // the boxes keep their texts

    // With a blank number, Delete only moves focus to the number box; it deletes nothing and shows
    // no message.
    w.txtMaterialNo->setText(QStringLiteral(" "));
    w.cmdDel_Click();
    EXPECT_EQ(w.focusWidget(), w.txtMaterialNo);
    EXPECT_EQ(count(QStringLiteral("StuffData")), 1);
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(SpecimenWindow, AStoredTextTheListsLackLeavesThemUnchosenWithoutABox)
{
    // Each row is shown after a row whose shape and standard the lists have:
    // nothing of that choice may stay behind.
    struct Case {
        // shapeListed and standardListed say whether the list holds the row's stored text and so
        // should show it as chosen.
        const char* what;
        const char16_t* shape;
        const char* standard;
        bool shapeListed;
        bool standardListed;
    };
    const Case cases[] = {
        {"a Chinese row opened in English", u"圆棒", "ISO 6892", false, true},
        {"a shapeless specimen", u"", "ISO 6892", false, true},
        {"a deleted standard", u"Flat specimen", "Gone", true, false},
        {"both lists chosen", u"Flat specimen", "GB 228", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.execute(QStringLiteral("delete from StuffData"));
        addSpecimen(4, QStringLiteral("Known"), QStringLiteral("ISO 6892"), 20, QStringLiteral("Round bar"));
        addSpecimen(5, QStringLiteral("Bar"), QString::fromLatin1(c.standard), 20, QString::fromUtf16(c.shape));
        // The lowercase "yes" tests whether the auto-zero box is ticked only for the exact text
        // "YES".
        db.execute(QStringLiteral("update StuffData set AutoZero='yes' where StuffID=5"));
        prompts.clear();
        frmMaterial w(ctx);
        // Row 4 first sets both lists to a value, so each case also shows that this earlier choice
        // is cleared.
        w.Form_Activate(); // row 4
        ASSERT_EQ(w.ComboSpXz->currentText(), QStringLiteral("Round bar"));
        w.lsvSpSZ_ItemClick(w.lsvSpSZ->topLevelItem(1));

        EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
        // A stored text the list lacks leaves the list unchosen, at index -1, and shows no
        // message.
        EXPECT_EQ(w.ComboSpXz->currentIndex() >= 0, c.shapeListed);
        EXPECT_EQ(w.ComboCsBz->currentIndex() >= 0, c.standardListed);
        if (c.shapeListed) {
            EXPECT_EQ(w.ComboSpXz->currentText(), QString::fromUtf16(c.shape));
        }
        if (c.standardListed) {
            EXPECT_EQ(w.ComboCsBz->currentText(), QString::fromLatin1(c.standard));
        }
        EXPECT_EQ(w.txtMaterialName->text(), QStringLiteral("Bar"));
        EXPECT_EQ(w.txtWidth->text(), QStringLiteral("10"));
        EXPECT_FALSE(w.chkSysZero->isChecked()); // "yes" is not "YES"
    }
}

TEST_F(SpecimenWindow, ModifyKeepsAStoredShapeTheListLacksUnlessAnotherIsChosen)
{
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "a shape chosen" : "none chosen");
        db.execute(QStringLiteral("delete from StuffData"));
        addSpecimen(4, QStringLiteral("Known"), QStringLiteral("ISO 6892"), 20, QStringLiteral("Round bar"));
        addSpecimen(5, QStringLiteral("Bar"), QStringLiteral("ISO 6892"), 20, QStringLiteral(u"圆棒"));
        prompts.clear();
        frmMaterial w(ctx);
        w.Form_Activate();
        // Row 5 stores a shape that the shape list does not hold, so the list is left unchosen.
        w.lsvSpSZ_ItemClick(w.lsvSpSZ->topLevelItem(1));
        w.cmdModify_Click();
        w.txtMaterialName->setText(QStringLiteral("Bar 2"));
        if (choose) {
            w.ComboSpXz->setCurrentIndex(2);
        }
        // With no shape chosen, saving keeps the stored shape text; choosing one replaces it. Row
        // 4 keeps its own shape either way.
        w.cmdOk_Click();

        EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
        EXPECT_EQ(stored(5, "StuffName").toString(), QStringLiteral("Bar 2"));
        EXPECT_EQ(stored(5, "Shape").toString(), choose ? w.ComboSpXz->itemText(2) : QStringLiteral(u"圆棒"));
        EXPECT_EQ(stored(4, "Shape").toString(), QStringLiteral("Round bar"));
    }
}

TEST(CrossSectionCalculator, WorksOutTheAreaOrNamesTheBoxToFill)
{
    using Box = CrossSection::Box;
    struct Case {
        int shape;
        const char* outDia;
        const char* inDia;
        const char* width;
        const char* thick;
        Box focus;
        const char* area; // nullptr: none written
        int error;
    };
    // Shape 1 is a round bar: diameter 10 gives pi times 100 over 4, or 78.53982. Shape 2 is a
    // tube: 20 and 10 give pi times (400 minus 100) over 4, or 235.6194, and equal diameters give
    // 0. Shape 3 is a rectangle: 10 times 2.5 gives 25. A blank box, or an inner diameter larger
    // than the outer, names the box to fill and gives no area. Text that is not a number gives
    // "0.0000" with error number 13. Shapes 0 and 4 give nothing.
    const Case cases[] = {
        {1, "10", "", "", "", Box::None, "78.53982", 0},
        {1, "1", "", "", "", Box::None, "0.7854", 0},
        {1, "0.5", "", "", "", Box::None, "0.1963", 0},
        {1, " ", "", "", "", Box::OutDia, nullptr, 0},
        {1, "abc", "", "", "", Box::None, "0.0000", 13},
        {2, "20", "10", "", "", Box::None, "235.6194", 0},
        {2, "10", "10", "", "", Box::None, "0", 0},
        {2, "10", "20", "", "", Box::InDia, nullptr, 0},
        {2, "20", "", "", "", Box::InDia, nullptr, 0},
        {2, "", "5", "", "", Box::OutDia, nullptr, 0},
        {3, "", "", "10", "2.5", Box::None, "25", 0},
        {3, "", "", "10", "", Box::Thick, nullptr, 0},
        {3, "", "", "", "2", Box::Width, nullptr, 0},
        {4, "10", "5", "10", "2", Box::None, nullptr, 0},
        {0, "10", "5", "10", "2", Box::None, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape << " " << c.outDia << " " << c.inDia << " " << c.width << " "
                                        << c.thick);
        const auto out = CrossSection::calculate(c.shape, QString::fromLatin1(c.outDia), QString::fromLatin1(c.inDia),
                                                 QString::fromLatin1(c.width), QString::fromLatin1(c.thick));
        EXPECT_EQ(out.focus, c.focus);
        if (c.area == nullptr) {
            EXPECT_FALSE(out.area.has_value());
        } else {
            ASSERT_TRUE(out.area.has_value());
            EXPECT_EQ(*out.area, QString::fromLatin1(c.area));
        }
        EXPECT_EQ(out.error.number, c.error);
    }
}

TEST_F(SpecimenWindow, CalculateWritesTheAreaEvenIntoTheLockedBox)
{
    frmMaterial w(ctx);
    // The area box is locked, yet Calculate still writes into it and stores nothing.
    ASSERT_TRUE(frmMaterial::isLocked(w.txtArea));
    w.ComboSpXz->setCurrentIndex(0);
    w.txtOutDia->setText(QStringLiteral("10"));
    w.CmdCalculate_Click();
    EXPECT_EQ(w.txtArea->text(), QStringLiteral("78.53982"));
    EXPECT_EQ(count(QStringLiteral("StuffData")), 0);

    // For a tube with inner diameter 12 and outer diameter 10, focus moves to the inner box and
    // the earlier area is left in place.
    w.ComboSpXz->setCurrentIndex(1);
    w.txtInDia->setText(QStringLiteral("12"));
    w.CmdCalculate_Click();
    EXPECT_EQ(w.focusWidget(), w.txtInDia);
    EXPECT_EQ(w.txtArea->text(), QStringLiteral("78.53982"));

    w.ComboSpXz->setCurrentIndex(0);
    // Text in the diameter box writes "0.0000" and reports a message that starts with the handler
    // name and error number 13.
    w.txtOutDia->setText(QStringLiteral("ten"));
    w.CmdCalculate_Click();
    EXPECT_EQ(w.txtArea->text(), QStringLiteral("0.0000"));
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("CmdCalculate_Click(13) ")));
}

TEST_F(SpecimenWindow, CloseAfterTheWizardShowsAFreshWizardAndThenClearsTheFlag)
{
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Close button");
        // qovguide = 1 marks a window opened from the wizard. Closing it by either path shows a
        // fresh wizard on page 1 while the flag is still 1, and then clears the flag.
        batch.qovguide = 1;
        frmMaterial w(ctx);
        qint16 flagWhileWizardShown = -1;
        expectModal([&](QDialog& d) {
            auto& g = dynamic_cast<frmGuide&>(d);
            flagWhileWizardShown = batch.qovguide;
            EXPECT_EQ(g.page(), 1);
        });
        if (closeBox) {
            w.reject();
        } else {
            w.cmdClose_Click();
        }
        EXPECT_EQ(flagWhileWizardShown, 1);
        EXPECT_EQ(batch.qovguide, 0);
        EXPECT_TRUE(scripts.empty());
    }

    // Opened from the menu, Close shows nothing more.
    frmMaterial w(ctx);
    w.reject();
    // Each of the two loop passes opened one wizard; this close, with the flag at 0, opened none.
    EXPECT_EQ(modalCount, 2);
}

} // namespace
