// The stream receive path: cutting 23-byte data frames out of the byte
// stream and decoding each one (DealDataPower). The line brings at most about
// 83 frames a second; the target is above 100,000 frames a second on one core.

#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "device/dataframe.h"
#include "device/devicestate.h"
#include "device/receiver.h"
#include "platform/commport.h"
#include "platform/fakeserialdevice.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using namespace strevant;
using namespace strevant::device;

QByteArray field(const QByteArray& text)
{
    return text.rightJustified(TextFieldLength, ' ', true);
}

QByteArray frameOf(double kgf, double mm, double ext)
{
    QByteArray frame(1, char(FrameHead));
    frame += field(QByteArray::number(kgf, 'f', 2));
    frame += field(QByteArray::number(mm, 'f', 3));
    frame += field(QByteArray::number(ext, 'f', 3));
    frame.append(char(StatusData));
    return frame;
}

// A second of the line at 19200 baud: 83 frames of a rising test, with a few
// bytes of noise in front.
QByteArray lineSecond(int seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.05, 0.05);
    QByteArray bytes("\x01\x02\x03", 3);
    for (int i = 0; i < 83; ++i) {
        bytes += frameOf(10 + i * 0.5 + jitter(random), i * 0.01, i * 0.005);
    }
    return bytes;
}

// The data-frame path with everything it touches.
struct Rig {
    Rig()
    {
        loadCell.FullScaleForce = 4903.25f;
        loadCell.StartForce = 4.90325f;
        loadCell.LimitForce = 4658.0875f;
        units.ForceUnitFactor = 1;
        units.LengthUnitFactor = 1;
        units.ValueFormat = QStringLiteral("0.00");
    }

    // A run with the sample store reset now and then, so it stays small.
    void startRun()
    {
        run.TestRunning = true;
        store.SampleCount = 0;
        store.MaxForce = 0;
    }

    QTemporaryDir dir;
    platform::ProgramFolder program{dir.path()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    platform::SettingsStore settings{dir.filePath(QStringLiteral("Strevant.ini"))};
    core::UnitState units;
    core::MainWindowStandIn window;
    core::Units unitProcs{units, settings, sub, window, prompts};
    RunState run;
    SampleStore store;
    LoadCellState loadCell;
    RunSupervisorStandIn supervisor;
    ChartStandIn chart;
    DataFramePath path{run, store, loadCell, units, unitProcs, sub, settings, window, chart, supervisor, prompts};
};

// Cutting alone.
void BM_CutFrames(benchmark::State& state)
{
    const QByteArray second = lineSecond(1);
    FrameCutter cutter;
    QByteArray frames;
    qint64 count = 0;
    for (auto _ : state) {
        frames.resize(0);
        cutter.feed(second, frames);
        count += frames.size() / DataFrameSize;
        benchmark::DoNotOptimize(frames.data());
    }
    state.SetItemsProcessed(count);
}
BENCHMARK(BM_CutFrames);

// Cutting plus DealDataPower, without a run (live readouts and supervision)
// or during a run (samples appended).
void BM_CutAndDecode(benchmark::State& state)
{
    const bool running = state.range(0) != 0;
    const QByteArray second = lineSecond(2);
    Rig rig;
    FrameCutter cutter;
    QByteArray frames;
    qint64 count = 0;
    if (running) {
        rig.startRun();
    }
    for (auto _ : state) {
        frames.resize(0);
        cutter.feed(second, frames);
        for (qsizetype i = 0; i + DataFrameSize <= frames.size(); i += DataFrameSize) {
            rig.path.DealDataPower(QByteArrayView(frames).sliced(i, DataFrameSize));
        }
        count += frames.size() / DataFrameSize;
        rig.supervisor.calls.clear();
        if (running && rig.store.SampleCount > 20000) {
            rig.startRun();
        }
    }
    state.SetItemsProcessed(count);
    state.SetLabel(running ? "run" : "idle");
}
BENCHMARK(BM_CutAndDecode)->Arg(0)->Arg(1);

// The whole receive event: bytes through the serial port control, the
// receive event from the event loop, cutting and decoding.
void BM_ReceiveEvent(benchmark::State& state)
{
    const QByteArray second = lineSecond(3);
    Rig rig;
    auto fake = std::make_unique<platform::FakeSerialDevice>();
    platform::FakeSerialDevice& dev = *fake;
    dev.addDevice(QStringLiteral("/dev/fake1"));
    platform::CommPort port(std::move(fake));
    port.setPortMap({QStringLiteral("/dev/fake1")});
    port.setSettings(QStringLiteral("19200,n,8,1"));
    port.setInputMode(platform::CommPort::comInputModeBinary);
    port.setPortOpen(true);
    port.setRThreshold(DataFrameSize);
    LinkState link;
    link.Streaming = true;
    bool returnRequested = false;
    qint16 returnDelay = 0;
    qint64 count = 0;
    Receiver receiver(
        port, link, returnRequested, returnDelay,
        [&](QByteArrayView frame) {
            rig.path.DealDataPower(frame);
            ++count;
        },
        Receiver::ReplyHandler());
    for (auto _ : state) {
        dev.feed(second);
        QCoreApplication::processEvents();
        rig.supervisor.calls.clear();
    }
    state.SetItemsProcessed(count);
}
BENCHMARK(BM_ReceiveEvent);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
