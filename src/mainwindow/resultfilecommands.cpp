#include "mainwindow/resultfilecommands.h"

#include "mainwindow/admincommands.h"

#include "records/readdata.h"
#include "records/savetest.h"
#include "results/curveresults.h"
#include "results/frmcalculate.h"
#include "results/resultstorage.h"

namespace strevant::mainwindow {

void ResultStorageLink::SaveTextinfo(float averpr, float breakpr)
{
    storage_.SaveTextinfo(averpr, breakpr);
}

void HistorySlot::showModal()
{
    if (window_ != nullptr) {
        window_->showModal();
    } else {
        code_ = CancelCode;
    }
}

qint16 HistorySlot::QovListViewEnable() const
{
    return window_ != nullptr ? window_->QovListViewEnable() : code_;
}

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

} // namespace strevant::mainwindow
