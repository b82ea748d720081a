// "Status abfragen" and "Messung vorbereiten" against the simulated USB logger (its
// message traffic traced to a file) and a serial peer on a pseudo terminal.

#include "devices/acquisition.h"
#include "devices/device_preparation.h"
#include "devices/ser_zolt.h"
#include "devices/usb_zolt.h"
#include "model/messung_info.h"
#include "platform/busy_indicator.h"
#include "platform/settings_backend.h"
#include "pty_peer.h"
#include "serial_sim_fixture.h"
#include "settings/global_vars.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Closing notice of a successful USB preparation; every successful USB case expects it as its last
// message.
const QString kUsbDone = "Die Initialisierungswerte wurden in das USB-Zolt übertragen. Sie können "
                         "das Zolt jetzt entfernen.";
// The only message expected after a serial preparation whose commands were all confirmed.
const QString kSerialDone =
    "Der Trigger wurde in das serielle Zolt geschrieben. Bitte schalten Sie das Zolt jetzt aus.";

// Builds the rounding notice with the interval already in German format, so a case passes "0,50"
// rather than a number.
QString roundingText(const char* seconds) {
    return QString("Das USB-Zolt 318.14 unterstützt im Speicherbetrieb nur Messintervalle, die ein "
                   "ganzzahliges Vielfaches von 0,5 s bilden.\nDas Messintervall wird deshalb auf "
                   "%1 s gesetzt.")
        .arg(seconds);
}

// Flattens the shown messages to their texts in order, so a whole sequence compares in one
// assertion.
QStringList texts(const ScriptedDialogs& d) {
    QStringList list;
    for (const auto& call : d.messages())
        list << call.text;
    return list;
}

// Every test runs under a German locale with its settings held in memory, and the simulator traces
// into a temporary folder.
class PreparationTest : public ::testing::Test {
protected:
    PreparationTest() : german(germanLocale()), settings(store) {}
    void SetUp() override {
        // No USB delays and a fast serial pacing keep the tests short; TearDown puts both back to
        // their defaults by passing empty values.
        TUSBZolt::SetDelays({0, 0, 0});
        TSerZolt::Pacing fast;
        fast.charDelayMs = 1;
        fast.afterCommandMs = 5;
        fast.beforeLinesMs = 1;
        fast.beforeStatusMs = 20;
        TSerZolt::SetDefaultPacing(fast);
        useSimulator();
    }
    void TearDown() override {
        TUSBZolt::SetDelays({});
        TSerZolt::SetDefaultPacing({});
        for (const char* name :
             {"ZOLT3_TRANSPORT", "ZOLT3_USB_ID", "ZOLT3_TRACE", "ZOLT3_SIM_MODEL"})
            qunsetenv(name);
    }
    // A new USB id on each call gives a fresh simulated logger, and removing the old trace means
    // written() sees only what this logger received.
    void useSimulator() {
        static int generation = 0;
        qputenv("ZOLT3_TRANSPORT", "sim");
        qputenv("ZOLT3_SIM_MODEL", "14");
        qputenv("ZOLT3_USB_ID", QByteArray::number(++generation));
        qputenv("ZOLT3_TRACE", dir.filePath("trace.txt").toLocal8Bit());
        QFile::remove(dir.filePath("trace.txt"));
    }
    // Parameters written: "17=400", "13=2".
    QStringList written() const {
        QFile f(dir.filePath("trace.txt"));
        QStringList list;
        if (!f.open(QIODevice::ReadOnly)) return list;
        // Keeps only outgoing lines of six tokens whose second token names parameter 0D or 11; for
        // example "> 11 00 00 01 90" joins to hex 00000190 and becomes "17=400".
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> b = line.split(' ');
            if (b.size() != 6 || b[0] != ">" || (b[1] != "0D" && b[1] != "11")) continue;
            bool ok = false;
            const qint32 value = qint32(b.mid(2).join().toUInt(&ok, 16));
            // The parameter number is printed in decimal, so 0D shows as 13 and 11 as 17.
            list << QString("%1=%2").arg(b[1].toInt(nullptr, 16)).arg(value);
        }
        return list;
    }

    LocaleScope german;
    QTemporaryDir dir;
    MemorySettingsBackend store;
    TGlobalVars settings;
};

// The interval in ms goes out in half seconds as parameter 13. 500 gives 1 and 1000 gives 2 with
// no notice; 750 falls to 1 and 760 rises to 2, 1250 gives 2 and 1260 gives 3, each with the
// rounded value shown. 100 is raised to 1 with a notice, and 0 sends 1 silently.
TEST_F(PreparationTest, UsbIntervalGoesInHalfSecondsWithARoundingNotice) {
    struct Case {
        qint32 interval;
        const char* sent;
        const char* shown; // rounded interval in the notice, or none
    } cases[] = {
        {500, "13=1", nullptr}, {1000, "13=2", nullptr}, {750, "13=1", "0,50"},
        {760, "13=2", "1,00"},  {1250, "13=2", "1,00"},  {1260, "13=3", "1,50"},
        {100, "13=1", "0,50"},  {0, "13=1", nullptr},
    };
    settings.SetZoltType(1);
    for (const Case& c : cases) {
        // Each case needs a fresh logger and an empty trace, or earlier writes would show up in
        // written().
        useSimulator();
        settings.SetMeasInterval(c.interval);
        ScopedScriptedDialogs d;
        // A 40 °C trigger is written as 400 into parameter 17, ten times the degrees, before the
        // interval is written.
        EXPECT_TRUE(PrepareMemoryMeasurement(settings, TTrigger::Temperature(40))) << c.interval;
        EXPECT_EQ(written(), QStringList({"17=400", c.sent})) << c.interval;
        QStringList expected;
        if (c.shown) expected << roundingText(c.shown);
        expected << kUsbDone;
        EXPECT_EQ(texts(d), expected) << c.interval;
        // The rounding notice and the closing message are both information boxes captioned "Info".
        for (const auto& call : d.messages()) {
            EXPECT_EQ(call.caption, "Info");
            EXPECT_EQ(call.icon, Dialogs::Icon::Information);
        }
        EXPECT_EQ(d.messages().back().owner, Dialogs::Owner::MainWindow);
    }
    // The last case set 0; rounding changes only what is sent, not the stored setting.
    EXPECT_EQ(settings.MeasInterval(), 0) << "the stored interval stays";
}

// Type 0 cannot store a measurement, 7 is no valid type, and an empty trigger is refused without a
// word. Temperatures above 999 are refused for type 1 and type 2 alike.
TEST_F(PreparationTest, WhatIsRefusedSendsNothing) {
    struct Case {
        quint8 type;
        TTrigger trigger;
        const char* message; // none: silent
    } cases[] = {
        {1, TTrigger{}, nullptr},
        {0, TTrigger::Temperature(40),
         "Eine Speichermessung wird von dem eingestellten Zolt-Typen nicht unterstützt!"},
        {7, TTrigger::Temperature(40),
         "Messung kann nicht gestartet werden, da ein ungültiger Zolt-Typ ausgewählt ist!"},
        {1, TTrigger::Temperature(12599999),
         "\"12599999\" ist hier keine gültige Zahl. Erlaubt sind ganze Zahlen von 0 °C bis "
         "999 °C.\nEs wurde nichts in das Zolt übertragen."},
        {2, TTrigger::Temperature(1000),
         "\"1000\" ist hier keine gültige Zahl. Erlaubt sind ganze Zahlen von 0 °C bis 999 °C."
         "\nEs wurde nichts in das Zolt übertragen."},
    };
    for (const Case& c : cases) {
        useSimulator();
        // The type is written straight into the store and read back by a new TGlobalVars, which
        // lets a value such as 7 reach the preparation.
        store.writeInt(SettingsBackend::Scope::User, "ZoltType", c.type);
        TGlobalVars typed(store);
        ScopedScriptedDialogs d;
        EXPECT_FALSE(PrepareMemoryMeasurement(typed, c.trigger)) << int(c.type);
        EXPECT_TRUE(written().isEmpty()) << int(c.type);
        EXPECT_EQ(texts(d), c.message ? QStringList{c.message} : QStringList{}) << int(c.type);
        if (c.message) {
            // Refusals are shown without an owner window, unlike the closing messages.
            EXPECT_EQ(d.last().owner, Dialogs::Owner::None);
        }
    }
}

// While a page measures online with a logger, the device menu leaves that logger alone:
// preparing it (or asking its status) is refused with a message and sends nothing. Another
// port than the measuring serial logger's is not refused for it.
TEST_F(PreparationTest, ALoggerThatMeasuresOnlineIsNotPrepared) {
    const QString refused = "Das Zolt kann nicht vorbereitet werden, solange es online misst. "
                            "Stoppen Sie zuerst die Messung.\nEs wurde nichts in das Zolt "
                            "übertragen.";
    const QString statusRefused = "Der Status kann nicht abgefragt werden, solange das Zolt "
                                  "online misst. Stoppen Sie zuerst die Messung.";
    // The serial simulator runs the serial online measurement; if it cannot be opened, the test is
    // skipped.
    SerialSim sim;
    QString error;
    if (!sim.Open({"--rate", "50"}, &error)) GTEST_SKIP() << error.toStdString();
    const struct {
        quint8 measuring; // the running acquisition's type
        quint8 type;      // what the device menu is set to
        qint32 port;
        bool refusedHere;
    } cases[] = {{1, 1, 3, true}, {2, 2, 3, true}, {2, 2, 2, false}, {2, 1, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.measuring) << " " << int(c.type) << " " << c.port);
        useSimulator();
        // The running acquisition has its own store and settings, so changing the menu's type and
        // port below does not touch it.
        MemorySettingsBackend runStore;
        TGlobalVars run(runStore);
        run.SetZoltType(c.measuring);
        run.SetZoltMode(0);
        run.SetCOMPort(3);
        run.SetMeasInterval(100);
        TMessungInfo measurement;
        TAcquisition acquisition(measurement, run, {});
        {
            // Messages from starting the online run go to this scope, so they do not count for the
            // case.
            ScopedScriptedDialogs quiet;
            quiet.requireOkAnswers(false);
            ASSERT_EQ(acquisition.Start(), TAcquisition::Outcome::Running);
        }
        settings.SetZoltType(c.type);
        settings.SetCOMPort(c.port);
        ScopedScriptedDialogs d;
        d.requireOkAnswers(false);
        const TZoltResult prepared = PrepareMemoryMeasurement(settings, TTrigger::Temperature(40));
        if (c.refusedHere) {
            EXPECT_EQ(prepared.code, TZoltResult::Code::Refused);
            EXPECT_EQ(texts(d), QStringList{refused});
            EXPECT_TRUE(written().isEmpty());
            ScopedScriptedDialogs asked;
            EXPECT_FALSE(QueryDeviceStatus(settings));
            EXPECT_EQ(texts(asked), QStringList{statusRefused});
        } else {
            // Here only the absence of the refusal is checked; whatever else the other port or
            // type answers is not checked.
            EXPECT_FALSE(texts(d).contains(refused));
        }
        EXPECT_TRUE(acquisition.IsRunning()) << "the measurement goes on";
        ScopedScriptedDialogs stopping;
        stopping.requireOkAnswers(false);
        // Stopping inside the loop frees the logger before the next case starts its own run.
        acquisition.Stop();
    }
    // Stopped, the USB logger is prepared again.
    useSimulator();
    // With every run stopped, the USB logger accepts the preparation again and gets its trigger
    // first.
    settings.SetZoltType(1);
    ScopedScriptedDialogs d;
    EXPECT_TRUE(PrepareMemoryMeasurement(settings, TTrigger::Temperature(40)));
    EXPECT_EQ(written().value(0), "17=400");
}

TEST_F(PreparationTest, ZeroDegreesIsATrigger) {
    settings.SetZoltType(1);
    ScopedScriptedDialogs d;
    EXPECT_TRUE(PrepareMemoryMeasurement(settings, TTrigger::Temperature(0)));
    // Zero is a valid trigger and goes out as 0, not as a missing trigger.
    EXPECT_EQ(written(), QStringList({"17=0", "13=1"}));
}

TEST_F(PreparationTest, AnAbsentUsbDeviceGetsNoClosingMessage) {
    // A real USB transport is asked for an id that the test expects to find nowhere.
    qputenv("ZOLT3_TRANSPORT", "libusb");
    qputenv("ZOLT3_USB_ID", "ffff:fffe");
    settings.SetZoltType(1);
    ScopedScriptedDialogs d;
    const TZoltResult result = PrepareMemoryMeasurement(settings, TTrigger::Temperature(40));
    EXPECT_EQ(result.code, TZoltResult::Code::NoDevice);
    // Only the error is shown, not the closing message that follows a transfer.
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_EQ(d.last().caption, "Fehler");
    EXPECT_EQ(d.last().text, "Es ist kein angeschlossenes Zolt erkannt worden!\nEs wurde nichts in "
                             "das Zolt übertragen.");

    // The status query says the same and fails.
    d.clear();
    // The status query shows the same error, without the sentence about the transfer.
    EXPECT_EQ(QueryDeviceStatus(settings).code, TZoltResult::Code::NoDevice);
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_EQ(d.last().text, "Es ist kein angeschlossenes Zolt erkannt worden!");
}

TEST_F(PreparationTest, StatusOfTheUsbModel) {
    settings.SetZoltType(1);
    ScopedScriptedDialogs d;
    EXPECT_TRUE(QueryDeviceStatus(settings));
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_EQ(d.last().caption, "Info über Zolt");
    EXPECT_EQ(d.last().icon, Dialogs::Icon::Information);
    EXPECT_EQ(d.last().owner, Dialogs::Owner::MainWindow);
    // The simulated model's status text starts with its info header and status 1.
    EXPECT_TRUE(d.last().text.startsWith("ZOLT_Info: \nStatus: 1\n"))
        << d.last().text.toStdString();
}

// Answers every command with OK!, except those named in `refused`.
QByteArray confirmAllBut(const QStringList& refused, const QString& command) {
    // The status command "S?" always gets a status line, whatever `refused` names. Every other
    // command gets "ERR" or "OK!", each ended by a carriage return.
    if (command == "S?") return "ZOLT-SER V1.2 RAM-Modus\r";
    return refused.contains(command) ? QByteArray("ERR\r") : QByteArray("OK!\r");
}

// These are the 13 commands of a preparation with a 40 °C trigger: all six channels off, all six
// set to 040C, then CLEAR.
QStringList preparationCommands() {
    QStringList list;
    for (int c = 1; c <= 6; ++c)
        list << QString("T%1=OFF").arg(c);
    for (int c = 1; c <= 6; ++c)
        list << QString("T%1=040C").arg(c);
    return list << "CLEAR";
}

TEST_F(PreparationTest, SerialCommandsInOrderAtTheDevicePaceWhileTheWindowGoesOn) {
    // Default pacing, so the span measured below follows the real device pace.
    TSerZolt::SetDefaultPacing({});
    PtyPeer peer([](const QString& c) { return confirmAllBut({}, c); });
    ASSERT_TRUE(peer.ok());
    settings.SetZoltType(2);
    settings.SetCOMPort(3);
    ScopedScriptedDialogs d;
    // Stands for the window's repaints: a timer of the user-interface thread.
    int ticks = 0;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer timer;
    // Each tick counts itself and records the longest gap since the previous tick; the preparation
    // must let this timer run while it sends.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    timer.start(20);
    EXPECT_TRUE(PrepareMemoryMeasurement(settings, TTrigger::Temperature(40)));
    timer.stop();
    EXPECT_EQ(texts(d), QStringList{kSerialDone});
    EXPECT_EQ(d.last().owner, Dialogs::Owner::MainWindow);

    const auto commands = peer.commands();
    EXPECT_EQ(peer.texts(), preparationCommands());
    // 25 ms after every character and 100 ms after every command: the time from the first
    // character to the last return cannot be shorter (a late reader only shortens it).
    const TSerZolt::Pacing pacing;
    // The lower bound of the span is each command's characters times the character delay, plus the
    // pause after the command. For example "T1=OFF" gives 6 × 25 + 100 = 250 ms. The last pause is
    // taken off, since the span ends at the last return.
    qint64 least = 0;
    for (const auto& c : commands)
        least += qint64(c.text.size()) * pacing.charDelayMs + pacing.afterCommandMs;
    least -= pacing.afterCommandMs;
    ASSERT_FALSE(commands.empty());
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(
                          commands.back().arrivals.back() - commands.front().arrivals.front())
                          .count();
    // The span may fall up to five percent below the bound.
    EXPECT_GE(span, least * 95 / 100);
    // A blocked user-interface thread would not have run its timer at all.
    EXPECT_GT(ticks, span / 200) << "longest gap between ticks: " << longestGap << " ms";
    std::printf("serial preparation: %lld ms, %d timer ticks, longest gap %lld ms\n",
                static_cast<long long>(span), ticks, static_cast<long long>(longestGap));
}

TEST_F(PreparationTest, SerialCommandsThatAreNotConfirmedEndThePreparation) {
    struct Case {
        const char* refused;
        int sent; // commands that reached the peer
    } cases[] = {{"T1=OFF", 1}, {"T4=040C", 10}, {"CLEAR", 13}};
    settings.SetZoltType(2);
    settings.SetCOMPort(3);
    for (const Case& c : cases) {
        // Each case gets a new peer, so its command list holds only that case's traffic.
        PtyPeer peer([&c](const QString& command) { return confirmAllBut({c.refused}, command); });
        ASSERT_TRUE(peer.ok());
        ScopedScriptedDialogs d;
        EXPECT_FALSE(PrepareMemoryMeasurement(settings, TTrigger::Temperature(40))) << c.refused;
        EXPECT_EQ(peer.texts(), preparationCommands().mid(0, c.sent)) << c.refused;
        ASSERT_EQ(d.messages().size(), 1u) << c.refused;
        EXPECT_EQ(d.last().caption, "Fehler");
        // The error names the command that was not confirmed.
        EXPECT_TRUE(d.last().text.contains(QString("\"%1\" nicht bestätigt").arg(c.refused)))
            << d.last().text.toStdString();
    }
}

TEST_F(PreparationTest, SerialPortOrTriggerThatCannotWorkSendsNothing) {
    settings.SetZoltType(2);
    settings.SetCOMPort(3);
    {
        // Points COM3 at a path that cannot be opened, which gives NoDevice before any byte is
        // sent.
        qputenv("ZOLT_COM3", "/nonexistent/ttyZolt");
        ScopedScriptedDialogs d;
        EXPECT_EQ(PrepareMemoryMeasurement(settings, TTrigger::Temperature(40)).code,
                  TZoltResult::Code::NoDevice);
        ASSERT_EQ(d.messages().size(), 1u);
        EXPECT_TRUE(d.last().text.contains("kann nicht geöffnet werden"));
        EXPECT_TRUE(d.last().text.endsWith("Es wurde nichts in das Zolt übertragen."));
        qunsetenv("ZOLT_COM3");
    }
    PtyPeer peer([](const QString& c) { return confirmAllBut({}, c); });
    ScopedScriptedDialogs d;
    // A time-of-day trigger is refused for the serial type.
    EXPECT_FALSE(PrepareMemoryMeasurement(settings, TTrigger::TimeOfDay(QTime(8, 30))));
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_TRUE(d.last().text.contains("nicht mit einer Uhrzeit"));
    // Gives the peer time to receive any stray bytes before checking that it got nothing.
    Pump(50);
    EXPECT_TRUE(peer.texts().isEmpty());
}

// Cancels as soon as it is asked.
class CancellingIndicator : public BusyIndicator {
public:
    void Begin(const QString& text) override { begun << text; }
    void Tick(qint64) override { ++ticks; }
    // Reports cancelled from the first tick on, so the first progress report of an operation ends
    // it.
    bool Cancelled() const override { return ticks > 0; }
    bool TakesInput() const override { return false; }
    void End() override { ++ended; }
    QStringList begun;
    int ticks = 0, ended = 0;
};

TEST_F(PreparationTest, ACancelledStatusQueryEndsWithoutAMessage) {
    // Cancelled while the command is being typed: it is finished, then nothing more.
    TSerZolt::Pacing slow;
    // At 100 ms per character, the cancel comes while "S?" is being typed; the 60 s wait before
    // the status would stall the test if the cancel were missed.
    slow.charDelayMs = 100;
    slow.beforeStatusMs = 60000;
    TSerZolt::SetDefaultPacing(slow);
    PtyPeer peer([](const QString& c) { return confirmAllBut({}, c); });
    settings.SetZoltType(2);
    settings.SetCOMPort(3);
    CancellingIndicator indicator;
    // The indicator is installed globally for the query and put back before the checks.
    BusyIndicator* previous = setBusyIndicator(&indicator);
    ScopedScriptedDialogs d;
    const TZoltResult result = QueryDeviceStatus(settings);
    setBusyIndicator(previous);
    // A cancelled query fails without any message, yet it begins and ends the indicator exactly
    // once.
    EXPECT_FALSE(result);
    EXPECT_TRUE(d.messages().empty());
    EXPECT_EQ(indicator.begun, QStringList{"Status des Zolt wird abgefragt"});
    EXPECT_EQ(indicator.ended, 1);
    Pump(100);
    // The command begun before the cancel is still sent whole, and nothing follows it.
    EXPECT_EQ(peer.texts(), QStringList{"S?"});
}

TEST_F(PreparationTest, ADeviceThatKeepsSendingCannotFloodAReadOut) {
    // Once asked for the records, it never stops sending them.
    PtyPeer* self = nullptr;
    PtyPeer peer([&self](const QString& c) -> QByteArray {
        // The first field announces five records.
        if (c == "N?") return "N=5,0,0,0,0,0\r";
        // On the read command, the peer streams six records over and over without end.
        if (c.startsWith("K1,")) self->Stream("1,20\r1,21\r1,22\r1,23\r1,24\r1,25\r");
        return {};
    });
    self = &peer;
    ASSERT_TRUE(peer.ok());
    TZoltPtr<TSerZolt> device(new TSerZolt(3, true));
    std::vector<TDataRow> rows;
    device->OnData = [&rows](const TDataRow& row) { rows.push_back(row); };
    ScopedScriptedDialogs d;
    EXPECT_TRUE(device->ReadMemory());
    // Exactly the five announced records arrive, so the read-out stops at the announced count
    // despite the stream.
    EXPECT_EQ(rows.size(), 5u);
}

TEST(TriggerEntries, TurnIntoTheTrigger) {
    struct Case {
        bool temperature;
        const char* degrees;
        const char* time;
        TTrigger expected;
    } cases[] = {
        {true, "040", "", TTrigger::Temperature(40)},
        {true, "0", "", TTrigger::Temperature(0)},
        {true, "", "12:00:00", TTrigger{}},
        {true, "4a", "", TTrigger{}},
        {true, "99999999999", "", TTrigger{}},
        {true, "999", "", TTrigger::Temperature(999)},
        {true, "1000", "", TTrigger{}},
        {false, "40", "07:45:30", TTrigger::TimeOfDay(QTime(7, 45, 30))},
        {false, "40", "25:00:00", TTrigger{}},
        {false, "40", "  :  :  ", TTrigger{}},
    };
    for (const Case& c : cases) {
        // Empty, non-numeric, overlong or out-of-range degrees, and impossible or blank times, all
        // give the empty trigger; "040" and "0" give temperatures.
        const TTrigger t = TriggerFromEntries(c.temperature, c.degrees, c.time);
        EXPECT_TRUE(t == c.expected) << c.degrees << " " << c.time;
    }
    // 7 maps to 0, while 0, 9 and 1031 map to 1.
    EXPECT_EQ(CalibrateLanguage(7), 0u);
    for (qint32 id : {0, 9, 1031})
        EXPECT_EQ(CalibrateLanguage(id), 1u) << id;
}

} // namespace
