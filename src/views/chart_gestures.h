#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QCustomPlot;
class QCPRange;

// The mouse gestures of a measurement chart, as users of plotting programs expect them:
// - left drag to the lower right: zoom into the rectangle (a nearly flat one zooms the time
//   axis only, a tiny one is ignored);
// - left drag to the upper left: undo the zoom (the whole measurement);
// - right or middle drag: pan both axes;
// - mouse wheel: zoom the time axis around the pointer;
// - double click: the whole measurement (connected by the page).
// The page switches them off while automatic scaling rules the axes.
class ChartGestures : public QObject {
public:
    struct Callbacks {
        // After a zoom or pan changed the time axis (the page updates its window and label).
        std::function<void()> timeAxisChanged;
        // A drag to the upper left.
        std::function<void()> undoZoom;
    };

    ChartGestures(QCustomPlot* plot, Callbacks callbacks);
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    // Handles the rectangle the plot's selection reported (in pixels, normalised).
    void rectangleDone(const QRect& rect);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCustomPlot* plot_;
    Callbacks callbacks_;
    bool enabled_ = true;
    bool panning_ = false;
    QPointF panFrom_;
    QPoint pressAt_;
    QPoint releaseAt_;
};
