#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <optional>

class TMessungInfo;

// Password protection of measurements and the master password. Every question goes
// through dialogs(); passwords are only ever compared encoded. The master password is
// handed in encoded, as the settings keep it ("" when none is set).
class MeasurementProtection {
    Q_DECLARE_TR_FUNCTIONS(MeasurementProtection)

public:
    // Title, user and description as typed on the page, not yet in the measurement.
    struct TypedFields {
        QString title, user, description;
    };
    // "Messung schützen", one question per step: a protected measurement first wants its
    // current password, an unprotected one the master password (when one is set). Then the
    // typed fields are taken over without asking again, and the new password is typed twice
    // (asked again when the two differ). An empty new password removes the protection. True
    // when the measurement now carries the new password; false when a prompt was cancelled
    // (the fields are taken over once the first step passed).
    static bool Protect(TMessungInfo& measurement, const QByteArray& masterPassword,
                        const std::optional<TypedFields>& typed = std::nullopt);

    // "Messreihe löschen": confirms, then asks for the measurement's password when it has
    // one, then deletes the channel. True when it was deleted; the caller rebuilds its
    // views then. An index outside the channels asks nothing and deletes nothing.
    static bool DeleteChannel(TMessungInfo& measurement, int channel);

    enum class MasterChange { Changed, WrongOldPassword, Mismatch };
    // The OK button of the master password dialog, with the texts of its three fields.
    // Shows the outcome; the dialog closes only on Changed, with `masterPassword` then
    // holding the new encoded password for the caller to store. An empty new password
    // removes the master password.
    static MasterChange ChangeMasterPassword(QByteArray& masterPassword, const QString& oldPassword,
                                             const QString& newPassword,
                                             const QString& confirmation);
};
