/*
 * Checks the per-window event subclassing and the thread-wide hook. Window logs each user event
 * its own handler sees, and Sink logs what the subclass offers it before and after. Both write to
 * one shared log, so each test compares the log with the expected order of before, own and after
 * steps. A SupperClass offers an event to Before when its type is in the before list or all-before
 * is set, and to After when the type is in the after list; other events reach the window
 * untouched. SupperHook sees events for every object once hooked, and can stop them.
 */
#include "menuskin/supperclass.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using velloran::ISupperClass;
using velloran::ISupperHook;
using velloran::SupperClass;
using velloran::SupperHook;

namespace {

// User event types; the log shows each as its offset from QEvent::User, so MsgA appears as 1.
const QEvent::Type MsgA = static_cast<QEvent::Type>(QEvent::User + 1);
const QEvent::Type MsgB = static_cast<QEvent::Type>(QEvent::User + 2);
const QEvent::Type MsgC = static_cast<QEvent::Type>(QEvent::User + 3);

// A window whose own handler writes what it sees into a shared log.
class Window : public QObject {
public:
    explicit Window(QStringList* log) : log_(log) {}
    bool answer = true;

protected:
    // Logs and answers only user events, returning answer as the result that After is later given.
    // Every other event goes on to QObject.
    bool event(QEvent* e) override
    {
        if (e->type() >= QEvent::User) {
            log_->append(QStringLiteral("own %1").arg(e->type() - QEvent::User));
            return answer;
        }
        return QObject::event(e);
    }

private:
    QStringList* log_;
};

class Sink : public ISupperClass {
public:
    explicit Sink(QStringList* log) : log_(log) {}
    bool swallow = false;
    QEvent* replacement = nullptr;
    bool flipResult = false;
    std::function<void()> onBefore;

    // Logs first, then runs onBefore, so a callback that ends the subclassing still leaves its
    // before entry. swallow goes into handled, and a replacement swaps the event that the rest of
    // the chain receives.
    void Before(bool& handled, QObject*, QEvent*& msg) override
    {
        log_->append(QStringLiteral("before %1").arg(msg->type() - QEvent::User));
        if (onBefore) {
            onBefore();
        }
        handled = swallow;
        if (replacement) {
            msg = replacement;
        }
    }
    void After(bool& result, QObject*, QEvent* msg) override
    {
        // The result is logged as 1 or 0 before any flip, so the log shows the window's own
        // answer.
        log_->append(QStringLiteral("after %1 %2").arg(msg->type() - QEvent::User).arg(result));
        if (flipResult) {
            result = !result;
        }
    }

private:
    QStringList* log_;
};

class Subclassing : public ::testing::Test {
protected:
    // sendEvent delivers synchronously, so the log is complete when this returns.
    bool send(QEvent::Type type)
    {
        QEvent e(type);
        return QCoreApplication::sendEvent(window.get(), &e);
    }

    QStringList log;
    // Held in a unique_ptr so a test can destroy the window while the subclass is still attached.
    std::unique_ptr<Window> window = std::make_unique<Window>(&log);
    Sink sink{&log};
    SupperClass subclass;
};

} // namespace

TEST_F(Subclassing, RunsBeforeOwnHandlerAndAfterInOrderAndPassesUnlistedStraightThrough)
{
    ASSERT_TRUE(subclass.Subclass(window.get(), &sink));
    subclass.AddBeforeMsgs({MsgA});
    subclass.AddAfterMsgs({MsgA});
    subclass.AddAfterMsgs({MsgB});
    send(MsgA);
    send(MsgB);
    send(MsgC);
    // MsgB is only in the after list and MsgC is in neither, so MsgC reaches the window with no
    // before or after entry.
    EXPECT_EQ(log, (QStringList{QStringLiteral("before 1"), QStringLiteral("own 1"),
                                QStringLiteral("after 1 1"), QStringLiteral("own 2"),
                                QStringLiteral("after 2 1"), QStringLiteral("own 3")}));
}

TEST_F(Subclassing, AllBeforeMsgsOffersEveryEventWithEmptyList)
{
    subclass.Subclass(window.get(), &sink);
    // All-before offers MsgB and MsgC to Before although neither is listed. After still follows
    // its own list, which is empty.
    subclass.setAllBeforeMsgs(true);
    send(MsgB);
    send(MsgC);
    EXPECT_EQ(log, (QStringList{QStringLiteral("before 2"), QStringLiteral("own 2"),
                                QStringLiteral("before 3"), QStringLiteral("own 3")}));
}

TEST_F(Subclassing, HandledBeforeSwallowsOwnHandlerAndAfter)
{
    subclass.Subclass(window.get(), &sink);
    subclass.AddBeforeMsgs({MsgA});
    subclass.AddAfterMsgs({MsgA});
    sink.swallow = true;
    // A swallowed event counts as handled by the send, and neither the window nor After sees it.
    EXPECT_TRUE(send(MsgA));
    EXPECT_EQ(log, QStringList{QStringLiteral("before 1")});
}

TEST_F(Subclassing, ReplacedEventReachesOwnHandlerAndAfter)
{
    subclass.Subclass(window.get(), &sink);
    subclass.AddBeforeMsgs({MsgA});
    // After is matched against the replacement's type, so MsgC rather than MsgA has to be in the
    // after list.
    subclass.AddAfterMsgs({MsgC});
    QEvent other(MsgC);
    sink.replacement = &other;
    send(MsgA);
    EXPECT_EQ(log, (QStringList{QStringLiteral("before 1"), QStringLiteral("own 3"),
                                QStringLiteral("after 3 1")}));
}

TEST_F(Subclassing, AfterSeesAndMayChangeTheOwnResult)
{
    subclass.Subclass(window.get(), &sink);
    subclass.AddAfterMsgs({MsgA});
    window->answer = false;
    sink.flipResult = true;
    EXPECT_TRUE(send(MsgA)); // delivered by the subclass either way
    EXPECT_EQ(log, (QStringList{QStringLiteral("own 1"), QStringLiteral("after 1 0")}));
}

TEST_F(Subclassing, MessageListsHoldEachNumberOnce)
{
    EXPECT_TRUE(subclass.AddBeforeMsgs({1000, 1001}));
    // Adding returns false when any of the numbers was already present, yet the new ones still go
    // in, in the order given. Removing returns false for a number that is not in the list.
    EXPECT_FALSE(subclass.AddBeforeMsgs({1002, 1000, 1003}));
    EXPECT_EQ(subclass.beforeMsgs(), (QList<int>{1000, 1001, 1002, 1003}));
    EXPECT_TRUE(subclass.HasBeforeMsgs(1003));
    EXPECT_FALSE(subclass.RemoveBeforeMsg(999));
    EXPECT_TRUE(subclass.RemoveBeforeMsg(1001));
    EXPECT_EQ(subclass.beforeMsgs(), (QList<int>{1000, 1002, 1003}));

    EXPECT_TRUE(subclass.AddAfterMsgs({7}));
    EXPECT_TRUE(subclass.RemoveAfterMsg(7));
    EXPECT_TRUE(subclass.afterMsgs().isEmpty());
}

TEST_F(Subclassing, SecondSubclassFailsAndKeepsTheFirst)
{
    Window other(&log);
    Sink second(&log);
    ASSERT_TRUE(subclass.Subclass(window.get(), &sink));
    // A subclass that is already attached refuses a second window and keeps its first window and
    // sink.
    EXPECT_FALSE(subclass.Subclass(&other, &second));
    EXPECT_EQ(subclass.hwnd(), window.get());
    subclass.AddBeforeMsgs({MsgA});
    send(MsgA);
    EXPECT_EQ(log.first(), QStringLiteral("before 1"));
}

TEST_F(Subclassing, UnsubclassLetsTheWindowWorkOnAndFailsWhenIdle)
{
    EXPECT_FALSE(subclass.Unsubclass());
    subclass.Subclass(window.get(), &sink);
    subclass.AddBeforeMsgs({MsgA});
    // Another watcher installed over this one.
    SupperClass later;
    Sink laterSink(&log);
    // A later subclass on the same window does not keep the first one from detaching. With the
    // later subclass's lists empty, MsgA reaches the window untouched.
    later.Subclass(window.get(), &laterSink);
    EXPECT_TRUE(subclass.Unsubclass());
    EXPECT_EQ(subclass.hwnd(), nullptr);
    send(MsgA);
    EXPECT_EQ(log, QStringList{QStringLiteral("own 1")});
    // With no window attached, CallOrigWndProc returns false.
    EXPECT_TRUE(subclass.CallOrigWndProc(nullptr) == false);
}

TEST_F(Subclassing, SinkMayEndTheSubclassingFromItsOwnCallback)
{
    subclass.Subclass(window.get(), &sink);
    subclass.AddBeforeMsgs({MsgA});
    subclass.AddAfterMsgs({MsgA});
    // Unsubclassing from inside Before still lets that first event reach the window, but skips its
    // After; the second send goes straight through.
    sink.onBefore = [this] { subclass.Unsubclass(); };
    send(MsgA);
    send(MsgA);
    EXPECT_EQ(log, (QStringList{QStringLiteral("before 1"), QStringLiteral("own 1"),
                                QStringLiteral("own 1")}));
}

TEST_F(Subclassing, WindowEndReachesAfterAndLeavesTheWindowGone)
{
    // WindowDestroyed gives the event type that marks the watched window's end; putting it in the
    // after list lets After see that end.
    const int ending = SupperClass::WindowDestroyed();
    subclass.Subclass(window.get(), &sink);
    subclass.AddAfterMsgs({ending});
    window.reset();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith(QStringLiteral("after %1").arg(ending - QEvent::User)));
    EXPECT_EQ(subclass.hwnd(), nullptr);
    // The window is gone, but the subclass stays set until Unsubclass, which still succeeds.
    EXPECT_TRUE(subclass.isSubclassed());
    EXPECT_TRUE(subclass.Unsubclass());
    EXPECT_TRUE(subclass.AddBeforeMsgs({MsgA})); // lists stay usable
}

TEST_F(Subclassing, CallOrigWndProcGoesPastTheSink)
{
    subclass.Subclass(window.get(), &sink);
    subclass.setAllBeforeMsgs(true);
    QEvent e(MsgB);
    // CallOrigWndProc hands the event to the window's own handler without offering it to Before,
    // even though all-before is set.
    EXPECT_TRUE(subclass.CallOrigWndProc(&e));
    EXPECT_EQ(log, QStringList{QStringLiteral("own 2")});
}

namespace {

class HookSink : public ISupperHook {
public:
    QEvent::Type watch = MsgA;
    bool swallow = false;
    int before = 0;
    int after = 0;
    // Counts only the watched type, and uses swallow to decide whether the event goes on.
    void Before(bool& handled, QObject*, QEvent* e) override
    {
        if (e->type() == watch) {
            ++before;
            handled = swallow;
        }
    }
    void After(QObject*, QEvent* e) override
    {
        if (e->type() == watch) {
            ++after;
        }
    }
};

} // namespace

TEST(ThreadHook, SeesEveryWindowsEventsAndMaySwallowThem)
{
    QStringList log;
    Window a(&log);
    Window b(&log);
    HookSink sink;
    SupperHook hook;
    // Hook refuses any kind but WH_CALLWNDPROC, and refuses a second Hook while one is active.
    EXPECT_FALSE(hook.Hook(3, &sink)); // only the call-window-procedure kind
    ASSERT_TRUE(hook.Hook(SupperHook::WH_CALLWNDPROC, &sink));
    EXPECT_FALSE(hook.Hook(SupperHook::WH_CALLWNDPROC, &sink));
    QEvent e1(MsgA);
    QCoreApplication::sendEvent(&a, &e1);
    QEvent e2(MsgA);
    QCoreApplication::sendEvent(&b, &e2);
    // Events sent to two different windows both pass through the one hook.
    EXPECT_EQ(sink.before, 2);
    EXPECT_EQ(sink.after, 2);
    EXPECT_EQ(log.size(), 2);

    // A swallowed event is counted by Before but reaches neither the window nor After, which is
    // why before stands at 3 further down.
    sink.swallow = true;
    QEvent e3(MsgA);
    QCoreApplication::sendEvent(&a, &e3);
    EXPECT_EQ(log.size(), 2);
    EXPECT_EQ(sink.after, 2);

    EXPECT_TRUE(hook.Unhook());
    // Unhook fails once the hook is already gone.
    EXPECT_FALSE(hook.Unhook());
    sink.swallow = false;
    QEvent e4(MsgA);
    QCoreApplication::sendEvent(&a, &e4);
    // e4 is not counted by the removed hook, while the window's own handler still logs it.
    EXPECT_EQ(sink.before, 3);
    EXPECT_EQ(log.size(), 3);
}
