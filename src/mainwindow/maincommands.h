#pragma once

// The main window's commands that belong to other parts of the program. The
// window forwards its menu entries, tool-strip buttons and keys to these
// interfaces; the stand-ins record the calls for tests and stand in for the
// parts that are not built yet.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace strevant::core {
class AlarmCentre;
class ModuData;
} // namespace strevant::core

namespace strevant::device {
class DisplacementSensor;
}

namespace strevant::setup {
class SetupCommands;
}

namespace strevant::mainwindow {

// Test start, stop and jogging (tool strip, Test menu, motor buttons, keys).
class RunControl {
public:
    virtual ~RunControl() = default;

    // Tool-strip button 0, Test menu "开始运行" (F5), F1: the start sequence.
    virtual void startTest() = 0;
    // Tool-strip button 1, Test menu "停止" (F6), Space while running.
    virtual void stopTest() = 0;
    // Motor buttons of the control frame; Space while idle is cmdStop_Click.
    virtual void cmdStop_Click() = 0;
    virtual void cmdRise_Click() = 0;
    virtual void cmdFall_Click() = 0;
    // The speed field changed; text is its new content.
    virtual void txtSpeed_Change(const QString& text) = 0;
    // The motor: 0 stop, 1 up, 3 down.
    virtual qint16 MotionState() const = 0;
};

// Zeroing, the load channel and the displacement sensor.
class ZeroControl {
public:
    virtual ~ZeroControl() = default;

    virtual void loadcellZero_Click() = 0;     // force frame's "Zero"
    virtual void menuTestZero_Click() = 0;     // Test "设备归零" (Ctrl+Z), button 7, F3
    virtual void menuSysPort_Click(qint16 Index) = 0;     // System "通道一".."通道三"
    virtual void sysEncoderLvdt_Click(qint16 Index) = 0;  // System sensor items
};

// Windows and procedures of later parts that the menus open. Every slot does
// nothing until its part is in place.
class LaterCommands {
public:
    virtual ~LaterCommands() = default;

    // Test files and history.
    virtual void menuFileNew_Click() {}
    virtual void menuFileOpen_Click() {}   // also System "历史文档", button 5, F7
    virtual void menuFileSave_Click() {}   // also button 2, F2
    // Exports (the window's gate has passed).
    virtual void QovExcelmenuFileOut_file() {} // "导出峰值数据..."
    virtual void exportCurrentTest() {}        // "导出数据...": the export's menuFileOut_Click
    virtual void menuFileOutCustom_Click() {}
    // Reports.
    virtual void menuFilePrintSet_Click() {}
    virtual void menuFilePrintSel_Click(qint16 /*Index*/) {}
    virtual void menuFileCustomer_Click() {}
    virtual void menuFileEasyPrint_Click() {}
    // Users and settings.
    virtual void menuSysUser_Click() {}    // frmAdmin
    virtual void menuSysUserLog_Click() {} // frmJour
    virtual void menuToolCom_Click() {}    // frmSetting
    virtual void menuToolOPt_Click() {}    // frmSysInfo
    virtual void menuHelpAbout_Click() {}  // frmAbout
    // Controller parameters and calibration.
    virtual void writeHard_file() {}
    virtual void ReadHard_file() {}
    virtual void Hareware_file() {}
    // Result evaluation.
    virtual void menuToolFrum_Click() {} // frmCalculate
    virtual void AddResuletStr() {}
    // The yield force in N by the configured method; 0 when none.
    virtual float QovYieldValue() { return 0; }
    // Average markers: shows or hides them.
    virtual void ShowAverage(bool /*Sign*/) {}
    virtual void cmdAverage_Click() {}
};

// The subsystem objects the main window's commands go to. They are made
// after the window (most of them take the window as their port) and attached
// then; a null member leaves its commands doing nothing.
struct FrmMainCommands {
    core::AlarmCentre* alarm = nullptr;
    core::ModuData* data = nullptr;
    setup::SetupCommands* setup = nullptr;
    device::DisplacementSensor* sensor = nullptr; // qovencoderZero_Click
    RunControl* run = nullptr;
    ZeroControl* zero = nullptr;
    LaterCommands* later = nullptr;
};

// The main window's own lifecycle handlers, written by the start-up and
// shut-down code. Empty members do nothing.
struct WindowHooks {
    std::function<void()> Form_Activate;
    // The close box, the system menu or the program's end asks to close;
    // returns true to cancel.
    std::function<bool()> Form_QueryUnload;
    std::function<void()> Form_Unload;
    std::function<void()> tmrTime_Timer;
    std::function<void()> menuFileClose_Click; // File "关闭", button 8, F9
    std::function<void(qint16)> menuLangu_Click;
    // After a force or length unit change: the peak readouts again.
    std::function<void()> unitsChanged;
};

// What a key of the window's key preview does.
enum class KeyCommand { Start, Stop, Save, DeviceZero, Open, Wizard, Close, MotorStop, Rise, Fall };

// The keyboard map: key is a Qt::Key, testRunning the run flag. nullopt for
// keys without a command and for keys refused while a test runs.
std::optional<KeyCommand> keyCommand(int key, bool testRunning);

// Records the calls by name ("startTest", "menuSysPort_Click(2)", ...).
class RunControlStandIn : public RunControl {
public:
    void startTest() override { calls << QStringLiteral("startTest"); }
    void stopTest() override { calls << QStringLiteral("stopTest"); }
    void cmdStop_Click() override { calls << QStringLiteral("cmdStop_Click"); }
    void cmdRise_Click() override { calls << QStringLiteral("cmdRise_Click"); }
    void cmdFall_Click() override { calls << QStringLiteral("cmdFall_Click"); }
    void txtSpeed_Change(const QString& text) override { speedText = text; }
    qint16 MotionState() const override { return motion; }

    QStringList calls;
    QString speedText;
    qint16 motion = 0;
};

class ZeroControlStandIn : public ZeroControl {
public:
    void loadcellZero_Click() override { calls << QStringLiteral("loadcellZero_Click"); }
    void menuTestZero_Click() override { calls << QStringLiteral("menuTestZero_Click"); }
    void menuSysPort_Click(qint16 Index) override
    {
        calls << QStringLiteral("menuSysPort_Click(%1)").arg(Index);
    }
    void sysEncoderLvdt_Click(qint16 Index) override
    {
        calls << QStringLiteral("sysEncoderLvdt_Click(%1)").arg(Index);
    }

    QStringList calls;
};

} // namespace strevant::mainwindow
