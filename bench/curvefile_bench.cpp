// Curve files of 1,000,000 samples: writing, next to a plain write of the
// same bytes (write, fdatasync, rename: what writing has to approach, within
// 3x), the forming of the lines alone, reading into the sample store, parsing
// bytes already in memory, and a plain read of the same file for comparison.
#include "records/curvefile.h"

#include "device/devicestate.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using strevant::device::SampleRecord;
using strevant::device::SampleStore;
namespace records = strevant::records;

constexpr int SampleCount = 1000000;

// A tensile curve: force up to about 50 kN, displacement up to 100 mm, a
// small signed extension, 10 samples per second.
std::vector<SampleRecord> samples()
{
    std::vector<SampleRecord> out;
    out.reserve(SampleCount);
    for (int i = 0; i < SampleCount; ++i) {
        const double x = double(i) / SampleCount;
        out.push_back({50000 * std::sin(x * 2.8) + 0.12345 * (i % 7), 100 * x, 0.5 * std::sin(i * 0.001) - 0.2,
                       i * 0.1});
    }
    return out;
}

class Fixture {
public:
    Fixture() : records_(samples())
    {
        if (!dir_.isValid()) {
            std::abort();
        }
        path_ = dir_.filePath(QStringLiteral("20240305140709.DAT"));
        records::writeCurveFile(path_, records_);
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) {
            std::abort();
        }
        bytes_ = file.readAll();
    }

    const std::vector<SampleRecord>& records() const { return records_; }
    const QString& path() const { return path_; }
    const QByteArray& bytes() const { return bytes_; }

private:
    QTemporaryDir dir_;
    std::vector<SampleRecord> records_;
    QString path_;
    QByteArray bytes_;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_CurveFileWrite(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        records::writeCurveFile(f.path(), f.records());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes().size());
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(BM_CurveFileWrite)->Unit(benchmark::kMillisecond);

// What writing has to approach: the same bytes written to a new file, made
// durable and renamed over the old one.
void BM_PlainWriteSync(benchmark::State& state)
{
    const Fixture& f = fixture();
    const QByteArray target = QFile::encodeName(f.path() + QStringLiteral(".plain"));
    const QByteArray temporary = target + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, f.bytes().constData(), std::size_t(f.bytes().size())) != f.bytes().size() ||
            ::fdatasync(fd) != 0 || ::close(fd) != 0 || std::rename(temporary.constData(), target.constData()) != 0) {
            state.SkipWithError("plain write failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * f.bytes().size());
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(BM_PlainWriteSync)->Unit(benchmark::kMillisecond);

// The forming of the lines alone, through one reused buffer as the writer
// does it.
void BM_CurveLines(benchmark::State& state)
{
    const Fixture& f = fixture();
    QByteArray piece;
    piece.reserve(1 << 20);
    for (auto _ : state) {
        for (const SampleRecord& r : f.records()) {
            records::appendCurveLine(piece, r);
            if (piece.size() > (1 << 20) - 128) {
                piece.resize(0);
            }
        }
        benchmark::DoNotOptimize(piece.data());
        piece.resize(0);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes().size());
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(BM_CurveLines)->Unit(benchmark::kMillisecond);

// What reading has to beat: the file's bytes into memory.
void BM_PlainRead(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        QFile file(f.path());
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open");
            break;
        }
        QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes().size());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// ReadData's step for one file: open, map, parse into the store.
void BM_CurveFileRead(benchmark::State& state)
{
    const Fixture& f = fixture();
    SampleStore store;
    for (auto _ : state) {
        store.Samples.assign(1, SampleRecord{});
        if (records::readCurveFile(f.path(), store, 0) != SampleCount) {
            state.SkipWithError("file not read");
            break;
        }
        benchmark::DoNotOptimize(store.Samples.data());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes().size());
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(BM_CurveFileRead)->Unit(benchmark::kMillisecond);

// The parse alone, on bytes already in memory.
void BM_CurveParse(benchmark::State& state)
{
    const Fixture& f = fixture();
    SampleStore store;
    for (auto _ : state) {
        store.Samples.assign(1, SampleRecord{});
        if (records::readCurveRecords(f.bytes(), store, 0) != SampleCount) {
            state.SkipWithError("bytes not parsed");
            break;
        }
        benchmark::DoNotOptimize(store.Samples.data());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes().size());
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(BM_CurveParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
