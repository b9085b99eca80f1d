#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

class QWidget;

namespace strevant::platform {

// Tells a window when it is activated in the program's sense: when it is
// shown for the first time, and when it becomes active again after another of
// the program's own windows (a modal form, say) had been active. It does not
// fire when a message or input box of the Prompts layer closes, nor when the
// program comes back from another application.
//
// Closing a window does not delete it: forms keep their public members after
// they close, and callers read them once the modal call returns.
class ActivationWatcher : public QObject {
public:
    ActivationWatcher(QWidget* window, std::function<void()> onActivate);
    ~ActivationWatcher() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFocusWindowChanged(QWindow* focus);
    bool isOurs(QWindow* w) const;

    QWidget* window_;
    std::function<void()> onActivate_;
    QPointer<QWindow> current_;
    bool activatedOnce_ = false;
};

} // namespace strevant::platform
