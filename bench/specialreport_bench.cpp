// The special report: vasko built from its stored record plus one
// preparation of 25 specimens by 8 columns (target under 20 ms), and one page
// to PDF (under 1 s).
#include "core/language.h"
#include "core/modulesub.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/deferrederror.h"
#include "platform/report.h"
#include "platform/settingsstore.h"
#include "results/resultlist.h"
#include "specialreport/reportgrid.h"
#include "specialreport/reportmodule.h"
#include "specialreport/vasko.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace strevant;

struct Setup {
    QTemporaryDir dir;
    // dir comes before folder and settings, and folder, language and prompts come before sub,
    // because each of these members is built from members declared above it.
    platform::ProgramFolder folder{dir.path()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{folder, language, prompts};
    platform::SettingsStore settings{dir.filePath(QStringLiteral("Strevant.ini"))};
    results::ResultListStandIn list;

    Setup()
    {
        static const char* const Codes[8] = {"W", "H", "F", "T", "T1", "E", "T2", "Lb"};
        static const int Numbers[8] = {3, 4, 5, 8, 9, 6, 10, 16};
        for (int k = 0; k < 8; ++k) {
            // For k = 0 this writes Head100 = 3 and Head200 = 1 in section Head, one pair for each
            // of the eight columns.
            sub.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head10%1").arg(k), QString::number(Numbers[k]));
            sub.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head20%1").arg(k), QStringLiteral("1"));
        }
        // There are twenty-five tests, each a heading row followed by eight result rows, 225 rows
        // in all; the first result of test 1 is 100.25 × 1 + 1 = 101.25.
        for (int t = 1; t <= 25; ++t) {
            list.addRow({QStringLiteral("No.:%1").arg(t), QStringLiteral("20240101120000"), {}, {}, {}, {}});
            for (int k = 0; k < 8; ++k) {
                list.addRow({QStringLiteral("0%1").arg(k + 1), QStringLiteral("Result %1(MPa)").arg(k + 1),
                             QString::fromLatin1(Codes[k]), QString::number(100.25 * (k + 1) + t), {}, {}});
            }
        }
    }

    // Fills the grid from the list inside one error scope, then lays it out with the row count
    // that fillGrid returned.
    qint16 prepare(specialreport::ReportModule& module)
    {
        platform::ErrorScope err(prompts, QStringLiteral("prepare"));
        const qint16 n = module.fillGrid(list, err);
        module.layOut(n);
        return n;
    }
};

void BM_VaskoFromRecordAndOnePreparation(benchmark::State& state)
{
    Setup s;
    // Grid, vasko and module are built inside the loop, so building vasko from its stored record
    // is timed with each preparation, while the settings and the list are built only once.
    for (auto _ : state) {
        specialreport::ReportGrid grid;
        specialreport::VaskoInstance vasko{specialreport::VaskoContext{s.sub, s.settings, s.prompts}};
        specialreport::ReportModule module{grid, vasko, s.sub, s.prompts};
        benchmark::DoNotOptimize(s.prepare(module));
    }
}
BENCHMARK(BM_VaskoFromRecordAndOnePreparation)->Unit(benchmark::kMillisecond);

void BM_OnePageToPdf(benchmark::State& state)
{
    Setup s;
    specialreport::ReportGrid grid;
    specialreport::VaskoInstance vasko{specialreport::VaskoContext{s.sub, s.settings, s.prompts}};
    specialreport::ReportModule module{grid, vasko, s.sub, s.prompts};
    // The report is prepared once outside the loop, so only running it and writing the PDF are
    // timed.
    s.prepare(module);
    platform::Report& r = vasko.get().report();
    QImage picture(900, 360, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Both picture controls get the same white 900 × 360 image, so the page is drawn with its
    // pictures in place.
    r.control(QStringLiteral("imgBak")).picture = picture;
    r.control(QStringLiteral("imgshape")).picture = picture;
    r.setPrinterDeviceName(QStringLiteral("bench"));
    const QString pdf = s.dir.filePath(QStringLiteral("vasko.pdf"));
    for (auto _ : state) {
        r.run();
        r.writePdf(pdf);
    }
}
BENCHMARK(BM_OnePageToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set only when no platform is given, and it is set before
    // QGuiApplication is constructed, because that is when Qt loads its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
