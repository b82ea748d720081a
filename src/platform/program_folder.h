#pragma once

#include <QString>

// The program's folder with exactly one trailing "/".
QString ProgramFolder();
// Makes ProgramFolder() answer `folder` (tests, portable set-ups); empty restores it.
void SetProgramFolderOverride(const QString& folder);
