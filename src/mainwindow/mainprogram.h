#pragma once

// The program's composition: the shared state objects, the services that work
// on them and the main window, and the main window's life around them:
// start-up (language choice, load sequence, caption pass, activation), the
// supervision timer's tick, shut-down and the language switch.

#include "core/appstate.h"
#include "core/language.h"
#include "core/power.h"
#include "device/devicestate.h"
#include "mainwindow/maincommands.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"
#include "records/recordsport.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QDialog;
class QLockFile;

namespace strevant::platform {
class CommPort;
class ErrorScope;
class Prompts;
} // namespace strevant::platform

namespace strevant::core {
struct RunParams;
class AlarmCentre;
class DbConnection;
class Lookups;
class ModuData;
class ModuleSub;
class OutInfoHolder;
class frmAlarm;
} // namespace strevant::core

namespace strevant::device {
class ControllerLink;
class DataFramePath;
class DeviceSettingsFile;
class DisplacementSensor;
class LinkLoss;
class LinkStart;
class ParamBlock;
class PortSearch;
class ProgressView;
class Receiver;
class RunControl;
class RunSupervisor;
class Zeroing;
} // namespace strevant::device

namespace strevant::admin {
struct AdminContext;
}

namespace strevant::controller {
class E2romSenders;
class ParameterImport;
class ParameterSheetCommands;
} // namespace strevant::controller

namespace strevant::setup {
class SetupCommands;
struct SetupContext;
} // namespace strevant::setup

namespace strevant::results {
class CurveResults;
class ResultCommands;
class ResultList;
class ResultStorage;
} // namespace strevant::results

namespace strevant::records {
class CommPortReceive;
class Reopening;
class SaveTest;
class StoredTestDeletion;
class frmHistory;
} // namespace strevant::records

namespace strevant::platform {
class PreviewPresenter;
class ReportPresenter;
} // namespace strevant::platform

namespace strevant::reports {
class PrintCommands;
class SelPrint;
class SelPrintDialog;
class SelPrintWindow;
} // namespace strevant::reports

namespace strevant::specialreport {
struct ReportGrid;
class ReportModule;
class SpecialReportCommand;
class VaskoInstance;
} // namespace strevant::specialreport

namespace strevant::reports {
class SpecialPrintLink;
}

namespace strevant::excel {
class CurrentTestExport;
class ExportFrame;
class GridWorkbookExport;
class MousePointer;
class PeakDataExport;
} // namespace strevant::excel

namespace strevant::mainwindow {

class AdminCommands;
class FrmMain;
class FrmMainChart;
class HistorySlot;
class ReportPresenterSlot;
class ResultFileCommands;
class ResultStorageLink;

// Run flags that shut-down reads besides RunState: the speed field's number
// and whether the shown samples are saved. The run control and the test files
// write them.
struct RunFlags {
    float TypedSpeed = 0;   // the number in txtSpeed
    bool DataSaved = false; // the shown samples are saved
};

// The main window's run commands, carried out by the run control.
class RunCommands : public RunControl {
public:
    explicit RunCommands(device::RunControl& control) : control_(control) {}

    void startTest() override;
    void stopTest() override;
    void cmdStop_Click() override;
    void cmdRise_Click() override;
    void cmdFall_Click() override;
    void txtSpeed_Change(const QString& text) override;
    qint16 MotionState() const override;

private:
    device::RunControl& control_;
};

// The zero and sensor commands: the zero commands' own, and the load channel
// of the program.
class ZeroCommands : public ZeroControl {
public:
    ZeroCommands(device::Zeroing& zeroing, std::function<void(qint16)> menuSysPort)
        : zeroing_(zeroing), menuSysPort_(std::move(menuSysPort))
    {
    }

    void loadcellZero_Click() override;
    void menuTestZero_Click() override;
    void menuSysPort_Click(qint16 Index) override { menuSysPort_(Index); }
    void sysEncoderLvdt_Click(qint16 Index) override;

private:
    device::Zeroing& zeroing_;
    std::function<void(qint16)> menuSysPort_;
};

// The program. One instance lives for the whole run; main() makes it, calls
// start() and runs the event loop when start() says so.
class MainProgram {
public:
    struct Options {
        // The program folder; empty root: ProgramFolder::fromEnvironment().
        QString folder;
        // The settings store's file; empty: the current user's.
        QString settingsFile;
        // The single-instance lock; empty: defaultLockPath().
        QString lockFile;
        // Ends the program with an exit code. It is called at most once and
        // may return; the program then stops its work on its own (see
        // ended()). Empty: QCoreApplication::exit.
        std::function<void(int code)> quit;
        // Shows a modal window (the log-in, the set-up windows, the report
        // preview) and returns once it has closed. Empty: the dialog's own
        // event loop.
        std::function<void(QDialog&)> showModal;
        // The plain waits of shut-down and of the controller link. Empty:
        // the thread sleeps.
        std::function<void(int ms)> sleep;
        // The clock of the status strip. Empty: the local time.
        std::function<QDateTime()> clock;
        // The keep-awake service. Empty: the desktop's screen saver service.
        std::unique_ptr<core::IdleInhibitor> inhibitor;
    };

    // The lock of the program's single instance: a file in the user's
    // runtime folder, or in the temporary folder when there is none.
    static QString defaultLockPath();

    static constexpr int KeepAwakeTicks = 20;
    static constexpr int TimerIntervalMs = 100;

    MainProgram(platform::Prompts& prompts, Options options);
    ~MainProgram();
    MainProgram(const MainProgram&) = delete;
    MainProgram& operator=(const MainProgram&) = delete;

    // Start-up in its order: the language choice, the load sequence, the
    // caption pass when the language file exists, then the window shown
    // maximised (its activation runs Form_Activate). False when the program
    // ended during start-up (a second instance, the log-in not passed): the
    // window is not shown.
    bool start();

    // True once the program has been ended (quit was called); exitCode() is
    // the code it was ended with.
    bool ended() const { return ended_; }
    int exitCode() const { return exitCode_; }

    // --- The main window's procedures ----------------------------------------

    // The language choice (first part of Form_Initialize): LangIndex from
    // "SysConfig"/"Language", LangFilePath from it. True when the language
    // file exists.
    bool languageChoice();
    // The caption pass (rest of Form_Initialize).
    void captionPass();
    // Language choice, then the caption pass when the file exists.
    void Form_Initialize();
    // The load sequence. False when the program ended in it.
    bool Form_Load();
    void Form_Activate();
    void tmrTime_Timer();
    // True to keep the window (Cancel).
    bool Form_QueryUnload();
    void Form_Unload();
    void menuFileClose_Click();
    void menuLangu_Click(qint16 Index);
    void menuSysPort_Click(qint16 Index);

    // Closes the main window as its close box does: the exit question, then,
    // unless it was cancelled, the shut-down and the end of the program. True
    // when the window closed.
    bool unloadMainWindow();

    // --- What the program is made of ------------------------------------------

    const platform::ProgramFolder& folder() const { return folder_; }
    const platform::SettingsStore& settings() const { return settings_; }
    platform::Prompts& prompts() const { return prompts_; }
    core::LanguageState& language() { return language_; }
    core::ModuleSub& sub() { return *sub_; }
    core::UserSession& user() { return user_; }
    core::UnitState& units() { return units_; }
    core::AlarmState& alarmState() { return alarmState_; }
    core::SpecimenState& specimen() { return specimen_; }
    core::BatchState& batch() { return batch_; }
    device::SampleStore& samples() { return store_; }
    device::LinkState& link() { return link_; }
    device::LoadCellState& loadCell() { return loadCell_; }
    device::RunState& run() { return run_; }
    device::ParamBlockState& paramState() { return paramState_; }
    device::DeviceSettings& deviceSettings() { return deviceSettings_; }
    RunFlags& runFlags() { return runFlags_; }
    records::TestFileState& testFiles() { return testFiles_; }
    // The special report's table, its one report object and its command.
    specialreport::ReportGrid& reportGrid() { return *reportGrid_; }
    specialreport::VaskoInstance& vasko() { return *vasko_; }
    specialreport::SpecialReportCommand& specialReport() { return *special_; }
    reports::SpecialPrintLink& specialPrintLink() { return *specialLink_; }

    core::DbConnection& db() { return *db_; }
    core::ModuData& moduData() { return *modu_; }
    core::AlarmCentre& alarms() { return *alarms_; }
    platform::CommPort& port() { return *port_; }
    device::ControllerLink& controller() { return *controller_; }
    // The parameter editor's EEPROM and memory requests: its single instance,
    // used with or without the editor window.
    controller::E2romSenders& e2romSenders() { return *e2romSenders_; }
    // The parameter import from write.xlsx (System "硬件参数（写）", which
    // stays disabled).
    controller::ParameterImport& parameterImport() { return *parameterImport_; }
    device::ParamBlock& paramBlock() { return *paramBlock_; }
    device::PortSearch& portSearch() { return *portSearch_; }
    device::LinkStart& linkStart() { return *linkStart_; }
    core::OutInfoHolder& outInfo() { return *outInfo_; }
    FrmMain& window() { return *window_; }
    RunControl& runControl() { return *runCommands_; }
    ZeroControl& zeroControl() { return *zeroControl_; }
    device::RunControl& runDevice() { return *runControl_; }
    device::Zeroing& zeroing() { return *zeroing_; }
    results::CurveResults& curveResults() { return *curve_; }
    results::ResultList& resultList() { return *resultList_; }
    results::ResultCommands& resultCommands() { return *resultCommands_; }
    records::SaveTest& saveTest() { return *saveTest_; }
    records::Reopening& reopening() { return *reopening_; }
    // The history window the reopening shows: frmHistory unless another one
    // is put in.
    HistorySlot& historySlot() { return *historySlot_; }
    AdminCommands& adminCommands() { return *adminCommands_; }
    records::frmHistory& history() { return *history_; }
    // The print selection frmSelPrint, the report showing and the print
    // commands.
    reports::SelPrint& selPrint() { return *selPrint_; }
    reports::PrintCommands& printCommands() { return *print_; }
    // The frame every workbook export runs in.
    excel::ExportFrame& exportFrame() { return *exportFrame_; }
    // Where the print selection window and the reports are shown; tests put
    // their own in before the commands run.
    void setSelPrintWindow(reports::SelPrintWindow* window);
    void setReportPresenter(platform::ReportPresenter* presenter);

    qint16 ExitConfirmed() const { return ExitConfirmed_; }
    qint16 KeepAwakeTicksCount() const { return KeepAwakeTicks_; }
    bool holdsInstanceLock() const;

private:
    void build();
    // The result evaluation, the test files and the later parts' commands
    // that go to them.
    void buildResultsAndRecords();
    void wire();
    void endProgram(int code);
    void sleep(int ms) const;
    QDateTime now() const;
    bool claimInstance();
    // ConnectDB with its alarm, then the modal log-in. False when the program
    // ended.
    bool openDatabaseAndLogIn(platform::ErrorScope& err);
    bool showLogIn();
    void setLanguageChecked(int index, bool checked);
    void setImageFolder();
    // Shown by the close box and by the File menu's close command.
    bool onQueryUnload();
    void onUnload();

    platform::Prompts& prompts_;
    Options options_;
    platform::ProgramFolder folder_;
    platform::SettingsStore settings_;

    // Shared state.
    core::LanguageState language_;
    core::UserSession user_;
    core::UnitState units_;
    core::AlarmState alarmState_;
    core::SpecimenState specimen_;
    core::BatchState batch_;
    device::SampleStore store_;
    device::LinkState link_;
    device::LoadCellState loadCell_;
    device::RunState run_;
    device::ParamBlockState paramState_;
    device::DeviceSettings deviceSettings_;
    RunFlags runFlags_;
    records::TestFileState testFiles_;

    // Services, in the order they are made (destroyed the other way).
    std::unique_ptr<core::ModuleSub> sub_;
    std::unique_ptr<core::DbConnection> db_;
    std::unique_ptr<core::ModuData> modu_;
    std::unique_ptr<platform::CommPort> port_;
    std::unique_ptr<FrmMain> window_;
    std::unique_ptr<core::AlarmCentre> alarms_;
    std::unique_ptr<core::frmAlarm> alarmWindow_;
    std::unique_ptr<core::Lookups> lookups_;
    std::unique_ptr<core::Power> power_;
    std::unique_ptr<device::ControllerLink> controller_;
    std::unique_ptr<controller::E2romSenders> e2romSenders_;
    std::unique_ptr<device::DisplacementSensor> sensor_;
    std::unique_ptr<device::DeviceSettingsFile> deviceFile_;
    std::unique_ptr<core::OutInfoHolder> outInfo_;
    std::unique_ptr<device::ProgressView> progress_;
    std::unique_ptr<device::ParamBlock> paramBlock_;
    std::unique_ptr<device::RunSupervisor> supervisor_;
    std::unique_ptr<device::DataFramePath> frames_;
    std::unique_ptr<device::Receiver> receiver_;
    std::unique_ptr<device::PortSearch> portSearch_;
    std::unique_ptr<device::LinkStart> linkStart_;
    std::unique_ptr<core::RunParams> runParams_;
    std::unique_ptr<setup::SetupContext> setupContext_;
    std::unique_ptr<setup::SetupCommands> setupCommands_;
    std::unique_ptr<admin::AdminContext> adminContext_;
    std::unique_ptr<AdminCommands> adminCommands_;
    std::unique_ptr<device::Zeroing> zeroing_;
    std::unique_ptr<device::RunControl> runControl_;
    std::unique_ptr<device::LinkLoss> linkLoss_;
    std::unique_ptr<RunCommands> runCommands_;
    std::unique_ptr<ZeroCommands> zeroControl_;
    std::unique_ptr<results::CurveResults> curve_;
    std::unique_ptr<results::ResultList> resultList_;
    std::unique_ptr<results::ResultCommands> resultCommands_;
    std::unique_ptr<results::ResultStorage> resultStorage_;
    std::unique_ptr<ResultStorageLink> resultStorageLink_;
    std::unique_ptr<records::SaveTest> saveTest_;
    std::unique_ptr<records::CommPortReceive> historyReceive_;
    std::unique_ptr<records::StoredTestDeletion> deletion_;
    std::unique_ptr<records::frmHistory> history_;
    std::unique_ptr<HistorySlot> historySlot_;
    std::unique_ptr<records::Reopening> reopening_;
    std::unique_ptr<reports::SelPrint> selPrint_;
    std::unique_ptr<reports::SelPrintDialog> selPrintDialog_;
    std::unique_ptr<platform::PreviewPresenter> previewPresenter_;
    std::unique_ptr<ReportPresenterSlot> presenterSlot_;
    std::unique_ptr<FrmMainChart> printChart_;
    std::unique_ptr<reports::PrintCommands> print_;
    std::unique_ptr<specialreport::ReportGrid> reportGrid_;
    std::unique_ptr<specialreport::VaskoInstance> vasko_;
    std::unique_ptr<records::SpecialReportFields> vaskoFields_;
    std::unique_ptr<specialreport::ReportModule> reportModule_;
    std::unique_ptr<reports::SpecialPrintLink> specialLink_;
    std::unique_ptr<specialreport::SpecialReportCommand> special_;
    std::unique_ptr<excel::MousePointer> exportPointer_;
    std::unique_ptr<excel::ExportFrame> exportFrame_;
    std::unique_ptr<excel::GridWorkbookExport> gridWorkbook_;
    std::unique_ptr<controller::ParameterSheetCommands> parameterSheets_;
    std::unique_ptr<excel::CurrentTestExport> currentTest_;
    std::unique_ptr<excel::PeakDataExport> peakData_;
    std::unique_ptr<controller::ParameterImport> parameterImport_;
    std::unique_ptr<LaterCommands> later_;
    std::unique_ptr<QLockFile> instanceLock_;

    // Window-level state of start-up and shut-down.
    qint16 ExitConfirmed_ = 0;
    bool activatedOnce_ = false;
    qint16 rememberedHNum_ = 0; // never changed
    qint16 rememberedVNum_ = 0; // never changed
    qint16 KeepAwakeTicks_ = 0;
    bool timerErrorShown_ = false; // the timer's error box is open
    bool unloaded_ = false; // Form_Unload has run
    bool ended_ = false;
    int exitCode_ = 0;
};

} // namespace strevant::mainwindow
