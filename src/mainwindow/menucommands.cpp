/*
 * Menu handlers of the main window that either forward to a command object held in FrmMainCommands
 * (later, setup, alarm, data) or start an outside program. Most handlers first call
 * refusedWhileRunning, which reads run_.TestRunning; menuSysOld_Click, menuSysAlarm_Click,
 * menuToolcal_Click, menuToolMoto_Click and menuToolData_Click skip that gate. Each forwarding
 * body runs inside an ErrorScope named after its handler, so a failure is reported by prompts_
 * under that name. Every command pointer is checked before use, so a handler whose slot is null
 * does nothing. All collaborators are held by reference and must outlive this object.
 */
#include "mainwindow/menucommands.h"

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "platform/deferrederror.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"
#include "setup/setupcommands.h"

#include <QFileInfo>

namespace strevant::mainwindow {

// Only references are stored, so every argument, including the members and commands structs, must
// stay alive as long as this object.
MenuCommands::MenuCommands(const core::ModuleSub& sub, const platform::ProgramFolder& folder,
                           const platform::SettingsStore& settings, platform::Prompts& prompts,
                           const device::SampleStore& store, const device::RunState& run,
                           const FrmMainMembers& members, const FrmMainCommands& commands)
    : sub_(sub), folder_(folder), settings_(settings), prompts_(prompts), store_(store), run_(run),
      members_(members), cmds_(commands)
{
}

QString MenuCommands::calculatorProgram() const
{
    // The value is trimmed, so a setting of only spaces becomes empty and startProgram reports it
    // as a missing file.
    return settings_.read(toolsSection(), calculatorKey(), defaultCalculator()).trimmed();
}

QString MenuCommands::driverInstallerProgram() const
{
    // The default passed here is an empty string, which startProgram turns into a FileNotFound
    // error.
    return settings_.read(toolsSection(), driverInstallerKey(), QString()).trimmed();
}

template <class F>
void MenuCommands::run(const char* procedure, F&& body)
{
    // The procedure name given here is the one under which prompts_ reports a failure thrown from
    // body.
    platform::ErrorScope err(prompts_, QString::fromLatin1(procedure));
    err.attempt(body);
}

bool MenuCommands::refusedWhileRunning()
{
    // With no run active the gate lets the command through with no prompt at all.
    if (!run_.TestRunning) {
        return false;
    }
    prompts_.message(sub_.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr93")), platform::MsgIcon::Information,
                     sub_.loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo")));
    return true;
}

bool MenuCommands::exportAllowed() const
{
    // Both conditions must hold: 12 samples with QovFileNumer 0 is refused, and so are 9 samples
    // with stored tests opened.
    return store_.SampleCount >= 10 && members_.QovFileNumer != 0;
}

void MenuCommands::menuFileOutMax_Click()
{
    if (refusedWhileRunning()) {
        return;
    }
    run("menuFileOutMax_Click", [&] {
        // The export gate is checked inside the error scope, after the running gate, and a null
        // later slot makes the command a no-op.
        if (exportAllowed() && cmds_.later) {
            cmds_.later->QovExcelmenuFileOut_file();
        }
    });
}

void MenuCommands::menuFileOut_Click()
{
    if (refusedWhileRunning()) {
        return;
    }
    run("menuFileOut_Click", [&] {
        if (exportAllowed() && cmds_.later) {
            cmds_.later->exportCurrentTest();
        }
    });
}

void MenuCommands::menuFileCustomer_Click()
{
    if (refusedWhileRunning()) {
        return;
    }
    run("menuFileCustomer_Click", [&] {
        if (exportAllowed() && cmds_.later) {
            cmds_.later->menuFileCustomer_Click();
        }
    });
}

void MenuCommands::menuFileOutCustom_Click()
{
    if (refusedWhileRunning()) {
        return;
    }
    run("menuFileOutCustom_Click", [&] {
        if (exportAllowed() && cmds_.later) {
            cmds_.later->menuFileOutCustom_Click();
        }
    });
}

void MenuCommands::menuSysStant_Click()
{
    if (refusedWhileRunning()) {
        return;
    }
    run("menuSysStant_Click", [&] {
        if (cmds_.setup) {
            cmds_.setup->menuSysStant_Click();
        }
    });
}

void MenuCommands::menuSysPar_Click()
{
    if (refusedWhileRunning()) {
        return;
    }
    run("menuSysPar_Click", [&] {
        if (cmds_.setup) {
            cmds_.setup->menuSysPar_Click();
        }
    });
}

void MenuCommands::menuFileGrude_Click()
{
    if (refusedWhileRunning()) {
        return;
    }
    run("menuFileGrude_Click", [&] {
        if (cmds_.setup) {
            cmds_.setup->menuFileGrude_Click();
        }
    });
}

void MenuCommands::menuSysOld_Click()
{
    // No running gate here, so opening stored tests is forwarded to later's menuFileOpen_Click
    // even while a run is active.
    run("menuSysOld_Click", [&] {
        if (cmds_.later) {
            cmds_.later->menuFileOpen_Click();
        }
    });
}

void MenuCommands::menuSysAlarm_Click()
{
    run("menuSysAlarm_Click", [&] {
        if (cmds_.alarm) {
            cmds_.alarm->openFromMenu();
        }
    });
}

// Both an empty program name and a start that prompts_ reports as failed raise FileNotFound, so
// the user sees one kind of message either way.
void MenuCommands::startProgram(const QString& procedure, const QString& program)
{
    platform::ErrorScope err(prompts_, procedure);
    err.attempt([&] {
        if (program.isEmpty()) {
            throw platform::VbException(platform::vberr::FileNotFound);
        }
        // A bare name: the program folder first, then the system's search
        // path.
        QString target = program;
        // Example: "calc" with a file of that name in the program folder starts
        // folder_.path("calc"); with no such file, "calc" is passed on unchanged. An absolute path
        // is used as given.
        if (!QFileInfo(program).isAbsolute()) {
            const QString local = folder_.path(program);
            if (QFileInfo(local).isFile()) {
                target = local;
            }
        }
        // The program gets an empty argument list; a false return is what marks the start as
        // failed.
        if (!prompts_.startProgram(target, {})) {
            throw platform::VbException(platform::vberr::FileNotFound);
        }
    });
}

void MenuCommands::menuToolcal_Click()
{
    startProgram(QStringLiteral("menuToolcal_Click"), calculatorProgram());
}

void MenuCommands::menuToolMoto_Click()
{
    startProgram(QStringLiteral("menuToolMoto_Click"), driverInstallerProgram());
}

void MenuCommands::menuToolData_Click()
{
    run("menuToolData_Click", [&] {
        if (!cmds_.data) {
            return;
        }
        // CompactJetDatabase receives the bare name DataBase.dat; success shows the Ctr106
        // message, while failure goes to the alarm with 4 as its second argument instead of a
        // message box.
        if (cmds_.data->CompactJetDatabase(databaseFile())) {
            prompts_.message(sub_.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr106")),
                             platform::MsgIcon::Information,
                             sub_.loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo")));
        } else if (cmds_.alarm) {
            // Recorded when AlarmAutoSave is on, the centre shown when
            // AlarmAutoShow is on; nothing on the screen otherwise.
            cmds_.alarm->raiseAlarm(sub_.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr107")), 4);
        }
    });
}

void MenuCommands::menuToolFrum_Click()
{
    if (refusedWhileRunning()) {
        return;
    }
    run("menuToolFrum_Click", [&] {
        if (cmds_.later) {
            cmds_.later->menuToolFrum_Click();
            cmds_.later->AddResuletStr();
        }
    });
}

void MenuCommands::writeHard_Click()
{
    // The three device-parameter commands below share the running gate but not the export gate.
    if (refusedWhileRunning()) {
        return;
    }
    run("writeHard_Click", [&] {
        if (cmds_.later) {
            cmds_.later->writeHard_file();
        }
    });
}

void MenuCommands::ReadHard_Click()
{
    if (refusedWhileRunning()) {
        return;
    }
    run("ReadHard_Click", [&] {
        if (cmds_.later) {
            cmds_.later->ReadHard_file();
        }
    });
}

void MenuCommands::Hareware_Click()
{
    if (refusedWhileRunning()) {
        return;
    }
    run("Hareware_Click", [&] {
        if (cmds_.later) {
            cmds_.later->Hareware_file();
        }
    });
}

} // namespace strevant::mainwindow
