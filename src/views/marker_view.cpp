/*
 * Shows the document's markers on the chart and lets the user edit or add them. The checkable show
 * action decides whether markers are on the chart. Draw clears all markers, redraws them and
 * stores each caption's item index in its marker; Remove clears them and resets those indices to
 * -1. The session's markersChanged signal redraws only while markers are shown, and both Edit and
 * AddNow end by raising it.
 */
#include "views/marker_view.h"

#include "model/messung_info.h"
#include "session/measurement_session.h"
#include "views/action_icons.h"
#include "views/manage_markers_form.h"
#include "views/marker_drawing.h"

#include <qcustomplot.h>

#include <QAction>
#include <QToolBar>
#include <QToolButton>

MarkerView::MarkerView(MeasurementSession& session, QCustomPlot* chart, QToolBar* toolbar,
                       QWidget* parent)
    : QObject(parent), session_(session), chart_(chart), parent_(parent),
      show_(new QAction(ActionIcon(34), tr("Marker ein/ausblenden"), parent)) {
    show_->setObjectName(QStringLiteral("btnShowMarker"));
    show_->setToolTip(show_->text());
    show_->setCheckable(true);
    toolbar->addAction(show_);
    // The toolbar button gets the action's object name so it can be found by that name.
    if (auto* b = qobject_cast<QToolButton*>(toolbar->widgetForAction(show_)))
        b->setObjectName(show_->objectName());
    // triggered fires only on user clicks, not on setChecked, so SetShown draws on its own.
    connect(show_, &QAction::triggered, this, [this](bool down) {
        if (down)
            Draw();
        else
            Remove();
    });
    auto* edit = new QAction(ActionIcon(35), tr("Marker bearbeiten"), parent);
    edit->setObjectName(QStringLiteral("btnEditMarker"));
    edit->setToolTip(edit->text());
    toolbar->addAction(edit);
    if (auto* b = qobject_cast<QToolButton*>(toolbar->widgetForAction(edit)))
        b->setObjectName(edit->objectName());
    connect(edit, &QAction::triggered, this, [this] { Edit(); });
    connect(&session_, &MeasurementSession::markersChanged, this, [this] {
        if (Shown()) Draw();
    });
}

bool MarkerView::Shown() const {
    return show_->isChecked();
}

void MarkerView::SetShown(bool shown) {
    // setChecked does not emit triggered, so this does not draw a second time; Draw runs even when
    // the state was already shown, which redraws.
    if (show_->isChecked() != shown) show_->setChecked(shown);
    if (shown)
        Draw();
    else
        Remove();
}

void MarkerView::Draw() {
    // Clearing first keeps a redraw from stacking a second set of lines.
    Remove();
    TMessungInfo& m = session_.Document();
    for (int i = 0; i < m.MarkerCount(); ++i) {
        TMarkerInfo* marker = m.GetMarker(i);
        marker->DrawingIndex = DrawMarker(chart_, marker->Time, marker->Text, true);
    }
    // A queued replot merges several requests made in one pass of the event loop.
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void MarkerView::Remove() {
    RemoveMarkerDrawings(chart_);
    TMessungInfo& m = session_.Document();
    for (int i = 0; i < m.MarkerCount(); ++i)
        m.GetMarker(i)->DrawingIndex = -1;
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void MarkerView::Edit() {
    {
        // The inner scope destroys the dialog before markersChanged is raised.
        TManageMarkersForm form(session_.Document(), parent_);
        form.exec();
    }
    session_.MarkersChanged();
}

bool MarkerView::AddNow() {
    TMessungInfo& m = session_.Document();
    const int rows = m.RowCount();
    // The marker goes at the time of the last row, or at 0 when there are no rows.
    const quint32 time = rows > 0 ? m.GetTime(rows - 1) : 0;
    // A negative result means the measurement already holds kMaxMarkers markers.
    if (m.AddMarker(time, tr("Unbenannt")) < 0) {
        Q_EMIT statusText(
            tr("Eine Messung kann höchstens %1 Marker haben.").arg(TMessungInfo::kMaxMarkers));
        return false;
    }
    session_.MarkersChanged();    // drawn anew while shown
    // While hidden, markersChanged draws nothing, so turning the markers on draws all of them, the
    // new one included.
    if (!Shown()) SetShown(true); // the earlier markers with it
    return true;
}
