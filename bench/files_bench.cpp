// Saving, loading and exporting a large measurement, each beside its baseline in the same
// run (a plain write or read of the same number of bytes, a memcpy of the file's bytes, a
// std::to_chars + write() loop giving the export's bytes), and the heap a load needs
// beyond the finished measurement. The files live in /dev/shm where there is one, so the
// ratios compare work, not the disk.

#include "model/file_io.h"
#include "model/messung_info.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <charconv>
#include <cstring>
#include <fcntl.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <unistd.h>

// Heap accounting for the memory figure: live bytes and their peak.
namespace {
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void* allocate(std::size_t n) {
    void* p = std::malloc(n + 16);
    if (!p) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    const long long now = liveBytes += static_cast<long long>(n);
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + 16;
}
void release(void* p) {
    if (!p) return;
    char* base = static_cast<char*>(p) - 16;
    liveBytes -= static_cast<long long>(*reinterpret_cast<std::size_t*>(base));
    std::free(base);
}
} // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace {
constexpr int kRows = 1'000'000;
constexpr int kChannels = 8;

struct Fixture {
    QTemporaryDir dir{(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                 : QDir::tempPath()) +
                      QStringLiteral("/zolt-bench-XXXXXX")};
    QString file = dir.filePath(QStringLiteral("big.zolt"));
    QString plain = dir.filePath(QStringLiteral("plain.bin"));
    TMessungInfo measurement;
    qint64 bytes = 0;

    Fixture() {
        measurement.SetChannelCount(kChannels);
        measurement.ReserveRows(kRows);
        std::mt19937 rng(1);
        TDataRow row(kChannels + 2, 1);
        for (int r = 0; r < kRows; ++r) {
            row[0] = static_cast<quint32>(r) * 500;
            for (int c = 1; c <= kChannels; ++c)
                row[c] = 150 + rng() % 900;
            measurement.AddRow(row);
        }
        measurement.FileName = file;
        measurement.Save(false);
        bytes = QFileInfo(file).size();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_Save(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.measurement.Save(false));
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

// A plain write; with `sync` also brought to the disk, as a safe save must.
void BM_PlainWrite(benchmark::State& state) {
    Fixture& f = fixture();
    const bool sync = state.range(0) != 0;
    std::vector<char> chunk(64 * 1024, 'x');
    for (auto _ : state) {
        QFile out(f.plain);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
        for (qint64 left = f.bytes; left > 0; left -= chunk.size())
            out.write(chunk.data(), std::min<qint64>(left, chunk.size()));
        if (sync) ::fdatasync(out.handle());
        out.close();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_Load(benchmark::State& state) {
    Fixture& f = fixture();
    long long extra = 0;
    for (auto _ : state) {
        const long long before = liveBytes;
        peakBytes = before;
        TMessungInfo m;
        m.Load(f.file);
        const long long finished = liveBytes - before;
        extra = std::max(extra, peakBytes - before - finished);
        benchmark::DoNotOptimize(m.RowCount());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
    state.counters["peak_beyond_result_KiB"] = static_cast<double>(extra) / 1024.0;
}

// A plain read: arg 0 through one small buffer used again and again, arg 1 into fresh
// memory of the file's size, as any reader that keeps the data must.
void BM_PlainRead(benchmark::State& state) {
    Fixture& f = fixture();
    const bool keep = state.range(0) != 0;
    std::vector<char> chunk(64 * 1024);
    for (auto _ : state) {
        QFile in(f.file);
        in.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        if (keep) {
            std::unique_ptr<char[]> all(new char[f.bytes]);
            benchmark::DoNotOptimize(in.read(all.get(), f.bytes));
            benchmark::ClobberMemory();
        } else {
            qint64 total = 0, n = 0;
            while ((n = in.read(chunk.data(), chunk.size())) > 0)
                total += n;
            benchmark::DoNotOptimize(total);
        }
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

// The file's bytes copied in memory: arg 0 into memory touched before, arg 1 into fresh
// memory, as a load must fill a table it has just allocated, arg 2 into fresh memory
// advised for large pages as the load's table is.
void BM_MemcpyFile(benchmark::State& state) {
    Fixture& f = fixture();
    const bool fresh = state.range(0) != 0;
    const bool huge = state.range(0) == 2;
    QFile in(f.file);
    in.open(QIODevice::ReadOnly);
    const QByteArray source = in.readAll();
    std::unique_ptr<char[]> kept(new char[f.bytes]);
    std::memset(kept.get(), 0, f.bytes);
    for (auto _ : state) {
        std::unique_ptr<char[]> target(fresh ? new char[f.bytes] : nullptr);
        char* dst = fresh ? target.get() : kept.get();
        if (huge) AdviseHugePages(dst, f.bytes);
        std::memcpy(dst, source.constData(), f.bytes);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_ExportText(benchmark::State& state) {
    Fixture& f = fixture();
    const QString text = f.dir.filePath(QStringLiteral("big.txt"));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.measurement.ExportText(text));
    state.SetBytesProcessed(state.iterations() * QFileInfo(text).size());
}

// The export's table as plainly as it can be made: std::to_chars into a buffer, write()
// when it is full. Same bytes as the export's rows (checked once).
void BM_ExportTextBaseline(benchmark::State& state) {
    Fixture& f = fixture();
    const TMessungInfo& m = f.measurement;
    const QString text = f.dir.filePath(QStringLiteral("plain.txt"));
    const QByteArray name = text.toLocal8Bit();
    const int stride = m.RowStride();
    qint64 bytes = 0;
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char> buffer(64 * 1024 + 256);
        char* p = buffer.data();
        bytes = 0;
        for (int r = 0; r < m.RowCount(); ++r) {
            const quint32* row = m.RowData(r);
            p = std::to_chars(p, p + 12, row[0]).ptr;
            *p++ = ';';
            for (int i = 1; i < stride - 1; ++i) {
                p = std::to_chars(p, p + 12, static_cast<qint32>(row[i])).ptr;
                *p++ = ';';
            }
            p = std::to_chars(p, p + 12, row[stride - 1]).ptr;
            *p++ = ';';
            *p++ = '\r';
            *p++ = '\n';
            if (p - buffer.data() >= 64 * 1024) {
                bytes += ::write(fd, buffer.data(), p - buffer.data());
                p = buffer.data();
            }
        }
        bytes += ::write(fd, buffer.data(), p - buffer.data());
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    // The export's bytes end with the same table.
    QFile exported(f.dir.filePath(QStringLiteral("big.txt"))), plain(text);
    if (exported.open(QIODevice::ReadOnly) && plain.open(QIODevice::ReadOnly) &&
        !exported.readAll().endsWith(plain.readAll()))
        state.SkipWithError("the baseline's bytes differ from the export's table");
}
} // namespace

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportTextBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
