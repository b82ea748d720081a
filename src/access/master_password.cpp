/*
 * Turns the master-password dialog's entries into an Outcome. It refuses at once when the settings
 * report the store as not writable. Otherwise MeasurementProtection checks the old password and
 * the two new entries against the stored value, and on Changed the new value is written back
 * through StoreMasterPW. Both refusals of the store show the same warning.
 */
#include "access/master_password.h"

#include "model/measurement_protection.h"
#include "platform/dialogs.h"
#include "settings/global_vars.h"

QString MasterPassword::NotWritableText() {
    return tr("Das Hauptpasswort kann nur mit Administratorrechten geändert werden.");
}

MasterPassword::Outcome MasterPassword::Change(TGlobalVars& settings, const QString& oldPassword,
                                               const QString& newPassword,
                                               const QString& confirmation) {
    if (!settings.MasterPWWritable()) {
        dialogs().warning(tr("Info"), NotWritableText());
        return Outcome::NotWritable;
    }
    // ChangeMasterPassword edits this local value; the settings change only when StoreMasterPW
    // below accepts it.
    QByteArray master = settings.MasterPW();
    switch (MeasurementProtection::ChangeMasterPassword(master, oldPassword, newPassword,
                                                        confirmation)) {
    case MeasurementProtection::MasterChange::WrongOldPassword:
        return Outcome::WrongOldPassword;
    case MeasurementProtection::MasterChange::Mismatch:
        return Outcome::Mismatch;
    case MeasurementProtection::MasterChange::Changed:
        break;
    }
    // The store looked writable a moment ago; should it still refuse, say so rather than
    // let the change vanish at exit.
    if (!settings.StoreMasterPW(master)) {
        dialogs().warning(tr("Info"), NotWritableText());
        return Outcome::NotWritable;
    }
    return Outcome::Changed;
}
