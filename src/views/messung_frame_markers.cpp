// The page's markers: what the main window and the keys ask of them goes to the marker view.
#include "views/marker_view.h"
#include "views/messung_frame.h"

void TMessungFrame::BuildMarkerButtons() {
    FMarkerView = new MarkerView(*FSession, chart(), tbarMessung, this);
    connect(FMarkerView, &MarkerView::statusText, this, &TMessungFrame::SetStatusText);
}

bool TMessungFrame::markersShown() const {
    return FMarkerView && FMarkerView->Shown();
}

void TMessungFrame::SetMarkersShown(bool shown) {
    FMarkerView->SetShown(shown);
}

void TMessungFrame::ShowMarkers() {
    FMarkerView->Draw();
}

void TMessungFrame::HideMarkers() {
    FMarkerView->Remove();
}

void TMessungFrame::EditMarkers() {
    FMarkerView->Edit();
}

void TMessungFrame::AddMarkerNow() {
    FMarkerView->AddNow();
}
