// The measurement settings dialog and the master password dialog, offscreen.

#include "access/master_password.h"
#include "dialogs/change_master_pw_form.h"
#include "dialogs/config_form.h"
#include "model/password.h"
#include "platform/settings_backend.h"
#include "settings/global_vars.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using Answer = Dialogs::Answer;
using Scope = SettingsBackend::Scope;

// Built anew for each test. Settings live in an in-memory store, and store is declared before
// settings, so it exists when TGlobalVars is built on it. The German locale gives the decimal
// comma seen in "0,25".
class SettingsDialogs : public ::testing::Test {
protected:
    SettingsDialogs() : german(germanLocale()) {}
    TemporaryProgramFolder folder;
    LocaleScope german;
    ScopedScriptedDialogs dialogs;
    MemorySettingsBackend store;
    TGlobalVars settings{store};
};

// Returns null when no line edit has that name.
QLineEdit* editOf(QWidget& w, const char* name) {
    return w.findChild<QLineEdit*>(name);
}
} // namespace

TEST_F(SettingsDialogs, ContinuousMeasurementOpensWithADisabledZero) {
    // The interval is set in milliseconds and shown in seconds, so 250 ms opens as "0,25". A
    // duration of 0 opens as continuous measurement with the duration field disabled. OK starts
    // disabled because nothing has been changed yet.
    settings.SetMeasInterval(250);
    settings.SetMeasDuration(0);
    TConfigForm form(settings);
    EXPECT_EQ(editOf(form, "edtInterval")->text(), "0,25");
    EXPECT_EQ(editOf(form, "edtDuration")->text(), "0");
    EXPECT_FALSE(editOf(form, "edtDuration")->isEnabled());
    EXPECT_TRUE(form.findChild<QCheckBox*>("chkEnduring")->isChecked());
    EXPECT_FALSE(form.findChild<QPushButton*>("btnOK")->isEnabled());
}

TEST_F(SettingsDialogs, IntervalAndDurationAreStoredInMilliseconds) {
    settings.SetMeasDuration(0);
    TConfigForm form(settings);
    QLineEdit* interval = editOf(form, "edtInterval");
    // Selecting everything first makes the typed text replace the old value instead of being added
    // to it.
    interval->selectAll();
    QTest::keyClicks(interval, "0,25");
    // A duration of 0 opened the form as continuous. This click turns that off and enables the
    // duration field.
    QTest::mouseClick(form.findChild<QCheckBox*>("chkEnduring"), Qt::LeftButton);
    EXPECT_TRUE(editOf(form, "edtDuration")->isEnabled());
    editOf(form, "edtDuration")->selectAll();
    QTest::keyClicks(editOf(form, "edtDuration"), "90");
    QTest::keyClick(editOf(form, "edtDuration"), Qt::Key_Return); // Enter applies
    // 90 s is stored as 90000 ms and 0,25 s as 250 ms, and after the apply nothing is pending.
    EXPECT_EQ(settings.MeasInterval(), 250);
    EXPECT_EQ(settings.MeasDuration(), 90000);
    EXPECT_FALSE(form.HasChanges());
    // Truncated, but not by the binary representation of the decimal.
    EXPECT_EQ(std::get<MeasurementSettingsValues>(
                  MeasurementSettings::Read({"0,57", "1,001", false, true})),
              (MeasurementSettingsValues{570, 1001}));
}

TEST_F(SettingsDialogs, TheAlarmBeepIsAppliedAndKeptInTheStore) {
    {
        // The form is scoped so it is destroyed before Save and before a second TGlobalVars reads
        // the same store.
        TConfigForm form(settings);
        auto* beep = form.findChild<QCheckBox*>("chkAlarmBeep");
        ASSERT_TRUE(beep);
        EXPECT_FALSE(beep->isChecked()) << "off unless the user switches it on";
        QTest::mouseClick(beep, Qt::LeftButton);
        EXPECT_FALSE(settings.AlarmBeep()) << "only an apply changes the settings";
        QTest::mouseClick(form.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        EXPECT_TRUE(settings.AlarmBeep());
    }
    // Save writes to store, and `again` reads it anew. The beep therefore outlives the first
    // TGlobalVars, and the new form opens with the box checked.
    settings.Save();
    TGlobalVars again(store);
    EXPECT_TRUE(again.AlarmBeep());
    TConfigForm form(again);
    EXPECT_TRUE(form.findChild<QCheckBox*>("chkAlarmBeep")->isChecked());
}

TEST_F(SettingsDialogs, NumbersOutsideTheirRangeAreRefusedWithTheRange) {
    settings.SetMeasInterval(500);
    settings.SetMeasDuration(60000);
    // Shared message endings. Cases point at these exact pointers, so the loop can tell which
    // field's text was refused.
    const char* interval = "\" ist hier keine gültige Zahl. Erlaubt sind Zahlen von 0,1 s bis "
                           "600 s.";
    const char* duration = "\" ist hier keine gültige Zahl. Erlaubt sind Zahlen von 0,1 s bis "
                           "2000000 s.";
    struct Case {
        const char* interval;
        const char* duration;
        bool enduring;
        const char* message; // after the refused text
    } cases[] = {
        {"0.5", "60", false, interval},
        {"1e3", "60", false, interval},
        {"0", "60", false, interval},
        {"600,5", "60", false, interval},
        {"1", "0", false, duration},
        {"1", "-5", false, duration},
        {"1", "2000001", false, duration},
        // The duration is checked too, even while continuous measurement leaves it unused.
        {"1", "1.5", true, "\" ist hier keine gültige Zahl. Erlaubt sind Zahlen von 0 s bis "},
    };
    for (const Case& c : cases) {
        TConfigForm form(settings);
        form.show();
        // The box is clicked only when its state differs from the case's.
        if (c.enduring != form.findChild<QCheckBox*>("chkEnduring")->isChecked())
            QTest::mouseClick(form.findChild<QCheckBox*>("chkEnduring"), Qt::LeftButton);
        editOf(form, "edtInterval")->setText(c.interval);
        editOf(form, "edtDuration")->setText(c.duration);
        EXPECT_FALSE(form.Apply()) << c.interval << " " << c.duration;
        // Compares pointers: only cases using `interval` refused the interval. Every other case
        // refused the duration, including the continuous one with its own ending.
        const char* refused = c.message == interval ? c.interval : c.duration;
        EXPECT_TRUE(
            dialogs.last().text.startsWith(QStringLiteral("\"%1%2").arg(refused, c.message)))
            << dialogs.last().text.toStdString();
        EXPECT_EQ(dialogs.last().caption, "Fehler");
        // A refused apply leaves the stored 500 ms and 60000 ms untouched.
        EXPECT_EQ(settings.MeasInterval(), 500);
        EXPECT_EQ(settings.MeasDuration(), 60000);
    }
    // A timed measurement of 0 s is no continuous one: the message points to the box.
    EXPECT_TRUE(
        std::get<MeasurementSettings::Refusal>(MeasurementSettings::Read({"1", "0", false, true}))
            .message.contains("\"Dauermessung\""));
    // With continuous on, a duration of 0 is let in and stored as 0. 0,1 s is the lowest interval,
    // stored as 100 ms.
    EXPECT_EQ(
        std::get<MeasurementSettingsValues>(MeasurementSettings::Read({"0,1", "0", true, true})),
        (MeasurementSettingsValues{100, 0}));
}

TEST_F(SettingsDialogs, ClosingWithChangesAsksAndCancelKeepsTheEdit) {
    settings.SetMeasInterval(500);
    TConfigForm form(settings);
    form.show();
    // Typing appends at the cursor, so "0,5" becomes "0,50". The key press alone makes the form
    // count as changed, though the value is the same.
    QTest::keyClicks(editOf(form, "edtInterval"), "0");
    const QString edited = editOf(form, "edtInterval")->text();
    dialogs.answer(Answer::Cancel);
    // reject() is the closing path. Cancel keeps the dialog open with the edit intact.
    form.reject();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(editOf(form, "edtInterval")->text(), edited);
    EXPECT_EQ(dialogs.last().caption, "Speichern");
    EXPECT_EQ(dialogs.last().text, "Änderungen speichern?");
    EXPECT_EQ(dialogs.last().buttons, Dialogs::Buttons::YesNoCancel);

    dialogs.answer(Answer::No);
    // No closes without saving, so the stored interval stays at 500.
    form.reject();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(settings.MeasInterval(), 500);

    TConfigForm again(settings);
    again.show();
    editOf(again, "edtInterval")->setText("2");
    // setText does not emit textEdited, which Qt sends only for user edits, so it is emitted by
    // hand to mark the form changed. Yes then saves 2 s as 2000 ms before closing.
    emit editOf(again, "edtInterval")->textEdited("2");
    dialogs.answer(Answer::Yes);
    again.reject();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(settings.MeasInterval(), 2000);
    // Without changes it closes without asking.
    const auto asked = dialogs.calls().size();
    TConfigForm third(settings);
    third.show();
    third.reject();
    EXPECT_EQ(dialogs.calls().size(), asked);
}

TEST_F(SettingsDialogs, TheSerialModelHasAFixedInterval) {
    // Of the three types, only type 2 disables the interval field.
    for (quint8 type : {0, 1, 2}) {
        settings.SetZoltType(type);
        TConfigForm form(settings);
        EXPECT_EQ(editOf(form, "edtInterval")->isEnabled(), type != 2) << int(type);
    }
}

TEST_F(SettingsDialogs, MasterPasswordIsSetChangedAndRemoved) {
    dialogs.requireOkAnswers(false);
    using Outcome = MasterPassword::Outcome;
    // Steps run in order on the same settings, each starting from the password the previous one
    // left. The master password is first none, then "Geheim", then "Neu", then removed.
    const struct {
        const char* old;
        const char* fresh;
        const char* confirmation;
        Outcome outcome;
        const char* masterAfter; // clear text of the master password afterwards
        const char* message;
    } steps[] = {
        {"", "Geheim", "Geheim", Outcome::Changed, "Geheim",
         "Das Hauptkennwort wurde erfolgreich geändert!"},
        {"geheim", "Neu", "Neu", Outcome::WrongOldPassword, "Geheim",
         "Das alte Hauptkennwort ist nicht korrekt!"},
        {"Geheim", "Neu", "neu", Outcome::Mismatch, "Geheim",
         "Die beiden eingegebenen neuen Passwörter stimmen nicht überein!"},
        {"Geheim", "Neu", "Neu", Outcome::Changed, "Neu",
         "Das Hauptkennwort wurde erfolgreich geändert!"},
        {"Neu", "", "", Outcome::Changed, "", "Das Hauptkennwort wurde erfolgreich geändert!"},
    };
    // The old password is compared case by case, so "geheim" does not match "Geheim". The
    // confirmation is compared the same way, so "neu" fails against "Neu". An empty new password
    // and confirmation remove the master password.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.fresh);
        EXPECT_EQ(MasterPassword::Change(settings, QString::fromUtf8(s.old),
                                         QString::fromUtf8(s.fresh),
                                         QString::fromUtf8(s.confirmation)),
                  s.outcome);
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(s.message));
        // An empty clear text means no master password. It is expected as an empty array, not as
        // the encoding of "".
        const QByteArray expected = *s.masterAfter ? EncodePassword(s.masterAfter) : QByteArray();
        EXPECT_EQ(settings.MasterPW(), expected);
        // Written at once, not only when the program ends.
        if (s.outcome == Outcome::Changed) {
            // Read from the store's System scope as a string and compared, after toLatin1, with
            // the encoded bytes.
            EXPECT_EQ(store.get(Scope::System, "MasterPW").toString().toLatin1(), expected);
        }
    }
}

TEST_F(SettingsDialogs, AStoreOnlyAnAdministratorMayWriteChangesNothing) {
    settings.SetMasterPW(EncodePassword("Alt"));
    // With the System scope read-only, the change cannot be written. The form stays open, the old
    // password is kept, and one warning names administrator rights.
    store.setReadOnly(Scope::System, true);
    TChangeMasterPWForm form(settings);
    form.show();
    editOf(form, "edtPWOld")->setText("Alt");
    editOf(form, "edtPWNew")->setText("Neu");
    editOf(form, "edtPWNew2")->setText("Neu");
    form.Accept();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(settings.MasterPW(), EncodePassword("Alt"));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.last().text,
              "Das Hauptpasswort kann nur mit Administratorrechten geändert werden.");
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);

    // Once the scope is writable, the same entries are accepted, the form closes and "Neu" is
    // stored.
    store.setReadOnly(Scope::System, false);
    form.Accept();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(settings.MasterPW(), EncodePassword("Neu"));
}

TEST_F(SettingsDialogs, MasterPasswordFieldsAreMaskedWithHashes) {
    TChangeMasterPWForm form(settings);
    for (const char* name : {"edtPWOld", "edtPWNew", "edtPWNew2"}) {
        QLineEdit* e = editOf(form, name);
        EXPECT_EQ(e->echoMode(), QLineEdit::Password) << name;
        // The mask character comes from the style hint of the field's own style, so '#' must be
        // what that style reports.
        EXPECT_EQ(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e), '#');
    }
    EXPECT_EQ(form.size(), QSize(300, 280));
}
