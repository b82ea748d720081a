// The page's side of the tolerance alarm: which band the session judges the rows against,
// the curve list's red entries, and the chart showing an excursion chosen in the list.

#include "model/excursions.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "session/measurement_session.h"
#include "views/alarm_view.h"
#include "views/messung_frame.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <qcustomplot.h>

namespace {
const QColor kAlarmRed(200, 0, 0);
} // namespace

void TMessungFrame::BuildAlarmViews() {
    FAlarmView = new AlarmView(*FSession, host_.settings(), this);
    StatusBar->addPermanentWidget(FAlarmView->label());
    // Below the pages, so the list stays in sight beside the chart and the value list.
    auto* page = qobject_cast<QBoxLayout*>(this->layout());
    page->insertWidget(page->indexOf(StatusBar), FAlarmView);
    connect(FAlarmView, &AlarmView::excursionChosen, this, &TMessungFrame::ShowExcursionInChart);
    connect(FAlarmView, &AlarmView::channelsOutside, this, &TMessungFrame::MarkChannelsOutside);
}

QLabel* TMessungFrame::alarmLabel() const {
    return FAlarmView->label();
}

QTableWidget* TMessungFrame::excursionList() const {
    return FAlarmView->list();
}

void TMessungFrame::SetAlarmBeep(std::function<void()> beep) {
    FAlarmView->SetBeep(std::move(beep));
}

const std::vector<Excursion>* TMessungFrame::ShownExcursions() const {
    const ExcursionWatcher* watcher = FSession->Excursions();
    return watcher ? &watcher->Excursions() : nullptr;
}

void TMessungFrame::UpdateExcursions() {
    if (FShowReference && FReference->RowCount() > 0)
        FSession->SetToleranceBand(ToleranceBand(*FReference));
    else
        FSession->SetToleranceBand(std::nullopt);
}

// A channel outside the band has its curve list entry in red; the others keep their look.
void TMessungFrame::MarkChannelsOutside(const QList<int>& channels) {
    for (int i = 0; i < lvCurves->count(); ++i) {
        QListWidgetItem* item = lvCurves->item(i);
        // Only the channels' own entries, which come first in channel order.
        const int c = item->data(Qt::UserRole).toInt();
        if (c != i || i >= FMeasurement->ChannelCount()) continue;
        if (channels.contains(c)) {
            item->setBackground(kAlarmRed);
            item->setForeground(Qt::white);
        } else if (item->data(Qt::BackgroundRole).isValid()) {
            item->setData(Qt::BackgroundRole, QVariant());
            item->setData(Qt::ForegroundRole, QVariant());
        }
    }
}

void TMessungFrame::ShowExcursionInChart(const Excursion& e) {
    if (FAutoScale) SetAutoScale(false);
    // The excursion a little right of the left edge, in the window chosen, or whole when
    // it is longer.
    const double start = e.startMs / 1000.0;
    const double span =
        std::max(chValues->xAxis->range().size(), (e.endMs - e.startMs) / 1000.0 * 1.25);
    chValues->xAxis->setRange(start - span * 0.1, start + span * 0.9);
    FWindowStart = chValues->xAxis->range().lower;
    pctrlMain->setCurrentIndex(0);
    chValues->replot(QCustomPlot::rpQueuedReplot);
}
