#pragma once

// Menus addressed by 32-bit handles, as the classic menu functions address
// them, for clients that build, change and show menus through a control.
// The table is process-wide; a handle is never given out twice. Windows are
// addressed by their window id (QWidget::winId()).

#include "menuskin/velloran_global.h"
#include "platform/controlhost.h"

#include <QPoint>
#include <QString>
#include <QtGlobal>

class QAction;
class QMenu;
class QWidget;

namespace velloran::menuapi {

// A new menu owned by the table; 0 when none could be made. A bar menu
// becomes a window's menu bar through SetMenu.
VELLORAN_EXPORT quint32 CreateMenu();
VELLORAN_EXPORT quint32 CreatePopupMenu();
// The handle of a menu made elsewhere (registered on first use); 0 for none.
VELLORAN_EXPORT quint32 handleOf(QMenu* menu);
// The menu of a handle; nullptr when the handle is unknown or destroyed.
VELLORAN_EXPORT QMenu* menuOf(quint32 handle);
// Non-zero when the handle named a menu; the menu is deleted when the table
// made it.
VELLORAN_EXPORT qint32 DestroyMenu(quint32 handle);

// The window of a window id, or nullptr.
VELLORAN_EXPORT QWidget* windowOf(quint32 hwnd);
// The window's menu bar shows the menu's items (0 empties the bar); false
// when the window is no main window or the menu is unknown.
VELLORAN_EXPORT bool SetMenu(quint32 hwnd, quint32 menu);
VELLORAN_EXPORT bool DrawMenuBar(quint32 hwnd);

inline constexpr quint32 MF_BYCOMMAND = 0;
inline constexpr quint32 MF_GRAYED = 1;
inline constexpr quint32 MF_BYPOSITION = 0x400;
// The item's previous state (0 enabled, 1 greyed), -1 when there is no such
// item. By command the submenus are searched too.
VELLORAN_EXPORT qint32 EnableMenuItem(quint32 menu, qint32 positionOrId, quint32 flags);

struct InsertItem {
    QString caption;
    qint32 id = 0;
    quint32 subMenu = 0;
    bool separator = false;
    bool disabled = false;
    bool checked = false; // ignored when disabled
};
// Inserts before the item whose command identifier is id (submenus
// searched), else at the end of the menu. 0 for an unknown menu or submenu.
VELLORAN_EXPORT qint32 InsertMenuItem(quint32 menu, const InsertItem& item);

// Shows the menu at a screen point (bottom-aligned: its bottom edge there)
// and sends the chosen item's command to the owner window. 1 when the menu
// was shown, 0 for an unknown handle.
VELLORAN_EXPORT qint32 TrackPopupMenu(quint32 menu, QPoint screenPos, bool bottomAlign, QWidget* owner);

// The container's PopupMenu of a site: the site's own, else the menu executed
// at the container's client point (bottom-aligned with flags 32).
VELLORAN_EXPORT void ContainerPopupMenu(const strevant::platform::ControlSite& site, QWidget* container,
                                        QMenu* menu, QPoint clientPos, int flags);

// Whether the pointer (HostProbe) lies on the widget inside its own
// top-level window, that window being the one under the pointer.
VELLORAN_EXPORT bool cursorOverWidget(const QWidget* widget);

// The action of a command identifier inside a menu and its submenus.
VELLORAN_EXPORT QAction* findCommand(QMenu* menu, qint32 id);

} // namespace velloran::menuapi
