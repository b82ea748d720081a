// Other runs laid over the page's chart ("Vergleichen mit…"); the chart view keeps them.
#include "views/chart_view.h"
#include "views/compare_form.h"
#include "views/messung_frame.h"

// Opens the comparison dialog over this page's measurement and the measurement pages the host
// lists. An overlay is added only when the dialog is accepted and names a source run, so
// cancelling or choosing nothing leaves the chart as it was.
void TMessungFrame::CompareWith() {
    TCompareForm form(*FMeasurement, host_.MeasurementPages(this), this);
    if (form.exec() != QDialog::Accepted || !form.Source()) return;
    AddOverlay(*form.Source(), form.SourceName(), form.Alignment());
}

bool TMessungFrame::AddOverlay(const TMessungInfo& source, const QString& name,
                               const OverlayAlignment& alignment) {
    // Each overlay call goes straight to the chart view, so overlay ids and indexes are those the
    // chart view keeps.
    return FChartView->AddOverlay(source, name, alignment);
}

void TMessungFrame::RemoveOverlay(int id) {
    FChartView->RemoveOverlay(id);
}

int TMessungFrame::overlayCount() const {
    return FChartView->overlayCount();
}

const RunOverlay& TMessungFrame::overlay(int index) const {
    return FChartView->overlay(index);
}

bool TMessungFrame::IsOverlayItem(const QListWidgetItem* item) {
    return ChartView::IsOverlayItem(item);
}
