#include "session/measurement_session.h"

#include "devices/serial_sim_fixture.h"
#include "devices/usb_zolt.h"
#include "model/messung_info.h"
#include "model/recovery_journal.h"
#include "model/referenz_info.h"
#include "platform/busy_indicator.h"
#include "platform/colors.h"
#include "platform/ole_date.h"
#include "platform/settings_backend.h"
#include "report/report_data.h"
#include "settings/global_vars.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

// The longest step between the times of neighbouring rows; the times must rise.
quint32 LongestStep(const TMessungInfo& m) {
    quint32 longest = 0;
    for (int r = 1; r < m.RowCount(); ++r) {
        EXPECT_GT(m.GetTime(r), m.GetTime(r - 1)) << "row " << r;
        longest = std::max(longest, m.GetTime(r) - m.GetTime(r - 1));
    }
    return longest;
}

class SessionTest : public ::testing::Test {
protected:
    SessionTest() : german(germanLocale()), settings(store) {}
    void SetUp() override {
        TUSBZolt::SetDelays({0, 0, 0});
        qputenv("ZOLT3_TRANSPORT", "sim");
        qputenv("ZOLT3_SIM_NOISE", "0");
        qputenv("ZOLT3_SIM_CHANNELS", "0x05");
        qputenv("ZOLT3_SIM_RECORDS", "32000");
        qputenv("ZOLT3_SIM_INTERVAL", "2");
    }
    void TearDown() override {
        TUSBZolt::SetDelays({});
        for (const char* v :
             {"ZOLT3_TRANSPORT", "ZOLT3_SIM_NOISE", "ZOLT3_SIM_CHANNELS", "ZOLT3_SIM_RECORDS",
              "ZOLT3_SIM_INTERVAL", "ZOLT3_SIM_LATENCY", "ZOLT3_USB_ID"})
            qunsetenv(v);
    }

    // The main thread does nothing for `ms` (a large file loading, a modal dialog) while the
    // session measures; returns the rows the document held before.
    int Stall(MeasurementSession& session, int ms) {
        const int before = session.Document().RowCount();
        QThread::msleep(static_cast<unsigned long>(ms));
        return before;
    }

    LocaleScope german;
    TemporaryRecoveryFolder recovery;
    MemorySettingsBackend store;
    TGlobalVars settings;
};

// The USB logger is polled on the device thread: a stalled user-interface thread costs no
// row, and each keeps the time it was taken.
TEST_F(SessionTest, AStalledUiThreadLosesNoUsbRow) {
    settings.SetZoltType(1);
    settings.SetZoltMode(0);
    settings.SetMeasInterval(100);
    MeasurementSession session(settings);
    int batches = 0;
    QObject::connect(&session, &MeasurementSession::rowsAppended, [&](int, int) { ++batches; });
    ASSERT_EQ(session.Start(), TAcquisition::Outcome::Running);
    const TMessungInfo& m = session.Document();
    ASSERT_TRUE(PumpUntil([&] { return m.RowCount() >= 3; }, 5000));
    const int before = Stall(session, 3000);
    ASSERT_TRUE(PumpUntil([&] { return m.RowCount() >= before + 30; }, 3000))
        << "rows of the stall: " << m.RowCount() - before;
    session.Stop();
    EXPECT_FALSE(session.IsRunning());
    const quint32 longest = LongestStep(m);
    EXPECT_LT(longest, 400u) << "rows are timed where they are taken, not where they arrive";
    EXPECT_LT(batches, m.RowCount()) << "the stalled rows came as one batch";
}

// The serial logger's records are read on their own thread: a stalled user-interface
// thread costs none of them.
TEST_F(SessionTest, AStalledUiThreadLosesNoSerialRow) {
    SerialSim sim;
    QString error;
    if (!sim.Open({"--rate", "50"}, &error)) GTEST_SKIP() << error.toStdString();
    settings.SetZoltType(2);
    settings.SetZoltMode(0);
    settings.SetCOMPort(3);
    MeasurementSession session(settings);
    ASSERT_EQ(session.Start(), TAcquisition::Outcome::Running);
    const TMessungInfo& m = session.Document();
    ASSERT_TRUE(PumpUntil([&] { return m.RowCount() >= 10; }, 5000));
    const int before = Stall(session, 3000);
    ASSERT_TRUE(PumpUntil([&] { return m.RowCount() >= before + 140; }, 3000))
        << "rows of the stall: " << m.RowCount() - before;
    session.Stop();
    const quint32 longest = LongestStep(m);
    EXPECT_LT(longest, 400u);
    // The simulator never sends 0.0 °C: a 0 would be a channel that had not reported yet.
    for (int r = 0; r < m.RowCount(); ++r)
        for (int c = 1; c <= m.ChannelCount(); ++c)
            ASSERT_NE(m.GetRow(r)[c], 0u) << "row " << r << ", channel " << c;
}

// A read-out of the USB logger's memory runs on the device thread: the rows come in
// batches while it reads, and a cancel keeps what was read and says so.
TEST_F(SessionTest, UsbReadOutRunsOffTheUiThreadAndCancelKeepsItsRows) {
    settings.SetZoltType(1);
    settings.SetZoltMode(1);
    {
        MeasurementSession session(settings);
        QStringList texts;
        QObject::connect(&session, &MeasurementSession::statusText,
                         [&](const QString& text) { texts << text; });
        QList<int> percents;
        QObject::connect(&session, &MeasurementSession::progress,
                         [&](int percent) { percents << percent; });
        ASSERT_EQ(session.Start(), TAcquisition::Outcome::ReadOut);
        ASSERT_FALSE(percents.isEmpty());
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << "progress only rises";
        EXPECT_EQ(percents.last(), 100);
        EXPECT_TRUE(session.Acquisition().Result())
            << session.Acquisition().Result().message.toStdString();
        EXPECT_EQ(session.Document().RowCount(), 32000);
        EXPECT_EQ(session.Document().GetTime(31999), 31999u * 1000);
        EXPECT_TRUE(texts.contains(TZolt::ProgressText(50))) << "the progress reaches the page";
    }

    // Cancelled through the progress window's button, half-way.
    struct CancellingIndicator : BusyIndicator {
        void Begin(const QString&) override {}
        void Tick(qint64) override {}
        void Progress(int percent) override { cancelled = cancelled || percent >= 30; }
        bool Cancelled() const override { return cancelled; }
        bool TakesInput() const override { return false; }
        void End() override {}
        bool cancelled = false;
    } indicator;
    BusyIndicator* previous = setBusyIndicator(&indicator);
    // A logger that takes its time over each record, as a real one does.
    qputenv("ZOLT3_SIM_RECORDS", "2000");
    qputenv("ZOLT3_SIM_LATENCY", "200");
    qputenv("ZOLT3_USB_ID", "slow");
    ScopedScriptedDialogs d;
    MeasurementSession session(settings);
    ASSERT_EQ(session.Start(), TAcquisition::Outcome::ReadOut);
    setBusyIndicator(previous);
    const int kept = session.Document().RowCount();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 2000);
    EXPECT_EQ(session.Acquisition().Result().code, TZoltResult::Code::Incomplete);
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_EQ(d.last().caption, "Info");
    EXPECT_EQ(d.last().text, TAcquisition::ReadoutCancelledText(kept));
}

// A read-out's start: when the logger began, where its clock tells it; otherwise the moment
// of the read-out, and the document says which.
TEST_F(SessionTest, AReadOutStartsWhenTheLoggerBeganWhereItsClockTells) {
    using Kind = TMessungInfo::StartKind;
    struct Case {
        const char* what;
        int type;
        QStringList simArgs; // serial only
        Kind kind;
    };
    const QString germanDates = germanLocale().dateFormat(QLocale::ShortFormat);
    const Case cases[] = {
        {"the serial logger's clock",
         2,
         {"--records", "4,0,0,0,0,0", "--date-format", germanDates},
         Kind::LoggerClock},
        {"a date the program cannot read",
         2,
         {"--records", "4,0,0,0,0,0", "--date-format", "MM|yyyy"},
         Kind::ReadOutTime},
        {"the USB logger keeps no clock", 1, {}, Kind::ReadOutTime},
    };
    qputenv("ZOLT3_SIM_RECORDS", "4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SerialSim sim;
        QString error;
        if (c.type == 2 && !sim.Open(c.simArgs, &error)) GTEST_SKIP() << error.toStdString();
        settings.SetZoltType(static_cast<quint8>(c.type));
        settings.SetZoltMode(1);
        settings.SetCOMPort(3);
        MeasurementSession session(settings);
        TMessungInfo& m = session.Document();
        const double set = toOleDate(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        m.StartTime = set; // what the page enters when the read-out begins
        const QDateTime before = QDateTime::currentDateTime();
        ASSERT_EQ(session.Start(), TAcquisition::Outcome::ReadOut);
        const QDateTime after = QDateTime::currentDateTime();
        ASSERT_EQ(m.RowCount(), 4);
        EXPECT_EQ(m.StartIs, c.kind);
        if (c.kind != Kind::LoggerClock) {
            EXPECT_EQ(m.StartTime, set);
            continue;
        }
        // The newest record lies 3 s after the first; the clock counts whole seconds.
        const QDateTime start = fromOleDate(m.StartTime);
        EXPECT_GE(start, before.addMSecs(-4000)) << start.toString().toStdString();
        EXPECT_LE(start, after.addMSecs(-3000)) << start.toString().toStdString();
    }
}

} // namespace

namespace {

// The journal on disk as a kill -9 would leave it, read back as the program recovers it.
std::unique_ptr<TMessungInfo> Recovered(const QString& folder) {
    auto m = std::make_unique<TMessungInfo>();
    const QStringList journals = RecoveryJournal::Find(folder);
    EXPECT_EQ(journals.size(), 1);
    JournalContents contents;
    if (journals.isEmpty() || !RecoveryJournal::Read(journals.first(), contents, nullptr)) return m;
    RecoveryJournal::Rebuild(contents, *m);
    return m;
}

// Markers, names, title and fields set during a run are journaled with the rows.
TEST_F(SessionTest, AKilledRunComesBackWithItsMarkersAndNames) {
    settings.SetZoltType(1);
    settings.SetZoltMode(0);
    settings.SetMeasInterval(100);
    MeasurementSession session(settings);
    ASSERT_EQ(session.Start(), TAcquisition::Outcome::Running);
    TMessungInfo& m = session.Document();
    ASSERT_TRUE(PumpUntil([&] { return m.RowCount() >= 3; }, 5000));
    m.AddMarker(m.GetTime(1), QStringLiteral("Tür zu"));
    m.GetChannel(1)->Name = QStringLiteral("Werkstück");
    m.Title = QStringLiteral("Charge 17");
    m.User = QStringLiteral("Weber");
    session.DocumentChanged();
    ASSERT_TRUE(PumpUntil([&] { return m.RowCount() >= 8; }, 5000));
    Pump(2 * static_cast<int>(RecoveryJournal::kWriteMs));

    // No stop, no save: what is on disk now is what a kill leaves.
    const auto recovered = Recovered(recovery.path());
    const TMessungInfo& back = *recovered;
    EXPECT_GE(back.RowCount(), 5);
    ASSERT_EQ(back.MarkerCount(), 1);
    EXPECT_EQ(back.GetMarker(0)->Time, m.GetTime(1));
    EXPECT_EQ(back.GetMarker(0)->Text, "Tür zu");
    ASSERT_EQ(back.ChannelCount(), 2);
    EXPECT_EQ(back.GetChannel(0)->Name, "Kanal 1");
    EXPECT_EQ(back.GetChannel(1)->Name, "Werkstück");
    EXPECT_EQ(back.Title, "Charge 17");
    EXPECT_EQ(back.User, "Weber");
    session.Stop();
}

// A journal whose file can grow no further (a full disk): the user hears of it once, the
// rows keep arriving, and what was journaled before stays readable.
TEST_F(SessionTest, AJournalThatCannotBeWrittenWarnsOnceAndTheRunGoesOn) {
    settings.SetZoltType(1);
    settings.SetZoltMode(0);
    settings.SetMeasInterval(100);
    ScopedScriptedDialogs d;
    MeasurementSession session(settings);
    ASSERT_EQ(session.Start(), TAcquisition::Outcome::Running);
    TMessungInfo& m = session.Document();
    ASSERT_TRUE(PumpUntil([&] { return m.RowCount() >= 3; }, 5000));
    Pump(2 * static_cast<int>(RecoveryJournal::kWriteMs));
    const int journaled = Recovered(recovery.path())->RowCount();
    ASSERT_GT(journaled, 0);

    // Files may grow no further than they are (writes fail with EFBIG, as on a full disk).
    const QStringList journals = RecoveryJournal::Find(recovery.path());
    ASSERT_EQ(journals.size(), 1);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = previous;
    tight.rlim_cur = static_cast<rlim_t>(QFileInfo(journals.first()).size());
    setrlimit(RLIMIT_FSIZE, &tight);
    const int before = m.RowCount();
    ASSERT_TRUE(PumpUntil([&] { return m.RowCount() >= before + 10; }, 5000))
        << "rows keep arriving";
    ASSERT_TRUE(PumpUntil([&] { return !d.messages().empty(); }, 3000));
    Pump(3 * static_cast<int>(RecoveryJournal::kSyncMs));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(d.messages().size(), 1u) << "warned once";
    EXPECT_EQ(d.last().caption, "Info");
    EXPECT_TRUE(d.last().text.startsWith("Die Wiederherstellungsdatei kann nicht mehr geschrieben "
                                         "werden."))
        << d.last().text.toStdString();
    EXPECT_TRUE(session.IsRunning());
    EXPECT_GE(Recovered(recovery.path())->RowCount(), journaled) << "nothing journaled is lost";
    session.Stop();
}

} // namespace

namespace {

// The session keeps what its analysis found; the page shows it and reports print it from
// there. A run without ranges keeps the bands of the one before.
TEST(SessionAnalysis, ResultsStayWithTheSession) {
    LocaleScope german(germanLocale());
    MemorySettingsBackend store;
    TGlobalVars settings(store);
    MeasurementSession session(settings);
    EXPECT_FALSE(session.LastAnalysis());
    EXPECT_EQ(session.MaxTemperatureText(), TAnalyseInfo::UnknownText());

    TMessungInfo& m = session.Document();
    m.SetChannelCount(1);
    for (const auto& [t, v] :
         std::vector<std::pair<quint32, quint32>>{{0, 200}, {1000, 400}, {2000, 800}, {3000, 500}})
        ASSERT_TRUE(m.AddRow({t, v, 1}));
    session.Analysis().Channel = 0;
    TAnalyseBereich above;
    above.Condition = TAnalyseBereich::Greater;
    above.Threshold = 450;
    *session.Analysis().Range(session.Analysis().AddRange(-1)) = above;
    QSignalSpy changed(&session, &MeasurementSession::analysisChanged);
    EXPECT_TRUE(session.RunAnalysis());
    ASSERT_TRUE(session.LastAnalysis() && session.LastAnalysis()->ranges);
    EXPECT_FALSE(session.LastAnalysis()->ranges->Bands.empty());
    EXPECT_EQ(session.LastAnalysis()->maxTemperature, (AnalysisPoint{2, 80}));
    EXPECT_EQ(session.MaxTemperatureText(), "80,00 °C bei 2,00 s");
    EXPECT_EQ(changed.count(), 1);

    const auto bands = session.LastAnalysis()->ranges->Bands.size();
    session.Analysis().ClearRanges();
    EXPECT_FALSE(session.RunAnalysis()) << "no ranges: the bands stay";
    EXPECT_EQ(session.LastAnalysis()->ranges->Bands.size(), bands);
}

// Without a page, the session judges the rows against the band as they are appended, starts
// over when the rows are replaced, and its report carries what a page would print.
TEST(SessionExcursions, JudgedAsRowsArriveAndPrintedFromTheSession) {
    LocaleScope german(germanLocale());
    MemorySettingsBackend store;
    TGlobalVars settings(store);
    MeasurementSession session(settings);
    TMessungInfo& m = session.Document();
    m.SetChannelCount(2);
    m.GetChannel(0)->DeviceChannel = 1;
    m.GetChannel(1)->DeviceChannel = 2;
    TReferenzInfo ref; // 19.0 to 21.0 °C for a minute
    ref.AddRow({0, 200, 10, 10, 1});
    ref.AddRow({60000, 200, 10, 10, 1});

    ASSERT_TRUE(session.AppendSourceRow({0, 250, 200})); // before the band: judged when set
    QSignalSpy reset(&session, &MeasurementSession::excursionsReset);
    QSignalSpy judged(&session, &MeasurementSession::excursionsJudged);
    session.SetToleranceBand(ToleranceBand(ref));
    EXPECT_EQ(reset.count(), 1);
    ASSERT_NE(session.Excursions(), nullptr);
    ASSERT_EQ(session.Excursions()->Excursions().size(), 1u);
    EXPECT_TRUE(session.Excursions()->Excursions()[0].open);

    struct Step {
        quint32 time, first, second;
        bool left, turned;
        std::vector<int> ended;
    };
    const Step steps[] = {
        {1000, 200, 200, false, true, {0}}, // channel 1 comes back
        {2000, 200, 230, true, true, {}},   // channel 2 leaves
        {3000, 200, 230, false, false, {}}, // nothing changes
        {4000, 150, 200, true, true, {1}},  // one leaves as the other comes back
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        judged.clear();
        ASSERT_TRUE(session.AppendSourceRow({step.time, step.first, step.second}));
        ASSERT_EQ(judged.count(), 1);
        const auto j = judged.at(0).at(0).value<MeasurementSession::Judged>();
        EXPECT_EQ(j.left, step.left);
        EXPECT_EQ(j.turned, step.turned);
        EXPECT_EQ(j.ended, step.ended);
    }
    EXPECT_EQ(session.Excursions()->Excursions(), FindExcursions(m, ToleranceBand(ref)));

    session.SetChannelColor(1, Qt::magenta);
    ReportInput report = session.Report(QImage());
    ASSERT_EQ(report.curves.size(), 2);
    EXPECT_EQ(report.curves[0].color, ChannelColor(0));
    EXPECT_EQ(report.curves[1].color, QColor(Qt::magenta));
    ASSERT_TRUE(report.excursions);
    EXPECT_EQ(report.excursions->size(), 3u);

    // Emptied and filled anew: every excursion is found again from the new rows.
    m.ClearRows();
    reset.clear();
    ASSERT_TRUE(session.AppendSourceRow({0, 200, 200}));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(session.Excursions()->Excursions().empty());

    session.SetToleranceBand(std::nullopt);
    EXPECT_EQ(session.Excursions(), nullptr);
    EXPECT_FALSE(session.Report(QImage()).excursions) << "no band shown, no list printed";
}

} // namespace
