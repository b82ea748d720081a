/*
 * Turns the report engine's numeric error codes into their names and shows a code to the user in a
 * translated error box. The name lookup serves the box's text and can also be called on its own.
 */
#include "report/report_error.h"

#include "platform/dialogs.h"

#include <QCoreApplication>

namespace {
// Gives lupdate and the translator the same context for this file's texts.
struct ReportErrorTexts {
    Q_DECLARE_TR_FUNCTIONS(ReportError)
};
} // namespace

QString ReportErrorName(int code) {
    struct Entry {
        int code;
        const char* name;
    };
    // Searched in order, and the first entry with a matching code wins; a code that is not listed
    // gets the fixed text below.
    static constexpr Entry names[] = {
        {-1, "BAD_JOBHANDLE"},    {-2, "TASK_ACTIVE"},
        {-3, "BAD_OBJECTTYPE"},   {-4, "PRINTING_JOB"},
        {-5, "NO_BOX"},           {-6, "ALREADY_PRITING"},
        {-7, "NOT_YET_PRINTING"}, {-10, "NO_PROJECT"},
        {-11, "NO_PRINTER"},      {-12, "PRINTING"},
        {-13, "ONLY_ONE_JOB"},    {-14, "NEEDS_VB"},
        {-15, "BAD_PRINTER"},     {-16, "NO_PREVIEWMODE"},
        {-17, "NO_PREVIEWFILES"}, {-18, "PARAMETER"},
        {-19, "BAD_EXPRESSION"},  {-20, "BAD_EXPRMODE"},
        {-22, "CFGNOTFOUND"},     {-23, "EXPRESSION"},
        {-24, "CFGBADFILE"},      {-25, "BADOBJNAME"},
        {-27, "UNKNOWNOBJECT"},   {-28, "NO_TABLEOBJECT"},
        {-29, "NO_OBJECT"},       {-30, "NO_TEXTOBJECT"},
        {-31, "UNKNOWN"},         {-32, "BAD_MODE"},
        {-33, "CFGBADMODE"},      {-34, "ONLYWITHONETABLE"},
        {-35, "UNKNOWNVARIABLE"}, {-36, "UNKNOWNFIELD"},
        {-37, "UNKNOWNSORTODER"}, {-38, "NOPRINTERCFG"},
        {-39, "SAVEPRINTERCFG"},  {-40, "RESERVED"},
        {-41, "NOVALIDPAGES"},    {-42, "NOTINHOSTPRINTERMODE"},
        {-43, "NOTFINISHED"},     {-44, "BUFFERTOOSMALL"},
        {-45, "BADCODEPAGE"},     {-46, "CANNOTCREATETEMPFILE"},
        {-47, "NODESTINATION"},   {-99, "USER_ABORTED"},
        {-100, "BAD_DLLS"},       {-101, "NO_LANG_DLL"},
        {-102, "NO_MEMORY"},      {-104, "EXCEPTION"},
    };
    for (const Entry& e : names)
        if (e.code == code) return QString::fromLatin1(e.name);
    return QStringLiteral("unknown LL error encountered!");
}

void ShowReportError(int code, const QString& detail) {
    // The code appears both as a number and as its name; code -11, for instance, shows together
    // with NO_PRINTER. The translated text has to keep both placeholders.
    QString text = ReportErrorTexts::tr("Fehler beim Drucken. LL-Fehlercode=%1 (%2). ")
                       .arg(code)
                       .arg(ReportErrorName(code));
    // The detail, when there is one, goes on its own line below the code text.
    if (!detail.isEmpty()) text += QLatin1Char('\n') + detail;
    // An error box with only an OK button, owned by the window that is active at the time.
    dialogs().message(ReportErrorTexts::tr("Fehler beim Drucken"), text, Dialogs::Icon::Error,
                      Dialogs::Buttons::Ok, Dialogs::Answer::Ok, Dialogs::Owner::ActiveWindow);
}
