#pragma once

// What the run supervision and the zero commands change on the main window
// beyond the status label and the readouts (core::MainWindowPort): the tool
// strip, the chart tabs, the average markers, the speed field, the window's
// input and the commands of other parts that the end of a run calls.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <functional>

namespace strevant::device {

class RunWindowPort {
public:
    virtual ~RunWindowPort() = default;

    // picFun(1) (stop) shown in place of picFun(0) (start) while running;
    // false shows the start button again.
    virtual void showRunningStrip(bool running) = 0;
    // picFun(2), the save button.
    virtual void setSaveButtonEnabled(bool enabled) = 0;
    // All six chart tabs can be chosen again.
    virtual void stbPicEnable() = 0;
    // The average markers shown or hidden.
    virtual void ShowAverage(bool Sign) = 0;
    // The text of the speed field txtSpeed.
    virtual QString txtSpeedText() const = 0;
    // The main window takes mouse and key input (frmMain.Enabled).
    virtual void setMainEnabled(bool enabled) = 0;
    // The stop button's procedure: stops the motor, ends a run or a jog.
    virtual void cmdStop_Click() = 0;
    // File "Save": saves the shown test.
    virtual void menuFileSave_Click() = 0;

    // What a run start and the jog buttons change besides: the speed field's
    // text (setting it raises txtSpeed_Change), the chart tab strip
    // stbPicshow's current tab and enabled tabs, the keyboard focus moved to
    // the chart surface PicPaint.
    virtual void setTxtSpeedText(const QString& text) = 0;
    virtual void setChartTab(qint16 tab) = 0;
    virtual void setChartTabEnabled(qint16 tab, bool enabled) = 0;
    virtual void focusChart() = 0;
    // The chart of a new run: the last plotted point (OldXVaule, OldYVaule)
    // back to 0 and ShowingStoredTests False; then, after the axis fit, the
    // empty frame (DrawText and DrawGrid with the axis maxima in effect,
    // PrintIf False).
    virtual void resetPlot() = 0;
    virtual void drawChartFrame() = 0;
    // The result list refilled with its values reset.
    virtual void AddResuletStr() = 0;
    // The print-selection entries for one test (EnPrintf) and the print and
    // export menus shown or hidden (PrinterEnable).
    virtual void EnPrintf(bool oneTest) = 0;
    virtual void PrinterEnable(bool show) = 0;
};

// Keeps what is set and records the commands, for tests and until the main
// window implements the port.
class RunWindowStandIn : public RunWindowPort {
public:
    void showRunningStrip(bool isRunning) override
    {
        running = isRunning;
        calls << (isRunning ? QStringLiteral("showRunningStrip(true)") : QStringLiteral("showRunningStrip(false)"));
    }
    void setSaveButtonEnabled(bool enabled) override { saveEnabled = enabled; }
    void stbPicEnable() override
    {
        tabEnabled.fill(true);
        calls << QStringLiteral("stbPicEnable");
    }
    void ShowAverage(bool Sign) override
    {
        averageShown = Sign;
        calls << (Sign ? QStringLiteral("ShowAverage(true)") : QStringLiteral("ShowAverage(false)"));
    }
    QString txtSpeedText() const override { return txtSpeed; }
    void setMainEnabled(bool enabled) override
    {
        mainEnabled = enabled;
        calls << (enabled ? QStringLiteral("enable") : QStringLiteral("disable"));
    }
    void cmdStop_Click() override
    {
        calls << QStringLiteral("cmdStop_Click");
        if (onStop) {
            onStop();
        }
    }
    void menuFileSave_Click() override
    {
        calls << QStringLiteral("menuFileSave_Click");
        if (onSave) {
            onSave();
        }
    }
    void setTxtSpeedText(const QString& text) override
    {
        txtSpeed = text;
        calls << QStringLiteral("txtSpeed=") + text;
    }
    void setChartTab(qint16 t) override
    {
        tab = t;
        calls << QStringLiteral("setChartTab(%1)").arg(t);
    }
    void setChartTabEnabled(qint16 t, bool enabled) override
    {
        if (t >= 0 && t < qint16(tabEnabled.size())) {
            tabEnabled[std::size_t(t)] = enabled;
        }
    }
    void focusChart() override { calls << QStringLiteral("focusChart"); }
    void resetPlot() override { calls << QStringLiteral("resetPlot"); }
    void drawChartFrame() override { calls << QStringLiteral("drawChartFrame"); }
    void AddResuletStr() override { calls << QStringLiteral("AddResuletStr"); }
    void EnPrintf(bool oneTest) override { calls << QStringLiteral("EnPrintf(%1)").arg(int(oneTest)); }
    void PrinterEnable(bool show) override
    {
        printMenusShown = show;
        calls << QStringLiteral("PrinterEnable(%1)").arg(int(show));
    }

    bool running = false;
    bool saveEnabled = false;
    bool averageShown = false;
    bool mainEnabled = true;
    bool printMenusShown = true;
    qint16 tab = 0;
    std::array<bool, 6> tabEnabled{true, true, true, true, true, true};
    QString txtSpeed;
    QStringList calls;
    // Run inside cmdStop_Click and menuFileSave_Click (the other parts'
    // procedures in tests).
    std::function<void()> onStop;
    std::function<void()> onSave;
};

} // namespace strevant::device
