// The result list built from the checked rows of the catalogue.
#include "resultfixture.h"

#include "results/catalogue.h"
#include "results/resultlist.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using strevant::test::Entry;
namespace results = strevant::results;

namespace {

// Builds a ResultList over a ResultListStandIn view, so each test can read back the rows, the lock
// state and the counters the list left on it. The fixture supplies the catalogue database, the
// language and the force unit.
class ResultListTest : public strevant::test::ResultDbFixture {
protected:
    // Reads one column of the rebuilt list as text, taking cell c from the fields in the order
    // number, item, code, value, formula, note, so c must lie in 0 to 5.
    QStringList column(int c) const
    {
        QStringList texts;
        for (const results::ResultRow& row : view.rows) {
            const QString cells[] = {row.number, row.item, row.code, row.value, row.formula, row.note};
            texts << cells[c];
        }
        return texts;
    }

    // Declared before list, which is built with a reference to it, so the view exists when the
    // list is constructed.
    results::ResultListStandIn view;
    results::ResultList list{ctx, unitMenus, view};
    // Counts calls of the print-selection callback, so a test can tell whether the list was handed
    // over and how often.
    int handedOver = 0;
};

TEST_F(ResultListTest, ListsTheCheckedRowsInCatalogueOrderWithUnitsAndNoValues)
{
    // Entries go in out of number order, with one unchecked row (2), numbers of three digits and a
    // missing number. This shows that the list keeps catalogue order, skips unchecked rows and
    // cuts numbers to their last two characters.
    addEntries({
        {15, QStringLiteral("Le"), true, QStringLiteral("Elongation")},
        {1, QStringLiteral("L"), true, QStringLiteral("Gauge length"), QStringLiteral("L"), QStringLiteral("mm")},
        {2, QStringLiteral("S"), false},
        {5, QStringLiteral("F"), true, QStringLiteral("Peak force")},
        {8, QStringLiteral("T"), true, QStringLiteral("Strength")},
        {31, QStringLiteral("X"), true, QStringLiteral("Custom")},
        {7, QStringLiteral("B"), true, QStringLiteral("Break force")},
        {14, QStringLiteral("Tb"), true, QStringLiteral("Break stress")},
        {16, QStringLiteral("Lb"), true, QStringLiteral("Elongation after break")},
        {100, QStringLiteral("H"), true, QStringLiteral("Hundred")},
        {123, QStringLiteral("Z"), true, QStringLiteral("Big")},
        {QVariant(), QStringLiteral("N"), true, QStringLiteral("No number")},
    });
    // Unit 3 gives KN: forces 5 and 7 get (KN), stresses 8 and 14 get (KN/mm2), elongations 15 and
    // 16 get %, and the other numbers get no suffix.
    useForceUnit(3);
    list.setPrintSelection([&](results::ResultListView& handed) {
        EXPECT_EQ(&handed, &view);
        ++handedOver;
    });

    list.AddResuletStr();

    // The number column follows listedNumber: 1 becomes 01, 100 becomes 00, 123 becomes 23 and a
    // null number becomes 0. Row 2 is absent because it was unchecked.
    EXPECT_EQ(column(0), (QStringList{"15", "01", "05", "08", "31", "07", "14", "16", "00", "23", "0"}));
    EXPECT_EQ(column(1), (QStringList{"Elongation%", "Gauge length", "Peak force(KN)", "Strength(KN/mm2)", "Custom",
                                      "Break force(KN)", "Break stress(KN/mm2)", "Elongation after break%", "Hundred",
                                      "Big", "No number"}));
    EXPECT_EQ(column(2), (QStringList{"Le", "L", "F", "T", "X", "B", "Tb", "Lb", "H", "Z", "N"}));
    // No value is shown until a test is saved, so each of the eleven rows holds NoValue.
    EXPECT_EQ(column(3), QStringList(11, results::NoValue));
    EXPECT_EQ(view.rows[1].formula, QStringLiteral("L"));
    EXPECT_EQ(view.rows[1].note, QStringLiteral("mm"));
    EXPECT_EQ(handedOver, 1);
    // After the rebuild the view is unlocked again, rebuilt once and striped once, and neither a
    // prompt nor an alarm is raised.
    EXPECT_FALSE(view.locked);
    EXPECT_EQ(view.rebuildCount, 1);
    EXPECT_EQ(view.stripeCount, 1);
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_TRUE(alarmLines().isEmpty());
}

TEST_F(ResultListTest, TheForceUnitFollowsTheSetting)
{
    addEntries({{5, QStringLiteral("F"), true, QStringLiteral("Fmax")}, {9, QStringLiteral("T1"), true,
                                                                           QStringLiteral("T1")}});
    struct Case {
        int unit;
        QStringList items;
    };
    // Unit 0 is Gf, 2 is N, 3 is KN and 4 is Lbf; the stress caption adds /mm2 to the same unit.
    const Case cases[] = {{0, {"Fmax(Gf)", "T1(Gf/mm2)"}}, {2, {"Fmax(N)", "T1(N/mm2)"}},
                          {3, {"Fmax(KN)", "T1(KN/mm2)"}}, {4, {"Fmax(Lbf)", "T1(Lbf/mm2)"}}};
    for (const Case& c : cases) {
        useForceUnit(c.unit);
        // Each pass rebuilds the same list, so the captions must follow the unit read at that
        // rebuild, not the one from the first pass.
        list.AddResuletStr();
        EXPECT_EQ(column(1), c.items) << c.unit;
    }
}

TEST_F(ResultListTest, ARebuildClearsTheValuesOfTheLastTest)
{
    addEntries({{1, QStringLiteral("L")}});
    list.AddResuletStr();
    // A value written as if a test had been saved must not survive the next rebuild.
    view.setValue(0, QStringLiteral("50"));
    list.AddResuletStr();
    EXPECT_EQ(column(3), QStringList{results::NoValue});
}

TEST_F(ResultListTest, WithoutCheckedRowsTheListStaysEmptyAndIsNotHandedOver)
{
    addEntries({{1, QStringLiteral("L"), false}});
    // A leftover row proves the rebuild clears the view even when no row is checked. The stripes
    // are still applied, but the callback is not called.
    view.rows.push_back({});
    list.setPrintSelection([&](results::ResultListView&) { ++handedOver; });

    list.AddResuletStr();

    EXPECT_TRUE(view.rows.empty());
    EXPECT_EQ(handedOver, 0);
    EXPECT_FALSE(view.locked);
    EXPECT_EQ(view.stripeCount, 1);
    EXPECT_TRUE(alarmLines().isEmpty());
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ResultListTest, AFailedQueryRaisesAKindOneAlarmAndEndsNormally)
{
    struct Case {
        const char* name;
        std::function<void()> breakIt;
    };
    // Language 7 has no catalogue table, and a closed database cannot be queried; either way the
    // query fails.
    const Case cases[] = {
        {"no table for the language", [&] { language.LangIndex = 7; }},
        {"database not open yet", [&] { db.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.rows.push_back({});
        c.breakIt();
        alarmState.QovErrorType = 0; // an alarm of the current kind would be dropped
        // Emptying the alarm log lets alarmLines show only the alarm of this case.
        strevant::core::AlarmLog::inFolder(program).clear();

        list.AddResuletStr();

        EXPECT_TRUE(view.rows.empty());
        EXPECT_FALSE(view.locked);
        // The failure becomes a kind-1 alarm with the system DataErr text and is recorded in
        // QovErrorType. No message box is shown, and the view is left empty and unlocked.
        EXPECT_EQ(alarmLines(), QStringList{QStringLiteral("1;") + text("system", "DataErr ")});
        EXPECT_EQ(alarmState.QovErrorType, 1);
        EXPECT_TRUE(prompts.calls().empty());
    }
}

TEST_F(ResultListTest, EachLanguageListsItsOwnCatalogue)
{
    // Each language index has its own catalogue table, so a row added for one language must not
    // show under another.
    addEntries(0, {{1, QStringLiteral("L"), true, QStringLiteral("标距")}});
    addEntries(1, {{2, QStringLiteral("S"), true, QStringLiteral("截面積")}});
    addEntries(2, {{3, QStringLiteral("W"), true, QStringLiteral("Width")}});
    const QString expected[] = {QStringLiteral("标距"), QStringLiteral("截面積"), QStringLiteral("Width")};
    for (int i = 0; i < 3; ++i) {
        useLanguage(i);
        list.AddResuletStr();
        EXPECT_EQ(column(1), QStringList{expected[i]}) << i;
    }
}

TEST(ResultCatalogue, ListedNumbersAreTheLastTwoCharacters)
{
    struct Case {
        QVariant number;
        const char* listed;
    };
    // Numbers are padded to two characters and cut to the last two: 5 gives 05, 0 gives 00, -1
    // stays -1 and 7.0 gives 07. A null number gives a single 0.
    const Case cases[] = {{5, "05"},    {30, "30"}, {100, "00"}, {123, "23"},
                          {-1, "-1"},   {0, "00"},  {QVariant(), "0"}, {QVariant(7.0), "07"}};
    for (const Case& c : cases) {
        EXPECT_EQ(results::listedNumber(c.number), QString::fromLatin1(c.listed)) << c.number.toString().toStdString();
    }
}

TEST(ResultCatalogue, OnlyWholeNumbersSelectAComputation)
{
    // Builds a catalogue row holding only the given formula number and returns the computation
    // number it selects.
    const auto n = [](const QVariant& v) {
        results::CatalogueRow row;
        row.formulaNo = v;
        return row.resultNumber();
    };
    // Whole values select their computation even as doubles, so 8.0 gives 8. A fraction, a null or
    // a number as large as 2 to the 40th gives 0.
    EXPECT_EQ(n(5), 5);
    EXPECT_EQ(n(QVariant(8.0)), 8);
    EXPECT_EQ(n(QVariant(8.5)), 0);
    EXPECT_EQ(n(QVariant()), 0);
    EXPECT_EQ(n(QVariant(qlonglong(1) << 40)), 0);
}

} // namespace
