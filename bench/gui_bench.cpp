// The measurement page on large measurements: feeding rows while measuring, opening a
// big file, redrawing, interpolating and scrolling the value list.
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "platform/settings_backend.h"
#include "settings/global_vars.h"
#include "views/messung_frame.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "bench_support.h"
#include "support/day_rows.h"
#include "support/page_host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace {
using bench::kChannels;

double msSince(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// A day at 100 ms: the cost per row at the start (20,000 rows once the page is laid out
// and drawn for the first time, from row 2,000 on) and at the end (the last 20,000 rows, near
// 864,000), each the median over chunks of 100 rows, and one redraw of the visible window at
// the end; with the chart shown (argument 0) and with the value list shown (argument 1).
// Events are handled after every chunk, as between rows arriving from a device, so the
// list's batched updates and queued redraws take place and count with their chunk.
void BM_HandleDataRowDay(benchmark::State& state) {
    const int rows = 864000, probe = 20000, warmUp = 2000, chunk = 100;
    for (auto _ : state) {
        PageHost host;
        TMessungFrame frame(host);
        frame.resize(1100, 700);
        frame.show();
        bench::SetUpChannels(frame);
        if (state.range(0) == 1) frame.pages()->setCurrentIndex(1);
        std::vector<double> first, last;
        QElapsedTimer t;
        t.start();
        for (int r = 0; r < rows; ++r) {
            frame.HandleDataRow(bench::DeviceRow(r, 100));
            if (r % chunk != chunk - 1) continue;
            QCoreApplication::processEvents();
            const double ms = msSince(t);
            if (r >= warmUp && r < warmUp + probe) first.push_back(ms);
            if (r >= rows - probe) last.push_back(ms);
            t.restart();
        }
        t.restart();
        frame.chart()->replot();
        const double replot = msSince(t);
        const double start = Median(first), end = Median(last);
        state.counters["us_per_row_start"] = start * 1000 / chunk;
        state.counters["us_per_row_end"] = end * 1000 / chunk;
        state.counters["end_vs_start"] = end / start;
        // The means keep what a median leaves out: the chunks with a redraw or a regrouping.
        const auto mean = [](const std::vector<double>& v) {
            return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / v.size();
        };
        state.counters["us_per_row_start_mean"] = mean(first) * 1000 / chunk;
        state.counters["us_per_row_end_mean"] = mean(last) * 1000 / chunk;
        state.counters["replot_ms_end"] = replot;
    }
}
BENCHMARK(BM_HandleDataRowDay)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

QString& bigFile() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        TMessungInfo m;
        m.SetChannelCount(kChannels);
        m.ReserveRows(1000000);
        for (int r = 0; r < 1000000; ++r) {
            TDataRow row = bench::DeviceRow(r, 500);
            row.push_back(1);
            m.AddRow(row);
        }
        path = dir.filePath(QStringLiteral("big.zolt"));
        m.FileName = path;
        m.Save(false);
    }
    return path;
}

// Opening a 1,000,000-row file until the page is drawn.
void BM_OpenMillionRowFile(benchmark::State& state) {
    const QString path = bigFile();
    for (auto _ : state) {
        const long before = residentKiB();
        QElapsedTimer t;
        t.start();
        PageHost host;
        TMessungFrame frame(host);
        frame.resize(1100, 700);
        frame.show();
        frame.Measurement().Load(path, QString());
        frame.RefreshFromMeasurement(true);
        frame.chart()->replot();
        state.counters["open_ms"] = msSince(t);
        state.counters["MiB_added"] = (residentKiB() - before) / 1024.0;
    }
}
BENCHMARK(BM_OpenMillionRowFile)->Iterations(3)->Unit(benchmark::kMillisecond);

// What the chart keeps beside the rows, per value.
double chartBytesPerValue(TMessungFrame& frame) {
    const TMessungInfo& m = frame.Measurement();
    std::size_t bytes = 0;
    for (int i = 0; i < m.ChannelCount(); ++i)
        bytes += frame.series(i)->bytes();
    return static_cast<double>(bytes) / (static_cast<double>(m.RowCount()) * m.ChannelCount());
}

// The median of a few replots of the chart as it stands: one replot alone is at the mercy
// of whatever else the machine does.
double medianReplotMs(TMessungFrame& frame) {
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        frame.chart()->replot();
        times.push_back(msSince(t));
    }
    std::nth_element(times.begin(), times.begin() + 3, times.end());
    return times[3];
}

// Replots, interpolation and the value list on the opened file. The whole-curve replot is
// measured against QCustomPlot's own adaptive sampling of the same points in this run, and
// switching interpolation against the interpolation alone.
void BM_MillionRowPage(benchmark::State& state) {
    const QString path = bigFile();
    for (auto _ : state) {
        PageHost host;
        TMessungFrame frame(host);
        frame.resize(1100, 700);
        frame.show();
        frame.Measurement().Load(path, QString());
        const long loaded = residentKiB();
        frame.RefreshFromMeasurement(true);
        state.counters["chart_MiB_added"] = (residentKiB() - loaded) / 1024.0;
        state.counters["chart_bytes_per_value"] = chartBytesPerValue(frame);

        QElapsedTimer t;
        frame.SetAutoScale(true);
        frame.chart()->replot();
        const double ours = medianReplotMs(frame);
        state.counters["replot_whole_ms"] = ours;
        // What a replot costs without any curve: axes, grid, band and background.
        for (int i = 0; i < frame.Measurement().ChannelCount(); ++i)
            frame.series(i)->setVisible(false);
        state.counters["replot_no_curves_ms"] = medianReplotMs(frame);
        for (int i = 0; i < frame.Measurement().ChannelCount(); ++i)
            frame.series(i)->setVisible(true);

        // The same points as QCPGraphs with adaptive sampling, drawn in place of the curves.
        const TMessungInfo& m = frame.Measurement();
        QList<QCPGraph*> graphs;
        for (int i = 0; i < m.ChannelCount(); ++i) {
            QCPGraph* g = frame.chart()->addGraph();
            g->setPen(frame.series(i)->pen());
            g->setAdaptiveSampling(true);
            QVector<QCPGraphData> points(m.RowCount());
            for (int r = 0; r < m.RowCount(); ++r)
                points[r] = QCPGraphData(m.GetTime(r) / 1000.0, m.GetValue(r, i) / 10.0);
            g->data()->set(points, true);
            frame.series(i)->setVisible(false);
            graphs << g;
        }
        frame.chart()->replot();
        const double theirs = medianReplotMs(frame);
        state.counters["replot_whole_qcpgraph_ms"] = theirs;
        state.counters["replot_whole_vs_qcpgraph"] = ours / theirs;
        for (QCPGraph* g : graphs)
            frame.chart()->removeGraph(g);
        for (int i = 0; i < m.ChannelCount(); ++i)
            frame.series(i)->setVisible(true);

        frame.SetAutoScale(false);
        frame.chart()->xAxis->setRange(250000, 250010);
        frame.chart()->replot();
        state.counters["replot_10s_ms"] = medianReplotMs(frame);

        // The interpolation alone, on a copy of the rows.
        {
            TMessungInfo copy;
            copy.Assign(frame.Measurement());
            t.restart();
            copy.SetInterpolation(true);
            state.counters["interpolation_alone_ms"] = msSince(t);
        }
        t.restart();
        frame.Measurement().SetInterpolation(true);
        frame.RefreshFromMeasurement(false);
        frame.chart()->replot();
        state.counters["interpolate_on_ms"] = msSince(t);
        state.counters["interpolate_on_vs_alone"] =
            state.counters["interpolate_on_ms"] / state.counters["interpolation_alone_ms"];
        state.counters["rows_after"] = frame.Measurement().RowCount();
        state.counters["chart_bytes_per_value_interpolated"] = chartBytesPerValue(frame);
        t.restart();
        frame.Measurement().SetInterpolation(false);
        frame.RefreshFromMeasurement(false);
        frame.chart()->replot();
        state.counters["interpolate_off_ms"] = msSince(t);

        frame.pages()->setCurrentIndex(1);
        QApplication::processEvents();
        t.restart();
        frame.valueList()->scrollToBottom();
        frame.valueList()->viewport()->repaint();
        state.counters["list_to_end_ms"] = msSince(t);
    }
}
BENCHMARK(BM_MillionRowPage)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
