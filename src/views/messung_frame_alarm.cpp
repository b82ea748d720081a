// The page's side of the tolerance alarm: which band the session judges the rows against,
// and the chart showing an excursion chosen in the list.

#include "model/excursions.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "session/measurement_session.h"
#include "views/alarm_view.h"
#include "views/chart_view.h"
#include "views/messung_frame.h"

#include <QBoxLayout>
#include <QStatusBar>
#include <QTabWidget>

void TMessungFrame::BuildAlarmViews() {
    FAlarmView = new AlarmView(*FSession, host_.settings(), this);
    StatusBar->addPermanentWidget(FAlarmView->label());
    // Below the pages, so the list stays in sight beside the chart and the value list.
    auto* page = qobject_cast<QBoxLayout*>(this->layout());
    page->insertWidget(page->indexOf(StatusBar), FAlarmView);
    connect(FAlarmView, &AlarmView::excursionChosen, this, &TMessungFrame::ShowExcursionInChart);
    connect(FAlarmView, &AlarmView::channelsOutside, FChartView, &ChartView::MarkChannelsOutside);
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

void TMessungFrame::ShowExcursionInChart(const Excursion& e) {
    FChartView->ShowExcursion(e);
    pctrlMain->setCurrentIndex(0);
}
