#pragma once

// The special report vasko: the tensile-test form built from its stored
// layout record, with its report-start and detail events. One object serves
// the whole program run; everything written into it stays until it is
// written again.

#include "platform/report.h"

#include <functional>
#include <memory>

namespace strevant::platform {
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {
class ModuleSub;
}

namespace strevant::specialreport {

struct VaskoContext {
    const core::ModuleSub& sub;             // loadStr
    const platform::SettingsStore& settings; // "Settings"/"CoName"
    platform::Prompts& prompts;
};

class Vasko {
public:
    // Page margins set at each start: top and bottom, then left and right.
    static constexpr float TopBottomMargin = 500;
    static constexpr float LeftRightMargin = 400;

    Vasko(const VaskoContext& context, const platform::ReportLayout& layout);

    platform::Report& report() { return report_; }

    void ActiveReport_ReportStart();
    void Detail_Format();

private:
    VaskoContext c_;
    platform::Report report_;
};

// The one vasko of the program run, made on first address from its stored
// record and never released.
class VaskoInstance {
public:
    // The layout source; empty: the stored record "vasko".
    using LayoutSource = std::function<platform::ReportLayout()>;

    explicit VaskoInstance(const VaskoContext& context, LayoutSource source = {});
    ~VaskoInstance();

    // The object, made now when it does not exist; throws (429) when it
    // cannot be made, and a later address tries again.
    Vasko& get();
    // The object, or null when it cannot be made.
    Vasko* tryGet();
    bool exists() const { return vasko_ != nullptr; }

private:
    VaskoContext c_;
    LayoutSource source_;
    std::unique_ptr<Vasko> vasko_;
};

} // namespace strevant::specialreport
