#include "model/messung_info.h"
#include "platform/settings_backend.h"
#include "settings/global_vars.h"
#include "support/page_host.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"
#include "views/manage_markers_form.h"
#include "views/marker_drawing.h"
#include "views/messung_frame.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
using Answer = Dialogs::Answer;

// One tick of a timer, without waiting for it.
void fire(QTimer* timer) {
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

// A page with three channels and rows every second from 10 s to 20 s; channel c reads
// 20,0 + c °C plus one degree per second.
class PageTest : public ::testing::Test {
protected:
    PageTest() : german(germanLocale()), page(host) {
        page.resize(1000, 700);
        TMessungInfo& m = page.Measurement();
        m.SetChannelCount(3);
        for (int c = 0; c < 3; ++c)
            m.GetChannel(c)->Name = QStringLiteral("K%1").arg(c + 1);
        for (int s = 10; s <= 20; ++s)
            m.AddRow({quint32(s * 1000), quint32(200 + (s - 10) * 10), quint32(210 + (s - 10) * 10),
                      quint32(220 + (s - 10) * 10), 1});
        page.RefreshFromMeasurement(true);
        page.chart()->xAxis->setRange(10, 20);
    }
    QLabel* label(const QString& name) const {
        return page.cursorPanel()->findChild<QLabel*>(name);
    }
    QList<QCPAbstractItem*> items(int tag) const {
        QList<QCPAbstractItem*> found;
        for (int i = 0; i < page.chart()->itemCount(); ++i)
            if (page.chart()->item(i)->property("tag").toInt() == tag)
                found << page.chart()->item(i);
        return found;
    }

    LocaleScope german;
    ScopedScriptedDialogs dialogs;
    PageHost host;
    TMessungFrame page;
};

struct MarkerDialogTest : ::testing::Test {
    MarkerDialogTest() : german(germanLocale()), form(m) {}
    QString cell(int row, int column) const {
        return form.model()->index(row, column).data().toString();
    }
    void edit(int row, int column, const QString& text) {
        form.model()->setData(form.model()->index(row, column), text, Qt::EditRole);
    }
    void focus(int row) { form.markerList()->setCurrentIndex(form.model()->index(row, 0)); }

    LocaleScope german;
    TemporaryProgramFolder folder;
    ScopedScriptedDialogs dialogs;
    TMessungInfo m;
    TManageMarkersForm form;
};
} // namespace

TEST_F(MarkerDialogTest, AddAndInsertPlaceMarkersBetweenTheirNeighbours) {
    form.Add();
    form.Add();
    EXPECT_EQ(cell(0, 1), "10,00 s");
    EXPECT_EQ(cell(1, 1), "20,00 s");
    EXPECT_EQ(cell(1, 2), "Unbenannt");

    m.GetMarker(0)->Text = "erster";
    m.GetMarker(1)->Text = "zweiter";
    focus(1);
    form.Insert();
    ASSERT_EQ(m.MarkerCount(), 3);
    EXPECT_EQ(cell(1, 0), "2");
    EXPECT_EQ(cell(1, 1), "15,00 s");
    EXPECT_EQ(cell(2, 0), "3");
    EXPECT_EQ(cell(2, 2), "zweiter");

    // Before the first marker the new one goes halfway from 0.
    m.GetMarker(0)->Time = 7000;
    focus(0);
    form.Insert();
    EXPECT_EQ(cell(0, 1), "3,50 s");
    EXPECT_EQ(cell(1, 2), "erster");

    // Without a focused row Insert appends, 10 s after the last marker.
    form.markerList()->setCurrentIndex({});
    form.Insert();
    EXPECT_EQ(m.GetMarker(m.MarkerCount() - 1)->Time, 30000);
}

TEST_F(MarkerDialogTest, TypedNumbersAndTimes) {
    for (const char* name : {"A", "B", "C"})
        m.AddMarker(1000, name);
    // What is no place or time of a marker is refused with a message that says the range.
    const char* noPlace = "Erlaubt sind Zahlen von 0 bis 1000000.";
    const char* noTime = "Erlaubt sind Zahlen von 0 s bis 4294967,295 s.";
    struct Case {
        int row, column;
        const char* typed;
        const char* order; // marker texts afterwards
        quint32 timeOfFirst;
        const char* refused; // the end of the message, none when taken
    } cases[] = {
        {2, 0, "0", "CAB", 1000, nullptr},   // 0 moves to the first place
        {0, 0, "17", "ABC", 1000, nullptr},  // above the count: the last place
        {0, 0, "2,4", "BAC", 1000, nullptr}, // rounded
        {0, 0, "abc", "BAC", 1000, noPlace},     {0, 0, "-1", "BAC", 1000, noPlace},
        {0, 1, "12,5", "BAC", 12500, nullptr},   {0, 1, "12.5", "BAC", 12500, noTime},
        {0, 1, "abc", "BAC", 12500, noTime},     {0, 1, "-12,5", "BAC", 12500, noTime},
        {0, 1, "9999999", "BAC", 12500, noTime}, {0, 1, "4294967,295", "BAC", 4294967295u, nullptr},
        {0, 1, "0,0004", "BAC", 0, nullptr},
    };
    dialogs.requireOkAnswers(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto shown = dialogs.messages().size();
        edit(c.row, c.column, QString::fromLatin1(c.typed));
        QString order;
        for (int i = 0; i < m.MarkerCount(); ++i)
            order += m.GetMarker(i)->Text;
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(m.GetMarker(0)->Time, c.timeOfFirst);
        ASSERT_EQ(dialogs.messages().size(), shown + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(dialogs.last().caption, "Fehler");
            EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("\"%1\"").arg(c.typed)));
            EXPECT_TRUE(dialogs.last().text.endsWith(QString::fromUtf8(c.refused)))
                << dialogs.last().text.toStdString();
        }
    }
    edit(1, 2, "Tür auf");
    EXPECT_EQ(m.GetMarker(1)->Text, "Tür auf");
}

TEST_F(MarkerDialogTest, DeletingAsksFirst) {
    for (const char* name : {"A", "B", "C"})
        m.AddMarker(1000, name);
    form.Delete(); // no focused row: nothing asked, nothing deleted
    EXPECT_EQ(m.MarkerCount(), 3);
    focus(1);
    dialogs.answer(Answer::No).answer(Answer::Yes);
    form.Delete();
    EXPECT_EQ(m.MarkerCount(), 3);
    form.Delete();
    ASSERT_EQ(m.MarkerCount(), 2);
    EXPECT_EQ(m.GetMarker(1)->Text, "C");
    EXPECT_EQ(dialogs.last().text, "Wollen Sie den aktuell markierten Marker wirklich löschen?");
    EXPECT_EQ(dialogs.last().defaultAnswer, Answer::Yes);

    dialogs.answer(Answer::No).answer(Answer::Yes);
    form.ClearList();
    EXPECT_EQ(m.MarkerCount(), 2);
    EXPECT_EQ(dialogs.last().defaultAnswer, Answer::No);
    form.ClearList();
    EXPECT_EQ(m.MarkerCount(), 0);
    EXPECT_EQ(form.model()->rowCount(), 0);
}

TEST_F(MarkerDialogTest, KeysOfTheList) {
    form.show();
    QTableView* list = form.markerList();
    list->setFocus();
    // Down on an empty list starts the timer; its tick appends and stops it.
    QTest::keyPress(list, Qt::Key_Down);
    ASSERT_TRUE(form.addTimer()->isActive());
    fire(form.addTimer());
    EXPECT_FALSE(form.addTimer()->isActive());
    EXPECT_EQ(m.MarkerCount(), 1);
    QTest::keyRelease(list, Qt::Key_Down);
    // Insert and Delete act when the key comes up.
    focus(0);
    QTest::keyPress(list, Qt::Key_Insert);
    EXPECT_EQ(m.MarkerCount(), 1);
    QTest::keyRelease(list, Qt::Key_Insert);
    EXPECT_EQ(m.MarkerCount(), 2);
    dialogs.answer(Answer::Yes);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(m.MarkerCount(), 1);
}

TEST_F(PageTest, MarkersAreDrawnWithCaptionsCentredOnTheirLines) {
    TMessungInfo& m = page.Measurement();
    m.AddMarker(12000, "Tür auf");
    m.AddMarker(15500, "Tür zu");
    page.show();
    page.SetMarkersShown(true);
    page.chart()->replot();
    ASSERT_EQ(items(kMarkerLineTag).size(), 2);
    ASSERT_EQ(items(kMarkerCaptionTag).size(), 2);
    auto* caption = static_cast<QCPItemText*>(page.chart()->item(m.GetMarker(1)->DrawingIndex));
    EXPECT_EQ(caption->text(), "Tür zu");
    // Zoomed elsewhere, the caption still stands over its line, 5 pixels below the top.
    page.chart()->xAxis->setRange(14, 16);
    page.chart()->replot();
    const QPointF at = caption->position->pixelPosition();
    EXPECT_NEAR(at.x(), page.chart()->xAxis->coordToPixel(15.5), 1);
    EXPECT_NEAR(at.y(), page.chart()->axisRect()->top() + 5, 1);

    page.SetMarkersShown(false);
    EXPECT_TRUE(items(kMarkerLineTag).isEmpty());
    EXPECT_TRUE(items(kMarkerCaptionTag).isEmpty());
    EXPECT_EQ(m.GetMarker(0)->DrawingIndex, -1);
}

TEST_F(PageTest, SpaceBarWithoutARunningMeasurementAddsNothing) {
    EXPECT_FALSE(page.HandleKeyDown(Qt::Key_Space, {}));
    EXPECT_FALSE(page.HandleKeyUp(Qt::Key_Space, {}));
    EXPECT_EQ(page.Measurement().MarkerCount(), 0);
    EXPECT_FALSE(page.markersShown());
}

namespace {
// A page whose acquisition runs as far as the page can tell.
class LivePage : public TMessungFrame {
public:
    using TMessungFrame::TMessungFrame;
    void SetRunning(bool on) { RunningChanged(on); }
};
} // namespace

// The space bar marks the newest row however long the run: 24.8 days and more are past
// what a signed 32-bit count of milliseconds holds.
TEST(LongRunMarkers, SpaceBarMarksRowsPastTwentyFiveDays) {
    const LocaleScope german(germanLocale());
    ScopedScriptedDialogs dialogs;
    PageHost host;
    LivePage page(host);
    page.resize(1000, 700);
    TMessungInfo& m = page.Measurement();
    m.SetChannelCount(1);
    page.BuildChannelViews();
    page.SetRunning(true);
    const quint32 times[] = {2147483000u, 2147484000u, 3000000000u, 4294967000u};
    for (quint32 t : times) {
        SCOPED_TRACE(t);
        page.HandleDataRow({t, 200});
        EXPECT_TRUE(page.HandleKeyDown(Qt::Key_Space, {}));
        EXPECT_TRUE(page.HandleKeyUp(Qt::Key_Space, {}));
        const TMarkerInfo* marker = m.GetMarker(m.MarkerCount() - 1);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->Time, t);
    }
    // Drawn where the row is, and listed with that time.
    QList<double> lines;
    for (int i = 0; i < page.chart()->itemCount(); ++i)
        if (page.chart()->item(i)->property("tag").toInt() == kMarkerLineTag)
            lines << static_cast<QCPItemStraightLine*>(page.chart()->item(i))->point1->coords().x();
    EXPECT_EQ(lines, (QList<double>{2147483.0, 2147484.0, 3000000.0, 4294967.0}));
    TManageMarkersForm form(m);
    EXPECT_EQ(form.model()->index(2, 1).data().toString(), "3.000.000,00 s");
    // Typed in the dialog, such a time is taken too.
    form.model()->setData(form.model()->index(0, 1), "4000000", Qt::EditRole);
    EXPECT_EQ(m.GetMarker(0)->Time, 4000000000u);
    page.SetRunning(false);
}

TEST_F(PageTest, SwitchingTheCursorOnBringsItIntoView) {
    struct Case {
        qint64 before;
        double lower, upper;
        qint64 after;
    } cases[] = {
        {0, 100, 110, 105000},    // not placed yet
        {-300, 100, 110, 105000}, // left of zero
        {5000, 100, 110, 105000}, // outside the view
        {12340, 10, 20, 12340},   // in view: stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        page.SetCursorOn(false);
        page.SetCursorTime(0, c.before);
        page.chart()->xAxis->setRange(c.lower, c.upper);
        page.SetCursorOn(true);
        EXPECT_EQ(page.cursorTime(0), c.after);
        EXPECT_TRUE(page.cursorLine(0)->visible());
        EXPECT_TRUE(page.cursorPanel()->isVisibleTo(&page));
    }
    page.SetCursorOn(false);
    EXPECT_FALSE(page.cursorLine(0)->visible());
    EXPECT_EQ(label("lblChannel0"), nullptr);
}

TEST_F(PageTest, PanelShowsEachChannelOrThatThereIsNoValue) {
    page.SetCursorTime(0, 12500);
    page.SetCursorOn(true);
    EXPECT_EQ(label("lblTime")->text(), "12,50 s");
    const char* expected[] = {"22,5 °C", "23,5 °C", "24,5 °C"};
    for (int i = 0; i < 3; ++i) {
        QLabel* l = label(QStringLiteral("lblChannel%1").arg(i));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text(), expected[i]);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), page.series(i)->pen().color());
    }
    // Before the first row and after the last there is no temperature to show.
    for (qint64 ms : {9950, 20001}) {
        page.SetCursorTime(0, ms);
        EXPECT_EQ(label("lblChannel1")->text(), "–");
    }
    page.SetCursorTime(0, 20000);
    EXPECT_EQ(label("lblChannel1")->text(), "31,0 °C");
}

TEST_F(PageTest, LabelPlacements) {
    page.SetCursorOn(true);
    struct Case {
        int placement;
        int height, top;
        int lefts[3];
        bool captions;
        const char* text;
    } cases[] = {
        {1, 48, 25, {60, 120, 180}, true, "20,0 °C"},
        {2, 28, 5, {60, 160, 260}, false, "K1: 20,0 °C"},
        {0, 28, 5, {60, 120, 180}, false, "20,0 °C"},
        {2, 28, 5, {60, 160, 260}, false, "K1: 20,0 °C"}, // from none to left
        {1, 48, 25, {60, 120, 180}, true, "20,0 °C"},
    };
    page.SetCursorTime(0, 10000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        page.SetLabelPlacement(c.placement);
        EXPECT_EQ(host.settings().TCLabel(), c.placement);
        EXPECT_EQ(page.cursorPanel()->height(), c.height);
        EXPECT_EQ(label("lblTime")->y(), c.top);
        for (int i = 0; i < 3; ++i) {
            QLabel* value = label(QStringLiteral("lblChannel%1").arg(i));
            EXPECT_EQ(value->pos(), QPoint(c.lefts[i], c.top));
            QLabel* caption = label(QStringLiteral("lblChannelCaption%1").arg(i));
            EXPECT_EQ(caption != nullptr, c.captions);
            if (caption) {
                EXPECT_EQ(caption->pos(), QPoint(c.lefts[i], 5));
                EXPECT_EQ(caption->text(), QStringLiteral("K%1").arg(i + 1));
            }
        }
        EXPECT_EQ(label("lblChannel0")->text(), c.text);
    }
    // The menu marks the placement in use.
    Q_EMIT page.cursorMenu()->aboutToShow();
    for (QAction* a : page.cursorMenu()->actions())
        if (a->objectName().startsWith("menuLabel"))
            EXPECT_EQ(a->isChecked(), a->objectName() == "menuLabelTop")
                << a->objectName().toStdString();
}

TEST_F(PageTest, ArrowKeysMoveTheCursorInSteps) {
    page.SetCursorTime(0, 15000);
    EXPECT_FALSE(page.HandleKeyDown(Qt::Key_Right, {})); // cursor off: the key is not ours
    page.SetCursorOn(true);

    // Held for a second: twenty ticks of 50 ms; the key's own repeats change nothing.
    EXPECT_TRUE(page.HandleKeyDown(Qt::Key_Right, {}));
    ASSERT_TRUE(page.cursorTimer()->isActive());
    EXPECT_EQ(page.cursorTimer()->interval(), 50);
    for (int tick = 0; tick < 20; ++tick) {
        fire(page.cursorTimer());
        EXPECT_TRUE(page.HandleKeyUp(Qt::Key_Right, {}, true));
        EXPECT_TRUE(page.HandleKeyDown(Qt::Key_Right, {}, true));
    }
    EXPECT_TRUE(page.HandleKeyUp(Qt::Key_Right, {}));
    EXPECT_FALSE(page.cursorTimer()->isActive());
    EXPECT_EQ(page.cursorTime(0), 16000);
    EXPECT_EQ(label("lblTime")->text(), "16,00 s");
    EXPECT_EQ(label("lblChannel0")->text(), "26,0 °C");

    // A tap shorter than a tick moves one step.
    page.HandleKeyDown(Qt::Key_Left, {});
    page.HandleKeyUp(Qt::Key_Left, {});
    EXPECT_EQ(page.cursorTime(0), 15950);
    EXPECT_FALSE(page.HandleKeyUp(Qt::Key_Left, {})); // timer already stopped

    // Walked past the edge, the cursor takes the view along.
    page.chart()->xAxis->setRange(10, 16);
    page.SetCursorTime(0, 16000);
    page.HandleKeyDown(Qt::Key_Right, {});
    page.HandleKeyUp(Qt::Key_Right, {});
    EXPECT_DOUBLE_EQ(page.chart()->xAxis->range().upper, 16.05);
    EXPECT_DOUBLE_EQ(page.chart()->xAxis->range().size(), 6);

    // On the value list the arrows are the list's.
    page.pages()->setCurrentIndex(1);
    EXPECT_FALSE(page.HandleKeyDown(Qt::Key_Right, {}));
    EXPECT_FALSE(page.cursorTimer()->isActive());
}

TEST_F(PageTest, DraggingTheLineMovesTheCursorNotTheView) {
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.SetCursorTime(0, 12000);
    page.SetCursorOn(true);
    page.chart()->replot();
    QCustomPlot* chart = page.chart();
    const QCPRange before = chart->xAxis->range();
    const int y = chart->axisRect()->center().y();
    const QPoint from(qRound(chart->xAxis->coordToPixel(12.0)) + 2, y);
    const QPoint to(qRound(chart->xAxis->coordToPixel(17.0)), y);
    QTest::mousePress(chart, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), chart->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
    EXPECT_NEAR(page.cursorTime(0), 17000, 50);
    EXPECT_EQ(chart->xAxis->range(), before);
    EXPECT_EQ(chart->selectionRectMode(), QCP::srmCustom) << "zooming works again after the drag";
}

// Two cursors over the hand-made curve: K1 rises from 20,0 °C at 10 s by 1 °C a second.
TEST_F(PageTest, TwoCursorsMeasureBetweenThem) {
    page.SetCursorTime(0, 12000);
    page.SetCursorOn(true);
    page.SetSecondCursor(true);
    EXPECT_EQ(page.activeCursor(), 1);
    page.SetCursorTime(1, 16600);
    QWidget* panel = page.cursorDeltaPanel();
    ASSERT_TRUE(panel->isVisibleTo(&page));
    EXPECT_EQ(panel->findChild<QLabel*>("lblDeltaTime")->text(),
              "Cursor 1: 12,00 s    Cursor 2: 16,60 s    Δt = 4,60 s");
    // The row of K2: 23,0 at 12 s, 27,6 at 16,6 s, mean halfway, 1 °C/s = 60 °C/min.
    auto rowOf = [&](int channel) {
        QStringList texts;
        QLabel* name = panel->findChild<QLabel*>(QStringLiteral("lblDeltaChannel%1").arg(channel));
        if (!name) return texts;
        auto* grid = static_cast<QGridLayout*>(panel->layout());
        int r, c, rs, cs;
        grid->getItemPosition(grid->indexOf(name), &r, &c, &rs, &cs);
        for (int col = 0; col < 8; ++col)
            texts << static_cast<QLabel*>(grid->itemAtPosition(r, col)->widget())->text();
        return texts;
    };
    EXPECT_EQ(rowOf(1), (QStringList{"K2", "23,0 °C", "27,6 °C", "4,6 °C", "23,0 °C", "27,6 °C",
                                     "25,3 °C", "60,00"}));
    // The cursors the other way round: the differences turn, the slope and extremes stay.
    page.SetCursorTime(0, 19000);
    page.SetCursorTime(1, 11000);
    EXPECT_EQ(rowOf(0), (QStringList{"K1", "29,0 °C", "21,0 °C", "-8,0 °C", "21,0 °C", "29,0 °C",
                                     "25,0 °C", "60,00"}));
    // A cursor beyond the rows: no value there, no difference; the extremes of what is.
    page.SetCursorTime(1, 25000);
    EXPECT_EQ(rowOf(0),
              (QStringList{"K1", "29,0 °C", "–", "–", "29,0 °C", "30,0 °C", "29,5 °C", "–"}));
    // A hidden curve leaves the panel; the arrow keys move the active cursor.
    page.curveList()->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(rowOf(2).isEmpty());
    EXPECT_FALSE(rowOf(1).isEmpty());
    page.HandleKeyDown(Qt::Key_Left, {});
    page.HandleKeyUp(Qt::Key_Left, {});
    EXPECT_EQ(page.cursorTime(1), 24950);
    EXPECT_EQ(page.cursorTime(0), 19000);

    page.SetCursorOn(false);
    EXPECT_FALSE(page.secondCursorOn());
    EXPECT_FALSE(page.cursorLine(1)->visible());
}
