#pragma once

// The menu table of the main window: every entry with its stable object
// name, its container, built-in caption, shortcut, language key and initial
// state. The menu skin finds the entries by these names.

#include <QKeySequence>
#include <QString>

#include <vector>

namespace strevant::mainwindow {

enum MenuFlag : unsigned {
    TopLevel = 1u << 0,  // a menu of the menu bar
    SubMenu = 1u << 1,   // a sub-menu inside a menu
    Separator = 1u << 2, // a "-" entry
    Checkable = 1u << 3, // carries a check mark that the handlers set
    Checked = 1u << 4,   // check mark set at start
    Hidden = 1u << 5,    // invisible at start
    Disabled = 1u << 6,  // disabled at start
};

struct MenuEntry {
    QString name;    // object name, array items as "menuToolW(2)"
    QString parent;  // object name of its menu; empty for the menu bar's menus
    QString caption; // built-in caption
    QKeySequence shortcut;
    QString section; // language section of its caption; empty: not translated
    QString key;
    unsigned flags = 0;
};

// In menu order.
const std::vector<MenuEntry>& mainMenuTable();

// "menuToolW" and 2 give "menuToolW(2)".
inline QString arrayName(const QString& name, int index)
{
    return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

} // namespace strevant::mainwindow
