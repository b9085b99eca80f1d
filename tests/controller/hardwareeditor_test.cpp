// The parameter editor without its window: load, limits, exit, and the word
// map's read, access gate and write over an in-memory EEPROM.

#include "controller/e2romsenders.h"
#include "controller/hardwarewiring.h"
#include "controller/wordmap.h"
#include "support/testenv.h"
#include "editorrig.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace strevant;
using controller::HardwareEditor;
using controller::HardwareForm;
using test::EditorRig;

namespace {

// Turns waits into strings so that a mismatch prints as a readable list.
QStringList ints(const std::vector<int>& v)
{
    QStringList out;
    for (int i : v) {
        out << QString::number(i);
    }
    return out;
}

// Keeps only the addresses of the writes, in order, to compare against writeOrder.
std::vector<qint32> writtenWords(const test::FakeEeprom& e)
{
    std::vector<qint32> out;
    for (const auto& w : e.writes) {
        out.push_back(w.first);
    }
    return out;
}

// Copies the span into a vector so it compares with reads or written words.
std::vector<qint32> order(std::span<const qint32> words) { return {words.begin(), words.end()}; }

} // namespace

// ---------------------------------------------------------------------------
// Load, limits, exit

TEST(HardwareEditor, LoadSetsDefaultsAndListsStopsTheStreamOnceThenLoadsThePcCopy)
{
    EditorRig rig;
    // Stale input in the fake device lets the test check that the load empties the input buffer.
    rig.fake->feed("stale bytes", true);
    // Text typed into the code box before the load is expected to be cleared.
    rig.form.setText("Text23", "typed");
    rig.editor->Form_Load();

    // Text24 to Text37 all start at 0; Text38 holds 10 instead.
    for (int n = 24; n <= 37; ++n) {
        EXPECT_EQ(rig.form.text(QStringLiteral("Text%1").arg(n)), "0") << n;
    }
    const std::map<QString, QString> boxes{{"Text1", "1000"}, {"Text2", "1"},    {"Text3", "1000"}, {"Text4", "1"},
                                           {"Text5", "1000"}, {"Text6", "1"},    {"Text7", "1"},    {"Text8", "1"},
                                           {"Text9", "1"},    {"Text10", "6"},   {"Text11", "1385"}, {"Text12", "40"},
                                           {"Text14", "1"},   {"Text18", "0"},   {"Text38", "10"},  {"Text23", ""}};
    for (const auto& [box, value] : boxes) {
        EXPECT_EQ(rig.form.text(box), value) << box.toStdString();
    }
    struct Combo {
        const char* name;
        QStringList keys;
        int index;
    };
    const QStringList gains{"Ctr71", "Ctr72", "Ctr73", "Ctr74", "Ctr75"};
    for (const Combo& c : {Combo{"ComMachine", {"Ctr29", "Ctr28", "Ctr30"}, 1}, Combo{"LoadGain", gains, 0},
                           Combo{"Comchannel2", gains, 0}, Combo{"Comchannel3", gains, 0},
                           Combo{"AdFilter", {"Ctr79", "Ctr78"}, 1},
                           Combo{"ComAd", {"Ctr31", "Ctr32", "Ctr33", "Ctr34"}, 2},
                           Combo{"ComLoadcell", {"Ctr67", "Ctr68", "Ctr69"}, 0}}) {
        QStringList items;
        for (const QString& key : c.keys) {
            // Each item text must exist in the English file; an empty lookup would let a missing
            // key pass unnoticed.
            items << rig.text(key.toLatin1().constData());
            EXPECT_FALSE(items.last().isEmpty()) << key.toStdString();
        }
        EXPECT_EQ(rig.form.items(c.name), items) << c.name;
        EXPECT_EQ(rig.form.listIndex(c.name), c.index) << c.name;
    }
    EXPECT_FALSE(rig.form.isVisible("Text23"));
    EXPECT_FALSE(rig.form.isVisible("Label25"));
    EXPECT_EQ(rig.editor->AccessLevel(), 0);

    EXPECT_EQ(rig.streamCommands(), QStringList{"stop"});
    EXPECT_EQ(rig.paraReads, 1);
    // The stale bytes fed earlier must be gone after the load.
    EXPECT_EQ(rig.port->InBufferCount(), 0);
    EXPECT_EQ(ints(rig.waits), QStringList({"20", "200"})); // the command's own pause, then the load's
    EXPECT_TRUE(rig.prompts.calls().empty());
}

TEST(HardwareEditor, ClosedPortLoadSendsNothingAndStillWaits)
{
    EditorRig rig;
    // With the port closed no stop command goes out, so its 20 ms pause is missing too. The
    // parameter read and the load's 200 ms wait still happen.
    rig.port->setPortOpen(false);
    rig.editor->Form_Load();
    EXPECT_TRUE(rig.fake->writes().isEmpty());
    EXPECT_EQ(rig.paraReads, 1);
    EXPECT_EQ(ints(rig.waits), QStringList{"200"});
    EXPECT_TRUE(rig.prompts.calls().empty());
}

TEST(HardwareEditor, LimitsOfTheCountAndParameterBoxes)
{
    struct Case {
        const char* box;
        const char* typed;
        const char* after;
        bool mismatch;
    };
    // Text14 is kept within 1 to 3 when it holds a number: 5 gives 3, and 0 or -2 give 1, while
    // 2.5 and ' 2 ' stay as typed. An empty box reports a mismatch and becomes 3. Text18 above 1
    // becomes 1 (1.5 gives 1), a value below stays (-4), and an empty box reports a mismatch and
    // becomes 1.
    for (const Case c : {Case{"Text14", "5", "3", false}, Case{"Text14", "0", "1", false},
                         Case{"Text14", "-2", "1", false}, Case{"Text14", "2.5", "2.5", false},
                         Case{"Text14", " 2 ", " 2 ", false}, Case{"Text14", "", "3", true},
                         Case{"Text18", "1.5", "1", false}, Case{"Text18", "-4", "-4", false},
                         Case{"Text18", "", "1", true}}) {
        SCOPED_TRACE(std::string(c.box) + " '" + c.typed + "'");
        EditorRig rig;
        rig.form.setText(c.box, c.typed);
        if (QLatin1StringView(c.box) == QLatin1StringView("Text14")) {
            rig.editor->Text14_LostFocus();
        } else {
            rig.editor->Text18_LostFocus();
        }
        EXPECT_EQ(rig.form.text(c.box), c.after);
        if (c.mismatch) {
            ASSERT_EQ(rig.prompts.messages().size(), 1u);
            // The mismatch message names the box's handler.
            EXPECT_EQ(rig.prompts.messages()[0].text, QStringLiteral("%1_LostFocus(13) Type mismatch").arg(c.box));
        } else {
            EXPECT_TRUE(rig.prompts.calls().empty());
        }
    }
}

TEST(HardwareEditor, ClearingTheTableLeavesTheLoadCellAndFilterDepth)
{
    EditorRig rig;
    rig.editor->Form_Load();
    // Boxes 24 to 38 are all set to 7, so the clear can be seen to stop at 37.
    for (int n = 24; n <= 38; ++n) {
        rig.form.setText(QStringLiteral("Text%1").arg(n), "7");
    }
    rig.form.setListIndex("ComLoadcell", 2);
    // Command5 zeroes Text24 to Text37 and touches neither Text38 nor the load-cell choice.
    rig.editor->Command5_Click();
    for (int n = 24; n <= 37; ++n) {
        EXPECT_EQ(rig.form.text(QStringLiteral("Text%1").arg(n)), "0");
    }
    EXPECT_EQ(rig.form.text("Text38"), "7");
    EXPECT_EQ(rig.form.listIndex("ComLoadcell"), 2);
}

TEST(HardwareEditor, ExitStartsTheStreamTwiceWaitsThenRestoresTheDataFrameThreshold)
{
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "port open" : "port closed");
        EditorRig rig;
        rig.editor->Form_Load();
        rig.port->setRThreshold(0);
        // Reply bytes fed before the exit must be drained when the port is open.
        rig.fake->feed("reply bytes", true);
        rig.waits.clear();
        if (!open) {
            rig.port->setPortOpen(false);
        }
        rig.editor->Form_Unload();
        // The second call must send nothing and wait nothing more, so the counts below stay those
        // of one exit.
        rig.editor->Form_Unload(); // once only
        EXPECT_EQ(rig.streamCommands(), open ? QStringList({"stop", "start", "start"}) : QStringList{"stop"});
        // With the port open, each start command brings its own 20 ms pause and then the exit's
        // 200 ms follows; with the port closed only the 200 ms remains.
        EXPECT_EQ(ints(rig.waits), open ? QStringList({"20", "20", "200"}) : QStringList{"200"});
        // The threshold is restored whether or not the port is open.
        EXPECT_EQ(rig.port->RThreshold(), HardwareEditor::DataFrameThreshold);
        if (open) {
            EXPECT_EQ(rig.port->InBufferCount(), 0);
        }
        EXPECT_TRUE(rig.editor->unloaded());
    }
}

// ---------------------------------------------------------------------------
// The word map

TEST(WordMap, WriteValuesOfTheBoxes)
{
    struct Case {
        std::map<QString, QString> boxes;
        std::map<qint32, qint32> words;
    };
    // Each case sets only some boxes on a fresh form. Text2 at 0.3 becomes 1000 in word 8 and
    // 1000/0.3 cut to 3333 in word 12. Text8 at 3 gives 10 over 10/3 cut to 3. Text7 at 0.25 with
    // Text10 at 6 gives 6 in word 56 and 6/0.25 = 24 in word 40. Text11 at 2.5 gives 2 and Text12
    // at 3.5 gives 4. Text14 ' 12 ' gives 12, because the 1-to-3 limit applies only on leaving the
    // box. Text18 at -0.4 gives 0, and 65535 still fits word 304.
    const std::vector<Case> cases{
        {{{"Text1", "1000"}, {"Text2", "0.3"}}, {{4, 1000}, {8, 1000}, {12, 3333}}},
        {{{"Text8", "3"}}, {{44, 10}, {48, 3}}},
        {{{"Text10", "6"}, {"Text7", "0.25"}}, {{40, 24}, {56, 6}}},
        {{{"Text11", "2.5"}, {"Text12", "3.5"}, {"Text14", " 12 "}}, {{52, 2}, {60, 4}, {68, 12}}},
        {{{"Text18", "-0.4"}, {"Text38", "65535"}}, {{72, 0}, {304, 65535}}},
    };
    for (const Case& c : cases) {
        HardwareForm form;
        for (const auto& [box, text] : c.boxes) {
            form.setText(box, text);
        }
        for (const auto& [word, value] : c.words) {
            const auto formed = controller::formWord(form, *controller::wordEntry(word));
            ASSERT_TRUE(std::holds_alternative<qint32>(formed)) << word;
            EXPECT_EQ(std::get<qint32>(formed), value) << word;
        }
    }
    HardwareForm form;
    form.setItems("ComAd", {"a", "b", "c"});
    form.setListIndex("ComAd", 2);
    // A combo's word is its list index.
    EXPECT_EQ(std::get<qint32>(controller::formWord(form, *controller::wordEntry(64))), 2);
}

TEST(WordMap, ReadShowsWordsInTheirControls)
{
    struct Case {
        std::map<qint32, quint16> words;
        const char* control;
        const char* shown;
    };
    // Ratios show with eight decimals: 1000/3333 shows 0.30003000. A pair with one word missing
    // leaves the box at 'before', and a zero denominator shows the numerator alone. Word 68 above
    // 3 shows 3 and word 72 above 1 shows 1, matching the box limits.
    const std::vector<Case> cases{
        {{{8, 1000}, {12, 3333}}, "Text2", "0.30003000"},
        {{{44, 10}, {48, 3}}, "Text8", "3.33333333"},
        {{{56, 6}, {40, 24}}, "Text7", "0.25000000"},
        {{{8, 1000}, {12, 0}}, "Text2", "1000.00000000"},
        {{{8, 0}, {12, 5}}, "Text2", "0.00000000"},
        {{{12, 3333}}, "Text2", "before"}, // its numerator did not come back
        {{{8, 1000}}, "Text2", "before"},
        {{{4, 1000}}, "Text1", "1000"},
        {{{68, 7}}, "Text14", "3"},
        {{{68, 2}}, "Text14", "2"},
        {{{72, 5}}, "Text18", "1"},
        {{{304, 12}}, "Text38", "12"},
        {{{56, 65535}}, "Text10", "65535"},
    };
    for (const Case& c : cases) {
        HardwareForm form;
        form.setText(c.control, "before");
        controller::showWords(form, c.words);
        EXPECT_EQ(form.text(c.control), c.shown) << c.control;
    }
    HardwareForm form;
    form.setItems("ComMachine", {"a", "b", "c"});
    form.setListIndex("ComMachine", 1);
    // A combo takes the word as its index only when that item exists: 2 selects the third item,
    // and 3 among three items leaves it there.
    controller::showWords(form, {{0, 2}});
    EXPECT_EQ(form.listIndex("ComMachine"), 2);
    controller::showWords(form, {{0, 3}});
    EXPECT_EQ(form.listIndex("ComMachine"), 2);
}

TEST(HardwareEditor, ReadFetchesEveryWordInOrderShowsThemAndRaisesTheBar)
{
    EditorRig rig;
    rig.editor->Form_Load();
    // Word 36 is 0, so Text6 shows word 32 alone as 100. Word 20 over word 24 gives Text4 0.5, and
    // word 44 over word 48 gives Text8 2.5.
    rig.eeprom->words = {{0, 2},   {4, 500},  {8, 500},  {12, 250}, {16, 2000}, {20, 2000}, {24, 4000}, {28, 100},
                         {32, 100}, {36, 0},   {40, 24},  {44, 10},  {48, 4},    {52, 1500}, {56, 6},    {60, 30},
                         {64, 3},  {68, 2},   {72, 1},   {76, 4},   {80, 1},    {84, 9},    {296, 0},   {304, 25}};
    rig.prompts.clear();
    rig.bar.clear();
    rig.editor->Read162Data();

    EXPECT_EQ(rig.eeprom->reads, order(controller::readOrder()));
    // The read sends a stop of its own after the load's.
    EXPECT_EQ(rig.streamCommands(), QStringList({"stop", "stop"}));
    ASSERT_GE(rig.bar.size(), 3u);
    // Each raise adds 2, so 10 plus nineteen raises gives the 48 before the final 100.
    EXPECT_EQ(rig.bar.front(), 10);
    EXPECT_EQ(rig.bar[rig.bar.size() - 2], 48);
    EXPECT_EQ(rig.bar.back(), 100);
    EXPECT_EQ(rig.bar.size(), 21u); // 10, nineteen raises, 100

    const std::map<QString, QString> shown{
        {"Text1", "500"},         {"Text2", "2.00000000"},    {"Text3", "2000"},  {"Text4", "0.50000000"},
        {"Text5", "100"},         {"Text6", "100.00000000"},  {"Text7", "0.25000000"}, {"Text8", "2.50000000"},
        {"Text10", "6"},          {"Text11", "1500"},         {"Text12", "30"},   {"Text14", "2"},
        {"Text18", "1"},          {"Text38", "25"}};
    for (const auto& [box, value] : shown) {
        EXPECT_EQ(rig.form.text(box), value) << box.toStdString();
    }
    EXPECT_EQ(rig.form.listIndex("ComMachine"), 2);
    EXPECT_EQ(rig.form.listIndex("ComAd"), 3);
    EXPECT_EQ(rig.form.listIndex("LoadGain"), 4);
    EXPECT_EQ(rig.form.listIndex("Comchannel2"), 1);
    EXPECT_EQ(rig.form.listIndex("Comchannel3"), 0); // 9 is no item: the choice stays
    EXPECT_EQ(rig.form.listIndex("AdFilter"), 0);
    EXPECT_EQ(rig.prompts.messageTexts(), QStringList{"ok"});
}

TEST(HardwareEditor, ReadWithUnansweredWordsKeepsTheirBoxesAndNamesThem)
{
    EditorRig rig;
    rig.editor->Form_Load();
    rig.eeprom->words = {{4, 500}, {8, 500}, {12, 250}, {68, 2}};
    // Words 12 and 68 answer nothing. Text1 still takes 500, but Text2 needs word 12 and Text14
    // needs word 68, so both keep their load values. The bar still reaches 100, and the message
    // lists the silent words in read order after the Ctr82 text.
    rig.eeprom->silent = {12, 68};
    rig.prompts.clear();
    rig.editor->Read162Data();
    EXPECT_EQ(rig.eeprom->reads.size(), controller::readOrder().size());
    EXPECT_EQ(rig.form.text("Text1"), "500");
    EXPECT_EQ(rig.form.text("Text2"), "1"); // the ratio with an unread word stays
    EXPECT_EQ(rig.form.text("Text14"), "1");
    EXPECT_EQ(rig.form.progress(), 100);
    EXPECT_EQ(rig.prompts.messageTexts(), QStringList{rig.text("Ctr82") + " 12, 68"});
}

TEST(HardwareEditor, ReadStopsAtTheFirstWordThatFindsThePortClosed)
{
    EditorRig rig;
    rig.editor->Form_Load();
    rig.eeprom->words = {{0, 0}, {4, 500}, {8, 500}, {12, 250}, {16, 2000}};
    rig.eeprom->closeAt = 4; // word 12
    rig.prompts.clear();
    rig.bar.clear();
    rig.editor->Read162Data();
    // Words 0, 4 and 8 are read. The fourth request finds the port closed, shows the Ctr36 text
    // once and ends the read, so every word of readOrder from the fourth on is named as unread.
    EXPECT_EQ(rig.eeprom->reads, (std::vector<qint32>{0, 4, 8}));
    EXPECT_EQ(rig.eeprom->closedRequests, 1);
    EXPECT_EQ(rig.form.text("Text1"), "500");
    EXPECT_EQ(rig.form.text("Text2"), "1");
    EXPECT_EQ(rig.form.text("Text3"), "1000");
    // Word 0 came back as 0, so the machine choice moves to the first item.
    EXPECT_EQ(rig.form.listIndex("ComMachine"), 0);
    // Ten at the start, then one raise of 2 per word read (12, 14, 16), and no final 100 after the
    // stop.
    EXPECT_EQ(rig.bar, (std::vector<int>{10, 12, 14, 16}));
    QStringList unread;
    for (const qint32 w : controller::readOrder().subspan(3)) {
        unread << QString::number(w);
    }
    EXPECT_EQ(rig.prompts.messageTexts(),
              QStringList({rig.text("Ctr36"), rig.text("Ctr82") + " " + unread.join(", ")}));
}

TEST(HardwareEditor, ClosedPortAtTheStartReadsAndWritesNothing)
{
    EditorRig rig;
    rig.editor->Form_Load();
    rig.form.setProgress(30);
    rig.port->setPortOpen(false);
    rig.prompts.clear();
    rig.editor->Read162Data();
    // Both actions check the port before any request: each shows the Ctr35 text, leaves the bar at
    // 30 and makes no EEPROM request.
    EXPECT_EQ(rig.prompts.messageTexts(), QStringList{rig.text("Ctr35")});
    rig.prompts.clear();
    rig.form.setText("Text23", "71803925");
    rig.editor->Command2_Click();
    EXPECT_EQ(rig.prompts.messageTexts(), QStringList{rig.text("Ctr35")});
    EXPECT_TRUE(rig.eeprom->reads.empty());
    EXPECT_TRUE(rig.eeprom->writes.empty());
    EXPECT_EQ(rig.eeprom->closedRequests, 0);
    EXPECT_EQ(rig.form.progress(), 30);
    EXPECT_EQ(rig.streamCommands(), QStringList{"stop"}); // the load's only
}

TEST(HardwareEditor, GateComparesTheCodeFromTheSettingAsANumber)
{
    struct Case {
        const char* setting; // nullptr: never set
        const char* typed;
        bool opens;
    };
    // With no setting, the typed text must equal the default code as a number: leading zeros and
    // surrounding spaces pass, while trailing letters, an empty box or another number fail. A
    // HardwareCode setting replaces the default, so 04711 opens against 4711 and the default code
    // no longer does. An empty setting with an empty box still fails.
    for (const Case c : {Case{nullptr, "71803925", true}, Case{nullptr, "071803925", true},
                         Case{nullptr, " 71803925 ", true}, Case{nullptr, "71803925a", false},
                         Case{nullptr, "abc", false}, Case{nullptr, "", false}, Case{nullptr, "71803926", false},
                         Case{"4711", "71803925", false}, Case{"4711", "04711", true}, Case{"", "", false}}) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "(default)") + " / '" + c.typed + "'");
        EditorRig rig;
        if (c.setting != nullptr) {
            rig.settings.write("SysConfig", "HardwareCode", c.setting);
        }
        rig.editor->Form_Load();
        rig.prompts.clear();
        QStringList focus;
        // Connected after the load, so only the focus request made by the click is seen.
        QObject::connect(&rig.form, &HardwareForm::focusWanted, [&](const QString& w) { focus << w; });
        rig.form.setText("Text23", c.typed);
        rig.editor->Command2_Click();
        EXPECT_TRUE(rig.form.isVisible("Text23"));
        EXPECT_TRUE(rig.form.isVisible("Label25"));
        EXPECT_EQ(focus, QStringList{"Text23"});
        // The click leaves the typed text in place, whether or not the gate opens.
        EXPECT_EQ(rig.form.text("Text23"), c.typed);
        if (c.opens) {
            EXPECT_EQ(rig.editor->AccessLevel(), HardwareEditor::AccessGranted);
            EXPECT_EQ(rig.eeprom->writes.size(), controller::writeOrder().size());
            EXPECT_EQ(rig.prompts.messageTexts(), QStringList{"ok"});
        } else {
            EXPECT_EQ(rig.editor->AccessLevel(), 0);
            EXPECT_TRUE(rig.eeprom->writes.empty());
            EXPECT_EQ(rig.prompts.messageTexts(), QStringList{rig.text("Ctr41")});
        }
        // The code is never shown.
        for (const QString& m : rig.prompts.messageTexts()) {
            EXPECT_FALSE(m.contains("71803925"));
        }
    }
}

TEST(HardwareEditor, WriteSendsEveryWordInOrderAndRaisesTheBar)
{
    EditorRig rig;
    rig.editor->Form_Load();
    rig.form.setText("Text1", "1000");
    rig.form.setText("Text2", "0.3");
    rig.form.setText("Text23", "71803925");
    rig.waits.clear();
    rig.bar.clear();
    rig.prompts.clear();
    rig.editor->Command2_Click();

    EXPECT_EQ(writtenWords(*rig.eeprom), order(controller::writeOrder()));
    // These are the load's defaults with Text1 at 1000 and Text2 at 0.3. Word 12 is 1000/0.3 cut
    // to 3333, and word 48 is 10 over Text8's 1. Words 0, 64 and 296 are the indices 1, 2 and 1 of
    // ComMachine, ComAd and AdFilter, and the three gain words are 0.
    const std::map<qint32, qint32> expected{{4, 1000}, {8, 1000}, {12, 3333}, {16, 1000}, {20, 1000}, {24, 1000},
                                            {28, 1000}, {32, 1000}, {36, 1000}, {68, 1},    {72, 0},    {0, 1},
                                            {40, 6},    {44, 10},   {48, 10},   {52, 1385}, {56, 6},    {60, 40},
                                            {304, 10},  {64, 2},    {76, 0},    {80, 0},    {84, 0},    {296, 1}};
    for (const auto& [word, value] : rig.eeprom->writes) {
        EXPECT_EQ(value, expected.at(word)) << word;
    }
    EXPECT_EQ(rig.bar.front(), 10);
    // 10 plus twenty raises of 2 gives the 50 before the final 100.
    EXPECT_EQ(rig.bar[rig.bar.size() - 2], 50);
    EXPECT_EQ(rig.bar.back(), 100);
    EXPECT_EQ(rig.bar.size(), 22u); // 10, the first raise, nineteen after words, 100
    // The write's first pause comes before any word goes out.
    EXPECT_EQ(rig.waits.front(), HardwareEditor::WriteStartWaitMs);
    EXPECT_EQ(rig.prompts.messageTexts(), QStringList{"ok"});
    EXPECT_EQ(rig.streamCommands(), QStringList{"stop"}); // the write sends no stream command
}

TEST(HardwareEditor, WriteRefusesAValueThatCannotBeSentBeforeAnyWordGoesOut)
{
    struct Case {
        const char* control;
        const char* typed; // a box's text, or the text typed into a combo
        const char* labelKey;
    };
    // Each value fails before any request: a zero or empty ratio, text that is no number, 70000
    // beyond a word, a negative count, and a zero Text8. Text7 at 0.00001 with Text10 at 6 would
    // make word 40 600000, and 1e10 does not fit either. Combo text that matches no item and an
    // empty combo fail too. The message joins the Ctr83 text with the control's caption text.
    for (const Case c : {Case{"Text2", "0", "Ctr6"}, Case{"Text2", "", "Ctr6"}, Case{"Text1", "abc", "Ctr5"},
                         Case{"Text1", "70000", "Ctr5"}, Case{"Text11", "-1", "Ctr15"},
                         Case{"Text8", "0", "Ctr12"}, Case{"Text7", "0.00001", "Ctr11"},
                         Case{"Text38", "1e10", "Ctr80"}, Case{"ComAd", "typed over", "Ctr25"},
                         Case{"AdFilter", "", "Ctr77"}}) {
        SCOPED_TRACE(std::string(c.control) + " '" + c.typed + "'");
        EditorRig rig;
        rig.editor->Form_Load();
        const QString control = QString::fromLatin1(c.control);
        if (control.startsWith("Text")) {
            rig.form.setText(control, c.typed);
        } else {
            rig.form.setComboText(control, c.typed);
        }
        rig.form.setText("Text23", "71803925");
        rig.form.setProgress(30);
        rig.prompts.clear();
        rig.editor->Command2_Click();
        EXPECT_TRUE(rig.eeprom->writes.empty());
        EXPECT_EQ(rig.eeprom->closedRequests, 0);
        EXPECT_EQ(rig.form.progress(), 30);
        EXPECT_EQ(rig.prompts.messageTexts(), QStringList{rig.text("Ctr83") + " " + rig.text(c.labelKey)});
    }
}

TEST(HardwareEditor, WriteEndsWithThePortMessageWhenThePortClosesMidway)
{
    EditorRig rig;
    rig.editor->Form_Load();
    // The fifth request closes the port. Four words are written, the bar stands at 10 plus five
    // raises of 2, which is 20, and only the Ctr35 text is shown, with no ok.
    rig.eeprom->closeAt = 5;
    rig.form.setText("Text23", "71803925");
    rig.prompts.clear();
    rig.editor->Command2_Click();
    EXPECT_EQ(rig.eeprom->writes.size(), 4u);
    EXPECT_EQ(rig.eeprom->closedRequests, 1);
    EXPECT_EQ(rig.form.progress(), 20);
    EXPECT_EQ(rig.prompts.messageTexts(), QStringList{rig.text("Ctr35")});
}

TEST(HardwareEditor, AWriteThenAReadRoundTripsEveryWord)
{
    EditorRig rig;
    rig.editor->Form_Load();
    const std::map<QString, QString> typed{
        {"Text1", "2000"}, {"Text2", "0.5"}, {"Text3", "500"}, {"Text4", "2"}, {"Text5", "300"}, {"Text6", "1.5"},
        {"Text7", "0.25"}, {"Text8", "2.5"}, {"Text10", "6"}, {"Text11", "1500"}, {"Text12", "30"},
        {"Text14", "2"}, {"Text18", "1"}, {"Text38", "12"}};
    for (const auto& [box, text] : typed) {
        rig.form.setText(box, text);
    }
    const std::map<QString, int> chosen{{"ComMachine", 2}, {"ComAd", 1}, {"LoadGain", 3},
                                        {"Comchannel2", 4}, {"Comchannel3", 2}, {"AdFilter", 0}};
    for (const auto& [combo, index] : chosen) {
        rig.form.setListIndex(combo, index);
    }
    rig.form.setText("Text23", "71803925");
    // The first write's words are kept to compare with a second write after the read.
    rig.editor->Command2_Click();
    const auto written = rig.eeprom->writes;

    // Another load, then the read brings every value back.
    rig.editor->Form_Load();
    rig.editor->Read162Data();
    for (const auto& [box, text] : typed) {
        // Values are compared as numbers, since the read shows ratios with eight decimals.
        EXPECT_EQ(rig.form.text(box).toDouble(), text.toDouble()) << box.toStdString();
    }
    for (const auto& [combo, index] : chosen) {
        EXPECT_EQ(rig.form.listIndex(combo), index) << combo.toStdString();
    }
    // Written again, the same words go out.
    rig.eeprom->writes.clear();
    rig.form.setText("Text23", "71803925");
    rig.editor->Command2_Click();
    // Identical words show that the read restored exactly what forms them.
    EXPECT_EQ(rig.eeprom->writes, written);
}

// ---------------------------------------------------------------------------
// The word map's requests through the program's EEPROM senders

TEST(SenderWords, ReadsAndWritesOneWordPerRequest)
{
    EditorRig rig;
    // A wait that does nothing, so the senders never pause.
    controller::E2romSenders senders(*rig.port, rig.texts, rig.prompts, [](int) {});
    controller::SenderWords words(senders, *rig.port);
    QByteArray reply;
    // Each E2ROM read request written to the device is answered by feeding the current reply;
    // bytes 3 and 4 of the frame carry the function code.
    rig.fake->setOnWrite([&](const QString&, const QByteArray& frame) {
        if (frame.mid(3, 2) == device::FuncReadE2rom) {
            rig.fake->feed(reply, true);
        }
    });
    reply = device::buildReply162(device::FuncReadE2rom, 4, "03e8");
    EXPECT_EQ(words.readWord(4), std::optional<quint16>(1000));
    // A malformed reply makes the read answer nothing.
    reply = ":0123";
    EXPECT_EQ(words.readWord(4), std::nullopt);
    EXPECT_TRUE(words.writeWord(4, 1000));
    EXPECT_EQ(rig.fake->writes().last(), device::buildRequest162(device::FuncWriteE2rom, 4, 1000));

    // A port that closes while the word goes out: not sent.
    rig.fake->failNextWrite();
    EXPECT_FALSE(words.writeWord(8, 1000));
    EXPECT_FALSE(rig.port->PortOpen());
    EXPECT_FALSE(words.writeWord(8, 1000));
    rig.prompts.clear();
    // A read on the closed port shows the Ctr36 text once and answers nothing.
    EXPECT_EQ(words.readWord(8), std::nullopt);
    EXPECT_EQ(rig.prompts.messageTexts(), QStringList{rig.text("Ctr36")});
}
