#include "views/chart_gestures.h"

#include <qcustomplot.h>

#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {
// Below this many pixels a side of the rectangle is a slip of the hand, not a choice.
constexpr int kTinyPixels = 5;
// A rectangle flatter than this zooms the time axis alone.
constexpr int kFlatPixels = 12;
// The time span shown per notch of the wheel (towards the user: out).
constexpr double kWheelFactor = 0.8;
} // namespace

ChartGestures::ChartGestures(QCustomPlot* plot, Callbacks callbacks)
    : QObject(plot), plot_(plot), callbacks_(std::move(callbacks)) {
    plot_->installEventFilter(this);
}

void ChartGestures::rectangleDone(const QRect& rect) {
    if (!enabled_) return;
    if (rect.width() < kTinyPixels && rect.height() < kTinyPixels) return;
    // A drag that ends left of where it began undoes the zoom, as in the charts many
    // long-time users know.
    if (releaseAt_.x() < pressAt_.x()) {
        if (callbacks_.undoZoom) callbacks_.undoZoom();
        return;
    }
    QCPAxis* time = plot_->xAxis;
    QCPAxis* temperature = plot_->yAxis;
    if (rect.width() >= kTinyPixels)
        time->setRange(time->pixelToCoord(rect.left()), time->pixelToCoord(rect.right()));
    if (rect.height() >= kFlatPixels)
        temperature->setRange(temperature->pixelToCoord(rect.bottom()),
                              temperature->pixelToCoord(rect.top()));
    if (callbacks_.timeAxisChanged) callbacks_.timeAxisChanged();
    plot_->replot();
}

bool ChartGestures::eventFilter(QObject* watched, QEvent* event) {
    if (watched != plot_ || !enabled_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            pressAt_ = releaseAt_ = e->position().toPoint();
            return false; // the plot draws the rectangle
        }
        if (e->button() == Qt::RightButton || e->button() == Qt::MiddleButton) {
            if (!plot_->axisRect()->rect().contains(e->position().toPoint())) return false;
            panning_ = true;
            panFrom_ = e->position();
            plot_->setCursor(Qt::ClosedHandCursor);
            return true; // no rectangle for these buttons
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!panning_) return false;
        const QPointF now = e->position();
        QCPAxis* time = plot_->xAxis;
        QCPAxis* temperature = plot_->yAxis;
        const double dt = time->pixelToCoord(panFrom_.x()) - time->pixelToCoord(now.x());
        const double dT =
            temperature->pixelToCoord(panFrom_.y()) - temperature->pixelToCoord(now.y());
        time->moveRange(dt);
        temperature->moveRange(dT);
        panFrom_ = now;
        if (callbacks_.timeAxisChanged) callbacks_.timeAxisChanged();
        plot_->replot(QCustomPlot::rpQueuedReplot);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            releaseAt_ = e->position().toPoint();
            return false;
        }
        if (panning_ && (e->button() == Qt::RightButton || e->button() == Qt::MiddleButton)) {
            panning_ = false;
            plot_->unsetCursor();
            return true;
        }
        return false;
    }
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        const double notches = e->angleDelta().y() / 120.0;
        if (notches == 0) return false;
        QCPAxis* time = plot_->xAxis;
        const double centre = time->pixelToCoord(e->position().x());
        time->scaleRange(std::pow(kWheelFactor, notches), centre);
        if (callbacks_.timeAxisChanged) callbacks_.timeAxisChanged();
        plot_->replot(QCustomPlot::rpQueuedReplot);
        return true;
    }
    default:
        return false;
    }
}
