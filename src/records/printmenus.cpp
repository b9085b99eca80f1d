/*
 * Sets the File menu's print and export entries through a port. The action-based port finds each
 * QAction by name and throws 340 when none is found. PrintMenus runs each setting in its own
 * ErrorScope attempt, so one failing entry does not stop the later ones.
 */
#include "records/printmenus.h"

#include "platform/deferrederror.h"
#include "platform/vberrors.h"

#include <QAction>

namespace strevant::records {

namespace {

// "Control array element doesn't exist".
constexpr int MenuEntryMissing = 340;

} // namespace

QAction& ActionPrintMenus::action(const QString& name) const
{
    // Having no lookup function counts as a missing entry, so it throws as well.
    QAction* found = entry_ ? entry_(name) : nullptr;
    if (found == nullptr) {
        throw platform::VbException(MenuEntryMissing);
    }
    return *found;
}

void ActionPrintMenus::setMenuVisible(const QString& name, bool visible)
{
    action(name).setVisible(visible);
}

void ActionPrintMenus::setPrintSelEnabled(qint16 index, bool enabled)
{
    action(QStringLiteral("menuFilePrintSel(%1)").arg(index)).setEnabled(enabled);
}

void PrintMenus::PrinterEnable(bool ShowMenus)
{
    platform::ErrorScope err(prompts_, QStringLiteral("PrinterEnable"));
    for (const char* name : Group) {
        err.attempt([&] { menus_.setMenuVisible(QString::fromLatin1(name), ShowMenus); });
    }
}

void PrintMenus::EnPrintf(bool OneTest)
{
    platform::ErrorScope err(prompts_, QStringLiteral("EnPrintf"));
    err.attempt([&] { menus_.setPrintSelEnabled(0, OneTest); });
    err.attempt([&] { menus_.setPrintSelEnabled(1, !OneTest); });
    err.attempt([&] { menus_.setPrintSelEnabled(2, !OneTest); });
}

} // namespace strevant::records
