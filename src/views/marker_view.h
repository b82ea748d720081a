#pragma once

#include <QObject>

class MeasurementSession;
class QAction;
class QCustomPlot;
class QToolBar;
class QWidget;

// The markers of the session's document on the chart: drawn while "Marker ein/ausblenden"
// is down and drawn anew whenever they change; "Marker bearbeiten" edits them, and the
// space bar sets one at the newest row while measuring.
class MarkerView : public QObject {
    Q_OBJECT
public:
    // The two buttons go onto `toolbar`; the dialog opens over `parent`.
    MarkerView(MeasurementSession& session, QCustomPlot* chart, QToolBar* toolbar, QWidget* parent);

    bool Shown() const;
    void SetShown(bool shown);
    // Draws every marker (or none) without touching the button.
    void Draw();
    void Remove();
    void Edit();
    // A marker at the newest row, shown at once; false (and said in the status line) when
    // the measurement has all the markers it can have.
    bool AddNow();

Q_SIGNALS:
    void statusText(const QString& text);

private:
    MeasurementSession& session_;
    QCustomPlot* chart_;
    QWidget* parent_;
    QAction* show_;
};
