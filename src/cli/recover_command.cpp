// zoltctl recover: the journals that acquisitions leave behind when they end without a
// save (a crash, a kill, a power cut), listed or written out as a measurement.

#include "cli/cli_files.h"
#include "cli/command.h"
#include "model/messung_info.h"
#include "model/recovery_journal.h"
#include "platform/dialogs.h"
#include "platform/ole_date.h"
#include "platform/program_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>

namespace {
// A path, or the name of a journal in the recovery folder.
QString journalPath(const QString& given) {
    // An existing path wins. Otherwise the name is looked up in the recovery folder. If both miss,
    // the name is returned unchanged, so the read below reports it as given.
    if (QFileInfo::exists(given)) return given;
    const QString inFolder = QDir(RecoveryFolder()).filePath(given);
    return QFileInfo::exists(inFolder) ? inFolder : given;
}

int list() {
    const QStringList journals = RecoveryJournal::Find(RecoveryFolder());
    if (journals.isEmpty()) {
        std::fprintf(
            stderr, "%s\n",
            qPrintable(CliTr("Keine Wiederherstellungsdateien in \"%1\".").arg(RecoveryFolder())));
        return kExitOk;
    }
    const QLocale locale;
    for (const QString& path : journals) {
        JournalContents contents;
        QString error;
        QString line = path + QLatin1Char('\t');
        // A journal that cannot be read is still listed, with the read error in place of its
        // details.
        if (!RecoveryJournal::Read(path, contents, &error)) {
            line += error;
        } else {
            // The header stores the start as an OLE date, which is converted before formatting.
            const QDateTime start = fromOleDate(contents.Header.StartTime);
            line += locale.toString(start, QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                    QLatin1Char('\t') + CliTr("%1 Zeilen").arg(contents.Rows.size()) +
                    QLatin1Char('\t') + CliTr("%1 Kanäle").arg(contents.Header.Channels.size()) +
                    QLatin1Char('\t') + contents.Header.Origin;
        }
        // A journal is marked as live even when it could not be read.
        if (RecoveryJournal::IsLive(path))
            line += QLatin1Char('\t') + CliTr("(in einem laufenden Programm geöffnet)");
        std::fprintf(stdout, "%s\n", qPrintable(line));
    }
    std::fflush(stdout);
    return kExitOk;
}

int recover(const QStringList& args) {
    QStringList positional;
    bool listOnly = false;
    bool keep = false;
    for (const QString& a : args) {
        // Flags are accepted anywhere among the arguments.
        if (a == QLatin1String("--list"))
            listOnly = true;
        else if (a == QLatin1String("--keep"))
            keep = true;
        else if (a.startsWith(QLatin1Char('-')))
            return UsageError(CliTr("Unerwartetes Argument \"%1\".").arg(a));
        else
            positional << a;
    }
    // The list takes no journal or output, so any word is an error.
    if (listOnly) {
        if (!positional.isEmpty())
            return UsageError(CliTr("Unerwartetes Argument \"%1\".").arg(positional.first()));
        return list();
    }
    if (positional.size() < 2) return UsageError(CliTr("Es fehlen JOURNAL und AUS."));
    if (positional.size() > 2)
        return UsageError(CliTr("Unerwartetes Argument \"%1\".").arg(positional.at(2)));
    const QString path = journalPath(positional.at(0));
    const QString out = positional.at(1);
    const auto kind = DocumentKindOf(out);
    // A journal can be written only as a measurement, a text export or JSON; a reference file is
    // refused.
    if (kind != DocumentKind::Measurement && kind != DocumentKind::Text &&
        kind != DocumentKind::Json)
        return UsageError(CliTr("AUS muss auf .zolt, .txt oder .json enden: \"%1\".").arg(out));

    // Another instance still writes it: its rows are not ours to take.
    if (RecoveryJournal::IsLive(path)) {
        dialogs().error(CliTr("\"%1\" ist noch in einem laufenden Programm geöffnet.").arg(path));
        return kExitFailed;
    }
    JournalContents contents;
    QString error;
    if (!RecoveryJournal::Read(path, contents, &error)) {
        dialogs().error(CliTr("\"%1\": %2").arg(path, error));
        return kExitRead;
    }
    // Dropped trailing bytes are only a note on stderr and do not change the exit code.
    if (contents.DroppedBytes > 0)
        std::fprintf(stderr, "%s\n",
                     qPrintable(CliTr("%1 Bytes am Ende von \"%2\" waren unvollständig und "
                                      "wurden verworfen.")
                                    .arg(contents.DroppedBytes)
                                    .arg(path)));
    // Damage between records costs those records; the intact ones after it are kept.
    const QString damage = RecoveryJournal::DamageText(contents, path);
    // Damage is a warning and recovery goes on. It is reflected in the exit code below.
    if (!damage.isEmpty()) dialogs().warning(CliTr("Warnung"), damage);
    // A journal without rows gives nothing to save, and it is left in place.
    if (contents.Rows.empty()) {
        dialogs().error(CliTr("\"%1\" enthält keine Messwerte.").arg(path));
        return kExitFailed;
    }
    TMessungInfo m;
    RecoveryJournal::Rebuild(contents, m);
    // The journal is removed only after a successful save.
    if (const int written = SaveMeasurementAs(m, out); written != kExitOk) return written;
    std::fprintf(stderr, "%s\n",
                 qPrintable(CliTr("%1 Zeilen in \"%2\" gespeichert.").arg(m.RowCount()).arg(out)));
    // Written out, the rows need no journal any more (a text export keeps it: it holds less).
    if (!keep && kind != DocumentKind::Text) QFile::remove(path);
    // A successful save from a damaged journal still returns kExitDamaged, so scripts can tell it
    // apart.
    return damage.isEmpty() ? kExitOk : kExitDamaged;
}

const CommandRegistration recoverCommand(
    {"recover", QT_TRANSLATE_NOOP("zoltctl", "--list | JOURNAL AUS [--keep]"),
     QT_TRANSLATE_NOOP("zoltctl", "listet oder rettet die Messwerte einer abgebrochenen "
                                  "Messung; AUS .zolt/.txt/.json"),
     recover});
} // namespace
