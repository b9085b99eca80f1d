/*
 * Composes and runs the program around the main window. The constructor builds every service in
 * dependency order (build, then buildResultsAndRecords), binding each by reference to state
 * members held here and to the window. wire then hands the window its command objects and hooks,
 * so window events call back into MainProgram. start chooses the language, runs Form_Load
 * (single-instance lock, settings, database and log-in, port) and the caption pass, then shows the
 * window maximised. The timer handler drives the link start, keep-awake, draw ticks and automatic
 * return; closing runs Form_QueryUnload and Form_Unload and ends through endProgram, which acts
 * only once.
 */
#include "mainwindow/mainprogram.h"

#include "admin/admincontext.h"
#include "admin/frmlogin.h"
#include "controller/e2romsenders.h"
#include "controller/parameterimport.h"
#include "controller/parametersheets.h"
#include "core/alarm.h"
#include "core/dbconnection.h"
#include "core/frmalarm.h"
#include "core/frmoutinfo.h"
#include "core/lookups.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "core/power.h"
#include "core/xppbar.h"
#include "device/dataframe.h"
#include "device/devicesettings.h"
#include "device/frames.h"
#include "device/linkloss.h"
#include "device/paramblock.h"
#include "device/portsearch.h"
#include "device/receiver.h"
#include "device/runcontrol.h"
#include "device/runsupervisor.h"
#include "device/zeroing.h"
#include "excel/currenttest.h"
#include "excel/exportframe.h"
#include "excel/gridworkbook.h"
#include "excel/peakdata.h"
#include "mainwindow/admincommands.h"
#include "mainwindow/chart/chartstate.h"
#include "mainwindow/chart/chartsurface.h"
#include "mainwindow/chart/livechart.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/resultfilecommands.h"
#include "platform/commport.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/reportpreview.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "records/deletion.h"
#include "records/frmhistory.h"
#include "records/readdata.h"
#include "records/savetest.h"
#include "reports/easyprint.h"
#include "reports/frmselprint.h"
#include "reports/previewcaptions.h"
#include "reports/selprint.h"
#include "reports/specialprint.h"
#include "specialreport/reportgrid.h"
#include "specialreport/reportmodule.h"
#include "specialreport/specialcommand.h"
#include "specialreport/vasko.h"
#include "results/curveresults.h"
#include "results/frmcalculate.h"
#include "results/resultlist.h"
#include "results/resultstorage.h"
#include "setup/runparams.h"
#include "setup/setupcommands.h"
#include "setup/setupcontext.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace strevant::mainwindow {

namespace vb = platform::vb;
using platform::ErrorScope;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// Settings section that holds the language, the units, the decimals and the stored zero values
// read below.
const QString SysConfig = QStringLiteral("SysConfig");

// The classic "control array element doesn't exist".
constexpr int MenuItemMissing = 340;

// The progress window of the parameter read over the program's frmOutInfo.
class OutInfoProgress : public device::ProgressView {
public:
    // Keeps the holder, not the window: the window is fetched through holder_.get() on each call
    // because close() unloads it.
    explicit OutInfoProgress(core::OutInfoHolder& holder) : holder_(holder) {}

    void show(const QString& info) override
    {
        core::frmOutInfo& window = holder_.get();
        window.labinfo().setText(info);
        if (!window.isVisible()) {
            window.show();
        }
        // Painted at once: the workbook exports work without returning to
        // the event loop.
        window.repaint();
    }
    void update(int value, const QString& text) override
    {
        core::frmOutInfo& window = holder_.get();
        // Values and text are always set, but the window is repainted only when it is already
        // visible, so an update before show() does not bring it up.
        window.prbarinfo().putValue(value);
        window.labprogress().setCaption(text);
        if (window.isVisible()) {
            window.repaint();
        }
    }
    void close() override { holder_.unload(); }

private:
    core::OutInfoHolder& holder_;
};

} // namespace

// ---------------------------------------------------------------------------
// The run and zero commands

void RunCommands::startTest()
{
    // RunCommands and ZeroCommands only forward each call unchanged to RunControl and Zeroing,
    // giving the window a narrow command interface over them.
    control_.startTest();
}

void RunCommands::stopTest()
{
    control_.stopTest();
}

void RunCommands::cmdStop_Click()
{
    control_.cmdStop_Click();
}

void RunCommands::cmdRise_Click()
{
    control_.cmdRise_Click();
}

void RunCommands::cmdFall_Click()
{
    control_.cmdFall_Click();
}

void RunCommands::txtSpeed_Change(const QString& text)
{
    control_.txtSpeed_Change(text);
}

qint16 RunCommands::MotionState() const
{
    return control_.MotionState();
}

void ZeroCommands::loadcellZero_Click()
{
    zeroing_.loadcellZero_Click();
}

void ZeroCommands::menuTestZero_Click()
{
    zeroing_.menuTestZero_Click();
}

void ZeroCommands::sysEncoderLvdt_Click(qint16 Index)
{
    zeroing_.sysEncoderLvdt_Click(Index);
}

// ---------------------------------------------------------------------------
// Composition

QString MainProgram::defaultLockPath()
{
    // RuntimeLocation can be empty or missing on some platforms; the temp folder is used then.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::tempPath();
    }
    // The file name is fixed, so every instance that uses the default path competes for the same
    // lock.
    return QDir(folder).filePath(QStringLiteral("Strevant.lock"));
}

// folder_ and settings_ read options_ after it has been moved in, so they use the member rather
// than the moved-from parameter.
MainProgram::MainProgram(platform::Prompts& prompts, Options options)
    : prompts_(prompts),
      options_(std::move(options)),
      folder_(options_.folder.isEmpty() ? platform::ProgramFolder::fromEnvironment()
                                        : platform::ProgramFolder(options_.folder)),
      settings_(options_.settingsFile.isEmpty() ? platform::SettingsStore::defaultFilePath()
                                                : options_.settingsFile)
{
    // build must come first: wire takes pointers to the objects that build creates.
    build();
    wire();
}

MainProgram::~MainProgram()
{
    // Nothing of the window may reach the services while they go.
    if (window_) {
        // The timer is stopped first so no tick reaches a service being destroyed; the empty hooks
        // and commands cut the window's events off from MainProgram.
        window_->controls().tmrTime->stop();
        window_->setHooks({});
        window_->attach({});
        window_->hide();
    }
    // receiver_ goes first, explicitly, before the members' own destruction in reverse declaration
    // order.
    receiver_.reset();
    if (outInfo_) {
        outInfo_->unload();
    }
}

void MainProgram::build()
{
    // These four come first because nearly every later component takes them by reference.
    sub_ = std::make_unique<core::ModuleSub>(folder_, language_, prompts_);
    db_ = std::make_unique<core::DbConnection>();
    modu_ = std::make_unique<core::ModuData>(*db_, folder_, settings_, prompts_, user_);
    port_ = std::make_unique<platform::CommPort>();

    // The window is created before the services that take it as a port, and it is bound by
    // reference to the state members that those services also use.
    window_ = std::make_unique<FrmMain>(FrmMainBindings{*sub_, folder_, language_, settings_, prompts_, user_,
                                                        units_, alarmState_, specimen_, batch_, store_, run_,
                                                        loadCell_, deviceSettings_});
    FrmMain& w = *window_;

    alarms_ = std::make_unique<core::AlarmCentre>(alarmState_, *sub_, settings_, folder_, w, prompts_);
    alarmWindow_ = std::make_unique<core::frmAlarm>(*alarms_);
    lookups_ = std::make_unique<core::Lookups>(*db_, *sub_, prompts_, specimen_, w);
    // An inhibitor supplied in options_ is moved into Power; without one Power is built with its
    // own default.
    power_ = options_.inhibitor ? std::make_unique<core::Power>(prompts_, std::move(options_.inhibitor))
                                : std::make_unique<core::Power>(prompts_);

    // Every component waits through MainProgram::sleep, so options_.sleep can replace real
    // waiting.
    const auto sleeper = [this](int ms) { sleep(ms); };
    controller_ = std::make_unique<device::ControllerLink>(*port_, *sub_, prompts_, sleeper);
    // Text from the controller link goes straight into the window's debugLabel.
    controller_->setDebugLabelSink([&w](const QString& text) { w.controls().debugLabel->setText(text); });
    e2romSenders_ = std::make_unique<controller::E2romSenders>(*port_, *sub_, prompts_, sleeper);
    sensor_ = std::make_unique<device::DisplacementSensor>(loadCell_, run_, paramState_, deviceSettings_,
                                                           *controller_, settings_, prompts_);
    deviceFile_ = std::make_unique<device::DeviceSettingsFile>(deviceSettings_, *sub_, folder_, prompts_);
    outInfo_ = std::make_unique<core::OutInfoHolder>(prompts_, &w);
    progress_ = std::make_unique<OutInfoProgress>(*outInfo_);
    paramBlock_ = std::make_unique<device::ParamBlock>(paramState_, link_, loadCell_, run_, units_, *controller_,
                                                       *port_, *sub_, prompts_, *progress_, w, *sensor_, sleeper);
    runParams_ = std::make_unique<core::RunParams>();
    supervisor_ = std::make_unique<device::TestRunSupervisor>(
        device::RunSupervisionBindings{run_, store_, loadCell_, *runParams_, specimen_, *port_, *controller_, *sensor_,
                                       *alarms_, *sub_, settings_, w, w, prompts_},
        device::systemTickCount, sleeper);
    frames_ = std::make_unique<device::DataFramePath>(run_, store_, loadCell_, units_, w.units(), *sub_, settings_, w,
                                                      w, *supervisor_, prompts_);
    // The receiver reads the shared port and gets the data-frame path and the parameter block as
    // its two outputs, plus the return request flag and delay from run_.
    receiver_ = std::make_unique<device::Receiver>(*port_, link_, run_.ReturnRequested, run_.ReturnDelay, *frames_,
                                                   *paramBlock_);
    receiver_->setPictureSink([&w](int picture) { w.setCommPicture(picture); });
    portSearch_ = std::make_unique<device::PortSearch>(*port_, link_, *alarms_, settings_, *sub_, prompts_);
    linkStart_ = std::make_unique<device::LinkStart>(link_, *port_, *paramBlock_);

    setupContext_ = std::make_unique<setup::SetupContext>(setup::SetupContext{
        *db_, *sub_, prompts_, settings_, language_, specimen_, batch_, w, options_.showModal, {}, &w});
    setupCommands_ = std::make_unique<setup::SetupCommands>(*setupContext_, user_, *lookups_, *runParams_,
                                                            w.storedTests().ShowingStoredTests);
    adminContext_ = std::make_unique<admin::AdminContext>(admin::AdminContext{
        *db_, *modu_, *sub_, prompts_, settings_, user_, [this] { endProgram(0); }, options_.showModal, &w, &language_,
        &folder_});
    adminCommands_ = std::make_unique<AdminCommands>(*adminContext_, w, deviceSettings_);
    zeroing_ = std::make_unique<device::Zeroing>(
        device::ZeroingBindings{run_, store_, loadCell_, link_, deviceSettings_, *sensor_, *controller_, w.units(),
                                *alarms_, *sub_, w, w, w, prompts_},
        device::Zeroing::Clock(), device::Zeroing::EventPump(), sleeper);
    runControl_ = std::make_unique<device::RunControl>(
        device::RunControlBindings{run_,       store_,   loadCell_,    link_,   deviceSettings_,
                                   *runParams_, specimen_, batch_,     runFlags_.TypedSpeed,
                                   runFlags_.DataSaved, testFiles_.SaveStampList, *sensor_, *zeroing_,
                                   *controller_, *lookups_, *modu_,   *sub_,   w,
                                   w,          w,        prompts_},
        sleeper);
    linkLoss_ = std::make_unique<device::LinkLoss>(device::LinkLossBindings{
        *port_, link_, run_, *runControl_, *progress_, *alarms_, *sub_, w, prompts_});
    runCommands_ = std::make_unique<RunCommands>(*runControl_);
    // ZeroCommands gets a callback into menuSysPort_Click, so a channel change made through it
    // goes through the same handler as the menu.
    zeroControl_ = std::make_unique<ZeroCommands>(*zeroing_, [this](qint16 index) { menuSysPort_Click(index); });
    // The second half needs the window, alarms_, lookups_, modu_ and the other services made
    // above.
    buildResultsAndRecords();
}

void MainProgram::buildResultsAndRecords()
{
    FrmMain& w = *window_;
    results::ResultListWidget& list = w.resultList();
    // One context shared by the result list, the result commands and the result storage.
    const results::ResultContext context{*db_, *sub_, prompts_, language_, *alarms_};

    curve_ = std::make_unique<results::CurveResults>(store_, specimen_, deviceSettings_, prompts_);
    resultList_ = std::make_unique<results::ResultList>(context, w.units(), list);
    resultCommands_ = std::make_unique<results::ResultCommands>(context, *resultList_, options_.showModal, &w);
    resultStorage_ = std::make_unique<results::ResultStorage>(
        context, results::ResultSources{store_, specimen_, deviceSettings_, batch_, units_, testFiles_.SaveStampList, &w.units()},
        w, list);
    resultStorageLink_ = std::make_unique<ResultStorageLink>(*resultStorage_);

    saveTest_ = std::make_unique<records::SaveTest>(records::SaveBindings{
        folder_, *sub_, prompts_, *alarms_, run_, store_, *curve_, batch_, testFiles_, runFlags_.DataSaved,
        *resultStorageLink_, w, [this] { return now(); }});
    historyReceive_ = std::make_unique<records::CommPortReceive>(*port_);
    deletion_ = std::make_unique<records::StoredTestDeletion>(
        records::DeletionBindings{*db_, *modu_, *sub_, prompts_, settings_, folder_, *historyReceive_});
    history_ = std::make_unique<records::frmHistory>(records::HistoryBindings{
        *db_, *sub_, language_, prompts_, *lookups_, testFiles_, specimen_, batch_, w, *deletion_, *outInfo_,
        options_.showModal, &w});
    historySlot_ = std::make_unique<HistorySlot>();
    // Reopening reaches the history window only through this slot.
    historySlot_->use(history_.get());
    reportGrid_ = std::make_unique<specialreport::ReportGrid>();
    vasko_ = std::make_unique<specialreport::VaskoInstance>(specialreport::VaskoContext{*sub_, settings_, prompts_});
    vaskoFields_ = std::make_unique<VaskoFields>(*vasko_);
    reportModule_ = std::make_unique<specialreport::ReportModule>(*reportGrid_, *vasko_, *sub_, prompts_);
    reopening_ = std::make_unique<records::Reopening>(records::ReopenBindings{
        folder_, *sub_, prompts_, *alarms_, *db_, *lookups_, w.units(), units_, specimen_, run_, store_,
        w.storedTests(), testFiles_, *vaskoFields_, runFlags_.DataSaved, w.members().QovFileNumer,
        w.members().QovListViewCounter, *historySlot_, w});

    selPrint_ = std::make_unique<reports::SelPrint>(reports::SelPrintBindings{
        *sub_, settings_, prompts_, language_, specimen_, testFiles_, *db_,
        [&w] { return w.controls().labMaterNo->text(); }, {}});
    selPrintDialog_ = std::make_unique<reports::SelPrintDialog>();
    // The built-in dialog is the default window; setSelPrintWindow can swap it later.
    selPrint_->setWindow(selPrintDialog_.get());
    // When the result list asks for a print selection, it passes its view to selPrint_ as the
    // input list.
    resultList_->setPrintSelection([this](results::ResultListView& view) { selPrint_->setLstViewInput(&view); });
    // The preview in the language current when it is shown.
    platform::PreviewPresenter::Runner showPreview;
    // Without options_.showModal the runner stays empty and is passed to the presenter as such.
    if (options_.showModal) {
        showPreview = [this](platform::ReportPreview& preview) { options_.showModal(preview); };
    }
    previewPresenter_ = std::make_unique<platform::PreviewPresenter>(
        prompts_, [this] { return reports::previewTexts(*sub_); }, std::move(showPreview));
    presenterSlot_ = std::make_unique<ReportPresenterSlot>(*previewPresenter_);
    printChart_ = std::make_unique<FrmMainChart>(w);
    FrmMainMembers& m = w.members();
    print_ = std::make_unique<reports::PrintCommands>(reports::PrintBindings{
        reports::ReportContext{*sub_, settings_, prompts_, language_,
                               reports::ReportMarks{m.QovActivereport, m.QovFileNumer, m.QovListViewCounter}},
        store_, *selPrint_, list, *printChart_, *modu_, *presenterSlot_, testFiles_,
        [&w] { return w.testNameCaption(); }, [this] { return units_.ValueFormat; }});

    // The special report's workbook export is set below, with the frame.
    specialLink_ = std::make_unique<reports::SpecialPrintLink>(*selPrint_, *printChart_, std::function<void()>());
    special_ = std::make_unique<specialreport::SpecialReportCommand>(specialreport::SpecialCommandBindings{
        list, *reportModule_, *vasko_, *specialLink_, *modu_, *presenterSlot_, prompts_, m.QovActivereport});

    // The workbook exports: receive over the program's port, the history
    // window's last batch as Title and Subject.
    exportPointer_ = std::make_unique<excel::OverrideCursorPointer>();
    exportFrame_ = std::make_unique<excel::ExportFrame>(excel::FrameBindings{
        prompts_, *sub_, folder_, *alarms_, *historyReceive_, [this] { return port_->PortOpen(); }, link_, run_,
        *progress_, *exportPointer_, [this] { return history_->QovAccessData05; },
        [this] { return history_->QovAccessData03; }});
    // The curve area's left edge in the axis box, and the company name of
    // the print selection, for the exports that save the chart.
    const auto plotLeft = [&w] { return w.controls().PicPaint->x() - w.controls().picGridText->x(); };
    const auto companyName = [this] { return selPrint_->txtName(); };
    gridWorkbook_ = std::make_unique<excel::GridWorkbookExport>(
        *exportFrame_, excel::GridWorkbookBindings{*sub_, *reportModule_, list, store_, m.QovFileNumer,
                                                   runFlags_.DataSaved, *printChart_, plotLeft, companyName});
    // The lambda reads gridWorkbook_ through this at call time, after it has been set on the line
    // above.
    specialLink_->setWorkbook([this] { gridWorkbook_->menuFileOutExcel(); });
    peakData_ = std::make_unique<excel::PeakDataExport>(
        *exportFrame_, excel::PeakDataBindings{list, store_.SampleCount, runFlags_.DataSaved, *sub_, settings_, prompts_});
    parameterSheets_ = std::make_unique<controller::ParameterSheetCommands>(
        *exportFrame_, controller::ParameterSheetSource{paramState_, link_, loadCell_, *runParams_});
    currentTest_ = std::make_unique<excel::CurrentTestExport>(
        *exportFrame_,
        excel::CurrentTestBindings{*sub_, settings_, list, units_, runFlags_.DataSaved, store_, *printChart_,
                                   plotLeft, companyName});
    parameterImport_ = std::make_unique<controller::ParameterImport>(*exportFrame_, *e2romSenders_,
                                                                     [this] { return port_->PortOpen(); });

    // ResultFileCommands gets the commands built above; the admin and export parts are passed as
    // pointers.
    later_ = std::make_unique<ResultFileCommands>(
        ResultFileCommands::Parts{*resultCommands_, *saveTest_, *reopening_, *curve_, *print_, *special_,
                                  adminCommands_.get(), parameterSheets_.get(), currentTest_.get(), peakData_.get(),
                                  parameterImport_.get()});
}

void MainProgram::setSelPrintWindow(reports::SelPrintWindow* window)
{
    // A null window restores the built-in dialog.
    selPrint_->setWindow(window != nullptr ? window : selPrintDialog_.get());
}

void MainProgram::setReportPresenter(platform::ReportPresenter* presenter)
{
    // The slot forwards to the given presenter; the print and special report commands hold the
    // slot, so they use whatever was set last.
    presenterSlot_->use(presenter);
}

void MainProgram::wire()
{
    FrmMain& w = *window_;
    // The window keeps plain pointers to these command objects; the destructor's attach({}) clears
    // them before the objects go.
    FrmMainCommands commands;
    commands.alarm = alarms_.get();
    commands.data = modu_.get();
    commands.setup = setupCommands_.get();
    commands.sensor = sensor_.get();
    commands.run = runCommands_.get();
    commands.zero = zeroControl_.get();
    commands.later = later_.get();
    w.attach(commands);

    WindowHooks hooks;
    hooks.Form_Activate = [this] { Form_Activate(); };
    hooks.Form_QueryUnload = [this] { return onQueryUnload(); };
    hooks.Form_Unload = [this] { onUnload(); };
    hooks.tmrTime_Timer = [this] { tmrTime_Timer(); };
    hooks.menuFileClose_Click = [this] { menuFileClose_Click(); };
    hooks.menuLangu_Click = [this](qint16 index) { menuLangu_Click(index); };
    // A change of units redraws the peak display through the data-frame path.
    hooks.unitsChanged = [this] { frames_->ShowPeak(); };
    w.setHooks(std::move(hooks));
}

void MainProgram::endProgram(int code)
{
    // Only the first call counts: a later call keeps the first exit code and does not quit again.
    if (ended_) {
        return;
    }
    ended_ = true;
    exitCode_ = code;
    // options_.quit, when set, replaces QCoreApplication::exit.
    if (options_.quit) {
        options_.quit(code);
    } else {
        QCoreApplication::exit(code);
    }
}

void MainProgram::sleep(int ms) const
{
    if (options_.sleep) {
        options_.sleep(ms);
    } else if (ms > 0) {
        QThread::msleep(static_cast<unsigned long>(ms));
    }
}

QDateTime MainProgram::now() const
{
    return options_.clock ? options_.clock() : QDateTime::currentDateTime();
}

bool MainProgram::holdsInstanceLock() const
{
    // False when no lock was tried or when tryLock failed.
    return instanceLock_ && instanceLock_->isLocked();
}

// ---------------------------------------------------------------------------
// Start-up

bool MainProgram::start()
{
    // The caption pass runs only after a successful Form_Load, and only when the chosen language
    // file exists.
    const bool captions = languageChoice();
    if (!Form_Load()) {
        return false;
    }
    if (captions) {
        captionPass();
    }
    // Log-in or a command run during loading may have ended the program, and then the window is
    // not shown.
    if (ended_) {
        return false;
    }
    window_->showMaximized();
    return true;
}

void MainProgram::Form_Initialize()
{
    // Also used after a language change, to re-read the language and recaption the window.
    if (languageChoice()) {
        captionPass();
    }
}

bool MainProgram::languageChoice()
{
    ErrorScope err(prompts_, QStringLiteral("Form_Initialize"));
    // A conversion that throws leaves LangIndex at its previous value.
    err.attempt([&] {
        language_.LangIndex = vb::CInt(settings_.read(SysConfig, QStringLiteral("Language"), QStringLiteral("0")));
    });
    const QString name = core::languageFileName(language_.LangIndex);
    // An index with no file name keeps the previous LangFilePath; the return value then checks
    // that the file exists on disk.
    if (!name.isEmpty()) {
        language_.LangFilePath = folder_.path(name);
    }
    return !language_.LangFilePath.isEmpty() && QFile::exists(language_.LangFilePath);
}

void MainProgram::captionPass()
{
    ErrorScope err(prompts_, QStringLiteral("Form_Initialize"));
    FrmMain& w = *window_;
    ChartState& chart = w.chartState();

    // Updates are off while every caption changes, so the window repaints once at the end.
    w.setUpdatesEnabled(false);
    // Menus, tabs, the result list's columns, frame captions and the tool
    // pictures.
    err.attempt([&] { w.captionPass(*sub_); });
    err.attempt([&] { later_->AddResuletStr(); });
    // The grid goes back to 10 × 10 divisions and the drawing restarts from index 0.
    chart.XDivisionCount = 10;
    chart.YDivisionCount = 10;
    ExitConfirmed_ = 0;
    chart.LastDrawnIndex = 0;
    err.attempt([&] { w.InitialDraw(); });
    err.attempt([&] { w.PrinterEnable(false); });
    w.setUpdatesEnabled(true);
}

bool MainProgram::claimInstance()
{
    const QString path = options_.lockFile.isEmpty() ? defaultLockPath() : options_.lockFile;
    instanceLock_ = std::make_unique<QLockFile>(path);
    // A lock is stale only when the process that holds it is gone, however
    // long the program has run.
    instanceLock_->setStaleLockTime(0);
    // tryLock(0) does not wait; it fails at once while another live process holds the file.
    return instanceLock_->tryLock(0);
}

bool MainProgram::Form_Load()
{
    ErrorScope err(prompts_, QStringLiteral("Form_Load"));
    FrmMain& w = *window_;
    ChartState& chart = w.chartState();

    // 1. One running instance only.
    if (!claimInstance()) {
        // The message comes from the language file; the program then ends with code 0.
        err.attempt([&] {
            prompts_.message(sub_->loadStr(QStringLiteral("Main"), QStringLiteral("Ctr73")), MsgIcon::Critical,
                             sub_->loadStr(QStringLiteral("system"), QStringLiteral("Errinfo")));
        });
        endProgram(0);
        return false;
    }

    // 2.-4. Pictures, curve colours, the timer.
    setImageFolder();
    InitColor(chart);
    // The direct call also starts tmrTime, because the handler's step 4 restarts the timer
    // whenever it is inactive.
    if (ExitConfirmed_ == 0) {
        tmrTime_Timer();
    }

    // 5. Chart colours.
    err.attempt([&] { loadChartColors(chart, settings_); });
    // Applied after the read, so colours that fail to load leave whatever InitColor set.
    w.chart().applyChartColors();

    // 6. Without the device settings file the rest of the sequence is skipped,
    // but nobody passes without the log-in.
    if (!QFile::exists(folder_.path(device::DeviceSettingsFile::fileName()))) {
        // The result is the log-in's, so true always means a user logged in.
        return openDatabaseAndLogIn(err);
    }

    // 7. Load channel and displacement sensor.
    qint16 loadcellIndex = 0;
    qint16 sensorIndex = 0;
    const auto sensorNum = [&](const char* key) {
        return vb::CInt(vb::Val(sub_->loadParStr(QStringLiteral("SensorNum"), QString::fromLatin1(key))));
    };
    err.attempt([&] { loadcellIndex = sensorNum("LoadcellNo"); });
    err.attempt([&] { sensorIndex = sensorNum("GuageNo"); });
    // Load channels run 0 to 2 and sensors 0 to 1; a stored 5 or -1 falls back to 0.
    if (loadcellIndex > 2 || loadcellIndex < 0) {
        loadcellIndex = 0;
    }
    if (sensorIndex > 1 || sensorIndex < 0) {
        sensorIndex = 0;
    }

    // 8. The channel's menu item and its command (the port is not open yet).
    for (int i = 0; i <= 2; ++i) {
        w.setMenuChecked(device::LinkWindowPort::Menu::SysPort, i, false);
    }
    w.setMenuChecked(device::LinkWindowPort::Menu::SysPort, loadcellIndex, true);
    // menuSysPort_Click checks the item again and sends the channel command; the port is not open
    // yet, so that command runs against a closed port.
    menuSysPort_Click(loadcellIndex);

    // 9. The sensor's menu item; its handler is not called.
    w.setMenuChecked(device::LinkWindowPort::Menu::EncoderLvdt, 0, false);
    w.setMenuChecked(device::LinkWindowPort::Menu::EncoderLvdt, 1, false);
    // Only items 0 and 1 are cleared; the third sensor item keeps its state.
    w.setMenuChecked(device::LinkWindowPort::Menu::EncoderLvdt, sensorIndex, true);

    // 10. The language item.
    err.attempt([&] { setLanguageChecked(language_.LangIndex, true); });

    // 11. Units and decimals, through their menu handlers.
    const auto sysConfig = [&](const char* key, const char* defaultValue) {
        return settings_.read(SysConfig, QString::fromLatin1(key), QString::fromLatin1(defaultValue));
    };
    core::Units& unitProcs = w.units();
    // The stored values are indices into the unit and decimal menu arrays; the defaults are length
    // 0, weight 1 and decimals 2.
    err.attempt([&] { unitProcs.menuToolL_Click(vb::CInt(sysConfig("UnitLen", "0"))); });
    err.attempt([&] { unitProcs.menuToolW_Click(vb::CInt(sysConfig("UnitWeight", "1"))); });
    err.attempt([&] { unitProcs.menuToolNUM_Click(vb::CInt(sysConfig("DotNum", "2"))); });

    // 12. Stored zero values.
    err.attempt([&] { run_.LoadZeroOffset = vb::f32(vb::CDbl(sysConfig("ZeroPower", "32768"))); });
    err.attempt([&] { run_.LvdtZeroOffset = vb::f32(vb::CDbl(sysConfig("LvdtZeroPower", "32768"))); });

    // 13.-14. Database and log-in.
    if (!openDatabaseAndLogIn(err)) {
        return false;
    }

    // 15.-17. Device settings, the debug frame, the controller's port.
    deviceFile_->GetdevParm(loadcellIndex);
    err.attempt([&] { w.applyDebugFrame(); });
    portSearch_->OperateComm(true);
    return true;
}

bool MainProgram::openDatabaseAndLogIn(ErrorScope& err)
{
    // A failed connection raises an alarm but does not stop the log-in from being shown.
    if (!modu_->ConnectDB()) {
        // The operator's alarm switches decide, so they are read first.
        core::readAlarmSwitches(alarmState_, settings_, err);
        alarms_->raiseAlarm(sub_->loadStr(QStringLiteral("Main"), QStringLiteral("Ctr99")), 1);
    }
    if (!showLogIn()) {
        endProgram(0);
        return false;
    }
    // The log-in may have ended the program through the admin context's exit action.
    return !ended_;
}

bool MainProgram::showLogIn()
{
    const bool ok = admin::runLogIn(*adminContext_);
    // An accepted log-in still counts as a failure if the program ended meanwhile.
    return ok && !ended_;
}

void MainProgram::setImageFolder()
{
    // For LangIndex 2 this gives the program folder's image path followed by "/2".
    language_.ImageFolder =
        folder_.path(QStringLiteral("image")) + QLatin1Char('/') + QString::number(language_.LangIndex);
}

void MainProgram::setLanguageChecked(int index, bool checked)
{
    // Uses the same object names that arrayName gives the menu table's language items, e.g.
    // "menuLangu(1)".
    QAction* item = window_->menuEntry(QStringLiteral("menuLangu(%1)").arg(index));
    if (item == nullptr) {
        // Thrown so that the caller's attempt handles a missing item as error 340.
        throw platform::VbException(MenuItemMissing);
    }
    item->setChecked(checked);
}

void MainProgram::Form_Activate()
{
    ErrorScope err(prompts_, QStringLiteral("Form_Activate"));
    // The result strings are added only on the first activation; the caption pass adds them too.
    if (!activatedOnce_) {
        err.attempt([&] { later_->AddResuletStr(); });
    }
    activatedOnce_ = true;

    bool unchanged = false;
    err.attempt([&] {
        const auto gridSet = [&](const char* key) {
            return vb::CInt(settings_.read(QStringLiteral("GridSet"), QString::fromLatin1(key), QStringLiteral("5")));
        };
        const qint16 hNum = gridSet("HNum");
        const qint16 vNum = gridSet("VNum");
        const ChartState& chart = window_->chartState();
        // Nothing is re-read only when both grid counts match the remembered values and both
        // widget colours match the chart state; any read failure leaves unchanged false.
        unchanged = hNum == rememberedHNum_ && vNum == rememberedVNum_
                    && window_->controls().picGridText->ForeColor() == chart.ChartTextColor
                    && window_->controls().PicPaint->BackColor() == chart.ChartBackColor;
    });
    if (unchanged) {
        return;
    }
    // Otherwise the alarm switches are read again from the settings.
    core::readAlarmSwitches(alarmState_, settings_, err);
}

// ---------------------------------------------------------------------------
// The supervision timer

void MainProgram::tmrTime_Timer()
{
    ErrorScope err(prompts_, QStringLiteral("tmrTime_Timer"));
    FrmMain& w = *window_;

    // 1. The start of the parameter read.
    err.attempt([&] { linkStart_->tick(); });

    // 2. Keep-awake every 2 s.
    if (++KeepAwakeTicks_ >= KeepAwakeTicks) {
        KeepAwakeTicks_ = 0;
        err.attempt([&] { power_->TimeCycle(); });
    }

    // 3. The ticks that pace the live drawing.
    w.chartState().advanceDrawTick();

    // 4. The timer keeps itself running.
    QTimer* timer = w.controls().tmrTime;
    // Covers both the first direct call from Form_Load and a timer found stopped; TimerIntervalMs
    // sets the period.
    if (!timer->isActive()) {
        timer->start(TimerIntervalMs);
    }

    // 5. Date and time.
    err.attempt([&] { w.showClock(now()); });

    // 6.-7. The automatic return of the crosshead.
    err.attempt([&] { runControl_->AutomaticReturn(); });

    // 8. A failure stops the machine, then is reported. Ticks keep running
    // while the report's box is open; their failures are not reported again
    // until it has closed (the machine is already stopped).
    if (err.pending()) {
        // The failure is taken and the scope cleared before the guard check, so a tick that
        // returns early leaves nothing pending.
        const platform::VbError failure = err.error();
        err.clear();
        if (timerErrorShown_) {
            return;
        }
        timerErrorShown_ = true;
        // The machine stops before the report's box appears, not after it closes.
        runControl_->cmdStop_Click();
        err.raise(failure);
        err.finish();
        // Reset only after finish() returns, so a tick that runs while the box is open skips its
        // own report.
        timerErrorShown_ = false;
    }
}

// ---------------------------------------------------------------------------
// Shut-down

bool MainProgram::Form_QueryUnload()
{
    ErrorScope err(prompts_, QStringLiteral("Form_QueryUnload"));
    // Returns true to keep the window open and false to let it close; with a zero acknowledgement
    // pending, the window closes without asking.
    if (run_.ZeroAckPending == 1) {
        return false;
    }
    // More than 3 samples and no save counts as unsaved, so a run with 3 samples asks the plain
    // question.
    const bool unsaved = !runFlags_.DataSaved && store_.SampleCount > 3;
    const QString key = unsaved ? QStringLiteral("Ctr78") : QStringLiteral("Ctr79");
    // A box that cannot be shown keeps the window, as Cancel does.
    MsgAnswer answer = MsgAnswer::Cancel;
    err.attempt([&] {
        answer = prompts_.message(sub_->loadStr(QStringLiteral("Main"), key), MsgIcon::Question,
                                  sub_->loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo")),
                                  MsgButtons::OkCancel, 1);
    });
    if (answer == MsgAnswer::Cancel) {
        return true;
    }
    // ExitConfirmed_ is set only when nothing was unsaved; an OK over unsaved data closes the
    // window without it.
    if (!unsaved) {
        ExitConfirmed_ = 1;
    }
    return false;
}

void MainProgram::Form_Unload()
{
    ErrorScope err(prompts_, QStringLiteral("Form_Unload"));
    FrmMain& w = *window_;
    // Set first, so unloadMainWindow does not try to close the window again.
    unloaded_ = true;

    // 1. A motor that may be moving is stopped.
    if (runFlags_.TypedSpeed != 0 || run_.MotionState != 0) {
        err.attempt([&] {
            w.setStateCaption(controller_->FrequenceCtl(device::DirectionStop, QStringLiteral("0000.0")));
        });
        err.attempt([&] { controller_->SendCmdToDeviceTwo(device::CmdStopMotor); });
    }

    // 2. The data stream off, three times.
    for (int i = 0; i < 3; ++i) {
        // Each send is attempted separately, with 20 ms between them, so one failure does not skip
        // the rest.
        err.attempt([&] { controller_->SendCmdToDeviceTwo(device::CmdStopStream); });
        sleep(20);
    }

    // 3. The timer.
    QTimer* timer = w.controls().tmrTime;
    if (timer->isActive()) {
        timer->stop();
    }
    // All pauses go through sleep(), so options_.sleep can replace them.
    sleep(20);

    // 4. The serial port.
    err.attempt([&] {
        // The port is closed only if it is open.
        if (port_->PortOpen()) {
            port_->setPortOpen(false);
        }
    });
    sleep(20);

    // 5. The database.
    modu_->DisconnectDB();
    sleep(10);
}

bool MainProgram::onQueryUnload()
{
    return Form_QueryUnload();
}

void MainProgram::onUnload()
{
    Form_Unload();
    // Closing the main window ends the program, whatever other window of it
    // is still open: none of them works without the main window's link.
    endProgram(0);
}

bool MainProgram::unloadMainWindow()
{
    // Returns true once the window is unloaded; otherwise close() returns false when the question
    // was cancelled.
    if (unloaded_) {
        return true;
    }
    // The window's close event asks and shuts down (onQueryUnload, onUnload).
    return window_->close();
}

void MainProgram::menuFileClose_Click()
{
    ErrorScope err(prompts_, QStringLiteral("menuFileClose_Click"));
    // While a test runs the close is refused with a message.
    if (run_.TestRunning) {
        err.attempt([&] {
            prompts_.message(sub_->loadStr(QStringLiteral("Main"), QStringLiteral("Ctr93")), MsgIcon::Information,
                             sub_->loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo")));
        });
        return;
    }
    unloadMainWindow();
    // ExitConfirmed_ is 1 only after a confirmed close with nothing unsaved.
    if (ExitConfirmed_ == 1) {
        endProgram(0);
    }
}

void MainProgram::menuLangu_Click(qint16 Index)
{
    {
        ErrorScope err(prompts_, QStringLiteral("menuLangu_Click"));
        if (run_.TestRunning) {
            return;
        }
        // The old item is unchecked and the new one checked; a missing item raises error 340
        // inside attempt.
        err.attempt([&] { setLanguageChecked(language_.LangIndex, false); });
        err.attempt([&] { setLanguageChecked(Index, true); });
        language_.LangIndex = Index;
        // A failed write raises an error, but the new index stays in effect for this session.
        if (!settings_.write(SysConfig, QStringLiteral("Language"), QString::number(Index))) {
            err.raise(platform::vberr::PathFileAccessError);
        }
        setImageFolder();
    }
    // A print selection that a reader loaded without showing holds the
    // captions of the language it was loaded in: unloading it (it stores as
    // its closing does) makes its next use load it in the new language.
    if (selPrint_->isLoaded() && !selPrint_->isShown()) {
        selPrint_->closeWindow();
    }
    // Re-reads the language file for the new index and recaptions the window.
    Form_Initialize();
}

// ---------------------------------------------------------------------------
// The load channel

void MainProgram::menuSysPort_Click(qint16 Index)
{
    ErrorScope err(prompts_, QStringLiteral("menuSysPort_Click"));
    // Only channels 0 to 2 exist; any other index raises error 340 and changes nothing.
    if (Index < 0 || Index > 2) {
        err.raise(MenuItemMissing);
        return;
    }
    FrmMain& w = *window_;
    for (int i = 0; i <= 2; ++i) {
        w.setMenuChecked(device::LinkWindowPort::Menu::SysPort, i, false);
    }
    w.setMenuChecked(device::LinkWindowPort::Menu::SysPort, Index, true);
    // The device counts channels from 1, so index 0 sends CmdLoadChannel(1).
    err.attempt([&] { controller_->SendCmdToDeviceTwo(device::CmdLoadChannel(Index + 1)); });
    if (link_.Streaming) {
        // The load-cell parameters for the new channel are read again only while data is
        // streaming.
        err.attempt([&] { paramBlock_->LoadcellPara(qint16(Index + 1)); });
    }
    // Set to 6 whether or not the commands above failed.
    link_.ReceiveSkipCount = 6;
}

} // namespace strevant::mainwindow
