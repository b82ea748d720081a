// zoltctl status, measure and readout: the configured device, run as the measurement page
// runs it, without the GUI.

#include "cli/cli_files.h"
#include "cli/command.h"
#include "cli/device_session.h"
#include "devices/acquisition.h"
#include "devices/ser_zolt.h"
#include "devices/usb_zolt.h"
#include "model/messung_info.h"
#include "model/recovery_journal.h"
#include "platform/ole_date.h"
#include "session/measurement_session.h"
#include "settings/global_vars.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>

namespace {
// Parses the options; on failure `exitCode` holds what the command returns.
std::optional<DeviceOptions> parseOptions(const QStringList& args, bool withSeconds, int positional,
                                          int* exitCode) {
    QString problem;
    auto options = DeviceOptions::Parse(args, withSeconds, &problem);
    if (!options) {
        *exitCode = UsageError(problem);
        return std::nullopt;
    }
    if (options->positional.size() > positional) {
        *exitCode = UsageError(
            CliTr("Unerwartetes Argument \"%1\".").arg(options->positional.at(positional)));
        return std::nullopt;
    }
    if (options->positional.size() < positional) {
        *exitCode = UsageError(CliTr("Es fehlt die Ausgabedatei."));
        return std::nullopt;
    }
    return options;
}

// The output must be a kind a measurement can be saved as, in a folder that exists, so a
// finished acquisition is not lost for a typing error.
int checkOutput(const QString& out) {
    const auto kind = DocumentKindOf(out);
    if (kind != DocumentKind::Measurement && kind != DocumentKind::Text &&
        kind != DocumentKind::Json)
        return UsageError(CliTr("AUS muss auf .zolt, .txt oder .json enden: \"%1\".").arg(out));
    const QFileInfo info(out);
    if (!info.absoluteDir().exists() || info.isDir()) {
        dialogs().error(CliTr("Auf die Datei \"%1\" kann nicht zugegriffen werden!").arg(out));
        return kExitWrite;
    }
    return kExitOk;
}

// "12,30 s  Kanal 1: 23,4 °C  Kanal 3: 24,1 °C"
void printRow(const TMessungInfo& m, const TDataRow& row) {
    const QLocale locale;
    QString line = CliTr("%1 s").arg(locale.toString(row[0] / 1000.0, 'f', 2));
    for (int c = 0; c < m.ChannelCount(); ++c)
        line +=
            QStringLiteral("  %1: %2 °C")
                .arg(m.GetChannel(c)->Name, locale.toString(CellValue(row[c + 1]) / 10.0, 'f', 1));
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

// Shows a failure's message unless the device has shown it; the exit code of a result.
int exitCodeOf(const TZoltResult& result) {
    if (result) return kExitOk;
    if (!result.shown) dialogs().error(result.message);
    return kExitFailed;
}

// Saves what an acquisition received, also after a failure that ended it early, and
// returns the exit code: a write error, else the acquisition's. The journal goes once the
// rows are in the file; a failed write keeps it and says where.
int saveResult(TMessungInfo& m, const QString& out, TAcquisition& acquisition) {
    const int acquired = exitCodeOf(acquisition.Result());
    if (m.RowCount() == 0) {
        dialogs().error(CliTr("Es wird nichts in \"%1\" geschrieben.").arg(out));
        return kExitFailed;
    }
    if (const int written = SaveMeasurementAs(m, out); written != kExitOk) {
        if (const RecoveryJournal* journal = acquisition.Journal())
            dialogs().error(CliTr("Die Messwerte bleiben in \"%1\" erhalten (zoltctl recover).")
                                .arg(journal->Path()));
        return written;
    }
    acquisition.DiscardJournal();
    std::fprintf(stderr, "%s\n",
                 qPrintable(CliTr("%1 Zeilen in \"%2\" gespeichert.").arg(m.RowCount()).arg(out)));
    return acquired;
}

int status(const QStringList& args) {
    int exitCode = kExitOk;
    const auto options = parseOptions(args, false, 0, &exitCode);
    if (!options) return exitCode;
    ReadOnlyUserSettings store;
    TGlobalVars settings(store);
    options->ApplyTo(settings);
    ConsoleDialogs console;
    DialogsScope scope(console);
    UseSimulatorTimingIfSimulated();

    const quint8 type = settings.ZoltType();
    if (type > 2) {
        dialogs().error(CliTr("Der eingestellte Zolt-Typ %1 ist ungültig.").arg(type));
        return kExitFailed;
    }
    TZoltPtr<> device(TAcquisition::CreateDevice(type, settings));
    if (auto* serial = qobject_cast<TSerZolt*>(device.get()))
        serial->SelectPort(settings.COMPort());
    QString text;
    const TZoltResult result = device->GetStatusText(text);
    if (!result) return exitCodeOf(result);
    std::fprintf(stdout, "%s%s", qPrintable(text), text.endsWith(QLatin1Char('\n')) ? "" : "\n");
    std::fflush(stdout);
    return kExitOk;
}

int measure(const QStringList& arguments) {
    // --quiet: no line per row, only what goes wrong and the end.
    QStringList args = arguments;
    const bool quiet = args.removeAll(QStringLiteral("--quiet")) > 0;
    int exitCode = kExitOk;
    const auto options = parseOptions(args, true, 1, &exitCode);
    if (!options) return exitCode;
    const QString out = options->positional.first();
    if (const int problem = checkOutput(out); problem != kExitOk) return problem;

    ReadOnlyUserSettings store;
    TGlobalVars settings(store);
    options->ApplyTo(settings);
    settings.SetZoltMode(0);
    // Without --seconds the measurement runs until it is interrupted.
    settings.SetMeasDuration(options->seconds ? *options->seconds * 1000 : 0);
    ConsoleDialogs console;
    DialogsScope scope(console);
    UseSimulatorTimingIfSimulated();

    MeasurementSession session(settings);
    TMessungInfo& m = session.Document();
    m.StartTime = toOleDate(QDateTime::currentDateTime());
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&session, &MeasurementSession::rowsAppended,
                     [&m, quiet](int first, int count) {
                         if (quiet) return;
                         for (int r = first; r < first + count; ++r)
                             printRow(m, m.GetRow(r));
                     });
    QObject::connect(&session, &MeasurementSession::statusText, [](const QString& text) {
        if (!text.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QObject::connect(&session, &MeasurementSession::runningChanged, [&](bool running) {
        if (running) return;
        ended = true;
        loop.quit();
    });
    // Ctrl-C ends the measurement like its stop button; the rows are saved.
    InterruptWatch interrupt([&] {
        if (session.IsRunning()) session.Stop(true);
        ended = true;
        loop.quit();
    });

    if (session.Start() != TAcquisition::Outcome::Running)
        return exitCodeOf(session.Acquisition().Result());
    if (!ended) loop.exec();
    if (session.IsRunning()) session.Stop(true);
    session.FlushRows();
    // A device that stopped answering fails the command; what came is saved all the same.
    return saveResult(m, out, session.Acquisition());
}

int readout(const QStringList& args) {
    int exitCode = kExitOk;
    const auto options = parseOptions(args, false, 1, &exitCode);
    if (!options) return exitCode;
    const QString out = options->positional.first();
    if (const int problem = checkOutput(out); problem != kExitOk) return problem;

    ReadOnlyUserSettings store;
    TGlobalVars settings(store);
    options->ApplyTo(settings);
    settings.SetZoltMode(1);
    ProgressBar bar;
    ProgressAwareDialogs console;
    console.beforeMessage = [&bar] { bar.Break(); };
    DialogsScope scope(console);
    UseSimulatorTimingIfSimulated();

    MeasurementSession session(settings);
    TMessungInfo& m = session.Document();
    m.StartTime = toOleDate(QDateTime::currentDateTime());
    QObject::connect(&session, &MeasurementSession::statusText, [&bar](const QString& text) {
        if (const auto percent = ProgressPercent(text)) bar.Show(*percent);
    });
    QObject::connect(&session, &MeasurementSession::readoutDone, [&bar](const TZoltResult& result) {
        if (result) bar.Show(100);
        bar.Break();
    });
    const TAcquisition::Outcome outcome = session.Start();
    bar.Break();
    if (outcome != TAcquisition::Outcome::ReadOut)
        return exitCodeOf(session.Acquisition().Result());
    if (m.RowCount() > 0) {
        const QString start = QLocale().toString(fromOleDate(m.StartTime), QLocale::ShortFormat);
        dialogs().info(m.StartIs == TMessungInfo::StartKind::LoggerClock
                           ? CliTr("Messungsstart nach der Uhr des Zolt: %1.").arg(start)
                           : CliTr("Wann die Aufzeichnung begann, kann dieses Zolt nicht sagen; "
                                   "als Messungsstart steht der Zeitpunkt des Auslesens in der "
                                   "Datei: %1.")
                                 .arg(start));
    }
    // A read-out that ended early fails the command; the rows up to there are saved.
    return saveResult(m, out, session.Acquisition());
}

const CommandRegistration statusCommand({"status", QT_TRANSLATE_NOOP("zoltctl", "[GERÄT]"),
                                         QT_TRANSLATE_NOOP("zoltctl", "zeigt den Status des Zolt"),
                                         status});
const CommandRegistration measureCommand(
    {"measure", QT_TRANSLATE_NOOP("zoltctl", "AUS [--seconds N] [--quiet] [GERÄT]"),
     QT_TRANSLATE_NOOP(
         "zoltctl",
         "misst online, bis N Sekunden vergangen sind oder Strg+C; AUS .zolt/.txt/.json"),
     measure});
const CommandRegistration readoutCommand(
    {"readout", QT_TRANSLATE_NOOP("zoltctl", "AUS [GERÄT]"),
     QT_TRANSLATE_NOOP("zoltctl", "liest den Speicher des Zolt aus; AUS .zolt/.txt/.json"),
     readout});
} // namespace
