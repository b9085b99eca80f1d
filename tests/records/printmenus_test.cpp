/*
 * Drives PrintMenus through an ActionPrintMenus port that looks its entries up by name in a map of
 * real QActions, with scripted prompts collecting any message boxes. The tests cover showing and
 * hiding the print group, enabling the three selection items for one or several tests, and
 * skipping a missing entry, which is then reported.
 */
#include "records/printmenus.h"

#include "platform/prompts.h"

#include <QAction>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace strevant::records;
using strevant::platform::ScriptedPrompts;

namespace {

// The File menu's entries as actions, the three selection items designed
// invisible.
class PrintMenusTest : public ::testing::Test {
protected:
    PrintMenusTest()
    {
        for (const char* name : {"menuFilePrint", "menuFileOut", "menuFileOutMax", "menuFileOutCustom",
                                 "menuFilePrintSel(0)", "menuFilePrintSel(1)", "menuFilePrintSel(2)"}) {
            actions[QString::fromLatin1(name)] = std::make_unique<QAction>(QString::fromLatin1(name));
        }
        for (int i = 0; i < 3; ++i) {
            sel(i).setVisible(false);
        }
    }

    // Returns null for an erased name, which the port reads as a missing menu entry.
    QAction* lookup(const QString& name) const
    {
        const auto found = actions.find(name);
        return found == actions.end() ? nullptr : found->second.get();
    }
    QAction& entry(const char* name) { return *actions.at(QString::fromLatin1(name)); }
    QAction& sel(int index) { return *actions.at(QStringLiteral("menuFilePrintSel(%1)").arg(index)); }

    // Declared before port and menus, so the actions are destroyed after both, since members are
    // destroyed in reverse order.
    std::map<QString, std::unique_ptr<QAction>> actions;
    ScriptedPrompts prompts;
    // The lambda is consulted when the menus act, so entries erased inside a test are already
    // missing by then.
    ActionPrintMenus port{[this](const QString& name) { return lookup(name); }};
    PrintMenus menus{port, prompts};
};

TEST_F(PrintMenusTest, PrinterEnableShowsAndHidesTheGroupOnly)
{
    menus.PrinterEnable(false);
    for (const char* name : PrintMenus::Group) {
        EXPECT_FALSE(entry(name).isVisible()) << name;
    }
    menus.PrinterEnable(true);
    for (const char* name : PrintMenus::Group) {
        EXPECT_TRUE(entry(name).isVisible()) << name;
    }
    // The selection items are never made visible.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(sel(i).isVisible());
    }
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(PrintMenusTest, EnPrintfEnablesTheItemsForOneOrSeveralTests)
{
    // An invisible action reads as disabled: show them to read their flag.
    for (int i = 0; i < 3; ++i) {
        sel(i).setVisible(true);
    }
    // The second true case comes after a false one, so it checks that items 1 and 2 are disabled
    // again.
    struct Case {
        bool OneTest;
        bool item0, item1, item2;
    } cases[] = {{true, true, false, false}, {false, false, true, true}, {true, true, false, false}};
    for (const Case& c : cases) {
        menus.EnPrintf(c.OneTest);
        EXPECT_EQ(sel(0).isEnabled(), c.item0) << c.OneTest;
        EXPECT_EQ(sel(1).isEnabled(), c.item1) << c.OneTest;
        EXPECT_EQ(sel(2).isEnabled(), c.item2) << c.OneTest;
    }
}

TEST_F(PrintMenusTest, MissingEntryDoesNotStopTheOthersAndIsReportedAtTheEnd)
{
    actions.erase(QStringLiteral("menuFileOut"));
    actions.erase(QStringLiteral("menuFilePrintSel(1)"));

    // Both calls run past their missing entry and still change every entry that remains.
    menus.PrinterEnable(false);
    EXPECT_FALSE(entry("menuFilePrint").isVisible());
    EXPECT_FALSE(entry("menuFileOutMax").isVisible());
    EXPECT_FALSE(entry("menuFileOutCustom").isVisible());

    sel(0).setVisible(true);
    sel(2).setVisible(true);
    menus.EnPrintf(true);
    EXPECT_TRUE(sel(0).isEnabled());
    EXPECT_FALSE(sel(2).isEnabled());

    // One box per call, each raised after that call's other entries were already set.
    const QStringList boxes = prompts.messageTexts();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("PrinterEnable(340)")));
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("EnPrintf(340)")));
}

} // namespace
