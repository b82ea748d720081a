// zoltctl prepare, clock and adjust-data: preparing a memory measurement, the serial
// device's clock and the USB device's adjustment data, without dialogs.

#include "cli/command.h"
#include "cli/device_session.h"
#include "devices/device_preparation.h"
#include "devices/ser_config.h"
#include "devices/usb_zolt.h"
#include "platform/locale_text.h"
#include "settings/global_vars.h"

#include <QLocale>

#include <cstdio>

namespace {
// Flushes after every line so that each printed line reaches stdout before any later message the
// dialogs write to stderr, even when stdout is a pipe.
void printLine(const QString& line) {
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Parses the options of a command without positional arguments.
std::optional<DeviceOptions> parseOptions(const QStringList& args, int extras, int* exitCode) {
    // Returns nothing and sets `*exitCode` to the usage error. A bad option fails inside Parse; a
    // stray word fails afterwards, because these callers take no positional argument.
    QString problem;
    auto options = DeviceOptions::Parse(args, extras, &problem);
    if (!options) {
        *exitCode = UsageError(problem);
        return std::nullopt;
    }
    // Only the first leftover word is reported, even if there are several.
    if (!options->positional.isEmpty()) {
        *exitCode =
            UsageError(CliTr("Unerwartetes Argument \"%1\".").arg(options->positional.first()));
        return std::nullopt;
    }
    return options;
}

int prepare(const QStringList& args) {
    int exitCode = kExitOk;
    const auto options = parseOptions(args, DeviceOptions::Trigger, &exitCode);
    if (!options) return exitCode;
    // Parse treats --trigger as optional, but prepare cannot run without it, so its absence is a
    // usage error here rather than in Parse.
    if (!options->trigger) return UsageError(CliTr("Es fehlt --trigger GRAD."));
    // The settings come from the user's store, and ApplyTo's overrides are written back into
    // nothing. A `--port 3` therefore holds for this run only.
    ReadOnlyUserSettings store;
    TGlobalVars settings(store);
    options->ApplyTo(settings);
    ConsoleDialogs console;
    // For the lifetime of `scope`, the model's messages go to the console and print on stderr.
    DialogsScope scope(console);
    UseSimulatorTimingIfSimulated();
    // The trigger degrees are handed over as a temperature trigger. The result's truth value alone
    // picks the exit code, so the reason for a failure reaches the user only through the dialogs.
    const TZoltResult result =
        PrepareMemoryMeasurement(settings, TTrigger::Temperature(*options->trigger));
    return result ? kExitOk : kExitFailed;
}

int deviceClock(const QStringList& args) {
    // --set takes a time, which the common options do not know.
    QStringList rest;
    std::optional<QString> setTo;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--set")) {
            if (i + 1 >= args.size()) return UsageError(CliTr("Bei \"--set\" fehlt der Wert."));
            // `--set 12:00:00` takes the next argument as the time. A trailing `--set` with
            // nothing after it is a usage error.
            setTo = args[++i];
        } else if (args[i].startsWith(QLatin1String("--set="))) {
            // `--set=12:00:00` keeps everything after the six characters of "--set=", giving
            // "12:00:00".
            setTo = args[i].mid(6);
        } else if (args[i].startsWith(QLatin1String("--type"))) {
            return UsageError(CliTr("Die Uhr hat nur das serielle Zolt; --type passt nicht."));
        } else {
            rest << args[i];
        }
    }
    int exitCode = kExitOk;
    // No extras are allowed, so --seconds, --trigger and --channel are rejected here like any
    // unknown option.
    const auto options = parseOptions(rest, 0, &exitCode);
    if (!options) return exitCode;
    ReadOnlyUserSettings store;
    TGlobalVars settings(store);
    options->ApplyTo(settings);
    ConsoleDialogs console;
    DialogsScope scope(console);

    // The serial configuration opens on the port from the settings, so a --port override decides
    // which port is used.
    TSerConfig config(settings.COMPort());
    if (setTo) {
        // A false result means the time was not accepted. The confirmation is then checked
        // separately, so the two failures give different messages.
        if (!config.SetTime(*setTo)) {
            dialogs().error(CliTr("Ungültige Zeit eingegeben."));
            return kExitFailed;
        }
        if (!config.LastTimeConfirmed()) {
            dialogs().error(CliTr("Das Zolt an %1 hat die neue Uhrzeit nicht bestätigt.")
                                .arg(config.Device().PortName));
            return kExitFailed;
        }
    }
    // The clock is read after any setting, so the printed time already shows a newly set clock.
    const QDateTime clock = config.ReadClock();
    // A clock that comes back with this fixed date is taken as a device that gave no answer.
    if (clock.date() == QDate(1899, 12, 30)) {
        dialogs().error(CliTr("Das Zolt an %1 antwortet nicht.").arg(config.Device().PortName));
        return kExitFailed;
    }
    // Prints the long time text, a space, then the date in the current locale's short format.
    printLine(LongTimeText(clock.time()) + QLatin1Char(' ') +
              QLocale().toString(clock.date(), QLocale::ShortFormat));
    return kExitOk;
}

int adjustData(const QStringList& args) {
    int exitCode = kExitOk;
    const auto options = parseOptions(args, DeviceOptions::Channel, &exitCode);
    if (!options) return exitCode;
    ReadOnlyUserSettings store;
    TGlobalVars settings(store);
    options->ApplyTo(settings);
    ConsoleDialogs console;
    DialogsScope scope(console);
    UseSimulatorTimingIfSimulated();
    // Only types 0 and 1 get past this check; a higher type such as 2 stops here before any USB
    // device is opened.
    if (settings.ZoltType() > 1) {
        dialogs().error(CliTr("Justierdaten hat nur ein USB-Zolt (--type 0 oder 1)."));
        return kExitFailed;
    }
    TZoltPtr<TUSBZolt> device(new TUSBZolt(settings.ZoltType(), true));
    // A Status of 0 is reported with the device's own no-device text.
    if (device->Status == 0) {
        dialogs().error(TUSBZolt::NoDeviceText());
        return kExitFailed;
    }
    // Bit c-1 of the mask stands for channel c. For example, channel 3 tests bit 2, which has the
    // value 4.
    const quint8 mask = device->ReadChannelMask();
    // The dialog's grid shows channels 1 to 7; one channel may be any of the eight.
    const int first = options->channel.value_or(1);
    // With `--channel 5`, first and last are both 5, so one column is printed; without it,
    // channels 1 to 7 are.
    const int last = options->channel.value_or(7);
    const QStringList labels = {CliTr("Justierwert-Lo"), CliTr("Messwert-Lo"),
                                CliTr("Justierwert-Hi"), CliTr("Messwert-Hi")};
    // Builds five rows: a header row, then one row for each of the four labels.
    QStringList lines(5);
    // Labels are padded to 16 columns, and every channel then appends a 9-wide column to each row,
    // so the columns line up.
    lines[0] = CliTr("Daten").leftJustified(16);
    for (int r = 1; r <= 4; ++r)
        lines[r] = labels[r - 1].leftJustified(16);
    bool complete = true;
    for (int c = first; c <= last; ++c) {
        QStringList cells(4);
        if (!(mask & (1u << (c - 1)))) {
            // A channel that is off shows "---" and does not make the table incomplete.
            cells.fill(QStringLiteral("---"));
        } else if (const auto v = device->ReadAdjustData(c)) {
            // Reference before measured value, as the grid has them; references are signed
            // (a low point below zero), as the adjustment dialog shows them.
            cells = {QString::number(static_cast<qint16>((*v)[1])), QString::number((*v)[0]),
                     QString::number(static_cast<qint16>((*v)[3])), QString::number((*v)[2])};
        } else {
            cells.fill(QStringLiteral("???"));
            complete = false;
        }
        lines[0] += (CliTr("Kanal") + QString::number(c)).rightJustified(9);
        for (int r = 1; r <= 4; ++r)
            lines[r] += cells[r - 1].rightJustified(9);
    }
    for (const QString& line : lines)
        printLine(line);
    // The table is printed first, so the channels that were read are shown even when the command
    // fails.
    if (!complete) {
        dialogs().error(CliTr("Nicht jeder Kanal hat seine Justierdaten geliefert (\"???\")."));
        return kExitFailed;
    }
    return kExitOk;
}

// Each registration object, built at namespace scope, pairs a command name with its usage line,
// description and handler.
const CommandRegistration prepareCommand(
    {"prepare", QT_TRANSLATE_NOOP("zoltctl", "--trigger GRAD [GERÄT]"),
     QT_TRANSLATE_NOOP("zoltctl",
                       "bereitet das Zolt auf eine Speichermessung vor (Trigger und Intervall)"),
     prepare});
const CommandRegistration clockCommand(
    {"clock", QT_TRANSLATE_NOOP("zoltctl", "[--set HH:MM:SS] [--port N]"),
     QT_TRANSLATE_NOOP("zoltctl", "zeigt oder stellt die Uhr des seriellen Zolt"), deviceClock});
const CommandRegistration adjustDataCommand(
    {"adjust-data", QT_TRANSLATE_NOOP("zoltctl", "[--channel N] [GERÄT]"),
     QT_TRANSLATE_NOOP("zoltctl", "zeigt die Justierdaten des USB-Zolt"), adjustData});
} // namespace
