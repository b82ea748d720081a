#pragma once

class QObject;

// "Ungültige Fließkommazahl eingegeben!"; then focuses and selects the edit, if given.
void ShowInvalidNumber(QObject* edit = nullptr);
// Asks whether to discard changes; true when the user answered No (keep the window).
bool ConfirmDiscardChanges();
