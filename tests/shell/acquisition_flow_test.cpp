// A user's way through the program with the simulated loggers: start, watch rows arrive,
// stop, save, close, open again; read the memory of the 318.14 and of the serial model.
#include "shell/main_form.h"

#include "devices/acquisition.h"
#include "devices/usb_zolt.h"
#include "model/messung_info.h"
#include "platform/settings_backend.h"
#include "settings/global_vars.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"
#include "views/value_list_model.h"

#include <qcustomplot.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Each test gets a fresh main window on the simulated logger. The form keeps a pointer to the
// fixture's settings store, so the form must go before the store; TearDown resets it first.
class FlowTest : public ::testing::Test {
protected:
    // The environment variables are set before the form is built and started, so anything the form
    // reads while starting already sees the simulated transport and its channels, record count and
    // interval.
    void SetUp() override {
        qputenv("ZOLT3_TRANSPORT", "sim");
        qputenv("ZOLT3_SIM_CHANNELS", "0x13"); // slots 1, 2 and 5
        qputenv("ZOLT3_SIM_RECORDS", "40");
        qputenv("ZOLT3_SIM_INTERVAL", "4");
        // SetDelays is called on the class, not on a device, so its setting holds for the whole
        // process; TearDown calls SetDelays({}) so the zeros don't carry into later tests.
        TUSBZolt::SetDelays({0, 0, 0});
        TMainForm::Options o;
        o.settingsStore = &store;
        // Locale 7 keeps the German texts that the assertions compare against, and no language
        // choice is shown.
        o.chooseLanguage = [] { return std::optional<int>(7); };
        form = std::make_unique<TMainForm>(o);
        form->Start({});
    }
    // The form is destroyed while the store and folder still exist. ZOLT_COM1 is also unset here
    // because only the serial test sets it, and it may skip or fail before cleaning up.
    void TearDown() override {
        form.reset();
        TUSBZolt::SetDelays({});
        for (const char* v : {"ZOLT3_TRANSPORT", "ZOLT3_SIM_CHANNELS", "ZOLT3_SIM_RECORDS",
                              "ZOLT3_SIM_INTERVAL", "ZOLT_COM1"})
            qunsetenv(v);
    }
    // This looks up the active page on each call, because starting, opening or closing pages
    // changes it; it can be null once every tab is closed.
    TMessungFrame* page() { return form->ActiveMeasurementPage(); }
    // This finds the action by object name on the form and fires it at once, as a menu click
    // would, so effects can be checked on the next line.
    void trigger(const char* action) { form->action(QString::fromLatin1(action))->trigger(); }

    TemporaryProgramFolder folder;
    MemorySettingsBackend store;
    ScopedScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
};
} // namespace

TEST_F(FlowTest, OnlineMeasurementFromStartToReopenedFile) {
    form->settings().SetZoltType(1);
    form->settings().SetMeasInterval(100);
    // With type 1 and the default mode, Start begins a continuous online run rather than a memory
    // read-out.
    trigger("actMeasurementStart");
    ASSERT_TRUE(page()->isRunning());
    EXPECT_FALSE(form->action("actMeasurementStart")->isEnabled());
    EXPECT_TRUE(form->action("actMeasurementStop")->isEnabled());
    EXPECT_EQ(page()->statusBar()->currentMessage(), "Dauermessung aktiv");
    ASSERT_EQ(page()->Measurement().ChannelCount(), 3);
    // Index 2 is the third active slot, so the channel is named after its slot (5), not after its
    // position.
    EXPECT_EQ(page()->Measurement().GetChannel(2)->Name, "Kanal 5");

    // This runs the event loop for up to 10 s so the acquisition can deliver rows; it fails if
    // four rows never arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page()->Measurement().RowCount() >= 4; }, 10000));
    trigger("actMeasurementStop");
    EXPECT_FALSE(page()->isRunning());
    EXPECT_TRUE(form->action("actMeasurementStart")->isEnabled());
    // The row count is taken after the stop, so the value list and the chart series are compared
    // against a number that no longer grows.
    const int rows = page()->Measurement().RowCount();
    EXPECT_EQ(page()->valueModel()->rowCount(), rows);
    EXPECT_EQ(page()->series(0)->data()->size(), rows);
    // Believable room temperatures, times rising.
    const qint32 first = page()->Measurement().GetValue(0, 0);
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 2000);
    EXPECT_LT(page()->Measurement().GetTime(0), page()->Measurement().GetTime(rows - 1));

    // The scripted file dialog returns this path to Save As, so no user input is needed; the tab
    // caption then becomes the file name.
    const QString file = folder.path("lauf.zolt");
    dialogs.file(file);
    trigger("actMeasurementSaveAs");
    EXPECT_EQ(form->pages()->tabText(form->pages()->currentIndex()), "lauf.zolt");
    // This snapshot of every row is taken before closing and compared after reopening, which
    // proves the file round trip keeps the rows unchanged.
    const std::vector<quint32> table = page()->Measurement().RowTable();
    trigger("actMeasurementClose");
    EXPECT_EQ(form->pages()->count(), 0);

    // Reopening makes a new active page from the saved file, so page() again points to a page.
    ASSERT_TRUE(form->OpenMeasurement(file));
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->Measurement().RowTable(), table);
    EXPECT_EQ(page()->valueModel()->rowCount(), rows);
    EXPECT_EQ(page()->Measurement().GetChannel(2)->Name, "Kanal 5");
}

// "Messung stoppen" acts on the page in front, and only when it measures.
TEST_F(FlowTest, StopIsForThePageInFront) {
    form->settings().SetZoltType(1);
    trigger("actMeasurementStart");
    // Running() points to the one run in progress anywhere and is null when nothing measures.
    ASSERT_NE(TAcquisition::Running(), nullptr);
    // The new page comes to the front while the first page keeps measuring.
    trigger("actMeasurementNew");
    EXPECT_FALSE(form->action("actMeasurementStart")->isEnabled());
    page()->StartMeasurement(); // refused in code too, not only by the disabled action
    ASSERT_FALSE(dialogs.calls().empty());
    EXPECT_EQ(dialogs.last().text,
              "Es läuft bereits eine Messung. Bitte stoppen Sie diese zuerst.");
    // The second page measures nothing: nothing to stop there.
    EXPECT_FALSE(form->action("actMeasurementStop")->isEnabled());
    // The dialog count is taken here so the next step can show that Stop on the idle page neither
    // asks anything nor ends the run.
    const std::size_t before = dialogs.calls().size();
    trigger("actMeasurementStop");
    EXPECT_NE(TAcquisition::Running(), nullptr);
    EXPECT_EQ(dialogs.calls().size(), before);
    // The measuring page is brought back to the front; only then is Stop enabled and effective.
    form->pages()->setCurrentIndex(0);
    EXPECT_TRUE(form->action("actMeasurementStop")->isEnabled());
    trigger("actMeasurementStop");
    EXPECT_EQ(TAcquisition::Running(), nullptr);
    EXPECT_TRUE(form->action("actMeasurementStart")->isEnabled());
    EXPECT_FALSE(form->action("actMeasurementStop")->isEnabled());
}

// Closing a page that measures (its close action, the window's, Escape, the language
// switch) first asks whether to stop; anything but "Ja" leaves the run going. After "Ja"
// the page asks about its rows like any unsaved page.
TEST_F(FlowTest, ARunningPageStopsOnlyWhenTheUserSaysSo) {
    // The English translation is copied beside the program, as the language switch test does,
    // before the language item is used as one of the ways to close.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/zolt_en.qm",
                            folder.path("zolt_en.qm")));
    form->settings().SetZoltType(1);
    trigger("actMeasurementStart");
    ASSERT_NE(TAcquisition::Running(), nullptr);
    // QTRY_VERIFY keeps processing events until a first row has arrived.
    QTRY_VERIFY(page()->Measurement().RowCount() > 0);
    // The window is shown and exposed so that its close and the Escape key go through a real
    // window.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QString stopQuestion =
        "Die Messung \"Neue Messung 0\" läuft noch.\nWollen Sie sie stoppen?";
    // Each way to close is paired with a name, which SCOPED_TRACE uses to tell failures apart.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Schließen", [&] { trigger("actMeasurementClose"); }},
        {"window", [&] { form->close(); }},
        {"Escape",
         [&] { QTest::keyClick(page()->findChild<QWidget*>("vstValues"), Qt::Key_Escape); }},
        {"language", [&] { form->findChild<QAction*>("menuExtraLanguage")->trigger(); }}};
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        // The language switch first asks whether to close all pages. Scripted answers are used in
        // order, so Yes goes to that question and No to the stop question that follows.
        if (std::string(name) == "language")
            dialogs.answer(Dialogs::Answer::Yes); // to closing all pages
        dialogs.answer(Dialogs::Answer::No);
        close();
        EXPECT_EQ(dialogs.last().text, stopQuestion);
        EXPECT_EQ(dialogs.last().defaultAnswer, Dialogs::Answer::No);
        // page() is checked for null first, so a page that was closed by mistake fails the check
        // instead of crashing.
        EXPECT_TRUE(page() && page()->isRunning());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->pages()->count(), 1);
    }
    // The rows keep growing after the four refusals, which shows the run was not paused.
    const int rows = page()->Measurement().RowCount();
    QTRY_VERIFY(page()->Measurement().RowCount() > rows);

    // Escape typed into a field is the field's: nothing is asked, nothing closes.
    auto* name = page()->findChild<QLineEdit*>("edtName");
    // The page's third inner tab is brought to the front so the name field is visible and can take
    // focus.
    page()->pages()->setCurrentIndex(2);
    name->setFocus();
    const std::size_t asked = dialogs.calls().size();
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(dialogs.calls().size(), asked);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(page()->isRunning());

    // "Ja" stops; "Abbrechen" to saving then keeps the page with its rows.
    dialogs.answer(Dialogs::Answer::Yes).answer(Dialogs::Answer::Cancel);
    trigger("actMeasurementClose");
    EXPECT_EQ(TAcquisition::Running(), nullptr);
    EXPECT_EQ(dialogs.last().text, "Die Messung \"Neue Messung 0\" wurde nicht gespeichert.\n"
                                   "Wollen Sie sie vor dem Schließen speichern?");
    ASSERT_EQ(form->pages()->count(), 1);
    const int kept = page()->Measurement().RowCount();
    // Waiting 300 ms without new rows shows the run ended before the save question, not after it.
    QTest::qWait(300);
    EXPECT_EQ(page()->Measurement().RowCount(), kept) << "stopped before the question";
    EXPECT_FALSE(form->action("actMeasurementStop")->isEnabled());
    // No to saving discards the rows, so the page closes.
    dialogs.answer(Dialogs::Answer::No);
    trigger("actMeasurementClose");
    EXPECT_EQ(form->pages()->count(), 0);
}

// "Messwerte leeren" during a run empties the rows; the channels go on in the curve list,
// where they can still be hidden and recoloured, and in the analysis.
TEST_F(FlowTest, ClearingWhileMeasuringKeepsTheCurveList) {
    form->settings().SetZoltType(1);
    form->settings().SetMeasInterval(100);
    trigger("actMeasurementStart");
    ASSERT_TRUE(page()->isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page()->Measurement().RowCount() >= 2; }, 10000));
    QListWidget* curves = page()->curveList();
    // The second curve is hidden before clearing, to check that clearing keeps the user's choice.
    curves->item(1)->setCheckState(Qt::Unchecked);

    // Yes confirms that the rows may be emptied.
    dialogs.answer(Dialogs::Answer::Yes);
    trigger("actMeasurementClear");
    // At most one row is allowed, because the running acquisition may add one between the clear
    // and this check.
    EXPECT_LE(page()->Measurement().RowCount(), 1);
    ASSERT_EQ(curves->count(), 3);
    const char* names[] = {"Kanal 1", "Kanal 2", "Kanal 5"};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(curves->item(c)->text(), names[c]);
    EXPECT_EQ(curves->item(1)->checkState(), Qt::Unchecked) << "hidden stays hidden";
    EXPECT_FALSE(page()->series(1)->visible());
    EXPECT_EQ(page()->findChild<QComboBox*>("comboChannel")->count(), 3);

    const int rows = page()->Measurement().RowCount();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return page()->Measurement().RowCount() >= rows + 2; }, 10000));
    EXPECT_EQ(page()->series(0)->data()->size(), page()->Measurement().RowCount());
    curves->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(page()->series(0)->visible());
    curves->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(page()->series(1)->visible());
    curves->setCurrentRow(2);
    // The scripted colour dialog returns this colour, and ChangeSelectedSeriesColor applies it to
    // the curve in current row 2.
    dialogs.color(QColor(0x12, 0x34, 0x56));
    page()->ChangeSelectedSeriesColor();
    EXPECT_EQ(page()->series(2)->pen().color(), QColor(0x12, 0x34, 0x56));
    // The run is stopped before the form is torn down.
    trigger("actMeasurementStop");
}

TEST_F(FlowTest, MemoryReadOutOfThe31814) {
    form->settings().SetZoltType(1);
    // Mode 1 reads the logger's memory instead of measuring online.
    form->settings().SetZoltMode(1);
    // The slider's 30000 ms is the window the later online run must come back to.
    page()->findChild<QSlider*>("tbarTimewindow")->setValue(30000); // the user's window
    trigger("actMeasurementStart");
    TMessungInfo& m = page()->Measurement();
    // The read-out finishes within trigger(): all 40 records from ZOLT3_SIM_RECORDS are there
    // without waiting.
    ASSERT_EQ(m.RowCount(), 40);
    // An interval of 4 half-seconds is 4 × 500 ms = 2000 ms between rows; row 39 is at 39 × 2000 =
    // 78000 ms, the 78 s mentioned below.
    EXPECT_EQ(m.GetTime(1), 2000u) << "4 half-seconds apart";
    EXPECT_EQ(m.GetTime(39), 39u * 2000);
    // No status message is shown, because a read-out is not a continuous run.
    EXPECT_EQ(page()->statusBar()->currentMessage(), "");
    EXPECT_FALSE(page()->isRunning());
    EXPECT_TRUE(form->action("actMeasurementStart")->isEnabled());
    // The whole read-out is in view.
    EXPECT_DOUBLE_EQ(page()->chart()->xAxis->range().upper, m.TimeMax / 1000.0);
    // This logger cannot tell when it began: the info page says what its start is.
    auto* start = page()->findChild<QLabel*>("lblMeasTime");
    EXPECT_TRUE(start->text().endsWith(" (Zeitpunkt des Auslesens)"))
        << start->text().toStdString();

    // The next online run opens in the user's 30 s, not in the read-out's 78 s.
    form->settings().SetZoltMode(0);
    // Yes agrees to overwrite the read-out's rows with the online run.
    dialogs.answer(Dialogs::Answer::Yes); // the read-out's rows are overwritten
    trigger("actMeasurementStart");
    ASSERT_TRUE(page()->isRunning());
    EXPECT_EQ(page()->timeWindowMs(), 30000);
    // A window of 30000 ms shows as an x-axis range of 30.0, since the axis counts seconds.
    EXPECT_DOUBLE_EQ(page()->chart()->xAxis->range().size(), 30.0);
    EXPECT_FALSE(start->text().contains('(')) << "an online run begins when it starts";
    trigger("actMeasurementStop");
}

TEST_F(FlowTest, SerialModelOnlineAndMemory) {
    QProcess sim;
    sim.setProgram(QCoreApplication::applicationDirPath() + "/zolt-serial-sim");
    // With a memory interval of 1000 ms, the fifth stored row (index 4) lands at 4 × 1000 = 4000
    // ms, as checked at the end.
    sim.setArguments({"--rate", "30", "--records", "5,5,5,5,5,5", "--mem-interval", "1000"});
    sim.start();
    // If the simulator can't start or prints nothing within 5 s, the test is skipped rather than
    // failed.
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000))
        GTEST_SKIP() << "zolt-serial-sim is not available";
    // The first line the simulator prints is the port it serves, passed in as ZOLT_COM1 to match
    // COM port 1.
    qputenv("ZOLT_COM1", sim.readLine().trimmed());
    form->settings().SetZoltType(2);
    form->settings().SetCOMPort(1);

    trigger("actMeasurementStart");
    ASSERT_TRUE(page()->isRunning());
    // The serial model brings six channels, named by slot up to "Kanal 6".
    EXPECT_EQ(page()->Measurement().ChannelCount(), 6);
    EXPECT_EQ(page()->Measurement().GetChannel(5)->Name, "Kanal 6");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page()->Measurement().RowCount() >= 3; }, 10000));
    trigger("actMeasurementStop");
    EXPECT_FALSE(page()->isRunning());

    form->settings().SetZoltMode(1);
    // Yes agrees to overwrite the online rows with the memory read-out.
    dialogs.answer(Dialogs::Answer::Yes); // overwrite the online rows
    trigger("actMeasurementStart");
    EXPECT_EQ(page()->Measurement().RowCount(), 5);
    EXPECT_EQ(page()->Measurement().GetTime(4), 4000u);
    // The simulator is ended here; if an assertion returns early, QProcess's destructor kills it
    // instead.
    sim.terminate();
    sim.waitForFinished(3000);
}
