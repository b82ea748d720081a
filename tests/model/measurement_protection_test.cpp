/*
 * Drives MeasurementProtection's password dialogs through scripted answers, then checks the
 * prompts shown and the password state that results. Each test queues answers on
 * ScopedScriptedDialogs in the order the code under test will ask for them, calls Protect,
 * DeleteChannel or ChangeMasterPassword, and reads the recorded calls back. prompts() turns the
 * recorded calls into their texts and checks each caption along the way. Passwords are compared as
 * EncodePassword output, so only stored bytes equal to the encoding of the expected plain text
 * pass. An empty measurement Password or an empty master means that no password question is asked
 * for it.
 */
#include "model/measurement_protection.h"

#include "model/messung_info.h"
#include "model/password.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {
using Answer = Dialogs::Answer;
using Kind = ScriptedDialogs::Kind;
using Change = MeasurementProtection::MasterChange;

// Compared verbatim with the recorded dialog texts. The master prompt appears only while a master
// is set and the measurement has no password of its own; a protected measurement asks with
// kValidPrompt instead.
const QString kMasterPrompt = "Bitte Master-Passwort eingeben:";
const QString kNewPrompt = "Bitte geben Sie ein neues Passwort für die Messung ein:";
const QString kConfirmPrompt = "Bitte bestätigen Sie das neue Passwort:";
const QString kValidPrompt = "Bitte geben Sie das gültige Passwort ein:";

// Returns the texts in call order. It also fails the test if a caption is off: input dialogs must
// carry the password caption, and every other kind of call must carry the confirmation caption.
QStringList prompts(const ScriptedDialogs& d) {
    QStringList out;
    for (const auto& c : d.calls()) {
        EXPECT_EQ(c.caption, c.kind == Kind::Input ? "Passwort eingeben" : "Bestätigen");
        out << c.text;
    }
    return out;
}
} // namespace

TEST(MeasurementProtection, ProtectWithoutMasterAsksOnlyForTheNewPasswordTwice) {
    TMessungInfo m;
    ScopedScriptedDialogs d;
    // Only the new password and its confirmation are queued: with an empty master, no master
    // question comes first.
    d.text("geheim").text("geheim");
    EXPECT_TRUE(MeasurementProtection::Protect(m, QByteArray()));
    EXPECT_EQ(prompts(d), QStringList({kNewPrompt, kConfirmPrompt}));
    // Both entries must be typed into masked fields.
    EXPECT_TRUE(d.calls()[0].masked && d.calls()[1].masked);
    EXPECT_EQ(m.Password, EncodePassword("geheim"));
}

TEST(MeasurementProtection, ProtectAsksForTheMasterUntilItMatches) {
    const QByteArray master = EncodePassword("Chef");
    TMessungInfo m;
    ScopedScriptedDialogs d;
    // The first entry differs from the master only in letter case and is rejected, so the master
    // prompt comes twice before the new-password pair.
    d.text("chef").text("Chef").text("geheim").text("geheim"); // case matters
    EXPECT_TRUE(MeasurementProtection::Protect(m, master));
    EXPECT_EQ(prompts(d), QStringList({kMasterPrompt, kMasterPrompt, kNewPrompt, kConfirmPrompt}));
    EXPECT_TRUE(d.calls()[0].masked);
    EXPECT_TRUE(d.calls()[1].proposed.isEmpty()) << "the entry starts empty each time";
    EXPECT_EQ(m.Password, EncodePassword("geheim"));

    // Cancel at any question leaves the measurement as it was.
    TMessungInfo n;
    d.clear();
    // These are three cancellation points, each making Protect return false: a retry after a wrong
    // master, the new-password prompt after a correct master, and the confirmation.
    d.text("falsch").cancelInput();
    EXPECT_FALSE(MeasurementProtection::Protect(n, master));
    d.text("Chef").cancelInput();
    EXPECT_FALSE(MeasurementProtection::Protect(n, master));
    d.text("Chef").text("geheim").cancelInput();
    EXPECT_FALSE(MeasurementProtection::Protect(n, master));
    // None of the three cancelled runs gave n a password.
    EXPECT_TRUE(n.Password.isEmpty());
}

TEST(MeasurementProtection, ProtectedMeasurementWantsItsOwnPasswordFirstNotTheMaster) {
    const QByteArray master = EncodePassword("Chef");
    TMessungInfo m;
    m.Password = EncodePassword("alt");
    ScopedScriptedDialogs d;
    // The master is offered first and rejected: a measurement that already has a password accepts
    // only that password, so the valid prompt repeats until "alt" is typed.
    d.text("Chef").text("alt").text("neu").text("neu");
    EXPECT_TRUE(MeasurementProtection::Protect(m, master));
    EXPECT_EQ(prompts(d), QStringList({kValidPrompt, kValidPrompt, kNewPrompt, kConfirmPrompt}));
    EXPECT_EQ(m.Password, EncodePassword("neu"));

    // Cancelling keeps the old password; an empty one, typed twice, unprotects.
    d.clear();
    // Cancelling the very first question ends Protect with no change.
    d.cancelInput();
    EXPECT_FALSE(MeasurementProtection::Protect(m, master));
    EXPECT_EQ(m.Password, EncodePassword("neu"));
    // An empty new password, confirmed empty, is accepted and clears Password, so the measurement
    // is unprotected again.
    d.text("neu").text("").text("");
    EXPECT_TRUE(MeasurementProtection::Protect(m, master));
    EXPECT_TRUE(m.Password.isEmpty());
}

TEST(MeasurementProtection, ANewPasswordIsTakenOnlyWhenTypedTheSameTwice) {
    struct Case {
        const char* what;
        QStringList entries; // to the new-password and confirmation prompts; "" ends in cancel
        bool cancelled;
        QString password; // the measurement's afterwards
        int warnings;
    };
    // After a mismatch, one warning is shown and the new-password and confirmation prompts start
    // over. That is why the second case needs four entries, and why a cancel after a mismatch
    // falls on the repeated new-password prompt.
    const Case cases[] = {
        {"the same twice", {"neu", "neu"}, false, "neu", 0},
        {"differs, then the same", {"neu", "Neu", "neu2", "neu2"}, false, "neu2", 1},
        {"differs, then cancelled", {"neu", "nue"}, true, "alt", 1},
        {"cancelled at the confirmation", {"neu"}, true, "alt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMessungInfo m;
        m.Password = EncodePassword("alt");
        ScopedScriptedDialogs d;
        // This answers the measurement's own password question; Protect is called with an empty
        // master, so no master question precedes it.
        d.text("alt");
        for (const QString& entry : c.entries)
            d.text(entry);
        // The cancel is queued after the listed entries, so it meets whichever prompt comes next.
        if (c.cancelled) d.cancelInput();
        EXPECT_EQ(MeasurementProtection::Protect(m, QByteArray()), !c.cancelled);
        EXPECT_EQ(m.Password, EncodePassword(c.password));
        int warnings = 0;
        // Every message must be the mismatch warning; counting the messages checks that exactly
        // one appears per mismatch.
        for (const auto& call : d.messages()) {
            EXPECT_EQ(call.text, "Die beiden eingegebenen Passwörter stimmen nicht überein!");
            ++warnings;
        }
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST(MeasurementProtection, TypedFieldsGoWithTheFirstQuestion) {
    using Fields = MeasurementProtection::TypedFields;
    // The title, user and description passed along with the first question.
    const Fields typed{"Ofen", "Anna", "Lauf 3"};
    ScopedScriptedDialogs d;
    TMessungInfo m;
    m.Password = EncodePassword("alt");
    // Cancelling the measurement's password question must leave these fields untouched.
    d.cancelInput();
    EXPECT_FALSE(MeasurementProtection::Protect(m, QByteArray(), typed));
    EXPECT_TRUE(m.Title.isEmpty()) << "not taken without the password";
    // Once the password is accepted, the fields are taken even though the new-password step is
    // then cancelled and Protect returns false.
    d.text("alt").cancelInput();
    EXPECT_FALSE(MeasurementProtection::Protect(m, QByteArray(), typed));
    EXPECT_EQ(QStringList({m.Title, m.User, m.Description}),
              QStringList({"Ofen", "Anna", "Lauf 3"}))
        << "taken once the password was given";
    EXPECT_EQ(m.Password, EncodePassword("alt"));
}

TEST(MeasurementProtection, DeletingAChannel) {
    // This builds three channels and one row: the time, three values and a trailing flag cell.
    // Deleting channel 1 therefore removes the middle value.
    auto measurement = [](TMessungInfo& m) {
        m.SetChannelCount(3);
        m.GetChannel(1)->Name = "Mitte";
        ASSERT_TRUE(m.AddRow({0, 10, 20, 30, 1}));
    };
    ScopedScriptedDialogs d;
    {
        TMessungInfo m;
        measurement(m);
        // Answering No keeps all channels. The question must be the only call, with Yes/No
        // buttons, No as the default and a question icon.
        d.answer(Answer::No);
        EXPECT_FALSE(MeasurementProtection::DeleteChannel(m, 1));
        ASSERT_EQ(d.calls().size(), 1u);
        EXPECT_EQ(d.last().text, "Wollen Sie die markierte Messreihe wirklich löschen?");
        EXPECT_EQ(d.last().buttons, Dialogs::Buttons::YesNo);
        EXPECT_EQ(d.last().defaultAnswer, Answer::No);
        EXPECT_EQ(d.last().icon, Dialogs::Icon::Question);
        EXPECT_EQ(m.ChannelCount(), 3);

        d.answer(Answer::Yes);
        EXPECT_TRUE(MeasurementProtection::DeleteChannel(m, 1));
        EXPECT_EQ(d.calls().size(), 2u) << "an unprotected measurement asks no password";
        EXPECT_EQ(m.ChannelCount(), 2);
        EXPECT_EQ(m.GetRow(0), TDataRow({0, 10, 30, 1}));

        d.clear();
        // After the deletion only channels 0 and 1 remain. Index 2 is out of range, so the call
        // returns false before asking anything.
        EXPECT_FALSE(MeasurementProtection::DeleteChannel(m, 2));
        EXPECT_TRUE(d.calls().empty()) << "no such channel, no questions";
    }
    {
        TMessungInfo m;
        measurement(m);
        m.Password = EncodePassword("Geheim");
        d.clear();
        // After the confirmation, a wrong-case password is typed, then the right one. The second
        // valid prompt comes up prefilled with the rejected entry.
        d.answer(Answer::Yes).text("geheim").text("Geheim");
        EXPECT_TRUE(MeasurementProtection::DeleteChannel(m, 0));
        EXPECT_EQ(prompts(d), QStringList({"Wollen Sie die markierte Messreihe wirklich löschen?",
                                           kValidPrompt, kValidPrompt}));
        EXPECT_EQ(d.calls()[2].proposed, "geheim") << "the field keeps the last entry";
        EXPECT_EQ(m.ChannelCount(), 2);

        d.clear();
        // Confirming and then cancelling the password keeps both remaining channels.
        d.answer(Answer::Yes).cancelInput();
        EXPECT_FALSE(MeasurementProtection::DeleteChannel(m, 0));
        EXPECT_EQ(m.ChannelCount(), 2);
    }
}

TEST(MeasurementProtection, ChangingTheMasterPassword) {
    QByteArray master;
    ScopedScriptedDialogs d;
    // Joins caption and text so that one comparison checks both; returns an empty string while no
    // message has been shown.
    auto lastMessage = [&] {
        const auto m = d.messages();
        return m.empty() ? QString() : m.back().caption + ": " + m.back().text;
    };

    // No master yet: an empty old password is right.
    EXPECT_EQ(MeasurementProtection::ChangeMasterPassword(master, "", "Chef", "Chef"),
              Change::Changed);
    EXPECT_EQ(lastMessage(), "Info: Das Hauptkennwort wurde erfolgreich geändert!");
    EXPECT_EQ(d.messages().back().icon, Dialogs::Icon::Information);
    EXPECT_EQ(master, EncodePassword("Chef"));

    // Now that a master is set, an empty old password no longer matches, and the master stays
    // unchanged.
    EXPECT_EQ(MeasurementProtection::ChangeMasterPassword(master, "", "x", "x"),
              Change::WrongOldPassword);
    EXPECT_EQ(lastMessage(), "Info: Das alte Hauptkennwort ist nicht korrekt!");
    EXPECT_EQ(d.messages().back().icon, Dialogs::Icon::Warning);

    // The new password and its confirmation differ only in letter case, which counts as a mismatch
    // and leaves the master as it was.
    EXPECT_EQ(MeasurementProtection::ChangeMasterPassword(master, "Chef", "Neu", "neu"),
              Change::Mismatch);
    EXPECT_EQ(lastMessage(),
              "Info: Die beiden eingegebenen neuen Passwörter stimmen nicht überein!");
    EXPECT_EQ(d.messages().back().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(master, EncodePassword("Chef"));

    // Both new fields empty: no master password any more, so protecting asks only for
    // the new measurement password.
    EXPECT_EQ(MeasurementProtection::ChangeMasterPassword(master, "Chef", "", ""), Change::Changed);
    // Both new fields empty clear the master completely.
    EXPECT_TRUE(master.isEmpty());
    TMessungInfo m;
    d.clear();
    d.text("pw").text("pw");
    EXPECT_TRUE(MeasurementProtection::Protect(m, master));
    EXPECT_EQ(prompts(d), QStringList({kNewPrompt, kConfirmPrompt}));
}
