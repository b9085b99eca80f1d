/*
 * Each command builds its window on the stack with the shared admin context, then blocks in
 * runModal until the window closes. No window outlives its call. menuToolOPt passes the chart
 * state's four colour fields. menuToolCom passes the device settings and the program folder, plus
 * a callback that reapplies the main window's debug frame.
 */
#include "mainwindow/admincommands.h"

#include "admin/admincontext.h"
#include "admin/controloptions.h"
#include "admin/frmabout.h"
#include "admin/frmadmin.h"
#include "admin/frmcomset.h"
#include "admin/frmjour.h"
#include "admin/frmsetting.h"
#include "admin/frmsysinfo.h"
#include "mainwindow/frmmain.h"

namespace strevant::mainwindow {

void AdminCommands::menuSysUser_Click()
{
    admin::frmAdmin window(ctx_);
    ctx_.runModal(window);
}

void AdminCommands::menuSysUserLog_Click()
{
    admin::frmJour window(ctx_);
    ctx_.runModal(window);
}

void AdminCommands::menuToolOPt_Click()
{
    // The chart reads the colours the next time it draws.
    ChartState& chart = window_.chartState();
    admin::frmSysInfo window(
        ctx_, admin::ChartColours{chart.ChartBackColor, chart.ChartTextColor, chart.CurveColor, chart.GridLineColor});
    ctx_.runModal(window);
}

void AdminCommands::menuToolCom_Click()
{
    // The callback captures this and calls applyDebugFrame only when the options invoke it.
    admin::ControlOptions options(settings_, *ctx_.folder, [this] { window_.applyDebugFrame(); });
    admin::frmSetting window(ctx_, options);
    ctx_.runModal(window);
}

void AdminCommands::menuHelpAbout_Click()
{
    admin::frmAbout window(ctx_);
    ctx_.runModal(window);
}

void AdminCommands::showSerialSettings()
{
    admin::frmComset window(ctx_);
    ctx_.runModal(window);
}

} // namespace strevant::mainwindow
