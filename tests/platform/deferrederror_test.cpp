/*
 * Checks ErrorScope, which holds back the errors a procedure raises and, when the scope ends,
 * shows the last pending one in a single message box through a Prompts object. ScriptedPrompts
 * records each box instead of showing it, so the tests read texts, titles, icons and buttons back
 * after the scope closes. Box texts take the form "Name(number) description".
 */
#include "platform/deferrederror.h"

#include <gtest/gtest.h>

using namespace strevant::platform;

namespace {

// A procedure of the program's kind: defers its errors to its end.
void procedureThatFails(Prompts& prompts, int number)
{
    // This scope ends when the function returns, so its box is shown before control reaches the
    // caller.
    ErrorScope err(prompts, QStringLiteral("Inner"));
    err.raise(number);
}

TEST(ErrorScope, ShowsTheLastPendingErrorAtTheEnd)
{
    ScriptedPrompts prompts;
    int ranAfter = 0;
    {
        ErrorScope err(prompts, QStringLiteral("Form_Load"));
        // attempt catches the exception and keeps it pending, and the caller carries on.
        err.attempt([] { throw VbException(vberr::TypeMismatch); });
        ++ranAfter; // statements after a failure still run
        // A failed attempt returns false and replaces the earlier pending error; a clean one
        // returns true and leaves the pending error as it was.
        EXPECT_FALSE(err.attempt([] { throw VbException(vberr::FileNotFound); }));
        EXPECT_TRUE(err.attempt([] {}));
        // Nothing is shown before the scope ends.
        EXPECT_TRUE(prompts.calls().empty());
    }
    EXPECT_EQ(ranAfter, 1);
    const auto boxes = prompts.messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Form_Load(53) File not found"));
    EXPECT_EQ(boxes[0].title, QStringLiteral("System Error Info"));
    EXPECT_EQ(boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
}

TEST(ErrorScope, NothingShownWithoutAnError)
{
    ScriptedPrompts prompts;
    {
        ErrorScope err(prompts, QStringLiteral("Quiet"));
        err.raise(vberr::Overflow);
        // clear drops the pending error, so the end of the scope shows nothing.
        err.clear();
    }
    EXPECT_TRUE(prompts.calls().empty());
}

TEST(ErrorScope, FormNamesAndOwnDescriptionsAreKept)
{
    ScriptedPrompts prompts;
    {
        ErrorScope err(prompts, QStringLiteral("Form_Load(frmStabdard)"));
        err.raise(vberr::DatabaseError, QStringLiteral("no such table: Stabdard"));
    }
    EXPECT_EQ(prompts.messageTexts().value(0),
              QStringLiteral("Form_Load(frmStabdard)(-2147467259) no such table: Stabdard"));
}

TEST(ErrorScope, CallingAnotherDeferringProcedureClearsTheCallersError)
{
    ScriptedPrompts prompts;
    {
        ErrorScope err(prompts, QStringLiteral("Outer"));
        err.raise(vberr::Overflow);
        procedureThatFails(prompts, vberr::DivisionByZero); // shows its own box
        // The inner scope has cleared Outer's pending Overflow, so Outer shows only the later
        // TypeMismatch.
        EXPECT_FALSE(err.pending());
        err.raise(vberr::TypeMismatch);
    }
    EXPECT_EQ(prompts.messageTexts(),
              (QStringList{QStringLiteral("Inner(11) Division by zero"), QStringLiteral("Outer(13) Type mismatch")}));
}

TEST(ErrorScope, StandardExceptionsBecomeErrors)
{
    ScriptedPrompts prompts;
    {
        ErrorScope err(prompts, QStringLiteral("P"));
        // A std::bad_alloc becomes error 7, Out of memory.
        err.attempt([] { throw std::bad_alloc(); });
    }
    EXPECT_EQ(prompts.messageTexts().value(0), QStringLiteral("P(7) Out of memory"));
}

} // namespace
