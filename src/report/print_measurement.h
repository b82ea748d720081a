#pragma once

#include <QString>

class ReportJob;
struct ReportInput;

// What the print dialog answered.
enum class PrintChoice : quint8 {
    Cancel = 0,
    Preview = 1,
    PreviewSelect = 2,
    Designer = 3,
    Print = 4,
};

// The template of a report kind: the list report for the "Daten" page, the card otherwise.
// The interface language picks its own copy when one is installed. Of each, the user's
// edited copy (ReportTemplateSavePath) is taken in place of the installed one.
QString ReportTemplatePath(bool dataPage);

// Where the designer saves the template `path`: a shipped template (LLForms/ of a companion
// folder) is never written, its change goes to a copy of the same name in the user's data
// folder; any other template is written itself.
QString ReportTemplateSavePath(const QString& path);

// Runs one print job of the measurement in `input`: defines its data, then designs,
// previews or prints as the dialog answered. Errors of the engine are reported here.
void RunPrintJob(ReportJob& job, const ReportInput& input, PrintChoice choice, bool dataPage,
                 const QString& templatePath);
