// zoltctl info and convert: measurement and reference files, their text export, JSON and
// worksheets.

#include "cli/cli_files.h"
#include "cli/command.h"
#include "model/channel_statistics.h"
#include "model/code_page.h"
#include "model/excursions.h"
#include "model/messung_info.h"
#include "model/messung_json.h"
#include "model/referenz_info.h"
#include "platform/dialogs.h"
#include "report/spreadsheet_export.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {
int info(const QStringList& args) {
    QString path, referencePath;
    bool rows = false, statistics = false;
    // Holds the energy in the unit the statistics take. The option is given in kJ/mol and
    // multiplied by 1000, so `--activation-energy 83.14` becomes 83140.
    double activation = kDefaultActivationEnergy;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--rows")) {
            rows = true;
        } else if (a == QLatin1String("--statistics")) {
            statistics = true;
        } else if (a == QLatin1String("--reference") || a == QLatin1String("--activation-energy")) {
            if (i + 1 >= args.size()) return UsageError(CliTr("Bei \"%1\" fehlt der Wert.").arg(a));
            const QString value = args[++i];
            statistics = true;
            if (a == QLatin1String("--reference")) {
                referencePath = value;
                // A reference path needs no numeric check, so it skips the energy parsing below.
                continue;
            }
            bool ok = false;
            activation = value.toDouble(&ok) * 1000.0;
            // The accepted range is 1000 to 1000000 after scaling, which is 1 to 1000 kJ/mol. A
            // non-number fails through `ok`.
            if (!ok || activation < 1000.0 || activation > 1000000.0)
                return UsageError(CliTr("Ungültiger Wert \"%1\" für %2 (erwartet: %3).")
                                      .arg(value, a, CliTr("kJ/mol von 1 bis 1000")));
        } else if (a.startsWith(QLatin1Char('-')) || !path.isEmpty()) {
            return UsageError(CliTr("Unerwartetes Argument \"%1\".").arg(a));
        } else {
            path = a;
        }
    }
    if (path.isEmpty()) return UsageError(CliTr("Es fehlt die Datei."));
    const LoadedDocument loaded = LoadDocument(path);
    // A loaded document can still carry a non-zero exit code; it is kept and returned on success.
    if (!loaded.doc) return loaded.exitCode;
    std::optional<ToleranceBand> band;
    if (!referencePath.isEmpty()) {
        TReferenzInfo reference;
        // The reference must be a reference file by its kind and must also load; either failure
        // gives the read error.
        if (DocumentKindOf(referencePath) != DocumentKind::Reference ||
            !reference.Load(referencePath)) {
            dialogs().error(
                CliTr("--reference braucht eine .mref-Datei: \"%1\".").arg(referencePath));
            return kExitRead;
        }
        band = ToleranceBand(reference);
    }
    QByteArray json = MessungToJson(*loaded.doc, rows);
    // Asked for, the statistics of every channel after the document's own keys (without,
    // the output is the document's JSON as convert writes it).
    const qsizetype end = statistics ? json.lastIndexOf('}') : -1;
    // The value is -1 without statistics and positive when there is a closing brace to insert
    // before.
    if (end > 0) {
        const QJsonArray stats = StatisticsJson(
            *loaded.doc, ComputeStatistics(*loaded.doc, band ? &*band : nullptr, activation));
        QJsonObject wrapper;
        wrapper[QLatin1String("Statistics")] = stats;
        QByteArray inner = QJsonDocument(wrapper).toJson(QJsonDocument::Indented).trimmed();
        // Serialising `{"Statistics": [...]}` and dropping its outer braces leaves just the key
        // and array. These are spliced in before the document's last brace, so `{"A": 1}` becomes
        // `{"A": 1,` followed by the Statistics entry and `}`.
        inner = inner.mid(1, inner.size() - 2).trimmed(); // "Statistics": [...]
        json.insert(end, ",\n    " + inner + '\n');
    }
    std::fwrite(json.constData(), 1, json.size(), stdout);
    // A failed flush, such as on a full disk, is reported as a write error instead of returning
    // the load code.
    if (std::fflush(stdout) != 0) {
        dialogs().error(CliTr("Die Ausgabe kann nicht geschrieben werden."));
        return kExitWrite;
    }
    // Returns the load's own code, so warnings from reading still show in the exit status after
    // good output.
    return loaded.exitCode;
}

// A measurement as a worksheet: the page's sheet with the band of `referencePath` (if any).
int convertToSheet(TMessungInfo& doc, int readCode, const QString& out, SheetFormat format,
                   const QString& referencePath) {
    TReferenzInfo reference;
    const bool withBand = !referencePath.isEmpty();
    // A wrong kind is a usage error, but a reference that fails to load returns LoadDocument's own
    // exit code.
    if (withBand) {
        if (DocumentKindOf(referencePath) != DocumentKind::Reference)
            return UsageError(
                CliTr("--reference braucht eine .mref-Datei: \"%1\".").arg(referencePath));
        const LoadedDocument ref = LoadDocument(referencePath);
        if (!ref.doc) return ref.exitCode;
        // The loaded document is copied into a reference object, which gives the series and the
        // table their band.
        reference.Assign(*ref.doc);
    }
    // The output path gets the extension that matches the chosen format.
    const QString path = SpreadsheetExport::WithExtension(out, format);
    ExportResult written;
    if (format == SheetFormat::Xls) {
        // `series` points into `curves`, and `curves` lives until the end of this block, as long
        // as `sheet` does.
        const auto curves = DocumentSeries(doc, withBand ? &reference : nullptr);
        std::vector<const SheetSeries*> series;
        for (const auto& c : curves)
            series.push_back(c.get());
        const BiffWorksheet sheet(std::move(series));
        // The code-page check runs before the size check, and a refusal returns its own code.
        if (const int refused = CheckCodePage(doc, StoredTexts::ChannelNames, out);
            refused != kExitOk)
            return refused;
        // A measurement too large for the legacy format is refused with the sheet's own text. The
        // other formats have no such limit here.
        if (!sheet.fits()) {
            dialogs().error(CliTr("%1 \"%2\" wird nicht geschrieben; .xlsx und .csv fassen die "
                                  "Messung.")
                                .arg(sheet.tooLargeText(), out));
            return kExitFailed;
        }
        written = SpreadsheetExport::WriteXls(path, sheet);
    } else {
        const MeasurementTable table(doc, withBand ? &reference : nullptr);
        written = format == SheetFormat::Csv ? SpreadsheetExport::WriteCsv(path, table)
                                             : SpreadsheetExport::WriteXlsx(path, table);
    }
    if (!written.ok) {
        dialogs().error(written.message);
        return kExitWrite;
    }
    // As in info, a successful write returns the read code, so reading problems stay visible.
    return readCode;
}

int convert(const QStringList& args) {
    QStringList files;
    QString referencePath;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--reference")) {
            // A second --reference is refused, as is a --reference with no value after it.
            if (i + 1 >= args.size() || !referencePath.isEmpty())
                return UsageError(CliTr("--reference braucht genau eine REF.mref."));
            referencePath = args[++i];
        } else if (args[i].startsWith(QLatin1Char('-'))) {
            return UsageError(CliTr("Unerwartetes Argument \"%1\".").arg(args[i]));
        } else {
            files << args[i];
        }
    }
    if (files.size() != 2) return UsageError(CliTr("convert braucht EIN und AUS."));
    const QString& in = files[0];
    const QString& out = files[1];
    const auto inKind = DocumentKindOf(in);
    const auto outKind = DocumentKindOf(out);
    const auto sheetFormat = SpreadsheetExport::FormatOf(out);
    // Text exports are output only and cannot be read back.
    if (inKind == DocumentKind::Text)
        return UsageError(CliTr("Textdateien können nicht gelesen werden: \"%1\".").arg(in));
    // The output must be either a document kind or a spreadsheet format; the spreadsheet check
    // comes first below.
    if (!outKind && !sheetFormat)
        return UsageError(
            CliTr("AUS muss auf .zolt, .mref, .txt, .json, .xls, .xlsx oder .csv enden: \"%1\".")
                .arg(out));
    if (!referencePath.isEmpty() && !sheetFormat)
        return UsageError(CliTr("--reference gilt nur für .xls, .xlsx und .csv."));

    const LoadedDocument loaded = LoadDocument(in);
    if (!loaded.doc) return loaded.exitCode;
    TMessungInfo& doc = *loaded.doc;
    // Spreadsheets leave here, so past this line `outKind` is set, because of the check above.
    if (sheetFormat) return convertToSheet(doc, loaded.exitCode, out, *sheetFormat, referencePath);
    // A measurement becomes a reference file only if it has exactly three channels.
    if (*outKind == DocumentKind::Reference && doc.ChannelCount() != 3) {
        dialogs().error(CliTr("Eine Referenzkurve hat genau drei Kanäle, \"%1\" hat %2.")
                            .arg(in)
                            .arg(doc.ChannelCount()));
        return kExitFailed;
    }
    const int written = SaveMeasurementAs(doc, out);
    // A failed save returns its own code; otherwise the load's code is returned.
    return written != kExitOk ? written : loaded.exitCode;
}

const CommandRegistration
    infoCommand({"info",
                 QT_TRANSLATE_NOOP("zoltctl", "DATEI [--rows] [--reference REF.mref] "
                                              "[--activation-energy KJ]"),
                 QT_TRANSLATE_NOOP("zoltctl", "zeigt die Messung als JSON mit der "
                                              "Statistik jedes Kanals (mit --rows "
                                              "auch jede Zeile)"),
                 info});
const CommandRegistration convertCommand(
    {"convert", QT_TRANSLATE_NOOP("zoltctl", "EIN AUS [--reference REF.mref]"),
     QT_TRANSLATE_NOOP("zoltctl",
                       "wandelt um: EIN .zolt/.mref/.json, AUS .zolt/.mref/.txt/.json oder "
                       ".xls/.xlsx/.csv (mit --reference samt Toleranzband)"),
     convert});
} // namespace
