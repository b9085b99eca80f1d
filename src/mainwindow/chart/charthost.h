#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

namespace strevant::mainwindow {

// What the chart needs of the main window beyond its two drawing surfaces:
// the tab strip's current tab, the View and print-selection menus, and the
// procedures of the run control and the result evaluation that the chart
// calls. The main window implements it; ChartHostStandIn keeps the calls for
// tests and until those parts are in place.
class ChartHost {
public:
    virtual ~ChartHost() = default;

    // The current tab of stbPicshow (the ChartView).
    virtual qint16 currentTab() const = 0;
    // False while no control of the main window has had the focus yet (the
    // window is being created): a view change then does nothing.
    virtual bool hasActiveControl() const = 0;
    // Check mark of the View menu entry menuViewI(index).
    virtual void setViewMenuChecked(qint16 index, bool checked) = 0;
    // Enabled state of the print-selection entry menuFilePrintSel(index).
    virtual void setPrintSelEnabled(qint16 index, bool enabled) = 0;

    // The stop command (handler of cmdStop).
    virtual void cmdStop_Click() = 0;
    // Shows or hides the two marker bars and their labels and enables or
    // disables the average button.
    virtual void ShowAverage(bool Sign) = 0;
    // The yield force in N by the configured yield method; 0 when none.
    virtual float QovYieldValue() = 0;
};

// Records what the chart asks of the main window.
class ChartHostStandIn : public ChartHost {
public:
    qint16 currentTab() const override { return tab; }
    bool hasActiveControl() const override { return activeControl; }
    void setViewMenuChecked(qint16 index, bool checked) override;
    void setPrintSelEnabled(qint16 index, bool enabled) override;
    void cmdStop_Click() override { ++stopCount; }
    void ShowAverage(bool Sign) override { showAverageCalls.push_back(Sign); }
    float QovYieldValue() override { return yieldValue; }

    qint16 tab = 0;
    bool activeControl = true;
    std::array<bool, 6> viewChecked{true, false, false, false, false, false};
    std::array<bool, 3> printSelEnabled{};
    int stopCount = 0;
    std::vector<bool> showAverageCalls;
    float yieldValue = 0; // the result evaluation's value; 0 until it exists
};

} // namespace strevant::mainwindow
