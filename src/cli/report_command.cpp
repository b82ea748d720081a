// zoltctl report: a measurement's report as a PDF, as the program prints it.

#include "analysis/analyse_info.h"
#include "cli/cli_files.h"
#include "cli/command.h"
#include "model/channel_statistics.h"
#include "model/excursions.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "render/chart_picture.h"
#include "report/print_measurement.h"
#include "report/report_data.h"
#include "report/template_report_job.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

namespace {
// Prints into one PDF file; nothing else is asked.
class PdfReportUi : public ReportUi {
public:
    // Only a reference is kept, so the save file must outlive this object, as it does in report.
    explicit PdfReportUi(QSaveFile& out) : out_(out) {}
    std::unique_ptr<QPdfWriter> pdf;
    bool openFailed = false;
    QPagedPaintDevice* choosePrinter(const QString&) override {
        // The file is opened only when the print job asks for a printer. The flag lets report tell
        // a file that failed to open from a template that never started.
        if (!out_.open(QIODevice::WriteOnly)) {
            openFailed = true;
            return nullptr;
        }
        pdf = std::make_unique<QPdfWriter>(&out_);
        pdf->setPageSize(QPageSize(QPageSize::A4));
        pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
        // The page is A4 at 300 dpi with zero margins.
        pdf->setResolution(300);
        pdf->setCreator(QStringLiteral("zoltctl"));
        return pdf.get();
    }
    // No template is offered here; the job uses the template path passed to RunPrintJob.
    std::optional<QString> chooseTemplate(int, const QString&) override { return {}; }
    // Preview and design are never shown; both report 0.
    int showPreview(const QString&) override { return 0; }
    int design(const DesignRequest&) override { return 0; }

private:
    QSaveFile& out_;
};

int report(const QStringList& args) {
    QStringList files;
    QString templatePath, definition, referencePath;
    // Defaults to channel 0, which --adef uses when --channel is absent.
    int channel = 0;
    bool dataPage = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data")) {
            dataPage = true;
        } else if (args[i] == QLatin1String("--adef") || args[i] == QLatin1String("--reference") ||
                   args[i] == QLatin1String("--channel")) {
            const QString option = args[i];
            if (i + 1 >= args.size())
                return UsageError(CliTr("Bei \"%1\" fehlt der Wert.").arg(option));
            const QString value = args[++i];
            if (option == QLatin1String("--adef")) {
                definition = value;
            } else if (option == QLatin1String("--reference")) {
                referencePath = value;
            } else {
                bool ok = false;
                channel = value.toInt(&ok);
                // Only negative numbers are refused here. The upper bound needs the measurement
                // and is checked after loading.
                if (!ok || channel < 0)
                    return UsageError(CliTr("Ungültiger Wert \"%1\" für %2 (erwartet: %3).")
                                          .arg(value, option, CliTr("eine Kanalnummer ab 0")));
            }
        } else if (args[i] == QLatin1String("--template")) {
            // A second --template is refused, as is one with no value.
            if (i + 1 >= args.size() || !templatePath.isEmpty())
                return UsageError(CliTr("--template braucht genau eine Vorlage."));
            templatePath = args[++i];
        } else if (args[i].startsWith(QLatin1Char('-'))) {
            return UsageError(CliTr("Unerwartetes Argument \"%1\".").arg(args[i]));
        } else {
            files << args[i];
        }
    }
    if (files.size() != 2) return UsageError(CliTr("report braucht DATEI und AUS.pdf."));
    // The .pdf ending is matched without regard to case, so "OUT.PDF" is accepted.
    if (!files[1].endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return UsageError(CliTr("AUS muss auf .pdf enden: \"%1\".").arg(files[1]));
    // Without --template, the default template depends on whether the data page was asked for.
    if (templatePath.isEmpty()) templatePath = ReportTemplatePath(dataPage);

    const LoadedDocument loaded = LoadDocument(files[0]);
    if (!loaded.doc) return loaded.exitCode;
    const TMessungInfo& m = *loaded.doc;

    // The page as it opens: every channel in its default colour, no analysis yet.
    ReportInput input;
    input.measurement = &m;
    for (int i = 0; i < m.ChannelCount(); ++i)
        input.curves.append({m.GetChannel(i)->Name, ChannelColor(i)});
    // All three values start as the unknown text and stay so unless --adef is given.
    input.maxTemperature = input.maxAscSlope = input.maxDescSlope = TAnalyseInfo::UnknownText();
    // With a definition, the analysis of one channel as the page's "Analyse" gives it.
    if (!definition.isEmpty()) {
        TAnalyseInfo analysis;
        // A definition that fails to load returns its own exit code.
        if (const int read = LoadAnalysisDefinition(definition, analysis); read != kExitOk)
            return read;
        analysis.Channel = channel;
        // With 3 channels, `--channel 3` is refused with the range 0 to 2.
        if (channel >= m.ChannelCount()) {
            dialogs().error(CliTr("Die Messung hat keinen Kanal %1 (Kanäle 0 bis %2).")
                                .arg(channel)
                                .arg(m.ChannelCount() - 1));
            return kExitFailed;
        }
        input.analysisChannel = channel;
        input.maxTemperature = TAnalyseInfo::MaxTemperatureText(analysis.MaxTemperature(m));
        // Slope kind 0 fills the rising maximum and kind 1 the falling maximum.
        input.maxAscSlope = TAnalyseInfo::SlopeText(analysis.MaxSlope(m, 0));
        input.maxDescSlope = TAnalyseInfo::SlopeText(analysis.MaxSlope(m, 1));
    }
    // With a reference, the excursions from its band, as the page lists them.
    std::optional<ToleranceBand> band;
    if (!referencePath.isEmpty()) {
        TReferenzInfo reference;
        // The reference is checked by its .mref ending, by existing as a file, and by loading.
        if (!referencePath.endsWith(QLatin1String(".mref"), Qt::CaseInsensitive) ||
            !QFileInfo(referencePath).isFile() || !reference.Load(referencePath)) {
            dialogs().error(
                CliTr("--reference braucht eine .mref-Datei: \"%1\".").arg(referencePath));
            return kExitRead;
        }
        band = ToleranceBand(reference);
        ExcursionWatcher watcher(*band, m.ChannelCount());
        // Every row is fed in order so the watcher can collect the excursions from the band.
        for (int r = 0; r < m.RowCount(); ++r)
            watcher.Feed(m.RowData(r));
        input.excursions = watcher.Excursions();
    }
    // The statistics use the band when there is one.
    input.statistics = StatisticsText(m, ComputeStatistics(m, band ? &*band : nullptr));
    input.chart = MeasurementChartPicture(m, kReportChartSize, kReportChartScale);

    // QSaveFile writes aside and replaces the target only on commit, so a failed run leaves any
    // existing PDF as it was.
    QSaveFile out(files[1]);
    PdfReportUi ui(out);
    TemplateReportJob job(ui);
    RunPrintJob(job, input, PrintChoice::Print, dataPage, templatePath);
    // The writer is destroyed before the commit so that the whole PDF is in the file when it is
    // committed.
    ui.pdf.reset(); // finishes the PDF
    if (job.pagesPrinted() == 0) {
        // A template that could not start has had its message; a file that could not open not.
        const QString why = out.errorString();
        out.cancelWriting();
        // A template failure has already shown its message, so it returns plain failure.
        if (!ui.openFailed) return kExitFailed;
        dialogs().error(CliTr("\"%1\" kann nicht geschrieben werden: %2").arg(files[1], why));
        return kExitWrite;
    }
    // A failed commit, such as a failed rename onto the target, is a write error.
    if (!out.commit()) {
        dialogs().error(
            CliTr("\"%1\" kann nicht geschrieben werden: %2").arg(files[1], out.errorString()));
        return kExitWrite;
    }
    // Returns the load's code, so reading warnings survive a successful report.
    return loaded.exitCode;
}

const CommandRegistration reportCommand(
    {"report",
     QT_TRANSLATE_NOOP("zoltctl", "DATEI AUS.pdf [--data] [--template VORLAGE] [--adef DEF "
                                  "[--channel N]] [--reference REF.mref]"),
     QT_TRANSLATE_NOOP("zoltctl",
                       "druckt den Bericht der Messung als PDF: die Diagrammseite, mit --data die "
                       "Liste aller Werte; mit --adef die Analyse von Kanal N, mit --reference "
                       "die Abweichungen vom Toleranzband"),
     report});
} // namespace
