// Interpolation rewrites the rows on a worker while the window's thread goes on painting and
// running timers: the views must not read the rows meanwhile, and must match them after.
#include "views/messung_frame.h"

#include "model/excursions.h"
#include "model/messung_info.h"
#include "model/range_stats.h"
#include "model/referenz_info.h"
#include "support/page_host.h"
#include "support/test_env.h"
#include "views/value_list_model.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QLabel>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Enough rows that the work outlasts many turns of the event loop.
constexpr int kRows = 1'000'000;

QString cellText(const ValueListModel& model, int row, int column) {
    return model.index(row, column).data().toString();
}
} // namespace

TEST(RowsRewrittenOnAWorker, ListAndCursorWaitForTheRowsAndMatchThemAfter) {
    const LocaleScope german(germanLocale());
    PageHost host;
    TMessungFrame page(host);
    page.resize(900, 600);
    TMessungInfo& m = page.Measurement();
    m.SetChannelCount(2);
    m.GetChannel(0)->Name = "Kanal 1";
    m.GetChannel(1)->Name = "Kanal 2";
    page.BuildChannelViews();
    m.ReserveRows(kRows);
    for (int r = 0; r < kRows; ++r)
        m.AddRow(
            {static_cast<quint32>(r) * 1000, ValueCell(200 + r % 10), ValueCell(-50 + r % 7), 1});
    page.RefreshFromMeasurement(false);
    // A band over the whole run, with channel 2 outside it throughout: an open excursion.
    TReferenzInfo& ref = page.Reference();
    ASSERT_TRUE(ref.AddRow({0, 200, 30, 30, 1}));
    ASSERT_TRUE(ref.AddRow({static_cast<quint32>(kRows) * 1000, 200, 30, 30, 1}));
    page.ShowReference(true);
    page.SetCursorOn(true);
    page.SetSecondCursor(true);
    page.SetCursorTime(1, 400'500);
    page.show();
    // The arrow held on the chart walks the cursor on a timer, through the work.
    ASSERT_TRUE(page.HandleKeyDown(Qt::Key_Right, Qt::NoModifier));

    page.pages()->setCurrentIndex(1);
    QTableView* list = page.valueList();
    ValueListModel& model = *page.valueModel();
    list->scrollTo(model.index(kRows / 2, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    const int first = list->rowAt(0);
    const int last = list->rowAt(list->viewport()->height() - 1);
    ASSERT_GE(first, 0);
    ASSERT_GT(last, first);
    QStringList shown;
    for (int r = first; r <= last; ++r)
        shown << cellText(model, r, 0) + "|" + cellText(model, r, 1) + "|" + cellText(model, r, 2);
    auto* label = page.cursorPanel()->findChild<QLabel*>("lblChannel0");
    ASSERT_NE(label, nullptr);
    const QString labelBefore = label->text();

    // While the work runs, the list is scrolled, painted and asked, and the chart replotted.
    int ticks = 0;
    QStringList faults;
    QTimer poke;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (!page.findChild<QProgressDialog*>("BusyProgress")) return;
        ++ticks;
        const int top = list->rowAt(0);
        const int bottom = list->rowAt(list->viewport()->height() - 1);
        for (int r = top; r >= 0 && r <= bottom; ++r) {
            const QString text =
                cellText(model, r, 0) + "|" + cellText(model, r, 1) + "|" + cellText(model, r, 2);
            // Lines in view when the work began keep their texts; others show nothing.
            const QString expected = r >= first && r <= last ? shown[r - first] : "||";
            if (text != expected && faults.size() < 5)
                faults << QStringLiteral("line %1: \"%2\"").arg(r).arg(text);
        }
        if (label->text() != labelBefore && faults.size() < 5)
            faults << "cursor label became " + label->text();
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(ticks % 2 ? bar->value() + 3 * bar->pageStep() : first);
        list->viewport()->repaint();
        page.chart()->replot();
    });
    poke.start(5);
    QAction* interpolate = page.findChild<QAction*>("btnMeasurementInterpolate");
    ASSERT_NE(interpolate, nullptr);
    interpolate->trigger();
    poke.stop();
    EXPECT_TRUE(page.HandleKeyUp(Qt::Key_Right, Qt::NoModifier));

    ASSERT_GT(ticks, 0) << "the list was asked while the worker ran";
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    EXPECT_TRUE(m.Interpolated);

    // Afterwards the list shows the rewritten rows: five interpolated ones in every second.
    const int rows = m.RowCount();
    ASSERT_EQ(rows, 6 * kRows - 5);
    EXPECT_FALSE(model.suspended());
    EXPECT_EQ(model.rowCount(), rows);
    EXPECT_EQ(cellText(model, 6, 0), "1,00 s");
    EXPECT_EQ(model.index(6, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::black));
    EXPECT_EQ(model.index(5, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(cellText(model, rows - 1, 0), "999.999,00 s");
    EXPECT_EQ(cellText(model, rows - 1, 2), "-5,00 °C");
    QScrollBar* bar = list->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum()) << "the list shows the end, as after any refresh";
    EXPECT_EQ(page.series(0)->data()->size(), rows);

    // The cursor panel and the excursion list judge the rewritten rows.
    const TRangeStats stats(m);
    const std::optional<qint32> value = stats.ValueAt(0, page.cursorTime(page.activeCursor()));
    ASSERT_TRUE(value);
    EXPECT_TRUE(label->text().endsWith(QLocale().toString(*value / 10.0, 'f', 1) + " °C"))
        << label->text().toStdString();
    ASSERT_NE(page.ShownExcursions(), nullptr);
    EXPECT_EQ(*page.ShownExcursions(), FindExcursions(m, ToleranceBand(ref)));

    // And back: the measured rows alone.
    interpolate->trigger();
    EXPECT_FALSE(m.Interpolated);
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(cellText(model, 1, 0), "1,00 s");
    EXPECT_EQ(page.series(0)->data()->size(), kRows);
}
