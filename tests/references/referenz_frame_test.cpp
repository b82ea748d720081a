/*
 * Tests the reference page TReferenzFrame under a German locale. It covers the grid of support
 * values (time, temperature, plus and minus tolerance), the chart drawn from them, cell editing
 * with its checks and time-order questions, keys, buttons, and the reference selection dialog.
 * Dialogs are scripted, so each question is recorded and answered from a preset answer. Times are
 * held in milliseconds and values in tenths of a degree, and the grid shows both with two decimals
 * and a unit.
 */
#include "references/referenz_frame.h"

#include "model/referenz_info.h"
#include "references/ref_grid_model.h"
#include "references/select_ref_form.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <qcustomplot.h>

#include <QAction>
#include <QFontMetrics>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {
using Answer = Dialogs::Answer;

class RefFrameTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the locale and the scripted dialogs are in place
    // before the frame exists.
    RefFrameTest() : german(germanLocale()) { frame.resize(900, 500); }
    // Fills the page as a load would: rows of (time ms, temperature, +tol, -tol).
    void load(std::initializer_list<std::array<qint32, 4>> rows) {
        for (const auto& r : rows)
            ASSERT_TRUE(frame.Reference().AddRow({static_cast<quint32>(r[0]), ValueCell(r[1]),
                                                  ValueCell(r[2]), ValueCell(r[3]), 1}));
        // Grid and chart are brought up to the rows added directly to the reference.
        frame.RefreshAfterLoad();
    }
    QString cell(int row, int column) const {
        return frame.gridModel()->index(row, column).data().toString();
    }
    void focus(int row, int column = 0) {
        frame.grid()->setCurrentIndex(frame.gridModel()->index(row, column));
    }
    TDataRow row(int r) const { return frame.Reference().GetRow(r); }

    LocaleScope german;
    ScopedScriptedDialogs dialogs;
    TReferenzFrame frame;
};
} // namespace

TEST_F(RefFrameTest, AppendStartsAtTenSecondsAndStepsOnFromTheLastRow) {
    EXPECT_FALSE(frame.Modified());
    frame.AppendSupportValue();
    // The first row sits at 10 s and 0 °C, with both tolerances at 50 tenths, shown as 5,00 °C.
    EXPECT_EQ(row(0), (TDataRow{10000, 0, 50, 50, 1}));
    EXPECT_EQ(cell(0, 0), "10,00 s");
    EXPECT_EQ(cell(0, 1), "0,00 °C");
    EXPECT_EQ(cell(0, 2), "5,00 °C");
    EXPECT_EQ(cell(0, 3), "5,00 °C");
    EXPECT_TRUE(frame.Modified());
    frame.AppendSupportValue();
    // The next row lies 10 s after the last one.
    EXPECT_EQ(cell(1, 0), "20,00 s");
    EXPECT_EQ(row(1), (TDataRow{20000, 0, 50, 50, 1}));
    EXPECT_EQ(frame.gridModel()->rowCount(), 2);
    // The chart's upper limit also gets one point per row.
    EXPECT_EQ(frame.upperLimit()->data()->size(), 2);
}

TEST_F(RefFrameTest, InsertTakesTheMidpointRoundedTowardTheRowBefore) {
    // The inserted row takes the midpoint of the focused row and the one before it, rounded toward
    // the one before. Alone, 7 ms gives 3. 227.5 between 200 and 255 gives 227, but between 255
    // and 200 it gives 228, and -187.5 between -185 and -190 gives -187. Before the first row the
    // time is halved and the values are copied.
    struct Case {
        const char* what;
        std::vector<std::array<qint32, 4>> rows;
        int focused;
        TDataRow inserted;
    } cases[] = {
        {"before the first row", {{10000, 300, 50, 40}}, 0, {5000, 300, 50, 40, 1}},
        {"odd first time", {{7, 300, 50, 40}}, 0, {3, 300, 50, 40, 1}},
        {"between rows", {{10000, 200, 50, 50}, {20000, 255, 50, 50}}, 1, {15000, 227, 50, 50, 1}},
        {"falling values", {{0, 255, 30, 11}, {1001, 200, 20, 10}}, 1, {500, 228, 25, 11, 1}},
        {"below zero",
         {{0, -185, 20, 20}, {1000, -190, 20, 20}},
         1,
         {500, ValueCell(-187), 20, 20, 1}},
    };
    for (const Case& c : cases) {
        frame.Reference().ClearRows();
        for (const auto& r : c.rows)
            frame.Reference().AddRow(
                {static_cast<quint32>(r[0]), ValueCell(r[1]), ValueCell(r[2]), ValueCell(r[3]), 1});
        frame.RefreshAfterLoad();
        frame.SetModified(false);
        focus(c.focused);
        frame.InsertSupportValue();
        ASSERT_EQ(frame.Reference().RowCount(), static_cast<int>(c.rows.size()) + 1) << c.what;
        EXPECT_EQ(row(c.focused), c.inserted) << c.what;
        EXPECT_EQ(frame.gridModel()->rowCount(), frame.Reference().RowCount()) << c.what;
        EXPECT_TRUE(frame.Modified()) << c.what;
    }
    // The last case left -187 in row 1, shown as -18,70 °C.
    EXPECT_EQ(cell(1, 1), "-18,70 °C");

    // Without a focused row insert appends.
    frame.grid()->setCurrentIndex(QModelIndex());
    frame.InsertSupportValue();
    // Rows are now at 0, 500 and 1000 ms, so the appended row lies 10 s after the last, at 11000,
    // with that row's values copied.
    EXPECT_EQ(row(3), (TDataRow{11000, ValueCell(-190), 20, 20, 1}));
}

TEST_F(RefFrameTest, TypedTextsUnderAGermanLocale) {
    // Time text is read as seconds and stored as milliseconds. A trailing unit, leading spaces and
    // the Unicode minus sign are accepted.
    struct Case {
        int column;
        const char* text;
        quint32 stored; // the cell as the document holds it
        const char* shown;
    } cases[] = {
        {0, "12,5", 12500, "12,50 s"},
        {0, "12,5 s", 12500, "12,50 s"},
        {1, "22,7", 227, "22,70 °C"},
        {1, "-3", ValueCell(-30), "-3,00 °C"}, // a reference may lie below zero
        {1, "  -18,5 °C", ValueCell(-185), "-18,50 °C"},
        {1, "\u22123,5", ValueCell(-35), "-3,50 °C"},
        {2, "2,5", 25, "2,50 °C"},
        {3, "0,25", 2, "0,20 °C"}, // tenths, truncated
        {3, "0,29", 2, "0,20 °C"},
    };
    for (const Case& c : cases) {
        frame.Reference().ClearRows();
        // Each case starts from the same two rows, so the time edit in row 0 stays before its
        // neighbour and asks nothing.
        load({{1000, 100, 10, 10}, {200000, 100, 10, 10}});
        focus(0, c.column);
        ASSERT_TRUE(frame.gridModel()->setData(frame.gridModel()->index(0, c.column),
                                               QString::fromUtf8(c.text), Qt::EditRole))
            << c.text;
        EXPECT_EQ(row(0)[c.column], c.stored) << c.text;
        EXPECT_EQ(cell(0, c.column), QString::fromUtf8(c.shown)) << c.text;
    }
    // No case brought up a message or a question.
    EXPECT_TRUE(dialogs.calls().empty());
}

TEST_F(RefFrameTest, TextWithoutANumberIsRefusedWithAMessage) {
    load({{1000, 100, 10, 10}});
    frame.SetModified(false);
    // The time limit is the largest millisecond count a quint32 holds, 4294967295. Temperatures
    // span a signed 16-bit count of tenths, -32768 to 32767.
    const char* times = "Erlaubt sind Zahlen von 0 s bis 4294967,295 s.";
    const char* temperatures = "Erlaubt sind Zahlen von -3276,8 °C bis 3276,7 °C.";
    const char* tolerances = "Erlaubt sind Zahlen von 0 °C bis 3276,7 °C.";
    // 9.999.999,2 reads as a number under German grouping but lies far outside the range, so it
    // gets the same message.
    struct Case {
        int column;
        const char* text;
        const char* allowed;
    } cases[] = {
        {1, "", temperatures},
        {1, "abc", temperatures},
        {1, "1,2,3", temperatures},
        {0, "99999999", times},
        {1, "9.999.999,2", temperatures},
        {1, "3276,8", temperatures},
        {1, "-3276,9", temperatures},
        {2, "5000", tolerances},
        {3, "3276,8", tolerances},
        {0, "12.5", times}, // a full stop is no decimal mark here, and nothing is dropped
        {0, "1e3", times},
        {1, "1-2", temperatures},
        {2, "-3", tolerances},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        EXPECT_FALSE(frame.EditCell(0, c.column, QString::fromLatin1(c.text))) << c.text;
        ASSERT_EQ(dialogs.calls().size(), 1u) << c.text;
        EXPECT_EQ(dialogs.last().text,
                  QStringLiteral("\"%1\" ist hier keine gültige Zahl. %2")
                      .arg(QString::fromLatin1(c.text), QString::fromUtf8(c.allowed)));
        // A refused text leaves the row as it was.
        EXPECT_EQ(row(0), (TDataRow{1000, 100, 10, 10, 1})) << c.text;
    }
    // The limits themselves are taken.
    for (const auto& [column, text] : {std::pair{1, "-3276,8"}, std::pair{1, "3276,7"},
                                       std::pair{2, "3276,7"}, std::pair{0, "4294967"}})
        EXPECT_TRUE(TReferenzFrame::CellNumber(QString::fromLatin1(text), column)) << text;
    EXPECT_FALSE(frame.Modified());
    // The same value again is no change: no question, no modified flag.
    EXPECT_FALSE(frame.EditCell(0, 0, "1,00"));
    EXPECT_FALSE(frame.Modified());
}

TEST_F(RefFrameTest, TimesOutOfOrderAskAndNoKeepsRowAndFlag) {
    load({{10000, 200, 50, 50}, {20000, 255, 50, 50}, {30000, 300, 50, 50}});
    frame.SetModified(false);
    // 10 and 30 equal the neighbours' times, 25 passes row 1, and 0 s asks even for the first row.
    struct Case {
        int row;
        const char* text;
    } asking[] = {{1, "10"}, {1, "30"}, {0, "0"}, {0, "25"}};
    for (const Case& c : asking) {
        dialogs.clear();
        const quint64 revision = frame.Revision();
        dialogs.answer(Answer::No);
        EXPECT_FALSE(frame.EditCell(c.row, 0, QString::fromLatin1(c.text))) << c.text;
        ASSERT_EQ(dialogs.calls().size(), 1u) << c.text;
        EXPECT_TRUE(dialogs.last().text.startsWith(
            "Der angegebene Zeitwert führt zu einer diskontinuierlichen Messung."));
        EXPECT_EQ(dialogs.last().defaultAnswer, Answer::No);
        EXPECT_FALSE(frame.Modified()) << c.text;
        // Answering No leaves Revision unchanged as well, so nothing was applied.
        EXPECT_EQ(frame.Revision(), revision) << c.text;
    }
    EXPECT_EQ(row(0)[0], 10000u);
    EXPECT_EQ(row(1)[0], 20000u);

    // Yes takes it; a time strictly inside asks nothing.
    dialogs.clear();
    dialogs.answer(Answer::Yes);
    EXPECT_TRUE(frame.EditCell(1, 0, "10"));
    EXPECT_EQ(row(1)[0], 10000u);
    EXPECT_TRUE(frame.Modified());
    // 15 lies strictly between 10 and 30, so no second question is asked.
    EXPECT_TRUE(frame.EditCell(1, 0, "15"));
    EXPECT_EQ(dialogs.calls().size(), 1u);

    // A value typed into a row at 0 s is no question of time order.
    frame.Reference().ClearRows();
    load({{0, 200, 50, 50}, {1000, 210, 50, 50}});
    // 25 is stored as 250 tenths, and the question count stays at one.
    EXPECT_TRUE(frame.EditCell(0, 1, "25"));
    EXPECT_EQ(row(0)[1], 250u);
    EXPECT_EQ(dialogs.calls().size(), 1u);
}

TEST_F(RefFrameTest, DeleteAsksForTheFocusedRowOnly) {
    load({{10000, 200, 50, 50}, {20000, 255, 50, 50}});
    frame.SetModified(false);
    frame.grid()->setCurrentIndex(QModelIndex());
    // Without a focused row, delete does nothing and asks nothing.
    frame.DeleteSupportValue();
    EXPECT_TRUE(dialogs.calls().empty());

    focus(0);
    dialogs.answer(Answer::No);
    frame.DeleteSupportValue();
    EXPECT_EQ(frame.Reference().RowCount(), 2);
    EXPECT_FALSE(frame.Modified());
    EXPECT_EQ(dialogs.last().text, "Wollen Sie die aktuell markierte Wertereihe wirklich löschen?");

    dialogs.answer(Answer::Yes);
    frame.DeleteSupportValue();
    ASSERT_EQ(frame.Reference().RowCount(), 1);
    // The focused first row is gone, so the row at 20 s moved up.
    EXPECT_EQ(row(0)[0], 20000u);
    EXPECT_EQ(frame.gridModel()->rowCount(), 1);
    EXPECT_EQ(frame.upperLimit()->data()->size(), 1);
    EXPECT_TRUE(frame.Modified());

    frame.SetModified(false);
    frame.ClearSupportValues();
    EXPECT_EQ(frame.gridModel()->rowCount(), 0);
    EXPECT_EQ(frame.upperLimit()->data()->size(), 0);
    EXPECT_TRUE(frame.Modified());
}

TEST_F(RefFrameTest, DiagramDrawsCurveAndLimitsAndGoesBelowZero) {
    frame.Reference().Title = "Härten 820";
    // A tolerance larger than the temperature: the lower limit lies below zero.
    load({{0, 30, 15, 80}, {60000, 8000, 100, 100}});
    EXPECT_FALSE(frame.Modified());
    const auto first = [](QCPGraph* g) { return *g->data()->constBegin(); };
    // The chart uses degrees and seconds. 30 tenths is 3.0, the upper limit is 3.0 + 1.5 = 4.5 and
    // the lower is 3.0 - 8.0 = -5.0.
    EXPECT_DOUBLE_EQ(first(frame.curve()).value, 3.0);
    EXPECT_DOUBLE_EQ(first(frame.upperLimit()).value, 4.5);
    EXPECT_DOUBLE_EQ(first(frame.lowerLimit()).value, -5.0);
    EXPECT_DOUBLE_EQ((frame.upperLimit()->data()->constEnd() - 1)->key, 60.0);
    EXPECT_EQ(frame.upperLimit()->pen().style(), Qt::DashLine);
    EXPECT_EQ(frame.upperLimit()->pen().color(), QColor(Qt::white));
    // Both limits lie inside the temperature axis.
    EXPECT_LT(frame.chart()->yAxis->range().lower, -5.0);
    // The axis must reach 810, the second row's 800 °C plus its 10 °C tolerance.
    EXPECT_GT(frame.chart()->yAxis->range().upper, 810.0);
    auto* title = qobject_cast<QCPTextElement*>(frame.chart()->plotLayout()->element(0, 0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Härten 820");

    // An edit moves the drawn limit at once.
    ASSERT_TRUE(frame.EditCell(0, 1, "-10"));
    // -10 °C minus the 8.0 °C tolerance gives -18.
    EXPECT_DOUBLE_EQ(first(frame.lowerLimit()).value, -18.0);
}

TEST_F(RefFrameTest, KeysOfTheGrid) {
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTableView* grid = frame.grid();
    grid->setFocus();

    // Down on an empty grid adds a row half a second later; releasing Down in time
    // adds none.
    QTest::keyPress(grid, Qt::Key_Down);
    EXPECT_TRUE(frame.addTimer()->isActive());
    QTest::keyRelease(grid, Qt::Key_Down);
    EXPECT_FALSE(frame.addTimer()->isActive());
    QTest::keyPress(grid, Qt::Key_Down);
    // Held this time, Down lets the timer fire, and the first row is added at 10 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.Reference().RowCount() == 1; }, 2000));
    QTest::keyRelease(grid, Qt::Key_Down);

    // Rows but no focused row: Down focuses the first row and adds nothing.
    load({{20000, 0, 50, 50}});
    grid->setCurrentIndex(QModelIndex());
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_FALSE(frame.addTimer()->isActive());

    // Insert and Delete act when the key comes up.
    focus(1);
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(frame.Reference().RowCount(), 3);
    // The grid holds 10 s and 20 s, so Insert on the second row puts 15 s between them.
    EXPECT_EQ(row(1)[0], 15000u);
    dialogs.answer(Answer::Yes);
    focus(0);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(frame.Reference().RowCount(), 2);

    // Enter edits the focused cell.
    focus(0, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    // Return opens the cell editor, and the typed 7,5 is committed as 75 tenths.
    EXPECT_TRUE(frame.IsEditingCell());
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "7,5");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.IsEditingCell(); }, 1000));
    EXPECT_EQ(row(0)[1], 75u);
}

TEST_F(RefFrameTest, ButtonsForwardToTheMainWindowsActions) {
    QObject owner;
    QHash<QString, int> runs;
    // Each action the page asks for is made on the spot and counts its own triggers by name.
    auto lookup = [&](const QString& name) {
        auto* a = new QAction(name, &owner);
        QObject::connect(a, &QAction::triggered, [&runs, name] { ++runs[name]; });
        return a;
    };
    TReferenzFrame page(lookup);
    const std::pair<const char*, const char*> buttons[] = {
        {"btnRefAddValue", "actRefValueAdd"}, {"btnRefDelValue", "actRefValueDel"},
        {"btnRefInsValue", "actRefValueIns"}, {"btnRefClear", "actRefClear"},
        {"btnRefOpen", "actRefOpen"},         {"btnRefSave", "actRefSave"},
        {"btnRefSaveAs", "actRefSaveAs"}};
    // Each button's action must trigger exactly the main-window action of its pair, once.
    for (const auto& [button, action] : buttons) {
        auto* a = page.findChild<QAction*>(QString::fromLatin1(button));
        ASSERT_TRUE(a) << button;
        EXPECT_TRUE(a->isEnabled()) << button;
        a->trigger();
        EXPECT_EQ(runs.value(QString::fromLatin1(action)), 1) << button;
    }
    EXPECT_EQ(page.findChild<QAction*>("btnRefSaveAs")->toolTip(), "Referenz speichern als");
    // Without a main window they cannot act.
    EXPECT_FALSE(frame.findChild<QAction*>("btnRefSave")->isEnabled());
}

TEST(SelectRefForm, OkNeedsAFocusedEntryAndKeepsEachEntrysTab) {
    TemporaryProgramFolder folder;
    const QVector<RefPageEntry> entries = {
        {"Ofen A", "kurve.mref", 1}, {"Ofen B", "kurve.mref", 3}, {"", "Neue Referenz 4", 4}};
    {
        TSelectRefForm form(entries);
        EXPECT_EQ(form.windowTitle(), "Referenz auswählen");
        ASSERT_EQ(form.list()->topLevelItemCount(), 3);
        EXPECT_EQ(form.list()->topLevelItem(1)->text(1), "kurve.mref");
        // The dialog was never shown, so the refusal leaves it hidden with result Rejected.
        EXPECT_FALSE(form.Accept()); // a beep; the dialog stays
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_FALSE(form.isVisible());
        form.list()->setCurrentItem(form.list()->topLevelItem(1));
        EXPECT_TRUE(form.Accept());
        EXPECT_EQ(form.choice(), TSelectRefForm::Choice::Page);
        // The chosen tab is the entry's third field, 3, not its position in the list.
        EXPECT_EQ(form.chosenTab(), 3);
    }
    {
        TSelectRefForm form({});
        EXPECT_FALSE(form.Accept());
        form.LoadFile();
        EXPECT_EQ(form.choice(), TSelectRefForm::Choice::LoadFile);
        // Choosing to load a file picks no tab, so the result is -1.
        EXPECT_EQ(form.chosenTab(), -1);
    }
    {
        // Escape closes as cancelled.
        TSelectRefForm form(entries);
        // A zero timer sends the key only once exec has started its event loop.
        QTimer::singleShot(0, &form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
        EXPECT_EQ(form.exec(), QDialog::Rejected);
        EXPECT_EQ(form.choice(), TSelectRefForm::Choice::Cancel);
    }
}

TEST_F(RefFrameTest, EveryColumnShowsItsLongestValueWhole) {
    // -1 becomes 4294967295 ms, the largest time, and the other fields take the 16-bit extremes.
    load({{-1, -32768, 32767, 32767}}); // the last millisecond a time holds
    EXPECT_EQ(cell(0, 0), "4.294.967,29 s");
    const QFontMetrics metrics = frame.grid()->fontMetrics();
    // Each column must be wider than its widest text by more than 6 pixels.
    for (int column = 0; column < 4; ++column)
        EXPECT_GT(frame.grid()->columnWidth(column), metrics.horizontalAdvance(cell(0, column)) + 6)
            << cell(0, column).toStdString();
}
