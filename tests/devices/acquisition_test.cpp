/*
 * Tests TAcquisition by handing it a factory that builds a FakeZolt and callbacks that copy every
 * row, status text, running flag and read-out completion into fixture fields, so each test can
 * check what a page would see. The fixture's next* fields set up the device that the next Start
 * creates, so a test assigns them before it starts. Online runs deliver rows from the device's
 * poll timer, so tests wait on the Qt event loop with QTest::qWaitFor. Read-outs finish inside
 * Start. Scripted dialogs and recovery journals are checked after a stop, a lost connection or a
 * refusal.
 */
#include "devices/acquisition.h"

#include "devices/usb_zolt.h"
#include "devices/zolt.h"
#include "model/messung_info.h"
#include "model/recovery_journal.h"
#include "platform/settings_backend.h"
#include "settings/global_vars.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// A device whose channels and rows the test sets.
class FakeZolt : public TZolt {
public:
    // Keeps the enabled flag of each device slot. ReadValues adds one value for each enabled slot.
    explicit FakeZolt(std::vector<bool> channels) { Channels = std::move(channels); }
    void ReadValues(TDataRow& row) override {
        // Column 0 is the row time: the clock hook's value when one is set, otherwise the ticks
        // elapsed since StartTick.
        row = {clock ? clock() : TickCount() - StartTick};
        // Each value is 100 times the 1-based slot number, so enabled slots 2 and 5 give 200 and
        // 500, as the first test expects.
        for (std::size_t c = 0; c < Channels.size(); ++c)
            if (Channels[c]) row.push_back(static_cast<quint32>(100 * (c + 1)));
    }
    void Initialize() override {}
    TZoltResult GetStatusText(QString& text) override {
        text = QStringLiteral("fake");
        return {};
    }
    TZoltResult Start() override {
        // The base Start runs first, then the poll timer starts. startResult lets a test make
        // Start report a failure, as the no-device cases do.
        TZolt::Start();
        PollTimer()->start();
        return startResult;
    }
    // Stopping only halts the poll timer; the device is not released here.
    void Stop() override { PollTimer()->stop(); }
    TZoltResult ReadMemory() override {
        // Progress is (k+1)*100/stored, so 3 stored rows report 33, 66 and 100. With stored 0 the
        // loop never runs, so there is no division by zero.
        for (quint32 k = 0; k < stored; ++k) {
            ShowProgress(static_cast<int>((k + 1) * 100 / stored));
            // Row k has time k*1000 and the values 200+k and 300+k, followed by 1, so row 2 is
            // {2000, 202, 302, 1}.
            Deliver({k * 1000, 200 + k, 300 + k, 1});
        }
        return readResult;
    }
    void Release() override {
        // Dereferences the fixture's counter, so the factory must set released before the
        // acquisition can release the device.
        ++*released;
        TZolt::Release();
    }
    // The connection breaks while it measures, as a real device reports it: its poll ends
    // on its own thread, then it tells.
    void Lose(const QString& reason) {
        // Stop must run on the device's thread. It runs directly when already there; otherwise
        // this call blocks until that thread has stopped the timer, so the timer is halted before
        // NotifyStopped reports the reason.
        QMetaObject::invokeMethod(
            this, [this] { Stop(); },
            thread() == QThread::currentThread() ? Qt::DirectConnection
                                                 : Qt::BlockingQueuedConnection);
        NotifyStopped(reason);
    }
    quint32 stored = 3;
    TZoltResult startResult, readResult;
    int* released = nullptr;
    std::function<quint32()> clock; // the time of the next online row; unset: real time
};

class AcquisitionTest : public ::testing::Test {
protected:
    // store is declared before settings, so it already exists when settings is built on it. The
    // German locale gives decimal commas, as in "60,00 Sekunden".
    AcquisitionTest() : german(germanLocale()), settings(store) {}

    // Each call returns an acquisition bound to the fixture's measurement, settings and recorders.
    // Channels fixes which slots every device it creates will report.
    std::unique_ptr<TAcquisition> make(std::vector<bool> channels) {
        TAcquisition::Callbacks cb;
        cb.OnRow = [this](const TDataRow& row) {
            rows.push_back(row);
            // The raw row is kept for comparison with the journal; the row mapped onto the
            // measurement's channels is what the measurement stores.
            measurement.AddRow(TAcquisition::MapRow(measurement, row));
        };
        cb.OnStatusText = [this](const QString& t) { status << t; };
        cb.OnRunningChanged = [this](bool r) { running << r; };
        cb.OnReadoutDone = [this](const TZoltResult&) { ++readouts; };
        return std::make_unique<TAcquisition>(measurement, settings, cb,
                                              [this, channels](quint8 type, const TGlobalVars&) {
                                                  ++created;
                                                  lastType = type;
                                                  auto* d = new FakeZolt(channels);
                                                  d->released = &released;
                                                  d->stored = nextStored;
                                                  d->startResult = nextStart;
                                                  d->clock = nextClock;
                                                  lastDevice = d;
                                                  return d;
                                              });
    }

    LocaleScope german;
    MemorySettingsBackend store;
    TGlobalVars settings;
    TMessungInfo measurement;
    std::vector<TDataRow> rows;
    QStringList status;
    QList<bool> running;
    int readouts = 0, created = 0, released = 0, lastType = -1;
    FakeZolt* lastDevice = nullptr;
    // The default of 3 matches FakeZolt's own default.
    quint32 nextStored = 3; // for the devices made from here on
    TZoltResult nextStart;
    std::function<quint32()> nextClock;
};
} // namespace

TEST_F(AcquisitionTest, UsbChannelsAreNamedAfterTheirSlots) {
    // Type 1 is the USB device, the one whose channels are named after their slots.
    settings.SetZoltType(1);
    settings.SetMeasInterval(50);
    auto a = make({false, true, false, false, true, false, false, false});
    EXPECT_EQ(a->Start(), TAcquisition::Outcome::Running);
    // Only the two enabled slots become channels. Their DeviceChannel is their column in the
    // device row, where column 0 holds the time.
    ASSERT_EQ(measurement.ChannelCount(), 2);
    EXPECT_EQ(measurement.GetChannel(0)->Name, "Kanal 2");
    EXPECT_EQ(measurement.GetChannel(1)->Name, "Kanal 5");
    EXPECT_EQ(measurement.GetChannel(0)->DeviceChannel, 1);
    EXPECT_EQ(measurement.GetChannel(1)->DeviceChannel, 2);
    // A 50 ms setting is raised to the 100 ms floor that PollIntervalFor applies.
    EXPECT_EQ(lastDevice->PollInterval(), 100) << "never below 100 ms";
    EXPECT_EQ(status.last(), "Dauermessung aktiv");
    EXPECT_EQ(running, QList<bool>{true});
    EXPECT_TRUE(a->IsRunning());
    EXPECT_EQ(TAcquisition::Running(), a.get());

    // Rows come from the poll timer, so the event loop has to run before any row can be checked.
    QTest::qWaitFor([&] { return measurement.RowCount() >= 2; }, 5000);
    ASSERT_GE(measurement.RowCount(), 2);
    // Device columns 1 and 2 are the values of slots 2 and 5.
    EXPECT_EQ(measurement.GetValue(0, 0), 200);
    EXPECT_EQ(measurement.GetValue(0, 1), 500);

    a->Stop();
    EXPECT_FALSE(a->IsRunning());
    EXPECT_EQ(released, 1);
    EXPECT_EQ(running, (QList<bool>{true, false}));
    EXPECT_EQ(status.last(), "");
    EXPECT_EQ(TAcquisition::Running(), nullptr);
    const int kept = measurement.RowCount();
    // 250 ms spans more than two poll intervals, so a late timer tick would have added a row.
    QTest::qWait(250);
    EXPECT_EQ(measurement.RowCount(), kept) << "nothing arrives after the stop";
}

TEST_F(AcquisitionTest, PollIntervalAndDuration) {
    // Below 100 ms the interval is raised to 100. From 100 ms up the setting is used as given.
    EXPECT_EQ(TAcquisition::PollIntervalFor(50), 100);
    EXPECT_EQ(TAcquisition::PollIntervalFor(250), 250);

    settings.SetMeasDuration(60000);
    auto a = make({true});
    a->Start();
    // 60000 ms is shown in seconds with two decimals and a German decimal comma.
    EXPECT_EQ(status.last(), "Messung über 60,00 Sekunden aktiv");
    a->Stop();

    // The same acquisition is reused. A 150 ms duration ends the run by itself, and that second
    // end releases the second device.
    settings.SetMeasDuration(150); // ends on its own
    a->Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a->IsRunning(); }, 5000));
    EXPECT_EQ(released, 2);
}

TEST_F(AcquisitionTest, InvalidSettingsAndMissingHardwareAreRefusedWithAMessage) {
    ScopedScriptedDialogs d;
    auto a = make({true});
    struct Case {
        quint8 type, mode;
        const char* text;
    } cases[] = {
        {3, 0, "Messung kann nicht gestartet werden, da ein ungültiger Zolt-Typ ausgewählt ist!"},
        {1, 2, "Messung kann nicht gestartet werden, da ein ungültiger Zolt-Modus ausgewählt ist!"},
        {0, 1, "Eine Speichermessung wird von dem eingestellten Zolt-Typen nicht unterstützt!"},
    };
    for (const Case& c : cases) {
        settings.SetZoltType(c.type);
        settings.SetZoltMode(c.mode);
        if (c.type == 0) settings.SetZoltMode(1); // the rule would force online
        // Each refusal happens before the factory is called, which is why created stays 0 after
        // the loop.
        EXPECT_EQ(a->Start(), TAcquisition::Outcome::Refused) << c.text;
        EXPECT_EQ(d.last().caption, "Info");
        EXPECT_EQ(d.last().text, c.text);
    }
    EXPECT_EQ(created, 0);
    // Stopping with no device shows a message but still reports running as false.
    a->Stop();
    EXPECT_EQ(d.last().text,
              "Messung kann nicht gestoppt werden, da keine Messhardware initialisiert ist.");
    EXPECT_EQ(running.last(), false) << "the actions are reset all the same";
}

TEST_F(AcquisitionTest, OnlyOneAcquisitionRunsAtATime) {
    ScopedScriptedDialogs d;
    auto first = make({true});
    auto second = make({true});
    first->Start();
    // TAcquisition::Running() holds one acquisition at a time, so a second Start is refused while
    // the first runs.
    EXPECT_EQ(second->Start(), TAcquisition::Outcome::Refused);
    EXPECT_EQ(d.last().text, "Es läuft bereits eine Messung. Bitte stoppen Sie diese zuerst.");
    // Closing the page of the running one ends it; then the other may start.
    first.reset();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(second->Start(), TAcquisition::Outcome::Running);
    second->Stop();
}

TEST_F(AcquisitionTest, MemoryReadOutDeliversEveryRowAndReleasesTheDevice) {
    settings.SetZoltType(1);
    settings.SetZoltMode(1);
    auto a = make({true, true});
    // A read-out finishes inside Start: all stored rows arrive, the device is released and
    // OnReadoutDone fires once before Start returns.
    EXPECT_EQ(a->Start(), TAcquisition::Outcome::ReadOut);
    EXPECT_EQ(measurement.RowCount(), 3);
    EXPECT_EQ(measurement.GetRow(2), (TDataRow{2000, 202, 302, 1}));
    EXPECT_EQ(readouts, 1);
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(running.isEmpty()) << "a read-out leaves the actions alone";
    // Progress starts at 0 % before any row and ends at 100 %, and the status line is cleared
    // afterwards.
    EXPECT_EQ(status.first(), "Daten werden aus dem Speicher ausgelesen (0 %)");
    EXPECT_TRUE(status.contains("Daten werden aus dem Speicher ausgelesen (100 %)"));
    EXPECT_EQ(status.last(), "");
    // The next start creates a new device.
    a->Start();
    EXPECT_EQ(created, 2);
}

// Row times are 32-bit milliseconds. A device clock 49.7 days into the measurement wraps
// to the start: the measurement ends with the last row before the limit and says why.
TEST_F(AcquisitionTest, AMeasurementStopsAtTheLimitOfItsTimes) {
    ScopedScriptedDialogs d;
    settings.SetZoltType(1);
    settings.SetMeasInterval(100);
    auto a = make({true});
    // The clock starts 250 ms below the 32-bit maximum: rows come at max-250, max-150 and max-50.
    // The next time, max+50, wraps to 49, so that row is not taken and the run ends.
    quint32 now = 0xFFFFFFFFu - 250;
    nextClock = [&now] {
        const quint32 t = now;
        now += 100; // wraps past 0xFFFFFFFF after three rows
        return t;
    };
    ASSERT_EQ(a->Start(), TAcquisition::Outcome::Running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a->IsRunning(); }, 5000));
    ASSERT_EQ(measurement.RowCount(), 3);
    EXPECT_EQ(measurement.GetTime(2), 0xFFFFFFFFu - 50);
    // The limit is reported in exactly one dialog.
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_EQ(d.last().caption, "Info");
    EXPECT_EQ(d.last().text, "Die Messung erreicht die größte speicherbare Dauer von 49,7 Tagen "
                             "(4294967295 ms). Sie wurde dort beendet; die Werte bis dahin bleiben "
                             "erhalten.");
    EXPECT_EQ(running.last(), false);
    EXPECT_EQ(TAcquisition::Running(), nullptr);
    EXPECT_EQ(a->Result().code, TZoltResult::Code::TimeLimit);
    EXPECT_TRUE(a->Result().shown);

    // The next measurement starts afresh.
    now = 0;
    rows.clear();
    // A fresh clock counting 100, 200 and so on; the dialog count stays at 1, so no limit state
    // carries over from the earlier run.
    nextClock = [&now] { return now += 100; };
    ASSERT_EQ(a->Start(), TAcquisition::Outcome::Running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.size() >= 5; }, 5000));
    a->Stop();
    EXPECT_EQ(d.messages().size(), 1u);
}

// What an acquisition came to, for the page and zoltctl alike: a failure of the device
// passes through with its message; an acquisition that got no row did not succeed.
TEST_F(AcquisitionTest, ResultSaysWhatFailed) {
    using Code = TZoltResult::Code;
    // Both results are failures marked as already shown, so the acquisition passes on their code
    // and message.
    const TZoltResult broken =
        TZoltResult::Failed(Code::Incomplete, QStringLiteral("bis Satz 2"), true);
    const TZoltResult absent = TZoltResult::Failed(Code::NoDevice, QStringLiteral("fehlt"), true);
    struct Case {
        const char* what;
        quint8 mode;
        quint32 stored;
        TZoltResult deviceResult; // of the read-out (mode 1) or of Start (mode 0)
        enum { StopAtOnce, StopAfterRows, LoseAfterRows } online;
        Code code;
        QString message;
        bool shown;
        bool rowsKept;
    } cases[] = {
        {"read-out", 1, 3, {}, Case::StopAtOnce, Code::Ok, "", false, true},
        {"read-out ended early", 1, 2, broken, Case::StopAtOnce, Code::Incomplete, "bis Satz 2",
         true, true},
        {"empty memory",
         1,
         0,
         {},
         Case::StopAtOnce,
         Code::NothingReceived,
         "Der Speicher des Zolt enthält keine Messwerte.",
         false,
         false},
        {"read-out without device", 1, 0, absent, Case::StopAtOnce, Code::NoDevice, "fehlt", true,
         false},
        {"online", 0, 0, {}, Case::StopAfterRows, Code::Ok, "", false, true},
        {"online without device", 0, 0, absent, Case::StopAtOnce, Code::NoDevice, "fehlt", true,
         false},
        {"stopped before a row",
         0,
         0,
         {},
         Case::StopAtOnce,
         Code::NothingReceived,
         "Es wurden keine Messwerte empfangen.",
         false,
         false},
        {"connection lost", 0, 0, {}, Case::LoseAfterRows, Code::ConnectionLost, "weg", true, true},
    };
    for (const Case& c : cases) {
        ScopedScriptedDialogs d;
        measurement.ClearRows();
        settings.SetZoltType(1);
        settings.SetZoltMode(c.mode);
        settings.SetMeasInterval(100);
        TZoltResult readoutResult;
        // Builds its own device per case so stored and the case's device result go straight onto
        // it. The fixture's next* fields are bypassed.
        auto factory = [&, this](quint8, const TGlobalVars&) {
            auto* device = new FakeZolt({true, true});
            device->released = &released;
            device->stored = c.stored;
            (c.mode == 1 ? device->readResult : device->startResult) = c.deviceResult;
            lastDevice = device;
            return device;
        };
        TAcquisition::Callbacks cb;
        cb.OnRow = [this](const TDataRow& row) {
            measurement.AddRow(TAcquisition::MapRow(measurement, row));
        };
        cb.OnReadoutDone = [&](const TZoltResult& r) { readoutResult = r; };
        auto a = std::make_unique<TAcquisition>(measurement, settings, cb, factory);
        const TAcquisition::Outcome outcome = a->Start();
        // Only a running online acquisition needs ending. Read-outs and refused or failed starts
        // are already over when Start returns.
        if (outcome == TAcquisition::Outcome::Running) {
            if (c.online != Case::StopAtOnce) {
                // Waiting for two rows makes sure that the cases expecting kept rows have some
                // before they stop or lose the device.
                ASSERT_TRUE(QTest::qWaitFor([&] { return measurement.RowCount() >= 2; }, 5000))
                    << c.what;
            }
            if (c.online == Case::LoseAfterRows)
                lastDevice->Lose(QStringLiteral("weg"));
            else
                a->Stop();
        }
        EXPECT_FALSE(a->IsRunning()) << c.what;
        EXPECT_EQ(a->Result().code, c.code) << c.what;
        EXPECT_EQ(a->Result().message, c.message) << c.what;
        EXPECT_EQ(a->Result().shown, c.shown) << c.what;
        // Each case's result must agree with whether any row reached the measurement.
        EXPECT_EQ(measurement.RowCount() > 0, c.rowsKept) << c.what;
        if (c.mode == 1) {
            // For read-outs, OnReadoutDone must pass on the same code that Result() reports.
            EXPECT_EQ(readoutResult.code, c.code) << "the page hears it: " << c.what;
        }
    }
}

// Every acquisition keeps its rows in a journal until they are saved or given up; one that
// got nothing leaves none.
TEST_F(AcquisitionTest, RowsStayInAJournalUntilSavedOrGivenUp) {
    ScopedScriptedDialogs d;
    d.requireOkAnswers(false);
    TemporaryRecoveryFolder folder;
    struct Case {
        const char* what;
        quint8 mode;
        quint32 stored;
        bool startFails;
        bool lose;
        bool journalKept;
    } cases[] = {
        {"online, stopped", 0, 0, false, false, true},
        {"online, connection lost", 0, 0, false, true, true},
        {"online, no device", 0, 0, true, false, false},
        {"read-out", 1, 3, false, false, true},
        {"read-out of an empty memory", 1, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        measurement.ClearRows();
        rows.clear();
        settings.SetZoltType(1);
        settings.SetZoltMode(c.mode);
        // The start time is written into the journal header and compared at the header check
        // below.
        measurement.StartTime = 46001.25;
        auto a = make({true, false, true});
        // Set after make but before Start, which is when the factory reads these fields.
        nextStored = c.stored;
        nextStart = c.startFails ? TZoltResult::Failed(TZoltResult::Code::NoDevice,
                                                       QStringLiteral("fehlt"), true)
                                 : TZoltResult();
        a->Start();
        // Online runs with a working device have to be ended by hand, either by a stop or by a
        // lost connection.
        if (c.mode == 0 && !c.startFails) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return rows.size() >= 3; }, 5000));
            if (c.lose)
                lastDevice->Lose(QStringLiteral("weg"));
            else
                a->Stop();
        }
        // Cases that got no row must leave neither a journal object nor a file in the recovery
        // folder.
        if (!c.journalKept) {
            EXPECT_EQ(a->Journal(), nullptr);
            EXPECT_TRUE(RecoveryJournal::Find(folder.path()).isEmpty());
            continue;
        }
        ASSERT_NE(a->Journal(), nullptr);
        const QString path = a->Journal()->Path();
        // The journal stays live as long as the acquisition that wrote it still exists.
        EXPECT_TRUE(RecoveryJournal::IsLive(path)) << "held while its page has the rows";
        JournalContents contents;
        ASSERT_TRUE(RecoveryJournal::Read(path, contents, nullptr));
        EXPECT_EQ(contents.Header.Mode, c.mode);
        EXPECT_EQ(contents.Header.StartTime, 46001.25);
        // The journal stores the raw device rows, before they are mapped onto channels.
        EXPECT_EQ(contents.Rows, rows) << "every delivered row, as delivered";
        TMessungInfo rebuilt;
        // Rebuilding from the journal alone has to reproduce every row and the channel names of
        // the live measurement.
        RecoveryJournal::Rebuild(contents, rebuilt);
        ASSERT_EQ(rebuilt.RowCount(), measurement.RowCount());
        for (int r = 0; r < rebuilt.RowCount(); ++r)
            EXPECT_EQ(rebuilt.GetRow(r), measurement.GetRow(r));
        EXPECT_EQ(rebuilt.GetChannel(1)->Name, measurement.GetChannel(1)->Name);

        // Discarding deletes the journal file as well as dropping the object.
        a->DiscardJournal();
        EXPECT_EQ(a->Journal(), nullptr);
        EXPECT_FALSE(QFile::exists(path));
    }
}

// A page closed without a decision (the program is ended from outside) leaves its journal
// for the next start; a new acquisition gives up the previous one's.
TEST_F(AcquisitionTest, AJournalOutlivesItsPageButNotTheNextAcquisition) {
    TemporaryRecoveryFolder folder;
    settings.SetZoltType(1);
    settings.SetZoltMode(1);
    auto a = make({true, true});
    a->Start();
    const QString first = a->Journal()->Path();
    // A second Start gives up the journal of the first, deleting its file.
    a->Start();
    EXPECT_FALSE(QFile::exists(first));
    const QString second = a->Journal()->Path();
    // Destroying the acquisition keeps the file for the next program start, but the journal is no
    // longer live.
    a.reset();
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_FALSE(RecoveryJournal::IsLive(second));
}

TEST_F(AcquisitionTest, AMeasurementRunsOnWithoutAJournalAndSaysSo) {
    ScopedScriptedDialogs d;
    d.requireOkAnswers(false);
    QTemporaryDir dir;
    // A plain file named "file" means "file/recovery" cannot be created as a folder, so the
    // journal cannot be opened.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const QString previous = RecoveryFolder();
    SetRecoveryFolderOverride(dir.filePath("file/recovery"));
    settings.SetZoltType(1);
    settings.SetZoltMode(1);
    auto a = make({true, true});
    EXPECT_EQ(a->Start(), TAcquisition::Outcome::ReadOut);
    // The previous folder is restored before any assertion, so a failing check cannot leave the
    // override behind for later tests.
    SetRecoveryFolderOverride(previous);
    EXPECT_EQ(measurement.RowCount(), 3);
    ASSERT_EQ(d.messages().size(), 1u);
    // The read-out still delivers all rows; the missing journal is reported once, in the only
    // dialog.
    EXPECT_TRUE(d.messages()[0].text.startsWith(
        "Die Messwerte werden ohne Wiederherstellungsdatei aufgezeichnet"));
}
