/*
 * Tests the TZolt base class through CountingZolt, a subclass whose readings count up so every
 * polled row can be predicted. The tests check that the TZoltPtr handle calls Release when it goes
 * out of scope. They check that Poll sends each row to OnData, or appends it to RowLog as
 * comma-separated text when no handler is set. They also check that the poll timer delivers rows
 * only between Start and Stop, with Pump and PumpUntil running the event loop so the timer can
 * fire.
 */
#include "devices/zolt.h"
#include "serial_sim_fixture.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A device whose samples count up, to see the base class's plumbing.
class CountingZolt : public TZolt {
public:
    explicit CountingZolt(TChannel channels) { Channels = std::move(channels); }
    void ReadValues(TDataRow& row) override {
        // The row holds a sample number and then one cell per present channel, each cell being 100
        // * sample + column. With two channels, the second poll gives 2,201,202.
        row.assign(ActiveChannelCount() + 1u, 0);
        row[0] = ++samples;
        for (std::size_t i = 1; i < row.size(); ++i)
            row[i] = 100 * samples + quint32(i);
    }
    void Initialize() override {}
    TZoltResult GetStatusText(QString& text) override {
        text = "ok";
        return {};
    }
    TZoltResult ReadMemory() override { return {}; }
    TZoltResult Start() override {
        TZolt::Start();
        PollTimer()->start();
        return {};
    }
    void Stop() override { PollTimer()->stop(); }
    void Release() override {
        // released points at a counter owned by the test, so each test sets it before its handle
        // is destroyed.
        ++*released;
        TZolt::Release();
    }
    quint32 samples = 0;
    int* released = nullptr;
};

TEST(ZoltBase, CountsPresentChannels) {
    int released = 0;
    {
        TZoltPtr<CountingZolt> d(
            new CountingZolt({true, false, true, false, false, false, false, true}));
        d->released = &released;
        // The mask has channels 1, 3 and 8 present, so the row is 3 values plus the sample cell, 4
        // in all.
        EXPECT_EQ(d->ActiveChannelCount(), 3);
        TDataRow row;
        d->ReadValues(row);
        EXPECT_EQ(row.size(), 4u);
    }
    EXPECT_EQ(released, 1) << "the handle releases the device";
}

TEST(ZoltBase, PollGoesToTheHandlerOrToRowLog) {
    int released = 0;
    TZoltPtr<CountingZolt> d(new CountingZolt({true, true}));
    d->released = &released;
    d->Poll();
    d->Poll();
    EXPECT_EQ(d->RowLog, QStringList({"1,101,102", "2,201,202"}));

    std::vector<TDataRow> rows;
    d->OnData = [&rows](const TDataRow& row) { rows.push_back(row); };
    d->Poll();
    EXPECT_EQ(rows, std::vector<TDataRow>({{3, 301, 302}}));
    EXPECT_EQ(d->RowLog.size(), 2) << "handled rows are not logged";

    // CountingZolt::Start calls TZolt::Start, which is where the log is cleared.
    d->Start();
    EXPECT_TRUE(d->RowLog.isEmpty()) << "Start clears the log";
}

TEST(ZoltBase, PollTimerRunsBetweenStartAndStop) {
    int released = 0;
    TZoltPtr<CountingZolt> d(new CountingZolt({true}));
    d->released = &released;
    std::vector<TDataRow> rows;
    d->OnData = [&rows](const TDataRow& row) { rows.push_back(row); };
    d->SetPollInterval(5);
    EXPECT_EQ(d->PollInterval(), 5);
    EXPECT_FALSE(d->IsRunning());
    const quint32 before = TickCount();
    d->Start();
    EXPECT_TRUE(d->IsRunning());
    EXPECT_GE(d->StartTick - before, 0u);
    EXPECT_LT(d->StartTick - before, 1000u);
    ASSERT_TRUE(PumpUntil([&] { return rows.size() >= 3; }, 5000));
    d->Stop();
    EXPECT_FALSE(d->IsRunning());
    const std::size_t seen = rows.size();
    // Pumping events after Stop shows that the stopped timer delivers no more rows.
    Pump(50);
    EXPECT_EQ(rows.size(), seen);
}

TEST(ZoltBase, ProgressText) {
    EXPECT_EQ(TZolt::ProgressText(15), "Daten werden aus dem Speicher ausgelesen (15 %)");
}

} // namespace
