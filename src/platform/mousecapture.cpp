/*
 * Holds the mouse grab of one widget and drops it as soon as input belongs elsewhere. capture
 * checks mayCapture, grabs, then installs an application-wide event filter; release removes the
 * filter before letting the grab go. The filter and the focusWindowChanged connection both call
 * release: on focus leaving the window, the window or an ancestor being blocked, deactivated,
 * hidden or disabled, or another modal or popup window appearing. watching_ keeps the filter
 * installed at most once.
 */
#include "platform/mousecapture.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace strevant::platform {

MouseCapture::MouseCapture(QWidget& widget, QObject* parent) : QObject(parent), widget_(widget)
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &MouseCapture::onFocusWindowChanged);
}

MouseCapture::~MouseCapture()
{
    release();
}

bool MouseCapture::held() const
{
    return QWidget::mouseGrabber() == &widget_;
}

bool MouseCapture::mayCapture() const
{
    if (!widget_.isVisible() || !widget_.isEnabled() || !widget_.isActiveWindow()) {
        return false;
    }
    if (QApplication::activePopupWidget() != nullptr) {
        return false;
    }
    const QWidget* modal = QApplication::activeModalWidget();
    return modal == nullptr || modal == widget_.window();
}

bool MouseCapture::capture()
{
    if (held()) {
        return true;
    }
    if (!mayCapture()) {
        return false;
    }
    widget_.grabMouse();
    watch(true);
    // held() is asked again rather than assuming grabMouse took effect.
    return held();
}

void MouseCapture::release()
{
    watch(false);
    if (held()) {
        widget_.releaseMouse();
    }
}

void MouseCapture::watch(bool on)
{
    if (on != watching_) {
        watching_ = on;
        if (on) {
            qApp->installEventFilter(this);
        } else {
            qApp->removeEventFilter(this);
        }
    }
}

void MouseCapture::onFocusWindowChanged(QWindow* focus)
{
    // Focus moving to another window, or to none (null), ends the capture.
    if (held() && focus != widget_.window()->windowHandle()) {
        release();
    }
}

bool MouseCapture::holdsWidget(const QObject* object) const
{
    const auto* w = qobject_cast<const QWidget*>(object);
    // An ancestor counts because hiding or disabling it hides or disables the widget too.
    return w != nullptr && (w == &widget_ || w->isAncestorOf(&widget_));
}

bool MouseCapture::eventFilter(QObject* watched, QEvent* event)
{
    if (!held()) {
        // Another widget took the capture.
        watch(false);
        return false;
    }
    bool lost = false;
    switch (event->type()) {
    case QEvent::WindowBlocked:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        lost = holdsWidget(watched);
        break;
    case QEvent::EnabledChange:
        lost = holdsWidget(watched) && !widget_.isEnabled();
        break;
    // A modal or popup window other than the widget's own ends the capture, so that window gets
    // its own clicks.
    case QEvent::Show: {
        const auto* w = qobject_cast<const QWidget*>(watched);
        lost = w != nullptr && w->isWindow() && w != widget_.window() &&
               (w->isModal() || w->windowType() == Qt::Popup);
        break;
    }
    default:
        break;
    }
    if (lost) {
        release();
    }
    // Events are never consumed; the filter only watches.
    return false;
}

} // namespace strevant::platform
