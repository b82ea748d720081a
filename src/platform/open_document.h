#pragma once

#include <QString>

#include <functional>

class QObject;

// Opens a file with the program the desktop associates with it.
void OpenDocument(QObject* owner, const QString& fileName);
// Replaces how OpenDocument reaches the desktop (tests); an empty function restores it.
void SetDocumentOpener(std::function<bool(const QString&)> opener);
