#pragma once

// Pieces shared by the main window's source files.

#include "mainwindow/frmmain.h"
#include "platform/deferrederror.h"
#include "platform/screenunits.h"

#include <QAction>
#include <QMenu>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <map>

namespace strevant::mainwindow {

// The menu entries by object name.
struct FrmMain::Menus {
    std::map<QString, QAction*> actions;
    std::map<QString, QMenu*> menus;
};

// A control's text colour.
inline void setFore(QWidget* w, platform::OleColor colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, platform::toQColor(colour));
    pal.setColor(QPalette::Text, platform::toQColor(colour));
    w->setPalette(pal);
}

template <class F>
void FrmMain::forward(const char* procedure, F&& body)
{
    platform::ErrorScope err(b_.prompts, QString::fromLatin1(procedure));
    err.attempt(body);
}

} // namespace strevant::mainwindow
