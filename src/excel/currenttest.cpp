/*
 * Fills the current-test workbook inside an ExportFrame. gates reads the print item and refuses an
 * empty result list. gatesAfterProgress requires saved samples. work then writes the results to
 * the template's first sheet and the samples to "Sheet3". It also saves the chart bitmap and
 * returns the save name, which the frame uses for the workbook file.
 */
#include "excel/currenttest.h"

#include "core/appstate.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "excel/chartpicture.h"
#include "excel/resultheading.h"
#include "platform/programname.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/workbook.h"
#include "reports/chartcapture.h"
#include "results/resultlist.h"

namespace strevant::excel {

namespace vb = platform::vb;
using platform::MsgIcon;
using platform::VbException;
using platform::xlsx::CellType;
using platform::xlsx::Worksheet;
namespace vberr = platform::vberr;

// Rounds to one decimal and converts with a point: 40.54 gives " 40.5%".
QString progressLabel(double percent)
{
    return QLatin1Char(' ') + vb::CStr(vb::Round(percent, 1), vb::DecimalSign::Point) + QLatin1Char('%');
}

CurrentTestExport::CurrentTestExport(ExportFrame& frame, CurrentTestBindings bindings)
    : frame_(frame), b_(std::move(bindings))
{
}

void CurrentTestExport::menuFileOut_Click()
{
    frame_.run(makeExport());
}

Export CurrentTestExport::makeExport()
{
    Export e;
    e.row = ExportRows::currentTest();
    e.name = QStringLiteral("menuFileOut_Click");
    // Each lambda captures this, so the Export must not outlive the CurrentTestExport.
    e.gates = [this](ExportRun& run) { return gates(run); };
    e.gatesAfterProgress = [this](ExportRun& run) { return samplesSavedGate(run, b_.DataSaved); };
    e.work = [this](ExportRun& run) { return work(run); };
    // The chart picture brings the chart back itself, on failure too.
    return e;
}

bool CurrentTestExport::gates(ExportRun&)
{
    // Stored in a member because work reads it later in the same run; it is re-read on every
    // export.
    StrItem_ = b_.settings.read(QStringLiteral("SysPrintf"), QStringLiteral("StrItem"), QString());
    // Zero result rows ends the export as Gated, before the progress window opens.
    return b_.listvResult.rowCount() > 0;
}

QString CurrentTestExport::work(ExportRun& run)
{
    run.progress(5, QStringLiteral("5%"));
    Worksheet& ws = run.sheet();
    writeResultHeading(ws, b_.sub, b_.settings,
                       [&](int percent) { run.progress(percent, QString::number(percent) + QLatin1Char('%')); });

    const int n = b_.listvResult.rowCount();
    // Row 3 carries the result count, the force and length factors, and the print item with a 'b'
    // suffix.
    ws.setNumber(3, 1, qint32(n));
    ws.setNumber(3, 3, b_.units.ForceUnitFactor);
    ws.setNumber(3, 4, b_.units.LengthUnitFactor);
    ws.setText(3, 5, StrItem_ + QLatin1Char('b'));
    // Result j goes to row 3 + j, so the first result lands in row 4.
    for (int j = 1; j <= n; ++j) {
        const results::ResultRow row = b_.listvResult.rowAt(j - 1);
        const QString items[] = {row.item, row.code, row.value, row.formula, row.note};
        for (int c = 0; c < 5; ++c) {
            ws.setText(3 + j, c + 1, items[c]);
        }
        // The bar and the label use different formulas: with n = 3 and j = 3, the bar is Round(61)
        // = 61 and the label is " 52.5%".
        run.progress(int(vb::Round(30.0 * j / n + 31)), progressLabel(30.0 * j / (n + 1) + 30));
    }
    run.progress(60, QStringLiteral("60%"));

    // The sample sheet takes at most MaxExportSamples; the store keeps its count.
    Worksheet samples = run.workbook().sheet(QStringLiteral("Sheet3"));
    qint32 m = b_.store.SampleCount;
    // Only the count written to the sheet is capped; the store keeps all its samples, and the
    // message appears once per export.
    if (m >= MaxExportSamples) {
        m = MaxExportSamples;
        run.prompts().message(QStringLiteral("MaxDataNum>32000"), MsgIcon::Critical, platform::ProgramName);
    }
    samples.setText(1, 1, QStringLiteral("Total Number:"));
    samples.setNumber(1, 2, m);
    samples.setText(2, 1, QStringLiteral(u"力量（N）"));
    samples.setText(2, 2, QStringLiteral(u"位移（mm）"));
    samples.setText(2, 3, QStringLiteral(u"时间（秒）"));
    // With m = 0 the loop does not run, so no division by zero occurs.
    for (qint32 j = 1; j <= m; ++j) {
        const device::SampleRecord& s = b_.store.at(j - 1);
        samples.setNumber(3 + j, 1, s.Force);
        samples.setNumber(3 + j, 2, s.Displacement);
        samples.setNumber(3 + j, 3, s.Time);
        run.progress(int(vb::Round(40.0 * j / m + 61)), progressLabel(40.0 * j / (m + 1) + 60));
    }
    run.progress(100, QStringLiteral("100%"));

    // Cell (4, 1) holds the first result's item, written above; its numeric value becomes the file
    // name of both the bitmap and the workbook.
    const QString saveName = vb::CStr(platform::xlsx::numberOf(ws.value(4, 1)), vb::DecimalSign::Point);
    // The bitmap is saved before the workbook, which the frame saves only after work returns.
    saveChartPicture(b_.chart, b_.plotLeft ? b_.plotLeft() : 0, run.bitmapPath(saveName));

    Worksheet companySheet = run.workbook().sheet(QStringLiteral("Sheet2"));
    companySheet.setNumber(4000, 1, qint32(1));
    companySheet.setText(3, 1, b_.selPrintName ? b_.selPrintName() : QString());
    return saveName;
}

} // namespace strevant::excel
