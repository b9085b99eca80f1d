#pragma once

// File › 打印 › 专用报表 and File › 导出专用报表...: the special report of the
// reopened tests, prepared into vasko and shown modally, and the hand-over to
// the workbook export. The menu's gate (enough samples, tests reopened) is
// checked by the caller.

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace strevant::platform {
class Prompts;
class ReportPresenter;
} // namespace strevant::platform

namespace strevant::core {
class ModuData;
}

namespace strevant::results {
class ResultListView;
}

namespace strevant::specialreport {

class ReportModule;
class VaskoInstance;

// The chart as the report prints it.
struct PrintedChart {
    QImage plot;   // imgshape: the curve area
    QImage frame;  // imgBak: the chart with its axis texts
    QString title; // labTital: the printed view's caption and units
};

// What the command needs of the print selection window, the chart and the
// workbook export.
class SpecialReportPorts {
public:
    virtual ~SpecialReportPorts() = default;
    // The print selection's header box Text60 to Text68 (the window is
    // loaded hidden when it is not loaded).
    virtual QString headerText(int number) = 0;
    // Draws the chart in print colours (the results tab as load against
    // displacement), takes both pictures and restores the chart.
    virtual PrintedChart captureChart() = 0;
    // The workbook export of the special report.
    virtual void menuFileOutExcel() = 0;
};

struct SpecialCommandBindings {
    const results::ResultListView& listvResult;
    ReportModule& module;
    VaskoInstance& vasko;
    SpecialReportPorts& ports;
    core::ModuData& journal; // InOperateRec
    platform::ReportPresenter& presenter;
    platform::Prompts& prompts;
    qint16& QovActivereport;
};

class SpecialReportCommand {
public:
    // The header boxes and the fields they fill, in this order.
    struct HeaderPair {
        int box;
        const char* field;
    };
    static constexpr HeaderPair HeaderPairs[7] = {{60, "Field272"}, {61, "Field273"}, {62, "Field274"},
                                                  {63, "Field31"},  {65, "Field278"}, {67, "Field280"},
                                                  {68, "Field275"}};

    explicit SpecialReportCommand(const SpecialCommandBindings& bindings) : b_(bindings) {}

    void menuFileCustomer_Click();
    void menuFileOutCustom_Click();

private:
    SpecialCommandBindings b_;
};

} // namespace strevant::specialreport
