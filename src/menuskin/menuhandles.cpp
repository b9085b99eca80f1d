/*
 * Keeps a process-wide table from 32-bit handles to menus and implements the classic menu calls
 * over it. CreateMenu and CreatePopupMenu add parentless menus that the table owns, while handleOf
 * registers a menu made elsewhere as unowned, so DestroyMenu then drops the entry without deleting
 * the menu. Entries hold QPointer, so a menu deleted by someone else reads back as nullptr through
 * menuOf while its handle stays in the table. Windows are found by window id, and items are found
 * by OrvaneMenu::commandId, checking each menu's own items before its submenus.
 */
#include "menuskin/menuhandles.h"

#include "menuskin/orvanemenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace velloran::menuapi {

namespace {

// One table slot. owned decides whether DestroyMenu deletes the menu; bar records whether
// CreateMenu or CreatePopupMenu made it.
struct Entry {
    QPointer<QMenu> menu;
    bool owned = false;
    bool bar = false;
};

struct Table {
    QHash<quint32, Entry> entries;
    // Handles are given out in increasing order from this value and erased entries are never
    // reused, so a destroyed handle stays unknown to menuOf.
    quint32 next = 0x00010001u;

    quint32 add(QMenu* menu, bool owned, bool bar)
    {
        const quint32 h = next++;
        entries.insert(h, Entry{menu, owned, bar});
        return h;
    }
};

Table& table()
{
    // A function-local static, so the table is built on first use and shared by every caller in
    // the process.
    static Table t;
    return t;
}

quint32 make(bool bar)
{
    // Made without a parent, so the table entry is its only owner until DestroyMenu deletes it.
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    return table().add(menu, true, bar);
}

} // namespace

quint32 CreateMenu()
{
    return make(true);
}

quint32 CreatePopupMenu()
{
    return make(false);
}

// Linear scan by pointer: a menu already in the table keeps its handle, however it was registered;
// an unknown menu is added as unowned, so the table never deletes it.
quint32 handleOf(QMenu* menu)
{
    if (!menu) {
        return 0;
    }
    for (auto it = table().entries.cbegin(); it != table().entries.cend(); ++it) {
        if (it->menu == menu) {
            return it.key();
        }
    }
    return table().add(menu, false, false);
}

QMenu* menuOf(quint32 handle)
{
    const auto it = table().entries.constFind(handle);
    // The QPointer gives nullptr when the menu was deleted elsewhere, even though the handle is
    // still in the table.
    return it == table().entries.cend() ? nullptr : it->menu.data();
}

qint32 DestroyMenu(quint32 handle)
{
    const auto it = table().entries.find(handle);
    // A handle whose menu was deleted elsewhere returns 0, and its entry stays in the table.
    if (it == table().entries.end() || !it->menu) {
        return 0;
    }
    // Copied before erase so the pointer and the owned flag can still be read afterwards.
    const Entry e = *it;
    table().entries.erase(it);
    if (e.owned) {
        delete e.menu.data();
    }
    return 1;
}

QWidget* windowOf(quint32 hwnd)
{
    // Window id 0 is taken as no window without asking QWidget::find.
    return hwnd ? QWidget::find(static_cast<WId>(hwnd)) : nullptr;
}

bool SetMenu(quint32 hwnd, quint32 menu)
{
    auto* window = qobject_cast<QMainWindow*>(windowOf(hwnd));
    QMenu* source = menuOf(menu);
    // Handle 0 is allowed and just empties the bar; a non-zero unknown handle fails before the bar
    // is touched.
    if (!window || (menu != 0 && !source)) {
        return false;
    }
    QMenuBar* bar = window->menuBar();
    bar->clear();
    if (source) {
        // The source menu's QAction objects are added to the bar, not copied, so later changes to
        // those actions also show in the bar.
        bar->addActions(source->actions());
    }
    return true;
}

bool DrawMenuBar(quint32 hwnd)
{
    auto* window = qobject_cast<QMainWindow*>(windowOf(hwnd));
    if (!window || !window->menuWidget()) {
        return false;
    }
    window->menuWidget()->update();
    return true;
}

QAction* findCommand(QMenu* menu, qint32 id)
{
    if (!menu) {
        return nullptr;
    }
    const auto actions = menu->actions();
    // The first loop checks this menu's own items and the second checks each submenu in order, so
    // a match at this level wins over a deeper one; separators never match.
    for (QAction* a : actions) {
        if (!a->isSeparator() && OrvaneMenu::commandId(a) == id) {
            return a;
        }
    }
    for (QAction* a : actions) {
        if (QAction* found = findCommand(a->menu(), id)) {
            return found;
        }
    }
    return nullptr;
}

qint32 EnableMenuItem(quint32 menu, qint32 positionOrId, quint32 flags)
{
    QMenu* m = menuOf(menu);
    if (!m) {
        return -1;
    }
    QAction* action = nullptr;
    if (flags & MF_BYPOSITION) {
        const auto actions = m->actions();
        if (positionOrId >= 0 && positionOrId < actions.size()) {
            action = actions.at(positionOrId);
        }
    } else {
        action = findCommand(m, positionOrId);
    }
    if (!action) {
        return -1;
    }
    // Read before the change so the caller gets the old state: 0 enabled, 1 greyed.
    const qint32 previous = action->isEnabled() ? 0 : 1;
    action->setEnabled(!(flags & MF_GRAYED));
    return previous;
}

qint32 InsertMenuItem(quint32 menu, const InsertItem& item)
{
    QMenu* m = menuOf(menu);
    QMenu* sub = item.subMenu ? menuOf(item.subMenu) : nullptr;
    if (!m || (item.subMenu && !sub)) {
        return 0;
    }
    // The item with id may sit in a submenu. Its owning QMenu is found among the action's
    // associated objects so the insert goes into that menu. With no match, before is nullptr and
    // insertAction appends to m.
    QAction* before = findCommand(m, item.id);
    QWidget* holder = m;
    if (before) {
        const auto widgets = before->associatedObjects();
        for (QObject* o : widgets) {
            if (auto* w = qobject_cast<QMenu*>(o); w && w->actions().contains(before)) {
                holder = w;
                break;
            }
        }
    }
    // Parented to the menu that receives it, so that menu owns the new action.
    auto* action = new QAction(item.caption, holder);
    action->setProperty(CommandIdProperty, item.id);
    action->setSeparator(item.separator);
    if (sub) {
        action->setMenu(sub);
    }
    if (item.disabled) {
        action->setEnabled(false);
    } else if (item.checked) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    holder->insertAction(before, action);
    return 1;
}

qint32 TrackPopupMenu(quint32 menu, QPoint screenPos, bool bottomAlign, QWidget* owner)
{
    // Guarded pointers, because exec runs a nested event loop during which the menu or the owner
    // can be deleted.
    QPointer<QMenu> m = menuOf(menu);
    QPointer<QWidget> to = owner;
    if (!m) {
        return 0;
    }
    if (bottomAlign) {
        // Moves the point up by the menu's preferred height so the bottom edge lands on it: y 500
        // with a 120-pixel menu opens at 380.
        screenPos.ry() -= m->sizeHint().height();
    }
    QAction* chosen = m->exec(screenPos);
    // A command is sent only when an item was chosen and the owner still exists; the result is 1
    // either way.
    if (chosen && to) {
        strevant::platform::CommandEvent command(OrvaneMenu::commandId(chosen));
        QCoreApplication::sendEvent(to, &command);
    }
    return 1;
}

bool cursorOverWidget(const QWidget* widget)
{
    const QPoint pos = strevant::platform::HostProbe::cursorPos();
    QObject* top = strevant::platform::HostProbe::windowAt(pos);
    const QWidget* w = widget->window();
    // The window under the pointer can be reported as the QWidget or as its QWindow, so both are
    // accepted.
    if (!top || (top != w && top != static_cast<QObject*>(w->windowHandle()))) {
        return false;
    }
    return widget->rect().contains(widget->mapFromGlobal(pos));
}

void ContainerPopupMenu(const strevant::platform::ControlSite& site, QWidget* container, QMenu* menu,
                        QPoint clientPos, int flags)
{
    // A site handler takes over completely, even when menu or container is null.
    if (site.popupMenu) {
        site.popupMenu(menu, clientPos, flags);
        return;
    }
    if (!menu || !container) {
        return;
    }
    QPoint screen = container->mapToGlobal(clientPos);
    // The same bottom alignment as TrackPopupMenu, but no command event is sent for the chosen
    // item here.
    if (flags & 32) {
        screen.ry() -= menu->sizeHint().height();
    }
    menu->exec(screen);
}

} // namespace velloran::menuapi
