/*
 * Thin adapters that link the main window to the parts doing the work: ResultFileCommands forwards
 * each LaterCommands slot to one member of its Parts, HistorySlot lets a history window be plugged
 * in later, VaskoFields writes two report controls, ResultStorageLink passes result text to
 * storage, and FrmMainChart exposes FrmMain's chart widgets to the print capture. Beyond
 * HistorySlot's fallback code none of them keeps data of its own. Reference parts are called
 * directly; pointer parts (admin, parameter sheets, exports, parameter import) are checked for
 * null, and a missing one turns its command into a no-op.
 */
#include "mainwindow/resultfilecommands.h"

#include "controller/parameterimport.h"
#include "controller/parametersheets.h"
#include "core/units.h"
#include "excel/currenttest.h"
#include "excel/peakdata.h"
#include "mainwindow/admincommands.h"
#include "mainwindow/chart/charttabstrip.h"
#include "mainwindow/chart/chartsurface.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/chart/livechart.h"
#include "records/readdata.h"
#include "reports/easyprint.h"
#include "records/savetest.h"
#include "results/curveresults.h"
#include "results/frmcalculate.h"
#include "results/resultstorage.h"
#include "specialreport/specialcommand.h"
#include "specialreport/vasko.h"

namespace strevant::mainwindow {

// Both values are passed straight through to the result storage; no range check happens here.
void ResultStorageLink::SaveTextinfo(float averpr, float breakpr)
{
    storage_.SaveTextinfo(averpr, breakpr);
}

// With no window in the slot, showing writes CancelCode into code_, so the next QovListViewEnable
// reads CancelCode rather than an earlier value.
void HistorySlot::showModal()
{
    if (window_ != nullptr) {
        window_->showModal();
    } else {
        code_ = CancelCode;
    }
}

// Reads the window's value when one is plugged in, otherwise code_, as last written by showModal
// or setQovListViewEnable.
qint16 HistorySlot::QovListViewEnable() const
{
    return window_ != nullptr ? window_->QovListViewEnable() : code_;
}

// Writes go to the same place reads come from, so with an empty slot a set followed by a get
// returns the value just set.
void HistorySlot::setQovListViewEnable(qint16 value)
{
    if (window_ != nullptr) {
        window_->setQovListViewEnable(value);
    } else {
        code_ = value;
    }
}

void ResultFileCommands::menuFileNew_Click()
{
    p_.reopening.menuFileNew_Click();
}

void ResultFileCommands::menuFileOpen_Click()
{
    p_.reopening.menuFileOpen_Click();
}

void ResultFileCommands::menuFileSave_Click()
{
    p_.save.menuFileSave_Click();
}

void ResultFileCommands::menuToolFrum_Click()
{
    p_.results.showEditor();
}

void ResultFileCommands::menuSysUser_Click()
{
    // A null admin part leaves this command doing nothing; the four admin commands below follow
    // the same pattern.
    if (p_.admin != nullptr) {
        p_.admin->menuSysUser_Click();
    }
}

void ResultFileCommands::menuSysUserLog_Click()
{
    if (p_.admin != nullptr) {
        p_.admin->menuSysUserLog_Click();
    }
}

void ResultFileCommands::menuToolCom_Click()
{
    if (p_.admin != nullptr) {
        p_.admin->menuToolCom_Click();
    }
}

void ResultFileCommands::menuToolOPt_Click()
{
    if (p_.admin != nullptr) {
        p_.admin->menuToolOPt_Click();
    }
}

void ResultFileCommands::menuHelpAbout_Click()
{
    if (p_.admin != nullptr) {
        p_.admin->menuHelpAbout_Click();
    }
}

void ResultFileCommands::AddResuletStr()
{
    p_.results.AddResuletStr();
}

float ResultFileCommands::QovYieldValue()
{
    return p_.curve.QovYieldValue();
}

void ResultFileCommands::menuFilePrintSet_Click()
{
    p_.print.menuFilePrintSet_Click();
}

void ResultFileCommands::menuFilePrintSel_Click(qint16 Index)
{
    p_.print.menuFilePrintSel_Click(Index);
}

void ResultFileCommands::menuFileEasyPrint_Click()
{
    p_.print.menuFileEasyPrint_Click();
}

void ResultFileCommands::menuFileCustomer_Click()
{
    p_.special.menuFileCustomer_Click();
}

void ResultFileCommands::menuFileOutCustom_Click()
{
    p_.special.menuFileOutCustom_Click();
}

void ResultFileCommands::writeHard_file()
{
    // writeHard goes to parameterImport while ReadHard and Hareware go to parameterSheets, and
    // each pointer is checked on its own.
    if (p_.parameterImport != nullptr) {
        p_.parameterImport->writeHard_file();
    }
}

void ResultFileCommands::ReadHard_file()
{
    if (p_.parameterSheets != nullptr) {
        p_.parameterSheets->ReadHard_file();
    }
}

void ResultFileCommands::Hareware_file()
{
    if (p_.parameterSheets != nullptr) {
        p_.parameterSheets->Hareware_file();
    }
}

void ResultFileCommands::exportCurrentTest()
{
    // The menu's export of the current test lands in the current-test export's menuFileOut_Click.
    if (p_.currentTest != nullptr) {
        p_.currentTest->menuFileOut_Click();
    }
}

void ResultFileCommands::QovExcelmenuFileOut_file()
{
    if (p_.peakData != nullptr) {
        p_.peakData->QovExcelmenuFileOut_file();
    }
}

void VaskoFields::setField276(const QString& text)
{
    // The control is looked up by name on each call and its text overwritten; any earlier text in
    // Field276 is lost.
    vasko_.get().report().control(QStringLiteral("Field276")).text = text;
}

void VaskoFields::setField279(const QString& text)
{
    vasko_.get().report().control(QStringLiteral("Field279")).text = text;
}

qint16 FrmMainChart::currentTab() const
{
    // Each chart query reads the live widget at call time, so the answer reflects whichever tab is
    // shown at that moment.
    return w_.controls().stbPicshow->Tab();
}

QString FrmMainChart::tabCaption(qint16 tab) const
{
    return w_.controls().stbPicshow->TabCaption(tab);
}

QString FrmMainChart::ChangeUnit(qint16 IndexTab, quint8 XYSign) const
{
    return w_.units().ChangeUnit(IndexTab, XYSign);
}

void FrmMainChart::showTab(qint16 tab)
{
    w_.controls().stbPicshow->setTab(tab);
}

float FrmMainChart::XShowMax() const
{
    return w_.XShowMax();
}

float FrmMainChart::YShowMax() const
{
    return w_.YShowMax();
}

void FrmMainChart::DrawGrid(float xNumData, float yNumData, bool PrintIf)
{
    w_.chart().DrawGrid(xNumData, yNumData, PrintIf);
}

void FrmMainChart::setLastDrawnIndex(qint32 index)
{
    w_.setLastDrawnIndex(index);
}

void FrmMainChart::DrawLineGrid(qint16 TestType)
{
    w_.DrawLineGrid(TestType);
}

QImage FrmMainChart::plotImage() const
{
    // Images come straight from the picture boxes: plotImage reads PicPaint and frameImage reads
    // picGridText.
    return w_.controls().PicPaint->Image();
}

QImage FrmMainChart::frameImage() const
{
    return w_.controls().picGridText->Image();
}

} // namespace strevant::mainwindow
