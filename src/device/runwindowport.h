#pragma once

// What the run supervision and the zero commands change on the main window
// beyond the status label and the readouts (core::MainWindowPort): the tool
// strip, the chart tabs, the average markers, the speed field, the window's
// input and the commands of other parts that the end of a run calls.

#include <QString>
#include <QStringList>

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
    void stbPicEnable() override { calls << QStringLiteral("stbPicEnable"); }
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

    bool running = false;
    bool saveEnabled = false;
    bool averageShown = false;
    bool mainEnabled = true;
    QString txtSpeed;
    QStringList calls;
    // Run inside cmdStop_Click and menuFileSave_Click (the other parts'
    // procedures in tests).
    std::function<void()> onStop;
    std::function<void()> onSave;
};

} // namespace strevant::device
