// The tolerance alarm while measuring: the cost per row of a day at 100 ms with and without a
// band shown that the curves leave and re-enter again and again.
#include "model/excursions.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "views/messung_frame.h"

#include <QElapsedTimer>

#include "support/day_rows.h"
#include "support/page_host.h"

#include <benchmark/benchmark.h>

namespace {
using bench::kChannels;

// A page that takes itself for running, so the alarm shows in the curve list and status line.
class LivePage : public TMessungFrame {
public:
    using TMessungFrame::TMessungFrame;
    void SetRunning(bool on) { RunningChanged(on); }
};

// Argument 0: no band; 1: a band of 20 to 80 °C over the whole day.
void BM_HandleDataRowWithAlarm(benchmark::State& state) {
    const int rows = 864000, probe = 10000;
    for (auto _ : state) {
        PageHost host;
        LivePage frame(host);
        frame.resize(1100, 700);
        frame.show();
        bench::SetUpChannels(frame);
        if (state.range(0) == 1) {
            frame.Reference().AddRow({0, 500, 300, 300, 1});
            frame.Reference().AddRow({rows * 100u, 500, 300, 300, 1});
            frame.ShowReference(true);
        }
        frame.SetRunning(true);
        QElapsedTimer t;
        double first = 0, last = 0;
        t.start();
        for (int r = 0; r < rows; ++r) {
            if (r == probe) first = t.nsecsElapsed() / 1e6;
            if (r == rows - probe) t.restart();
            frame.HandleDataRow(bench::DeviceRow(r));
            if (r % 100 == 99) QCoreApplication::processEvents();
        }
        last = t.nsecsElapsed() / 1e6;
        state.counters["us_per_row_start"] = first * 1000 / probe;
        state.counters["us_per_row_end"] = last * 1000 / probe;
        state.counters["end_vs_start"] = last / first;
        const auto* excursions = frame.ShownExcursions();
        state.counters["excursions"] = excursions ? static_cast<double>(excursions->size()) : 0;
    }
}
BENCHMARK(BM_HandleDataRowWithAlarm)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
