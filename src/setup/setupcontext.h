#pragma once

#include "core/appstate.h"
#include "core/mainwindowport.h"
#include "setup/setuptables.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

class QDialog;
class QWidget;

namespace strevant::platform {
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {
class DbConnection;
class ModuleSub;
struct LanguageState;
} // namespace strevant::core

namespace strevant::setup {

// The wizard's exit code for Cancel (BatchState::QovguideExit).
inline constexpr qint16 GuideCancelled = 55;

// The labels of the main window that the test set-up reads or sets besides
// labMaterNo and labGB, which ReadStuffInfo sets through MainWindowPort.
class SetupWindowPort {
public:
    virtual ~SetupWindowPort() = default;

    virtual QString standardCaption() const = 0;                 // labGB's caption
    virtual void setTestNameCaption(const QString& text) = 0;    // labinfo
    virtual void setCounterCaption(const QString& text) = 0;     // Label7 (qovform1counter)
};

// Keeps what the core services and the test set-up set on the main window,
// with the built-in captions; for tests and until the main window exists.
class SetupWindowStandIn : public core::MainWindowStandIn, public SetupWindowPort {
public:
    SetupWindowStandIn() { labGB = QStringLiteral("Test GB"); }

    QString standardCaption() const override { return labGB; }
    void setTestNameCaption(const QString& text) override { labinfo = text; }
    void setCounterCaption(const QString& text) override { Label7 = text; }

    QString labinfo = QStringLiteral("Test Name");
    QString Label7 = QStringLiteral("0");
};

// Shows a window modally and returns once it has closed. The program runs the
// dialog's own event loop; tests drive the window instead.
using ModalShow = std::function<void(QDialog&)>;

// What the set-up windows need, shared by the commands and the windows they
// open (each window opens the other on the wizard path).
struct SetupContext {
    core::DbConnection& db;
    const core::ModuleSub& sub;
    platform::Prompts& prompts;
    const platform::SettingsStore& settings;
    const core::LanguageState& language;
    core::SpecimenState& specimen;
    core::BatchState& batch;
    SetupWindowPort& mainWindow;
    ModalShow showModal;               // empty: QDialog::exec
    std::function<QDateTime()> clock;  // empty: the local time
    QWidget* owner = nullptr;          // windows are centred on it

    void runModal(QDialog& dialog) const;
    QDateTime now() const;
    QString loadStr(const QString& section, const QString& key) const;
    // True when a file exists at LangFilePath.
    bool languageFileExists() const;
};

// Each call builds a fresh window, shows it modally and destroys it.
void showStabdard(SetupContext& context);
void showMaterial(SetupContext& context);
void showGuide(SetupContext& context);

} // namespace strevant::setup
