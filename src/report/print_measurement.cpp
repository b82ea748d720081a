/*
 * Finds the template for a report kind and the place the designer saves it, and runs one print job
 * through the ReportJob calls. RunPrintJob opens the job and defines all data first. It then opens
 * the designer, prints or previews. Printing and previewing share the page loop, which feeds the
 * measurement's rows one at a time and repeats a row that wrapped onto a new page.
 */
#include "report/print_measurement.h"

#include "model/messung_info.h"
#include "platform/program_folder.h"
#include "report/report_data.h"
#include "report/report_error.h"
#include "report/report_job.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {
// Gives tr() the context "Report", the same one the QT_TRANSLATE_NOOP marks below use, so the
// marked names are found in the translation.
struct ReportTexts {
    Q_DECLARE_TR_FUNCTIONS(Report)
};
} // namespace

namespace {
const QLatin1String kTemplateFolder("LLForms/");
} // namespace

QString ReportTemplatePath(bool dataPage) {
    const char* name = dataPage ? QT_TRANSLATE_NOOP("Report", "LLForms/Default.lst")
                                : QT_TRANSLATE_NOOP("Report", "LLForms/DefaultGraph.crd");
    // The translation names the language's own copy; without that file the German one serves.
    const QString german = QString::fromLatin1(name);
    const QString translated = ReportTexts::tr(name);
    QStringList names;
    if (translated != german) names << translated;
    names << german;
    // Checked in order: the translated name in the user's data folder, then its shipped copy, then
    // the German name in both places; with no translation only the two German places are checked.
    for (const QString& relative : names) {
        const QString own = UserDataFolder() + relative;
        if (QFileInfo::exists(own)) return own;
        const QString shipped = CompanionFile(relative);
        if (QFileInfo::exists(shipped)) return shipped;
    }
    // When no copy exists, the shipped German path is returned anyway, so the caller always gets a
    // path.
    return CompanionFile(german);
}

QString ReportTemplateSavePath(const QString& path) {
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const QString& folder : CompanionFolders()) {
        const QString shipped =
            QDir::cleanPath(QFileInfo(folder + kTemplateFolder).absoluteFilePath());
        // The added slash stops a sibling folder whose name merely begins with the same text from
        // matching. The rest of the path, subfolders included, is kept under the user's LLForms/.
        if (file.startsWith(shipped + QLatin1Char('/')))
            return UserDataFolder() + kTemplateFolder + file.mid(shipped.size() + 1);
    }
    return path;
}

void RunPrintJob(ReportJob& job, const ReportInput& input, PrintChoice choice, bool dataPage,
                 const QString& templatePath) {
    if (choice == PrintChoice::Cancel) return;
    const int projectType = dataPage ? ReportJob::kListProject : ReportJob::kCardProject;
    const QString title = QStringLiteral("Standardvorlage");

    // Variables, and on the data page the sample fields, are defined before the choice is looked
    // at, because the designer needs them just as printing does.
    job.JobOpen(0);
    job.SetOption(ReportJob::kOptionNoParameterCheck, 1);
    job.ViewerProhibitAction(ReportJob::kViewerActionSendTo);
    job.DefineVariableStart();
    DefineReportVariables(job, input);
    if (dataPage) DefineSampleFields(job);

    const bool preview = choice == PrintChoice::Preview || choice == PrintChoice::PreviewSelect;
    QString path = templatePath;
    int started = 0;
    switch (choice) {
    case PrintChoice::Designer:
        job.DefineLayout(title, projectType, templatePath);
        job.JobClose();
        return;
    case PrintChoice::Print:
        started = job.PrintWithBoxStart(projectType, templatePath, ReportJob::kPrintNormal,
                                        ReportJob::kBoxStandardAbort,
                                        QStringLiteral("Trelwin Zolt -%1-").arg(title));
        // A non-zero answer means the printer was not confirmed, so the started job is ended and
        // closed without printing any page.
        if (job.PrintOptionsDialog(QStringLiteral("Druck-Konfiguration")) != 0) {
            job.PrintEnd(0);
            job.JobClose();
            return;
        }
        break;
    default:
        if (choice == PrintChoice::PreviewSelect)
            job.SelectFileDlgTitleEx(QString(), projectType, path); // a cancel keeps the path
        started = job.PrintStart(projectType, path, ReportJob::kPrintPreview);
        break;
    }

    if (started != 0) {
        ShowReportError(started, job.lastProblem());
    } else if (job.Print() == 0 && dataPage) { // the first page, with the variables
        const TMessungInfo& m = *input.measurement;
        for (int r = 0; r < m.RowCount();) {
            DefineRowFields(job, m, r);
            if (job.PrintFields() == ReportJob::kWrapPage) {
                // A failed page start stops the loop, and the remaining rows are not printed.
                if (job.Print() != 0) break;
                continue; // the same row again, on the new page
            }
            ++r;
        }
    }
    job.PrintEnd(0);

    // A preview that could not start has nothing to show: its error was the one message.
    if (preview) {
        if (started == 0)
            if (const int shown = job.PreviewDisplay(path); shown != 0) ShowReportError(shown);
        // The preview files are removed whether or not the preview could be shown.
        job.PreviewDeleteFiles(path);
    }
    job.JobClose();
}
