// zoltctl station and db: an unattended station from its configuration, and the database
// it delivers to.

#include "cli/cli_files.h"
#include "cli/command.h"
#include "cli/device_session.h"
#include "model/messung_info.h"
#include "platform/dialogs.h"
#include "publish/pg_reader.h"
#include "publish/pg_writer.h"
#include "station/service_notify.h"
#include "station/station.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

void logLine(const QString& line) {
    // systemd's journal stamps the lines itself; by hand the time helps.
    const QByteArray text = line.toUtf8();
    if (qEnvironmentVariableIsSet("JOURNAL_STREAM"))
        std::fprintf(stderr, "%s\n", text.constData());
    else
        std::fprintf(stderr, "%s %s\n",
                     qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)),
                     text.constData());
    std::fflush(stderr);
}

int station(const QStringList& args) {
    QStringList rest = args;
    const bool checkOnly = rest.removeAll(QStringLiteral("--check")) > 0;
    if (rest.size() != 1 || rest.first().startsWith(QLatin1String("--")))
        return UsageError(rest.size() == 1 ? CliTr("Unbekannte Option \"%1\".").arg(rest.first())
                                           : QString());
    QString problem;
    auto config = StationConfig::Read(rest.first(), &problem);
    if (!config) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return kExitUsage;
    }
    if (checkOnly) {
        std::fprintf(stdout, "%s\n", qPrintable(CliTr("Die Konfiguration ist in Ordnung.")));
        return kExitOk;
    }
    ConsoleDialogs console;
    DialogsScope scope(console);
    UseSimulatorTimingIfSimulated();

    Station station(std::move(*config));
    QObject::connect(&station, &Station::log, &logLine);
    if (!station.Start(&problem)) {
        logLine(problem);
        return kExitFailed;
    }
    ServiceNotify::Ready(station.StatusLine());
    QEventLoop loop;
    QTimer health;
    const int watchdog = ServiceNotify::WatchdogMs();
    health.setInterval(watchdog > 0 ? std::max(100, watchdog / 3) : 5000);
    QObject::connect(&health, &QTimer::timeout, [&station, watchdog] {
        ServiceNotify::Status(station.StatusLine());
        if (watchdog > 0) ServiceNotify::Alive();
    });
    health.start();
    // SIGTERM (systemctl stop) and Ctrl-C end the run cleanly: the file is saved.
    InterruptWatch interrupt([&] { loop.quit(); });
    loop.exec();
    ServiceNotify::Stopping();
    logLine(CliTr("Die Station hält an."));
    station.Stop();
    logLine(station.StatusLine());
    return kExitOk;
}

// A run from the database as a measurement file. The database is the one --conninfo or a
// station's --config names; without either, libpq's environment (PGHOST, PGDATABASE, ...).
int dbExport(const QStringList& args) {
    QStringList positional;
    QString conninfo;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if ((a == QLatin1String("--conninfo") || a == QLatin1String("--config")) &&
            i + 1 < args.size()) {
            if (a == QLatin1String("--conninfo")) {
                conninfo = args.at(++i);
            } else {
                QString problem;
                const auto config = StationConfig::Read(args.at(++i), &problem);
                if (!config) {
                    std::fprintf(stderr, "%s\n", qPrintable(problem));
                    return kExitUsage;
                }
                conninfo = config->conninfo;
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            return UsageError(CliTr("Unbekannte Option \"%1\".").arg(a));
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2) return UsageError();
    const QString out = positional.at(1);
    TMessungInfo m;
    QString problem;
    int skipped = 0;
    if (!ReadStationRun(conninfo, positional.at(0), m, &problem, &skipped)) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return kExitFailed;
    }
    if (skipped > 0)
        std::fprintf(
            stderr, "%s\n",
            qPrintable(CliTr("%1 Zeilen ohne alle Werte wurden ausgelassen.").arg(skipped)));
    ConsoleDialogs console;
    DialogsScope scope(console);
    if (const int written = SaveMeasurementAs(m, out); written != kExitOk) return written;
    std::fprintf(stderr, "%s\n",
                 qPrintable(CliTr("%1 Zeilen in \"%2\" gespeichert.").arg(m.RowCount()).arg(out)));
    return kExitOk;
}

int db(const QStringList& args) {
    if (args.size() >= 1 && args.first() == QLatin1String("export")) return dbExport(args.mid(1));
    if (args.size() != 2 || args.first() != QLatin1String("init")) return UsageError();
    QString problem;
    if (!PgWriter::InitSchema(args.at(1), &problem)) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(CliTr("Die Datenbank ist nicht erreichbar: %1").arg(problem)));
        return kExitFailed;
    }
    std::fprintf(stdout, "%s\n", qPrintable(CliTr("Das Schema \"zolt\" ist angelegt.")));
    return kExitOk;
}

const CommandRegistration stationCommand(
    {"station", QT_TRANSLATE_NOOP("zoltctl", "KONFIGURATION [--check]"),
     QT_TRANSLATE_NOOP("zoltctl",
                       "betreibt eine Station: Logger in Dateien, an MQTT und PostgreSQL"),
     station});
const CommandRegistration dbCommand(
    {"db",
     QT_TRANSLATE_NOOP(
         "zoltctl",
         "init VERBINDUNG | export LAUF AUS [--conninfo VERBINDUNG | --config KONFIGURATION]"),
     QT_TRANSLATE_NOOP("zoltctl",
                       "legt die Tabellen der Stationen in PostgreSQL an; schreibt "
                       "einen Lauf aus der Datenbank als Messung (AUS .zolt/.txt/.json)"),
     db});

} // namespace
