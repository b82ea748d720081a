// Delivering rows to a broker and into a database, each side by side with the bare library
// loop doing the same work in the same run: a bare COPY through libpq, and mosquitto's own
// publish loop at the same QoS. Each iteration times both, alternating; the counters give
// the medians and their ratio. Also the time from handing a row to the publisher to a
// subscriber holding it (median and 99th percentile).

#include "publish/mqtt_publisher.h"
#include "publish/pg_writer.h"
#include "publish/row_message.h"

#include "support/local_broker.h"
#include "support/local_postgres.h"
#include "support/mqtt_subscriber.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Main starts a local PostgreSQL cluster and a local broker when they are available, and publishes
// them through the two file-level pointers; each benchmark skips itself when its pointer is null.
// Each benchmark reports the product's own time as the manual iteration time, while the bare
// loop's times go only into counters. Rows come from the same deterministic generator on both
// sides, so both paths write identical values. Waits on the product side process Qt events in this
// thread until a condition holds.
constexpr int kRows = 20000;
constexpr int kChannels = 8;

LocalPostgres* cluster = nullptr;
LocalBroker* broker = nullptr;

// Takes its own copy and sorts it; for an even count it returns the upper middle ({3,1,2,4} sorts
// to {1,2,3,4}, index 2, so 3), and an empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The run name given here is the key the writer benchmark later looks up in zolt.runs; channels
// are named "Kanal 1" to "Kanal 8".
RunInfo runInfo(const QString& name) {
    RunInfo r;
    r.station = QStringLiteral("Bench");
    r.logger = QStringLiteral("L");
    r.run = name;
    r.start = QDateTime(QDate(2026, 12, 13), QTime(10, 0), QTimeZone("Europe/Berlin"));
    for (int c = 0; c < kChannels; ++c)
        r.channels << QStringLiteral("Kanal %1").arg(c + 1);
    return r;
}

// Time is i*100 ms and each channel holds 200 + (i+c) % 300 tenths, so values stay in 200..499;
// for example i=5, c=2 gives 207.
PublishedRow row(int i) {
    PublishedRow r{static_cast<quint32>(i) * 100, {}};
    for (int c = 0; c < kChannels; ++c)
        r.tenths.emplace_back(200 + (i + c) % 300);
    return r;
}

// The deadline is checked before each pass, so it returns false after about ms milliseconds
// (default 60 s); each pass processes events for at most 5 ms.
bool pumpUntil(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The same rows as COPY text, through libpq alone, in one transaction per batch as the
// writer does.
void bareCopy(pg_conn* conn, qint64 runId, const RunInfo& info) {
    // With kRows 20000 and batches of 5000 this makes four transactions; each COPY line holds run
    // id, ms, time text and a brace array of the channel values, separated by tabs.
    const QByteArray id = QByteArray::number(runId);
    for (int first = 0; first < kRows; first += 5000) {
        PQclear(PQexec(conn, "BEGIN"));
        PQclear(PQexec(conn, "COPY zolt.rows (run_id, ms, at, celsius) FROM STDIN"));
        QByteArray data;
        for (int i = first; i < std::min(kRows, first + 5000); ++i) {
            const PublishedRow r = row(i);
            data += id + '\t' + QByteArray::number(r.ms) + '\t' + RowTimeText(info, r.ms).toUtf8() +
                    "\t{";
            for (int c = 0; c < kChannels; ++c)
                data += (c ? "," : "") + TenthsText(*r.tenths[c]);
            data += "}\n";
        }
        PQputCopyData(conn, data.constData(), data.size());
        PQputCopyEnd(conn, nullptr);
        // Every result of the COPY is read until libpq returns null, so the connection is idle
        // again before COMMIT is sent.
        while (PGresult* res = PQgetResult(conn))
            PQclear(res);
        PQclear(PQexec(conn, "COMMIT"));
    }
}

void BM_PgWriterAgainstBareCopy(benchmark::State& state) {
    if (!cluster) {
        state.SkipWithError("PostgreSQL is not available");
        return;
    }
    const QString conninfo = cluster->ConnInfo(QStringLiteral("bench"));
    PgWriter writer(conninfo);
    writer.Start();
    const QByteArray info = conninfo.toUtf8();
    // A separate plain libpq connection to the same bench database, used only by the bare COPY.
    pg_conn* conn = PQconnectdb(info.constData());
    std::vector<double> bare, ours;
    int n = 0;
    for (auto _ : state) {
        // A fresh name each iteration (run1, run2, …) keeps each iteration's rows in their own
        // run.
        const QString name = QStringLiteral("run%1").arg(++n);
        writer.BeginRun(runInfo(name));
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kRows; ++i)
            writer.AppendRow(name, row(i));
        pumpUntil([&] { return writer.Pending() == 0; });
        ours.push_back(t.nsecsElapsed() / 1e6);
        // The bare loop writes into a run of its own.
        const auto id =
            cluster->Sql(QStringLiteral("SELECT id FROM zolt.runs WHERE name = '%1'").arg(name),
                         QStringLiteral("bench"));
        // Copies the writer's run under the name plus 'b', reusing its logger and start, so the
        // bare rows land beside the writer's and not in the same run.
        cluster->Sql(QStringLiteral("INSERT INTO zolt.runs (logger_id, name, started) SELECT "
                                    "logger_id, name || 'b', started FROM zolt.runs WHERE id = %1")
                         .arg(id.value_or("0")),
                     QStringLiteral("bench"));
        const auto bareId = cluster->Sql(
            QStringLiteral("SELECT id FROM zolt.runs WHERE name = '%1b'").arg(name), "bench");
        t.restart();
        bareCopy(conn, bareId.value_or("0").toLongLong(), runInfo(name));
        bare.push_back(t.nsecsElapsed() / 1e6);
        // Google Benchmark expects seconds here, so the milliseconds are divided by 1000; only the
        // writer's time becomes the reported time.
        state.SetIterationTime(ours.back() / 1e3);
    }
    writer.Stop();
    PQfinish(conn);
    state.counters["writer_ms"] = median(ours);
    state.counters["bare_copy_ms"] = median(bare);
    // Above 1 the writer is slower than bare COPY, for example 120 ms against 80 ms gives 1.5.
    state.counters["ratio"] = median(ours) / median(bare);
    state.SetItemsProcessed(state.iterations() * kRows);
}

struct BareAcks {
    // Atomic because mosquitto's network thread increments it from the publish callback while the
    // benchmark thread reads it.
    std::atomic<int> acked{0};
};

void BM_MqttPublisherAgainstBareLoop(benchmark::State& state) {
    if (!broker) {
        state.SkipWithError("mosquitto is not available");
        return;
    }
    // The range is 1 or 2, from the two Arg registrations, and is used for both the publisher and
    // the bare loop.
    const int qos = static_cast<int>(state.range(0));
    MqttSettings settings;
    settings.port = broker->Port();
    settings.qos = qos;
    MqttPublisher publisher(settings, QStringLiteral("bench/status"));
    QString problem;
    publisher.Start(&problem);
    pumpUntil([&] { return publisher.Connected(); });
    // mosquitto's own loop: publish everything, then wait for the acknowledgements.
    BareAcks acks;
    // The acks object is the userdata handed back to the callback as obj.
    mosquitto* bare = mosquitto_new(nullptr, true, &acks);
    mosquitto_publish_callback_set(
        bare, [](mosquitto*, void* obj, int) { ++static_cast<BareAcks*>(obj)->acked; });
    mosquitto_max_inflight_messages_set(bare, 16);
    mosquitto_connect(bare, "127.0.0.1", broker->Port(), 30);
    // Starts mosquitto's own network thread, so the main thread is free to sleep-poll the
    // acknowledgement counter.
    mosquitto_loop_start(bare);
    const RunInfo info = runInfo(QStringLiteral("mqtt"));
    std::vector<QByteArray> payloads;
    // Payloads are encoded once, outside the timed loop, so neither side pays for JSON encoding.
    for (int i = 0; i < kRows; ++i)
        payloads.push_back(RowJson(info, row(i)));
    std::vector<double> bareMs, ours;
    // Keeps growing across iterations, so DeliveredUpTo equal to key means every row of this
    // iteration is acknowledged.
    quint64 key = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (const QByteArray& p : payloads)
            publisher.PublishRow(++key, QStringLiteral("bench/rows"), p);
        pumpUntil([&] { return publisher.DeliveredUpTo() == key; });
        ours.push_back(t.nsecsElapsed() / 1e6);
        // Reset before the bare batch; the wait below polls every 100 µs until all kRows callbacks
        // have fired.
        acks.acked = 0;
        t.restart();
        for (const QByteArray& p : payloads)
            mosquitto_publish(bare, nullptr, "bench/bare", p.size(), p.constData(), qos, false);
        while (acks.acked < kRows)
            QThread::usleep(100);
        bareMs.push_back(t.nsecsElapsed() / 1e6);
        state.SetIterationTime(ours.back() / 1e3);
    }
    mosquitto_disconnect(bare);
    mosquitto_loop_stop(bare, false);
    mosquitto_destroy(bare);
    publisher.Stop();
    state.counters["publisher_ms"] = median(ours);
    state.counters["bare_loop_ms"] = median(bareMs);
    state.counters["ratio"] = median(ours) / median(bareMs);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// From PublishRow to the subscriber's callback, one row at a time at a logger's pace.
void BM_MqttRowToSubscriber(benchmark::State& state) {
    if (!broker) {
        state.SkipWithError("mosquitto is not available");
        return;
    }
    MqttSettings settings;
    settings.port = broker->Port();
    MqttPublisher publisher(settings, QStringLiteral("lat/status"));
    QString problem;
    publisher.Start(&problem);
    MqttSubscriber sub(broker->Port(), "lat/rows", "zolt-bench-sub");
    sub.WaitSubscribed();
    pumpUntil([&] { return publisher.Connected(); });
    std::vector<double> latencies;
    quint64 key = 0;
    for (auto _ : state) {
        // The count before publishing; the spin ends when one more message has arrived or after 5
        // s.
        const int before = static_cast<int>(sub.Messages().size());
        QElapsedTimer t;
        t.start();
        publisher.PublishRow(++key, QStringLiteral("lat/rows"), "{}");
        // Polled without sleeping: the figure is the network's, not the poll's.
        while (static_cast<int>(sub.Messages().size()) <= before && t.elapsed() < 5000) {
        }
        latencies.push_back(t.nsecsElapsed() / 1e6);
        state.SetIterationTime(latencies.back() / 1e3);
    }
    publisher.Stop();
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    // With 500 iterations the index is 495 of the sorted latencies.
    state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
}

} // namespace

// Fixed iteration counts keep the alternating runs equal in number for the medians.
BENCHMARK(BM_PgWriterAgainstBareCopy)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_MqttPublisherAgainstBareLoop)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_MqttRowToSubscriber)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

int main(int argc, char** argv) {
    // Needed so that processEvents in pumpUntil has an application to serve.
    QCoreApplication app(argc, argv);
    std::unique_ptr<LocalPostgres> pg;
    std::unique_ptr<LocalBroker> mq;
    if (LocalPostgres::Available()) {
        pg = std::make_unique<LocalPostgres>();
        // The cluster is published only when start, database creation and schema set-up all
        // succeed; otherwise the database benchmark skips.
        if (pg->Start() && pg->Sql(QStringLiteral("CREATE DATABASE bench"))) {
            QString problem;
            if (PgWriter::InitSchema(pg->ConnInfo(QStringLiteral("bench")), &problem))
                cluster = pg.get();
        }
    }
    if (LocalBroker::Available()) {
        mq = std::make_unique<LocalBroker>();
        // The unique_ptrs keep the cluster and broker alive until main returns, after every
        // benchmark has run.
        if (mq->Start()) broker = mq.get();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
