/*
 * Drives a TMessungFrame measurement page through gtest with a minimal host and checks what it
 * shows: the chart's time window and temperature axis, the value list's texts, widths and
 * scrolling, renaming, colouring and deleting channels, reference bands and their extraction, the
 * password-guarded info fields and the spreadsheet exports. Rows enter through HandleDataRow as
 * {milliseconds, channel readings in tenths of a degree}. The page stores them in its measurement
 * and passes them to the chart and to a value model that batches them for the list.
 * ScopedScriptedDialogs answers dialogs in order and records each call for the checks. Every test
 * runs under a German locale, so texts use decimal commas and dot thousands separators.
 */
#include "views/messung_frame.h"

#include "platform/colors.h"

#include "model/messung_info.h"
#include "model/password.h"
#include "model/referenz_info.h"
#include "platform/open_document.h"
#include "platform/settings_backend.h"
#include "report/spreadsheet_export.h"
#include "settings/global_vars.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"
#include "views/value_list_model.h"

#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using Answer = Dialogs::Answer;

// Minimal MessungHost for the tests: it hands out the named actions the page looks up and a
// settings object kept in memory. It also has one TReferenzInfo that every extraction fills, and
// it counts how often a reference page was asked for.
class TestHost : public MessungHost {
public:
    // settings_ is built from store_, so store_ must stay declared above it; members are
    // constructed in declaration order, whatever the initializer list says.
    TestHost() : settings_(store_) {
        for (const char* name :
             {"actMeasurementStart", "actMeasurementStop", "actMeasurementPrepare",
              "actMeasurementClear", "actMeasurementOpen", "actMeasurementSave",
              "actMeasurementSaveAs"}) {
            // Parented to owner_, so the actions are deleted with the host; the object name is the
            // key action() looks them up by.
            auto* a = new QAction(QString::fromLatin1(name), &owner_);
            a->setObjectName(QString::fromLatin1(name));
            actions_.insert(a->objectName(), a);
        }
    }
    QAction* action(const QString& name) const override { return actions_.value(name); }
    TGlobalVars& settings() override { return settings_; }
    // Each call counts one more page but returns the same extracted object, so a later extraction
    // writes over the earlier one and tests read the result from extracted.
    TReferenzInfo* NewReferenceDocument() override {
        ++referencePages;
        return &extracted;
    }
    void ReferenceDocumentFilled() override {}
    TReferenzInfo extracted;
    int referencePages = 0;

private:
    QObject owner_;
    QHash<QString, QAction*> actions_;
    MemorySettingsBackend store_;
    TGlobalVars settings_;
};

class FrameTest : public ::testing::Test {
protected:
    // german is declared first so the page is built and runs under the German locale; host comes
    // before frame because frame is constructed from it.
    FrameTest() : german(germanLocale()), frame(host) {
        frame.resize(900, 600);
        TMessungInfo& m = frame.Measurement();
        // Two channels with device channels 1 and 2; the names are what the list header, the curve
        // list and the rename dialog show. BuildChannelViews runs after the channels are set so
        // the views pick up their count and names.
        m.SetChannelCount(2);
        m.GetChannel(0)->Name = "Kanal 1";
        m.GetChannel(0)->DeviceChannel = 1;
        m.GetChannel(1)->Name = "Kanal 3";
        m.GetChannel(1)->DeviceChannel = 2;
        frame.BuildChannelViews();
    }
    QCPRange timeAxis() const { return timeAxis(frame); }
    // Static so tests that build a second page can read its time axis the same way; the axis is in
    // seconds.
    static QCPRange timeAxis(const TMessungFrame& page) { return page.chart()->xAxis->range(); }

    LocaleScope german;
    TestHost host;
    TMessungFrame frame;
};
} // namespace

// A ten-second window tracks the newest row: at 9000 ms the row still fits in 0..10 s, at 12500 ms
// the window slides to 12.5 - 10 = 2.5 .. 12.5 s and windowStart follows the lower edge.
TEST_F(FrameTest, TimeWindowFollowsARunningMeasurement) {
    EXPECT_EQ(frame.timeWindowLabel()->text(), "Zeitfenster: [10,00 s]");
    frame.HandleDataRow({9000, 215, 230});
    EXPECT_DOUBLE_EQ(timeAxis().lower, 0);
    EXPECT_DOUBLE_EQ(timeAxis().upper, 10);
    frame.HandleDataRow({12500, 216, 231});
    EXPECT_DOUBLE_EQ(timeAxis().lower, 2.5);
    EXPECT_DOUBLE_EQ(timeAxis().upper, 12.5);
    EXPECT_DOUBLE_EQ(frame.windowStart(), 2.5);

    // Rows reached the measurement, the value list and the chart, mapped by device channel.
    EXPECT_EQ(frame.Measurement().GetRow(1), (TDataRow{12500, 216, 231, 1}));
    // The list learns of new rows together, at the screen's pace, not once per row.
    EXPECT_EQ(frame.valueModel()->rowCount(), 0);
    // Both rows wait in the model until a timed flush; qWaitFor spins the event loop for up to two
    // seconds until they arrive.
    EXPECT_EQ(frame.valueModel()->waitingLines(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.valueModel()->rowCount() == 2; }, 2000));
    EXPECT_EQ(frame.valueModel()->waitingLines(), 0);
    // The chart got each row at once, unlike the list: series 1 holds both points, the last at 231
    // tenths = 23.1 °C.
    EXPECT_EQ(frame.series(1)->data()->size(), 2);
    EXPECT_DOUBLE_EQ((frame.series(1)->data()->constEnd() - 1)->value, 23.1);
    // Column 0 of the list holds the time, so column 2 is the second channel.
    const QModelIndex cell = frame.valueModel()->index(1, 2);
    EXPECT_EQ(cell.data().toString(), "23,10 °C");
    EXPECT_EQ(frame.valueModel()->index(1, 0).data().toString(), "12,50 s");
}

// SetTimeWindow takes milliseconds; 3500 ms is labelled with two decimals as 3,50 s.
TEST_F(FrameTest, ZoomSetsTheWindowAndItsLabel) {
    frame.chart()->xAxis->setRange(1.0, 4.5);
    frame.SetTimeWindow(3500); // what a rectangle zoom passes on
    EXPECT_EQ(frame.timeWindowMs(), 3500);
    EXPECT_EQ(frame.timeWindowLabel()->text(), "Zeitfenster: [3,50 s]");

    // With automatic scaling on, the track bar switches it off and shows the new span.
    frame.HandleDataRow({0, 200, 200});
    // Rows at 0 and 60000 ms with autoscale on stretch the axis to the whole 60 s. Moving the
    // track bar to 20000 ms then turns autoscale off and shows a 20 s span starting at
    // windowStart.
    frame.HandleDataRow({60000, 300, 300});
    frame.SetAutoScale(true);
    EXPECT_DOUBLE_EQ(timeAxis().upper, 60);
    frame.timeWindowBar()->setValue(20000);
    EXPECT_FALSE(frame.autoScale());
    EXPECT_DOUBLE_EQ(timeAxis().upper - timeAxis().lower, 20);
    EXPECT_DOUBLE_EQ(timeAxis().lower, frame.windowStart());
}

TEST_F(FrameTest, ARectangleZoomSetsTheWindowAtOnce) {
    // The mouse drag needs a shown, exposed chart so that pixel positions map to axis values.
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.HandleDataRow({0, 200, 200});
    frame.HandleDataRow({9000, 250, 250});
    frame.SetAutoScale(true); // mode changes: the zoom must not fall behind them
    frame.SetAutoScale(false);
    QCustomPlot* chart = frame.chart();
    // replot settles the axis layout before coordToPixel converts seconds to pixels.
    chart->replot();
    const int y = chart->axisRect()->center().y();
    const auto at = [&](double seconds) {
        return QPoint(int(chart->xAxis->coordToPixel(seconds)), y);
    };
    // Drag from 2 s to 6 s; the vertical offsets on move and release do not change the expected
    // time range of about 2..6 s, so only the horizontal extent is checked.
    QTest::mousePress(chart, Qt::LeftButton, {}, at(2));
    QTest::mouseMove(chart, at(4) + QPoint(0, 30));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, at(6) + QPoint(0, 40));
    const double span = timeAxis().size();
    EXPECT_NEAR(timeAxis().lower, 2, 0.1);
    EXPECT_NEAR(span, 4, 0.1);
    // The window in milliseconds is the zoomed span rounded, and the label formats that span with
    // the current locale.
    EXPECT_EQ(frame.timeWindowMs(), std::llround(span * 1000));
    EXPECT_EQ(frame.timeWindowLabel()->text(),
              QString("Zeitfenster: [%1 s]").arg(QLocale().toString(span, 'f', 2)));

    // A running measurement follows with the new window, not the one before the zoom.
    frame.HandleDataRow({20000, 260, 260});
    // A row at 20000 ms puts the right edge at 20 s while keeping the zoomed span.
    EXPECT_NEAR(timeAxis().upper, 20, 1e-9);
    EXPECT_NEAR(timeAxis().size(), span, 1e-3);
}

// Each cell text is measured with the list's font; a text as wide as its column or wider fails the
// check.
TEST_F(FrameTest, ValueListColumnsFitTheirWidestText) {
    const auto* list = frame.findChild<QTableView*>("vstValues");
    ASSERT_NE(list, nullptr);
    const auto everyCellFits = [&] {
        const QFontMetrics fm(list->font());
        for (int r = 0; r < frame.valueModel()->rowCount(); ++r)
            for (int c = 0; c < frame.valueModel()->columnCount(); ++c) {
                const QString text = frame.valueModel()->index(r, c).data().toString();
                if (list->columnWidth(c) <= fm.horizontalAdvance(text)) {
                    ADD_FAILURE() << "row " << r << ", column " << c << ": " << text.toStdString();
                    return;
                }
            }
    };
    // Rows arriving one by one widen the columns as their texts grow.
    const int narrow = list->columnWidth(0);
    // Just below a new digit of seconds, rounding to hundredths may carry into it.
    for (quint32 t :
         {1000u, 99999000u, 999999989u, 999999994u, 999999995u, 999999996u, 1234567000u}) {
        SCOPED_TRACE(t);
        frame.HandleDataRow({t, 215, ValueCell(-1234)});
        // flush hands the waiting rows to the list now instead of waiting for the timer, so widths
        // are current when checked.
        frame.valueModel()->flush();
        everyCellFits();
    }
    EXPECT_GT(list->columnWidth(0), narrow);

    // A loaded measurement: far past 10,000 s, below zero and four-digit temperatures.
    TMessungInfo& m = frame.Measurement();
    // 2342290500 ms is 2.342.290,50 s; -405 tenths reads -40,50 °C and 12345 reads 1.234,50 °C.
    m.AddRow({2342290500u, ValueCell(-405), 12345});
    frame.RefreshFromMeasurement(true);
    everyCellFits();
}

// Widths set by the user must survive rows whose texts keep their length: times 11,00 to 19,50 s,
// and first-channel values 215 + t/1000, from 227 to 234 tenths, all keep their character count.
TEST_F(FrameTest, AValueColumnKeepsTheWidthTheUserGaveItWhileItsTextsKeepTheirLength) {
    auto* list = frame.findChild<QTableView*>("vstValues");
    ASSERT_NE(list, nullptr);
    frame.HandleDataRow({11000, 215, 230});
    list->setColumnWidth(0, 200);
    list->setColumnWidth(1, 190);
    for (quint32 t = 12000; t < 20000; t += 500)
        frame.HandleDataRow({t, 215 + t / 1000, 230});
    EXPECT_EQ(list->columnWidth(0), 200);
    EXPECT_EQ(list->columnWidth(1), 190);
}

// The values tab must be current and the window exposed so the table has a real viewport and
// scroll range.
TEST_F(FrameTest, TheValueListFollowsTheEndOnlyWhileItShowsIt) {
    auto* list = frame.findChild<QTableView*>("vstValues");
    auto* tabs = frame.findChild<QTabWidget*>("pctrlMain");
    ASSERT_TRUE(list && tabs);
    frame.show();
    tabs->setCurrentWidget(frame.findChild<QWidget*>("tabValues"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    quint32 t = 0;
    // Each arrival adds rows 500 ms apart and flushes, so the scroll bar reflects them before it
    // is checked.
    const auto arrive = [&](int rows) {
        for (int i = 0; i < rows; ++i, t += 500)
            frame.HandleDataRow({t, 200, 210});
        frame.valueModel()->flush();
    };
    QScrollBar* bar = list->verticalScrollBar();
    arrive(200);
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "at the end: follows";

    bar->setValue(10); // the user reads older rows
    arrive(5);
    EXPECT_EQ(bar->value(), 10);

    bar->setValue(bar->maximum()); // and back at the end, it follows again
    arrive(5);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The newest row is the one drawn at the bottom of the viewport, two pixels above its edge.
    EXPECT_EQ(list->rowAt(list->viewport()->height() - 2), frame.valueModel()->rowCount() - 1);
}

// Rows arriving while the value list is shown leave the chart alone; switched back, it shows
// them all: the window at the newest row, the value axis over a peak that came meanwhile.
// Shown on screen or not: a tab switched back in a window not yet shown catches up as well.
TEST_F(FrameTest, AHiddenChartCatchesUpWhenShownAgain) {
    // Runs once with the window shown and once without; each run builds its own host and page so
    // replots and axes of one run do not carry into the other.
    for (const bool onScreen : {true, false}) {
        SCOPED_TRACE(onScreen ? "window shown" : "window not shown");
        TestHost otherHost;
        TMessungFrame page(otherHost);
        page.resize(900, 600);
        TMessungInfo& m = page.Measurement();
        m.SetChannelCount(2);
        m.GetChannel(0)->DeviceChannel = 1;
        m.GetChannel(1)->DeviceChannel = 2;
        page.BuildChannelViews();
        if (onScreen) {
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        }
        QTabWidget* tabs = page.pages();
        QWidget* chartPage = page.findChild<QWidget*>("tabChart");
        ASSERT_TRUE(chartPage);
        // The first row, at 0 ms, is handled before switching tabs and leaves the window at 0..10
        // s; replots are counted only from here on.
        page.HandleDataRow({0, 200, 210});
        QCoreApplication::processEvents();
        int replots = 0;
        QObject::connect(page.chart(), &QCustomPlot::afterReplot, [&] { ++replots; });

        // Sixty rows at 500 ms steps end at 30 s, and row 30 carries 850 tenths, an 85 °C peak,
        // all while the values tab is current.
        tabs->setCurrentWidget(page.findChild<QWidget*>("tabValues"));
        for (quint32 r = 1; r <= 60; ++r)
            page.HandleDataRow({r * 500, r == 30 ? 850u : 200u, 210});
        QCoreApplication::processEvents();
        EXPECT_EQ(replots, 0) << "the hidden chart was drawn";
        EXPECT_DOUBLE_EQ(timeAxis(page).upper, 10) << "the hidden chart followed";

        // Back on the chart, the window ends at the newest row, 30 - 10 = 20 .. 30 s, and the
        // value axis rises above the 85 °C peak. A redraw is awaited only when the window is on
        // screen.
        tabs->setCurrentWidget(chartPage);
        EXPECT_DOUBLE_EQ(timeAxis(page).lower, 20);
        EXPECT_DOUBLE_EQ(timeAxis(page).upper, 30);
        EXPECT_GT(page.chart()->yAxis->range().upper, 85);
        if (onScreen) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return replots > 0; }, 2000));
        }
        // Further rows are followed at once again.
        page.HandleDataRow({31000, 200, 210});
        EXPECT_DOUBLE_EQ(timeAxis(page).upper, 31);
    }
}

TEST_F(FrameTest, ShowWholeMeasurementFitsTheStoredRanges) {
    // Rows at 0 and 400000 ms with 310 tenths as the highest reading: the whole view spans 0..400
    // s and the value axis tops out at exactly 31 °C. timeWindowMs keeps the real 400000 while the
    // track bar stops at 300000.
    frame.HandleDataRow({0, 200, 150});
    frame.HandleDataRow({400000, 310, 120});
    frame.ShowWholeMeasurement();
    EXPECT_DOUBLE_EQ(timeAxis().lower, 0);
    EXPECT_DOUBLE_EQ(timeAxis().upper, 400);
    EXPECT_DOUBLE_EQ(frame.chart()->yAxis->range().upper, 31);
    EXPECT_EQ(frame.timeWindowMs(), 400000) << "the real span, beyond the bar's range";
    EXPECT_EQ(frame.timeWindowBar()->value(), 300000);
}

// Readings around zero reach the chart and the value list with their sign, and the
// temperature axis keeps every point in view.
TEST_F(FrameTest, ReadingsAroundZeroOnTheChartAndInTheList) {
    // Each case pairs signed tenths with the list text; 32767 tenths shows the German dot
    // thousands separator.
    const struct {
        qint32 tenths;
        const char* text;
    } cases[] = {{-400, "-40,00 °C"},
                 {-1, "-0,10 °C"},
                 {0, "0,00 °C"},
                 {1, "0,10 °C"},
                 {32767, "3.276,70 °C"}};
    quint32 time = 0;
    for (const auto& c : cases)
        frame.HandleDataRow({time += 1000, ValueCell(c.tenths), 0});
    frame.valueModel()->flush();
    EXPECT_LE(frame.chart()->yAxis->range().lower, -40.0) << "running: nothing cut off";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(frame.valueModel()->index(i, 1).data().toString(), cases[i].text);
        EXPECT_DOUBLE_EQ((frame.series(0)->data()->constBegin() + i)->value,
                         cases[i].tenths / 10.0);
    }
    // With autoscale on, the lowest reading, -40 °C, becomes the axis bottom exactly, and the top
    // reaches past 3276.7 °C.
    frame.SetAutoScale(true);
    EXPECT_DOUBLE_EQ(frame.chart()->yAxis->range().lower, -40.0);
    EXPECT_GT(frame.chart()->yAxis->range().upper, 3276.7);
    frame.RefreshFromMeasurement(false);
    EXPECT_DOUBLE_EQ(frame.chart()->yAxis->range().lower, -40.0) << "reloaded from the rows";
}

// The temperature axis with automatic scaling: "Temp. beginnt bei 0 °C" starts it at
// 0 °C unless a curve or the shown band goes lower; unchecked, it starts at the lowest.
TEST_F(FrameTest, TemperatureMinimumBelowZero) {
    // Toggling this checkbox rescales the axis at once, so each setting can be read right after it
    // is set.
    auto* fixedAtZero = frame.findChild<QCheckBox*>("chkTempMinFix");
    ASSERT_TRUE(fixedAtZero);
    struct Case {
        const char* what;
        std::vector<qint32> tenths;
        bool band; // a reference band from -25 °C shown
        double fixed, automatic;
    } cases[] = {
        {"warm", {200, 250, 230}, false, 0.0, 20.0},
        {"freezer", {-185, -190, -180}, false, -19.0, -19.0},
        {"down through zero", {50, -20, -185}, false, -18.5, -18.5},
        {"warm with a band below zero", {200, 250, 230}, true, -25.0, -25.0},
    };
    // Warm readings start the axis at 0 °C when fixed and at their lowest, 20 °C, when not. Below
    // zero, both settings give the lowest reading, -19 or -18.5 °C. A band reaching -25 °C sets
    // the bottom in both.
    for (const Case& c : cases) {
        // Reset before each case so no band, measurement rows or reference rows from the previous
        // case pull the axis.
        frame.ShowReference(false);
        frame.ClearMeasurement();
        frame.Reference().ClearRows();
        if (c.band) {
            // Reference rows read {ms, value, upper tolerance, lower tolerance, ...} in tenths:
            // value 0 with 10 above and 250 below gives a band from -25 to 1 °C.
            ASSERT_TRUE(frame.Reference().AddRow({0, 0, 10, 250, 1}));
            ASSERT_TRUE(frame.Reference().AddRow({3000, 0, 10, 250, 1}));
            frame.ShowReference(true);
        }
        quint32 time = 0;
        for (qint32 v : c.tenths)
            frame.HandleDataRow({time += 1000, ValueCell(v), ValueCell(v)});
        frame.SetAutoScale(true);
        fixedAtZero->setChecked(true);
        EXPECT_DOUBLE_EQ(frame.chart()->yAxis->range().lower, c.fixed) << c.what;
        fixedAtZero->setChecked(false);
        EXPECT_DOUBLE_EQ(frame.chart()->yAxis->range().lower, c.automatic) << c.what;
        frame.SetAutoScale(false);
    }
}

// A freezer run pulls the axis below zero; the next (emptied) measurement begins with the
// default range again instead of the old bottom.
TEST_F(FrameTest, ANewMeasurementStartsWithTheDefaultTemperatureRange) {
    // -185 tenths pulls the axis to -18.5 °C or lower. After ClearMeasurement the bottom is back
    // at 0 °C, and rows at 20 and 25 °C give a top between 25 and 30 °C.
    quint32 time = 0;
    for (qint32 v : {50, -120, -185})
        frame.HandleDataRow({time += 1000, ValueCell(v), ValueCell(v)});
    ASSERT_LE(frame.chart()->yAxis->range().lower, -18.5);
    frame.ClearMeasurement();
    EXPECT_DOUBLE_EQ(frame.chart()->yAxis->range().lower, 0.0);
    for (qint32 v : {200, 250})
        frame.HandleDataRow({time += 1000, ValueCell(v), ValueCell(v)});
    EXPECT_DOUBLE_EQ(frame.chart()->yAxis->range().lower, 0.0);
    EXPECT_GE(frame.chart()->yAxis->range().upper, 25.0);
    EXPECT_LT(frame.chart()->yAxis->range().upper, 30.0) << "sized for the new rows";
}

// Past 24.8 days milliseconds no longer fit an int: the whole view, the track bar and
// the scroll bar work on 64-bit times.
TEST_F(FrameTest, MeasurementsLongerThanAnIntOfMilliseconds) {
    // 0xFFFFFFFF - 5 ms is about 4294967.29 s; 3000000000 already exceeds the largest 32-bit
    // signed int, 2147483647.
    const quint32 end = 0xFFFFFFFFu - 5; // 49.7 days
    frame.HandleDataRow({0, 200, 200});
    frame.HandleDataRow({3000000000u, 210, 210});
    frame.HandleDataRow({end, 220, 220});
    EXPECT_DOUBLE_EQ(timeAxis().upper, end / 1000.0) << "the window follows the newest row";

    frame.ShowWholeMeasurement();
    EXPECT_DOUBLE_EQ(timeAxis().lower, 0);
    EXPECT_DOUBLE_EQ(timeAxis().upper, end / 1000.0);
    EXPECT_EQ(frame.timeWindowMs(), qint64(end));
    EXPECT_EQ(frame.timeWindowBar()->value(), 300000) << "clamped, not wrapped";
    frame.SetAutoScale(true);
    EXPECT_EQ(frame.timeWindowBar()->value(), 300000);
    frame.SetAutoScale(false);

    // A ten-minute window scrolled with the bar reaches the end and comes back.
    frame.SetTimeWindow(600000);
    QScrollBar* bar = frame.scrollBar();
    bar->setValue(bar->maximum());
    EXPECT_NEAR(timeAxis().upper, end / 1000.0, 2.0);
    EXPECT_NEAR(frame.windowStart(), end / 1000.0 - 600, 2.0);
    // At the minimum the window starts at 0 and spans exactly the 600 s that were set.
    bar->setValue(bar->minimum());
    EXPECT_DOUBLE_EQ(timeAxis().lower, 0);
    EXPECT_NEAR(timeAxis().upper, 600, 0.001);
}

// RenameColumn counts the time column as 0, so column 2 is channel 1, and its name Kanal 3 is
// offered as the proposal.
TEST_F(FrameTest, RenamingAColumnRenamesChannelItemAndSeries) {
    ScopedScriptedDialogs d;
    d.text("Ofen oben");
    frame.RenameColumn(2);
    EXPECT_EQ(d.last().caption, "Umbenennen");
    EXPECT_EQ(d.last().text, "Geben Sie den neuen Kanal-Namen ein:");
    EXPECT_EQ(d.last().proposed, "Kanal 3");
    EXPECT_EQ(frame.Measurement().GetChannel(1)->Name, "Ofen oben");
    EXPECT_EQ(frame.curveList()->item(1)->text(), "Ofen oben");
    EXPECT_EQ(frame.series(1)->name(), "Ofen oben");
    EXPECT_EQ(frame.valueModel()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Ofen oben");

    // The entries follow the channel by its place, not by the text they show.
    frame.curveList()->item(0)->setText("anders");
    d.text("Boden");
    // Column 1 is channel 0: its curve entry gets the new name although its shown text was
    // changed, and channel 1's entry stays as it was.
    frame.RenameColumn(1);
    EXPECT_EQ(frame.Measurement().GetChannel(0)->Name, "Boden");
    EXPECT_EQ(frame.curveList()->item(0)->text(), "Boden");
    EXPECT_EQ(frame.series(0)->name(), "Boden");
    EXPECT_EQ(frame.curveList()->item(1)->text(), "Ofen oben");

    frame.RenameColumn(0); // the time column asks nothing
}

TEST_F(FrameTest, CurveColoursAreSwatchesBesideReadableText) {
    // Yellow and lime are unreadable as text on grey: the colour is a swatch, the text stays
    // the list's own; a changed colour changes the swatch.
    ScopedScriptedDialogs d;
    // Reads the centre pixel of a 12x12 rendering of the item's icon, where the curve colour is
    // drawn.
    const auto swatchColour = [&](int row) {
        const QImage image = frame.curveList()->item(row)->icon().pixmap(12, 12).toImage();
        return image.pixelColor(6, 6);
    };
    for (int row = 0; row < frame.curveList()->count(); ++row) {
        EXPECT_EQ(swatchColour(row), ChannelColor(row)) << row;
        // With no foreground role set, the item text keeps the list's own colour.
        EXPECT_EQ(frame.curveList()->item(row)->data(Qt::ForegroundRole), QVariant()) << row;
    }
    // ChangeSelectedSeriesColor works on the current curve row; the scripted colour dialog answers
    // yellow.
    frame.curveList()->setCurrentRow(1);
    d.color(QColor(Qt::yellow));
    frame.ChangeSelectedSeriesColor();
    EXPECT_EQ(swatchColour(1), QColor(Qt::yellow));
    EXPECT_EQ(frame.series(1)->pen().color(), QColor(Qt::yellow));
}

TEST_F(FrameTest, DeletingAChannelOfAProtectedMeasurementNeedsItsPassword) {
    ScopedScriptedDialogs d;
    frame.HandleDataRow({0, 200, 150});
    // Stored in the encoded form that protecting on the info page also produces.
    frame.Measurement().Password = EncodePassword("pw");
    frame.curveList()->setCurrentRow(0);

    // First attempt: Yes to the confirmation, then the password prompt is cancelled, so nothing is
    // deleted. The confirmation defaults to No.
    d.answer(Answer::Yes).cancelInput();
    frame.DeleteSelectedSeries();
    EXPECT_EQ(frame.Measurement().ChannelCount(), 2);
    EXPECT_EQ(d.calls()[0].text, "Wollen Sie die markierte Messreihe wirklich löschen?");
    EXPECT_EQ(d.calls()[0].defaultAnswer, Answer::No);
    EXPECT_EQ(d.calls()[1].text, "Bitte geben Sie das gültige Passwort ein:");

    // Second attempt: a wrong password leads to another prompt, and the right one deletes channel
    // 0. Kanal 3 moves to index 0, and its single point of 150 tenths reads 15.0 °C.
    d.answer(Answer::Yes).text("falsch").text("pw");
    frame.DeleteSelectedSeries();
    EXPECT_EQ(frame.Measurement().ChannelCount(), 1);
    EXPECT_EQ(frame.Measurement().GetChannel(0)->Name, "Kanal 3");
    EXPECT_EQ(frame.curveList()->count(), 1);
    EXPECT_EQ(frame.series(0)->data()->size(), 1);
    EXPECT_DOUBLE_EQ(frame.series(0)->data()->constBegin()->value, 15.0);
}

TEST_F(FrameTest, InterpolatedRowsAreGreyInTheValueList) {
    // Six rows 600 ms apart cover 0..3000 ms. With interpolation on, the rebuilt list and chart
    // each hold 31 rows, which matches a 100 ms step (3000 / 100 + 1).
    for (quint32 i = 0; i < 6; ++i)
        frame.HandleDataRow({i * 600, 200 + i, 100});
    frame.Measurement().SetInterpolation(true);
    frame.RefreshFromMeasurement(false);
    EXPECT_EQ(frame.valueModel()->rowCount(), 31);
    // Row 0 is a measured row and drawn black; row 1 is interpolated and drawn grey 0x80.
    EXPECT_EQ(frame.valueModel()->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::black));
    EXPECT_EQ(frame.valueModel()->index(1, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(frame.series(0)->data()->size(), 31);
}

TEST_F(FrameTest, ReferenceBandIsDrawnAroundTheReference) {
    TReferenzInfo& ref = frame.Reference();
    // Value 200 tenths with 15 above and 10 below puts the upper curve at 21.5 °C and the lower at
    // 19.0 °C, keyed at 1 s.
    ASSERT_TRUE(ref.AddRow({1000, 200, 15, 10, 1}));
    ASSERT_TRUE(ref.AddRow({2000, 210, 15, 10, 1}));
    frame.ShowReference(true);
    QCPGraph* upper = frame.seriesByName("RefUpperSeries");
    QCPGraph* lower = frame.seriesByName("RefLowerSeries");
    ASSERT_TRUE(upper && lower);
    EXPECT_TRUE(upper->visible());
    EXPECT_DOUBLE_EQ(upper->data()->constBegin()->value, 21.5);
    EXPECT_DOUBLE_EQ(lower->data()->constBegin()->value, 19.0);
    EXPECT_DOUBLE_EQ(upper->data()->constBegin()->key, 1.0);
    frame.ShowReference(false);
    EXPECT_FALSE(upper->visible());
}

TEST_F(FrameTest, ShowingAMissingReferenceAsksForOneAndGivesUpOnCancel) {
    ScopedScriptedDialogs d;
    int selections = 0;
    auto choice = RefChoice::LoadFile;
    // Replaces the reference selection dialog; with no reference pages it receives no entries, and
    // -1 picks none of them.
    frame.SetSelectDialog([&](const QVector<RefPageEntry>& entries) {
        ++selections;
        EXPECT_TRUE(entries.isEmpty());
        return std::pair{choice, -1};
    });
    // The selection's "load a file", then the file dialog cancelled.
    d.cancelFile();
    frame.ShowReference(true);
    EXPECT_FALSE(frame.referenceShown());
    ASSERT_EQ(d.calls().size(), 1u);
    // The file dialog's filter names the .mref pattern.
    EXPECT_TRUE(d.last().text.contains("*.mref"));
    // The selection itself cancelled: no file dialog.
    choice = RefChoice::Cancel;
    frame.ShowReference(true);
    EXPECT_FALSE(frame.referenceShown());
    EXPECT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(selections, 2);
}

// A tolerance is a magnitude, the reference a signed temperature: a freezer channel at
// -18.5 °C gives a band from -18.5 - d to -18.5 + d, whatever sign d was typed with.
TEST_F(FrameTest, ExtractionBuildsAReferenceWithTheRoundedTolerance) {
    const quint32 freezer = ValueCell(-185);
    for (quint32 i = 0; i < 1000; ++i)
        frame.HandleDataRow({i * 500, 200 + i % 7, freezer});
    // The typed tolerances map to tenths as follows: 2,5 gives 25, 0,25 gives 2 and 0,35 gives 4.
    // A minus sign is dropped, and 3276,7 is the largest value accepted.
    struct Case {
        const char* text;
        quint32 tenths;
    } cases[] = {{"2,5", 25}, {"0,25", 2}, {"0,35", 4}, {"-2,5", 25}, {"3276,7", 32767}};
    for (const Case& c : cases) {
        // The extract dialog receives the channel names and answers with channel index 1 and the
        // tolerance text.
        frame.SetExtractDialog([&](const QStringList& names) {
            EXPECT_EQ(names, (QStringList{"Kanal 1", "Kanal 3"}));
            return std::optional<std::pair<int, QString>>({1, QString::fromLatin1(c.text)});
        });
        frame.ExtractReference();
        TReferenzInfo& ref = host.extracted;
        ASSERT_EQ(ref.RowCount(), 1000) << c.text;
        EXPECT_EQ(ref.GetRow(999), (TDataRow{999 * 500, freezer, c.tenths, c.tenths, 1})) << c.text;
        // Limits in tenths around the signed reading: a tolerance of 25 gives a band from -210 to
        // -160.
        EXPECT_EQ(ref.UpperLimit(999), -185 + static_cast<qint64>(c.tenths)) << c.text;
        EXPECT_EQ(ref.LowerLimit(999), -185 - static_cast<qint64>(c.tenths)) << c.text;
    }
    // No number, or wider than any device measures: said, and no reference page opens.
    for (const char* text : {"abc", "3276,8", "1e12"}) {
        ScopedScriptedDialogs d;
        const int pages = host.referencePages;
        frame.SetExtractDialog([&](const QStringList&) {
            return std::optional<std::pair<int, QString>>({1, QString::fromLatin1(text)});
        });
        frame.ExtractReference();
        EXPECT_EQ(host.referencePages, pages) << text;
        ASSERT_EQ(d.calls().size(), 1u) << text;
        EXPECT_EQ(d.last().text,
                  QStringLiteral("Die Toleranz \"%1\" ist keine Zahl bis 3.276,7 °C.").arg(text));
    }

    // A page without channels says so and asks its host for no reference page.
    ScopedScriptedDialogs d;
    TestHost emptyHost;
    TMessungFrame empty(emptyHost);
    empty.ExtractReference();
    EXPECT_EQ(d.last().text,
              "Die Messung enthält keine Kanäle, die als Referenz extrahiert werden können.");
    EXPECT_EQ(emptyHost.referencePages, 0);
}

TEST_F(FrameTest, InfoPageAsksOneQuestionPerActionAndShowsWhatTheMeasurementHolds) {
    ScopedScriptedDialogs d;
    auto* protect = frame.findChild<QPushButton*>("btnPassword");
    auto* name = frame.findChild<QLineEdit*>("edtName");
    auto* user = frame.findChild<QComboBox*>("comboUser");
    auto* description = frame.findChild<QPlainTextEdit*>("memoInfo");
    ASSERT_TRUE(protect && name && user && description);
    // Fills the three info fields with texts built from one word so the checks can compare them as
    // a list.
    const auto type = [&](const QString& text) {
        name->setText(text);
        user->setEditText(text + " (Benutzer)");
        description->setPlainText(text + " (Beschreibung)");
    };
    const auto shown = [&] {
        return QStringList{name->text(), user->currentText(), description->toPlainText()};
    };
    const auto held = [&] {
        const TMessungInfo& m = frame.Measurement();
        return QStringList{m.Title, m.User, m.Description};
    };

    // Fields typed before protecting go with it; the new password is typed twice.
    type("Ofen");
    d.text("geheim").text("geheim");
    // Protecting asks for the new password and its confirmation, then stores its encoded form
    // together with the fields typed so far.
    protect->click();
    ASSERT_EQ(d.calls().size(), 2u);
    EXPECT_EQ(d.calls()[0].text, "Bitte geben Sie ein neues Passwort für die Messung ein:");
    EXPECT_EQ(d.calls()[1].text, "Bitte bestätigen Sie das neue Passwort:");
    EXPECT_EQ(frame.Measurement().Password, EncodePassword("geheim"));
    EXPECT_EQ(held(), QStringList({"Ofen", "Ofen (Benutzer)", "Ofen (Beschreibung)"}));
    d.clear();
    // Nothing has changed since protecting, so committing asks nothing.
    frame.CommitInfoFields();
    EXPECT_TRUE(d.calls().empty()) << "nothing left to ask for";

    // Three changed fields, one question; refused, the page shows the measurement's texts.
    type("Neu");
    // Cancelling the password for the three changed fields keeps the stored texts and puts them
    // back into the fields.
    d.cancelInput();
    frame.CommitInfoFields();
    ASSERT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(d.last().text, "Bitte geben Sie das gültige Passwort an, um die Werte für "
                             "\"Messungsname\", \"Benutzername\", \"Beschreibung\" zu übernehmen:");
    EXPECT_EQ(held(), QStringList({"Ofen", "Ofen (Benutzer)", "Ofen (Beschreibung)"}));
    EXPECT_EQ(shown(), held());
    d.clear();
    type("Neu");
    // With the right password, the same three changes are taken with a single question.
    d.text("geheim");
    frame.CommitInfoFields();
    EXPECT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(held(), QStringList({"Neu", "Neu (Benutzer)", "Neu (Beschreibung)"}));
    EXPECT_EQ(shown(), held());
}

TEST_F(FrameTest, SpreadsheetExportsWriteWhatThePageShowsAndOpenIt) {
    QStringList opened;
    // The exports hand each written file to this opener, which records the path; it is reset to
    // nullptr at the end.
    SetDocumentOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    QTemporaryDir dir;
    ScopedScriptedDialogs d;
    // With no rows, the export only says there is nothing to write.
    frame.ExportExcel();
    ASSERT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(d.last().text,
              "Die Messung enthält keine Werte, die gespeichert oder exportiert werden könnten.");

    frame.HandleDataRow({2500, 217, 300});
    frame.HandleDataRow({3000, 218, 301});
    d.clear();
    // A name without an extension gets .xls appended.
    d.file(dir.filePath("probe"));
    frame.ExportExcel();
    ASSERT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(d.last().text, "Excel-Dateien (*.xls)");
    ASSERT_EQ(opened, QStringList{dir.filePath("probe.xls")});
    QFile xls(opened.last());
    ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
    const QByteArray bytes = xls.readAll();
    // Two channels and the two (empty) band curves: 8 columns, 2 data rows.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("090808000000100000000000"
                                                     "00020a0000000300000008000000")));
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("3333333333b33540"))) << "21.7";

    // The page's other exports: the save dialog offers both, the typed extension decides.
    d.clear();
    // Filter index 0 is the .xlsx entry, but the typed .csv decides the format: comma-separated,
    // dot decimals, CRLF line ends, and 300 tenths written as 30.
    d.file(dir.filePath("probe.csv"), 0);
    frame.ExportSpreadsheet(SheetFormat::Xlsx);
    EXPECT_EQ(d.last().text, "Excel 2007-Arbeitsmappen (*.xlsx);;CSV-Dateien (*.csv)");
    ASSERT_EQ(opened.last(), dir.filePath("probe.csv"));
    QFile csv(opened.last());
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), "Zeit [s],Kanal 1,Kanal 3\r\n2.5,21.7,30\r\n3,21.8,30.1\r\n");

    // Either dialog writes the format of the worksheet extension typed into it.
    struct Typed {
        bool xlsDialog;
        const char* name;
        const char* written;
        QByteArray start;
    } typed[] = {
        {true, "quer.csv", "quer.csv", "Zeit [s],"},
        {true, "quer.XLSX", "quer.XLSX", "PK"},
        {true, "quer.txt", "quer.txt.xls", QByteArray::fromHex("0908")},
        {false, "quer.xls", "quer.xls", QByteArray::fromHex("0908")},
    };
    // The xls dialog keeps csv and xlsx names as typed, and any other extension gets .xls
    // appended. An .xlsx file is a zip archive, so it starts with PK.
    for (const Typed& t : typed) {
        d.clear();
        d.file(dir.filePath(t.name), 0);
        if (t.xlsDialog)
            frame.ExportExcel();
        else
            frame.ExportSpreadsheet(SheetFormat::Xlsx);
        ASSERT_EQ(opened.last(), dir.filePath(t.written)) << t.name;
        QFile file(opened.last());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(t.start)) << t.name;
    }

    // A failed write says which file and opens nothing.
    d.clear();
    opened.clear();
    // The missing subdirectory makes the write fail; the second call is the error naming the path
    // with native separators.
    d.file(dir.filePath("missing/probe.xls"));
    frame.ExportExcel();
    ASSERT_EQ(d.calls().size(), 2u);
    EXPECT_EQ(d.last().caption, "Fehler");
    EXPECT_TRUE(d.last().text.contains(QDir::toNativeSeparators(dir.filePath("missing/probe.xls"))))
        << d.last().text.toStdString();
    EXPECT_TRUE(opened.isEmpty());
    SetDocumentOpener(nullptr);
}

TEST_F(FrameTest, ALongMeasurementIsNotCutToFitTheXlsSheet) {
    QStringList opened;
    SetDocumentOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    // 16384 rows are one more than an .xls sheet holds.
    for (quint32 i = 0; i < 16384; ++i)
        frame.HandleDataRow({i * 500, 200, 300});
    QTemporaryDir dir;
    ScopedScriptedDialogs d;
    // Declined: nothing is written or opened.
    d.answer(Answer::No);
    frame.ExportExcel();
    ASSERT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(d.last().text, "Die Messung hat 16.384 Zeilen; ein .xls-Arbeitsblatt fasst "
                             "höchstens 16.383 Datenzeilen.\nStattdessen als Excel 2007 (.xlsx) "
                             "oder CSV exportieren?");
    EXPECT_TRUE(opened.isEmpty());

    d.clear();
    // Accepted: the save dialog opens on its first filter, .xlsx, and only lang.xlsx is written.
    d.answer(Answer::Yes).file(dir.filePath("lang"), 0);
    frame.ExportExcel();
    ASSERT_EQ(d.calls().size(), 2u);
    EXPECT_EQ(d.last().filterIndex, 0);
    ASSERT_EQ(opened, QStringList{dir.filePath("lang.xlsx")});
    EXPECT_TRUE(QFile::exists(dir.filePath("lang.xlsx")));
    EXPECT_FALSE(QFile::exists(dir.filePath("lang.xls")));
    SetDocumentOpener(nullptr);
}
