#pragma once

// The peak-data workbook: the "F" rows of the loaded tests on "Sheet1" of
// max.xlsx, numbered again on "Sheet2" and "Sheet3" with their average,
// maximum and minimum, saved under the first test's stamp.

#include "excel/exportframe.h"
#include "platform/workbook.h"

#include <QString>
#include <QtGlobal>

namespace strevant::core {
class ModuleSub;
}

namespace strevant::platform {
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::results {
class ResultListView;
}

namespace strevant::excel {

struct PeakDataBindings {
    const results::ResultListView& listvResult;
    const qint32& SampleCount;
    const bool& DataSaved;
    const core::ModuleSub& sub;
    const platform::SettingsStore& settings; // "Settings"/"CoName"
    platform::Prompts& prompts;
};

class PeakDataExport {
public:
    // The code of the rows exported, matched exactly.
    static constexpr const char* PeakCode = "F";
    static constexpr int FirstPeakRow = 9;   // "Sheet1" rows of the peaks
    static constexpr int FirstListedRow = 13; // "Sheet2"/"Sheet3" numbered rows

    PeakDataExport(ExportFrame& frame, const PeakDataBindings& bindings) : frame_(frame), b_(bindings) {}

    // QovExcelmenuFileOut_file: the export in the frame.
    void QovExcelmenuFileOut_file();

    // The export as the frame runs it: gates before the receive pause, no
    // progress window, reopened at "Sheet2".
    Export makeExport();

    // Before the receive pause: too few samples ("system"/"DataErr ") or
    // the shown test not saved ("Main"/"Ctr80"). False ends the export with
    // the port untouched.
    bool gates() const;

    // The export's work on the workbook opened from the template and its
    // "Sheet1": heading, peak rows, counts, statistics; returns the save
    // name. The first failing step throws VbException.
    QString work(platform::xlsx::Workbook& book, platform::xlsx::Worksheet& sheet1) const;

    // The heading, the peak rows and the counts of "Sheet1"; returns the
    // number of peak rows written.
    int fillSheet1(platform::xlsx::Worksheet& sheet1) const;

    // QovExcelData: the n peak values of "Sheet1" C9.. listed on "Sheet2"
    // and "Sheet3" with average, maximum, minimum (and the judgement row on
    // "Sheet2"). A failing step is skipped; a failure is shown at the end
    // under "QovExcelData" and never reaches the caller.
    void QovExcelData(const platform::xlsx::Workbook& book, int n) const;

    // The save name of a cell value: a number (empty as 0), or a text that
    // reads as one, as its decimal text after a blank (or "-"); anything
    // else throws 13.
    static QString saveName(const platform::xlsx::CellValue& value);

private:
    ExportFrame& frame_;
    PeakDataBindings b_;
};

} // namespace strevant::excel
