#pragma once

#include <QString>

// The name of a report engine error code; "unknown LL error encountered!" for others.
QString ReportErrorName(int code);
// "Fehler beim Drucken" with the code and its name, and `detail` (which template, what is
// wrong) below when there is one, over the active window.
void ShowReportError(int code, const QString& detail = {});
