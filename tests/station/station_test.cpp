#include "model/messung_file.h"
#include "model/messung_info.h"

#include "devices/serial_sim_fixture.h"
#include "support/local_broker.h"
#include "support/local_postgres.h"
#include "support/mqtt_subscriber.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using Times = std::vector<quint32>;
using RunTimes = std::map<QString, Times>;

// The rows of every measurement file in `folder`, by run (the file's base name).
RunTimes fileRows(const QString& folder) {
    RunTimes runs;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList({QStringLiteral("*.zolt")}, QDir::Files, QDir::Name)) {
        TMessungInfo m;
        QFile file(info.filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ReadMessungFile(file, m).ok()) << info.filePath().toStdString();
        Times& times = runs[info.completeBaseName()];
        for (int r = 0; r < m.RowCount(); ++r)
            times.push_back(m.GetTime(r));
    }
    return runs;
}

// Every row of a measurement file: time and values.
std::vector<TDataRow> rowsOf(const QString& path) {
    TMessungInfo m;
    QFile file(path);
    std::vector<TDataRow> rows;
    if (!file.open(QIODevice::ReadOnly) || !ReadMessungFile(file, m).ok()) return rows;
    for (int r = 0; r < m.RowCount(); ++r) {
        TDataRow row = m.GetRow(r);
        row.pop_back(); // the measured flag
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// A station measures from the simulated serial logger into files in rotation, delivers to a
// real broker and a real database, and lives through the broker going away and through
// being killed: afterwards the broker's subscriber, the database and the files hold the
// same rows, each once, in order.
TEST(Station, OutagesAndAKillLoseNoRowAndDoubleNone) {
    if (!LocalBroker::Available() || !LocalPostgres::Available())
        GTEST_SKIP() << "mosquitto or PostgreSQL is not installed";
    SerialSim sim;
    QString error;
    if (!sim.Open({"--rate", "20"}, &error)) GTEST_SKIP() << error.toStdString();
    LocalBroker broker;
    ASSERT_TRUE(broker.Start()) << broker.Output().toStdString();
    LocalPostgres cluster;
    ASSERT_TRUE(cluster.Start()) << cluster.Problem().toStdString();
    ASSERT_TRUE(cluster.Sql("CREATE DATABASE station"));
    MqttSubscriber sub(broker.Port(), "zolt/#");
    ASSERT_TRUE(sub.WaitSubscribed());

    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    const QString config = dir.filePath("station.ini");
    QFile ini(config);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[station]\nname = Halle\nfolder = %1\nrotate = rows:60\n"
                             "[mqtt]\nport = %2\nqos = 2\n[database]\nconninfo = %3\n"
                             "[logger Ofen]\ntype = serial\nport = %4\nband = 20..45\n")
                  .arg(folder)
                  .arg(broker.Port())
                  .arg(cluster.ConnInfo("station"), sim.path())
                  .toUtf8());
    ini.close();

    QProcess station;
    station.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray log; // both runs of the station, shown when something fails
    const QString zoltctl = QCoreApplication::applicationDirPath() + "/zoltctl";
    const auto startStation = [&] {
        station.start(zoltctl, {"station", config});
        ASSERT_TRUE(station.waitForStarted(5000));
    };
    const auto files = [&] { return QDir(folder).entryList({"*.zolt"}, QDir::Files).size(); };

    startStation();
    ASSERT_TRUE(PumpUntil([&] { return files() >= 1; }, 20000));
    // The broker goes away for a while; rows go on into the files and the database.
    broker.Stop();
    Pump(3000);
    ASSERT_TRUE(broker.Start());
    Pump(1500);
    // Killed in the middle of a run: its journal holds the rows.
    station.kill();
    station.waitForFinished(5000);
    log += station.readAll();
    // Started again as a service manager would, a moment later (the simulator puts its line
    // back once it sees the killed program gone).
    Pump(1000);
    startStation();
    Pump(4000);
    // Still running after its restart: it measures until told to stop.
    ASSERT_EQ(station.state(), QProcess::Running) << (log + station.readAll()).toStdString();
    station.terminate();
    ASSERT_TRUE(station.waitForFinished(20000));
    log += station.readAll();
    SCOPED_TRACE(log.toStdString());
    EXPECT_EQ(station.exitCode(), 0);

    const RunTimes runs = fileRows(folder);
    ASSERT_GE(runs.size(), 3u);
    qsizetype total = 0;
    for (const auto& [run, times] : runs)
        total += static_cast<qsizetype>(times.size());
    EXPECT_TRUE(QDir(folder + "/.recovery").entryList({"*.zjournal", "*.outbox"}).isEmpty());

    // The database: every row of every file, once.
    const QString counted =
        cluster.Sql("SELECT count(*), count(DISTINCT (run_id, ms)) FROM zolt.rows", "station")
            .value_or("?");
    EXPECT_EQ(counted, QStringLiteral("%1|%1").arg(total));
    RunTimes stored;
    const QString listed =
        cluster
            .Sql("SELECT r.name, ms FROM zolt.rows JOIN zolt.runs r ON r.id = run_id ORDER BY "
                 "r.name, ms",
                 "station")
            .value_or(QString());
    for (const QString& line : listed.split('\n', Qt::SkipEmptyParts))
        stored[line.section('|', 0, 0)].push_back(line.section('|', 1, 1).toUInt());
    EXPECT_EQ(stored, runs);

    // The broker's subscriber: every row once, in order.
    ASSERT_TRUE(
        sub.WaitFor([&] { return sub.CountUnlocked("zolt/Halle/Ofen/rows") >= total; }, 20000));
    Pump(500);
    RunTimes published;
    for (const auto& m : sub.Messages()) {
        if (m.topic != "zolt/Halle/Ofen/rows") continue;
        const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
        published[o["run"].toString()].push_back(static_cast<quint32>(o["ms"].toInteger()));
    }
    EXPECT_EQ(published, runs);

    // A run written back from the database is the station's file, value for value.
    const QString run = runs.begin()->first;
    const QString exported = dir.filePath("exported.zolt");
    QProcess exporter;
    exporter.setProcessChannelMode(QProcess::MergedChannels);
    exporter.start(zoltctl, {"db", "export", run, exported, "--config", config});
    ASSERT_TRUE(exporter.waitForFinished(20000));
    EXPECT_EQ(exporter.exitCode(), 0) << exporter.readAll().toStdString();
    const auto back = rowsOf(exported);
    EXPECT_FALSE(back.empty());
    EXPECT_EQ(back, rowsOf(QDir(folder).filePath(run + ".zolt")));
    exporter.start(zoltctl, {"db", "export", "Halle_nichts", exported, "--config", config});
    ASSERT_TRUE(exporter.waitForFinished(20000));
    EXPECT_EQ(exporter.exitCode(), 1);
    EXPECT_TRUE(exporter.readAll().contains("Halle_nichts"));
}

// A configuration that cannot work stops the station before it measures: a clear message
// naming the setting or the line, an exit status other than 0, no file and no journal.
TEST(Station, BadSettingsStopItBeforeAnythingStarts) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    std::unique_ptr<LocalBroker> broker;
    QString secured;
    if (LocalBroker::Available()) {
        broker = std::make_unique<LocalBroker>(true);
        if (!broker->SecretsMissing() && broker->Start()) {
            QFile pass(dir.filePath("mqtt.pass"));
            pass.open(QIODevice::WriteOnly);
            pass.write("falsch\n");
            pass.close();
            QFile::setPermissions(pass.fileName(), QFile::ReadOwner | QFile::WriteOwner);
            secured = QStringLiteral("[mqtt]\nport = %1\nuser = station\npassword_file = %2\n"
                                     "ca_file = %3\n")
                          .arg(broker->Port())
                          .arg(pass.fileName(), broker->CaFile());
        }
    }
    const QString head = QStringLiteral("[station]\nname = S\nfolder = %1\n").arg(folder);
    const QString serial = QStringLiteral("[logger L]\ntype = serial\nport = %1\n");
    struct Case {
        QString text;
        int exitCode;
        const char* message;
    };
    std::vector<Case> cases = {
        {head + serial.arg("COM1") + "intervall = 5\n", 2, "Zeile 7: Unbekannter Schlüssel"},
        {head, 2, "Kein Logger"},
        {head + serial.arg(dir.filePath("kein-geraet")), 1, "startet nicht"},
        {head + "[mqtt]\nhost = nicht-da.invalid\n" + serial.arg("COM1"), 1, "[mqtt] host"},
    };
    if (!secured.isEmpty())
        cases.push_back({head + secured + serial.arg("COM1"), 1, "[mqtt] user, password_file"});
    const QString zoltctl = QCoreApplication::applicationDirPath() + "/zoltctl";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QFile ini(dir.filePath("s.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(c.text.toUtf8());
        ini.close();
        QProcess station;
        station.setProcessChannelMode(QProcess::MergedChannels);
        station.start(zoltctl, {"station", ini.fileName()});
        ASSERT_TRUE(station.waitForFinished(30000));
        const QString out = QString::fromUtf8(station.readAll());
        EXPECT_EQ(station.exitCode(), c.exitCode) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.message))) << out.toStdString();
        EXPECT_TRUE(QDir(folder).entryList({"*.zolt"}, QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(folder + "/.recovery").entryList({"*.zjournal"}).isEmpty());
    }
}
