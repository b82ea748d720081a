// The page's chart (see ChartView): what the rest of the program asks of it, the reference
// band it shows, and renaming, deleting and extracting channels.
#include "model/measurement_protection.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "platform/dialogs.h"
#include "session/measurement_session.h"
#include "views/analysis_view.h"
#include "views/chart_view.h"
#include "views/cursor_view.h"
#include "views/info_view.h"
#include "views/messung_frame.h"
#include "views/value_list_model.h"
#include "views/value_list_view.h"

#include <qcustomplot.h>

#include <QToolButton>

// These accessors hand on ChartView's widgets and state without checks, so each needs FChartView
// to be built already.
QCustomPlot* TMessungFrame::chart() const {
    return FChartView->chart();
}

QListWidget* TMessungFrame::curveList() const {
    return FChartView->curveList();
}

QSlider* TMessungFrame::timeWindowBar() const {
    return FChartView->timeWindowBar();
}

QLabel* TMessungFrame::timeWindowLabel() const {
    return FChartView->timeWindowLabel();
}

QScrollBar* TMessungFrame::scrollBar() const {
    return FChartView->scrollBar();
}

bool TMessungFrame::autoScale() const {
    return FChartView->autoScale();
}

qint64 TMessungFrame::timeWindowMs() const {
    return FChartView->timeWindowMs();
}

double TMessungFrame::windowStart() const {
    return FChartView->windowStart();
}

// The page's own flag: ShowReference sets it and resets it when no reference could be chosen. The
// alarm and the .xlsx/.csv exports read it; the band's rows alone do not decide.
bool TMessungFrame::referenceShown() const {
    return FShowReference;
}

TRowCurve* TMessungFrame::series(int index) const {
    return FChartView->series(index);
}

QCPGraph* TMessungFrame::seriesByName(const QString& name) const {
    return FChartView->seriesByName(name);
}

int TMessungFrame::ChannelItemCount() const {
    return FChartView->ChannelItemCount();
}

void TMessungFrame::InitAxes() {
    FChartView->InitAxes();
}

void TMessungFrame::SetAutoScale(bool on) {
    FChartView->SetAutoScale(on);
}

void TMessungFrame::SetTimeWindow(qint64 spanMs) {
    FChartView->SetTimeWindow(spanMs);
}

void TMessungFrame::ShowWholeMeasurement() {
    FChartView->ShowWholeMeasurement();
}

// The curves, the value list's columns and the analysis channels are rebuilt first; the band is
// loaded last, so it is drawn over the new curves and the excursions are judged again.
void TMessungFrame::BuildChannelViews() {
    FChartView->BuildCurves();
    FValueView->SetChannels();
    FAnalysisView->SetChannels();
    LoadReferenceSeries();
}

void TMessungFrame::FitValueColumns() {
    FValueView->FitColumns();
}

// The cursor view and the chart's curves learn of the new rows before anything reads them. The
// band and the excursions follow even when the measurement is empty.
void TMessungFrame::RefreshFromMeasurement(bool rebuild) {
    const TMessungInfo& m = *FMeasurement;
    FCursorView->RowsReplaced();
    // New curves (rebuild) take the rows in themselves.
    FChartView->RowsReplaced(!rebuild);
    LoadReferenceSeries();
    // With no rows, the chart is only replotted. There is no rebuild, no title or info update, and
    // no measurementLoaded.
    if (m.RowCount() == 0) {
        FChartView->chart()->replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    if (rebuild) BuildChannelViews();

    FValueView->ShowAllRows();
    FChartView->TakeExtent();
    FChartView->UpdateScrollBar();
    FChartView->UpdateTitle();
    FInfoView->Fill();
    LoadReferenceSeries();
    // Setting auto scale to its current value applies the scaling again to the extent just taken.
    FChartView->SetAutoScale(FChartView->autoScale());
    // Markers and cursor labels are drawn again only where they are on, so they stand on the new
    // rows.
    if (markersShown()) ShowMarkers();
    if (FCursorView->on()) FCursorView->UpdateLabels();
    Q_EMIT measurementLoaded();
}

// ---------------------------------------------------------------- curve list

void TMessungFrame::ChangeSelectedSeriesColor() {
    FChartView->ChangeSelectedColor();
}

void TMessungFrame::DeleteSelectedSeries() {
    // A negative channel means no channel entry is selected. A deletion that DeleteChannel refuses
    // also leaves everything untouched. Otherwise the views are rebuilt for the remaining
    // channels.
    const int channel = FChartView->SelectedChannel();
    if (channel < 0 || !MeasurementProtection::DeleteChannel(*FMeasurement, channel)) return;
    BuildChannelViews();
    RefreshFromMeasurement(false);
}

// ---------------------------------------------------------------- value list

void TMessungFrame::RenameColumn(int column) {
    // Model column n shows channel n-1; column 0 is skipped. For example, column 3 renames channel
    // 2, and does so through the session.
    if (column < 1 || column >= FValueView->model()->columnCount()) return;
    const QString old = FValueView->model()->columnCaption(column);
    const auto entry = dialogs().inputText(tr("Umbenennen"),
                                           tr("Geben Sie den neuen Kanal-Namen ein:"), old, false);
    if (!entry) return;
    FSession->RenameChannel(column - 1, *entry);
}

// ---------------------------------------------------------------- reference band

void TMessungFrame::LoadReferenceSeries() {
    // Each change of the reference passes through here, so the chart's band and the alarm's
    // excursions never part.
    FChartView->SetBand(*FReference);
    UpdateExcursions();
}

void TMessungFrame::ShowReference(bool on) {
    // The flag is set before SelectReference, because its LoadReferenceSeries reaches
    // UpdateExcursions, which reads it.
    FShowReference = on;
    if (on && FReference->RowCount() == 0) {
        SelectReference();
        // If the selection was cancelled or yielded no rows, the flag and the toolbar button are
        // reset. The page then returns without drawing.
        if (FReference->RowCount() == 0) {
            FShowReference = false;
            if (btnRefDisplay) btnRefDisplay->defaultAction()->setChecked(false);
            return;
        }
    }
    LoadReferenceSeries();
    FChartView->SetBandShown(FShowReference);
    // After the band is shown or hidden, the value axis is worked out again in either scaling
    // mode.
    if (FChartView->autoScale())
        FChartView->ApplyTemperatureAxis();
    else
        FChartView->RescaleValueAxis();
    FChartView->chart()->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::SelectReference() {
    // The test hook, when set, replaces the host's dialog.
    const SelectRefDialog dialog =
        FSelectDialog ? FSelectDialog : [this](const QVector<RefPageEntry>& entries) {
            return host_.ChooseReference(entries, this);
        };
    ReferencePage* from = nullptr;
    // If the selection fails, the reference and the page it follows are left as they were.
    if (!SelectReferenceInto(*FReference, host_.ReferencePages(), dialog, &from)) return;
    // A reference taken from a page follows that page's edits (see showEvent).
    FReferenceSource = from;
    // A reference not taken from a page gets a null source. FollowReferenceSource then does
    // nothing.
    FReferenceRevision = from ? from->Revision() : 0;
    LoadReferenceSeries();
    FChartView->BandChanged();
}

void TMessungFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FollowReferenceSource();
}

void TMessungFrame::FollowReferenceSource() {
    // The QPointer turns null when the source page goes, so the copy then stays as it is. Any
    // revision other than the one copied causes the page's reference to be copied again.
    if (!FReferenceSource || FReferenceSource->Revision() == FReferenceRevision) return;
    FReference->Assign(FReferenceSource->Reference());
    FReferenceRevision = FReferenceSource->Revision();
    LoadReferenceSeries();
    FChartView->BandChanged();
}

void TMessungFrame::ExtractReference() {
    const TMessungInfo& m = *FMeasurement;
    if (m.ChannelCount() == 0) {
        dialogs().message(tr("Info"),
                          tr("Die Messung enthält keine Kanäle, die als Referenz extrahiert "
                             "werden können."),
                          Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                          Dialogs::Owner::ActiveWindow);
        return;
    }
    QStringList names;
    for (int i = 0; i < m.ChannelCount(); ++i)
        names << m.GetChannel(i)->Name;
    const auto choice =
        FExtractDialog ? FExtractDialog(names) : host_.ChooseExtraction(names, this);
    // A cancelled dialog yields nothing.
    if (!choice) return;
    const auto& [channel, deltaText] = *choice;
    bool number = false;
    // The tolerance is read in the current locale, so in a German locale "2,5" becomes 2.5.
    // ToleranceTenths gives nothing for values it does not accept; the message names
    // kMaxToleranceTenths in degrees.
    const double degrees = QLocale().toDouble(deltaText, &number);
    const auto delta = number ? TReferenzInfo::ToleranceTenths(degrees) : std::nullopt;
    if (!delta) {
        dialogs().error(
            tr("Die Toleranz \"%1\" ist keine Zahl bis %2 °C.")
                .arg(deltaText,
                     QLocale().toString(TReferenzInfo::kMaxToleranceTenths / 10.0, 'f', 1)));
        return;
    }
    // The tolerance is checked before the host makes the new page, so a bad entry leaves no empty
    // reference page behind. A null document means no page was made.
    TReferenzInfo* reference = host_.NewReferenceDocument();
    if (!reference) return;
    TReferenzInfo::BuildFromChannel(*reference, channel, m, *delta);
    host_.ReferenceDocumentFilled();
}
