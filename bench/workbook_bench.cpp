// The workbook part of an export: rows of three cells written (a number, a
// numeric text, a text) and saved. Target: 96,000 cells under 0.5 s, linear
// in rows. And a large sheet opened and taken, and every cell of it read:
// 320,000 cells.
#include "platform/workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstring>

using namespace strevant::platform::xlsx;

namespace {

// The smallest workbook with one sheet "Sheet1".
QString writeTemplate(const QString& folder)
{
    // The six parts below are the content types, the package and workbook relationships, a
    // workbook with its one sheet, an empty sheet and a styles part with a single style.
    const QString path = folder + QStringLiteral("/template.xlsx");
    const char* parts[][2] = {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)"},
        {"xl/styles.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders><cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellXfs></styleSheet>)"},
    };
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& part : parts) {
        // Each buffer is passed with freep 0, so libzip does not free it; the string literals last
        // for the whole program, so they still exist when zip_close reads them.
        zip_file_add(z, part[0], zip_source_buffer(z, part[1], std::strlen(part[1]), 0), 0);
    }
    zip_close(z);
    return path;
}

void BM_WriteAndSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString tpl = writeTemplate(dir.path());
    const QString out = dir.path() + QStringLiteral("/out.xlsx");
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Each iteration reopens the template, so every pass writes into an empty sheet and the
        // time grows only with the number of rows.
        Workbook wb = Workbook::open(tpl);
        Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
        // Rows start at 4 and run to rows + 3, so exactly `rows` rows are written; row 4 gets
        // 0.004, "5" and "No.: 4".
        for (int r = 4; r < rows + 4; ++r) {
            ws.setNumber(r, 1, r * 0.001f);
            ws.setText(r, 2, QString::number(r * 1.25));
            ws.setText(r, 3, QStringLiteral("No.: %1").arg(r));
        }
        wb.saveAs(out);
    }
    // kIsIterationInvariantRate multiplies 3 × rows by the number of iterations and divides by the
    // time, which gives cells per second; at 32000 rows a pass writes 96000 cells.
    state.counters["cells"] = benchmark::Counter(3.0 * rows, benchmark::Counter::kIsIterationInvariantRate);
}
// The row counts double from 8000 to 32000, so the times show whether saving stays linear in rows.
BENCHMARK(BM_WriteAndSave)->Arg(8000)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond);

// A workbook whose sheet holds `rows` rows of four numbers.
QString writeLargeSheet(const QString& folder, int rows)
{
    const QString large = folder + QStringLiteral("/large.xlsx");
    // The template and the large file lie in the same folder; the template is written first and
    // then opened to be filled.
    Workbook wb = Workbook::open(writeTemplate(folder));
    Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= 4; ++c) {
            // Each cell holds r × 0.5 + c, so row 1 holds 1.5, 2.5, 3.5 and 4.5.
            ws.setNumber(r, c, r * 0.5 + c);
        }
    }
    wb.saveAs(large);
    return large;
}

// Opens the large sheet and takes it: the whole sheet is parsed and indexed.
// Then reads one cell, or every cell.
void openLargeSheet(benchmark::State& state, bool everyCell)
{
    QTemporaryDir dir;
    const int rows = static_cast<int>(state.range(0));
    // The large file is written once before the timing loop, so only opening it, taking the sheet
    // and reading are measured.
    const QString large = writeLargeSheet(dir.path(), rows);
    for (auto _ : state) {
        Workbook wb = Workbook::open(large);
        Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
        double sum = 0.0;
        // With everyCell false, both loops start at their last value, so only cell (rows, 4) is
        // read; with it true, all rows × 4 cells are read.
        for (int r = everyCell ? 1 : rows; r <= rows; ++r) {
            for (int c = everyCell ? 1 : 4; c <= 4; ++c) {
                sum += ws.value(r, c).number;
            }
        }
        // The sum is kept so that the reads cannot be optimized away.
        benchmark::DoNotOptimize(sum);
    }
    // In both benchmarks the counter counts all the sheet's cells, 4 × 80000 = 320000, even when
    // only one of them is read.
    state.counters["cells"] = benchmark::Counter(4.0 * rows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OpenLargeSheet(benchmark::State& state) { openLargeSheet(state, false); }
BENCHMARK(BM_OpenLargeSheet)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_ReadLargeSheet(benchmark::State& state) { openLargeSheet(state, true); }
BENCHMARK(BM_ReadLargeSheet)->Arg(80000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A QCoreApplication exists for the whole run, from before the first benchmark starts.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
