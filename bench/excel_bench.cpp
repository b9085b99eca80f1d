// The current-test export of a 1,000,000-sample store: 32000 sample rows, 20
// result rows, the chart picture and the save, the opener stubbed. Target:
// under 1 s on 2 cores.
#include "core/alarm.h"
#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "device/paramblock.h"
#include "excel/currenttest.h"
#include "excel/exportframe.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "records/deletion.h"
#include "reports/chartcapture.h"
#include "results/resultlist.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace strevant;

namespace {

// A progress view that ignores show and close and counts update calls.
class Progress : public device::ProgressView {
public:
    void show(const QString&) override {}
    void update(int, const QString&) override { ++updates; }
    void close() override {}
    int updates = 0;
};

// A chart of the main window's size: both pictures in one colour.
class Chart : public reports::ChartPort {
public:
    // The tab starts at 1. showTab stores the tab it is given, so currentTab returns the last one
    // shown.
    qint16 currentTab() const override { return tab; }
    QString tabCaption(qint16) const override { return {}; }
    QString ChangeUnit(qint16, quint8) const override { return {}; }
    void showTab(qint16 t) override { tab = t; }
    float XShowMax() const override { return 100; }
    float YShowMax() const override { return 50; }
    void DrawGrid(float, float, bool) override {}
    void setLastDrawnIndex(qint32) override {}
    void DrawLineGrid(qint16) override {}
    // A new 900×560 white image is built on every call. The frame picture below is 80 pixels wider
    // and light gray.
    QImage plotImage() const override
    {
        QImage image(900, 560, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    QImage frameImage() const override
    {
        QImage image(980, 560, QImage::Format_RGB32);
        image.fill(Qt::lightGray);
        return image;
    }
    qint16 tab = 1;
};

void BM_CurrentTestExport(benchmark::State& state)
{
    // Everything up to the loop is built once per benchmark run, so the timed part is only
    // menuFileOut_Click.
    QTemporaryDir dir;
    // STREVANT_TEMPLATE_DIR joins with the literal into one path at compile time. The copy's
    // result is not checked; a missing template would show up as an outcome other than Done.
    QFile::copy(QStringLiteral(STREVANT_TEMPLATE_DIR "/novix.xlsx"), dir.filePath(QStringLiteral("novix.xlsx")));
    QDir(dir.path()).mkdir(QStringLiteral("excel"));
    platform::ProgramFolder program{dir.path()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    platform::SettingsStore settings{dir.filePath(QStringLiteral("Strevant.ini"))};
    core::AlarmState alarmState;
    core::MainWindowStandIn window;
    core::AlarmCentre alarms{alarmState, sub, settings, program, window, prompts};
    records::SerialReceiveStandIn receive;
    device::LinkState link;
    link.Streaming = true;
    device::RunState run;
    Progress progress;
    excel::MousePointerStandIn pointer;
    // Of the three lambdas, the first always returns true and the other two return empty strings.
    excel::ExportFrame frame{excel::FrameBindings{prompts, sub, program, alarms, receive, [] { return true; }, link,
                                                  run, progress, pointer, [] { return QString(); },
                                                  [] { return QString(); }}};

    results::ResultListStandIn list;
    // One heading row with a number and time stamp, then 19 result rows for k = 1 to 19, for 20
    // rows in all.
    list.rows.push_back({QStringLiteral("No.:1"), QStringLiteral("20240101120000"), {}, {}, {}, {}});
    for (int k = 1; k < 20; ++k) {
        list.rows.push_back({QString::number(k), QStringLiteral("Item(N)"), QStringLiteral("F"),
                             QStringLiteral("12.5"), QStringLiteral("F/S"), QStringLiteral("note")});
    }
    core::UnitState units;
    units.ForceUnitFactor = 1;
    units.LengthUnitFactor = 1;
    bool dataSaved = true;
    device::SampleStore store;
    store.Samples.resize(1000000);
    for (std::size_t i = 0; i < store.Samples.size(); ++i) {
        // Samples are given in member order. The last one, i = 999999, has force 499999.5,
        // displacement 999.999 and time 9999.99; extension is always 0.
        store.Samples[i] = {0.5 * double(i), 0.001 * double(i), 0, 0.01 * double(i)};
    }
    // SampleCount is set to the full million after the vector is filled.
    store.SampleCount = qint32(store.Samples.size());
    Chart chart;
    // The two lambdas always return 80 and "Lab".
    excel::CurrentTestExport exporter{frame, {sub, settings, list, units, dataSaved, store, chart, [] { return 80; },
                                              [] { return QStringLiteral("Lab"); }}};

    for (auto _ : state) {
        exporter.menuFileOut_Click();
        // The outcome is checked after every export, so a failed export stops the benchmark with
        // an error instead of being timed.
        if (frame.lastOutcome() != excel::ExportOutcome::Done) {
            state.SkipWithError("the export failed");
            break;
        }
    }
}
// MinTime(2.0) keeps the benchmark running for at least 2 seconds.
BENCHMARK(BM_CurrentTestExport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is forced here whatever the environment says. The QGuiApplication is
    // needed for the QImage work in the chart stub and the export.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
