// The chart, curve list and value list of the measurement page.
#include "model/measurement_protection.h"
#include "model/messung_info.h"
#include "model/range_stats.h"
#include "model/referenz_info.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/gui/color_swatch.h"
#include "views/messung_frame.h"

#include "session/measurement_session.h"

#include "views/analysis_view.h"
#include "views/chart_gestures.h"
#include "views/cursor_view.h"
#include "views/info_view.h"
#include "views/row_curve.h"
#include "views/value_list_model.h"
#include "views/value_list_view.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int kTopOffsetPixels = 5;
}

TRowCurve* TMessungFrame::series(int index) const {
    return index >= 0 && index < FSeries.size() ? FSeries[index] : nullptr;
}

QCPGraph* TMessungFrame::seriesByName(const QString& name) const {
    for (int i = 0; i < chValues->graphCount(); ++i)
        if (chValues->graph(i)->name() == name) return chValues->graph(i);
    return nullptr;
}

void TMessungFrame::InitAxes() {
    chValues->yAxis->setRange(0, 10);
    chValues->xAxis->setRange(0, 10);
    FWindowStart = 0;
}

void TMessungFrame::BuildChannelViews() {
    const TMessungInfo& m = *FMeasurement;
    chValues->clearGraphs();
    for (TRowCurve* curve : FSeries)
        chValues->removePlottable(curve);
    FSeries.clear();
    FHaveData = false;
    const QSignalBlocker block(lvCurves);
    lvCurves->clear();

    FValueView->SetChannels();
    FSession->ResetChannelColors();

    for (int i = 0; i < m.ChannelCount(); ++i) {
        const QString name = m.GetChannel(i)->Name;
        // Drawn from the measurement's rows: the chart keeps no copy of them.
        auto* g = new TRowCurve(chValues->xAxis, chValues->yAxis, FMeasurement, i);
        g->setName(name);
        g->setPen(QPen(FSession->ChannelColor(i), 2));
        FSeries.append(g);
        auto* item = new QListWidgetItem(name, lvCurves);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, i);
        item->setIcon(ColorSwatch(FSession->ChannelColor(i)));
    }
    FAnalysisView->SetChannels();
    CreateReferenceSeries();
    LoadReferenceSeries();
    RebuildOverlayViews();
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::FitValueColumns() {
    FValueView->FitColumns();
}

void TMessungFrame::CreateReferenceSeries() {
    for (const char* name : {"RefUpperSeries", "RefLowerSeries"}) {
        QCPGraph* g = chValues->addGraph();
        g->setName(QString::fromLatin1(name));
        g->setPen(QPen(Qt::white, 2, Qt::DashLine));
        g->setVisible(FShowReference);
        (g->name() == QLatin1String("RefUpperSeries") ? FRefUpper : FRefLower) = g;
    }
}

void TMessungFrame::RefreshFromMeasurement(bool rebuild) {
    const TMessungInfo& m = *FMeasurement;
    FCursorView->RowsReplaced();
    // New curves (rebuild) take the rows in themselves.
    if (!rebuild)
        for (TRowCurve* g : FSeries)
            g->rebuild();
    FHaveData = false;
    LoadReferenceSeries();
    if (m.RowCount() == 0) {
        chValues->replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    if (rebuild) BuildChannelViews();

    FValueView->ShowAllRows();

    for (int i = 0; i < FSeries.size() && i < m.ChannelCount(); ++i) {
        bool found = false;
        const QCPRange keys = FSeries[i]->getKeyRange(found);
        const QCPRange values = FSeries[i]->getValueRange(found);
        if (!found) continue;
        if (!FHaveData) {
            FDataMinX = keys.lower;
            FDataMaxX = keys.upper;
            FDataMinY = values.lower;
            FDataMaxY = values.upper;
            FHaveData = true;
        } else {
            FDataMinX = std::min(FDataMinX, keys.lower);
            FDataMaxX = std::max(FDataMaxX, keys.upper);
            FDataMinY = std::min(FDataMinY, values.lower);
            FDataMaxY = std::max(FDataMaxY, values.upper);
        }
    }
    UpdateScrollBar();
    UpdateChartTitle();
    FInfoView->Fill();
    LoadReferenceSeries();
    SetAutoScale(FAutoScale);
    if (markersShown()) ShowMarkers();
    if (FCursorView->on()) FCursorView->UpdateLabels();
    Q_EMIT measurementLoaded();
}

void TMessungFrame::SetAutoScale(bool on) {
    FAutoScale = on;
    // The frame zooms itself (see the selection rectangle's handler).
    chValues->setSelectionRectMode(on ? QCP::srmNone : QCP::srmCustom);
    FGestures->setEnabled(!on);
    chkTempMinFix->setVisible(on);
    if (btnMeasurementAutoscale && btnMeasurementAutoscale->isChecked() != on)
        btnMeasurementAutoscale->defaultAction()->setChecked(on);
    if (!on) {
        chValues->xAxis->setRange(FWindowStart, FWindowStart + FTimeWindowMs / 1000.0);
        RescaleValueAxis();
    } else {
        FWindowStart = chValues->xAxis->range().lower;
        FTrackBarByProgram = true;
        tbarTimewindow->setValue(TrackBarPosition(FMeasurement->TimeMax, FMeasurement->TimeMin));
        FTrackBarByProgram = false;
        UpdateAutoRanges();
    }
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::UpdateAutoRanges() {
    // Shown overlays count as curves: none of them is cut off.
    double first = FDataMinX, last = FDataMaxX;
    bool any = FHaveData;
    if (const std::optional<QRectF> o = OverlayExtent()) {
        first = any ? std::min(first, o->left()) : o->left();
        last = any ? std::max(last, o->right()) : o->right();
        any = true;
    }
    if (any) chValues->xAxis->setRange(first, std::max(last, first + 0.001));
    ApplyTemperatureAxis();
}

std::optional<double> TMessungFrame::LowestShown() const {
    std::optional<double> lowest;
    if (FHaveData) lowest = FDataMinY;
    if (FShowReference && FRefLower) {
        bool found = false;
        const QCPRange band = FRefLower->data()->valueRange(found);
        if (found) lowest = lowest ? std::min(*lowest, band.lower) : band.lower;
    }
    if (const std::optional<QRectF> o = OverlayExtent())
        lowest = lowest ? std::min(*lowest, o->top()) : o->top();
    return lowest;
}

void TMessungFrame::ApplyTemperatureAxis() {
    // "Begins at 0 °C" holds until a curve or the band goes below zero: a freezer curve is
    // never cut off at the bottom.
    const std::optional<double> lowest = LowestShown();
    double lower = lowest.value_or(0.0);
    if (chkTempMinFix->isChecked()) lower = std::min(0.0, lower);
    // Both ends at once: a new bottom above the old top would otherwise swap them.
    chValues->yAxis->setRange(lower, std::max(lower + 1, chValues->yAxis->range().upper));
    RescaleValueAxis();
}

void TMessungFrame::RescaleValueAxis() {
    // The bottom stays where it is (0 °C at first, or where the user zoomed to) unless a
    // point would fall below it.
    if (const std::optional<double> lowest = LowestShown();
        lowest && *lowest < chValues->yAxis->range().lower)
        chValues->yAxis->setRangeLower(*lowest);
    const double lower = chValues->yAxis->range().lower;
    double top = FHaveData ? FDataMaxY : 10.0;
    if (const std::optional<QRectF> o = OverlayExtent())
        top = FHaveData ? std::max(top, o->bottom()) : o->bottom();
    if (FShowReference && FRefUpper) {
        bool found = false;
        const QCPRange band = FRefUpper->data()->valueRange(found);
        if (found) top = std::max(top, band.upper);
    }
    if (top <= lower) top = lower + 1;
    // Keep a few pixels between the highest point and the frame.
    const int height = std::max(50, chValues->axisRect()->height());
    const double perPixel = (top - lower) / std::max(1, height - kTopOffsetPixels);
    chValues->yAxis->setRangeUpper(top + kTopOffsetPixels * perPixel);
}

void TMessungFrame::SetTimeWindow(qint64 spanMs) {
    FTimeWindowMs = spanMs;
    if (!FTrackBarByProgram) {
        if (FAutoScale) {
            SetAutoScale(false);
        } else {
            const double lower = chValues->xAxis->range().lower;
            chValues->xAxis->setRange(lower, lower + spanMs / 1000.0);
        }
    }
    lblTimeWindow->setText(
        tr("Zeitfenster: [%1 s]").arg(QLocale().toString(spanMs / 1000.0, 'f', 2)));
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::ShowWholeMeasurement() {
    if (FAutoScale) SetAutoScale(false);
    const TMessungInfo& m = *FMeasurement;
    QRectF whole(QPointF(m.TimeMin / 1000.0, m.ValueMin / 10.0),
                 QPointF(m.TimeMax / 1000.0, m.ValueMax / 10.0));
    if (const std::optional<QRectF> o = OverlayExtent())
        whole = QRectF(
            QPointF(std::min(whole.left(), o->left()), std::min(whole.top(), o->top())),
            QPointF(std::max(whole.right(), o->right()), std::max(whole.bottom(), o->bottom())));
    chValues->xAxis->setRange(whole.left(), whole.right());
    chValues->yAxis->setRange(whole.top(), whole.bottom());
    FWindowStart = chValues->xAxis->range().lower;
    FTrackBarByProgram = true;
    SetTimeWindow(std::llround(chValues->xAxis->range().size() * 1000));
    tbarTimewindow->setValue(TrackBarPosition(m.TimeMax, m.TimeMin));
    FTrackBarByProgram = false;
    chValues->replot();
}

int TMessungFrame::TrackBarPosition(quint32 timeMax, quint32 timeMin) {
    // The bar clamps to its own range; only the span must not wrap on the way there.
    const qint64 span = static_cast<qint64>(timeMax) - timeMin;
    return static_cast<int>(std::clamp<qint64>(span, 0, std::numeric_limits<int>::max()));
}

void TMessungFrame::UpdateScrollBar() {
    if (FRowsRewriting) return; // the time range changes with the rows; set afterwards
    const QSignalBlocker block(ChartScrollBar);
    // Times reach 2^32 ms, the bar counts in int: past 24.8 days one step of the bar
    // stands for several milliseconds.
    qint64 first = FMeasurement->TimeMin;
    const qint64 window = std::llround(chValues->xAxis->range().size() * 1000);
    qint64 last = FHaveData ? std::llround(FDataMaxX * 1000) : first;
    if (const std::optional<QRectF> o = OverlayExtent()) {
        first = std::min(first, std::llround(o->left() * 1000));
        last = std::max(last, std::llround(o->right() * 1000));
    }
    const qint64 end = std::max(first, last - window);
    const qint64 extent = std::max({std::llabs(first), std::llabs(end), window, qint64(3000)});
    FScrollUnitMs = std::max<qint64>(1, (extent + std::numeric_limits<int>::max() - 1) /
                                            std::numeric_limits<int>::max());
    const auto toBar = [this](qint64 ms) {
        return static_cast<int>(std::clamp<qint64>(
            ms / FScrollUnitMs, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    ChartScrollBar->setRange(toBar(first), toBar(end));
    ChartScrollBar->setSingleStep(std::max(1, toBar(300)));
    ChartScrollBar->setPageStep(std::max(1, toBar(std::max<qint64>(3000, window))));
    ChartScrollBar->setValue(toBar(std::llround(chValues->xAxis->range().lower * 1000)));
}

// ---------------------------------------------------------------- curve list

void TMessungFrame::ChangeSelectedSeriesColor() {
    QListWidgetItem* item = lvCurves->currentItem();
    if (!item || IsOverlayItem(item)) return;
    const int channel = item->data(Qt::UserRole).toInt();
    if (!series(channel)) return;
    const auto chosen = dialogs().chooseColor(FSession->ChannelColor(channel));
    if (!chosen) return;
    FSession->SetChannelColor(channel, *chosen);
}

void TMessungFrame::ChannelColorChanged(int channel) {
    TRowCurve* g = series(channel);
    if (!g) return;
    const QColor color = FSession->ChannelColor(channel);
    QPen pen = g->pen();
    pen.setColor(color);
    g->setPen(pen);
    if (channel < ChannelItemCount()) lvCurves->item(channel)->setIcon(ColorSwatch(color));
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::DeleteSelectedSeries() {
    QListWidgetItem* item = lvCurves->currentItem();
    if (!item || IsOverlayItem(item)) return;
    if (!MeasurementProtection::DeleteChannel(*FMeasurement, item->data(Qt::UserRole).toInt()))
        return;
    BuildChannelViews();
    RefreshFromMeasurement(false);
}

// ---------------------------------------------------------------- value list

void TMessungFrame::RenameColumn(int column) {
    if (column < 1 || column >= FValueView->model()->columnCount()) return;
    const QString old = FValueView->model()->columnCaption(column);
    const auto entry = dialogs().inputText(tr("Umbenennen"),
                                           tr("Geben Sie den neuen Kanal-Namen ein:"), old, false);
    if (!entry) return;
    FSession->RenameChannel(column - 1, *entry);
}

void TMessungFrame::ChannelRenamed(int channel) {
    const QString name = FMeasurement->GetChannel(channel)->Name;
    // The channels' own entries come first, in channel order.
    if (channel < ChannelItemCount()) {
        QListWidgetItem* item = lvCurves->item(channel);
        item->setText(name);
        if (TRowCurve* g = series(item->data(Qt::UserRole).toInt())) g->setName(name);
    }
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

// ---------------------------------------------------------------- reference band

void TMessungFrame::LoadReferenceSeries() {
    if (!FRefUpper || !FRefLower) return;
    const TReferenzInfo& ref = *FReference;
    QVector<QCPGraphData> upper, lower;
    if (ref.ChannelCount() >= 3) {
        upper.reserve(ref.RowCount());
        lower.reserve(ref.RowCount());
        for (int r = 0; r < ref.RowCount(); ++r) {
            const double t = ref.GetTime(r) / 1000.0;
            upper.append(QCPGraphData(t, ref.UpperLimit(r) / 10.0));
            lower.append(QCPGraphData(t, ref.LowerLimit(r) / 10.0));
        }
    }
    FRefUpper->data()->set(upper, true);
    FRefLower->data()->set(lower, true);
    UpdateExcursions();
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::ShowReference(bool on) {
    FShowReference = on;
    if (on && FReference->RowCount() == 0) {
        SelectReference();
        if (FReference->RowCount() == 0) {
            FShowReference = false;
            if (btnRefDisplay) btnRefDisplay->defaultAction()->setChecked(false);
            return;
        }
    }
    LoadReferenceSeries();
    if (FRefUpper) FRefUpper->setVisible(FShowReference);
    if (FRefLower) FRefLower->setVisible(FShowReference);
    if (FAutoScale)
        ApplyTemperatureAxis();
    else
        RescaleValueAxis();
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::SelectReference() {
    const SelectRefDialog dialog =
        FSelectDialog ? FSelectDialog : [this](const QVector<RefPageEntry>& entries) {
            return host_.ChooseReference(entries, this);
        };
    ReferencePage* from = nullptr;
    if (!SelectReferenceInto(*FReference, host_.ReferencePages(), dialog, &from)) return;
    // A reference taken from a page follows that page's edits (see showEvent).
    FReferenceSource = from;
    FReferenceRevision = from ? from->Revision() : 0;
    LoadReferenceSeries();
    if (FShowReference && FAutoScale)
        ApplyTemperatureAxis();
    else if (FShowReference)
        RescaleValueAxis();
}

void TMessungFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FollowReferenceSource();
}

void TMessungFrame::FollowReferenceSource() {
    if (!FReferenceSource || FReferenceSource->Revision() == FReferenceRevision) return;
    FReference->Assign(FReferenceSource->Reference());
    FReferenceRevision = FReferenceSource->Revision();
    LoadReferenceSeries();
    if (FShowReference && FAutoScale)
        ApplyTemperatureAxis();
    else if (FShowReference)
        RescaleValueAxis();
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
    if (!choice) return;
    const auto& [channel, deltaText] = *choice;
    bool number = false;
    const double degrees = QLocale().toDouble(deltaText, &number);
    const auto delta = number ? TReferenzInfo::ToleranceTenths(degrees) : std::nullopt;
    if (!delta) {
        dialogs().error(
            tr("Die Toleranz \"%1\" ist keine Zahl bis %2 °C.")
                .arg(deltaText,
                     QLocale().toString(TReferenzInfo::kMaxToleranceTenths / 10.0, 'f', 1)));
        return;
    }
    TReferenzInfo* reference = host_.NewReferenceDocument();
    if (!reference) return;
    TReferenzInfo::BuildFromChannel(*reference, channel, m, *delta);
    host_.ReferenceDocumentFilled();
}
