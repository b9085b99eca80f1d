/*
 * Builds the vasko report from a layout and hooks its start and detail events; VaskoInstance
 * creates it lazily on the first get and keeps it for the run.
 */
#include "specialreport/vasko.h"

#include "core/modulesub.h"
#include "platform/deferrederror.h"
#include "platform/programname.h"
#include "platform/prompts.h"
#include "specialreport/storedlayouts.h"

namespace strevant::specialreport {

using platform::ErrorScope;

Vasko::Vasko(const VaskoContext& context, const platform::ReportLayout& layout) : c_(context), report_(layout)
{
    // The handlers capture this object, so it must stay at one address; VaskoInstance holds it
    // through a unique_ptr for that reason.
    report_.onReportStart([this] { ActiveReport_ReportStart(); });
    report_.onFormat(QStringLiteral("Detail"), [this] { Detail_Format(); });
}

void Vasko::ActiveReport_ReportStart()
{
    ErrorScope err(c_.prompts, QStringLiteral("ActiveReport_ReportStart"));
    err.attempt([&] {
        report_.setTopMargin(TopBottomMargin);
        report_.setBottomMargin(TopBottomMargin);
        report_.setLeftMargin(LeftRightMargin);
        report_.setRightMargin(LeftRightMargin);
    });
    // An empty device name only warns; the start continues and the company name is still written.
    if (report_.printerDeviceName().isEmpty()) {
        c_.prompts.message(QStringLiteral("Please Install Printer.Device"), platform::MsgIcon::None,
                           QString(platform::ProgramName), platform::MsgButtons::Ok);
    }
    err.attempt([&] {
        report_.control(QStringLiteral("labCoName")).text = core::companyName(c_.sub, c_.settings);
    });
}

void Vasko::Detail_Format()
{
    ErrorScope err(c_.prompts, QStringLiteral("vasko.Detail_Format"));
    // The detail section is hidden on each format, so only the other sections print.
    err.attempt([&] { report_.section(QStringLiteral("Detail")).visible = false; });
}

VaskoInstance::VaskoInstance(const VaskoContext& context, LayoutSource source)
    : c_(context), source_(std::move(source))
{
}

VaskoInstance::~VaskoInstance() = default;

Vasko& VaskoInstance::get()
{
    // When making the report fails, vasko_ stays null, so the next get tries again.
    if (!vasko_) {
        const platform::ReportLayout layout = source_ ? source_() : storedLayout(u"vasko");
        vasko_ = std::make_unique<Vasko>(c_, layout);
    }
    return *vasko_;
}

Vasko* VaskoInstance::tryGet()
{
    try {
        return &get();
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace strevant::specialreport
