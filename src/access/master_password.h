#pragma once

#include <QCoreApplication>
#include <QString>

class TGlobalVars;

// Setting, changing or removing the master password, as the dialog and zoltctl do it.
class MasterPassword {
    Q_DECLARE_TR_FUNCTIONS(MasterPassword)

public:
    enum class Outcome { Changed, WrongOldPassword, Mismatch, NotWritable };

    // The dialog's OK: refuses at once when the machine-wide store cannot be written
    // (nothing would outlast the program), then checks the old password and the two new
    // entries and stores the new one at once. Every outcome has shown its message; the
    // dialog closes on Changed only. An empty new password removes the master password.
    static Outcome Change(TGlobalVars& settings, const QString& oldPassword,
                          const QString& newPassword, const QString& confirmation);

    // "Das Hauptpasswort kann nur mit Administratorrechten geändert werden."
    static QString NotWritableText();
};
