/*
 * Tests TEditWnd, a text editor dialog whose modal run is replaced by a runner function: saving
 * the edited lines, choosing the file, texts in each language, Esc, characters outside
 * Windows-1252, and the user list of a measurement page. ScopedScriptedDialogs answers message
 * boxes and file dialogs in the order they are queued and records every call. allAnswered() then
 * shows that no queued answer was left unused. TemporaryProgramFolder keeps every file in a fresh
 * temporary folder. typing() builds the runner for one run, and Events counts OnCommit and
 * OnCancel calls.
 */
#include "model/messung_info.h"
#include "platform/program_folder.h"
#include "platform/settings_backend.h"
#include "platform/win1252.h"
#include "settings/global_vars.h"
#include "support/page_host.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"
#include "views/edit_wnd.h"
#include "views/messung_frame.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using Answer = Dialogs::Answer;

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as "<missing>". The cases compare against this text to
    // say that no file was written.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // On failure, ASSERT_TRUE returns only from this helper, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The window "shown": the memo gets `typed`, then OK or Cancel.
TEditWnd::Runner typing(const QString& typed, bool ok, QString* shownText = nullptr,
                        QString* okCaption = nullptr) {
    // The lambda captures by value, so the optional pointers must outlive the Execute call. It
    // records what the memo and the OK button showed, replaces the text, and returns the dialog
    // code that Execute acts on.
    return [=](TEditWndForm& form) {
        if (shownText) *shownText = form.Memo->toPlainText();
        if (okCaption) *okCaption = form.OKButton->text();
        form.Memo->setPlainText(typed);
        return ok ? QDialog::Accepted : QDialog::Rejected;
    };
}

struct Events {
    int commits = 0, cancels = 0;
    void attach(TEditWnd& w) {
        w.OnCommit = [this](TEditWnd&) { ++commits; };
        w.OnCancel = [this](TEditWnd&) { ++cancels; };
    }
};
} // namespace

TEST(EditWnd, SavingTheEditedText) {
    TemporaryProgramFolder folder;
    ScopedScriptedDialogs dialogs;
    const QString existing = folder.path("User.txt");
    const QString chosen = folder.path("neu"); // gets ".txt"
    // Each case sets the switches for one run and expects the file contents, the result, and the
    // Lines and events that follow from it.
    struct Case {
        const char* name;
        bool autoSave;
        bool fileSet;
        bool ok;
        bool dialogCancelled; // the save dialog, when it is asked
        bool veto;            // OnSaveFile clears CanSave
        const char* fileAfter;
        const char* chosenAfter;
        bool result;
    } cases[] = {
        {"existing file, OK writes it", true, true, true, false, false, "Ärger\nB\n", "<missing>",
         true},
        {"existing file, Cancel writes nothing", true, true, false, false, false, "alt\n",
         "<missing>", false},
        {"no file: the save dialog names one", true, false, true, false, false, "alt\n",
         "Ärger\nB\n", true},
        {"no file, save dialog cancelled", true, false, true, true, false, "alt\n", "<missing>",
         true},
        {"a veto keeps the file", true, true, true, false, true, "alt\n", "<missing>", true},
        {"without AutoSaveFile only Lines change", false, true, true, false, false, "alt\n",
         "<missing>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restores "alt\n" and deletes the chosen file first, so no case sees what an
        // earlier one wrote.
        writeFile(existing, "alt\n");
        QFile::remove(chosen + ".txt");
        TEditWnd w;
        Events events;
        events.attach(w);
        // "vorher" is what the memo shows when no file is set, and what Lines keeps after Cancel.
        w.Lines = QStringList{"vorher"};
        if (c.fileSet) w.SetLoadFromFile(existing);
        w.AutoSaveFile = c.autoSave;
        QString saveTarget;
        if (c.veto)
            w.OnSaveFile = [&](TEditWnd&, const QString& target, bool& canSave) {
                saveTarget = target;
                canSave = false;
            };
        // The save dialog is scripted only when it will be asked: AutoSaveFile on, no file set,
        // and OK pressed. A queued answer that was never used would fail allAnswered().
        if (c.autoSave && !c.fileSet && c.ok) {
            if (c.dialogCancelled)
                dialogs.cancelFile();
            else
                dialogs.file(chosen);
        }
        QString shown;
        w.SetRunner(typing(QStringLiteral("Ärger\nB"), c.ok, &shown));
        EXPECT_EQ(w.Execute(), c.result);
        EXPECT_EQ(shown, c.fileSet ? "alt" : "vorher");
        // The typed "Ärger\nB" is written with a final newline and in Windows-1252, so "Ä" becomes
        // a single byte.
        EXPECT_EQ(readFile(existing), toWin1252(QString::fromUtf8(c.fileAfter)));
        EXPECT_EQ(readFile(chosen + ".txt"), c.chosenAfter[0] == '<'
                                                 ? QByteArray(c.chosenAfter)
                                                 : toWin1252(QString::fromUtf8(c.chosenAfter)));
        // Lines take the typed text on every OK, even when the save was vetoed, the save dialog
        // was cancelled or AutoSaveFile is off. Execute still returns true in these cases.
        EXPECT_EQ(w.Lines, c.ok ? QStringList({"Ärger", "B"}) : QStringList({"vorher"}));
        EXPECT_EQ(events.commits, c.ok ? 1 : 0);
        EXPECT_EQ(events.cancels, c.ok ? 0 : 1);
        if (c.veto) {
            EXPECT_EQ(saveTarget, existing);
        }
        EXPECT_TRUE(dialogs.allAnswered());
    }
}

TEST(EditWnd, ChoosingTheFile) {
    TemporaryProgramFolder folder;
    ScopedScriptedDialogs dialogs;
    const QString missing = folder.path("fehlt.txt");
    TEditWnd w;
    w.AutoSaveFile = true;
    w.SetLoadFromFile(QString());
    // Choosing no file also switches AutoSaveFile off.
    EXPECT_FALSE(w.AutoSaveFile);

    // A missing file is asked about, in the window's language; No keeps the old choice.
    struct Case {
        TEditWnd::TLanguage language;
        Answer answer;
        const char* caption;
        bool taken;
    } cases[] = {
        {TEditWnd::dlGerman, Answer::No, "Datei nicht gefunden", false},
        {TEditWnd::dlEnglish, Answer::Yes, "File not found", true},
    };
    for (const Case& c : cases) {
        // Clearing the choice first means the missing file is a new choice each time, and No
        // leaves the choice empty.
        w.SetLoadFromFile(QString());
        w.Language = c.language;
        dialogs.answer(c.answer);
        w.SetLoadFromFile(missing);
        EXPECT_EQ(w.LoadFromFile(), c.taken ? missing : QString());
        EXPECT_EQ(dialogs.last().caption, c.caption);
        EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);
        EXPECT_TRUE(dialogs.last().text.contains(missing));
    }
    // Of the two questions, the first was German. This checks its full wording with the path
    // filled in.
    EXPECT_EQ(dialogs.calls()[0].text,
              QStringLiteral("TEditWnd: Die gewählte Datei [%1] existiert nicht! Trotzdem "
                             "fortfahren?")
                  .arg(missing));
    w.SetLoadFromFile(QString());
    w.Language = TEditWnd::dlNone;
    // With dlNone no question is asked and the missing file is refused, so the count of calls
    // stays at the two from the loop.
    w.SetLoadFromFile(missing); // neither asked nor taken
    EXPECT_EQ(w.LoadFromFile(), QString());
    EXPECT_EQ(dialogs.calls().size(), 2u);

    // A chosen missing file opens empty and is created on saving.
    w.Language = TEditWnd::dlGerman;
    dialogs.answer(Answer::Yes);
    w.SetLoadFromFile(missing);
    w.AutoSaveFile = true;
    QString shown, okCaption;
    w.SetRunner(typing("Meier", true, &shown, &okCaption));
    EXPECT_TRUE(w.Execute());
    EXPECT_EQ(shown, "");
    // The OK button reads "&Speichern" because AutoSaveFile is on and the language is German. The
    // missing file is then created holding "Meier\n".
    EXPECT_EQ(okCaption, "&Speichern");
    EXPECT_EQ(readFile(missing), "Meier\n");
}

TEST(EditWnd, WindowTextsAndEscape) {
    struct Case {
        TEditWnd::TLanguage language;
        bool autoSave;
        const char *ok, *cancel, *wrap;
    } cases[] = {
        {TEditWnd::dlGerman, true, "&Speichern", "&Abbrechen", "&Zeilen umbrechen"},
        {TEditWnd::dlGerman, false, "&OK", "&Abbrechen", "&Zeilen umbrechen"},
        {TEditWnd::dlEnglish, true, "&Save", "&Cancel", "&Wordwrap"},
        {TEditWnd::dlNone, false, "", "", "Wordwrap"},
    };
    for (const Case& c : cases) {
        TEditWnd w;
        w.AutoSaveFile = c.autoSave;
        w.Caption = "Liste";
        // The runner checks the captions while the form is "shown". Because Language is set only
        // after SetRunner, the texts must be applied when Execute runs.
        w.SetRunner([&](TEditWndForm& form) {
            EXPECT_EQ(form.OKButton->text(), c.ok);
            EXPECT_EQ(form.CancelButton->text(), c.cancel);
            EXPECT_EQ(form.MenuWW->text(), c.wrap);
            EXPECT_EQ(form.windowTitle(), "Liste");
            return int(QDialog::Rejected);
        });
        w.Language = c.language;
        // Every case rejects, so Execute returns false. With dlNone the buttons get empty captions
        // and the wrap item gets a plain "Wordwrap".
        EXPECT_FALSE(w.Execute());
    }
    TEditWnd w;
    w.SetHeight(-5);
    // A negative height is stored as 0.
    EXPECT_EQ(w.Height(), 0);

    // Esc cancels only when allowed.
    for (bool allowed : {false, true}) {
        // A fresh form each round. result() stays 0 when Esc is ignored and the form was neither
        // accepted nor rejected.
        TEditWndForm form;
        form.AllowEsc = allowed;
        form.show();
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(form.isVisible(), !allowed);
        EXPECT_EQ(form.result(), allowed ? QDialog::Rejected : 0);
    }
}

// Characters the file cannot hold are named before it is written; "Abbrechen" goes back to
// the text as typed, "OK" writes them as "?".
TEST(EditWnd, CharactersOutsideTheCodePageAreNamedBeforeSaving) {
    TemporaryProgramFolder folder;
    ScopedScriptedDialogs dialogs;
    const QString file = folder.path("User.txt");
    writeFile(file, "alt\n");
    TEditWnd w;
    w.SetLoadFromFile(file);
    w.AutoSaveFile = true;
    QStringList shown;
    w.SetRunner([&shown](TEditWndForm& form) {
        shown << form.Memo->toPlainText();
        // Only the first run types text. "Ł" and "α" have no Windows-1252 byte, while "ë" has one.
        // The second run only records what the memo shows on reopening.
        if (shown.size() == 1) form.Memo->setPlainText(QStringLiteral("Łukasz\nZoë α"));
        return QDialog::Accepted;
    });
    // The first warning is answered Cancel, which reopens the editor with the typed text. The
    // second is answered Ok, which writes the text with "?" in place of those characters.
    dialogs.answer(Answer::Cancel).answer(Answer::Ok);
    EXPECT_TRUE(w.Execute());
    EXPECT_EQ(shown, QStringList({"alt", "Łukasz\nZoë α"})) << "back to the typed text";
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.last().text,
              "Die Datei speichert Texte im Zeichensatz Windows-1252. Diese Zeichen sind darin "
              "nicht enthalten und werden zu „?“: Ł α\nTrotzdem speichern?");
    EXPECT_EQ(dialogs.last().defaultAnswer, Answer::Cancel);
    // "ë" keeps its own byte, and the two characters without one are written as "?".
    EXPECT_EQ(readFile(file), toWin1252(QStringLiteral("?ukasz\nZoë ?\n")));
}

// "Vorlage bearbeiten": with "User.txt" the combo follows the saved file; without it, and
// the user declining to create it, the typed names still reach the combo and come back in
// the editor next time.
TEST(EditWnd, UserListOfThePage) {
    TemporaryProgramFolder folder;
    ScopedScriptedDialogs dialogs;
    PageHost host;
    TMessungFrame page(host);
    QComboBox* users = page.userCombo();
    // "Gast" is typed into the combo without being in the list, to show that reloading the list
    // leaves the typed text alone.
    users->setEditText("Gast");

    // The first answer declines creating User.txt, and the queued file dialog is then cancelled.
    // Even so, the two typed names reach the combo.
    dialogs.answer(Answer::No).cancelFile();
    page.userEditor().SetRunner(typing("Meier\nSchulz", true));
    page.EditUserList();
    EXPECT_FALSE(QFile::exists(folder.path("User.txt")));
    ASSERT_EQ(users->count(), 2);
    EXPECT_EQ(users->itemText(1), "Schulz");
    EXPECT_EQ(users->currentText(), "Gast");

    QString shown;
    // This time Yes creates the file in the program folder, and the editor first shows the names
    // kept from the earlier run.
    dialogs.answer(Answer::Yes);
    page.userEditor().SetRunner(typing("Meier\nSchulz\nWolf", true, &shown));
    page.EditUserList();
    EXPECT_EQ(shown, "Meier\nSchulz"); // the earlier names, though no file holds them
    EXPECT_EQ(readFile(folder.path("User.txt")), "Meier\nSchulz\nWolf\n");
    EXPECT_EQ(users->count(), 3);

    // Cancelled: the combo stays.
    page.userEditor().SetRunner(typing("x", false));
    page.EditUserList();
    EXPECT_EQ(users->count(), 3);
    EXPECT_TRUE(dialogs.allAnswered());

    // The page reads the file as the editor writes it: Windows-1252.
    page.userEditor().SetRunner(typing("Šimek\n€uro", true));
    page.EditUserList();
    // In Windows-1252 "Š" is byte 0x8A and "€" is byte 0x80. A new page reading the same file must
    // turn them back into the same characters.
    EXPECT_EQ(readFile(folder.path("User.txt")), "\x8aimek\n\x80uro\n");
    TMessungFrame fresh(host);
    ASSERT_EQ(fresh.userCombo()->count(), 2);
    EXPECT_EQ(fresh.userCombo()->itemText(0), "Šimek");
    EXPECT_EQ(fresh.userCombo()->itemText(1), "€uro");
}

// Installed (the data folder share/zolt beside bin), the program never writes beside itself:
// the list shipped there is read, the user's own goes to the configuration folder.
TEST(EditWnd, AnInstalledProgramKeepsTheUserListInTheConfigurationFolder) {
    QTemporaryDir root;
    // bin beside share/zolt is the installed layout that this test builds in a temporary root.
    ASSERT_TRUE(QDir(root.path()).mkpath("bin") && QDir(root.path()).mkpath("share/zolt"));
    {
        QFile shipped(root.filePath("bin/User.txt"));
        ASSERT_TRUE(shipped.open(QIODevice::WriteOnly));
        // A CRLF line end and a raw Windows-1252 byte: both must read back as "Meier" and "Šimek".
        shipped.write("Meier\r\n\x8aimek\n"); // Windows-1252, as the editor writes it
    }
    SetProgramFolderOverride(root.filePath("bin"));
    // UserConfigFolder() is used with a trailing separator. It is the real configuration folder,
    // not a temporary one, so any leftover list is removed first.
    const QString own = UserConfigFolder() + "User.txt";
    QFile::remove(own);
    {
        ScopedScriptedDialogs dialogs;
        PageHost host;
        TMessungFrame page(host);
        ASSERT_EQ(page.userCombo()->count(), 2);
        EXPECT_EQ(page.userCombo()->itemText(0), "Meier");
        EXPECT_EQ(page.userCombo()->itemText(1), "Šimek");

        dialogs.answer(Answer::Yes); // create the user's own list
        page.userEditor().SetRunner(typing("Meier\nWolf", true));
        page.EditUserList();
        EXPECT_EQ(readFile(own), "Meier\nWolf\n");
        // The shipped list beside the program is left byte for byte as it was.
        EXPECT_EQ(readFile(root.filePath("bin/User.txt")), "Meier\r\n\x8aimek\n");
        EXPECT_TRUE(dialogs.allAnswered());
    }
    // Removes the user's list from the real configuration folder and clears the override, so later
    // tests use the normal program folder.
    QFile::remove(own);
    SetProgramFolderOverride(QString());
}
