// The temperature cursor on a large measurement: moving a cursor (values at it and, with
// two cursors, the figures between them) and redrawing a chart that carries many markers.
#include "model/messung_info.h"
#include "model/range_stats.h"
#include "platform/settings_backend.h"
#include "settings/global_vars.h"
#include "support/day_rows.h"
#include "support/page_host.h"
#include "views/marker_drawing.h"
#include "views/messung_frame.h"

#include <qcustomplot.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kChannels = 8;

void fill(TMessungInfo& m, int rows) {
    m.SetChannelCount(kChannels);
    m.ReserveRows(rows);
    TDataRow row(kChannels + 2, 1);
    for (int r = 0; r < rows; ++r) {
        row[0] = static_cast<quint32>(r) * 500;
        for (int c = 1; c <= kChannels; ++c)
            row[c] = bench::DayCell(r, c);
        m.AddRow(row);
    }
}

struct Page {
    explicit Page(int rows) : frame(host) {
        frame.resize(1200, 800);
        fill(frame.Measurement(), rows);
        frame.RefreshFromMeasurement(true);
        frame.ShowWholeMeasurement();
    }
    PageHost host;
    TMessungFrame frame;
};

// One cursor move on 1,000,000 rows × 8 channels: the panel's texts (value labels, and with
// two cursors the delta table). Drawing is left to the queued replot and not counted.
void BM_CursorMove(benchmark::State& state) {
    static Page* page = new Page(1000000); // lives to the end, past QApplication
    TMessungFrame& f = page->frame;
    const bool two = state.range(0) == 2;
    f.SetCursorOn(true);
    f.SetSecondCursor(two);
    f.SetCursorTime(0, 20000);
    const qint64 last = f.Measurement().GetTime(f.Measurement().RowCount() - 1);
    qint64 t = 1;
    for (auto _ : state) {
        t = (t * 7919 + 104729) % last; // jumps all over the measurement
        f.SetCursorTime(f.activeCursor(), t);
    }
    f.SetSecondCursor(false);
    f.SetCursorOn(false);
}
BENCHMARK(BM_CursorMove)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The figures between two cursors for 8 channels: the pyramid against walking the rows.
void BM_Between(benchmark::State& state) {
    static TMessungInfo m;
    if (m.RowCount() == 0) fill(m, 1000000);
    TRangeStats stats(m);
    const bool walk = state.range(0) == 1;
    const qint64 last = m.GetTime(m.RowCount() - 1);
    stats.Between(0, 0, last); // builds the pyramid once
    double sink = 0;
    for (auto _ : state) {
        for (int c = 0; c < kChannels; ++c) {
            const ChannelSpan s = walk ? TRangeStats::BetweenByWalking(m, c, 1234, last - 777)
                                       : stats.Between(c, 1234, last - 777);
            sink += s.Mean;
        }
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_Between)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Building the pyramid for 1,000,000 rows × 8 channels (the first question after loading).
void BM_BuildPyramid(benchmark::State& state) {
    static TMessungInfo m;
    if (m.RowCount() == 0) fill(m, 1000000);
    for (auto _ : state) {
        TRangeStats stats(m);
        benchmark::DoNotOptimize(stats.Between(0, 0, 1000));
    }
}
BENCHMARK(BM_BuildPyramid)->Unit(benchmark::kMillisecond);

// A replot of the whole of 100,000 rows × 8 channels without and with 1,000 captioned
// markers spread over it.
void BM_ReplotWithMarkers(benchmark::State& state) {
    static Page* page = new Page(100000);
    QCustomPlot* chart = page->frame.chart();
    RemoveMarkerDrawings(chart);
    const int markers = static_cast<int>(state.range(0));
    const qint64 last = page->frame.Measurement().GetTime(page->frame.Measurement().RowCount() - 1);
    for (int i = 0; i < markers; ++i)
        DrawMarker(chart, static_cast<qint32>(last * (i + 0.5) / markers),
                   QStringLiteral("Marker %1").arg(i + 1), true);
    chart->replot();
    for (auto _ : state)
        chart->replot();
    RemoveMarkerDrawings(chart);
}
BENCHMARK(BM_ReplotWithMarkers)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace
