// How long the user-interface thread goes without handling an event while a measurement
// page works with its logger: a 5 ms timer on that thread notes the longest gap between
// its ticks (the "longest_ms" counter; a window stays smooth below about 50 ms).
//   - the memory read-out of 32,000 records from the simulated USB logger,
//   - the start of an online measurement with the USB logger's real start-up waits,
//   - 1,000,000 rows appended live (a fast logger on the device thread),
//   - an online measurement whose journal syncs on a slow disk (each sync takes 500 ms).

#include "devices/acquisition.h"
#include "devices/usb_zolt.h"
#include "model/messung_info.h"
#include "platform/program_folder.h"
#include "session/measurement_session.h"
#include "views/messung_frame.h"

#include "support/page_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

// The disk the journal syncs to takes its time when told (ZOLT_BENCH_SYNC_MS): every
// fdatasync of the program goes through here first.
extern "C" int fdatasync(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fdatasync"));
    const int delayMs = qEnvironmentVariableIntValue("ZOLT_BENCH_SYNC_MS");
    if (delayMs > 0) QThread::msleep(static_cast<unsigned long>(delayMs));
    return real ? real(fd) : 0;
}

namespace {

class LoopProbe {
public:
    LoopProbe() {
        timer_.setInterval(5);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    // Lets the timer tick once more, so a gap that is still open is counted.
    qint64 Stop() {
        QCoreApplication::processEvents();
        const qint64 open = clock_.elapsed() - last_;
        timer_.stop();
        return std::max(longest_, open);
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
};

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void simulatedLogger(const char* records, const char* id) {
    qputenv("ZOLT3_TRANSPORT", "sim");
    qputenv("ZOLT3_SIM_CHANNELS", "0x0F");
    qputenv("ZOLT3_SIM_RECORDS", records);
    qputenv("ZOLT3_USB_ID", id);
}

struct Page {
    Page() : frame(host) {
        frame.resize(1100, 700);
        frame.show();
        Pump(50);
    }
    PageHost host;
    TMessungFrame frame;
};

void BM_UiDelayUsbReadout(benchmark::State& state) {
    TUSBZolt::SetDelays({0, 0, 0});
    QTemporaryDir recovery;
    SetRecoveryFolderOverride(recovery.path());
    int generation = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        simulatedLogger("32000", QByteArray("readout-" + QByteArray::number(++generation)));
        Page page;
        page.host.settings().SetZoltType(1);
        page.host.settings().SetZoltMode(1);
        LoopProbe probe;
        probe.Start();
        page.frame.StartMeasurement();
        longest = std::max(longest, probe.Stop());
        if (page.frame.Measurement().RowCount() != 32000) state.SkipWithError("rows missing");
        page.frame.acquisition().DiscardJournal();
    }
    state.counters["longest_ms"] = static_cast<double>(longest);
}
BENCHMARK(BM_UiDelayUsbReadout)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UiDelayUsbStart(benchmark::State& state) {
    TUSBZolt::SetDelays({}); // the real start-up waits of the 318.14
    QTemporaryDir recovery;
    SetRecoveryFolderOverride(recovery.path());
    int generation = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        simulatedLogger("0", QByteArray("start-" + QByteArray::number(++generation)));
        Page page;
        page.host.settings().SetZoltType(1);
        page.host.settings().SetZoltMode(0);
        LoopProbe probe;
        probe.Start();
        page.frame.StartMeasurement();
        longest = std::max(longest, probe.Stop());
        if (!page.frame.isRunning()) state.SkipWithError("did not start");
        page.frame.StopMeasurement();
        page.frame.acquisition().DiscardJournal();
    }
    state.counters["longest_ms"] = static_cast<double>(longest);
}
BENCHMARK(BM_UiDelayUsbStart)->Unit(benchmark::kMillisecond)->Iterations(3);

// A logger far faster than any real one: rows from its own thread as quickly as the page
// takes them (never more than 20,000 waiting), 1,000,000 in all.
class FloodZolt : public TZolt {
public:
    explicit FloodZolt(std::atomic<qint64>* taken) : taken_(taken) { Channels.assign(8, true); }
    ~FloodZolt() override { Stop(); }
    void ReadValues(TDataRow&) override {}
    void Initialize() override {}
    TZoltResult GetStatusText(QString& text) override {
        text = QStringLiteral("flood");
        return {};
    }
    TZoltResult ReadMemory() override { return {}; }
    TZoltResult Start() override {
        TZolt::Start();
        producer_ = std::thread([this] {
            TDataRow row(9);
            for (qint64 r = 0; r < kRows && !stop_.load(); ++r) {
                while (r - taken_->load() > 20000 && !stop_.load())
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                row[0] = static_cast<quint32>(r * 10);
                for (int c = 1; c <= 8; ++c)
                    row[c] = static_cast<quint32>(200 + (r + c) % 50);
                Deliver(row);
            }
        });
        return {};
    }
    void Stop() override {
        stop_ = true;
        if (producer_.joinable()) producer_.join();
    }
    static constexpr qint64 kRows = 1000000;

private:
    std::atomic<qint64>* taken_;
    std::atomic<bool> stop_{false};
    std::thread producer_;
};

void BM_UiDelayLiveAppendMillion(benchmark::State& state) {
    QTemporaryDir recovery;
    SetRecoveryFolderOverride(recovery.path());
    qint64 longest = 0;
    for (auto _ : state) {
        std::atomic<qint64> taken{0};
        Page page;
        page.host.settings().SetZoltType(1);
        page.host.settings().SetZoltMode(0);
        MeasurementSession& session = page.frame.session();
        session.SetDeviceFactory(
            [&taken](quint8, const TGlobalVars&) { return new FloodZolt(&taken); });
        QObject::connect(&session, &MeasurementSession::rowsAppended,
                         [&taken](int first, int count) { taken = first + count; });
        LoopProbe probe;
        probe.Start();
        QElapsedTimer t;
        t.start();
        page.frame.StartMeasurement();
        while (taken.load() < FloodZolt::kRows && t.elapsed() < 300000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, probe.Stop());
        state.counters["rows_per_s"] = taken.load() * 1000.0 / std::max<qint64>(1, t.elapsed());
        page.frame.StopMeasurement();
        page.frame.acquisition().DiscardJournal();
        if (page.frame.Measurement().RowCount() != FloodZolt::kRows)
            state.SkipWithError("rows missing");
    }
    state.counters["longest_ms"] = static_cast<double>(longest);
}
BENCHMARK(BM_UiDelayLiveAppendMillion)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UiDelaySlowJournalSync(benchmark::State& state) {
    TUSBZolt::SetDelays({0, 0, 0});
    QTemporaryDir recovery;
    SetRecoveryFolderOverride(recovery.path());
    qputenv("ZOLT_BENCH_SYNC_MS", "500");
    int generation = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        simulatedLogger("0", QByteArray("sync-" + QByteArray::number(++generation)));
        Page page;
        page.host.settings().SetZoltType(1);
        page.host.settings().SetZoltMode(0);
        page.host.settings().SetMeasInterval(100);
        page.frame.StartMeasurement();
        LoopProbe probe;
        probe.Start();
        Pump(4000); // four syncs at least
        longest = std::max(longest, probe.Stop());
        page.frame.StopMeasurement();
        page.frame.acquisition().DiscardJournal();
    }
    state.counters["longest_ms"] = static_cast<double>(longest);
    qunsetenv("ZOLT_BENCH_SYNC_MS");
}
BENCHMARK(BM_UiDelaySlowJournalSync)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
