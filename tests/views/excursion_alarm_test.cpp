// The tolerance alarm on a measurement page: channels leaving the shown band while rows
// arrive, and the list of excursions of a finished measurement.
#include "model/excursions.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "report/report_data.h"
#include "support/page_host.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"
#include "views/messung_frame.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// A page whose acquisition runs as far as the page can tell.
class LivePage : public TMessungFrame {
public:
    using TMessungFrame::TMessungFrame;
    // Exposes the protected RunningChanged so a test can put the page into its running state
    // without any acquisition.
    void SetRunning(bool on) { RunningChanged(on); }
};

class AlarmTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the German locale is set before the page formats
    // anything, and host exists before page takes it.
    AlarmTest() : german(germanLocale()), page(host) {
        page.resize(900, 600);
        TMessungInfo& m = page.Measurement();
        m.SetChannelCount(2);
        m.GetChannel(0)->Name = "Kanal 1";
        m.GetChannel(0)->DeviceChannel = 1;
        m.GetChannel(1)->Name = "Kanal 3";
        m.GetChannel(1)->DeviceChannel = 2;
        page.BuildChannelViews();
        // 19.0 to 21.0 °C for a minute.
        page.Reference().AddRow({0, 200, 10, 10, 1});
        page.Reference().AddRow({60000, 200, 10, 10, 1});
        // The beep is replaced by a counter, so the tests count sounds instead of hearing them.
        page.SetAlarmBeep([this] { ++beeps; });
    }
    bool red(int channel) const {
        // A channel counts as red when its entry in the curve list has any background set.
        return page.curveList()->item(channel)->data(Qt::BackgroundRole).isValid();
    }
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = page.excursionList()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    // The list counts as shown when its parent widget is not hidden. This is independent of
    // whether the page itself is on screen.
    bool listShown() const { return !page.excursionList()->parentWidget()->isHidden(); }

    LocaleScope german;
    PageHost host;
    LivePage page;
    int beeps = 0;
};
} // namespace

TEST_F(AlarmTest, AChannelOutsideIsShownAtOnceAndRestoredWhenBack) {
    host.settings().SetAlarmBeep(true);
    page.ShowReference(true);
    page.SetRunning(true);
    QLabel* status = page.alarmLabel();

    page.HandleDataRow({1000, 200, 200});
    EXPECT_FALSE(red(0) || red(1));
    EXPECT_TRUE(status->isHidden());
    EXPECT_EQ(page.excursionList()->rowCount(), 0);
    EXPECT_TRUE(listShown());

    // 21.5 °C leaves the 21.0 °C limit at 2 s: one channel turns red, the status line names it,
    // one beep sounds, and a still-open excursion is listed.
    page.HandleDataRow({2000, 200, 215});
    EXPECT_FALSE(red(0));
    EXPECT_TRUE(red(1));
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->text(), "Kanal 3 außerhalb des Toleranzbands seit 00:00:02");
    EXPECT_EQ(beeps, 1);
    ASSERT_EQ(page.excursionList()->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), "Kanal 3");
    EXPECT_EQ(cell(0, 2), "00:00:02 (noch außerhalb)");

    // Kanal 1 falls to 18.5 °C while Kanal 3 stays out at 22.0 °C. Only the newly leaving channel
    // beeps. The status names both channels, each with its own start time.
    page.HandleDataRow({3000, 185, 220});
    EXPECT_TRUE(red(0) && red(1));
    EXPECT_EQ(status->text(), "2 Kanäle außerhalb des Toleranzbands: Kanal 1 seit 00:00:03; "
                              "Kanal 3 seit 00:00:02");
    EXPECT_EQ(status->toolTip(), status->text());
    EXPECT_EQ(beeps, 2) << "one beep for each channel that leaves, none for staying out";
    ASSERT_EQ(page.excursionList()->rowCount(), 2);
    // A running excursion's cells follow a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell(0, 2) == "00:00:03 (noch außerhalb)"; }, 2000));
    EXPECT_EQ(cell(0, 3), "1,00 °C über dem Band");

    // 21.0 °C lies exactly on the limit and counts as inside, which closes both excursions. The
    // largest deviations are kept: 22.0 − 21.0 = 1.00 and 19.0 − 18.5 = 0.50.
    page.HandleDataRow({4000, 200, 210});
    EXPECT_FALSE(red(0) || red(1));
    EXPECT_TRUE(status->isHidden());
    const QString rows[][4] = {{"Kanal 3", "00:00:02", "00:00:03", "1,00 °C über dem Band"},
                               {"Kanal 1", "00:00:03", "00:00:03", "0,50 °C unter dem Band"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(cell(r, c), rows[r][c]) << r << "," << c;
    // The list shown live must equal what FindExcursions computes afterwards from the stored rows
    // and the same band.
    EXPECT_EQ(*page.ShownExcursions(),
              FindExcursions(page.Measurement(), ToleranceBand(page.Reference())));

    host.settings().SetAlarmBeep(false);
    // 25.0 °C still turns the channel red, but no beep sounds.
    page.HandleDataRow({5000, 250, 200});
    EXPECT_TRUE(red(0));
    EXPECT_EQ(beeps, 2) << "no sound unless switched on";
}

// Six channels with long names outside at once: the status line says how many and names
// what fits; the page asks for no more room than before.
TEST(AlarmText, ManyChannelsOutsideDoNotWidenThePage) {
    const LocaleScope german(germanLocale());
    PageHost host;
    LivePage page(host);
    TMessungInfo& m = page.Measurement();
    m.SetChannelCount(6);
    for (int c = 0; c < 6; ++c) {
        m.GetChannel(c)->Name = QStringLiteral("Ofen Nord, Fühler oben links %1").arg(c + 1);
        m.GetChannel(c)->DeviceChannel = static_cast<quint16>(c + 1);
    }
    page.BuildChannelViews();
    page.Reference().AddRow({0, 200, 10, 10, 1});
    page.Reference().AddRow({60000, 200, 10, 10, 1});
    page.SetAlarmBeep([] {});
    page.ShowReference(true);
    page.SetRunning(true);
    page.resize(900, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The size hint is taken before any alarm, so the comparison shows that the long status text
    // does not raise it.
    const QSize before = page.minimumSizeHint();

    page.HandleDataRow({1000, 200, 200, 200, 200, 200, 200});
    page.HandleDataRow({2000, 250, 250, 250, 250, 250, 250});
    QLabel* status = page.alarmLabel();
    ASSERT_FALSE(status->isHidden());
    EXPECT_TRUE(status->text().startsWith(
        "6 Kanäle außerhalb des Toleranzbands: Ofen Nord, Fühler oben links 1 seit 00:00:02; "));
    EXPECT_TRUE(status->text().endsWith("Ofen Nord, Fühler oben links 6 seit 00:00:02"));
    // The text is wider than the page, yet the minimum width must not grow, the page keeps its 900
    // pixels, and the label ends inside it.
    EXPECT_GT(status->sizeHint().width(), page.width()) << "more text than room";
    QApplication::processEvents();
    EXPECT_LE(page.minimumSizeHint().width(), before.width());
    EXPECT_EQ(page.width(), 900);
    EXPECT_LE(status->geometry().right(), page.width());
    page.SetRunning(false);
}

// Without SetRunning the page is not running, so rows are only listed. The two rows at 25.0 °C
// make one excursion.
TEST_F(AlarmTest, RowsOfAReadOutAreListedWithoutAlarm) {
    host.settings().SetAlarmBeep(true);
    page.ShowReference(true);
    page.HandleDataRow({1000, 250, 200});
    page.HandleDataRow({2000, 250, 200});
    EXPECT_EQ(page.excursionList()->rowCount(), 1);
    EXPECT_FALSE(red(0));
    EXPECT_TRUE(page.alarmLabel()->isHidden());
    EXPECT_EQ(beeps, 0);
}

TEST_F(AlarmTest, AFinishedMeasurementIsJudgedAgainstTheShownBand) {
    TMessungInfo& m = page.Measurement();
    for (quint32 t = 0; t <= 10000; t += 1000)
        m.AddRow({t, ValueCell(t == 4000 ? 230 : 200), ValueCell(t >= 8000 ? 180 : 200), 1});
    page.RefreshFromMeasurement(false);
    EXPECT_EQ(page.ShownExcursions(), nullptr) << "no band shown";
    EXPECT_FALSE(listShown());

    page.ShowReference(true);
    ASSERT_NE(page.ShownExcursions(), nullptr);
    EXPECT_EQ(page.ShownExcursions()->size(), 2u);
    EXPECT_TRUE(listShown());
    EXPECT_EQ(page.excursionList()->rowCount(), 2);
    // No channel turns red here, because the page is not running.
    EXPECT_FALSE(red(1)) << "the live alarm belongs to a running measurement";
    EXPECT_EQ(page.ReportData().excursions, *page.ShownExcursions()) << "the report's data";

    // A wider band takes in the 23 °C.
    page.Reference().ClearRows();
    // A band of ±4.0 °C gives 16.0–24.0 °C, which takes in both 23.0 and 18.0. LoadReferenceSeries
    // makes the page judge the rows again.
    page.Reference().AddRow({0, 200, 40, 40, 1});
    page.Reference().AddRow({60000, 200, 40, 40, 1});
    page.LoadReferenceSeries();
    EXPECT_EQ(page.excursionList()->rowCount(), 0);

    // Rows changed and reloaded: judged again.
    m.SetRow(5, {5000, ValueCell(300), ValueCell(200), 1}, false);
    page.RefreshFromMeasurement(false);
    ASSERT_EQ(page.excursionList()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), "00:00:05");

    // A renamed channel is listed under its new name.
    ScopedScriptedDialogs d;
    // The scripted text dialog supplies the new name that RenameColumn asks for.
    d.text(QStringLiteral("Ofen"));
    page.RenameColumn(1);
    EXPECT_EQ(cell(0, 0), "Ofen");

    // A double click shows the place in the chart.
    page.SetAutoScale(true);
    // The double click switches off automatic scaling first, because otherwise the axes would be
    // scaled again. It then brings the chart page to the front and moves the view to include 5 s.
    emit page.excursionList()->cellDoubleClicked(0, 0);
    EXPECT_FALSE(page.autoScale());
    EXPECT_EQ(page.pages()->currentIndex(), 0);
    EXPECT_TRUE(page.chart()->xAxis->range().contains(5.0));

    page.ShowReference(false);
    EXPECT_EQ(page.ShownExcursions(), nullptr);
    EXPECT_FALSE(listShown());
    EXPECT_FALSE(page.ReportData().excursions.has_value());
}

// The Info page lists each channel's statistics, with the band's times while one is shown,
// and follows the rows while it is in view.
TEST_F(AlarmTest, TheInfoPageShowsEachChannelsStatistics) {
    page.show();
    // Index 2 is the Info page, and it must be the current page for the table to follow new rows.
    page.pages()->setCurrentIndex(2);
    auto* table = page.findChild<QTableWidget*>("tblStatistics");
    ASSERT_NE(table, nullptr);
    // The first channel reads 20.0, 25.0 and 20.0 °C, and the second a constant 15.0 °C.
    for (const auto& row : {TDataRow{0, 200, 150}, {1000, 250, 150}, {2000, 200, 150}})
        page.HandleDataRow(row);
    // The table fills after a delay, so the test waits up to 3 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 2; }, 3000));
    const auto text = [&](int r, int c) { return table->item(r, c)->text(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return text(0, 2).startsWith("25,0 °C bei 1,0 s"); }, 3000))
        << text(0, 2).toStdString();
    // Along the line, 0–1 s averages (20 + 25) / 2 = 22.5 and so does 1–2 s, so the time mean is
    // 22.5 °C, not the row mean of 23.3.
    EXPECT_EQ(text(0, 3), QStringLiteral("22,5 °C")); // the line's mean over two seconds
    // The constant second channel shows 0,00 K in this column.
    EXPECT_EQ(text(1, 4), QStringLiteral("0,00 K"));
    EXPECT_EQ(table->columnCount(), 6);

    page.ShowReference(true);
    // Showing the band adds four time columns, taking the table from 6 to 10 columns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->columnCount() == 10; }, 3000));
    EXPECT_EQ(text(0, 6), QStringLiteral("1,0 s")); // 0–1 s inside, 1–2 s above
    EXPECT_EQ(text(0, 7), QStringLiteral("1,0 s"));
    EXPECT_EQ(text(1, 8), QStringLiteral("2,0 s")); // 15 °C lies below 19–21 °C
}
