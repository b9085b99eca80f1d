#pragma once

#include "core/appstate.h"

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace strevant::platform {
class ProgramFolder;
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {
struct LanguageState;
class DbConnection;
class ModuData;
class ModuleSub;
} // namespace strevant::core

namespace strevant::admin {

// Shows a window modally and returns once it has closed. The program runs the
// dialog's own event loop; tests drive the window instead.
using ModalShow = std::function<void(QDialog&)>;

// What the user windows need: the database, the journal, the language texts,
// the prompt layer, the settings store and the logged-in user.
struct AdminContext {
    core::DbConnection& db;
    core::ModuData& journal; // InOperateRec; it must journal for `user`
    const core::ModuleSub& sub;
    platform::Prompts& prompts;
    const platform::SettingsStore& settings;
    core::UserSession& user;
    // Ends the program at once, without returning to the caller's start-up;
    // empty: the process exits with code 0.
    std::function<void()> quit;
    ModalShow showModal;      // empty: QDialog::exec
    QWidget* owner = nullptr; // windows are centred on it
    // The settings windows: the current language file decides whether they
    // are translated; ParamInfo.ini lies in the program folder.
    const core::LanguageState* language = nullptr;
    const platform::ProgramFolder* folder = nullptr;

    void runModal(QDialog& dialog) const;
    void endProgram() const;
    QString loadStr(const QString& section, const QString& key) const;
    // True when the current language file exists.
    bool hasLanguageFile() const;
};

} // namespace strevant::admin
