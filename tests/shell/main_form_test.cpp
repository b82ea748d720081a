/*
 * Drives the main window end to end, with dialogs answered from a script and settings kept in
 * memory. Each test builds a form through the fixture's start(), triggers actions by object name,
 * and checks the tabs, files and questions that result. The fixture's members outlive every form a
 * test creates, so window geometry left by one form in a test is read by the next, while each test
 * begins with an empty store. Scripted answers are queued before the action that asks for them,
 * and calls(), messages() and last() report what was asked.
 */
#include "shell/main_form.h"

#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "platform/settings_backend.h"
#include "platform/window_geometry.h"
#include "references/referenz_frame.h"
#include "settings/global_vars.h"
#include "shell/help_window.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {
using Answer = Dialogs::Answer;

class MainFormTest : public ::testing::Test {
protected:
    // Builds a form bound to the fixture's in-memory store, with the language choice answered
    // without a dialog, and passes the arguments to Start(). Each call yields a fresh form whose
    // page numbering begins at 0 again, which CommandLineOpensOneFile relies on across its blocks.
    std::unique_ptr<TMainForm> start(const QStringList& args = {}) {
        TMainForm::Options o;
        o.settingsStore = &store;
        o.chooseLanguage = [] { return std::optional<int>(7); };
        auto form = std::make_unique<TMainForm>(o);
        form->Start(args);
        return form;
    }
    // Returns the tab texts in tab order, so a whole set of pages is compared in one expectation.
    QStringList captions(const TMainForm& f) const {
        QStringList out;
        for (int i = 0; i < f.pages()->count(); ++i)
            out << f.pages()->tabText(i);
        return out;
    }
    // A small measurement file written by the program itself.
    QString writeMeasurement(const QString& name) {
        // One channel and two rows, so a file opened from it reports RowCount() 2 and a row added
        // later makes 3. EXPECT_TRUE is used because ASSERT cannot return from a function that
        // returns a value; a failed save is still reported.
        TMessungInfo m;
        m.SetChannelCount(1);
        m.AddRow({0, 200, 1});
        m.AddRow({500, 210, 1});
        m.FileName = folder.path(name);
        EXPECT_TRUE(m.Save(false));
        return m.FileName;
    }
    // The members are built before any form a test makes and destroyed after it, since the forms
    // live in the test bodies.
    TemporaryProgramFolder folder;
    MemorySettingsBackend store;
    ScopedScriptedDialogs dialogs;
};
} // namespace

TEST_F(MainFormTest, PagesAreNumberedForTheWholeRun) {
    auto f = start();
    // The first page takes number 0, and a new reference takes 1 from the same counter, which also
    // names the frame RefFrame1.
    EXPECT_EQ(captions(*f), QStringList{"Neue Messung 0"});
    EXPECT_EQ(f->windowTitle(), "Trelwin Zolt für Linux");
    f->action("actRefNew")->trigger();
    EXPECT_EQ(captions(*f), (QStringList{"Neue Messung 0", "Neue Referenz 1"}));
    EXPECT_NE(f->ActiveReferencePage(), nullptr);
    EXPECT_EQ(f->ActiveMeasurementPage(), nullptr);
    EXPECT_EQ(f->ActiveReferencePage()->objectName(), "RefFrame1");

    f->action("actRefClose")->trigger(); // unmodified: no question
    // Selecting tab 0 makes the measurement page the active one, so actMeasurementClose has a page
    // to close.
    f->pages()->setCurrentIndex(0);
    f->action("actMeasurementClose")->trigger();
    EXPECT_EQ(f->pages()->count(), 0);
    // With no tab, the routed File items do nothing.
    for (const char* item : {"menuFileClose", "menuFileSave", "menuFileSaveAs", "menuFileDelete"})
        f->findChild<QAction*>(item)->trigger();
    // Closing every page did not reset the counter: the next measurement is number 2, and its
    // frame name carries the same number.
    f->action("actMeasurementNew")->trigger();
    EXPECT_EQ(captions(*f), QStringList{"Neue Messung 2"});
    EXPECT_EQ(f->ActiveMeasurementPage()->objectName(), "MessungFrame2");
    // Nothing on this path asked a question, because no page held data.
    EXPECT_TRUE(dialogs.calls().empty());
}

TEST_F(MainFormTest, CommandLineOpensOneFile) {
    const QString file = writeMeasurement("ofen.zolt");
    {
        // A single argument is opened in place of the default new page, and the tab is captioned
        // with its file name.
        auto f = start({file});
        EXPECT_EQ(captions(*f), QStringList{"ofen.zolt"});
        EXPECT_EQ(f->ActiveMeasurementPage()->Measurement().RowCount(), 2);
    }
    {
        auto f = start({file, file}); // two arguments are ignored
        EXPECT_EQ(captions(*f), QStringList{"Neue Messung 0"});
    }
    {
        // A file that is not there asks for another; without one the program starts as
        // it does without arguments.
        dialogs.cancelFile();
        // cancelFile() scripts the open dialog to be cancelled, and the dialog's text carries the
        // *.zolt filter.
        auto f = start({folder.path("fehlt.zolt")});
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_EQ(dialogs.last().kind, ScriptedDialogs::Kind::OpenFile);
        EXPECT_TRUE(dialogs.last().text.contains("*.zolt"));
        EXPECT_EQ(captions(*f), QStringList{"Neue Messung 0"});
    }
    // A file that cannot be read has said why; the failed page keeps its number.
    dialogs.clear();
    dialogs.requireOkAnswers(false);
    QFile bad(folder.path("kaputt.zolt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("nothing like a measurement");
    bad.close();
    // The unreadable file took page number 0 and then failed, so the default page that follows is
    // number 1, and one message says why.
    auto f = start({bad.fileName()});
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(captions(*f), QStringList{"Neue Messung 1"});
}

TEST_F(MainFormTest, OpeningAnOpenFileActivatesItsPage) {
    const QString file = writeMeasurement("a.zolt");
    auto f = start({file});
    f->action("actRefNew")->trigger();
    f->action("actMeasurementNew")->trigger();
    // Opening a file that is already shown returns true without adding a fourth tab and switches
    // to the page holding it, here index 0.
    EXPECT_TRUE(f->OpenMeasurement(file));
    EXPECT_EQ(f->pages()->count(), 3);
    EXPECT_EQ(f->pages()->currentIndex(), 0);
}

TEST_F(MainFormTest, AFailedLoadReportsFailureAndUsesUpAPageNumber) {
    QFile bad(folder.path("kaputt.zolt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("nothing like a measurement");
    bad.close();
    auto f = start();
    dialogs.requireOkAnswers(false);
    // The failed page is removed, leaving only the default page, but it used up number 1. With the
    // default at 0, the next new measurement is 2.
    EXPECT_FALSE(f->OpenMeasurement(bad.fileName()));
    EXPECT_EQ(f->pages()->count(), 1);
    EXPECT_FALSE(dialogs.messages().empty()) << "the document says why";
    f->action("actMeasurementNew")->trigger();
    EXPECT_EQ(captions(*f).last(), "Neue Messung 2");
}

TEST_F(MainFormTest, DeleteAsksThenClosesAndRemovesTheFile) {
    const QString file = writeMeasurement("weg.zolt");
    auto f = start({file});
    // No keeps both the page and the file, and the question's default answer is No.
    dialogs.answer(Answer::No);
    f->findChild<QAction*>("menuFileDelete")->trigger();
    EXPECT_EQ(f->pages()->count(), 1);
    EXPECT_EQ(dialogs.last().text,
              "Soll die aktuelle Messung wirklich geschlossen und gelöscht werden?");
    EXPECT_EQ(dialogs.last().defaultAnswer, Answer::No);
    // Yes closes the page and deletes its file from disk.
    dialogs.answer(Answer::Yes);
    f->findChild<QAction*>("menuFileDelete")->trigger();
    EXPECT_EQ(f->pages()->count(), 0);
    EXPECT_FALSE(QFile::exists(file));

    // A never-saved document deletes nothing.
    f->action("actMeasurementNew")->trigger();
    dialogs.answer(Answer::Yes);
    // On a page that was never saved, the delete action still asks and closes, but there is no
    // file to remove. messages() now counts three questions, since none were cleared in between.
    f->action("actMeasurementDelete")->trigger();
    EXPECT_EQ(f->pages()->count(), 0);
    EXPECT_EQ(dialogs.messages().size(), 3u);
}

TEST_F(MainFormTest, SaveAsRenamesTheTab) {
    auto f = start();
    TMessungFrame* page = f->ActiveMeasurementPage();
    page->Measurement().SetChannelCount(1);
    page->Measurement().AddRow({0, 100, 1});
    // dialogs.file() scripts the name the save dialog returns, and the tab then takes the file's
    // name.
    dialogs.file(folder.path("neu.zolt"));
    f->findChild<QAction*>("menuFileSaveAs")->trigger();
    EXPECT_EQ(captions(*f), QStringList{"neu.zolt"});
    EXPECT_TRUE(QFile::exists(folder.path("neu.zolt")));
}

TEST_F(MainFormTest, AFailedSaveAsKeepsTabFileAndTargetTogether) {
    auto f = start({writeMeasurement("alt.zolt")});
    TMessungFrame* page = f->ActiveMeasurementPage();
    page->Measurement().AddRow({900, 220, 1});
    // The folder fehlt is never created under the temporary folder, so writing there fails.
    dialogs.file(folder.path("fehlt/neu.zolt"));
    f->findChild<QAction*>("menuFileSaveAs")->trigger();
    ASSERT_EQ(dialogs.messages().size(), 1u) << "the failure is reported";
    EXPECT_EQ(captions(*f), QStringList{"alt.zolt"});
    // The page still names the old file, so the tab caption and FileName stay in step.
    EXPECT_EQ(page->Measurement().FileName, folder.path("alt.zolt"));
    // "Speichern" then writes the file the tab names, without asking.
    f->findChild<QAction*>("menuFileSave")->trigger();
    // Two calls in total: the save-as file dialog and its failure message. The plain Save added
    // none.
    EXPECT_EQ(dialogs.calls().size(), 2u);
    TMessungInfo reread;
    ASSERT_TRUE(reread.Load(folder.path("alt.zolt")));
    // Two rows come from writeMeasurement, plus the one added before the failed save-as.
    EXPECT_EQ(reread.RowCount(), 3);
}

TEST_F(MainFormTest, TheWindowComesBackWhereItWasAndOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The uneven insets give a place that matches none of the screen's own edges.
    const QRect place = screen.adjusted(17, 13, -23, -37);
    {
        // Leaving this block destroys the form, and the later starts read the place it had back
        // from the fixture's store.
        auto f = start();
        f->resize(place.size());
        f->move(place.topLeft());
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    }
    // Three starts in a row each read and write the place again, and each must find the same
    // position and size.
    for (int run = 0; run < 3; ++run) { // no creeping from start to start
        auto f = start();
        EXPECT_EQ(f->pos(), place.topLeft()) << "run " << run;
        EXPECT_EQ(f->size(), place.size());
    }

    // A place off every screen, or larger than the screen, comes back onto it whole.
    const QRect cases[] = {QRect(screen.left() - 1, screen.top() - 200, 300, 200),
                           QRect(screen.right() + 500, screen.bottom() + 500, 300, 200),
                           QRect(screen.left() - 5000, screen.top() + 10, 300, 200),
                           QRect(screen.topLeft(), screen.size() + QSize(400, 400))};
    // Each case is written straight into the store as if it were a saved window: just left of and
    // above the screen, beyond its bottom right, far to its left, and 400 pixels larger each way
    // than the screen. The form must end up wholly inside the available area.
    for (const QRect& c : cases) {
        SaveWindowGeometry("MainForm", c.top(), c.left(), c.width(), c.height());
        auto f = start();
        EXPECT_TRUE(screen.contains(QRect(f->pos(), f->size())))
            << c.left() << "," << c.top() << " " << c.width() << "x" << c.height();
    }
}

TEST_F(MainFormTest, SaveDialogsProposeTheKindOfTheirDocument) {
    auto f = start();
    f->ActiveMeasurementPage()->Measurement().AddRow({0, 100, 1});
    // No extension is typed: with filter 0, the measurement filter, the saved name gains .zolt.
    dialogs.file(folder.path("messung"));
    f->findChild<QAction*>("menuFileSaveAs")->trigger();
    EXPECT_EQ(dialogs.last().filterIndex, 0);
    EXPECT_EQ(captions(*f).last(), "messung.zolt");

    f->action("actRefNew")->trigger();
    // The second argument is the filter index the dialog returns. For a reference page, index 1 is
    // offered and the name gains .mref.
    dialogs.file(folder.path("kurve"), 1); // the user keeps the filter offered
    f->findChild<QAction*>("menuFileSaveAs")->trigger();
    EXPECT_EQ(dialogs.last().filterIndex, 1) << "\"Referenz-Dateien (*.mref)\" offered";
    EXPECT_EQ(captions(*f).last(), "kurve.mref");
    EXPECT_TRUE(QFile::exists(folder.path("kurve.mref")));
}

TEST_F(MainFormTest, ClearAsksWithNoAsDefault) {
    auto f = start();
    TMessungFrame* page = f->ActiveMeasurementPage();
    page->Measurement().SetChannelCount(1);
    page->Measurement().AddRow({0, 100, 1});
    dialogs.answer(Answer::No);
    // No leaves the one row in place, and the question's default answer is No.
    f->action("actMeasurementClear")->trigger();
    EXPECT_EQ(page->Measurement().RowCount(), 1);
    EXPECT_EQ(dialogs.last().defaultAnswer, Answer::No) << "cleared rows do not come back";
    dialogs.answer(Answer::Yes);
    f->action("actMeasurementClear")->trigger();
    EXPECT_EQ(page->Measurement().RowCount(), 0);
}

TEST_F(MainFormTest, DeviceTypeAndModeDrivePrepare) {
    auto f = start();
    QAction* prepare = f->action("actMeasurementPrepare");
    // Prepare starts disabled, and choosing the memory-reading mode enables it.
    EXPECT_FALSE(prepare->isEnabled());
    f->findChild<QAction*>("menuZoltModeReadRAM")->trigger();
    EXPECT_TRUE(prepare->isEnabled()) << "318.14 in memory mode";
    // Switching the device type resets the mode to 0, which disables Prepare again while Start
    // stays enabled and Stop disabled.
    f->findChild<QAction*>("menuZoltTypeUSB_3")->trigger();
    EXPECT_FALSE(prepare->isEnabled());
    EXPECT_EQ(f->settings().ZoltMode(), 0);
    EXPECT_FALSE(f->action("actMeasurementStop")->isEnabled());
    EXPECT_TRUE(f->action("actMeasurementStart")->isEnabled());
}

TEST_F(MainFormTest, EscapeEndsTheProgram) {
    auto f = start();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    TMessungFrame* page = f->ActiveMeasurementPage();
    QWidget* list = page->findChild<QWidget*>("vstValues");
    ASSERT_NE(list, nullptr);
    // Escape pressed in the values list hides the main window, and with no data on the page
    // nothing is asked.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(dialogs.calls().empty()) << "nothing to lose, nothing asked";
}

TEST_F(MainFormTest, ClosingAsksAboutEachUnsavedPage) {
    auto f = start({writeMeasurement("alt.zolt")});
    f->action("actMeasurementNew")->trigger();
    // There are three pages: the loaded file at index 0, this new measurement with one row at
    // index 1, and an empty reference at index 2.
    TMessungFrame* fresh = f->ActiveMeasurementPage();
    fresh->Measurement().SetChannelCount(1);
    fresh->Measurement().AddRow({0, 100, 1});
    f->action("actRefNew")->trigger();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    QWidget* list = fresh->findChild<QWidget*>("vstValues");
    // Switching to index 1 before each key press puts the unsaved page's values list on screen to
    // receive the click.
    const auto escapeOn = [&] {
        f->pages()->setCurrentIndex(1);
        QTest::keyClick(list, Qt::Key_Escape);
    };

    // The loaded file and the empty reference have nothing to lose; only the new rows ask.
    dialogs.answer(Answer::Cancel);
    // Cancel answers the one question, which concerns Neue Messung 1 and defaults to Yes. The
    // window stays open with all three pages.
    escapeOn();
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.last().text, "Die Messung \"Neue Messung 1\" wurde nicht gespeichert.\n"
                                   "Wollen Sie sie vor dem Schließen speichern?");
    EXPECT_EQ(dialogs.last().defaultAnswer, Answer::Yes);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->pages()->count(), 3);

    // "Ja" whose save is cancelled keeps the program too.
    dialogs.answer(Answer::Yes).cancelFile();
    // Yes followed by a cancelled file dialog leaves the page unsaved, so the close stops again.
    escapeOn();
    EXPECT_TRUE(f->isVisible());

    // "Ja" with a file name saves, and the window closes.
    dialogs.answer(Answer::Yes).file(folder.path("neu.zolt"));
    // Yes with a file name writes neu.zolt and lets the close go through. allAnswered() confirms
    // that every queued answer was used.
    escapeOn();
    EXPECT_TRUE(QFile::exists(folder.path("neu.zolt")));
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(MainFormTest, ClosingAMeasurementAsksOnlyWhenSomethingIsUnsaved) {
    auto f = start();
    TMessungFrame* page = f->ActiveMeasurementPage();
    page->Measurement().SetChannelCount(1);
    page->Measurement().AddRow({0, 100, 1});
    dialogs.file(folder.path("a.zolt"));
    // Saving a page that has no file asks for a name through the file dialog, which messages()
    // does not count.
    f->action("actMeasurementSave")->trigger();
    f->action("actMeasurementClose")->trigger();
    EXPECT_EQ(f->pages()->count(), 0) << "saved: closes at once";
    EXPECT_EQ(dialogs.messages().size(), 0u);

    ASSERT_TRUE(f->OpenMeasurement(folder.path("a.zolt")));
    // A marker alone makes the reloaded page unsaved, so closing asks once and No discards the
    // change.
    f->ActiveMeasurementPage()->Measurement().AddMarker(0, "M");
    dialogs.answer(Answer::No);
    f->action("actMeasurementClose")->trigger();
    EXPECT_EQ(f->pages()->count(), 0) << "No discards";
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

// A text export keeps no markers, fields or password, so it does not count as saving the
// measurement: closing still asks, and "Ja" asks for a measurement file.
TEST_F(MainFormTest, ATextExportLeavesTheMeasurementUnsaved) {
    auto f = start();
    TMessungFrame* page = f->ActiveMeasurementPage();
    page->Measurement().SetChannelCount(1);
    page->Measurement().AddRow({0, 100, 1});
    page->Measurement().AddMarker(0, "Tür auf");
    // The .txt name makes Save As write a text export, after which the page still counts as
    // unsaved.
    dialogs.file(folder.path("werte.txt"));
    f->action("actMeasurementSaveAs")->trigger();
    ASSERT_TRUE(QFile::exists(folder.path("werte.txt")));

    // Yes to the close question opens a save dialog for a measurement file, scripted as
    // werte.zolt. The reread file keeps the marker that the text export dropped.
    dialogs.answer(Answer::Yes).file(folder.path("werte.zolt"));
    f->action("actMeasurementClose")->trigger();
    EXPECT_EQ(dialogs.messages().size(), 1u) << "the close question";
    ASSERT_EQ(dialogs.last().kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(f->pages()->count(), 0);
    TMessungInfo reread;
    ASSERT_TRUE(reread.Load(folder.path("werte.zolt")));
    EXPECT_EQ(reread.MarkerCount(), 1);
    EXPECT_TRUE(dialogs.allAnswered());
}

// While a band is shown, "Speichern unter" a .txt name writes the page's excursions too.
TEST_F(MainFormTest, ATextExportListsTheExcursionsOfTheShownBand) {
    auto f = start();
    TMessungFrame* page = f->ActiveMeasurementPage();
    TMessungInfo& m = page->Measurement();
    m.SetChannelCount(1);
    m.GetChannel(0)->Name = "Kern";
    for (const TDataRow& row :
         {TDataRow{0, 200, 1}, TDataRow{1000, 250, 1}, TDataRow{2000, 200, 1}})
        m.AddRow(row);
    // The page is refreshed from the three rows before the band is added to its reference.
    page->RefreshFromMeasurement(true);
    // This is a flat band at 200 from 0 to 5000. Only the row at 1000 with value 250 leaves it, so
    // one excursion begins and ends at 1000, with an expected deviation of 30.
    page->Reference().AddRow({0, 200, 20, 20, 1});
    page->Reference().AddRow({5000, 200, 20, 20, 1});
    auto exported = [&](const char* name) {
        dialogs.file(folder.path(name));
        f->action("actMeasurementSaveAs")->trigger();
        QFile file(folder.path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    page->ShowReference(true);
    // Lines end in CRLF, and the Abweichungen block, headed by its column names, stands directly
    // before the Messungsdaten section.
    EXPECT_TRUE(exported("band.txt")
                    .contains("[Abweichungen]\r\nKanal;Beginn;Ende;Abweichung;\r\nKern;1000;1000;"
                              "30;\r\n\r\n[Messungsdaten]"));
    // With the band hidden, the same export has no Abweichungen section.
    page->ShowReference(false);
    EXPECT_FALSE(exported("plain.txt").contains("Abweichungen"));
}

TEST_F(MainFormTest, LanguageSwitchWithoutTranslationsSaysSo) {
    auto f = start();
    f->findChild<QAction*>("menuExtraLanguage")->trigger();
    // The one call is an Info message, and no page is added or removed.
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Info");
    EXPECT_EQ(dialogs.last().text, "Keine alternativen Sprach-Ressourcen gefunden!");
    EXPECT_EQ(f->pages()->count(), 1);
}

TEST_F(MainFormTest, HelpOpensAtTheSectionOfTheActivePage) {
    // The manual as installed: in share/zolt/help of the prefix around the program's folder.
    const QString bin = folder.path("bin");
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(folder.path("share/zolt/help")));
    // Pointing the program folder at bin makes the manual be looked up in share/zolt/help beside
    // it.
    SetProgramFolderOverride(bin);
    QFile html(folder.path("share/zolt/help/Zolt.html"));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("<html><body><h2 id='measuring'>M</h2><h2 id='values'>V</h2>"
               "<h2 id='references'>R</h2></body></html>");
    html.close();

    auto f = start();
    QAction* help = f->findChild<QAction*>("menuHelpHelp");
    EXPECT_EQ(help->shortcut(), QKeySequence(QKeySequence::HelpContents));
    // Returns the fragment of the URL the help browser shows, which names the section.
    const auto shown = [] { return THelpWindow::Instance()->browser()->source().fragment(); };
    help->trigger();
    EXPECT_EQ(shown(), "measuring");
    // Tab 1 of a measurement page selects the values section, and a reference page selects
    // references.
    f->ActiveMeasurementPage()->findChild<QTabWidget*>("pctrlMain")->setCurrentIndex(1);
    help->trigger();
    EXPECT_EQ(shown(), "values");
    f->action("actRefNew")->trigger();
    help->trigger();
    EXPECT_EQ(shown(), "references");
    EXPECT_EQ(THelpWindow::Instance()->browser()->source().toLocalFile(), html.fileName());
    EXPECT_TRUE(dialogs.calls().empty());
    // The help window is a single instance that outlives the form. Deleting it and restoring the
    // program folder keeps later tests from seeing this one's state.
    delete THelpWindow::Instance();
    SetProgramFolderOverride(folder.path());
}
