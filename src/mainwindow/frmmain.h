#pragma once

#include "core/mainwindowport.h"
#include "core/units.h"
#include "device/dataframe.h"
#include "device/paramblock.h"
#include "device/runwindowport.h"
#include "mainwindow/chart/charthost.h"
#include "mainwindow/chart/chartstate.h"
#include "mainwindow/maincommands.h"
#include "mainwindow/menucommands.h"
#include "records/recordsport.h"
#include "results/resultlistwidget.h"
#include "results/resultstorage.h"
#include "setup/setupcontext.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>
#include <set>

class QAction;

namespace velloran {
class OrvaneMenu;
}

class QDateTime;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace kivaro {
class CSSPanel;
}

namespace strevant::core {
class AlarmCentre;
class ModuData;
class ModuleSub;
struct AlarmState;
struct BatchState;
struct LanguageState;
struct SpecimenState;
struct UnitState;
struct UserSession;
} // namespace strevant::core

namespace strevant::device {
class DisplacementSensor;
struct DeviceSettings;
struct LoadCellState;
struct RunState;
struct SampleStore;
} // namespace strevant::device

namespace strevant::platform {
class ActivationWatcher;
class ProgramFolder;
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::setup {
class SetupCommands;
}

namespace strevant::records {
class ActionPrintMenus;
class PrintMenus;
} // namespace strevant::records

namespace strevant::mainwindow {

class ChartSurface;
class ChartTabStrip;
class LiveChart;
class MainLayout;
class ToolStripButton;
class WidgetLayoutHost;
class YieldPanel;
class AverageMarkers;
class ChartCursor;

// The state and services the main window works with; all owned by the
// program and living longer than the window.
struct FrmMainBindings {
    const core::ModuleSub& sub;
    const platform::ProgramFolder& folder;
    core::LanguageState& language; // ImageFolder, LangIndex
    const platform::SettingsStore& settings;
    platform::Prompts& prompts;
    const core::UserSession& user;
    core::UnitState& units;
    core::AlarmState& alarm;
    const core::SpecimenState& specimen;
    core::BatchState& batch;         // qovform1counter
    device::SampleStore& store;      // SampleCount
    device::RunState& run;           // TestRunning
    device::LoadCellState& loadCell; // FullScaleForce
    const device::DeviceSettings& device; // Qovdebug
};

// The main window frmMain: the tool strip, the chart area with its tab strip
// and result list, the readouts and machine controls, the status strip, the
// menus and the 100 ms timer. It shows state and forwards every command to
// the subsystem that owns it; the program's start-up and shut-down drive it
// through the public functions below and the hooks.
class FrmMain : public QMainWindow,
                public core::MainWindowPort,
                public device::LinkWindowPort,
                public setup::SetupWindowPort,
                public device::ChartPort,
                public ChartHost,
                public records::RecordsWindowPort,
                public results::ResultWindowPort,
                public device::RunWindowPort {
    Q_OBJECT
public:
    explicit FrmMain(const FrmMainBindings& bindings, QWidget* parent = nullptr);
    ~FrmMain() override;

    void attach(const FrmMainCommands& commands);
    void setHooks(WindowHooks hooks);

    // The window's share of the caption pass, from the language texts: every
    // menu entry with a key, the chart tabs, the result list's six columns,
    // XDivisions and YDivisions 10, the control panel's captions, the unit
    // frames (units of "SysConfig"), the tool-strip pictures from ImageFolder
    // and LastDrawnIndex 0. The caller runs the rest of the pass (result
    // list rows, ExitConfirmed, InitialDraw, PrinterEnable) around it. Every
    // step runs; a failure (a unit index without a menu item, a picture file
    // that cannot be read) is thrown as VbException after the last step, for
    // the caller's deferred-error report.
    void captionPass(const core::ModuleSub& sub);
    // picFun(k) gets the file ImageFolder & (2k+1) & ".bmp"; a button whose
    // file cannot be read keeps its picture, and FileNotFound is thrown after
    // the other buttons are loaded.
    void loadToolPictures();

    // Frame3, shown when Qovdebug is 1.
    void applyDebugFrame();
    // All six chart tabs enabled.
    void stbPicEnable() override;
    // picFun(1) (stop) in place of picFun(0) (start) while running, and back.
    void showRunningStrip(bool running) override;
    // lblYear "yyyy-mm-dd" and lblTime "hh:mm:ss".
    void showClock(const QDateTime& now);
    // The link picture imgComm: 1 or 2 (Receiver's picture sink).
    void setCommPicture(int picture);

    // Handlers that other parts call as the window's procedures.
    // picFun_Click: the button's normal picture again (a picture that cannot
    // be read is not reported), then its action; a failure of the action is
    // thrown to the caller, whose report carries the caller's name.
    void picFun_Click(qint16 Index);
    void menuViewI_Click(qint16 Index);
    void qovencoderZero_Click();
    // The save of the shown test (also the automatic save at the end of a
    // run) and the result list refilled with its values reset, as the run
    // control calls them (device::RunWindowPort).
    void menuFileSave_Click();
    void AddResuletStr();

    // A menu entry by its object name ("menuFileNew", "menuToolW(2)", ...);
    // nullptr when there is none.
    QAction* menuEntry(const QString& name) const;
    QMenu* menuOf(const QString& name) const;

    // The controls that start-up, shut-down and the other parts reach.
    struct Controls {
        std::array<ToolStripButton*, 9> picFun{};
        YieldPanel* Frame3 = nullptr;
        kivaro::CSSPanel* cssPois = nullptr;
        QLabel* labXPos = nullptr;
        QLabel* labYPos = nullptr;
        ChartTabStrip* stbPicshow = nullptr;
        results::ResultListWidget* listvResult = nullptr;
        ChartSurface* picGridText = nullptr;
        ChartSurface* PicPaint = nullptr;
        QGroupBox* MainFrame = nullptr;
        std::array<QLabel*, 2> labData{};
        std::array<QLabel*, 2> labLen{};
        std::array<QLabel*, 2> labTime{};
        QPushButton* loadcellZero = nullptr;
        QPushButton* qovencoderZero = nullptr;
        QPushButton* cmdAverage = nullptr;
        QLineEdit* txtVal = nullptr;
        QLineEdit* txtSpeed = nullptr;
        QPushButton* cmdRise = nullptr;
        QPushButton* cmdFall = nullptr;
        QPushButton* cmdStop = nullptr;
        QLabel* labstate = nullptr;
        QLabel* Label7 = nullptr;
        QLabel* Label5 = nullptr;
        QLabel* Label6 = nullptr;
        QLabel* Label8 = nullptr;
        QLabel* debugLabel = nullptr;
        QLabel* lblYear = nullptr;
        QLabel* lblTime = nullptr;
        QLabel* labInfo = nullptr;
        QLabel* labGB = nullptr;
        QLabel* labMaterNo = nullptr;
        QLabel* imgComm = nullptr;
        QTimer* tmrTime = nullptr;
    };
    const Controls& controls() const { return c_; }

    FrmMainMembers& members() { return members_; }
    core::Units& units() { return *units_; }
    LiveChart& chart() { return *chart_; }
    ChartState& chartState() { return chartState_; }
    StoredTests& storedTests() { return stored_; }
    // listvResult, the result list of tab 5.
    results::ResultListWidget& resultList() { return *c_.listvResult; }
    MenuCommands& menuCommands() { return commands_; }

    // core::MainWindowPort
    void setMaterialCaption(const QString& text) override;
    void setStandardCaption(const QString& text) override;
    void showMainWindow() override;
    void hideMainWindow() override;
    QString menuCaption(core::MainWindowPort::Menu menu, int index) const override;
    void setMenuChecked(core::MainWindowPort::Menu menu, int index, bool checked) override;
    void setFrameCaption(Frame frame, const QString& text) override;
    QString readout(Readout readout, int index) const override;
    void setReadout(Readout readout, int index, const QString& text) override;
    void ReDraw() override;
    void setRawLabel(RawLabel label, const QString& text) override;
    void setStateCaption(const QString& text) override;
    void setStateColour(platform::OleColor colour) override;

    // device::LinkWindowPort
    void setMenuCaption(device::LinkWindowPort::Menu menu, int index, const QString& caption) override;
    void setMenuEnabled(device::LinkWindowPort::Menu menu, int index, bool enabled) override;
    void setMenuChecked(device::LinkWindowPort::Menu menu, int index, bool checked) override;
    void setLabel6(const QString& text) override;
    void setXShowMax(float value) override;
    void setYShowMax(float value) override;
    void setLastDrawnIndex(qint32 index) override;
    void InitialDraw() override;
    void ShowDot() override;

    // setup::SetupWindowPort
    QString standardCaption() const override;
    void setTestNameCaption(const QString& text) override;
    void setCounterCaption(const QString& text) override;

    // device::ChartPort
    qint16 stbPicshowTab() const override;
    void ChkCYValue(qint16 IndexTab, bool SetModify) override;
    void DrawLineGridTimeCounter(qint16 TestType) override;

    // ChartHost
    qint16 currentTab() const override;
    bool hasActiveControl() const override;
    void setViewMenuChecked(qint16 index, bool checked) override;
    void setPrintSelEnabled(qint16 index, bool enabled) override;
    void cmdStop_Click() override;
    void ShowAverage(bool Sign) override;
    float QovYieldValue() override;

    // records::RecordsWindowPort (with stbPicshowTab, ChkCYValue,
    // setLastDrawnIndex, ShowAverage and setCounterCaption above)
    float XShowMax() const override;
    float YShowMax() const override;
    void DrawText(float xNumData, float yNumData) override;
    void DrawLineGrid(qint16 TestType) override;
    float GetAverPower() override;
    // The print and export menus (PrinterEnable) and the print-selection
    // entries' enabled states (EnPrintf).
    void PrinterEnable(bool ShowMenus) override;
    void EnPrintf(bool OneTest) override;
    void setResultListUpdates(bool enabled) override;
    void clearResultList() override;
    // A row of a reopened test, with the icon of its image key.
    void addResultRow(const records::ResultListRow& row) override;
    void stripeResultList() override;

    // results::ResultWindowPort (with standardCaption above): labInfo.
    QString testNameCaption() const override;

    // device::RunWindowPort (with showRunningStrip, stbPicEnable,
    // menuFileSave_Click, AddResuletStr, ShowAverage, cmdStop_Click, EnPrintf
    // and PrinterEnable above)
    void setSaveButtonEnabled(bool enabled) override;
    QString txtSpeedText() const override;
    void setMainEnabled(bool enabled) override;
    void setTxtSpeedText(const QString& text) override;
    void setChartTab(qint16 tab) override;
    void setChartTabEnabled(qint16 tab, bool enabled) override;
    void focusChart() override;
    void resetPlot() override;
    void drawChartFrame() override;

    // The average markers and the cross-hair cursor on PicPaint.
    AverageMarkers& markers() { return *markers_; }
    ChartCursor& cursor() { return *cursor_; }

    // The menu skin control that draws the menu bar and pop-up menus.
    velloran::OrvaneMenu* OrvaneMenu1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Menus;
    void buildMenus();
    void buildToolStrip(QWidget* cbarMain);
    void buildChartArea(QWidget* centre);
    void buildControlPanel(QWidget* centre);
    void buildStatusStrip(QWidget* centre);
    void wireControls();
    void connectMenus();
    void runKey(KeyCommand command);
    void picFunAction(qint16 Index);
    void picFun_MouseMove(int Index, bool inside);
    void layoutBars();
    void scheduleLayout();
    void showInUnits();
    // The average markers and the cursor on PicPaint, and the average button.
    void buildChartTools();
    template <class F>
    void forward(const char* procedure, F&& body);
    QAction* unitItem(core::MainWindowPort::Menu menu, int index) const;
    QAction* linkItem(device::LinkWindowPort::Menu menu, int index) const;

    FrmMainBindings b_;
    FrmMainCommands cmds_;
    WindowHooks hooks_;
    FrmMainMembers members_;
    ChartState chartState_;
    StoredTests stored_;
    Controls c_;
    std::unique_ptr<Menus> menu_;
    std::unique_ptr<core::Units> units_;
    std::unique_ptr<LiveChart> chart_;
    std::unique_ptr<WidgetLayoutHost> layoutHost_;
    std::unique_ptr<MainLayout> layout_;
    MenuCommands commands_;
    std::unique_ptr<records::ActionPrintMenus> printEntries_;
    std::unique_ptr<records::PrintMenus> printMenus_;
    std::unique_ptr<platform::ActivationWatcher> activation_;
    std::unique_ptr<AverageMarkers> markers_;
    std::unique_ptr<ChartCursor> cursor_;
    std::set<QString> reportedPictures_;
    bool hadFocus_ = false;
    // The key event whose command ran, and the widget it reached last.
    struct PreviewedKey {
        const QKeyEvent* event = nullptr;
        QPointer<QWidget> receiver;
        quint64 timestamp = 0;
        bool climbing(const QKeyEvent* key, const QWidget* w) const;
    };
    PreviewedKey previewedKey_;
    QSize laidOutSize_;
    bool layoutScheduled_ = false;
};

} // namespace strevant::mainwindow
