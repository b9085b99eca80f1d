/*
 * Shared base for the special report tests: it owns a ReportGrid, a VaskoInstance and a
 * ReportModule wired to the program folder's settings and prompts. Helpers write the column
 * settings, append reopened specimens to the result list, run fillGrid then layOut, and read
 * controls by name. Tests set the columns and specimens first, then call prepare().
 */
#pragma once

// The special report's grid, vasko and procedures over the report tests'
// program folder, with a result list as a reopening builds it.

#include "platform/deferrederror.h"
#include "reports/reportsfixture.h"
#include "specialreport/reportgrid.h"
#include "specialreport/reportmodule.h"
#include "specialreport/vasko.h"

namespace strevant::test {

// Result numbers and on/off values of the special report's eight columns.
inline void writeColumns(const core::ModuleSub& sub, const std::array<int, 8>& numbers, const std::array<int, 8>& on)
{
    // Slot k keeps its result number under key "Head10k" and its on value under "Head20k" in
    // section "Head".
    for (int k = 0; k < 8; ++k) {
        sub.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head10%1").arg(k),
                            QString::number(numbers[std::size_t(k)]));
        sub.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head20%1").arg(k),
                            QString::number(on[std::size_t(k)]));
    }
}

class SpecialFixture : public ReportsFixture {
protected:
    void columns(const std::array<int, 8>& numbers, const std::array<int, 8>& on) { writeColumns(sub, numbers, on); }
    struct Result {
        QString caption;
        QString code;
        QString value;
    };
    // One reopened test: its separator row, then its results.
    void reopened(int number, const std::vector<Result>& results)
    {
        // The separator row carries "No.:n" and a timestamp. Each result row starts with "05",
        // followed by caption, code and value.
        list.addRow({QStringLiteral("No.:%1").arg(number), QStringLiteral("20240101120000"), {}, {}, {}, {}});
        for (const Result& r : results) {
            list.addRow({QStringLiteral("05"), r.caption, r.code, r.value, {}, {}});
        }
    }
    // layOut receives the count fillGrid returned, which is the number of column slots to place.
    qint16 prepare()
    {
        platform::ErrorScope err(prompts, QStringLiteral("prepare"));
        const qint16 n = module.fillGrid(list, err);
        module.layOut(n);
        return n;
    }
    platform::Report& rep() { return vasko.get().report(); }
    platform::ReportControl& ctl(const QString& name) { return rep().control(name); }
    QString text(const QString& name) { return ctl(name).text; }
    bool shown(const QString& name) { return ctl(name).visible; }
    static QString cell(int c, int rr) { return specialreport::ReportModule::cellName(c, rr); }
    static QString rowNo(int rr) { return specialreport::ReportModule::rowNumberName(rr); }
    int messageCount() const
    {
        int n = 0;
        for (const auto& call : prompts.calls()) {
            // Only Message calls are counted; other prompt kinds are ignored.
            n += call.kind == platform::ScriptedPrompts::Call::Message ? 1 : 0;
        }
        return n;
    }

    specialreport::ReportGrid grid;
    specialreport::VaskoInstance vasko{specialreport::VaskoContext{sub, settings, prompts}};
    // Members are constructed in declaration order, so grid and vasko must be declared above
    // module, which takes references to both.
    specialreport::ReportModule module{grid, vasko, sub, prompts};
};

} // namespace strevant::test
