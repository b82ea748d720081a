#pragma once

#include <QString>

class QObject;

// `message`, or "Ungültige Fließkommazahl eingegeben!" without one; then focuses and selects
// the edit, if given.
void ShowInvalidNumber(QObject* edit = nullptr, const QString& message = {});
// Asks whether to discard changes; true when the user answered No (keep the window).
bool ConfirmDiscardChanges();
