#pragma once
// The two System-menu listings of the controller's parameter block: the
// parameter sheet (labelled values, serial settings and the current test
// settings) and the word sheet (every word of the block, one per row). Both
// write "Sheet1" of a workbook opened from their template and give the name
// the workbook is saved under; the workbook frame does the rest.

#include "device/paramblock.h"
#include "excel/exportframe.h"

#include <QString>
#include <QtGlobal>

namespace strevant::platform {
class Prompts;
namespace xlsx {
class Worksheet;
}
} // namespace strevant::platform

namespace strevant::core {
struct RunParams;
}

namespace strevant::controller {

// What the sheets read: the block as the link's parameter read left it and
// the values of the moment.
struct ParameterSheetSource {
    const device::ParamBlockState& block;     // ParamBuffer
    const device::LinkState& link;            // ControllerPort
    const device::LoadCellState& loadCell;    // FullScaleForce, BreakPointPermille
    const core::RunParams& standard;          // StdRunSpeed, StdForceTarget, StdDispTarget
};

class ParameterSheets {
public:
    static constexpr const char* HardwareTemplate = "hardware.xlsx";
    static constexpr const char* WordTemplate = "read.xlsx";
    static constexpr const char* HardwareSaveName = "20088888";

    explicit ParameterSheets(const ParameterSheetSource& source) : s_(source) {}

    // The parameter sheet: rows 1 to 56 of columns A (label) and B (value),
    // in the order 1-30, 32-35, 31, 36-42, 44-48, 50, 52-56. The load-channel
    // words (relative addresses 0-355) are read as hexadecimal text when
    // FormatMarker is 601, as 32-bit little-endian integers otherwise. A zero
    // denominator (11, or 6 for 0 / 0) or a capacity product outside 32 bits
    // (6) throws VbException at its row, the label already written. Returns
    // the save name "20088888".
    QString writeHardwareSheet(platform::xlsx::Worksheet& sheet, platform::Prompts& prompts) const;

    // The word sheet: row n (1 to 135) holds n + 39 in column A and the word
    // of relative address 5 (n - 1) in column B: rows 1-72 (the load-channel
    // words) as hexadecimal text when FormatMarker is 601, little-endian
    // otherwise; rows 73-135 always as hexadecimal text. A FormatMarker
    // outside the 16-bit signed range throws 6 before any cell is written.
    // Returns the save name: CustomerNo with a leading blank (" 4660"), or
    // its minus sign.
    QString writeWordSheet(platform::xlsx::Worksheet& sheet, platform::Prompts& prompts) const;

private:
    const ParameterSheetSource s_;
};

// The System menu's "硬件参数" and "硬件参数（读）": the two sheets in the
// workbook frame (no gate, no progress window, "Sheet1" reopened, receive
// resumed with 23).
class ParameterSheetCommands {
public:
    ParameterSheetCommands(excel::ExportFrame& frame, const ParameterSheetSource& source)
        : frame_(frame), sheets_(source)
    {
    }

    void Hareware_file();
    void ReadHard_file();

    // The exports as the frame runs them.
    excel::Export hardwareExport() const;
    excel::Export wordExport() const;

private:
    excel::ExportFrame& frame_;
    ParameterSheets sheets_;
};

} // namespace strevant::controller
