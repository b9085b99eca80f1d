/*
 * Builds the peak-data export. Its gates run before the frame's receive pause. work fills "Sheet1"
 * with the shared heading and the result rows whose code is "F". QovExcelData then reads those
 * values back from "Sheet1" column C and lists them on "Sheet2" and "Sheet3" with their average,
 * maximum and minimum. saveName turns cell A4 into the save name. The order matters: QovExcelData
 * depends on the rows fillSheet1 wrote in the same run, and on the count it returned.
 */
#include "excel/peakdata.h"

#include "core/modulesub.h"
#include "excel/resultheading.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "results/resultlist.h"

#include <array>

namespace strevant::excel {

using platform::ErrorScope;
using platform::MsgIcon;
using platform::VbException;
using platform::xlsx::CellType;
using platform::xlsx::CellValue;
using platform::xlsx::numberOf;
using platform::xlsx::Worksheet;
namespace vb = platform::vb;
namespace vberr = platform::vberr;

namespace {

// Column numbers are 1-based, so A is 1.
constexpr int ColA = 1;
constexpr int ColB = 2;
constexpr int ColC = 3;

// Puts a value read from one cell into another.
void copyValue(Worksheet& to, int row, int column, const CellValue& v)
{
    // Numbers stay numeric. Any other cell type, empty cells included, is written as text.
    if (v.type == CellType::Number) {
        to.setNumber(row, column, v.number);
    } else {
        to.setText(row, column, v.text);
    }
}

} // namespace

void PeakDataExport::QovExcelmenuFileOut_file()
{
    frame_.run(makeExport());
}

Export PeakDataExport::makeExport()
{
    Export e;
    e.row = ExportRows::peakData();
    e.name = QStringLiteral("QovExcelmenuFileOut_file");
    e.gatesBeforePause = [this](ExportRun&) { return gates(); };
    e.work = [this](ExportRun& run) { return work(run.workbook(), run.sheet()); };
    return e;
}

bool PeakDataExport::gates() const
{
    const QString title = b_.sub.loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo"));
    // Two or fewer samples are refused. This is the same limit as the grid export's MinSamples of
    // 3.
    if (b_.SampleCount <= 2) {
        b_.prompts.message(b_.sub.loadStr(QStringLiteral("system"), QStringLiteral("DataErr ")), MsgIcon::Critical,
                           title);
        return false;
    }
    if (!b_.DataSaved) {
        b_.prompts.message(b_.sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr80")), MsgIcon::Information,
                           title);
        return false;
    }
    return true;
}

int PeakDataExport::fillSheet1(Worksheet& s) const
{
    // No step callback is passed, so the heading reports no progress here.
    writeResultHeading(s, b_.sub, b_.settings);

    const results::ResultListView& list = b_.listvResult;
    int written = 0;
    for (int i = 0; i < list.rowCount(); ++i) {
        const results::ResultRow row = list.rowAt(i);
        // A4 takes the first row's item whatever its code. saveName later reads this cell as a
        // number.
        if (i == 0) {
            s.setText(4, ColA, row.item);
        }
        // Skipped rows do not advance written, so the peak rows sit with no gaps from row 9.
        if (row.code != QLatin1String(PeakCode)) {
            continue;
        }
        const int r = FirstPeakRow + written;
        // The five fields go to columns A to E, which puts row.value in column C, the column
        // QovExcelData reads. The third peak goes to row 11.
        const std::array<const QString*, 5> texts{&row.item, &row.code, &row.value, &row.formula, &row.note};
        for (int c = 0; c < 5; ++c) {
            s.setText(r, ColA + c, *texts[std::size_t(c)]);
        }
        ++written;
    }
    s.setNumber(3, ColA, b_.SampleCount);
    // B3 counts every row of the list, not only the peak rows.
    s.setNumber(3, ColB, list.rowCount());
    return written;
}

void PeakDataExport::QovExcelData(const platform::xlsx::Workbook& book, int n) const
{
    ErrorScope err(b_.prompts, QStringLiteral("QovExcelData"));
    const Worksheet sheet1 = book.sheet(QStringLiteral("Sheet1"));
    Worksheet sheet2 = book.sheet(QStringLiteral("Sheet2"));
    Worksheet sheet3 = book.sheet(QStringLiteral("Sheet3"));
    // Peak i is "Sheet1" row 9+i, column C.
    auto peak = [&](int i) { return sheet1.value(FirstPeakRow + i, ColC); };

    double maximum = 0;
    double minimum = 0;
    // Maximum and minimum both start from the first peak. The loops below compare it again, which
    // changes nothing.
    err.attempt([&] {
        maximum = numberOf(peak(0));
        minimum = maximum;
    });
    for (int i = 0; i < n; ++i) {
        err.attempt([&] {
            const double x = numberOf(peak(i));
            if (x <= minimum) {
                minimum = x;
            }
        });
    }
    for (int i = 0; i < n; ++i) {
        err.attempt([&] {
            const double x = numberOf(peak(i));
            if (x >= maximum) {
                maximum = x;
            }
        });
    }
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        // Each addition runs in its own attempt, so one unreadable cell drops only its own value
        // from the sum.
        err.attempt([&] { sum += numberOf(peak(i)); });
    }
    double average = 0;
    // With peaks 10, 20 and 30, the sum is 60 and the average is 20.
    err.attempt([&] { average = vb::Divide(sum, double(n)); });

    for (int i = 0; i < n; ++i) {
        // Peak i goes to row 13+i of both sheets, with its number i+1 in A and its value in B.
        const int r = FirstListedRow + i;
        for (Worksheet* s : {&sheet2, &sheet3}) {
            err.attempt([&] { s->setNumber(r, ColA, i + 1); });
            err.attempt([&] { copyValue(*s, r, ColB, peak(i)); });
        }
    }
    struct Summary {
        QString label;
        double value;
    };
    const Summary averageRow{QStringLiteral("平均值："), average};
    const Summary maximumRow{QStringLiteral("最大值："), maximum};
    const Summary minimumRow{QStringLiteral("最小值："), minimum};
    const std::array<const Summary*, 3> below{&averageRow, &maximumRow, &minimumRow};
    for (std::size_t k = 0; k < below.size(); ++k) {
        // The summary rows follow the list directly. With n = 3, the average is on row 16, the
        // maximum on 17 and the minimum on 18.
        const int r = FirstListedRow + n + int(k);
        for (Worksheet* s : {&sheet2, &sheet3}) {
            err.attempt([&] { s->setText(r, ColA, below[k]->label); });
            err.attempt([&] { s->setNumber(r, ColB, below[k]->value); });
        }
    }
    // With n = 3 this is row 19. The judgement row exists on "Sheet2" only, and its text fills
    // columns B to F.
    const int judgement = FirstListedRow + n + 3;
    err.attempt([&] { sheet2.setText(judgement, ColA, QStringLiteral("判定")); });
    for (int c = ColB; c <= ColB + 4; ++c) {
        err.attempt([&] { sheet2.setText(judgement, c, QStringLiteral("合格.不合格")); });
    }
    // The corner of "Sheet3": C1:D3.
    const std::array<const Summary*, 3> corner{&maximumRow, &minimumRow, &averageRow};
    // The corner lists maximum, minimum, then average, which is not the order of the rows below
    // the list.
    for (std::size_t k = 0; k < corner.size(); ++k) {
        const int r = 1 + int(k);
        err.attempt([&] { sheet3.setText(r, ColC, corner[k]->label); });
        err.attempt([&] { sheet3.setNumber(r, ColC + 1, corner[k]->value); });
    }
}

QString PeakDataExport::saveName(const CellValue& value)
{
    // The cell is first read as a number and then formatted with vb::Str.
    return vb::Str(numberOf(value));
}

QString PeakDataExport::work(platform::xlsx::Workbook& book, Worksheet& sheet1) const
{
    const int n = fillSheet1(sheet1);
    QovExcelData(book, n);
    return saveName(book.sheet(QStringLiteral("Sheet1")).value(4, ColA));
}

} // namespace strevant::excel
