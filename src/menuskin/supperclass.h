#pragma once

// Watching a window's events, or every event of the GUI thread, through a
// callback interface: the library's stand-ins for window subclassing and for
// a thread hook, built on Qt event filters.
//
// SupperClass: an event on the before list is first offered to the sink's
// Before, which may swallow it or hand on another event object; the window's
// own handling then runs; an event on the after list is then shown to the
// sink's After, which may change the result. Events on neither list pass
// untouched. Events on the after list (or replaced by Before) are delivered
// to the window's own handler by the subclass itself, so event filters
// installed before this one do not see them.
//
// The end of the window is reported as the event type WindowDestroyed (to
// Before and After when listed) before the subclassing lets go of it.

#include "menuskin/velloran_global.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace velloran {

class VELLORAN_EXPORT ISupperClass {
public:
    virtual ~ISupperClass() = default;
    // lReturn: what the window's own handler answered; the sink may change it.
    virtual void After(bool& lReturn, QObject* hwnd, QEvent* uMsg) = 0;
    // Setting bHandled swallows the event: neither the window's own handler
    // nor After runs. Pointing uMsg at another event makes the window's own
    // handler and After see that one instead (it must outlive the call).
    virtual void Before(bool& bHandled, QObject* hwnd, QEvent*& uMsg) = 0;
};

class VELLORAN_EXPORT SupperClass : public QObject {
    Q_OBJECT

public:
    // The event type that stands for the window's end.
    static QEvent::Type WindowDestroyed();

    explicit SupperClass(QObject* parent = nullptr);
    ~SupperClass() override;

    // The subclassed window; null when idle or once the window has ended.
    QObject* hwnd() const { return window_.data(); }
    // True from Subclass to Unsubclass, also after the window has ended.
    bool isSubclassed() const { return subclassed_; }

    bool AllBeforeMsgs() const { return allBefore_; }
    void setAllBeforeMsgs(bool value) { allBefore_ = value; }
    bool AllAfterMsgs() const { return allAfter_; }
    void setAllAfterMsgs(bool value) { allAfter_ = value; }

    const QVariant& Tag() const { return tag_; }
    void setTag(const QVariant& value) { tag_ = value; }

    // Adds each number not yet listed; true only when every one was new.
    bool AddBeforeMsgs(const QList<int>& uMsgs);
    bool RemoveBeforeMsg(int uMsg);
    bool HasBeforeMsgs(int uMsg) const { return before_.contains(uMsg); }
    bool AddAfterMsgs(const QList<int>& uMsgs);
    bool RemoveAfterMsg(int uMsg);
    bool HasAfterMsgs(int uMsg) const { return after_.contains(uMsg); }
    const QList<int>& beforeMsgs() const { return before_; }
    const QList<int>& afterMsgs() const { return after_; }

    // Starts watching; false (and nothing changed) when already subclassed
    // or given no window.
    bool Subclass(QObject* window, ISupperClass* sink);
    // Stops; false when idle. The window goes on working untouched.
    bool Unsubclass();
    // Sends an event straight to the window's own handler, past the sink;
    // false when not subclassed.
    bool CallOrigWndProc(QEvent* uMsg);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool addMsg(QList<int>& list, int uMsg);
    static bool removeMsg(QList<int>& list, int uMsg);
    bool beforeQualifies(int type) const;
    bool afterQualifies(int type) const;
    void windowDestroyed();

    QPointer<QObject> window_;
    ISupperClass* sink_ = nullptr;
    bool subclassed_ = false;
    bool allBefore_ = false;
    bool allAfter_ = false;
    QList<int> before_;
    QList<int> after_;
    QVariant tag_;
    QMetaObject::Connection destroyedConnection_;
};

class VELLORAN_EXPORT ISupperHook {
public:
    virtual ~ISupperHook() = default;
    virtual void After(QObject* receiver, QEvent* event) = 0;
    // Setting bHandled swallows the event before any window sees it.
    virtual void Before(bool& bHandled, QObject* receiver, QEvent* event) = 0;
};

// A hook on every event of the GUI thread (an application event filter).
// Only the call-window-procedure kind is served.
class VELLORAN_EXPORT SupperHook : public QObject {
    Q_OBJECT

public:
    static constexpr int WH_CALLWNDPROC = 4;

    explicit SupperHook(QObject* parent = nullptr);
    ~SupperHook() override;

    int HookType() const { return hookType_; }
    bool isHooked() const { return hooked_; }
    const QVariant& Tag() const { return tag_; }
    void setTag(const QVariant& value) { tag_ = value; }

    // False when already hooked, when the kind is not served or when there
    // is no application object.
    bool Hook(int hookType, ISupperHook* sink);
    // False when not hooked.
    bool Unhook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ISupperHook* sink_ = nullptr;
    int hookType_ = 0;
    bool hooked_ = false;
    QVariant tag_;
};

} // namespace velloran
