// Data-frame throughput: DealDataPower on a stream of 23-byte frames, with the
// main window and the chart as their recording stand-ins. The line delivers at
// most about 83 frames per second.
#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "device/dataframe.h"
#include "device/devicestate.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace strevant::device;
using strevant::core::LanguageState;
using strevant::core::MainWindowStandIn;
using strevant::core::ModuleSub;
using strevant::core::UnitState;
using strevant::core::Units;
using strevant::platform::ProgramFolder;
using strevant::platform::ScriptedPrompts;
using strevant::platform::SettingsStore;

// Formats the value with a fixed number of decimals and pads it on the left with spaces to
// TextFieldLength. The third argument truncates longer text to that length. For example, 5 with 3
// decimals gives "5.000", padded on the left.
QByteArray field(double value, int decimals)
{
    return QByteArray::number(value, 'f', decimals).rightJustified(TextFieldLength, ' ', true);
}

// A tension test's frames: force rising to a peak and falling, crosshead
// moving on, a small extensometer reading.
std::vector<QByteArray> testFrames(int count)
{
    // Each frame is the head byte, three text fields and the status byte. Force is 5 + 400x(1.2 −
    // x): it is 5 at x = 0, peaks at 149 at x = 0.6, and falls to about 85 near x = 1.
    // Displacement runs over 0 to 50 and extension over −0.5 to 0.5.
    std::vector<QByteArray> frames;
    frames.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const double x = double(i) / count;
        const double kgf = 5 + 400 * x * (1.2 - x);
        QByteArray frame;
        frame.append(char(FrameHead));
        frame += field(kgf, 3);
        frame += field(50 * x, 3);
        frame += field(-0.5 + x, 3);
        frame.append(char(StatusData));
        frames.push_back(frame);
    }
    return frames;
}

class Fixture {
public:
    Fixture()
    {
        // Full scale is 4903.25, which is 500 × the force factor of 9.8065. The start force is a
        // thousandth of it, 4.90325.
        loadCell.FullScaleForce = 4903.25f;
        loadCell.StartForce = loadCell.FullScaleForce / 1000;
        units.ForceUnitFactor = 9.8065f;
        units.LengthUnitFactor = 1;
        units.ValueFormat = QStringLiteral("0.00");
    }

    // Marks a run as going and resets the count and maxima to small starting values. It is called
    // again whenever the store grows past the benchmark's limit.
    void startRun()
    {
        run.TestRunning = true;
        store.SampleCount = 0;
        store.MaxForce = 9.8;
        store.MaxDisplacement = 5;
        store.MaxTime = 5;
    }

    QTemporaryDir dir;
    ProgramFolder program{dir.path()};
    LanguageState language;
    ScriptedPrompts prompts;
    ModuleSub sub{program, language, prompts};
    SettingsStore settings{dir.filePath(QStringLiteral("Strevant.ini"))};
    UnitState units;
    MainWindowStandIn window;
    Units unitProcs{units, settings, sub, window, prompts};
    RunState run;
    SampleStore store;
    LoadCellState loadCell;
    RunSupervisorStandIn supervisor;
    ChartStandIn chart;
    // Each call of the clock lambda advances tick by 12 and returns the new value, so the first
    // reading is 12. The lambda captures this, so the path depends on the Fixture staying where it
    // is.
    qint32 tick = 0;
    // Declared last, so every object it takes by reference is constructed first.
    DataFramePath path{run, store, loadCell, units, unitProcs, sub, settings,
                       window, chart, supervisor, prompts, [this] { return tick += 12; }};
};

// A run in progress: every frame is decoded, shown and appended.
void BM_DealDataPowerDuringRun(benchmark::State& state)
{
    Fixture fixture;
    // The 5000 frames are built before timing, so formatting is not measured.
    const std::vector<QByteArray> frames = testFrames(5000);
    fixture.startRun();
    std::size_t i = 0;
    for (auto _ : state) {
        // One frame per iteration. The index wraps to 0 after the 5000th frame.
        fixture.path.DealDataPower(frames[i]);
        if (++i == frames.size()) {
            i = 0;
            fixture.supervisor.calls.clear();
            // Checked only at a wrap, so the store can go past 200000 by up to one pass of 5000
            // frames before the run restarts.
            if (fixture.store.SampleCount > 200000) {
                fixture.startRun();
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
    // kIsRate divides the iteration count by elapsed time, which gives frames per second to set
    // against the line's 83.
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// No run: frames only update the current readouts.
void BM_DealDataPowerIdle(benchmark::State& state)
{
    // startRun is never called, so the store does not grow and needs no reset.
    Fixture fixture;
    const std::vector<QByteArray> frames = testFrames(5000);
    std::size_t i = 0;
    for (auto _ : state) {
        fixture.path.DealDataPower(frames[i]);
        if (++i == frames.size()) {
            i = 0;
            fixture.supervisor.calls.clear();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_DealDataPowerDuringRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DealDataPowerIdle)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
