#pragma once

#include "mainwindow/maincommands.h"

#include <QString>
#include <QtGlobal>

namespace strevant::core {
class ModuleSub;
} // namespace strevant::core

namespace strevant::device {
struct RunState;
struct SampleStore;
}

namespace strevant::platform {
class ProgramFolder;
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::mainwindow {

// The public members of the main window that other windows read and write.
struct FrmMainMembers {
    qint16 QovActivereport = 0;    // print mode of the simple report
    qint16 QovFileNumer = 0;       // stored tests opened from the history
    qint16 QovListViewCounter = 0; // result rows per test
};

// The main window's menu commands that open another window, start another
// program or run one service. Each handler reports a failure that reaches
// it under its own name in the usual "System Error Info" box; the gates
// refuse silently.
class MenuCommands {
public:
    MenuCommands(const core::ModuleSub& sub, const platform::ProgramFolder& folder,
                 const platform::SettingsStore& settings, platform::Prompts& prompts,
                 const device::SampleStore& store, const device::RunState& run,
                 const FrmMainMembers& members, const FrmMainCommands& commands);

    // The export gate: at least 10 samples and stored tests opened.
    bool exportAllowed() const;

    // The gate of every command that opens a modal window from the main
    // window: while a run is active it shows "Main"/"Ctr93" and answers
    // true, and nothing opens (a modal window would hold the run's Stop).
    bool refusedWhileRunning();

    void menuFileGrude_Click(); // the wizard, from the menu, F8 or the strip

    void menuFileOutMax_Click();
    void menuFileOut_Click();
    // File › 打印 › 专用报表 and File › 导出专用报表..., behind the export gate.
    void menuFileCustomer_Click();
    void menuFileOutCustom_Click();
    void menuSysStant_Click(); // the user-type gate is the set-up command's
    void menuSysPar_Click();
    void menuSysOld_Click();
    void menuSysAlarm_Click();
    void menuToolcal_Click();
    void menuToolMoto_Click();
    void menuToolData_Click();
    void menuToolFrum_Click(); // the editor, then the result list refilled
    void writeHard_Click();
    void ReadHard_Click();
    void Hareware_Click();

    // The programs the Tools menu starts, from the settings store: section
    // "Tools", keys "Calculator" (a desktop calculator unless set) and
    // "DriverInstaller" (none unless set). A bare name is looked for in the
    // program folder first, then on the search path; the program is started
    // on its own, without arguments and without a shell, and not waited for.
    // None set, or one that cannot be started, is reported as a missing file.
    static QString toolsSection() { return QStringLiteral("Tools"); }
    static QString calculatorKey() { return QStringLiteral("Calculator"); }
    static QString driverInstallerKey() { return QStringLiteral("DriverInstaller"); }
    static QString defaultCalculator() { return QStringLiteral("gnome-calculator"); }
    QString calculatorProgram() const;
    QString driverInstallerProgram() const;
    static QString databaseFile() { return QStringLiteral("DataBase.dat"); }

private:
    void startProgram(const QString& procedure, const QString& program);
    template <class F>
    void run(const char* procedure, F&& body);

    const core::ModuleSub& sub_;
    const platform::ProgramFolder& folder_;
    const platform::SettingsStore& settings_;
    platform::Prompts& prompts_;
    const device::SampleStore& store_;
    const device::RunState& run_;
    const FrmMainMembers& members_;
    const FrmMainCommands& cmds_;
};

} // namespace strevant::mainwindow
