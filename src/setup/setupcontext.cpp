/*
 * Runs the set-up windows through the context's optional hooks: runModal uses showModal when it is
 * set and the dialog's own exec otherwise, and now uses clock when it is set and the local time
 * otherwise. Each show function builds its window on the stack with owner as parent, so the window
 * is destroyed when the call returns.
 */
#include "setup/setupcontext.h"

#include "core/language.h"
#include "core/modulesub.h"
#include "setup/frmguide.h"
#include "setup/frmmaterial.h"
#include "setup/frmstabdard.h"

#include <QDialog>
#include <QFileInfo>

namespace strevant::setup {

void SetupContext::runModal(QDialog& dialog) const
{
    if (showModal) {
        showModal(dialog);
    } else {
        dialog.exec();
    }
}

QDateTime SetupContext::now() const
{
    return clock ? clock() : QDateTime::currentDateTime();
}

QString SetupContext::loadStr(const QString& section, const QString& key) const
{
    return sub.loadStr(section, key);
}

bool SetupContext::languageFileExists() const
{
    // An empty path is refused first, so the file check never runs on it.
    return !language.LangFilePath.isEmpty() && QFileInfo(language.LangFilePath).isFile();
}

void showStabdard(SetupContext& context)
{
    frmStabdard window(context, context.owner);
    context.runModal(window);
}

void showMaterial(SetupContext& context)
{
    frmMaterial window(context, context.owner);
    context.runModal(window);
}

void showGuide(SetupContext& context)
{
    frmGuide window(context, context.owner);
    context.runModal(window);
}

} // namespace strevant::setup
