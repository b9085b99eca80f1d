/*
 * Calls a window's callback when it becomes active in the program's sense, by watching its
 * activation events and the application's focus window. current_ keeps the last non-null focus
 * window, so at a WindowActivate it still names the window that had the focus before. The callback
 * runs on the first activation, and after that only when that earlier window is known, is not this
 * window and is not a prompt.
 */
#include "platform/activation.h"

#include "platform/qtprompts.h"

#include <QEvent>
#include <QApplication>
#include <QWidget>

namespace strevant::platform {

namespace {
bool isPrompt(const QWindow* w)
{
    if (w == nullptr) {
        return false;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == w) {
            // A window counts as a prompt only when its top-level widget carries the property
            // QtPrompts names, read as a bool.
            return top->property(QtPrompts::promptProperty()).toBool();
        }
    }
    return false;
}
} // namespace

ActivationWatcher::ActivationWatcher(QWidget* window, std::function<void()> onActivate)
    : QObject(window), window_(window), onActivate_(std::move(onActivate)),
      current_(QGuiApplication::focusWindow())
{
    window_->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            &ActivationWatcher::onFocusWindowChanged);
}

ActivationWatcher::~ActivationWatcher() = default;

bool ActivationWatcher::isOurs(QWindow* w) const
{
    return w != nullptr && w == window_->windowHandle();
}

void ActivationWatcher::onFocusWindowChanged(QWindow* focus)
{
    // A null focus, seen when the application as a whole loses the focus, is ignored: current_
    // keeps the program's last window, so coming back from elsewhere finds this window and does
    // not fire.
    if (focus != nullptr) {
        current_ = focus;
    }
}

bool ActivationWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::WindowActivate) {
        // The window is activated before the application reports the new
        // focus window, so current_ still names the window that had the focus.
        const bool first = !activatedOnce_;
        activatedOnce_ = true;
        QWindow* before = current_.data();
        if (first || (before != nullptr && !isOurs(before) && !isPrompt(before))) {
            onActivate_();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace strevant::platform
