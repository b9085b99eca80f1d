#include "setup/setupcommands.h"

#include "core/appstate.h"
#include "core/dbconnection.h"
#include "core/lookups.h"
#include "platform/deferrederror.h"
#include "setup/setupcontext.h"

namespace strevant::setup {

namespace {
// The user type that may not edit standards or specimens.
constexpr qint16 RestrictedUserType = 2;
} // namespace

SetupCommands::SetupCommands(SetupContext& context, const core::UserSession& user, core::Lookups& lookups,
                             RunParams& run, bool& showingStoredTests)
    : ctx_(context), user_(user), lookups_(lookups), run_(run), ShowingStoredTests_(showingStoredTests)
{
}

void SetupCommands::menuSysStant_Click()
{
    if (user_.CurrentUserType == RestrictedUserType) {
        return;
    }
    showStabdard(ctx_);
}

void SetupCommands::menuSysPar_Click()
{
    if (user_.CurrentUserType == RestrictedUserType) {
        return;
    }
    showMaterial(ctx_);
}

void SetupCommands::menuFileGrude_Click()
{
    showGuide(ctx_);
    if (ctx_.batch.QovguideExit == GuideCancelled) {
        return;
    }

    platform::ErrorScope err(ctx_.prompts, QStringLiteral("menuFileGrude_Click"));
    if (ctx_.specimen.CurrentStuffId != 0) {
        ctx_.mainWindow.setTestNameCaption(ctx_.batch.CurrentTestName);
    }
    ShowingStoredTests_ = false;
    lookups_.ReadStuffInfo(ctx_.specimen.CurrentStuffId);

    // The standard of the specimen, by the name labGB shows; without a row
    // every parameter stays and the box reports the missing record.
    core::Recordset standard;
    const bool ran = err.attempt([&] {
        standard = StandardTable(ctx_.db).byName(ctx_.mainWindow.standardCaption());
    });
    if (ran) {
        loadRunParams(standard, run_, err);
    }
}

} // namespace strevant::setup
