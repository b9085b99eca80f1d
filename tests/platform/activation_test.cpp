/*
 * Tests that an ActivationWatcher calls its callback when the watched window becomes active, both
 * on first show and on return from another window, but not on return from a window carrying
 * QtPrompts' prompt property. Each test counts the callback's calls.
 */
#include "platform/activation.h"
#include "platform/qtprompts.h"

#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using strevant::platform::ActivationWatcher;
using strevant::platform::QtPrompts;

namespace {

void activate(QWidget& w)
{
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 1000));
    // Pending events are handled so the activation change reaches the watcher before the count is
    // checked.
    QCoreApplication::processEvents();
}

TEST(ActivationWatcher, FiresOnFirstShowAndOnReturnFromAnotherForm)
{
    QWidget main;
    int count = 0;
    new ActivationWatcher(&main, [&] { ++count; });

    activate(main);
    EXPECT_EQ(count, 1);

    QDialog form;
    activate(form);
    form.hide();
    activate(main);
    EXPECT_EQ(count, 2);
}

TEST(ActivationWatcher, IgnoresReturnFromAPromptBox)
{
    QWidget main;
    int count = 0;
    new ActivationWatcher(&main, [&] { ++count; });
    activate(main);
    ASSERT_EQ(count, 1);

    QMessageBox box;
    box.setProperty(QtPrompts::promptProperty(), true);
    activate(box);
    box.hide();
    activate(main);
    EXPECT_EQ(count, 1);
}

} // namespace
