/*
 * The chart page: a QCustomPlot with one curve per channel read from the measurement's rows, a
 * scroll bar for the time window, and a side tab holding the curve list, the window slider and the
 * "0 °C" box. Two modes rule the axes. In auto scale all data and shown overlays are fitted.
 * Otherwise a window of FTimeWindowMs from FWindowStart follows the newest row, and the gestures
 * may zoom and pan. Arriving rows are queued as a pending range and taken by CatchUp while the
 * page is visible; Suspend and Resume hold this off while rows are rewritten. FDataMin/Max track
 * the data extent, which the axis and scroll-bar code combine with the band and overlays.
 */
#include "views/chart_view.h"

#include "analysis/analyse_info.h"
#include "model/excursions.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/gui/color_swatch.h"
#include "session/measurement_session.h"
#include "views/action_icons.h"
#include "views/chart_gestures.h"
#include "views/chart_style.h"
#include "views/report_chart.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Curve list items: the name in the curve's colour, the check box as usual.
class CurveItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Takes the text colour initStyleOption derived for the item, then draws the item without text
    // using the view's own palette. After that it paints the name 2 px in, in that colour, or in
    // the highlighted-text colour when the item is selected.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QColor color = opt.palette.color(QPalette::Text);
        const QString text = opt.text;
        opt.palette = option.palette;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        painter->save();
        painter->setPen(opt.state & QStyle::State_Selected
                            ? opt.palette.color(QPalette::HighlightedText)
                            : color);
        painter->drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        painter->restore();
    }
};

// Two decimals in the user's locale, e.g. 10 gives "10.00" or "10,00".
QString secondsText(double seconds) {
    return QLocale().toString(seconds, 'f', 2);
}
// The gap in pixels that RescaleValueAxis leaves between the highest point and the top of the
// frame.
constexpr int kTopOffsetPixels = 5;
const QColor kAlarmRed(200, 0, 0);
} // namespace

// FMeasurement points at the session's document for the view's lifetime. SetAutoScale at the end
// of the constructor needs FGestures and chkTempMinFix, so it must come after they are built.
ChartView::ChartView(MeasurementSession& session, QWidget* parent)
    : QWidget(parent), session_(session), FMeasurement(&session.Document()) {
    QWidget* page = this;
    setObjectName(QStringLiteral("tabChart"));
    auto* split = new QHBoxLayout(page);
    split->setContentsMargins(2, 2, 2, 2);

    auto* left = left_ = new QVBoxLayout;
    chValues = new QCustomPlot(page);
    chValues->setObjectName(QStringLiteral("chValues"));
    chValues->setMinimumSize(300, 200);
    // Antialiasing is dropped while dragging.
    chValues->setNoAntialiasingOnDrag(true);
    StyleTemperatureChart(chValues);
    chValues->xAxis->setLabel(tr("Zeit [s]"));
    chValues->yAxis->setLabel(tr("Temperatur [°C]"));
    left->addWidget(chValues, 1);
    ChartScrollBar = new QScrollBar(Qt::Horizontal, page);
    ChartScrollBar->setObjectName(QStringLiteral("ChartScrollBar"));
    // Placeholder steps; UpdateScrollBar sets the real ones.
    ChartScrollBar->setSingleStep(300);
    ChartScrollBar->setPageStep(3000);
    left->addWidget(ChartScrollBar);
    split->addLayout(left, 1);

    // Outside auto scale, every change of the time axis (zoom, pan, scroll, new rows) moves
    // FWindowStart, and the bar is resynced each time.
    connect(chValues->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange& range) {
                if (!FAutoScale) FWindowStart = range.lower;
                UpdateScrollBar();
            });
    // Bar position times FScrollUnitMs gives milliseconds, and the window keeps its span. Example:
    // unit 2 ms, position 5000 starts the window at 10 s. Ignored in auto scale.
    connect(ChartScrollBar, &QScrollBar::valueChanged, this, [this](int position) {
        if (FAutoScale) return;
        const double span = chValues->xAxis->range().size();
        const double seconds = static_cast<double>(position) * FScrollUnitMs / 1000.0;
        chValues->xAxis->setRange(seconds, seconds + span);
        FWindowStart = seconds;
        chValues->replot(QCustomPlot::rpQueuedReplot);
    });
    ChartGestures::Callbacks gestures;
    // A zoom or pan makes the new span the chosen window, e.g. a 12.5 s range gives 12500 ms.
    gestures.timeAxisChanged = [this] {
        FChosenWindowMs = std::llround(chValues->xAxis->range().size() * 1000);
        SetTimeWindow(FChosenWindowMs);
    };
    gestures.undoZoom = [this] { ShowWholeMeasurement(); };
    FGestures = new ChartGestures(chValues, gestures);
    // Zoomed here rather than by the plot: the plot connects its own zoom anew at every mode
    // change, after this handler, so the window read here would be the one before the zoom.
    connect(chValues->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rect, QMouseEvent*) { FGestures->rectangleDone(rect); });
    // Double-click shows the whole measurement.
    connect(chValues, &QCustomPlot::mouseDoubleClick, this, [this] { ShowWholeMeasurement(); });

    // Right side: display and analysis tabs.
    auto* side = side_ = new QTabWidget(page);
    side->setDocumentMode(true);
    side->setFixedWidth(270);
    auto* display = new QWidget;
    display->setObjectName(QStringLiteral("tabDisplay"));
    auto* dl = display_ = new QVBoxLayout(display);
    dl->addWidget(new QLabel(tr("Legende:")));
    lvCurves = new QListWidget(display);
    lvCurves->setObjectName(QStringLiteral("lvCurves"));
    lvCurves->setContextMenuPolicy(Qt::CustomContextMenu);
    lvCurves->setItemDelegate(new CurveItemDelegate(lvCurves));
    // The same ground as the plot, so the white and yellow channel names stay readable.
    lvCurves->setStyleSheet(
        QStringLiteral("QListWidget { background: %1; }").arg(kPlotBackground.name()));
    dl->addWidget(lvCurves, 1);
    lblTimeWindow = new QLabel(display);
    lblTimeWindow->setObjectName(QStringLiteral("lblTimeWindow"));
    dl->addWidget(lblTimeWindow);
    tbarTimewindow = new QSlider(Qt::Horizontal, display);
    tbarTimewindow->setObjectName(QStringLiteral("tbarTimewindow"));
    // The slider counts milliseconds, from 10 s to 300 s, matching the "10 sek." and "5 min."
    // labels below it.
    tbarTimewindow->setRange(10000, 300000);
    tbarTimewindow->setSingleStep(1000);
    tbarTimewindow->setPageStep(10000);
    tbarTimewindow->setValue(10000);
    dl->addWidget(tbarTimewindow);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(tr("10 sek.")));
    ends->addStretch(1);
    ends->addWidget(new QLabel(tr("5 min.")));
    dl->addLayout(ends);
    // SetAutoScale shows the box only in auto scale, the only mode where it acts.
    chkTempMinFix = new QCheckBox(tr("Temp. beginnt  bei  0 °C"), display);
    chkTempMinFix->setObjectName(QStringLiteral("chkTempMinFix"));
    chkTempMinFix->setChecked(true);
    dl->addWidget(chkTempMinFix);
    side->addTab(display, tr("Ansicht"));

    split->addWidget(side);

    // FTrackBarByProgram is set while the code moves the slider, so only user moves count as a
    // chosen window.
    connect(tbarTimewindow, &QSlider::valueChanged, this, [this](int position) {
        if (FTrackBarByProgram) return;
        FChosenWindowMs = position;
        SetTimeWindow(position);
    });
    connect(chkTempMinFix, &QCheckBox::toggled, this, [this] {
        if (!FAutoScale) return;
        ApplyTemperatureAxis();
        chValues->replot();
    });
    // Two handlers share itemChanged: this one shows or hides the curve by the check state, and
    // OverlayItemChanged follows. series() returns null when the stored index is no curve.
    connect(lvCurves, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (TRowCurve* g = series(item->data(Qt::UserRole).toInt())) {
            g->setVisible(item->checkState() == Qt::Checked);
            chValues->replot(QCustomPlot::rpQueuedReplot);
        }
    });
    connect(lvCurves, &QListWidget::itemChanged, this, &ChartView::OverlayItemChanged);
    // OverlayMenu gets the first chance; when it returns true, the curve menu is not shown.
    connect(lvCurves, &QListWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (OverlayMenu(pos)) return;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("popLegend"));
        QAction* color = menu.addAction(tr("Farbe ändern"));
        menu.addSeparator();
        QAction* del = menu.addAction(tr("Messreihe löschen"));
        // Colour and delete need a current entry that is not an overlay.
        const bool selected = lvCurves->currentItem() && !IsOverlayItem(lvCurves->currentItem());
        color->setEnabled(selected);
        del->setEnabled(selected);
        menu.addSeparator();
        QAction* compare = menu.addAction(ActionIcon(36), tr("Vergleichen mit…"));
        QAction* chosen = menu.exec(lvCurves->viewport()->mapToGlobal(pos));
        if (chosen == color) ChangeSelectedColor();
        if (chosen == del) Q_EMIT deleteChannelRequested(SelectedChannel());
        if (chosen == compare) Q_EMIT compareRequested();
    });

    // The initial window comes from the slider's value, 10000 ms, i.e. 10 s.
    FTimeWindowMs = tbarTimewindow->value();
    lblTimeWindow->setText(tr("Zeitfenster: [%1 s]").arg(secondsText(FTimeWindowMs / 1000.0)));
    // Axes at 0..10, then manual mode applies the 10 s window from FWindowStart 0.
    InitAxes();
    SetAutoScale(false);
    // Analysis bands lie between the grid and the curves.
    chValues->addLayer(QStringLiteral("bands"), chValues->layer(QStringLiteral("grid")),
                       QCustomPlot::limAbove);

    connect(&session_, &MeasurementSession::rowsAppended, this, &ChartView::RowsAppended);
    connect(&session_, &MeasurementSession::channelRenamed, this, &ChartView::ChannelRenamed);
    connect(&session_, &MeasurementSession::channelColorChanged, this,
            &ChartView::ChannelColorChanged);
    connect(&session_, &MeasurementSession::analysisChanged, this, &ChartView::DrawAnalysisBands);
}

// Null for any index outside FSeries.
TRowCurve* ChartView::series(int index) const {
    return index >= 0 && index < FSeries.size() ? FSeries[index] : nullptr;
}

// Linear search; the first graph with that name wins, or null.
QCPGraph* ChartView::seriesByName(const QString& name) const {
    for (int i = 0; i < chValues->graphCount(); ++i)
        if (chValues->graph(i)->name() == name) return chValues->graph(i);
    return nullptr;
}

void ChartView::InitAxes() {
    chValues->yAxis->setRange(0, 10);
    chValues->xAxis->setRange(0, 10);
    FWindowStart = 0;
}

// Two dashed white 2 px graphs whose visibility follows FShowReference. BuildCurves clears all
// graphs first, so these are created anew each time.
void ChartView::CreateReferenceSeries() {
    for (const char* name : {"RefUpperSeries", "RefLowerSeries"}) {
        QCPGraph* g = chValues->addGraph();
        g->setName(QString::fromLatin1(name));
        g->setPen(QPen(Qt::white, 2, Qt::DashLine));
        g->setVisible(FShowReference);
        (g->name() == QLatin1String("RefUpperSeries") ? FRefUpper : FRefLower) = g;
    }
}

// Manual mode sets the selection rectangle to custom, so ChartGestures does the zoom, and restores
// the window from FWindowStart. Auto mode moves the slider to the measurement's span without
// counting it as a user choice, then fits the axes.
void ChartView::SetAutoScale(bool on) {
    FAutoScale = on;
    // The frame zooms itself (see the selection rectangle's handler).
    chValues->setSelectionRectMode(on ? QCP::srmNone : QCP::srmCustom);
    FGestures->setEnabled(!on);
    chkTempMinFix->setVisible(on);
    if (!on) {
        chValues->xAxis->setRange(FWindowStart, FWindowStart + FTimeWindowMs / 1000.0);
        RescaleValueAxis();
    } else {
        FWindowStart = chValues->xAxis->range().lower;
        FTrackBarByProgram = true;
        // The slider clamps the span, e.g. one hour (3600000 ms) shows as 300000.
        tbarTimewindow->setValue(TrackBarPosition(FMeasurement->TimeMax, FMeasurement->TimeMin));
        FTrackBarByProgram = false;
        UpdateAutoRanges();
    }
    chValues->replot(QCustomPlot::rpQueuedReplot);
    Q_EMIT autoScaleChanged(on);
}

// The time range is the union of the data and overlay extents. The upper end is at least 1 ms
// above the lower, so a single point still gives a range. With neither data nor overlay, the time
// axis stays as it is.
void ChartView::UpdateAutoRanges() {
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

// The minimum over the data, the lower band curve when the band is shown, and the overlays; empty
// when none of them has points.
std::optional<double> ChartView::LowestShown() const {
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

// Examples with the box checked: lowest -18 gives -18, lowest 20 gives 0. Unchecked, lowest 20
// gives 20. With nothing shown, 0.
void ChartView::ApplyTemperatureAxis() {
    // "Begins at 0 °C" holds until a curve or the band goes below zero: a freezer curve is
    // never cut off at the bottom.
    const std::optional<double> lowest = LowestShown();
    double lower = lowest.value_or(0.0);
    if (chkTempMinFix->isChecked()) lower = std::min(0.0, lower);
    // Both ends at once: a new bottom above the old top would otherwise swap them.
    chValues->yAxis->setRange(lower, std::max(lower + 1, chValues->yAxis->range().upper));
    RescaleValueAxis();
}

// The top is the highest of the data (10 without data), the overlays and the shown upper band, and
// at least 1 above the bottom.
void ChartView::RescaleValueAxis() {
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

// Always stores the span and relabels. Only a user change moves the axis: it leaves auto scale,
// which applies the window from FWindowStart, or stretches the axis from its lower end.
void ChartView::SetTimeWindow(qint64 spanMs) {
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

// The measurement's stored limits are in milliseconds and tenths of a degree, e.g. ValueMax 235 is
// 23.5 °C. The limits are then widened by the overlays.
void ChartView::ShowWholeMeasurement() {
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
    // With FTrackBarByProgram set, SetTimeWindow only records the span and relabels; the axes stay
    // as set above.
    SetTimeWindow(std::llround(chValues->xAxis->range().size() * 1000));
    tbarTimewindow->setValue(TrackBarPosition(m.TimeMax, m.TimeMin));
    FTrackBarByProgram = false;
    chValues->replot();
}

// Example: timeMin above timeMax gives a negative span and so 0, where unsigned subtraction would
// have wrapped to about four billion.
int ChartView::TrackBarPosition(quint32 timeMax, quint32 timeMin) {
    // The bar clamps to its own range; only the span must not wrap on the way there.
    const qint64 span = static_cast<qint64>(timeMax) - timeMin;
    return static_cast<int>(std::clamp<qint64>(span, 0, std::numeric_limits<int>::max()));
}

// The bar runs from the first time to the last minus the window. FScrollUnitMs is the extent
// divided by INT_MAX, rounded up and at least 1. An extent of 3000000 ms gives unit 1; 3000000000
// ms gives unit 2.
void ChartView::UpdateScrollBar() {
    if (FRowsRewriting) return; // the time range changes with the rows; set afterwards
    // Blocked so that setting the value does not feed back into the handler that moves the axis.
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
    // Example: data 0..60 s and a 10 s window give a bar from 0 to 50000.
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

// Indices beyond FSeries are ignored. The curve reads its points from the rows; only the extent is
// tracked here, the first point setting all four bounds.
void ChartView::AppendPoint(int series, double x, double y) {
    if (series >= FSeries.size()) return;
    FSeries[series]->sync();
    if (!FHaveData) {
        FDataMinX = FDataMaxX = x;
        FDataMinY = FDataMaxY = y;
        FHaveData = true;
    } else {
        FDataMinX = std::min(FDataMinX, x);
        FDataMaxX = std::max(FDataMaxX, x);
        FDataMinY = std::min(FDataMinY, y);
        FDataMaxY = std::max(FDataMaxY, y);
    }
}

// Rows queued while hidden are taken as soon as the page shows.
bool ChartView::event(QEvent* event) {
    // ShowToParent as well: a tab switched back while the window itself is not shown.
    if (event->type() == QEvent::Show || event->type() == QEvent::ShowToParent) CatchUp();
    return QWidget::event(event);
}

// The pending range starts with the first block since the last catch-up and ends with the newest.
// Example: (100, 5) then (105, 3) give rows 100..107. A hidden page only queues.
void ChartView::RowsAppended(int first, int count) {
    if (FPendingEnd == FPendingFirst) FPendingFirst = first;
    FPendingEnd = first + count;
    if (isVisibleTo(window())) CatchUp();
}

// The end is clamped to the rows the measurement holds now. Pending is reset before the rows are
// taken.
void ChartView::CatchUp() {
    if (FPendingEnd == FPendingFirst || FRowsRewriting) return;
    const int first = FPendingFirst;
    const int end = std::min(FPendingEnd, FMeasurement->RowCount());
    FPendingFirst = FPendingEnd = 0;
    if (end > first) TakeRows(first, end - first);
}

// Column 0 of a row is the time in milliseconds, and column i+1 is channel i, with CellValue in
// tenths. Example: 12345 ms and 215 give the point 12.345 s, 21.5 °C.
void ChartView::TakeRows(int first, int count) {
    const TMessungInfo& m = *FMeasurement;
    const int channels = m.ChannelCount();
    for (int r = first; r < first + count; ++r) {
        const quint32* row = m.RowData(r);
        const double x = row[0] / 1000.0;
        for (int i = 0; i < channels; ++i)
            AppendPoint(i, x, CellValue(row[i + 1]) / 10.0);
    }
    // In manual mode the window jumps only when the first curve's newest point passes the right
    // edge, then ends at that point. Otherwise it stays where the user looks.
    if (!FAutoScale) {
        if (!FSeries.isEmpty() && !FSeries[0]->data()->isEmpty()) {
            const double newest = (FSeries[0]->data()->constEnd() - 1)->key;
            if (newest > chValues->xAxis->range().upper)
                chValues->xAxis->setRange(newest - FTimeWindowMs / 1000.0, newest);
        }
        RescaleValueAxis();
    } else {
        UpdateAutoRanges();
    }
    FWindowStart = chValues->xAxis->range().lower;
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

// Element (0,0) is the text element StyleTemperatureChart put above the plot; a space keeps the
// row while there is no title.
void ChartView::UpdateTitle() {
    if (auto* title = qobject_cast<QCPTextElement*>(chValues->plotLayout()->element(0, 0)))
        title->setText(FMeasurement->Title.isEmpty() ? QStringLiteral(" ") : FMeasurement->Title);
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

// The curve is found through the index stored in the entry.
void ChartView::ChannelRenamed(int channel) {
    const QString name = FMeasurement->GetChannel(channel)->Name;
    // The channels' own entries come first, in channel order.
    if (channel < ChannelItemCount()) {
        QListWidgetItem* item = lvCurves->item(channel);
        item->setText(name);
        if (TRowCurve* g = series(item->data(Qt::UserRole).toInt())) g->setName(name);
    }
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

// Only the pen's colour changes; its width stays.
void ChartView::ChannelColorChanged(int channel) {
    TRowCurve* g = series(channel);
    if (!g) return;
    const QColor color = session_.ChannelColor(channel);
    QPen pen = g->pen();
    pen.setColor(color);
    g->setPen(pen);
    if (channel < ChannelItemCount()) lvCurves->item(channel)->setIcon(ColorSwatch(color));
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

// Nothing changes when there is no channel entry, no curve, or the dialog is cancelled. The
// session receives the chosen colour.
void ChartView::ChangeSelectedColor() {
    QListWidgetItem* item = lvCurves->currentItem();
    if (!item || IsOverlayItem(item)) return;
    const int channel = item->data(Qt::UserRole).toInt();
    if (!series(channel)) return;
    const auto chosen = dialogs().chooseColor(session_.ChannelColor(channel));
    if (!chosen) return;
    session_.SetChannelColor(channel, *chosen);
}

// A channel outside the band has its curve list entry in red; the others keep their look.
void ChartView::MarkChannelsOutside(const QList<int>& channels) {
    for (int i = 0; i < lvCurves->count(); ++i) {
        QListWidgetItem* item = lvCurves->item(i);
        // Only the channels' own entries, which come first in channel order.
        const int c = item->data(Qt::UserRole).toInt();
        // Skips entries whose stored index differs from their row, i.e. entries that are not
        // channels.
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

// Example: excursion from 100 s to 140 s in a 30 s window: span max(30, 50) = 50, so the range is
// 95..145.
void ChartView::ShowExcursion(const Excursion& e) {
    if (FAutoScale) SetAutoScale(false);
    // The excursion a little right of the left edge, in the window chosen, or whole when
    // it is longer.
    const double start = e.startMs / 1000.0;
    const double span =
        std::max(chValues->xAxis->range().size(), (e.endMs - e.startMs) / 1000.0 * 1.25);
    chValues->xAxis->setRange(start - span * 0.1, start + span * 0.9);
    FWindowStart = chValues->xAxis->range().lower;
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

// The panel goes above the chart in the left column.
void ChartView::SetTopPanel(QWidget* panel) {
    left_->insertWidget(0, panel);
}

// Removes all graphs, including the reference ones, and the row curves. Then it builds one curve
// and one checked list entry per channel from freshly reset session colours. The list's signals
// are blocked, so setting check states does not reach the itemChanged handlers. Each entry stores
// its channel index under Qt::UserRole.
void ChartView::BuildCurves() {
    const TMessungInfo& m = *FMeasurement;
    chValues->clearGraphs();
    for (TRowCurve* curve : FSeries)
        chValues->removePlottable(curve);
    FSeries.clear();
    FHaveData = false;
    const QSignalBlocker block(lvCurves);
    lvCurves->clear();
    session_.ResetChannelColors();
    for (int i = 0; i < m.ChannelCount(); ++i) {
        const QString name = m.GetChannel(i)->Name;
        // Drawn from the measurement's rows: the chart keeps no copy of them.
        auto* g = new TRowCurve(chValues->xAxis, chValues->yAxis, FMeasurement, i);
        g->setName(name);
        g->setPen(QPen(session_.ChannelColor(i), 2));
        FSeries.append(g);
        auto* item = new QListWidgetItem(name, lvCurves);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, i);
        item->setIcon(ColorSwatch(session_.ChannelColor(i)));
    }
    CreateReferenceSeries();
    RebuildOverlayViews();
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

// Pending rows and the extent are forgotten. With curvesToo, every curve is rebuilt as well.
void ChartView::RowsReplaced(bool curvesToo) {
    FPendingFirst = FPendingEnd = 0; // TakeExtent() reads them all
    if (curvesToo)
        for (TRowCurve* g : FSeries)
            g->rebuild();
    FHaveData = false;
}

// Merges each curve's key and value ranges into FDataMin/Max, skipping curves whose value range is
// not found.
void ChartView::TakeExtent() {
    const TMessungInfo& m = *FMeasurement;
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
}

void ChartView::RowsCleared() {
    // The channels stay, and so do their entries in the curve list (shown or hidden, in
    // their colours): a running measurement goes on drawing them.
    RebuildOverlayViews(); // a run laid over the page stays for the next measurement
    // Rebuilds the curves and forgets the extent.
    RowsReplaced(true);
    // The next measurement starts with the default temperature range, not at the bottom a
    // freezer run left behind.
    chValues->yAxis->setRange(0, 10);
    ApplyTemperatureAxis();
    chValues->replot();
}

// Rows still queue through RowsAppended, but CatchUp and UpdateScrollBar stay idle until Resume.
void ChartView::Suspend() {
    FRowsRewriting = true;
    for (TRowCurve* g : FSeries)
        g->suspend();
}

// A hidden page catches up later, on its next show event.
void ChartView::Resume() {
    FRowsRewriting = false;
    if (isVisibleTo(window())) CatchUp();
}

void ChartView::ShowNewRun() {
    // A new run opens in the window the user chose, not in the span of the rows shown
    // before (a read-out's whole length, say).
    FTrackBarByProgram = true;
    // The slider gets the choice clamped to its range, while SetTimeWindow receives the unclamped
    // value.
    tbarTimewindow->setValue(static_cast<int>(
        std::clamp<qint64>(FChosenWindowMs, tbarTimewindow->minimum(), tbarTimewindow->maximum())));
    SetTimeWindow(FChosenWindowMs);
    FTrackBarByProgram = false;
    if (!FAutoScale) {
        FWindowStart = 0;
        chValues->xAxis->setRange(0, FTimeWindowMs / 1000.0);
    }
}

// Needs at least three channels in the reference; otherwise both band curves are emptied. Times
// are in milliseconds and limits in tenths, added in row order as sorted data.
void ChartView::SetBand(const TReferenzInfo& ref) {
    if (!FRefUpper || !FRefLower) return;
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
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

// Only switches visibility; BandChanged rescales the axis.
void ChartView::SetBandShown(bool shown) {
    FShowReference = shown;
    if (FRefUpper) FRefUpper->setVisible(shown);
    if (FRefLower) FRefLower->setVisible(shown);
}

// Only a shown band affects the temperature axis: auto scale fits it again, manual mode only
// rescales.
void ChartView::BandChanged() {
    if (FShowReference && FAutoScale)
        ApplyTemperatureAxis();
    else if (FShowReference)
        RescaleValueAxis();
}

// -1 when there is no current entry, the entry is an overlay, or its index has no curve.
int ChartView::SelectedChannel() const {
    const QListWidgetItem* item = lvCurves->currentItem();
    if (!item || IsOverlayItem(item)) return -1;
    return series(item->data(Qt::UserRole).toInt()) ? item->data(Qt::UserRole).toInt() : -1;
}

// Rectangles from earlier runs carry tag 10 and are removed back to front, so the indices stay
// valid. Each band spans the plot's full height (axis-rect ratio 0..1) between its start and end
// times, drawn on the bands layer. Example: transparency 30 gives alpha 0.7.
void ChartView::DrawAnalysisBands() {
    const auto& last = session_.LastAnalysis();
    if (!last || !last->ranges) return;
    for (int i = chValues->itemCount() - 1; i >= 0; --i)
        if (chValues->item(i)->property("tag").toInt() == 10) chValues->removeItem(i);
    for (const AnalysisBand& band : last->ranges->Bands) {
        auto* rect = new QCPItemRect(chValues);
        rect->setProperty("tag", 10);
        rect->setLayer(QStringLiteral("bands"));
        rect->setClipToAxisRect(true);
        rect->topLeft->setTypeX(QCPItemPosition::ptPlotCoords);
        rect->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
        rect->bottomRight->setTypeX(QCPItemPosition::ptPlotCoords);
        rect->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
        rect->topLeft->setCoords(band.Start, 0);
        rect->bottomRight->setCoords(band.End, 1);
        QColor c = FromColorRef(band.Color);
        c.setAlphaF((100 - band.Transparency) / 100.0);
        rect->setPen(Qt::NoPen);
        rect->setBrush(c);
        rect->setSelectable(false);
    }
    chValues->replot();
}

// The two reference graphs are passed with the plot, leaving out any that is missing.
QImage ChartView::ReportPicture() const {
    QList<QCPGraph*> bands;
    for (QCPGraph* g : {FRefUpper.data(), FRefLower.data()})
        if (g) bands << g;
    return ReportChartPicture(chValues, bands, kReportChartSize, kReportChartScale);
}
