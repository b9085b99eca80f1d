#pragma once

// The main window's commands of the result evaluation and of the test files,
// routed to the parts that do them: the result list and its catalogue editor,
// the save of a test, the reopening of stored tests and the yield force of
// the curve.

#include "mainwindow/maincommands.h"
#include "records/recordsport.h"
#include "platform/report.h"
#include "reports/chartcapture.h"

#include <QtGlobal>

namespace strevant::results {
class CurveResults;
class ResultCommands;
class ResultStorage;
} // namespace strevant::results

namespace strevant::records {
class Reopening;
class SaveTest;
} // namespace strevant::records

namespace strevant::reports {
class PrintCommands;
}

namespace strevant::specialreport {
class SpecialReportCommand;
class VaskoInstance;
} // namespace strevant::specialreport

namespace strevant::excel {
class PeakDataExport;
}

namespace strevant::controller {
class ParameterImport;
class ParameterSheetCommands;
} // namespace strevant::controller

namespace strevant::excel {
class CurrentTestExport;
}

namespace strevant::mainwindow {

class AdminCommands;
class FrmMain;

// The showing of the reports: the preview unless another presenter is put in.
class ReportPresenterSlot : public platform::ReportPresenter {
public:
    explicit ReportPresenterSlot(platform::ReportPresenter& standard) : standard_(standard) {}
    void use(platform::ReportPresenter* presenter) { other_ = presenter; }
    QString printerName() const override { return current().printerName(); }
    void show(platform::Report& report) override { current().show(report); }

private:
    platform::ReportPresenter& current() const { return other_ != nullptr ? *other_ : standard_; }
    platform::ReportPresenter& standard_;
    platform::ReportPresenter* other_ = nullptr;
};

// The reopening's two special-report fields, written into vasko (made on
// this first address when no print has made it yet).
class VaskoFields : public records::SpecialReportFields {
public:
    explicit VaskoFields(specialreport::VaskoInstance& vasko) : vasko_(vasko) {}
    void setField276(const QString& text) override;
    void setField279(const QString& text) override;

private:
    specialreport::VaskoInstance& vasko_;
};

// The main window's chart as the print commands capture it.
class FrmMainChart : public reports::ChartPort {
public:
    explicit FrmMainChart(FrmMain& window) : w_(window) {}

    qint16 currentTab() const override;
    QString tabCaption(qint16 tab) const override;
    QString ChangeUnit(qint16 IndexTab, quint8 XYSign) const override;
    void showTab(qint16 tab) override;
    float XShowMax() const override;
    float YShowMax() const override;
    void DrawGrid(float xNumData, float yNumData, bool PrintIf) override;
    void setLastDrawnIndex(qint32 index) override;
    void DrawLineGrid(qint16 TestType) override;
    QImage plotImage() const override;
    QImage frameImage() const override;

private:
    FrmMain& w_;
};

// The save's result storage: SaveTextinfo of the result evaluation.
class ResultStorageLink : public records::TestResultStorage {
public:
    explicit ResultStorageLink(results::ResultStorage& storage) : storage_(storage) {}

    void SaveTextinfo(float averpr, float breakpr) override;

private:
    results::ResultStorage& storage_;
};

// The history window the reopening shows: the window put into the slot. With
// none in it, a showing counts as Cancel, so that a reopening never replaces
// the samples with an empty choice.
class HistorySlot : public records::HistoryWindow {
public:
    void use(records::HistoryWindow* window) { window_ = window; }
    records::HistoryWindow* current() const { return window_; }

    void showModal() override;
    qint16 QovListViewEnable() const override;
    void setQovListViewEnable(qint16 value) override;

private:
    records::HistoryWindow* window_ = nullptr;
    qint16 code_ = 0; // QovListViewEnable while the slot is empty
};

// The slots of LaterCommands that the result evaluation, the test files and
// the user and settings windows fill; the other slots keep doing nothing.
class ResultFileCommands : public LaterCommands {
public:
    struct Parts {
        results::ResultCommands& results;
        records::SaveTest& save;
        records::Reopening& reopening;
        const results::CurveResults& curve;
        reports::PrintCommands& print;
        specialreport::SpecialReportCommand& special;
        AdminCommands* admin = nullptr;
        controller::ParameterSheetCommands* parameterSheets = nullptr;
        excel::CurrentTestExport* currentTest = nullptr;
        excel::PeakDataExport* peakData = nullptr;
        controller::ParameterImport* parameterImport = nullptr;
    };

    explicit ResultFileCommands(const Parts& parts) : p_(parts) {}

    void menuFileNew_Click() override;
    void menuFileOpen_Click() override;
    void menuFileSave_Click() override;
    // The catalogue editor alone: the menu command rebuilds the result list
    // once it has closed (AddResuletStr).
    void menuToolFrum_Click() override;
    void AddResuletStr() override;
    float QovYieldValue() override;
    void menuSysUser_Click() override;
    void menuSysUserLog_Click() override;
    void menuToolCom_Click() override;
    void menuToolOPt_Click() override;
    void menuHelpAbout_Click() override;
    void menuFilePrintSet_Click() override;
    void menuFilePrintSel_Click(qint16 Index) override;
    void menuFileEasyPrint_Click() override;
    void menuFileCustomer_Click() override;
    void menuFileOutCustom_Click() override;
    void ReadHard_file() override;
    void Hareware_file() override;
    void exportCurrentTest() override;
    void QovExcelmenuFileOut_file() override;
    void writeHard_file() override;

private:
    Parts p_;
};

} // namespace strevant::mainwindow
