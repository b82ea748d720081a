// What the recovery journal adds to every row of an online acquisition: a day at 100 ms
// (864,000 rows of 8 channels) through the page's HandleDataRow, and the same rows into a
// journal on disk, side by side.
#include "model/messung_info.h"
#include "model/recovery_journal.h"
#include "views/messung_frame.h"

#include "support/day_rows.h"
#include "support/page_host.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
using bench::kChannels;
constexpr int kRows = 864000;

void BM_JournalAgainstHandleDataRowDay(benchmark::State& state) {
    for (auto _ : state) {
        PageHost host;
        TMessungFrame frame(host);
        frame.resize(1100, 700);
        frame.show();
        TMessungInfo& m = frame.Measurement();
        m.SetChannelCount(kChannels);
        JournalHeader header;
        for (int i = 0; i < kChannels; ++i) {
            m.GetChannel(i)->DeviceChannel = static_cast<quint16>(i + 1);
            m.GetChannel(i)->Name = QStringLiteral("Kanal %1").arg(i + 1);
            header.Channels.push_back({m.GetChannel(i)->Name, static_cast<quint16>(i + 1)});
        }
        frame.BuildChannelViews();

        QElapsedTimer t;
        t.start();
        for (int r = 0; r < kRows; ++r)
            frame.HandleDataRow(bench::DeviceRow(r));
        const double handleNs = t.nsecsElapsed();

        // The rows themselves are made in both loops alike; the journal loop is timed the
        // same way, its file on the disk the program writes to.
        QTemporaryDir dir(QStringLiteral("./journal-bench-XXXXXX"));
        auto journal = RecoveryJournal::Create(dir.path(), header, nullptr);
        const quint64 syncsBefore = journal->SyncCount();
        t.restart();
        for (int r = 0; r < kRows; ++r)
            journal->Append(bench::DeviceRow(r));
        journal->Flush();
        const double journalNs = t.nsecsElapsed();

        // The bare cost of making the rows, taken off both.
        t.restart();
        std::size_t sink = 0;
        for (int r = 0; r < kRows; ++r)
            sink += bench::DeviceRow(r)[1];
        benchmark::DoNotOptimize(sink);
        const double rowNs = t.nsecsElapsed();

        state.counters["us_per_row_HandleDataRow"] = (handleNs - rowNs) / kRows / 1000;
        state.counters["us_per_row_journal"] = (journalNs - rowNs) / kRows / 1000;
        state.counters["journal_percent"] = 100 * (journalNs - rowNs) / (handleNs - rowNs);
        state.counters["journal_syncs"] = static_cast<double>(journal->SyncCount() - syncsBefore);
        state.counters["journal_seconds"] = journalNs / 1e9;
        journal->Remove();
    }
}
BENCHMARK(BM_JournalAgainstHandleDataRowDay)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
