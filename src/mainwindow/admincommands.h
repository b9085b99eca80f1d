#pragma once

// The main window's commands of the user and settings windows: each shows its
// window modally, bound to the program state it works on.

#include "platform/programfolder.h"

namespace strevant::admin {
struct AdminContext;
}

namespace strevant::device {
struct DeviceSettings;
}

namespace strevant::mainwindow {

class FrmMain;

class AdminCommands {
public:
    AdminCommands(admin::AdminContext& context, FrmMain& window, device::DeviceSettings& settings)
        : ctx_(context), window_(window), settings_(settings)
    {
    }

    void menuSysUser_Click();    // frmAdmin
    void menuSysUserLog_Click(); // frmJour
    void menuToolOPt_Click();    // frmSysInfo: the chart colours
    void menuToolCom_Click();    // frmSetting: the evaluation and debug options
    void menuHelpAbout_Click();  // frmAbout
    // frmComset: no menu opens it.
    void showSerialSettings();

private:
    admin::AdminContext& ctx_;
    FrmMain& window_;
    device::DeviceSettings& settings_;
};

} // namespace strevant::mainwindow
