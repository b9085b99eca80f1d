#pragma once

#include "setup/runparams.h"

namespace strevant::core {
class Lookups;
struct UserSession;
} // namespace strevant::core

namespace strevant::setup {

struct SetupContext;

// The main window's test set-up commands. The main window forwards its menu
// entries, tool-strip buttons and keys to them.
class SetupCommands {
public:
    // showingStoredTests is the chart's ShowingStoredTests flag, which the
    // wizard command clears.
    SetupCommands(SetupContext& context, const core::UserSession& user, core::Lookups& lookups, RunParams& run,
                  bool& showingStoredTests);

    // System "测试标准" (Ctrl+G, tool-strip button 4): the test standards,
    // modally; nothing for a user of type 2.
    void menuSysStant_Click();
    // System "试样参数" (tool-strip button 3): the specimens, modally; nothing
    // for a user of type 2.
    void menuSysPar_Click();
    // File "试验向导" (tool-strip button 6, F8): the wizard; unless it was
    // cancelled, shows the test name, makes the chosen specimen current and
    // loads the run parameters of its test standard.
    void menuFileGrude_Click();

    const RunParams& runParams() const { return run_; }

private:
    SetupContext& ctx_;
    const core::UserSession& user_;
    core::Lookups& lookups_;
    RunParams& run_;
    bool& ShowingStoredTests_;
};

} // namespace strevant::setup
