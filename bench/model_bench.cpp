// Measurement model: appending rows, looking values up, interpolating.
#include "model/excursions.h"
#include "model/file_io.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {
constexpr int kChannels = 8;

// Samples 500 ms apart following slow heating and cooling curves.
void fill(TMessungInfo& m, int rows) {
    m.SetChannelCount(kChannels);
    m.ReserveRows(rows);
    TDataRow row(kChannels + 2);
    for (int r = 0; r < rows; ++r) {
        row[0] = static_cast<quint32>(r) * 500;
        for (int c = 1; c <= kChannels; ++c)
            row[c] = static_cast<quint32>(500 + 400 * std::sin(r / (200.0 + 30 * c)) + c);
        row[kChannels + 1] = 1;
        m.AddRow(row);
    }
}

void BM_AddRow(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TMessungInfo m;
        fill(m, rows);
        benchmark::DoNotOptimize(m.RowCount());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_AddRow)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AddRowMemory(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const long before = residentKiB();
        TMessungInfo m;
        fill(m, rows);
        benchmark::DoNotOptimize(m.RowTable().data());
        state.counters["bytes_per_row"] = (residentKiB() - before) * 1024.0 / rows;
    }
}
BENCHMARK(BM_AddRowMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ValueAt(benchmark::State& state) {
    TMessungInfo m;
    fill(m, 1000000);
    const double span = m.GetTime(m.RowCount() - 1) / 1000.0;
    double x = 0;
    qint64 sum = 0;
    for (auto _ : state) {
        x += 12.345;
        if (x > span) x -= span;
        sum += m.ValueAt(3, x);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ValueAt);

// Counting the falling times once after a direct fill of the table (the file reader),
// next to a copy of the whole table.
void BM_RecountTimeOrder(benchmark::State& state) {
    TMessungInfo m;
    fill(m, 1000000);
    for (auto _ : state) {
        m.RecountTimeOrder();
        benchmark::DoNotOptimize(m.TimesInOrder());
    }
}
BENCHMARK(BM_RecountTimeOrder)->Unit(benchmark::kMillisecond);

void BM_MemcpyRowTable(benchmark::State& state) {
    TMessungInfo m;
    fill(m, 1000000);
    const std::vector<quint32>& src = m.RowTable();
    for (auto _ : state) {
        std::vector<quint32> dst(src.size());
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(quint32));
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_MemcpyRowTable)->Unit(benchmark::kMillisecond);

void BM_Interpolate(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TMessungInfo source;
    fill(source, rows);
    std::size_t resultBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TMessungInfo m;
        m.Assign(source);
        state.ResumeTiming();
        m.Interpolate();
        resultBytes = m.RowTable().size() * sizeof(quint32);
        benchmark::DoNotOptimize(m.RowCount());
    }
    state.counters["result_MB"] = resultBytes / 1e6;
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Interpolate)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Interpolating a million rows against the limit of the same memory traffic: each source row
// read once and the result written once (the row and its five points) into fresh memory
// with the page advice the program gives its large tables, and no zero-fill first. The two
// take turns; the copy of the source for the interpolation is set-up, not timed.
void BM_InterpolateVsFreshWrite(benchmark::State& state) {
    TMessungInfo source;
    fill(source, 1000000);
    const std::size_t s = static_cast<std::size_t>(source.RowStride());
    const int points = source.InterpolationPoints;
    std::size_t resultWords = 0;
    RunInterleaved(
        state,
        [&] {
            TMessungInfo m;
            m.Assign(source);
            const double ms = MillisecondsOf([&] { m.Interpolate(); });
            resultWords = m.RowTable().size();
            return ms;
        },
        [&] {
            return MillisecondsOf([&] {
                const std::size_t words = resultWords;
                std::unique_ptr<quint32[]> out(new quint32[words]);
                AdviseHugePages(out.get(), words * sizeof(quint32));
                quint32* dst = out.get();
                const quint32* const end = dst + words;
                for (int r = 0; r < source.RowCount(); ++r) {
                    const quint32* row = source.RowData(r);
                    for (int k = 0; k <= points && dst + s <= end; ++k, dst += s)
                        std::memcpy(dst, row, s * sizeof(quint32));
                }
                benchmark::DoNotOptimize(out.get());
                benchmark::ClobberMemory();
            });
        });
    state.counters["result_MB"] = resultWords * sizeof(quint32) / 1e6;
}
BENCHMARK(BM_InterpolateVsFreshWrite)->Iterations(6)->Unit(benchmark::kMillisecond);

// Judging a million rows against a band of 100 rows that the curves leave now and then: what
// showing or changing the reference costs on a long measurement.
void BM_FindExcursions(benchmark::State& state) {
    TMessungInfo m;
    fill(m, 1000000);
    TReferenzInfo r;
    for (quint32 i = 0; i <= 100; ++i)
        r.AddRow({i * 5000000, 500, 300, 300, 1});
    const ToleranceBand band(r);
    std::size_t found = 0;
    for (auto _ : state) {
        found = FindExcursions(m, band).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["excursions"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_FindExcursions)->Unit(benchmark::kMillisecond);

// Noisy curves that cross the band's edges again and again, so that the list of excursions
// is long: a million rows against a tenth of them, taking turns. Judging is linear in the
// rows, so the ratio should stay near 10.
void fillNoisy(TMessungInfo& m, int rows) {
    m.SetChannelCount(kChannels);
    m.ReserveRows(rows);
    TDataRow row(kChannels + 2);
    quint32 seed = 12345;
    for (int r = 0; r < rows; ++r) {
        row[0] = static_cast<quint32>(r) * 500;
        for (int c = 1; c <= kChannels; ++c) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 26) - 32;
            row[c] = static_cast<quint32>(500 + 420 * std::sin(r / (200.0 + 30 * c)) + noise);
        }
        row[kChannels + 1] = 1;
        m.AddRow(row);
    }
}

void BM_FindExcursionsLinear(benchmark::State& state) {
    TMessungInfo large, small;
    fillNoisy(large, 1000000);
    fillNoisy(small, 100000);
    TReferenzInfo r;
    for (quint32 i = 0; i <= 100; ++i)
        r.AddRow({i * 5000000, 500, 300, 300, 1});
    const ToleranceBand band(r);
    std::size_t found = 0;
    RunInterleaved(
        state,
        [&] {
            return MillisecondsOf([&] {
                found = FindExcursions(large, band).size();
                benchmark::DoNotOptimize(found);
            });
        },
        [&] {
            return MillisecondsOf([&] {
                const std::size_t n = FindExcursions(small, band).size();
                benchmark::DoNotOptimize(n);
            });
        });
    state.counters["excursions"] = static_cast<double>(found);
}
BENCHMARK(BM_FindExcursionsLinear)->Iterations(10)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
