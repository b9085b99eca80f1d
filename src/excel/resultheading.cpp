/*
 * Formats the shared "Sheet1" heading in a fixed order: fonts, alignment, widths and number
 * format, then the company title, then the list caption. It reports 10, 20 and 30 percent between
 * these stages through an optional callback.
 */
#include "excel/resultheading.h"

#include "core/modulesub.h"

namespace strevant::excel {

using platform::xlsx::Alignment;
using platform::xlsx::Range;

namespace {

constexpr double FontSize = 10;
constexpr double TitleFontSize = 14;
constexpr double ColumnWidth = 10;
constexpr double NoteColumnWidth = 30;
constexpr double TitleRowHeight = 30;

} // namespace

void writeResultHeading(platform::xlsx::Worksheet& ws, const core::ModuleSub& sub,
                        const platform::SettingsStore& settings, const std::function<void(int percent)>& step)
{
    // Wraps the callback so that an empty std::function is never called.
    const auto reached = [&](int percent) {
        if (step) {
            step(percent);
        }
    };
    ws.setFontSize(Range::columns(1, 8), FontSize);
    ws.setVerticalAlignment(Range::allColumns(), Alignment::Center);
    ws.setHorizontalAlignment(Range::allColumns(), Alignment::Center);
    ws.setColumnWidth(Range::allColumns(), ColumnWidth);
    ws.setFontSize(Range::cell(1, 1), TitleFontSize);
    ws.setBold(Range::cell(1, 1), true);
    // The "_ " at the end pads each number with the width of a space, in Excel's format syntax.
    ws.setNumberFormat(Range::columns(3, 8), QStringLiteral("0.00_ "));

    reached(10);
    ws.setRowHeight(Range::rows(1, 1), TitleRowHeight);
    ws.merge(Range::cells(1, 1, 1, 5));
    // The title is written after the merge, into A1, the merged range's top-left cell.
    ws.setText(1, 1, core::companyName(sub, settings) + QStringLiteral(u"试品资料与测试数据报表"));

    reached(20);
    ws.merge(Range::cells(2, 1, 2, 5));
    ws.setBold(Range::cell(2, 1), true);
    ws.setText(2, 1, sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr21")));

    // Set after the all-column width of 10, so column E ends up 30 wide.
    ws.setColumnWidth(Range::columns(5, 5), NoteColumnWidth);
    reached(30);
}

} // namespace strevant::excel
