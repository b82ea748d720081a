// Faults at every step of an acquisition: the k-th USB request fails (once, or from there
// on as when the logger is pulled out) for every k of an online run and of a read-out, and
// a serial stream is cut at every byte with noise in the gap. Nothing hangs, nothing
// crashes, the rows before the fault stay, and a fault that costs rows is told.

#include "devices/acquisition.h"
#include "devices/com_read_thread.h"
#include "devices/usb_zolt.h"
#include "model/messung_info.h"
#include "model/recovery_journal.h"
#include "platform/settings_backend.h"
#include "settings/global_vars.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {
struct Outcome {
    std::vector<TDataRow> rows;      // as the measurement holds them
    std::vector<TDataRow> journal;   // as the journal holds them (device rows)
    std::vector<TDataRow> delivered; // as the device delivered them
    std::size_t messages = 0;        // shown to the user
    bool failed = false;             // the acquisition's result
    bool endedOnItsOwn = false;      // an online run the device ended
    qint64 longestStallMs = 0;       // the longest time without a row or an end
};

class DeviceFaultTest : public ::testing::Test {
protected:
    DeviceFaultTest() : german(germanLocale()), settings(store) {}
    void SetUp() override {
        TUSBZolt::SetDelays({0, 0, 0});
        qputenv("ZOLT3_TRANSPORT", "sim");
        // Steady readings: online rows must match whenever they are taken.
        qputenv("ZOLT3_SIM_NOISE", "0");
        qputenv("ZOLT3_SIM_CURVE1", "0:21.5");
        qputenv("ZOLT3_SIM_CURVE3", "0:40");
        qputenv("ZOLT3_SIM_CHANNELS", "0x05");
        qputenv("ZOLT3_SIM_RECORDS", "6");
        qputenv("ZOLT3_SIM_INTERVAL", "2");
        settings.SetZoltType(1);
        settings.SetMeasInterval(100);
    }
    void TearDown() override {
        TUSBZolt::SetDelays({});
        for (const char* v : {"ZOLT3_TRANSPORT", "ZOLT3_SIM_NOISE", "ZOLT3_SIM_CHANNELS",
                              "ZOLT3_SIM_CURVE1", "ZOLT3_SIM_CURVE3", "ZOLT3_SIM_RECORDS",
                              "ZOLT3_SIM_INTERVAL", "ZOLT3_USB_ID", "ZOLT3_FAIL_TRANSFER"})
            qunsetenv(v);
    }

    // One acquisition on a fresh simulated logger whose requests fail as `fault` says
    // (empty: none). Online runs stop after `wanted` rows unless the device ends first.
    Outcome run(quint8 mode, const QByteArray& fault, std::size_t wanted = 3) {
        static int generation = 0;
        qputenv("ZOLT3_USB_ID", QByteArray::number(++generation));
        if (fault.isEmpty())
            qunsetenv("ZOLT3_FAIL_TRANSFER");
        else
            qputenv("ZOLT3_FAIL_TRANSFER", fault);
        settings.SetZoltMode(mode);
        ScopedScriptedDialogs dialogs;
        dialogs.requireOkAnswers(false);
        TMessungInfo m;
        Outcome r;
        TAcquisition::Callbacks cb;
        QElapsedTimer clock;
        qint64 lastProgress = 0;
        const auto progress = [&] {
            r.longestStallMs = std::max(r.longestStallMs, clock.elapsed() - lastProgress);
            lastProgress = clock.elapsed();
        };
        cb.OnRow = [&](const TDataRow& row) {
            progress();
            r.delivered.push_back(row);
            m.AddRow(TAcquisition::MapRow(m, row));
        };
        cb.OnRunningChanged = [&](bool running) {
            if (!running && r.delivered.size() < wanted) r.endedOnItsOwn = true;
        };
        TAcquisition a(m, settings, cb);
        clock.start();
        if (a.Start() == TAcquisition::Outcome::Running) {
            QTest::qWaitFor([&] { return !a.IsRunning() || r.delivered.size() >= wanted; }, 5000);
            if (a.IsRunning()) a.Stop(true);
        }
        progress();
        for (int i = 0; i < m.RowCount(); ++i)
            r.rows.push_back(m.GetRow(i));
        if (const RecoveryJournal* journal = a.Journal()) {
            JournalContents contents;
            RecoveryJournal::Read(journal->Path(), contents, nullptr);
            r.journal = contents.Rows;
            a.DiscardJournal();
        }
        r.messages = dialogs.messages().size();
        r.failed = !a.Result();
        return r;
    }

    // The device rows without their times (online times depend on the clock).
    static std::vector<TDataRow> values(std::vector<TDataRow> rows) {
        for (TDataRow& row : rows)
            row[0] = 0;
        return rows;
    }

    // Every k until the fault lies past the run: checks each run against the clean one.
    void everyStep(quint8 mode) {
        const Outcome clean = run(mode, {});
        ASSERT_FALSE(clean.failed);
        ASSERT_EQ(clean.messages, 0u);
        ASSERT_GE(clean.rows.size(), 3u);
        for (int k = 1;; ++k) {
            bool pastTheRun = false;
            for (const char* suffix : {"+", ""}) {
                const QByteArray fault = QByteArray::number(k) + suffix;
                SCOPED_TRACE(fault.toStdString());
                const Outcome r = run(mode, fault);
                EXPECT_LT(r.longestStallMs, 2000) << "no hang";
                ASSERT_LE(r.rows.size(), clean.rows.size());
                // The rows before the fault stay, unchanged, and in the journal too.
                const auto prefix = std::vector<TDataRow>(
                    clean.delivered.begin(), clean.delivered.begin() + r.delivered.size());
                if (mode == 1)
                    EXPECT_EQ(r.delivered, prefix);
                else
                    EXPECT_EQ(values(r.delivered), values(prefix));
                EXPECT_EQ(r.journal, r.delivered);
                EXPECT_EQ(r.rows.size(), r.delivered.size());
                // A fault that cost rows or ended the run is told.
                const bool lost = r.delivered.size() < clean.delivered.size() || r.endedOnItsOwn;
                if (lost || r.failed) EXPECT_GT(r.messages, 0u) << "the user is told";
                if (*suffix == '+' && !lost && !r.failed && r.messages == 0) pastTheRun = true;
            }
            if (pastTheRun) break;
            ASSERT_LT(k, 400) << "the run never got past its faults";
        }
    }

    LocaleScope german;
    MemorySettingsBackend store;
    TGlobalVars settings;
    TemporaryRecoveryFolder recovery;
};
} // namespace

TEST_F(DeviceFaultTest, OnlineRunWithAFailingRequestAtEveryStep) {
    everyStep(0);
}

TEST_F(DeviceFaultTest, ReadOutWithAFailingRequestAtEveryStep) {
    everyStep(1);
}

// The online records cut at every byte with noise in the gap: every record wholly before
// the cut arrives as sent, the stream finds its step again at the next "Z", and nothing
// that is no record becomes a value.
TEST(SerialStreamFault, CutAtEveryByteWithNoiseInTheGap) {
    struct Record {
        char letter;
        qint32 tenths;
    };
    const std::vector<Record> sent = {{'A', 210},  {'B', 220}, {'C', -50}, {'D', 1040},
                                      {'E', 9990}, {'F', 0},   {'A', 230}};
    QByteArray stream;
    for (const Record& r : sent) {
        const qint32 degrees = r.tenths / 10;
        stream += r.letter;
        stream += degrees < 0
                      ? QByteArray("-") + QByteArray::number(-degrees).rightJustified(2, '0')
                      : QByteArray::number(degrees).rightJustified(3, '0');
        stream += "xZ";
    }
    const QByteArray noises[] = {
        "", "Z", "ZZZ", "xx", "A12", "B-9Z", QByteArray("\r\n\0\xff", 4), "A1234Z"};
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        for (const QByteArray& noise : noises) {
            SCOPED_TRACE(testing::Message() << "cut " << cut << ", noise " << noise.toHex().data());
            std::vector<TDataRow> rows;
            auto* reader = new TComReadThread(
                QString(), 0, [&rows](const TDataRow& row) { rows.push_back(row); });
            // The record rules alone: every record makes a row.
            reader->SetAwaitedChannels({});
            // A byte per tick: records in the same tick could not be told apart in time.
            quint32 tick = 1;
            const QByteArray received = stream.left(cut) + noise + stream.mid(cut);
            for (char byte : received)
                reader->ProcessBytes(QByteArray(1, byte), tick++);
            reader->StopAndDispose();

            const std::size_t before = static_cast<std::size_t>(cut / 6);
            // Records that start after the first "Z" past the noise are untouched.
            const qsizetype resync = stream.indexOf('Z', cut);
            const std::size_t after =
                resync < 0 ? 0 : static_cast<std::size_t>((stream.size() - resync - 1) / 6);
            ASSERT_GE(rows.size(), before + after);
            ASSERT_LE(rows.size(), sent.size() + 1) << "only the noise's own record is extra";
            for (std::size_t i = 0; i < before; ++i) {
                EXPECT_EQ(CellValue(rows[i][sent[i].letter - 'A' + 1]), sent[i].tenths);
                if (i > 0) EXPECT_GT(rows[i][0], rows[i - 1][0]) << "times rise";
            }
            for (std::size_t j = 0; j < after; ++j) {
                const Record& r = sent[sent.size() - after + j];
                EXPECT_EQ(CellValue(rows[rows.size() - after + j][r.letter - 'A' + 1]), r.tenths);
            }
            for (const TDataRow& row : rows)
                for (int c = 1; c <= 6; ++c) {
                    const qint32 v = CellValue(row[c]);
                    const bool known = v == 0 || v == 1230 ||
                                       std::any_of(sent.begin(), sent.end(),
                                                   [v](const Record& r) { return r.tenths == v; });
                    EXPECT_TRUE(known) << v;
                }
        }
    }
}
