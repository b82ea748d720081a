// zoltctl's device and analysis commands end to end: the program beside the tests against
// the simulated USB logger (and the serial simulator where it is built).

#include "model/messung_info.h"
#include "model/recovery_journal.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {
// The result of one zoltctl run; exitCode stays -1 when the process timed out or did not exit
// normally.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// The programs under test are expected in the same folder as the test executable.
QString program(const char* name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// A file that cannot be opened reads as empty, so comparing it with expected bytes fails instead
// of throwing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own temporary folder and an environment built in SetUp, and every zoltctl
// started through start or run gets that environment.
class ZoltctlDevice : public testing::Test {
protected:
    // Starts from the system environment so PATH and the like stay, then overrides what zoltctl
    // reads.
    void SetUp() override {
        env_ = QProcessEnvironment::systemEnvironment();
        // A USB id from the caller's shell would otherwise reach zoltctl; the failure cases set
        // their own.
        env_.remove("ZOLT3_USB_ID");
        // The C locale makes zoltctl print numbers with a decimal point, which the expected texts
        // such as "1.00 Sekunden" and "21.5 °C" rely on.
        env_.insert("LC_ALL", "C");
        // The user's settings of this run live in the test's folder.
        env_.insert("XDG_CONFIG_HOME", path("config"));
        // ... and so do the journals of its acquisitions.
        env_.insert("XDG_DATA_HOME", path("data"));
        // Channels 1 and 3 of the simulated logger at steady temperatures; 50 stored
        // records, 2 s apart.
        const std::pair<const char*, const char*> sim[] = {
            {"ZOLT3_TRANSPORT", "sim"},     {"ZOLT3_SIM_NOISE", "0"},
            {"ZOLT3_SIM_CHANNELS", "0x05"}, {"ZOLT3_SIM_CURVE1", "0:21.5"},
            {"ZOLT3_SIM_CURVE3", "0:40"},   {"ZOLT3_SIM_RECORDS", "50"},
            {"ZOLT3_SIM_INTERVAL", "4"},
        };
        for (const auto& [name, value] : sim)
            env_.insert(name, value);
        // These are the defaults that each test starts from; tests that need other values write
        // over them before running zoltctl.
        storeSettings({{"ZoltType", 1}, {"ZoltMode", 0}, {"MeasInterval", 100}});
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    // Built under the XDG_CONFIG_HOME that SetUp sets, so the values stored here are the ones
    // zoltctl reads.
    QString settingsFile() const { return path("config/Trelwin/Zolt.conf"); }

    // QSettings writes its values out when it is destroyed at the end of this function, so they
    // are on disk before the next run.
    void storeSettings(const std::vector<std::pair<const char*, int>>& values) {
        QSettings s(settingsFile(), QSettings::IniFormat);
        for (const auto& [name, value] : values)
            s.setValue(name, value);
    }

    // For processes the test has to talk to while they run, such as sending a signal or reading
    // output as it arrives.
    void start(QProcess& p, const QStringList& args) {
        p.setProcessEnvironment(env_);
        p.start(program("zoltctl"), args);
    }

    // Runs zoltctl to the end and collects its exit code and both output streams; stdout stays raw
    // bytes so it can be parsed as JSON.
    Outcome run(const QStringList& args) {
        QProcess p;
        start(p, args);
        Outcome r;
        // A run that is not done after 30 s is recorded as a failure and killed, so a hanging
        // zoltctl cannot stall the whole suite.
        if (!p.waitForFinished(30000)) {
            ADD_FAILURE() << "zoltctl did not end: " << p.errorString().toStdString();
            p.kill();
            p.waitForFinished();
            return r;
        }
        // A crash has no meaningful exit code, so it is reported as -1, which no case expects.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // `zoltctl info --rows` of a file.
    QJsonObject info(const QString& file) {
        // Output that is not valid JSON gives an empty object, so the field checks that follow
        // fail instead of crashing.
        const Outcome r = run({"info", "--rows", file});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }

    // Removed with its contents when the fixture is destroyed, together with the settings and
    // journals inside it.
    QTemporaryDir dir_;
    QProcessEnvironment env_;
};

// Reads the channel names in order from the document that info returns.
QStringList channelNames(const QJsonObject& doc) {
    QStringList names;
    for (const QJsonValue& c : doc["Channels"].toArray())
        names << c["Name"].toString();
    return names;
}
} // namespace

// On a terminal the read-out shows its progress bar; --quiet keeps a measurement's rows off
// stderr; --version and a command's --help answer on stdout.
TEST_F(ZoltctlDevice, TerminalProgressQuietVersionAndHelp) {
    // The script utility runs zoltctl on a pseudo-terminal so it sees a terminal: -c names the
    // command, -e passes on its exit code, and the typescript goes to /dev/null.
    if (QStandardPaths::findExecutable("script").isEmpty()) GTEST_SKIP() << "script is missing";
    QProcess p;
    p.setProcessEnvironment(env_);
    // The terminal output, with the progress bar, arrives on script's stdout.
    p.start("script",
            {"-q", "-e", "-c", program("zoltctl") + " readout " + path("tty.zolt"), "/dev/null"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("] 100 %"));

    // With --quiet no row line containing °C reaches stderr, while the file still receives rows.
    const Outcome quiet = run({"measure", path("q.zolt"), "--seconds", "2", "--quiet"});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
    EXPECT_FALSE(quiet.err.contains("°C")) << quiet.err.toStdString();
    // A positive row count shows that quiet mode only silences the printing, not the recording.
    EXPECT_EQ(info(path("q.zolt"))["RowCount"].toInt() > 0, true);

    const Outcome version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("zoltctl ")) << version.out.constData();
    // Each command's help goes to stdout, starts with its usage line, and contains the "Ende mit"
    // text.
    for (const char* command : {"measure", "station", "report"}) {
        const Outcome help = run({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_TRUE(help.out.startsWith(QByteArray("Aufruf: zoltctl ") + command))
            << help.out.constData();
        EXPECT_TRUE(help.out.contains("Ende mit")) << command;
    }
}

// The same read-out is written once as .zolt, .json and .txt. The two structured formats are read
// back through info, and the text format is checked by its bytes.
TEST_F(ZoltctlDevice, ReadoutWritesEveryStoredRecordInEachFormat) {
    for (const QString name : {"r.zolt", "r.json", "r.txt"}) {
        const Outcome r = run({"readout", path(name)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Into a pipe (a log, a script) no bar is redrawn.
        EXPECT_FALSE(r.err.contains("] 100 %")) << "progress bar: " << r.err.toStdString();
        // All 50 stored records from SetUp arrive as rows.
        EXPECT_TRUE(r.err.contains("50 Zeilen")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("als Messungsstart steht der Zeitpunkt des Auslesens"))
            << "the USB logger cannot tell when it began: " << r.err.toStdString();
        // The text export has CRLF line ends and starts with its header section.
        if (name.endsWith(".txt")) {
            EXPECT_TRUE(readAll(path(name)).startsWith("[Messungsinfo]\r\n"));
            // The last row is record 49 at 49 × 2000 = 98000 ms, with 215 and 400 tenths for the
            // steady 21.5 and 40 °C curves.
            EXPECT_TRUE(readAll(path(name)).endsWith("98000;215;400;1;\r\n"));
            continue;
        }
        // The channels come out as Kanal 1 and Kanal 3, the two channels that SetUp enables.
        const QJsonObject doc = info(path(name));
        EXPECT_EQ(doc["RowCount"].toInt(), 50) << name.toStdString();
        EXPECT_EQ(channelNames(doc), (QStringList{"Kanal 1", "Kanal 3"}));
        const QJsonArray rows = doc["Rows"].toArray();
        ASSERT_EQ(rows.size(), 50);
        EXPECT_EQ(rows[0].toArray(), (QJsonArray{0, 215, 400}));
        EXPECT_EQ(rows[49].toArray(), (QJsonArray{98000, 215, 400}));
    }
}

// A timed measurement must end by itself; an untimed one must save its rows when it is
// interrupted.
TEST_F(ZoltctlDevice, MeasureEndsAfterItsSecondsOrOnCtrlC) {
    const Outcome r = run({"measure", path("m.json"), "--seconds", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Messung über 1.00 Sekunden aktiv")) << r.err.toStdString();
    // Each row is printed as elapsed seconds followed by each channel's name and value.
    EXPECT_TRUE(r.err.contains(" s  Kanal 1: 21.5 °C  Kanal 3: 40.0 °C\n")) << r.err.toStdString();
    const QJsonObject doc = info(path("m.json"));
    EXPECT_EQ(channelNames(doc), (QStringList{"Kanal 1", "Kanal 3"}));
    ASSERT_GE(doc["RowCount"].toInt(), 1);
    // With the simulator's noise set to 0, every row carries exactly the steady values.
    for (const QJsonValue& row : doc["Rows"].toArray())
        EXPECT_EQ((QJsonArray{row[1], row[2]}), (QJsonArray{215, 400}));

    // Without --seconds it runs until Ctrl-C, then saves what it received.
    QProcess p;
    start(p, {"measure", path("m.zolt")});
    // Only stderr carries the row lines, so waitForReadyRead has to wake on stderr.
    p.setReadChannel(QProcess::StandardError);
    QString err;
    // Reads until the first complete row for Kanal 3 has been printed, or until 10 s pass without
    // output.
    while (!err.contains("Kanal 3: 40.0 °C") && p.waitForReadyRead(10000))
        err += QString::fromUtf8(p.readAllStandardError());
    // With no row printed, an interrupt would test nothing, so the process is killed and the test
    // fails.
    if (!err.contains("Kanal 3: 40.0 °C")) {
        p.kill();
        p.waitForFinished();
        FAIL() << "no row arrived: " << err.toStdString();
    }
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    // SIGINT, sent just before this line, is what Ctrl-C delivers; zoltctl is expected to catch
    // it, save and exit normally with 0.
    ASSERT_TRUE(p.waitForFinished(10000));
    err += QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("gespeichert")) << err.toStdString();
    EXPECT_GE(info(path("m.zolt"))["RowCount"].toInt(), 1);
}

// Stored settings decide the device type and interval, while command-line options override them
// for that run only.
TEST_F(ZoltctlDevice, StoredSettingsAreHonouredAndOverridesStayInTheRun) {
    // The stored type is the 318.10, which has no memory; --type 1 overrides it.
    storeSettings({{"ZoltType", 0}, {"MeasInterval", 100}});
    // A byte snapshot of the settings file, to show at the end that no run rewrote it.
    const QByteArray stored = readAll(settingsFile());

    // The refused read-out exits with 1 and creates no output file.
    const Outcome refused = run({"readout", path("r.zolt")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(
        "Info: Eine Speichermessung wird von dem eingestellten Zolt-Typen nicht unterstützt!"))
        << refused.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("r.zolt")));
    ASSERT_EQ(run({"readout", path("r.zolt"), "--type", "1"}).exitCode, 0);

    // Polled at 400 ms instead of the stored 100: no two rows closer than that.
    const Outcome m = run({"measure", path("m.json"), "--seconds=1", "--interval=400"});
    // With 400 ms polling, rows must be at least 350 ms apart; the 50 ms margin allows for timing
    // jitter.
    ASSERT_EQ(m.exitCode, 0) << m.err.toStdString();
    const QJsonArray rows = info(path("m.json"))["Rows"].toArray();
    ASSERT_GE(rows.size(), 1);
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i][0].toInt() - rows[i - 1][0].toInt(), 350);

    // Neither --type nor --interval is written back to the stored settings.
    EXPECT_EQ(readAll(settingsFile()), stored) << "the user's settings are left alone";
}

// Status prints a fixed block to stdout; the simulator's channel and serial settings decide the
// marked channels and the SN line.
TEST_F(ZoltctlDevice, StatusPrintsTheDeviceInformation) {
    env_.insert("ZOLT3_SIM_CHANNELS", "0x83");
    env_.insert("ZOLT3_SIM_SERIAL", "-1");
    const Outcome r = run({"status"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The serial number shows as Unbekannt for the simulator's serial setting of -1.
    EXPECT_EQ(QString::fromUtf8(r.out),
              "ZOLT_Info: \nStatus: 1\nVersion: 2.1\nSN: Unbekannt\nVerfügbare Kanäle:\n"
              "[X] Kanal1\n[X] Kanal2\n[  ] Kanal3\n[  ] Kanal4\n[  ] Kanal5\n[  ] Kanal6\n"
              "[  ] Kanal7\n[X] Kanal8\n");
}

// Every device failure ends with exit code 1 and its message on stderr; nothing is
// written where nothing was received, and nothing goes to stdout.
TEST_F(ZoltctlDevice, DeviceFailuresExitWithTheirMessage) {
    // Each case checks exit code 1, its message exactly once on stderr, empty stdout, and no file
    // at the second argument.
    const QString absent = "Fehler: Es ist kein angeschlossenes Zolt erkannt worden!";
    const QString port = "kann nicht geöffnet werden";
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> env;
        QStringList args;
        QString err;
    } cases[] = {
        {"status, unplugged", {}, {"status"}, absent},
        {"readout, unplugged", {}, {"readout", path("f.zolt")}, absent},
        {"measure, unplugged", {}, {"measure", path("f.zolt"), "--seconds", "1"}, absent},
        {"empty memory",
         {{"ZOLT3_TRANSPORT", "sim"}, {"ZOLT3_SIM_RECORDS", "0"}},
         {"readout", path("f.zolt")},
         "Fehler: Der Speicher des Zolt enthält keine Messwerte."},
        {"interval out of range",
         {{"ZOLT3_TRANSPORT", "sim"}, {"ZOLT3_SIM_INTERVAL", "1201"}},
         {"readout", path("f.json")},
         "Ungültiger Wert für Messinterval gelesen (1201)"},
        {"serial status, no port", {}, {"status", "--type", "2", "--port", "3"}, "Zolt-Status"},
        {"serial readout, no port", {}, {"readout", path("f.txt"), "--type=2", "--port=3"}, port},
        {"serial measure, no port",
         {},
         {"measure", path("f.zolt"), "--type=2", "--port=3", "--seconds=1"},
         port},
    };
    // The failing baseline is put back at the top of each case, so a case that switches to the
    // simulator cannot leak into the next.
    for (const Case& c : cases) {
        // Unplugged: the real transport looking for a device that is not there.
        env_.insert("ZOLT3_TRANSPORT", "libusb");
        // No device answers to this id, so the libusb transport finds nothing; COM3 points at a
        // path that does not exist.
        env_.insert("ZOLT3_USB_ID", "ffff:fffe");
        env_.insert("ZOLT_COM3", path("no-such-tty"));
        for (const auto& [name, value] : c.env)
            env_.insert(name, value);
        // Case variables are inserted after the baseline, so they override it.
        const Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << c.what << ": " << r.err.toStdString();
        // Counting occurrences shows that the message is not printed again by an outer error
        // handler.
        EXPECT_EQ(r.err.count(c.err), 1) << c.what << ": said once";
        EXPECT_TRUE(r.out.isEmpty()) << c.what << ": " << r.out.toStdString();
        // For status cases the second argument is an option or nothing, and the check passes
        // trivially.
        EXPECT_FALSE(QFileInfo::exists(c.args.value(1))) << c.what;
        // Removes the simulator variables that some cases set; the transport and port are reset at
        // the top of the loop anyway.
        env_.remove("ZOLT3_SIM_RECORDS");
        env_.remove("ZOLT3_SIM_INTERVAL");
    }
}

// Usage errors exit with 2 and print the usage text; an output folder that does not exist exits
// with 4.
TEST_F(ZoltctlDevice, BadCommandLinesAreRefusedBeforeTheDeviceIsTouched) {
    struct Case {
        QStringList args;
        int exitCode;
        QString err;
    } cases[] = {
        {{"measure"}, 2, "Es fehlt die Ausgabedatei."},
        {{"measure", path("m.xls")}, 2, "AUS muss auf .zolt, .txt oder .json enden"},
        {{"measure", path("m.mref")}, 2, "AUS muss auf .zolt, .txt oder .json enden"},
        {{"measure", path("m.zolt"), "--seconds", "0"}, 2, "Ungültiger Wert \"0\" für --seconds"},
        {{"measure", path("m.zolt"), "--interval", "schnell"}, 2, "für --interval"},
        {{"measure", path("m.zolt"), "--interval", "0"},
         2,
         "Ungültiger Wert \"0\" für --interval (erwartet: Millisekunden von 100 bis 600000)"},
        {{"measure", path("m.zolt"), "--interval", "1e3"}, 2, "für --interval"},
        {{"measure", path("m.zolt"), "--type", "3"}, 2, "für --type"},
        {{"readout", path("r.zolt"), "--port", "7"}, 2, "für --port"},
        {{"readout", path("r.zolt"), "--seconds", "5"}, 2, "Unerwartetes Argument \"--seconds\""},
        {{"readout", path("r.zolt"), path("s.zolt")}, 2, "Unerwartetes Argument"},
        {{"status", "--type"}, 2, "Bei \"--type\" fehlt der Wert."},
        {{"measure", path("nowhere/m.zolt")}, 4, "kann nicht zugegriffen werden"},
    };
    // No device behind them: any attempt to measure would fail differently.
    env_.insert("ZOLT3_TRANSPORT", "none-such");
    // The transport name matches nothing, so a command line that got past parsing would fail with
    // a device message instead.
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        // Only usage errors, with exit code 2, are expected to show the usage text.
        if (c.exitCode == 2) {
            EXPECT_TRUE(r.err.contains("Aufruf:"));
        }
        // The absence of "Zolt3:" on stderr shows that parsing refused the command line before the
        // device library ran.
        EXPECT_FALSE(r.err.contains("Zolt3:")) << "the device library was called";
    }
}

// The same measurement and ranges as the AnalysisJson unit test, this time saved to disk and run
// through zoltctl analyse with a definition file.
TEST_F(ZoltctlDevice, AnalysePrintsBandsTotalsAndExtremes) {
    {
        // The measurement is saved inside the ScopedScriptedDialogs scope; the braces end that
        // scope before zoltctl runs.
        ScopedScriptedDialogs d;
        TMessungInfo m;
        m.SetChannelCount(2);
        m.GetChannel(1)->Name = "Ofen";
        const std::pair<quint32, quint32> samples[] = {{0, 200},    {100, 600},  {300, 650},
                                                       {2000, 260}, {3000, 700}, {4000, 250}};
        for (const auto& [t, v] : samples)
            ASSERT_TRUE(m.AddRow({t, 10, v, 1}));
        m.FileName = path("a.zolt");
        // Save(false) writes to the FileName set just above.
        ASSERT_TRUE(m.Save(false));
    }
    QFile def(path("a.adef"));
    ASSERT_TRUE(def.open(QIODevice::WriteOnly));
    // Two sections in INI style with CRLF line ends; each gives a range name and only its
    // threshold.
    def.write("[Hei\xDF]\r\nThreshold=500\r\n\r\n[Nie]\r\nThreshold=900\r\n");
    def.close();

    // The JSON goes to stdout and matches the values checked in the unit test.
    const Outcome r = run({"analyse", path("a.zolt"), "--adef", path("a.adef"), "--channel", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(root["channelName"].toString(), "Ofen");
    const QJsonArray bands = root["bands"].toArray();
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[0].toObject(), (QJsonObject{{"range", "Heiß"},
                                                {"rangeIndex", 0},
                                                {"start", 0.1},
                                                {"end", 2.0},
                                                {"duration", 1.9}}));
    EXPECT_EQ(root["ranges"].toArray(),
              (QJsonArray{QJsonObject{{"name", "Heiß"}, {"bands", 2}, {"total", 2.9}},
                          QJsonObject{{"name", "Nie"}, {"bands", 0}, {"total", 0.0}}}));
    EXPECT_EQ(root["maxTemperature"].toObject(),
              (QJsonObject{{"temperature", 70.0}, {"time", 3.0}}));
    EXPECT_EQ(root["steepestFall"].toObject(), (QJsonObject{{"slope", -45.0}, {"time", 3.5}}));

    // A missing --adef and a negative channel are usage errors (2), a channel the file lacks exits
    // with 1, and unreadable input files exit with 3.
    struct Case {
        QStringList args;
        int exitCode;
        QString err;
    } failures[] = {
        {{"analyse", path("a.zolt")}, 2, "Es fehlt die Analysedefinition (--adef)."},
        {{"analyse", path("a.zolt"), "--adef", path("a.adef"), "--channel", "-1"}, 2, "--channel"},
        {{"analyse", path("a.zolt"), "--adef", path("a.adef"), "--channel", "2"},
         1,
         "Die Messung hat keinen Kanal 2 (Kanäle 0 bis 1)."},
        {{"analyse", path("a.zolt"), "--adef", path("none.adef")},
         3,
         "kann nicht zugegriffen werden"},
        {{"analyse", path("none.zolt"), "--adef", path("a.adef")},
         3,
         "kann nicht zugegriffen werden"},
    };
    // No failing run may print partial JSON to stdout.
    for (const Case& c : failures) {
        const Outcome f = run(c.args);
        EXPECT_EQ(f.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(f.err.contains(c.err)) << f.err.toStdString();
        EXPECT_TRUE(f.out.isEmpty());
    }
}

// The serial model through the same commands, against zolt-serial-sim as COM3.
TEST_F(ZoltctlDevice, SerialMeasureAndReadout) {
    // The serial tests need the simulator built next to zoltctl, otherwise they are skipped.
    if (!QFileInfo(program("zolt-serial-sim")).isExecutable())
        GTEST_SKIP() << "zolt-serial-sim is not built";
    QProcess sim;
    // The simulator is started with 40 stored records.
    sim.start(program("zolt-serial-sim"), {"--rate", "10", "--records", "40"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    // Waits until the simulator has printed its first line, or until it has been silent for 5 s.
    while (!sim.canReadLine() && sim.waitForReadyRead(5000)) {
    }
    // The first line is the terminal path that the simulator offers as its port.
    const QString terminal = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_FALSE(terminal.isEmpty());
    // ZOLT_COM3 makes zoltctl's port 3 open this terminal.
    env_.insert("ZOLT_COM3", terminal);

    // Port 3 is the one that ZOLT_COM3 points at the simulator.
    const Outcome m =
        run({"measure", path("s.zolt"), "--type", "2", "--port", "3", "--seconds", "1"});
    EXPECT_EQ(m.exitCode, 0) << m.err.toStdString();
    const QJsonObject online = info(path("s.zolt"));
    EXPECT_EQ(online["Channels"].toArray().size(), 6);
    EXPECT_GE(online["RowCount"].toInt(), 1);

    // Taken before the read-out, so the start computed by the logger's clock can be placed in a
    // window.
    const QDateTime before = QDateTime::currentDateTime();
    const Outcome r = run({"readout", path("s.json"), "--type=2", "--port=3"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject stored = info(path("s.json"));
    EXPECT_EQ(stored["Channels"].toArray().size(), 6);
    EXPECT_EQ(stored["RowCount"].toInt(), 40);
    // Its start by the logger's clock: 39 s of records before the read-out ended them.
    EXPECT_TRUE(r.err.contains("Info: Messungsstart nach der Uhr des Zolt: "))
        << r.err.toStdString();
    // StartTime is ISO text with milliseconds and is compared in local time against the test's
    // clock.
    const QDateTime start =
        QDateTime::fromString(stored["StartTime"].toString(), Qt::ISODateWithMs).toLocalTime();
    EXPECT_GE(start, before.addSecs(-40)) << start.toString().toStdString();
    // The start must lie between 40 s before the read-out began and 39 s before it ended; the 1 s
    // margin covers the length of the run.
    EXPECT_LE(start, QDateTime::currentDateTime().addSecs(-39)) << start.toString().toStdString();

    // The simulator gets 3 s to exit after terminate before it is killed.
    sim.terminate();
    if (!sim.waitForFinished(3000)) sim.kill();
}

// The cable pulled while channel 1 is read out, after 39 of its 40 records: those are
// written, the command fails and says how far the channel reached.
TEST_F(ZoltctlDevice, SerialReadoutCutShortKeepsWhatArrived) {
    if (!QFileInfo(program("zolt-serial-sim")).isExecutable())
        GTEST_SKIP() << "zolt-serial-sim is not built";
    QProcess sim;
    // --unplug gives the channel and the record count after which the line goes dead, here channel
    // 1 after 39 records.
    sim.start(program("zolt-serial-sim"), {"--records", "40", "--unplug", "1,39"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    while (!sim.canReadLine() && sim.waitForReadyRead(5000)) {
    }
    env_.insert("ZOLT_COM3", QString::fromLocal8Bit(sim.readLine()).trimmed());

    // The read-out exits with 1 yet still writes the rows that arrived.
    const Outcome r = run({"readout", path("cut.json"), "--type=2", "--port=3"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // The message names the channel, how many records arrived out of how many, and the time of the
    // last one.
    EXPECT_TRUE(r.err.contains("Unvollständig: Kanal 1 mit 39 von 40 Datensätzen, bis 38.00 s."))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("39 Zeilen in")) << r.err.toStdString();
    // Only channel 1 appears, since the cut came while it was being read.
    const QJsonObject doc = info(path("cut.json"));
    EXPECT_EQ(channelNames(doc), QStringList{"Kanal 1"});
    EXPECT_EQ(doc["RowCount"].toInt(), 39);
    sim.terminate();
    if (!sim.waitForFinished(3000)) sim.kill();
}

// A pulled cable leaves the serial port open and silent: after a few seconds without a
// record the measurement ends with the reason, keeps its rows and fails, timed or not.
TEST_F(ZoltctlDevice, SerialMeasureEndsWhenTheLineFallsSilent) {
    if (!QFileInfo(program("zolt-serial-sim")).isExecutable())
        GTEST_SKIP() << "zolt-serial-sim is not built";
    // The same silent line must end the run both without a time limit and with a 30 s limit that
    // is far from reached.
    const struct {
        const char* what;
        QStringList extra;
    } cases[] = {{"untimed", {}}, {"30 seconds", {"--seconds", "30"}}};
    for (const auto& c : cases) {
        QProcess sim;
        // Twelve records, then silence: rows from the sixth record on (every channel has
        // reported), seven in all.
        sim.start(program("zolt-serial-sim"), {"--rate", "50", "--online-records", "12"});
        // A fresh simulator for each case, so the second case does not meet a line that has
        // already gone quiet.
        ASSERT_TRUE(sim.waitForStarted(5000));
        while (!sim.canReadLine() && sim.waitForReadyRead(5000)) {
        }
        env_.insert("ZOLT_COM3", QString::fromLocal8Bit(sim.readLine()).trimmed());

        // The extra arguments of the case are appended to the common command line.
        const Outcome r = run(
            QStringList{"measure", path("silent.zolt"), "--type", "2", "--port", "3"} + c.extra);
        EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err.toStdString();
        // The message names the port and how long it has been silent.
        EXPECT_TRUE(r.err.contains("Fehler: Vom Zolt an COM3 sind seit ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("7 Zeilen in")) << r.err.toStdString();
        // The seven rows that arrived are saved even though the command fails.
        EXPECT_EQ(info(path("silent.zolt"))["RowCount"].toInt(), 7) << c.what;
        sim.terminate();
        if (!sim.waitForFinished(3000)) sim.kill();
    }
}

// The fragments in each case must appear on stderr in the listed order; each search starts where
// the previous fragment was found.
TEST_F(ZoltctlDevice, PrepareTheUsbLoggerForAMemoryMeasurement) {
    struct Case {
        QStringList args;
        int exitCode;
        QStringList err; // fragments of stderr, in order
    } cases[] = {
        {{"prepare", "--trigger", "40", "--interval", "750"},
         0,
         {"Info: Das USB-Zolt 318.14 unterstützt", "auf 0.50 s gesetzt.",
          "Info: Die Initialisierungswerte wurden in das USB-Zolt übertragen."}},
        {{"prepare", "--trigger=0", "--interval=1000"},
         0,
         {"Info: Die Initialisierungswerte wurden"}},
        {{"prepare", "--trigger", "40", "--type", "0"},
         1,
         {"Eine Speichermessung wird von dem eingestellten Zolt-Typen nicht unterstützt!"}},
        {{"prepare", "--interval", "500"}, 2, {"Es fehlt --trigger GRAD."}},
        {{"prepare", "--trigger", "-5"}, 2, {"Ungültiger Wert \"-5\" für --trigger"}},
        {{"prepare", "--trigger", "12599999"},
         2,
         {"Ungültiger Wert \"12599999\" für --trigger (erwartet: ganze Grad Celsius von 0 bis "
          "999)"}},
    };
    // Each case is one run of zoltctl prepare, checked for its exit code and its stderr fragments.
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n"
                                          << r.err.toStdString();
        // The running position makes the fragment checks order-sensitive.
        qsizetype at = 0;
        for (const QString& fragment : c.err) {
            at = r.err.indexOf(fragment, at);
            EXPECT_GE(at, 0) << fragment.toStdString() << " in\n" << r.err.toStdString();
        }
        // A successful prepare must not also claim that nothing was done.
        if (c.exitCode == 0) EXPECT_FALSE(r.err.contains("Es wurde nichts"));
    }
}

// The simulator from SetUp has only channels 1 and 3, so only those columns show values and the
// others show ---.
TEST_F(ZoltctlDevice, AdjustDataAsATable) {
    const Outcome all = run({"adjust-data"});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QStringList lines = QString::fromUtf8(all.out).split('\n', Qt::SkipEmptyParts);
    // A header line plus four data rows.
    ASSERT_EQ(lines.size(), 5) << all.out.toStdString();
    EXPECT_EQ(lines[0].simplified(), "Daten Kanal1 Kanal2 Kanal3 Kanal4 Kanal5 Kanal6 Kanal7");
    // Channels 1 and 3 are present and hold no adjustment yet.
    EXPECT_EQ(lines[1].simplified(), "Justierwert-Lo 0 --- 0 --- --- --- ---");
    EXPECT_EQ(lines[4].simplified(), "Messwert-Hi 0 --- 0 --- --- --- ---");

    // With --channel 8, only that channel's column is printed, and it shows --- because the
    // simulator does not provide it.
    const Outcome one = run({"adjust-data", "--channel", "8"});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(one.out).split('\n')[1].simplified(), "Justierwert-Lo ---");

    // Without a device, the table is not printed and the command exits with 1.
    env_.insert("ZOLT3_TRANSPORT", "libusb");
    env_.insert("ZOLT3_USB_ID", "ffff:fffe");
    const Outcome none = run({"adjust-data"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("Es ist kein angeschlossenes Zolt erkannt worden!"));
    EXPECT_TRUE(none.out.isEmpty());
}

// The serial logger's clock and its preparation, against zolt-serial-sim as COM3.
TEST_F(ZoltctlDevice, SerialClockAndPreparation) {
    // Skipped like the other serial tests when the simulator is not built.
    if (!QFileInfo(program("zolt-serial-sim")).isExecutable())
        GTEST_SKIP() << "zolt-serial-sim is not built";
    QProcess sim;
    // The logger writes its date as zoltctl's locale reads it.
    sim.setProcessEnvironment(env_);
    // With the environment above, the simulator and zoltctl share the C locale.
    sim.start(program("zolt-serial-sim"), {});
    ASSERT_TRUE(sim.waitForStarted(5000));
    while (!sim.canReadLine() && sim.waitForReadyRead(5000)) {
    }
    env_.insert("ZOLT_COM3", QString::fromLocal8Bit(sim.readLine()).trimmed());

    // An hour of 25 is refused with exit code 1 and nothing on stdout.
    const Outcome bad = run({"clock", "--port", "3", "--set", "25:00:00"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("Ungültige Zeit eingegeben.")) << bad.err.toStdString();
    EXPECT_TRUE(bad.out.isEmpty());

    // After setting the clock, the read-back is only checked down to the minute, because seconds
    // may pass between the two runs.
    const Outcome set = run({"clock", "--port", "3", "--set", "13:07:09"});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    // A second, separate run reads the clock back through the same port.
    EXPECT_TRUE(set.out.startsWith("13:07:")) << set.out.toStdString();
    const Outcome read = run({"clock", "--port=3"});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_TRUE(read.out.startsWith("13:07:")) << read.out.toStdString();

    // Preparing the serial logger writes the trigger and asks for the device to be switched off.
    const Outcome prepared = run({"prepare", "--type", "2", "--port", "3", "--trigger", "40"});
    EXPECT_EQ(prepared.exitCode, 0) << prepared.err.toStdString();
    EXPECT_TRUE(prepared.err.contains("Der Trigger wurde in das serielle Zolt geschrieben. Bitte "
                                      "schalten Sie das Zolt jetzt aus."));

    // Once the simulator is gone, the port no longer answers and clock exits with 1.
    sim.terminate();
    if (!sim.waitForFinished(3000)) sim.kill();
    const Outcome gone = run({"clock", "--port", "3"});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_TRUE(gone.err.contains("antwortet nicht")) << gone.err.toStdString();
}

// zoltctl killed at random moments of a measurement loses at most the last second: every
// row it printed more than a second before the kill comes back from its journal,
// identical. ZOLT_KILL_ROUNDS sets how often (a few here; many by hand).
TEST_F(ZoltctlDevice, KilledMeasurementComesBackUpToItsLastSecond) {
    // Changing values, so a row in the wrong place shows.
    env_.remove("ZOLT3_SIM_NOISE");
    env_.remove("ZOLT3_SIM_CURVE1");
    env_.remove("ZOLT3_SIM_CURVE3");
    // ZOLT_KILL_ROUNDS is clamped to at least 1; without it, three rounds run.
    const int rounds = qEnvironmentVariableIsSet("ZOLT_KILL_ROUNDS")
                           ? std::max(1, qEnvironmentVariableIntValue("ZOLT_KILL_ROUNDS"))
                           : 3;
    // The seed is random on each run and appears in every failure message through SCOPED_TRACE.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // The kill comes between 300 and 3799 ms after the start.
        const qint64 killAt = 300 + random.bounded(3500);
        QProcess p;
        start(p, {"measure", path("never.zolt")});
        p.setReadChannel(QProcess::StandardError);
        QElapsedTimer clock;
        clock.start();
        QByteArray pending;
        // Each printed row line with the test clock's time of arrival, in the order printed.
        std::vector<std::pair<qint64, QString>> printed; // arrival time, row line
        // Appends new stderr output and cuts it into complete lines; a partial line waits in
        // pending for the rest.
        const auto collect = [&] {
            pending += p.readAllStandardError();
            // Only lines containing " s  Kanal " are rows; other messages are dropped.
            for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1)) {
                const QString line = QString::fromUtf8(pending.left(nl));
                if (line.contains(" s  Kanal ")) printed.emplace_back(clock.elapsed(), line);
            }
        };
        // Polls every 10 ms until the kill time, and stops early if zoltctl has already ended.
        while (clock.elapsed() < killAt && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(10);
            collect();
        }
        // A last read collects whatever arrived after the last poll.
        collect();
        // Rows are measured against this moment, so those due are the ones printed at least one
        // second before the kill.
        const qint64 killed = clock.elapsed();
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(10000));
        // SIGKILL leaves zoltctl no chance to clean up, so any recovery has to come from the
        // journal alone.
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << "killed, not ended";

        // The list has one line per journal, with the journal's path in the first tab-separated
        // field.
        const Outcome listed = run({"recover", "--list"});
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        const QStringList lines = QString::fromUtf8(listed.out).split('\n', Qt::SkipEmptyParts);
        // Rows printed more than a second before the kill must be in the journal.
        const auto due = std::count_if(printed.begin(), printed.end(),
                                       [&](const auto& row) { return row.first < killed - 1000; });
        // With no journal listed, no row may have been due either.
        if (lines.isEmpty()) {
            // Killed before the journal was made: then nothing had been printed either.
            EXPECT_EQ(due, 0);
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << listed.out.toStdString();
        // The path is passed to recover as it is listed.
        const QString journal = lines.first().section('\t', 0, 0);
        const QString out = path(QStringLiteral("recovered%1.zolt").arg(round));
        const Outcome r = run({"recover", journal, out});
        // A journal with no rows in it is refused with 1; it is removed so that the next round's
        // list has exactly one entry.
        if (r.exitCode == 1 && due == 0) {
            // No row had reached the journal yet: it stays, and must not meet the next round.
            QFile::remove(journal);
            continue;
        }
        // Recovery writes the file and removes the journal.
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(journal)) << "recovered: the journal is done";

        // Loading runs inside a ScopedScriptedDialogs scope.
        ScopedScriptedDialogs quiet;
        TMessungInfo m;
        ASSERT_TRUE(m.Load(out));
        // At least the due rows, and at most the printed ones plus one that reached the journal
        // without being printed.
        ASSERT_GE(m.RowCount(), due);
        EXPECT_LE(m.RowCount(), static_cast<int>(printed.size()) + 1) << "no made-up rows";
        // Rebuilds each due row in zoltctl's print format, with two decimals for seconds and one
        // for °C, and compares it with the printed line at the same index.
        for (int i = 0; i < due; ++i) {
            QString line = QString::number(m.GetTime(i) / 1000.0, 'f', 2) + " s";
            for (int c = 0; c < m.ChannelCount(); ++c)
                line += QStringLiteral("  %1: %2 °C")
                            .arg(m.GetChannel(c)->Name,
                                 QString::number(m.GetValue(i, c) / 10.0, 'f', 1));
            ASSERT_EQ(line, printed[i].second) << "row " << i;
        }
    }
}

// What recover cannot use it refuses with its reason and leaves alone; a journal cut short
// gives its whole rows, says what it dropped, and goes unless it is to be kept.
TEST_F(ZoltctlDevice, RecoverTakesWhatIsWholeAndRefusesTheRest) {
    // The recovery folder under the XDG_DATA_HOME that SetUp sets, where zoltctl looks for
    // journals.
    const QString folder = path("data/Trelwin/Zolt/recovery");
    JournalHeader header;
    header.StartTime = 46000.5;
    header.Channels = {{QStringLiteral("Ofen"), 2}};
    QString journal;
    {
        // The inner scope closes the journal before its file is appended to and handed to zoltctl.
        auto j = RecoveryJournal::Create(folder, header, nullptr);
        ASSERT_TRUE(j);
        journal = j->Path();
        // Two whole rows; the JSON read-back shows their times and values, 0 ms with 215 and 500
        // ms with 217.
        j->Append({0, 11, 215});
        j->Append({500, 12, 217});
    }
    // The empty journal has a valid start and header but no rows; the foreign file has bytes that
    // are not a journal.
    const QString empty = folder + "/empty.zjournal";
    const QString foreign = folder + "/foreign.zjournal";
    for (const auto& [file, bytes] :
         {std::pair{empty, RecoveryJournal::FileMagic() + RecoveryJournal::EncodeHeader(header)},
          std::pair{foreign, QByteArray("ZOLT not a journal")}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Cut inside a third row, as a kill leaves it.
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Seven bytes of an encoded third row leave a record cut short at the end of the file.
        f.write(RecoveryJournal::EncodeRow({1000, 13, 219}).left(7));
    }
    // Each refusal has its exit code and message: 2 for usage, 3 for a file that is not a journal
    // or cannot be read, and 1 for a journal without rows.
    const struct {
        QStringList args;
        int exitCode;
        const char* says;
    } refused[] = {
        {{"recover"}, 2, "Es fehlen JOURNAL und AUS."},
        {{"recover", "--list", "x"}, 2, "Unerwartetes Argument"},
        {{"recover", journal, path("r.pdf")}, 2, "AUS muss auf .zolt, .txt oder .json enden"},
        {{"recover", foreign, path("r.zolt")}, 3, "keine Wiederherstellungsdatei"},
        {{"recover", empty, path("r.zolt")}, 1, "enthält keine Messwerte"},
        {{"recover", path("missing.zjournal"), path("r.zolt")}, 3, "kann nicht gelesen werden"},
    };
    for (const auto& c : refused) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // No refused run may have created the output, and the refused journals stay in place.
    EXPECT_FALSE(QFile::exists(path("r.zolt")));
    EXPECT_TRUE(QFile::exists(foreign) && QFile::exists(empty)) << "left alone";

    // The list reports on the files in the recovery folder; the cut journal's line shows its two
    // whole rows and one channel.
    const Outcome listed = run({"recover", "--list"});
    ASSERT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out.count('\n'), 3) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains("\t2 Zeilen\t1 Kanäle\t")) << listed.out.toStdString();

    // Given by its file name only, the journal is found in the recovery folder; --keep leaves it
    // there after the rows are written.
    Outcome r = run({"recover", QFileInfo(journal).fileName(), path("r.json"), "--keep"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The dropped partial record is reported by its size.
    EXPECT_TRUE(r.err.contains("7 Bytes am Ende")) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(journal)) << "--keep";
    const QJsonObject doc = info(path("r.json"));
    EXPECT_EQ(channelNames(doc), QStringList{"Ofen"});
    EXPECT_EQ(doc["Rows"].toArray(), (QJsonArray{QJsonArray{0, 215}, QJsonArray{500, 217}}));

    // Without --keep, the journal is removed once its rows are written.
    r = run({"recover", journal, path("r.zolt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(journal)) << "written out: the journal is done";
    EXPECT_EQ(info(path("r.zolt"))["RowCount"].toInt(), 2);
}

// One damaged record in the middle of a journal costs that record alone: recover keeps the
// rows after it, says where the damage is and what it cost, and ends with 5.
TEST_F(ZoltctlDevice, RecoverSkipsADamagedRecordAndKeepsTheRowsAfterIt) {
    // Six rows at 500 ms steps with values 200 to 205 in one channel, built byte by byte with
    // RecoveryJournal's encoders.
    const QString folder = path("data/Trelwin/Zolt/recovery");
    JournalHeader header;
    header.StartTime = 46000.5;
    header.Channels = {{QStringLiteral("Ofen"), 1}};
    QByteArray bytes = RecoveryJournal::FileMagic() + RecoveryJournal::EncodeHeader(header);
    qsizetype damagedAt = 0;
    // damagedAt marks where the third row (k = 2) begins, and the error message must report it as
    // the byte offset.
    for (quint32 k = 0; k < 6; ++k) {
        if (k == 2) damagedAt = bytes.size();
        bytes += RecoveryJournal::EncodeRow({k * 500, 200 + k});
    }
    bytes[damagedAt + 8] = static_cast<char>(bytes[damagedAt + 8] ^ 0x10); // a value's byte
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString journal = folder + "/damaged.zjournal";
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Exit code 5 marks a recovery that succeeded but lost records in the middle.
    const Outcome r = run({"recover", journal, path("r.json")});
    EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
    // One record lost, five kept, and the damage located at the third row's offset.
    EXPECT_TRUE(r.err.contains(QStringLiteral("ist beschädigt (Byte %1): 1 Datensätze sind "
                                              "verloren. Die 5 unbeschädigten Zeilen")
                                   .arg(damagedAt)))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("unvollständig")) << r.err.toStdString();
    const QJsonObject doc = info(path("r.json"));
    // Only the 1000 ms row with 202 is missing; the rows before and after it come through
    // unchanged.
    EXPECT_EQ(doc["Rows"].toArray(),
              (QJsonArray{QJsonArray{0, 200}, QJsonArray{500, 201}, QJsonArray{1500, 203},
                          QJsonArray{2000, 204}, QJsonArray{2500, 205}}));
}
