/*
 * Password questions for measurements and the master password, all asked through dialogs(). Each
 * check encodes the typed text with EncodePassword and compares it to stored encoded bytes, so
 * plain passwords are never kept. Protect first unlocks, then takes over typed fields, then sets a
 * new password; DeleteChannel unlocks only when the measurement has a password;
 * ChangeMasterPassword works on the three texts it is given.
 */
#include "model/measurement_protection.h"

#include "model/messung_info.h"
#include "model/password.h"
#include "platform/dialogs.h"

bool MeasurementProtection::Protect(TMessungInfo& measurement, const QByteArray& masterPassword,
                                    const std::optional<TypedFields>& typed) {
    // A wrong entry asks again without a message; only Cancel ends the loop, with false.
    const auto askUntil = [](const QString& prompt, const QByteArray& code) {
        for (;;) {
            const auto entry =
                dialogs().inputText(tr("Passwort eingeben"), prompt, QString(), true);
            if (!entry) return false;
            if (EncodePassword(*entry) == code) return true;
        }
    };
    // The measurement's own password wins: the master password is asked only when the measurement
    // has none, and with neither set nothing is asked.
    if (!measurement.Password.isEmpty()) {
        if (!askUntil(tr("Bitte geben Sie das gültige Passwort ein:"), measurement.Password))
            return false;
    } else if (!masterPassword.isEmpty()) {
        if (!askUntil(tr("Bitte Master-Passwort eingeben:"), masterPassword)) return false;
    }
    // The fields change before the new password is asked, so a later Cancel still leaves them
    // taken over.
    if (typed) {
        measurement.Title = typed->title;
        measurement.User = typed->user;
        measurement.Description = typed->description;
    }
    // Typed twice, since a mistyped password nobody saw would lock the measurement for good.
    for (;;) {
        const auto password = dialogs().inputText(
            tr("Passwort eingeben"), tr("Bitte geben Sie ein neues Passwort für die Messung ein:"),
            QString(), true);
        if (!password) return false;
        const auto confirmation =
            dialogs().inputText(tr("Passwort eingeben"),
                                tr("Bitte bestätigen Sie das neue Passwort:"), QString(), true);
        if (!confirmation) return false;
        // The plain texts are compared before encoding; on a mismatch the warning shows and both
        // are asked again.
        if (*password == *confirmation) {
            measurement.Password = EncodePassword(*password);
            return true;
        }
        dialogs().warning(tr("Info"),
                          tr("Die beiden eingegebenen Passwörter stimmen nicht überein!"));
    }
}

bool MeasurementProtection::DeleteChannel(TMessungInfo& measurement, int channel) {
    // The index is checked first, so a bad channel shows no dialog at all.
    if (channel < 0 || channel >= measurement.ChannelCount()) return false;
    if (!dialogs().confirm(tr("Wollen Sie die markierte Messreihe wirklich löschen?"),
                           Dialogs::Answer::No))
        return false;
    if (!measurement.Password.isEmpty()) {
        // Unlike Protect, a wrong entry stays in the field for the next attempt.
        QString last; // the field keeps the previous entry between attempts
        for (;;) {
            const auto entry =
                dialogs().inputText(tr("Passwort eingeben"),
                                    tr("Bitte geben Sie das gültige Passwort ein:"), last, true);
            if (!entry) return false;
            if (EncodePassword(*entry) == measurement.Password) break;
            last = *entry;
        }
    }
    measurement.DeleteChannel(channel);
    return true;
}

MeasurementProtection::MasterChange
MeasurementProtection::ChangeMasterPassword(QByteArray& masterPassword, const QString& oldPassword,
                                            const QString& newPassword,
                                            const QString& confirmation) {
    if (EncodePassword(oldPassword) != masterPassword) {
        dialogs().warning(tr("Info"), tr("Das alte Hauptkennwort ist nicht korrekt!"));
        return MasterChange::WrongOldPassword;
    }
    if (newPassword != confirmation) {
        dialogs().warning(tr("Info"),
                          tr("Die beiden eingegebenen neuen Passwörter stimmen nicht überein!"));
        return MasterChange::Mismatch;
    }
    // Reached only after both checks pass, so `masterPassword` is left untouched on either
    // failure.
    masterPassword = EncodePassword(newPassword);
    dialogs().info(tr("Das Hauptkennwort wurde erfolgreich geändert!"));
    return MasterChange::Changed;
}
