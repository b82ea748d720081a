/*
 * Loads measurement, reference and JSON documents for the command-line tool and writes
 * measurements back out, choosing the format from the file's suffix through DocumentKindOf. Each
 * function shows its own failure through dialogs() and turns it into an ExitCode, so a command
 * only passes the number on. LoadDocument hands the caller ownership of a freshly built document
 * together with kExitOk, kExitDamaged or kExitRead. SaveMeasurementAs sends .json straight to
 * WriteDocumentJson, runs CheckCodePage before every other write, then uses the text export for
 * .txt and the binary writer for anything else. LoadAnalysisDefinition adds parsed ranges to the
 * caller's TAnalyseInfo.
 */
#include "cli/cli_files.h"

#include "analysis/analyse_definition.h"
#include "analysis/analyse_info.h"
#include "cli/command.h"
#include "model/code_page.h"
#include "model/messung_file.h"
#include "model/messung_json.h"
#include "model/referenz_info.h"
#include "platform/dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// The comparison is case-sensitive, so "A.ZOLT" and "a.Json" give nullopt.
std::optional<DocumentKind> DocumentKindOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("zolt")) return DocumentKind::Measurement;
    if (suffix == QLatin1String("mref")) return DocumentKind::Reference;
    if (suffix == QLatin1String("txt")) return DocumentKind::Text;
    if (suffix == QLatin1String("json")) return DocumentKind::Json;
    return std::nullopt;
}

namespace {
// The common read failure: the message is shown and a null document with kExitRead goes back.
LoadedDocument cannotRead(const QString& text) {
    dialogs().error(text);
    return {nullptr, kExitRead};
}

QString accessText(const QString& path) {
    return CliTr("Auf die Datei \"%1\" kann nicht zugegriffen werden!").arg(path);
}
} // namespace

LoadedDocument LoadDocument(const QString& path) {
    // The model would ask for another file; here there is nobody to ask.
    QFile file(path);
    // The isFile test makes a directory or a missing path fail with the access message before open
    // is tried.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return cannotRead(accessText(path));
    // An unknown suffix is not refused here: kind is nullopt, so such a file is read as a binary
    // measurement below.
    const auto kind = DocumentKindOf(path);
    if (kind == DocumentKind::Json) {
        auto doc = std::make_unique<TMessungInfo>();
        // An empty problem text means the JSON was read; any other text discards the whole
        // document.
        const QString problem = MessungFromJson(file.readAll(), *doc);
        if (!problem.isEmpty())
            return cannotRead(CliTr("Fehler beim Lesen der Datei \"%1\": %2").arg(path, problem));
        doc->FileName = path;
        return {std::move(doc), kExitOk};
    }

    std::unique_ptr<TMessungInfo> doc;
    // A .mref file is read into a TReferenzInfo held through the TMessungInfo pointer; every other
    // non-JSON suffix gets a plain TMessungInfo.
    if (kind == DocumentKind::Reference)
        doc = std::make_unique<TReferenzInfo>();
    else
        doc = std::make_unique<TMessungInfo>();
    // A fresh document: what fails to read is thrown away with it.
    const MessungFileStatus status = ReadMessungFile(file, *doc);
    using Result = MessungFileStatus::Result;
    int exitCode = kExitOk;
    switch (status.result) {
    case Result::Ok:
        break;
    // The document is kept with the rows read before the damaged block, and the load ends with
    // kExitDamaged.
    case Result::Defective:
        dialogs().warning(CliTr("Warnung"),
                          CliTr("Die Datei \"%1\" ist defekt (%2); verwendet wird, was vor dem "
                                "beschädigten Block gelesen werden konnte: %3 Zeilen.")
                              .arg(path, status.where())
                              .arg(doc->RowCount()));
        exitCode = kExitDamaged;
        break;
    case Result::NotZolt:
        return cannotRead(CliTr("Die Datei \"%1\" ist keine Zolt-Datendatei!").arg(path));
    case Result::Truncated:
        // A truncated file from which nothing usable was read fails with kExitRead; otherwise it
        // is treated like a defective one.
        if (!status.readPartly())
            return cannotRead(CliTr("Die Datei \"%1\" ist unvollständig oder beschädigt (%2).")
                                  .arg(path, status.where()));
        // A file cut off is used as far as it goes, as a damaged one is.
        dialogs().warning(CliTr("Warnung"),
                          CliTr("Die Datei \"%1\" ist unvollständig oder beschädigt (%2); "
                                "verwendet wird, was bis dahin gelesen werden konnte: %3 Zeilen.")
                              .arg(path, status.where())
                              .arg(doc->RowCount()));
        exitCode = kExitDamaged;
        break;
    // Every other status is a read failure, and the partly filled document is dropped.
    default:
        return cannotRead(
            CliTr("Fehler beim Lesen der Datei \"%1\" (%2).").arg(path, status.where()));
    }
    // The channel count is checked after the status, so a damaged .mref with the wrong count still
    // fails as kExitRead.
    if (kind == DocumentKind::Reference && doc->ChannelCount() != 3)
        return cannotRead(CliTr("Eine Referenzkurve hat genau drei Kanäle, \"%1\" hat %2.")
                              .arg(path)
                              .arg(doc->ChannelCount()));
    // FileName is set only on the paths that return a document.
    doc->FileName = path;
    return {std::move(doc), exitCode};
}

int WriteDocumentJson(const TMessungInfo& doc, const QString& path) {
    // QSaveFile writes to a temporary file and replaces the target only at commit, so after any
    // failure here an existing file stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        dialogs().error(accessText(path));
        return kExitWrite;
    }
    const QByteArray json = MessungToJson(doc, true);
    // A short write is caught by comparing byte counts; cancelWriting discards the temporary file.
    if (file.write(json) != json.size() || !file.flush() || !file.commit()) {
        file.cancelWriting();
        dialogs().error(CliTr("Fehler beim Schreiben der Datei \"%1\".").arg(path));
        return kExitWrite;
    }
    return kExitOk;
}

// A name clash refuses the write with kExitWrite; characters that are merely lost only give a
// warning and kExitOk.
int CheckCodePage(const TMessungInfo& doc, StoredTexts stored, const QString& path) {
    const CodePageLoss loss(doc, stored);
    if (loss.Clash()) {
        dialogs().error(loss.ClashText() + QLatin1Char(' ') +
                        CliTr("\"%1\" wird nicht geschrieben.").arg(path));
        return kExitWrite;
    }
    if (!loss.Characters().isEmpty()) dialogs().warning(CliTr("Warnung"), loss.Text());
    return kExitOk;
}

int SaveMeasurementAs(TMessungInfo& doc, const QString& path) {
    const auto kind = DocumentKindOf(path);
    if (kind == DocumentKind::Json) return WriteDocumentJson(doc, path);
    // JSON has already returned above and so skips this check; .txt is checked with
    // StoredTexts::NoMarkers and every other suffix with StoredTexts::All.
    if (const int refused = CheckCodePage(
            doc, kind == DocumentKind::Text ? StoredTexts::NoMarkers : StoredTexts::All, path);
        refused != kExitOk)
        return refused;
    if (kind == DocumentKind::Text) {
        if (doc.ExportText(path)) return kExitOk;
        // The export tells no more; an unwritable place is the likely reason.
        dialogs().error(CliTr("Fehler beim Schreiben der Datei \"%1\".").arg(path));
        return kExitWrite;
    }
    const MessungFileStatus status = SaveMessungFile(doc, path, doc.Password);
    using Result = MessungFileStatus::Result;
    switch (status.result) {
    case Result::Ok:
        // FileName changes only on success, so after a failed save the document still names the
        // file it had before.
        doc.FileName = path;
        return kExitOk;
    case Result::CannotOpen:
        dialogs().error(accessText(path));
        break;
    case Result::TooLarge:
        dialogs().error(CliTr("Die Messung ist zu groß für eine Datei (%1); \"%2\" wird nicht "
                              "geschrieben.")
                            .arg(status.where(), path));
        break;
    default: {
        const QString where = status.where();
        dialogs().error(
            where.isEmpty()
                ? CliTr("Fehler beim Schreiben der Datei \"%1\".").arg(path)
                : CliTr("Fehler beim Schreiben der Datei \"%1\" (%2).").arg(path, where));
        break;
    }
    }
    return kExitWrite;
}

int LoadAnalysisDefinition(const QString& path, TAnalyseInfo& analysis) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        dialogs().error(CliTr("Auf die Datei \"%1\" kann nicht zugegriffen werden!").arg(path));
        return kExitRead;
    }
    for (const TAnalyseBereich& range : ParseAnalyseDefinition(file.readAll()))
        *analysis.Range(analysis.AddRange(-1)) = range;
    analysis.DefinitionFile = path;
    return kExitOk;
}
