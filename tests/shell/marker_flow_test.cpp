// Marking events with the space bar while the simulated logger measures, through the main
// window's key handling, and finding the markers again in the saved file.
#include "devices/usb_zolt.h"
#include "model/messung_info.h"
#include "platform/settings_backend.h"
#include "settings/global_vars.h"
#include "shell/main_form.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"
#include "views/marker_drawing.h"
#include "views/messung_frame.h"

#include <qcustomplot.h>

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class MarkerFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment selects the simulated transport before the form is built. Zero delays
        // let rows arrive within the waits below.
        qputenv("ZOLT3_TRANSPORT", "sim");
        qputenv("ZOLT3_SIM_CHANNELS", "0x03");
        TUSBZolt::SetDelays({0, 0, 0});
        TMainForm::Options o;
        o.settingsStore = &store;
        o.chooseLanguage = [] { return std::optional<int>(7); };
        form = std::make_unique<TMainForm>(o);
        form->Start({});
        form->show();
    }
    // The form goes first, so no measurement is running when the delays and the environment are
    // restored.
    void TearDown() override {
        form.reset();
        TUSBZolt::SetDelays({});
        qunsetenv("ZOLT3_TRANSPORT");
        qunsetenv("ZOLT3_SIM_CHANNELS");
    }
    TMessungFrame* page() { return form->ActiveMeasurementPage(); }
    void trigger(const char* action) { form->action(QString::fromLatin1(action))->trigger(); }
    // Counts the chart items whose tag property equals tag, which tells marker lines and captions
    // apart from other items.
    int drawn(int tag) {
        int n = 0;
        for (int i = 0; i < page()->chart()->itemCount(); ++i)
            n += page()->chart()->item(i)->property("tag").toInt() == tag ? 1 : 0;
        return n;
    }

    LocaleScope german{germanLocale()};
    TemporaryProgramFolder folder;
    MemorySettingsBackend store;
    ScopedScriptedDialogs dialogs;
    // Declared last, so the language destroys it before the store it points to.
    std::unique_ptr<TMainForm> form;
};
} // namespace

TEST_F(MarkerFlowTest, SpaceBarMarksTheNewestRowAndTheFileKeepsIt) {
    form->settings().SetZoltType(1);
    form->settings().SetMeasInterval(100);
    trigger("actMeasurementStart");
    ASSERT_TRUE(page()->isRunning());
    // Waits up to 10000 ms for three rows, so the marker falls on a row after the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page()->Measurement().RowCount() >= 3; }, 10000));

    page()->chart()->setFocus();
    // The key goes to the widget holding focus, here the chart. The window turns it into a marker
    // named Unbenannt, at a time no later than the newest row's.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(page()->Measurement().MarkerCount(), 1);
    const TMarkerInfo first = *page()->Measurement().GetMarker(0);
    EXPECT_EQ(first.Text, "Unbenannt");
    EXPECT_GT(first.Time, 0);
    EXPECT_LE(first.Time, page()->Measurement().GetTime(page()->Measurement().RowCount() - 1));
    // Shown at once, caption included.
    EXPECT_TRUE(page()->markersShown());
    EXPECT_EQ(drawn(kMarkerLineTag), 1);
    EXPECT_EQ(drawn(kMarkerCaptionTag), 1);

    // A space typed into a field stays a space.
    auto* name = page()->findChild<QLineEdit*>("edtName");
    // Tab 2 holds the name field, and a space typed there must not add a marker.
    page()->pages()->setCurrentIndex(2);
    name->setFocus();
    QTest::keyClicks(name, "Lauf 2");
    EXPECT_EQ(name->text(), "Lauf 2");
    EXPECT_EQ(page()->Measurement().MarkerCount(), 1);

    trigger("actMeasurementStop");
    QTest::keyClick(form.get(), Qt::Key_Space); // no measurement running: nothing
    EXPECT_EQ(page()->Measurement().MarkerCount(), 1);

    const QString file = folder.path("markiert.zolt");
    dialogs.file(file);
    trigger("actMeasurementSaveAs");
    trigger("actMeasurementClose");
    // Closing and reopening checks the marker's time through the file. Markers are switched on by
    // hand before their captions are counted.
    ASSERT_TRUE(form->OpenMeasurement(file));
    ASSERT_EQ(page()->Measurement().MarkerCount(), 1);
    EXPECT_EQ(page()->Measurement().GetMarker(0)->Time, first.Time);
    page()->SetMarkersShown(true);
    EXPECT_EQ(drawn(kMarkerCaptionTag), 1);

    // A new run on the page overwrites the rows, and its events start afresh.
    dialogs.answer(Dialogs::Answer::Yes);
    // Yes answers the question about overwriting the loaded rows. The new run starts with no
    // markers, and none are drawn.
    trigger("actMeasurementStart");
    ASSERT_TRUE(page()->isRunning());
    EXPECT_EQ(page()->Measurement().MarkerCount(), 0);
    EXPECT_EQ(drawn(kMarkerLineTag), 0);
    trigger("actMeasurementStop");
}
