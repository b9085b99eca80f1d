#pragma once

#include <QObject>

class QEvent;
class QWidget;
class QWindow;

namespace strevant::platform {

// The mouse capture of one widget: while it holds it, every mouse event of
// the program goes to the widget (QWidget::grabMouse). The capture ends as
// soon as another window takes the input: a modal window or a popup shown,
// the widget's window blocked, deactivated or hidden, the widget hidden or
// disabled. It is not taken while any of that holds, so a window opened over
// the widget always gets its own clicks.
class MouseCapture : public QObject {
public:
    explicit MouseCapture(QWidget& widget, QObject* parent = nullptr);
    ~MouseCapture() override;
    MouseCapture(const MouseCapture&) = delete;
    MouseCapture& operator=(const MouseCapture&) = delete;

    // Whether the widget may take the capture now: shown and enabled, its
    // window the active one, no modal window over it and no popup open.
    bool mayCapture() const;
    // Takes the capture when the widget may; true when it holds it.
    bool capture();
    void release();
    bool held() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(bool on);
    void onFocusWindowChanged(QWindow* focus);
    // True for the widget and the widgets that hold it.
    bool holdsWidget(const QObject* object) const;

    QWidget& widget_;
    bool watching_ = false;
};

} // namespace strevant::platform
