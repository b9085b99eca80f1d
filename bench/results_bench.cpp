// The result computations of a saved test on a long curve: every routine,
// and the thirty results as the evaluation of a save forms them. All of them
// must stay linear in the number of samples.
#include "core/appstate.h"
#include "device/devicestate.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "results/curveresults.h"
#include "results/resulttext.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using strevant::core::SpecimenState;
using strevant::device::DeviceSettings;
using strevant::device::SampleRecord;
using strevant::device::SampleStore;
using strevant::platform::ErrorScope;
using strevant::platform::ScriptedPrompts;
using strevant::results::CurveResults;

// A tension test of n samples over 300 s and 30 mm: elastic line, upper
// yield, lower-yield plateau, hardening, necking and a break.
SampleStore tensionCurve(qint32 n)
{
    // The curve rises linearly to 6250 N at u = 0.2, drops 250 N to 6000 N by u = 0.21, wobbles by
    // ±20 N up to u = 0.3, climbs along 1 - (1 - v)^2 to 10000 N at u = 0.8 and then falls towards
    // 8000 N.
    SampleStore store;
    store.Samples.reserve(std::size_t(n));
    for (qint32 i = 0; i < n; ++i) {
        // u runs from 0 up to but not including 1; with n of zero the loop does not run and the
        // store stays empty.
        const double u = double(i) / n;
        double f = 0;
        if (u <= 0.2) {
            f = 31250 * u; // 6250 N at the upper yield
        } else if (u <= 0.21) {
            f = 6250 - 25000 * (u - 0.2);
        } else if (u <= 0.3) {
            f = 6000 + 20 * std::sin(400 * u);
        } else if (u <= 0.8) {
            const double v = (u - 0.3) / 0.5;
            f = 6000 + 4000 * (1 - (1 - v) * (1 - v));
        } else {
            f = 10000 - 10000 * (u - 0.8);
        }
        // The last two samples override the curve with 1200 N and then 50 N, so the force
        // collapses from about 8000 N as at a break.
        if (i >= n - 2) {
            f = i == n - 1 ? 50 : 1200;
        }
        store.Samples.push_back({f, 30 * u, 0, 300 * u});
        // The largest force comes near u = 0.8, at about 10000 N.
        store.MaxForce = std::max(store.MaxForce, f);
    }
    store.SampleCount = n;
    return store;
}

// results is declared last so that the store, specimen, settings and prompts it is built from are
// already constructed.
struct Setup {
    explicit Setup(qint32 n) : store(tensionCurve(n))
    {
        specimen.GaugeLength = 50;
        // The section area equals width times thickness: 10 × 2 = 20.
        specimen.SectionArea = 20;
        specimen.SpecimenWidth = 10;
        specimen.SpecimenThick = 2;
        settings.YieldMethod = 1;
        settings.YieldSlopeRatio = 0.5f;
        settings.ElasticUpper = 0.3f;
        settings.ElasticLower = 0.1f;
    }
    SampleStore store;
    SpecimenState specimen;
    DeviceSettings settings;
    ScriptedPrompts prompts;
    CurveResults results{store, specimen, settings, prompts};
};

void BM_EveryRoutine(benchmark::State& state)
{
    Setup s(qint32(state.range(0)));
    const CurveResults& r = s.results;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.GetBreakPower());
        benchmark::DoNotOptimize(r.GetPressValue(25.0f));
        benchmark::DoNotOptimize(r.MaxPowerEncoder());
        benchmark::DoNotOptimize(r.Elongation());
        benchmark::DoNotOptimize(r.QovGetElasEncoder(2500, 1500));
        // Each yield method from 1 to 4 is set in s.settings before its call, so all four are
        // timed in every iteration.
        for (qint16 m = 1; m <= 4; ++m) {
            s.settings.YieldMethod = m;
            benchmark::DoNotOptimize(r.QovYieldValue());
        }
        benchmark::DoNotOptimize(r.QovGetYieldDownNolvdt());
        benchmark::DoNotOptimize(r.QovGetYangModus());
        benchmark::DoNotOptimize(r.QovSlopeBendTwo());
        benchmark::DoNotOptimize(r.yieldPower());
        benchmark::DoNotOptimize(r.QovGetTimeValueAverage());
    }
    state.SetComplexityN(state.range(0));
    // The counters are taken once after the timing loop, so computing them adds nothing to the
    // measured time.
    for (qint16 m = 1; m <= 4; ++m) {
        s.settings.YieldMethod = m;
        state.counters["yield" + std::to_string(m)] = r.QovYieldValue();
    }
    state.counters["lower"] = r.QovGetYieldDownNolvdt();
    state.counters["modulus"] = r.QovGetYangModus();
    // Any message collected by the scripted prompts marks the run as failed instead of reporting
    // its time.
    if (!s.prompts.messageTexts().isEmpty()) {
        state.SkipWithError("a routine reported an error");
    }
}
// The sizes double from 125000 to 1000000, so the oN fit shows whether the time stays linear.
BENCHMARK(BM_EveryRoutine)->Arg(125000)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_AllThirtyResults(benchmark::State& state)
{
    Setup s(qint32(state.range(0)));
    for (auto _ : state) {
        // Each pass gets a fresh error scope, which its thirty evaluations share.
        ErrorScope err(s.prompts, QStringLiteral("SaveFormualResule"));
        for (qint32 n = 1; n <= 30; ++n) {
            benchmark::DoNotOptimize(
                strevant::results::evaluateResult(n, s.results, 1000.0f, QStringLiteral("000123"), err));
        }
    }
    state.SetComplexityN(state.range(0));
    if (!s.prompts.messageTexts().isEmpty()) {
        state.SkipWithError("the evaluation reported an error");
    }
}
BENCHMARK(BM_AllThirtyResults)->Arg(125000)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
