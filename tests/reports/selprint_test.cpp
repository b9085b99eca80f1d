/*
 * Exercises the print-selection dialog through the reports fixture. Tests seed the ini keys and
 * settings the dialog reads, then drive it through its accessors and button handlers. They check
 * what it writes back to the ini file and settings, and which prompts it raises. Querying the
 * dialog, as listItemCount does, loads it on demand, and closeWindow unloads it so the next query
 * loads again. Several tests use that cycle to check what a fresh load picks up. The list view
 * input must be attached before loading, because the list items and their ticks come from it.
 */
#include "reportsfixture.h"

using namespace strevant;
using reports::SelPrint;

namespace {

// Extends the reports fixture with a three-test list and a row-by-row reader for the dialog's
// column boxes.
class SelPrintTest : public test::ReportsFixture {
protected:
    // Only the first test carries three results, and those three names become the dialog's list
    // items, as the count of 3 in the loading test shows.
    void threeTests()
    {
        addTest(1, {{QStringLiteral("Force(N)"), QStringLiteral("10")},
                    {QStringLiteral("Area(mm2)"), QStringLiteral("12")},
                    {QStringLiteral("Stress(MPa)"), QStringLiteral("13")}});
        addTest(2, {{QStringLiteral("Force(N)"), QStringLiteral("11")}});
        addTest(3, {{QStringLiteral("Force(N)"), QStringLiteral("9")}});
        selection.setLstViewInput(&list);
    }
    // Codes each column as its tick followed by its combo text, so "1F" is a ticked column showing
    // F and "0" an unticked one with no text; the kind tests compare whole rows of these codes.
    QStringList columns()
    {
        QStringList codes;
        for (int k = 0; k < SelPrint::Columns; ++k) {
            codes << QStringLiteral("%1%2").arg(selection.Check1(k)).arg(selection.Combo1Text(k));
        }
        return codes;
    }
};

} // namespace

TEST_F(SelPrintTest, LoadingReadsWhatWasStored)
{
    threeTests();
    // Body1 holds one character per list item: "0101" ticks only item 1, as the three tick checks
    // below show, and its fourth character has no item to land on.
    setIni("Body1", QStringLiteral("0101"));
    // Head10k stores column k's combo index plus one: 0 here reads back as index -1, and 30 in
    // Head101 selects entry 29 of column 1, whose text is G6.
    setIni("Head100", QStringLiteral("0"));
    setIni("Head101", QStringLiteral("30"));
    // Head1 feeds txtInfo(4) and Head8 feeds Text(60); the closing test shows the same pairing on
    // the way out.
    setIni("Head1", QStringLiteral("r-7"));
    setIni("Head8", QStringLiteral("acme"));
    // SysPrintf/F is read into the phone text.
    settings.write(QStringLiteral("SysPrintf"), QStringLiteral("F"), QStringLiteral("555"));

    // The count below is the first query and triggers the load.
    EXPECT_FALSE(selection.isLoaded());
    // The first test's results only.
    ASSERT_EQ(selection.listItemCount(), 3);
    EXPECT_TRUE(selection.isLoaded());
    EXPECT_FALSE(selection.isShown());
    EXPECT_EQ(selection.listItem(1), QStringLiteral("Area(mm2)"));
    EXPECT_FALSE(selection.listItemChecked(0));
    EXPECT_TRUE(selection.listItemChecked(1));
    EXPECT_FALSE(selection.listItemChecked(2));
    EXPECT_EQ(selection.Combo1Index(0), -1);
    EXPECT_EQ(selection.Combo1Text(1), QStringLiteral("G6"));
    EXPECT_EQ(selection.Combo1List(0).size(), 30);
    // First opening: the box comes up ticked and "prShow" is stored at once.
    EXPECT_EQ(selection.chkShow(), 1);
    EXPECT_EQ(setting("Settings", "prShow"), QStringLiteral("1"));
    EXPECT_EQ(selection.txtInfo(0), QStringLiteral("17"));
    // Field 1 is derived from the fixture's specimenLabel, which the last step of this test
    // replaces.
    EXPECT_EQ(selection.txtInfo(1), QStringLiteral("Steel bar"));
    EXPECT_EQ(selection.txtInfo(3), QStringLiteral("2024-03-05"));
    EXPECT_EQ(selection.txtInfo(4), QStringLiteral("r-7"));
    EXPECT_EQ(selection.txtInfo(7), QStringLiteral("2024-06-01"));
    EXPECT_EQ(selection.Text(60), QStringLiteral("acme"));
    EXPECT_EQ(selection.TelText(), QStringLiteral("555"));
    // Name, label and caption texts come from the language file through the fixture's text lookup.
    EXPECT_EQ(selection.txtName(), text("system", "CoName"));
    EXPECT_EQ(selection.labinfo(4), text("SelPrint", "Ctr18"));
    EXPECT_EQ(selection.caption(QStringLiteral("frmSelPrint")), text("SelPrint", "Ctr1"));
    // A load with all keys present raises no prompt.
    EXPECT_TRUE(prompts.messages().empty());

    // A label without "－" gives the whole label; every loading refills.
    selection.closeWindow();
    // Set after closing, the new label is picked up because the next query reloads the dialog.
    specimenLabel = QStringLiteral("Material No.");
    EXPECT_EQ(selection.txtInfo(1), QStringLiteral("Material No."));
}

TEST_F(SelPrintTest, ColumnBoxesFormALeadingRun)
{
    threeTests();
    // Head20k stores column k's tick; only indices 1 and 4 are set and the rest read as 0.
    setIni("Head201", QStringLiteral("1"));
    setIni("Head204", QStringLiteral("1"));
    // Stored states 0 1 0 0 1 0 0 0 come up as columns 1 to 5.
    EXPECT_EQ(selection.Check1(4), 1);
    EXPECT_EQ(selection.Check1(0), 1);
    EXPECT_EQ(selection.Check1(5), 0);
    // Ticking index 6 also ticks every box before it, keeping the ticked boxes a leading run.
    selection.setCheck1(6, 1);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(selection.Check1(k), 1) << k;
    }
    // Unticking index 2 clears it and every box after it, leaving only indices 0 and 1 ticked.
    selection.setCheck1(2, 0);
    EXPECT_EQ(selection.Check1(1), 1);
    for (int k = 2; k < 8; ++k) {
        EXPECT_EQ(selection.Check1(k), 0) << k;
    }
}

TEST_F(SelPrintTest, KindPresetsStoreTheKindAtOnceAndColumnsOnlyBySetting)
{
    threeTests();
    setIni("Head104", QStringLiteral("7")); // column 5 "B"
    // Column index 7 gets G6 from the stored 30, which the last code of every case below still
    // shows.
    setIni("Head107", QStringLiteral("30"));
    struct Case {
        int option;
        QStringList columns;
    };
    // Each preset sets the first six columns and leaves the last two as loaded; the stored B at
    // index 4 is overwritten by every preset listed.
    const std::vector<Case> cases = {
        {0, {"1S", "1F", "1E", "1T", "1Qu", "1Lb", "0", "0G6"}},
        {1, {"1S", "1F", "1W", "1G2", "0Qu", "0Lb", "0", "0G6"}},
        {2, {"1L", "1W", "1H", "1R", "1Y", "1D", "0", "0G6"}},
        {3, {"1L", "1W", "1H", "1R", "1Y", "1D", "0", "0G6"}}, // custom keeps what stands
    };
    for (const Case& c : cases) {
        selection.setOption1(c.option);
        EXPECT_EQ(ini("Head300"), QString::number(c.option + 1));
        EXPECT_EQ(columns(), c.columns) << c.option;
        // Choosing a kind never stores the columns themselves.
        EXPECT_EQ(ini("Head100"), QString());
    }
    // Unlike the presets, the defaults also fill columns 7 and 8, unticked.
    selection.Command2_Click(); // defaults: results only
    EXPECT_EQ(columns(), (QStringList{"1L", "1W", "1H", "1F", "1R", "1Y", "0Tw", "0Qd"}));
    // Command3 stores every column: index 5 ticked gives Head205 1, index 6 unticked gives Head206
    // 0, and index 6's Tw, entry 21, is stored as 22.
    selection.Command3_Click();
    EXPECT_EQ(ini("Head100"), QStringLiteral("1"));
    EXPECT_EQ(ini("Head106"), QStringLiteral("22"));
    EXPECT_EQ(ini("Head205"), QStringLiteral("1"));
    EXPECT_EQ(ini("Head206"), QStringLiteral("0"));

    // Stored kind 1 with column 2 set to "B": the next opening shows "F".
    selection.setCombo1Index(1, 6);
    selection.Command3_Click();
    selection.closeWindow();
    // Written after closing, Head300 1 makes the next load apply kind option 0, whose preset puts
    // F at column index 1 over the stored 7.
    setIni("Head300", QStringLiteral("1"));
    EXPECT_EQ(ini("Head101"), QStringLiteral("7"));
    EXPECT_EQ(selection.Combo1Text(1), QStringLiteral("F"));
}

// cmdClose_Click is the OK path. It returns false and stores nothing when no item or seven items
// are ticked. Otherwise it writes the ticks as a 0/1 string to both SysPrintf/StrItem and Body1.
TEST_F(SelPrintTest, OkRefusesNoneAndSevenTicksThenStoresTheSelection)
{
    for (int i = 0; i < 8; ++i) {
        list.addRow({QStringLiteral("0%1").arg(i), QStringLiteral("Item %1").arg(i), {}, {}, {}, {}});
    }
    selection.setLstViewInput(&list);
    // No ticks at all is refused and already raises the first of the two prompts.
    EXPECT_FALSE(selection.cmdClose_Click());
    for (int i = 0; i < 7; ++i) {
        selection.setListItemChecked(i, true);
    }
    EXPECT_FALSE(selection.cmdClose_Click());
    ASSERT_EQ(prompts.messages().size(), 2u);
    EXPECT_EQ(prompts.messages()[1].text, text("SelPrint", "Ctr24"));
    EXPECT_EQ(prompts.messages()[1].title, text("system", "Hintinfo"));
    EXPECT_EQ(setting("SysPrintf", "StrItem"), QStringLiteral("<none>"));
    selection.setListItemChecked(0, false);
    // Six ticks, items 1 to 6, are accepted and stored as "01111110", one character per list item.
    EXPECT_TRUE(selection.cmdClose_Click());
    EXPECT_EQ(setting("SysPrintf", "StrItem"), QStringLiteral("01111110"));
    EXPECT_EQ(ini("Body1"), QStringLiteral("01111110"));
}

// closeWindow stores the header texts but not the ticks. The company name is stored untrimmed,
// while the address and the ini fields are trimmed. The ini fields are also lower-cased, with line
// breaks turned into spaces. SysPrintf keeps the typed case and line breaks.
TEST_F(SelPrintTest, ClosingStoresTheHeaderTexts)
{
    threeTests();
    selection.setTxtName(QStringLiteral("  ACME Lab "));
    selection.setTxtaddress(QStringLiteral(" 1 Main St "));
    selection.setTxtInfo(4, QStringLiteral("Rep-IX"));
    selection.setTxtInfo(8, QStringLiteral("Two\nlines"));
    selection.setText(60, QStringLiteral(" Customer "));
    selection.setListItemChecked(0, true);
    selection.closeWindow(); // the close box: ticks not stored
    EXPECT_FALSE(selection.isLoaded());
    EXPECT_EQ(setting("Settings", "CoName"), QStringLiteral("  ACME Lab "));
    EXPECT_EQ(setting("Settings", "CoAddress"), QStringLiteral("1 Main St"));
    EXPECT_EQ(setting("SysPrintf", "C"), QStringLiteral("Rep-IX"));
    EXPECT_EQ(setting("SysPrintf", "StuffNote"), QStringLiteral("Two\nlines"));
    EXPECT_EQ(ini("Head1"), QStringLiteral("rep-ix"));
    EXPECT_EQ(ini("Head6"), QStringLiteral("two lines"));
    // Head7 takes txtInfo(7) as it was loaded.
    EXPECT_EQ(ini("Head7"), QStringLiteral("2024-06-01"));
    EXPECT_EQ(ini("Head8"), QStringLiteral("customer"));
    EXPECT_EQ(ini("Body1"), QString());
    // The next loading reads them back in lower case.
    EXPECT_EQ(selection.txtInfo(4), QStringLiteral("rep-ix"));
}

TEST_F(SelPrintTest, WithoutTheLanguageFileNothingIsReadOrStored)
{
    setIni("Head1", QStringLiteral("kept"));
    language.LangFilePath = folder.file(QStringLiteral("missing.ini"));
    // Without the language file, the caption falls back to a text built into the code.
    EXPECT_EQ(selection.caption(QStringLiteral("chkShow")), QStringLiteral("以后不再显示"));
    // Head1 is not read, so field 4 stays empty.
    EXPECT_EQ(selection.txtInfo(4), QString());
    selection.closeWindow();
    // Closing leaves the stored ini and settings untouched.
    EXPECT_EQ(ini("Head1"), QStringLiteral("kept"));
    EXPECT_EQ(setting("Settings", "CoName"), QStringLiteral("<none>"));
}

// showModal loads the dialog and runs the window's onShow while isShown is true. It then unloads
// the dialog and stores the header texts, so an edit made during the show reaches Head2 in lower
// case.
TEST_F(SelPrintTest, ShowingLoadsAndClosesWhateverWayTheWindowEnds)
{
    threeTests();
    reports::SelPrintWindowStandIn window;
    selection.setWindow(&window);
    window.onShow = [&](SelPrint& s) {
        EXPECT_TRUE(s.isShown());
        s.setTxtInfo(6, QStringLiteral("Tester B"));
    };
    selection.showModal();
    EXPECT_EQ(window.shown, 1);
    EXPECT_FALSE(selection.isLoaded());
    EXPECT_EQ(ini("Head2"), QStringLiteral("tester b"));
}

// QovFormulainWrite writes a text into field 4 (formStr) of the named formula row, in the
// FormulaInfo table chosen by the language. A quote in the value is stored as written, and a
// quoted name matches no row.
TEST_F(SelPrintTest, FormulaWriteIsBoundToTheLanguageTable)
{
    selection.QovFormulainWrite(QStringLiteral("F"), 4, QStringLiteral("Peak force'; drop table x"));
    // Reads formStr of one row with the name passed as a query parameter.
    auto value = [&](const char* table, const char* name) {
        return db.execute(QStringLiteral("select formStr from %1 where formulaName=?").arg(QString::fromLatin1(table)),
                          {QString::fromLatin1(name)})
            .value(0, 0)
            .toString();
    };
    EXPECT_EQ(value("FormulaInfo2", "F"), QStringLiteral("Peak force'; drop table x"));
    // Only the language's table changes; FormulaInfo0's row F keeps its own text.
    EXPECT_NE(value("FormulaInfo0", "F"), QStringLiteral("Peak force'; drop table x"));
    // A name with a quote finds nothing and changes nothing.
    selection.QovFormulainWrite(QStringLiteral("F' or '1'='1"), 4, QStringLiteral("x"));
    // Row L still holds its fixture text, so the quoted name rewrote no row.
    EXPECT_EQ(value("FormulaInfo2", "L"), QStringLiteral("Gauge length"));
    EXPECT_TRUE(prompts.messages().empty());
    // A field beyond the fixed columns is an error of the procedure.
    selection.QovFormulainWrite(QStringLiteral("F"), 6, QStringLiteral("x"));
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("QovFormulainWrite(3265)")));
    // With LangIndex 3 the write is answered with the DataErr text instead.
    language.LangIndex = 3;
    selection.QovFormulainWrite(QStringLiteral("F"), 4, QStringLiteral("x"));
    ASSERT_EQ(prompts.messages().size(), 2u);
    EXPECT_EQ(prompts.messages()[1].text, text("system", "DataErr "));
}
