// A user's way with reference curves, through the main window: extract, edit, save,
// reopen and draw one over another measurement.
#include "shell/main_form.h"

#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "platform/settings_backend.h"
#include "references/ref_grid_model.h"
#include "references/referenz_frame.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <qcustomplot.h>

#include <QAction>
#include <QDir>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {
using Answer = Dialogs::Answer;
using Choice = RefChoice;

// Drives the main window as a user would, with a German locale, an in-memory settings store and
// scripted answers to every dialog.
class ReferenceFlowTest : public ::testing::Test {
protected:
    // All members are built before this body runs, so the locale, folder, store and scripted
    // dialogs exist when the form starts; form is declared last and so is destroyed first, before
    // the store and dialogs it was given.
    ReferenceFlowTest() : german(germanLocale()) {
        TMainForm::Options o;
        o.settingsStore = &store;
        o.chooseLanguage = [] { return std::optional<int>(7); };
        form = std::make_unique<TMainForm>(o);
        form->Start({});
    }
    // A recorded furnace run of two channels, ten rows.
    static void record(TMessungFrame& page, qint32 offset) {
        // Times are in milliseconds; the first channel stays at 200 + offset and the second climbs
        // 10 a row from 300 + offset, so row 3 of an unshifted run holds 330 in the second
        // channel.
        TMessungInfo& m = page.Measurement();
        m.SetChannelCount(2);
        for (int i = 0; i < 2; ++i) {
            m.GetChannel(i)->Name = QStringLiteral("Kanal %1").arg(i + 1);
            m.GetChannel(i)->DeviceChannel = static_cast<quint16>(i + 1);
        }
        for (quint32 r = 0; r < 10; ++r)
            m.AddRow({r * 1000, ValueCell(200 + offset), ValueCell(300 + 10 * r + offset), 1});
        // Tells the page to take up the rows that were written straight into its measurement.
        page.RefreshFromMeasurement(true);
    }
    // Steps from the first point of the drawn upper band to index row; the graph must exist and
    // hold more than row points. The tests expect stored value plus upper tolerance divided by 10.
    static double upperAt(TMessungFrame& page, int row) {
        QCPGraph* g = page.seriesByName(QStringLiteral("RefUpperSeries"));
        return (g->data()->constBegin() + row)->value;
    }
    // Frames are looked up through their parent, the widget that sits in the tab;
    // QTabWidget::indexOf gives -1 for a widget that is not one of its pages.
    int tabOf(QWidget* view) const { return form->pages()->indexOf(view->parentWidget()); }

    LocaleScope german;
    TemporaryProgramFolder folder;
    MemorySettingsBackend store;
    ScopedScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
};
} // namespace

TEST_F(ReferenceFlowTest, ExtractEditSaveApplyAndFollowTheEdits) {
    TMessungFrame* recorded = form->ActiveMeasurementPage();
    ASSERT_TRUE(recorded);
    record(*recorded, 0);

    // Extract the second channel with 2,5 °C either side.
    recorded->SetExtractDialog([](const QStringList&) {
        return std::optional<std::pair<int, QString>>({1, QStringLiteral("2,5")});
    });
    form->action("actMeasurementExtractRef")->trigger();
    TReferenzFrame* ref = form->ActiveReferencePage();
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->Reference().RowCount(), 10);
    EXPECT_EQ(ref->gridModel()->rowCount(), 10);
    EXPECT_EQ(ref->Reference().GetRow(3), (TDataRow{3000, 330, 25, 25, 1}));
    EXPECT_TRUE(ref->Modified()) << "not saved anywhere yet";

    // Three support values edited in the grid, as typed.
    RefGridModel* grid = ref->gridModel();
    // Grid columns as used here are time in seconds, value and upper tolerance; "-5" is stored as
    // -50, "10,5" as 105, and "12" at row 9 as 12000 ms, as the reopened file shows.
    ASSERT_TRUE(grid->setData(grid->index(0, 1), "-5", Qt::EditRole));
    ASSERT_TRUE(grid->setData(grid->index(4, 2), "10,5", Qt::EditRole));
    ASSERT_TRUE(grid->setData(grid->index(9, 0), "12", Qt::EditRole));
    EXPECT_TRUE(ref->Modified());

    // Saved through the page's own button; closing then asks nothing.
    const QString path = QDir(folder.path("refs")).filePath("ofen.mref");
    // The folder must exist before the page saves into it, since the scripted file dialog only
    // hands back the path.
    QDir().mkpath(folder.path("refs"));
    dialogs.file(path);
    ref->findChild<QAction*>("btnRefSaveAs")->trigger();
    EXPECT_FALSE(ref->Modified());
    // After the save the tab is captioned with the file's name.
    EXPECT_EQ(form->pages()->tabText(form->pages()->currentIndex()), "ofen.mref");

    // Another measurement draws it: the selection offers the open reference page.
    form->action("actMeasurementNew")->trigger();
    TMessungFrame* other = form->ActiveMeasurementPage();
    record(*other, 15);
    QVector<RefPageEntry> offered;
    // Records what the selection offered and picks the first entry's tab; value(0) yields a
    // default entry if nothing is offered.
    other->SetSelectDialog([&](const QVector<RefPageEntry>& entries) {
        offered = entries;
        return std::pair{Choice::Page, entries.value(0).tab};
    });
    other->ShowReference(true);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].caption, "ofen.mref");
    EXPECT_EQ(offered[0].tab, tabOf(ref));
    EXPECT_TRUE(other->referenceShown());
    // Row 0 is the edited value -50 plus the upper tolerance 25, over 10: -2.5; row 4 is (340 +
    // 105) / 10 = 44.5. The measurement's own offset of 15 plays no part in the band.
    EXPECT_DOUBLE_EQ(upperAt(*other, 0), (-50 + 25) / 10.0);
    EXPECT_DOUBLE_EQ(upperAt(*other, 4), (340 + 105) / 10.0);

    // Editing the reference moves the band when the user comes back to the measurement.
    form->pages()->setCurrentIndex(tabOf(ref));
    // The value in row 0 goes from -5 to 20, so once the measurement tab is current again its band
    // should read (200 + 25) / 10 = 22.5.
    ASSERT_TRUE(grid->setData(grid->index(0, 1), "20", Qt::EditRole));
    form->show();
    form->pages()->setCurrentIndex(tabOf(other));
    EXPECT_DOUBLE_EQ(upperAt(*other, 0), (200 + 25) / 10.0);

    // Closing the reference page keeps the band as it was last taken.
    form->pages()->setCurrentIndex(tabOf(ref));
    // The reference was edited after its save, so closing it asks; "Ja" closes it and drops the
    // unsaved 20 from the file's point of view.
    dialogs.answer(Answer::Yes);
    form->action("actRefClose")->trigger();
    EXPECT_EQ(other->referenceSource(), nullptr);
    form->pages()->setCurrentIndex(tabOf(other));
    // The band keeps 22.5 though the measurement no longer has a source for it.
    EXPECT_DOUBLE_EQ(upperAt(*other, 0), 22.5);

    // Reopened from its file: the three saved edits are there.
    ASSERT_TRUE(form->OpenReference(path));
    TReferenzFrame* reopened = form->ActiveReferencePage();
    ASSERT_TRUE(reopened);
    const TReferenzInfo& r = reopened->Reference();
    ASSERT_EQ(r.RowCount(), 10);
    // The file holds -50, not the later 20, which was never saved.
    EXPECT_EQ(r.GetValue(0, 0), -50);
    EXPECT_EQ(r.GetValue(4, 1), 105);
    EXPECT_EQ(r.GetTime(9), 12000u);
    EXPECT_FALSE(reopened->Modified());
    EXPECT_TRUE(dialogs.allAnswered());
}

// Three ways of closing a freshly extracted, unsaved reference each ask before it is lost, and
// "Nein" keeps it with the window open.
TEST_F(ReferenceFlowTest, AnExtractedReferenceIsNotClosedUnasked) {
    TMessungFrame* recorded = form->ActiveMeasurementPage();
    record(*recorded, 0);
    recorded->SetExtractDialog([](const QStringList&) {
        return std::optional<std::pair<int, QString>>({0, QStringLiteral("1")});
    });
    // Shown so focus and the Escape key reach the grid in the third way.
    form->show();
    const auto escapeInGrid = [&] {
        QTableView* grid = form->ActiveReferencePage()->findChild<QTableView*>();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Escape);
    };
    struct Way {
        const char* what;
        bool wholeProgram; // the unsaved measurement before it is asked about first
        std::function<void()> close;
    };
    const Way ways[] = {
        {"Schließen", false, [&] { form->action("actRefClose")->trigger(); }},
        {"Programm beenden", true, [&] { form->close(); }},
        {"Escape in its grid", true, escapeInGrid},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // Each round extracts anew from the recorded page and counts the pages after that, so
        // every round closes the reference it just made.
        form->pages()->setCurrentIndex(tabOf(recorded));
        form->action("actMeasurementExtractRef")->trigger();
        TReferenzFrame* ref = form->ActiveReferencePage();
        ASSERT_TRUE(ref);
        const int pages = form->pages()->count();
        dialogs.clear();
        // Answers are used in order: closing the whole program first asks about the unsaved
        // recorded measurement, then about the reference, and both get "Nein".
        if (way.wholeProgram) dialogs.answer(Answer::No); // do not save the measurement
        dialogs.answer(Answer::No);
        way.close();
        ASSERT_FALSE(dialogs.messages().empty());
        // Whatever asked before, the reference's question is the last one.
        EXPECT_EQ(dialogs.messages().back().text,
                  "Wenn Sie die Referenz jetzt schließen, gehen Ihre Änderungen verloren.\nWollen "
                  "Sie die Referenz dennoch schließen?");
        EXPECT_TRUE(dialogs.allAnswered());
        EXPECT_EQ(form->pages()->count(), pages) << "\"Nein\" keeps it";
        EXPECT_TRUE(form->isVisible());
        // The reference is closed with "Ja" so the next round starts from the same pages.
        form->pages()->setCurrentIndex(tabOf(ref));
        dialogs.answer(Answer::Yes);
        form->action("actRefClose")->trigger();
    }
}

// Two references with the same file name in different folders, each with one row whose value is
// 100 times its number.
TEST_F(ReferenceFlowTest, SameFileNamesInTwoFoldersAreTwoEntries) {
    const QString names[] = {"a/kurve.mref", "b/kurve.mref"};
    for (int i = 0; i < 2; ++i) {
        QDir().mkpath(QFileInfo(folder.path(names[i])).path());
        TReferenzInfo ref;
        ref.Title = QStringLiteral("Ofen %1").arg(i + 1);
        ref.AddRow({0, ValueCell(100 * (i + 1)), 10, 10, 1});
        ref.FileName = folder.path(names[i]);
        ASSERT_TRUE(ref.Save(false));
        ASSERT_TRUE(form->OpenReference(ref.FileName));
    }
    // Tab 0 is the measurement page the form opened with, which the selection is made for.
    form->pages()->setCurrentIndex(0);
    TMessungFrame* page = form->ActiveMeasurementPage();
    ASSERT_TRUE(page);
    for (int pick = 0; pick < 2; ++pick) {
        QVector<RefPageEntry> offered;
        page->SetSelectDialog([&](const QVector<RefPageEntry>& entries) {
            offered = entries;
            // pick is captured by reference; the dialog runs inside SelectReference in the same
            // round.
            return std::pair{Choice::Page, entries.value(pick).tab};
        });
        page->SelectReference();
        ASSERT_EQ(offered.size(), 2);
        // The captions match, so only the tab and the title tell the two entries apart.
        EXPECT_EQ(offered[0].caption, offered[1].caption);
        EXPECT_NE(offered[0].tab, offered[1].tab);
        EXPECT_EQ(offered[pick].title, QStringLiteral("Ofen %1").arg(pick + 1));
        EXPECT_EQ(page->Reference().GetValue(0, 0), 100 * (pick + 1)) << pick;
        EXPECT_EQ(page->Reference().FileName, folder.path(names[pick]));
    }
}

TEST_F(ReferenceFlowTest, ClearAsksAndEscapeInACellDoesNotCloseTheWindow) {
    form->action("actRefNew")->trigger();
    TReferenzFrame* ref = form->ActiveReferencePage();
    form->action("actRefValueAdd")->trigger();
    form->action("actRefValueAdd")->trigger();
    EXPECT_EQ(ref->Reference().RowCount(), 2);

    dialogs.answer(Answer::No);
    form->action("actRefClear")->trigger();
    EXPECT_EQ(ref->Reference().RowCount(), 2);
    EXPECT_EQ(dialogs.last().text, "Wollen Sie die Werte der aktuellen Referenz wirklich leeren?");

    form->show();
    // Waiting until the window is exposed lets focus and the editor's key event land on real
    // widgets.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ref->grid()->setFocus();
    ref->grid()->setCurrentIndex(ref->gridModel()->index(0, 1));
    ref->grid()->edit(ref->grid()->currentIndex());
    ASSERT_TRUE(ref->IsEditingCell());
    // Escape goes to the focused cell editor, not the grid; it must end the edit only and leave
    // the window open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(ref->IsEditingCell());
    EXPECT_TRUE(form->isVisible());

    // "Ja" empties both the reference and the grid's model.
    dialogs.answer(Answer::Yes);
    form->action("actRefClear")->trigger();
    EXPECT_EQ(ref->Reference().RowCount(), 0);
    EXPECT_EQ(ref->gridModel()->rowCount(), 0);
}
