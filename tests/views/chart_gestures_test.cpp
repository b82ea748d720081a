/*
 * Tests ChartGestures on a QCustomPlot: the mouse wheel zooms the time axis, right and middle
 * drags pan, and left-button rectangles zoom, undo or are ignored. The fixture lays out a 600×400
 * plot showing 0–100 s by 0–50 °C and counts how often each of the two callbacks given to
 * ChartGestures is called. The helpers x() and y() turn seconds and degrees into pixels, and
 * mouse() sends synthetic events, so each test can be written in chart units.
 */
#include "views/chart_gestures.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {
class GesturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        plot.resize(600, 400);
        plot.setSelectionRectMode(QCP::srmCustom);
        plot.xAxis->setRange(0, 100);
        plot.yAxis->setRange(0, 50);
        plot.replot(); // lays out the axis rect, so pixels map to coordinates
        // The first callback counts into changed and the second into undone. The tests read these
        // counts to see which outcome a gesture reported.
        gestures = new ChartGestures(&plot, {[this] { ++changed; }, [this] { ++undone; }});
    }
    void mouse(QEvent::Type type, Qt::MouseButton button, QPointF at) {
        // Press and move report the button as held, as Qt does during a drag. A release reports no
        // button held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent e(type, at, plot.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&plot, &e);
    }
    double x(double seconds) const { return plot.xAxis->coordToPixel(seconds); }
    double y(double degrees) const { return plot.yAxis->coordToPixel(degrees); }

    QCustomPlot plot;
    ChartGestures* gestures = nullptr;
    int changed = 0;
    int undone = 0;
};
} // namespace

TEST_F(GesturesTest, WheelZoomsTheTimeAxisAroundThePointer) {
    const QPointF at(x(25), y(20));
    // A vertical angle delta of 120 is one wheel notch. With the pointer at 25 s, keeping that
    // time in place at a size of 80 gives the range 25 − 0.8·25 = 5 to 85.
    QWheelEvent e(at, plot.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&plot, &e);
    EXPECT_NEAR(plot.xAxis->range().size(), 80, 1e-9);
    EXPECT_NEAR(plot.xAxis->pixelToCoord(at.x()), 25, 1e-6) << "the time under the pointer stays";
    EXPECT_EQ(plot.yAxis->range(), QCPRange(0, 50)) << "temperatures are left alone";
    EXPECT_EQ(changed, 1);
}

TEST_F(GesturesTest, RightAndMiddleDragsPanWithoutARectangle) {
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        // Both ranges are reset on each pass, so the middle-button run starts from the same view
        // as the right-button run.
        plot.xAxis->setRange(0, 100);
        plot.yAxis->setRange(0, 50);
        const QPointF from(x(50), y(25));
        const QPointF to(x(60), y(30)); // 10 s right, 5 °C up
        mouse(QEvent::MouseButtonPress, button, from);
        mouse(QEvent::MouseMove, button, to);
        mouse(QEvent::MouseButtonRelease, button, to);
        // Dragging the content 10 s right and 5 °C up moves the view the other way: 0–100 becomes
        // −10–90, and 0–50 becomes −5–45.
        EXPECT_NEAR(plot.xAxis->range().lower, -10, 1e-6);
        EXPECT_NEAR(plot.xAxis->range().size(), 100, 1e-6);
        EXPECT_NEAR(plot.yAxis->range().lower, -5, 1e-6);
        EXPECT_FALSE(plot.selectionRect()->isActive());
    }
}

TEST_F(GesturesTest, RectanglesZoomUndoOrAreIgnored) {
    const auto drag = [&](QPointF from, QPointF to) {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, from);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to);
        // The test hands the finished pixel rectangle to rectangleDone itself, normalized so that
        // a drag in any direction gives a positive width and height.
        gestures->rectangleDone(QRectF(from, to).normalized().toRect());
    };
    drag({x(10), y(10)}, {x(10) + 3, y(10) + 3}); // a slip of the hand
    EXPECT_EQ(plot.xAxis->range(), QCPRange(0, 100));
    EXPECT_EQ(changed, 0);

    // The rectangle is many pixels wide but only 4 pixels high. The 0.3 s tolerance allows for
    // toRect rounding the corners to whole pixels.
    drag({x(20), y(20)}, {x(40), y(20) + 4}); // nearly flat: time only
    EXPECT_NEAR(plot.xAxis->range().lower, 20, 0.3);
    EXPECT_NEAR(plot.xAxis->range().upper, 40, 0.3);
    EXPECT_EQ(plot.yAxis->range(), QCPRange(0, 50));
    EXPECT_EQ(changed, 1);

    drag({x(30), y(40)}, {x(35), y(10)}); // a real rectangle: both axes
    EXPECT_NEAR(plot.yAxis->range().lower, 10, 0.3);
    EXPECT_NEAR(plot.yAxis->range().upper, 40, 0.3);

    // The same corners as before, but dragged from lower right to upper left, call the undo
    // callback instead of zooming.
    drag({x(35), y(10)}, {x(30), y(40)}); // to the upper left: undo
    EXPECT_EQ(undone, 1);

    gestures->setEnabled(false); // automatic scaling rules the axes
    const QCPRange before = plot.xAxis->range();
    // This rectangle would otherwise zoom the time axis, but the range must stay exactly as it
    // was.
    drag({x(31), y(30)}, {x(34), y(20)});
    EXPECT_EQ(plot.xAxis->range(), before);
}
