// Chart drawing on a 100,000-sample tension test: the full redraw of one view
// (frame and whole curve, as after a view change or a refit) and the live
// increment of the timed drawing (the samples of one 300 ms turn at 50
// frames per second). The live draw must stay well under the 300 ms turn.
#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "device/devicestate.h"
#include "mainwindow/chart/charthost.h"
#include "mainwindow/chart/chartstate.h"
#include "mainwindow/chart/chartsurface.h"
#include "mainwindow/chart/livechart.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace strevant;
using mainwindow::ChartSurface;

// The 100,000 samples fill the store, and each full redraw or view change reports them as
// processed items, so the rate reads as samples of curve per second.
constexpr int SampleTotal = 100000;
// One turn of 300 ms at 50 frames per second is 0.3 × 50 = 15 samples, the number
// BM_LiveIncrement100k leaves undrawn on each pass.
constexpr int SamplesPerTurn = 15; // 50 frames per second, one turn per 300 ms

// Members are constructed in declaration order before this body runs, so every state object handed
// to LiveChart already exists. The body then makes the surfaces, binds the chart and fills the
// store.
struct Chart {
    Chart()
    {
        units.ForceUnitFactor = 1;
        units.LengthUnitFactor = 1;
        specimen.SectionArea = 20;
        specimen.GaugeLength = 50;
        // The chart state gets its colours here, before LiveChart is built on it.
        mainwindow::InitColor(chart);
        window.resize(1280, 1024);
        // Both surfaces have the window as parent, so the window deletes them. The raw pointers
        // stay valid for as long as the window lives.
        picGridText = new ChartSurface(ChartSurface::Border::None, &window);
        PicPaint = new ChartSurface(ChartSurface::Border::FixedSingle, &window);
        // The text surface starts 600 units left of the plot (60 against 660) and is 600 wider
        // (11775 against 11175), so both end at 11835. It reaches 300 lower (8025 against 7725),
        // which leaves a margin on the left and below for axis text.
        picGridText->move(60, 450, 11775, 7575);
        PicPaint->move(660, 450, 11175, 7275);
        live = std::make_unique<mainwindow::LiveChart>(
            mainwindow::ChartBindings{chart, stored, store, run, loadCell, units, specimen, unitTexts, host, prompts},
            *picGridText, *PicPaint);

        // Elastic rise, yield, hardening, necking and break over 60 mm.
        store.Samples.resize(SampleTotal);
        // Displacement d runs from 0 to 59.9994. Force rises linearly to 2 × 9000 = 18000 at d =
        // 2. It then follows 18000 + 4000·sin, which peaks at 22000 near d ≈ 32.4 and ends near
        // 18564 at d = 60. A ±30 ripple is added on every sample.
        for (int i = 0; i < SampleTotal; ++i) {
            const double d = 60.0 * i / SampleTotal;
            double f = d < 2 ? d * 9000 : 18000 + 4000 * std::sin((d - 2) / 58 * 3.0);
            f += 30 * std::sin(i * 0.7);
            device::SampleRecord& r = store.Samples[std::size_t(i)];
            r.Force = f;
            r.Displacement = d;
            r.Time = i * 0.02;
            r.Extension = d * 0.4;
            // The peak tracked here includes the ripple, so it comes out close to 22030.
            store.MaxForce = std::max(store.MaxForce, f);
        }
        // The maxima match the generated ranges: displacement to 60 mm, time 100000 × 0.02 = 2000,
        // and extension 60 × 0.4 = 24.
        store.SampleCount = SampleTotal;
        store.MaxDisplacement = 60;
        store.MaxTime = SampleTotal * 0.02;
        store.MaxExtension = 24;
        live->ChkCYValue(mainwindow::ViewLoadDisp, true);
    }

    // The temporary folder must be declared above settings and sub, which take their paths from
    // it. The folder is removed when the Chart is destroyed.
    QTemporaryDir dir;
    platform::SettingsStore settings{dir.filePath(QStringLiteral("s.ini"))};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{platform::ProgramFolder(dir.path()), language, prompts};
    core::MainWindowStandIn mainWindow;
    core::UnitState units;
    core::Units unitTexts{units, settings, sub, mainWindow, prompts};
    mainwindow::ChartState chart;
    mainwindow::StoredTests stored;
    device::SampleStore store;
    device::RunState run;
    device::LoadCellState loadCell;
    core::SpecimenState specimen;
    mainwindow::ChartHostStandIn host;
    QWidget window;
    ChartSurface* picGridText = nullptr;
    ChartSurface* PicPaint = nullptr;
    // Declared last, so it is destroyed first, before the window deletes the surfaces it refers
    // to.
    std::unique_ptr<mainwindow::LiveChart> live;
};

// state.range(0) is the view drawn. It is registered below for the load–displacement and
// stress–strain views.
void BM_FullRedraw100k(benchmark::State& state)
{
    Chart c;
    c.host.tab = qint16(state.range(0));
    // Applied for the view under test, after the constructor has applied it for the
    // load–displacement view.
    c.live->ChkCYValue(c.host.tab, true);
    for (auto _ : state) {
        c.chart.OldXVaule = 0; // forces frame and whole curve
        c.live->DrawLineGrid(c.host.tab);
        // Reading the image's bits after each draw keeps the drawing from being optimised away.
        benchmark::DoNotOptimize(c.PicPaint->Image().constBits());
    }
    state.SetItemsProcessed(state.iterations() * SampleTotal);
}
BENCHMARK(BM_FullRedraw100k)->Arg(mainwindow::ViewLoadDisp)->Arg(mainwindow::ViewStressStrain)->Unit(benchmark::kMillisecond);

// Each pass switches host.tab between the load–displacement and load–time views. stbPicshow_Click
// then receives the view being left, while host.tab already holds the new one.
void BM_ViewChange100k(benchmark::State& state)
{
    Chart c;
    for (auto _ : state) {
        const qint16 previous = c.host.tab;
        c.host.tab = previous == mainwindow::ViewLoadDisp ? mainwindow::ViewLoadTime : mainwindow::ViewLoadDisp;
        c.live->stbPicshow_Click(previous);
    }
    state.SetItemsProcessed(state.iterations() * SampleTotal);
}
BENCHMARK(BM_ViewChange100k)->Unit(benchmark::kMillisecond);

void BM_LiveIncrement100k(benchmark::State& state)
{
    Chart c;
    c.host.tab = mainwindow::ViewLoadDisp;
    // The frame and whole curve are drawn once, outside the timed loop, so only the increment is
    // measured.
    c.live->DrawLineGrid(c.host.tab); // frame and curve in place
    for (auto _ : state) {
        // 100000 − 1 − 15 = 99984, which leaves samples 99985 to 99999 (15 of them) to draw.
        c.chart.LastDrawnIndex = SampleTotal - 1 - SamplesPerTurn;
        // Reset together with LastDrawnIndex on every pass, so each iteration starts from the same
        // state.
        c.chart.DrawTickCount = 3;
        c.live->DrawLineGridTimeCounter(c.host.tab);
    }
    state.SetItemsProcessed(state.iterations() * SamplesPerTurn);
}
BENCHMARK(BM_LiveIncrement100k)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set only when none is given, so a caller's choice stands.
    // QApplication must exist before any Chart builds its widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown command-line arguments end the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
