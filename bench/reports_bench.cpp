// The simple report: ten tests with their chart to PDF (target under 0.5 s),
// and the all-data print of a 1,000-block list, about 30 pages (under 2 s).
#include "core/language.h"
#include "core/modulesub.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/report.h"
#include "platform/settingsstore.h"
#include "reports/simplereport.h"
#include "results/resultlist.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace strevant;

// context holds active, files and counter through ReportMarks, so setting s.active between passes
// changes what the next report is given.
struct Setup {
    QTemporaryDir dir;
    platform::ProgramFolder folder{dir.path()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{folder, language, prompts};
    platform::SettingsStore settings{dir.filePath(QStringLiteral("Strevant.ini"))};
    qint16 active = 20;
    qint16 files = 10;
    qint16 counter = 7;
    reports::ReportContext context{sub, settings, prompts, language, reports::ReportMarks{active, files, counter}};
    results::ResultListStandIn list;
    platform::ReportPresenterStandIn presenter;

    // Each test adds one heading row and six result rows, 7 rows per test: 70 rows for 10 tests
    // and 7000 for 1000.
    explicit Setup(int tests)
    {
        for (int t = 1; t <= tests; ++t) {
            list.addRow({QStringLiteral("No.:%1").arg(t), QStringLiteral("20240101120000"), {}, {}, {}, {}});
            for (int k = 1; k <= 6; ++k) {
                list.addRow({QStringLiteral("0%1").arg(k), QStringLiteral("Result %1(N)").arg(k), QStringLiteral("F"),
                             QString::number(100.5 * k + t), {}, {}});
            }
        }
    }

    // Sets the column 0 header to "No." and shows the six result headers in columns 1 to 6.
    // qovPrintNumber 6 matches those six results. The report keeps a raw pointer to this Setup's
    // list, so the report must not outlive the Setup.
    void fill(reports::SimpleReport& rep)
    {
        platform::Report& r = rep.report();
        r.control(QStringLiteral("PageHeader"), 0).text = QStringLiteral("No.");
        for (int k = 1; k <= 6; ++k) {
            r.control(QStringLiteral("PageHeader"), k).text = QStringLiteral("Result %1(N)").arg(k);
            r.control(QStringLiteral("PageHeader"), k).visible = true;
        }
        rep.qovPrintNumber = 6;
        rep.lstViewInput = &list;
    }
};

// Draws a white picture with a red line from bottom left to top right, one pixel per column. For
// 567×375 the last column, x = 566, lands at y = 374 − 373 = 1.
QImage chartPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < w; ++x) {
        image.setPixel(x, h - 1 - (x * (h - 1)) / w, qRgb(255, 0, 0));
    }
    return image;
}

void BM_EasyPrintTenTestsToPdf(benchmark::State& state)
{
    Setup s(10);
    const QImage plot = chartPicture(567, 375);
    const QImage frame = chartPicture(600, 396);
    const QString pdf = s.dir.filePath(QStringLiteral("easy.pdf"));
    for (auto _ : state) {
        // active is set again before each report, so every iteration starts with the same value.
        s.active = 20;
        reports::SimpleReport rep(s.context);
        s.fill(rep);
        rep.report().control(QStringLiteral("imgshape")).picture = plot;
        rep.report().control(QStringLiteral("imgBak")).picture = frame;
        // The report is laid out through the presenter before the PDF is written.
        platform::showReport(rep.report(), s.presenter);
        try {
            rep.report().writePdf(pdf);
        } catch (const platform::VbException&) {
            // A failed write is reported, but the loop goes on to the next pass.
            state.SkipWithError("PDF not written");
        }
    }
}
BENCHMARK(BM_EasyPrintTenTestsToPdf)->Unit(benchmark::kMillisecond);

void BM_AllDataThousandBlocks(benchmark::State& state)
{
    Setup s(1000);
    int pages = 0;
    for (auto _ : state) {
        // The all-data print uses the value 10 here, against 20 in the PDF benchmark.
        s.active = 10;
        reports::SimpleReport rep(s.context);
        s.fill(rep);
        platform::showReport(rep.report(), s.presenter);
        // The page count from the last pass is kept and reported as the "pages" counter.
        pages = int(rep.report().pages().size());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_AllDataThousandBlocks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set only when none is given. A QGuiApplication must exist before
    // the reports draw their pictures.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
