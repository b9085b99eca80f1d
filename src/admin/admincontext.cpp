/*
 * Gives AdminContext its fallbacks: when showModal or quit is set it is called, otherwise the
 * dialog's own exec runs or the process exits with success.
 */
#include "admin/admincontext.h"

#include "admin/adminwidgets.h"
#include "core/language.h"
#include "core/modulesub.h"

#include <QDialog>

#include <cstdlib>

namespace strevant::admin {

void AdminContext::runModal(QDialog& dialog) const
{
    if (showModal) {
        showModal(dialog);
    } else {
        dialog.exec();
    }
}

void AdminContext::endProgram() const
{
    if (quit) {
        quit();
    } else {
        std::exit(EXIT_SUCCESS);
    }
}

QString AdminContext::loadStr(const QString& section, const QString& key) const
{
    return sub.loadStr(section, key);
}

bool AdminContext::hasLanguageFile() const
{
    // A null language gives false without touching the disk.
    return language != nullptr && languageFileExists(language->LangFilePath);
}

} // namespace strevant::admin
