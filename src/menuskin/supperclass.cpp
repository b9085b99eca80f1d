#include "menuskin/supperclass.h"

#include <QCoreApplication>

namespace velloran {

QEvent::Type SupperClass::WindowDestroyed()
{
    // Registered on the first call only; the function-local static gives every caller the same
    // type number.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

SupperClass::SupperClass(QObject* parent) : QObject(parent) {}

SupperClass::~SupperClass()
{
    // Removes the filter and the destroyed connection, so the window no longer calls into this
    // object once it is gone.
    Unsubclass();
}

bool SupperClass::addMsg(QList<int>& list, int uMsg)
{
    // Duplicates are refused and reported with false.
    if (list.contains(uMsg)) {
        return false;
    }
    list.append(uMsg);
    return true;
}

bool SupperClass::removeMsg(QList<int>& list, int uMsg)
{
    return list.removeOne(uMsg);
}

bool SupperClass::AddBeforeMsgs(const QList<int>& uMsgs)
{
    bool allNew = true;
    for (int m : uMsgs) {
        // addMsg is called before the &&, so every number is still added after a duplicate was
        // met.
        allNew = addMsg(before_, m) && allNew;
    }
    return allNew;
}

bool SupperClass::RemoveBeforeMsg(int uMsg)
{
    return removeMsg(before_, uMsg);
}

bool SupperClass::AddAfterMsgs(const QList<int>& uMsgs)
{
    bool allNew = true;
    for (int m : uMsgs) {
        allNew = addMsg(after_, m) && allNew;
    }
    return allNew;
}

bool SupperClass::RemoveAfterMsg(int uMsg)
{
    return removeMsg(after_, uMsg);
}

bool SupperClass::beforeQualifies(int type) const
{
    return allBefore_ || before_.contains(type);
}

bool SupperClass::afterQualifies(int type) const
{
    return allAfter_ || after_.contains(type);
}

bool SupperClass::Subclass(QObject* window, ISupperClass* sink)
{
    // A second Subclass while active is refused; call Unsubclass first to move to another window.
    if (subclassed_ || !window) {
        return false;
    }
    window_ = window;
    sink_ = sink;
    subclassed_ = true;
    window->installEventFilter(this);
    destroyedConnection_ =
        connect(window, &QObject::destroyed, this, &SupperClass::windowDestroyed);
    return true;
}

bool SupperClass::Unsubclass()
{
    if (!subclassed_) {
        return false;
    }
    sink_ = nullptr;
    disconnect(destroyedConnection_);
    // window_ is a QPointer; once the window has ended it is null and there is no filter left to
    // remove.
    if (window_) {
        window_->removeEventFilter(this);
    }
    window_ = nullptr;
    subclassed_ = false;
    return true;
}

bool SupperClass::CallOrigWndProc(QEvent* uMsg)
{
    if (!window_ || !uMsg) {
        return false;
    }
    // Calls event() directly, past every event filter including this one, so the sink hears
    // nothing of it.
    return window_->event(uMsg);
}

bool SupperClass::eventFilter(QObject* watched, QEvent* event)
{
    // Events of any other object this filter reaches pass through unchanged.
    if (!subclassed_ || watched != window_.data()) {
        return false;
    }
    QObject* window = watched;
    const int type = event->type();
    bool handled = false;
    QEvent* message = event;
    if (sink_ && beforeQualifies(type)) {
        sink_->Before(handled, window, message);
        // A sink that sets the pointer to null falls back to the original event.
        if (!message) {
            message = event;
        }
    }
    if (handled) {
        return true;
    }
    if (message == event && !afterQualifies(type)) {
        return false; // the window's own handling follows as usual
    }
    // The window may end or be unsubclassed inside event(). The QPointer and the checks that
    // follow keep After away from a dead or released window.
    QPointer<QObject> alive(window);
    bool result = window->event(message);
    // afterQualifies tests the type of the event delivered, which differs from the original when
    // Before replaced it.
    if (alive && subclassed_ && window_.data() == window && sink_
        && afterQualifies(message->type())) {
        sink_->After(result, window, message);
    }
    // True stops Qt from delivering the event a second time, since event() has already run.
    return true;
}

void SupperClass::windowDestroyed()
{
    QObject* window = sender();
    if (!subclassed_) {
        return;
    }
    // A stack event of the registered type stands for the end. Before may swap in another event,
    // but After always gets this one.
    QEvent ending(WindowDestroyed());
    QEvent* message = &ending;
    bool handled = false;
    if (sink_ && beforeQualifies(ending.type())) {
        sink_->Before(handled, window, message);
    }
    // subclassed_ is checked again because Before may have called Unsubclass.
    if (!handled && subclassed_ && sink_ && afterQualifies(ending.type())) {
        bool result = false;
        sink_->After(result, window, &ending);
    }
    // subclassed_ stays true, so isSubclassed keeps answering true until Unsubclass.
    window_ = nullptr;
}

// ---------------------------------------------------------------------------

SupperHook::SupperHook(QObject* parent) : QObject(parent) {}

SupperHook::~SupperHook()
{
    Unhook();
}

bool SupperHook::Hook(int hookType, ISupperHook* sink)
{
    if (hooked_ || hookType != WH_CALLWNDPROC || !QCoreApplication::instance()) {
        return false;
    }
    hookType_ = hookType;
    sink_ = sink;
    // An application event filter sees the events of every object in the application's thread.
    QCoreApplication::instance()->installEventFilter(this);
    hooked_ = true;
    return true;
}

bool SupperHook::Unhook()
{
    if (!hooked_) {
        return false;
    }
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    sink_ = nullptr;
    hooked_ = false;
    return true;
}

bool SupperHook::eventFilter(QObject* watched, QEvent* event)
{
    if (!hooked_ || !sink_) {
        return false;
    }
    bool handled = false;
    // Before gets the original event; unlike SupperClass there is no replacement.
    sink_->Before(handled, watched, event);
    if (handled) {
        return true;
    }
    // Checked again because Before may have called Unhook, which clears sink_.
    if (sink_) {
        sink_->After(watched, event);
    }
    // False lets the event go on to its receiver, so After runs before the receiver handles the
    // event, not after it.
    return false;
}

} // namespace velloran
