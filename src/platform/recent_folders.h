#pragma once

#include <QString>

// The folder an open or save dialog starts in, remembered per kind of file in "zolt3.ini"
// (section "Ordner"), so that measurements, references, exports and analysis definitions
// each open where the user last took them from.

// The kind of file a dialog filter asks for: the extension of its first pattern, in lower
// case ("Zolt-Messung (*.zolt);;Textdatei (*.txt)" → "zolt"); empty when there is none.
QString FolderKindOf(const QString& filter);

// Where a dialog for `kind` starts: the folder last used for that kind while it exists;
// otherwise `fallback` when it is an existing folder; otherwise "Data" beside the program
// when it exists; otherwise the user's documents folder.
QString StartFolder(const QString& kind, const QString& fallback);

// Remembers the folder of `chosenPath` (a file the user picked) for `kind`.
void RememberFolder(const QString& kind, const QString& chosenPath);
