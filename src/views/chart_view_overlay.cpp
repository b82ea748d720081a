// Other runs laid over the chart ("Vergleichen mit…").
#include "model/messung_info.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "views/action_icons.h"
#include "views/chart_view.h"

#include <qcustomplot.h>

#include <QListWidget>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace {
// Every overlay entry carries its overlay's id under this role, and IsOverlayItem tests only
// whether the role holds any value, so no channel entry may ever set it.
constexpr int kOverlayRole = Qt::UserRole + 1;        // the overlay's id, on all its entries
constexpr int kOverlayChannelRole = Qt::UserRole + 2; // its channel; -1 on the header
const QString kOverlayLayer = QStringLiteral("overlays");
// Each overlay its own dash, so two of them stay apart where their colours agree.
constexpr Qt::PenStyle kStyles[] = {Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};

// Lighter than the page's own curve of the same channel, so the two read as a pair.
QColor OverlayColor(int channel) {
    // Blends each component 35% of the way towards white (c + (1 − c) · 0.35); pure red (1, 0, 0),
    // for example, becomes (1, 0.35, 0.35).
    const QColor c = ChannelColor(channel);
    constexpr double kWhite = 0.35;
    return QColor::fromRgbF(static_cast<float>(c.redF() + (1 - c.redF()) * kWhite),
                            static_cast<float>(c.greenF() + (1 - c.greenF()) * kWhite),
                            static_cast<float>(c.blueF() + (1 - c.blueF()) * kWhite));
}

// Builds a 16×16 transparent icon crossed at mid-height by a 3-pixel line in the overlay's colour
// and dash, so each list entry shows how its curve is drawn.
QIcon DashedSwatch(const QColor& color, Qt::PenStyle style) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(color, 3, style, Qt::FlatCap));
    p.drawLine(0, 8, 16, 8);
    return QIcon(pm);
}
} // namespace

// Null-safe: a null item counts as no overlay entry.
bool ChartView::IsOverlayItem(const QListWidgetItem* item) {
    return item && item->data(kOverlayRole).isValid();
}

// Counts the entries before the first overlay entry. RebuildOverlayViews appends overlay entries
// at the end of the list, so these leading entries are the channel entries.
int ChartView::ChannelItemCount() const {
    int n = 0;
    while (n < lvCurves->count() && !IsOverlayItem(lvCurves->item(n)))
        ++n;
    return n;
}

bool ChartView::AddOverlay(const TMessungInfo& source, const QString& name,
                           const OverlayAlignment& alignment) {
    // A run with no rows or no channels is refused with a message before any state changes.
    if (source.RowCount() == 0 || source.ChannelCount() == 0) {
        dialogs().info(
            tr("Die Messung \"%1\" enthält keine Werte, die verglichen werden könnten.").arg(name));
        return false;
    }
    // The offset, in seconds, by which the other run's keys are shifted to line up as `alignment`
    // asks. There is none when the chosen markers no longer exist.
    const std::optional<double> offset = OverlayKeyOffset(*FMeasurement, source, alignment);
    if (!offset) {
        dialogs().info(tr("Die gewählten Marker gibt es nicht mehr."));
        return false;
    }
    auto o = std::make_unique<RunOverlay>();
    o->id = FNextOverlayId++;
    o->name = name;
    // The overlay keeps its own snapshot of the run, and its curves are drawn from that.
    o->run = OverlaySnapshot(source);
    o->keyOffset = *offset;
    // The first dash no other overlay uses.
    for (const Qt::PenStyle style : kStyles) {
        o->style = style;
        if (std::none_of(FOverlays.begin(), FOverlays.end(),
                         [style](const auto& other) { return other->style == style; }))
            break;
    }
    // `shown` and `extents` are indexed by channel, and every channel starts out shown.
    for (int c = 0; c < o->run->ChannelCount(); ++c) {
        o->shown.append(true);
        o->extents.append(ChannelExtentOf(*o->run, c));
    }
    FOverlays.push_back(std::move(o));
    // The views are rebuilt first, so OverlaysChanged fits the axes and scroll bar with the new
    // curves in place.
    RebuildOverlayViews();
    OverlaysChanged();
    return true;
}

// An unknown id is ignored. The overlay's curves leave the plot before the overlay itself is
// erased. The QPointer skips any curve already gone.
void ChartView::RemoveOverlay(int id) {
    const auto it = std::find_if(FOverlays.begin(), FOverlays.end(),
                                 [id](const auto& o) { return o->id == id; });
    if (it == FOverlays.end()) return;
    for (const QPointer<TRowCurve>& g : (*it)->curves)
        if (g) chValues->removePlottable(g);
    FOverlays.erase(it);
    RebuildOverlayViews();
    OverlaysChanged();
}

TRowCurve* ChartView::AddOverlayCurve(const TMessungInfo& run, int channel, double keyOffsetSeconds,
                                      const QPen& pen) {
    // Below the layer of the page's own curves: the run being looked at stays on top.
    if (!chValues->layer(kOverlayLayer))
        chValues->addLayer(kOverlayLayer, chValues->layer(QStringLiteral("main")),
                           QCustomPlot::limBelow);
    // Drawn from the overlay's own copy of the rows, like the page's curves.
    auto* g = new TRowCurve(chValues->xAxis, chValues->yAxis, &run, channel);
    g->setKeyOffset(keyOffsetSeconds);
    g->setLayer(kOverlayLayer);
    g->setName(run.GetChannel(channel)->Name);
    g->setPen(pen);
    // Not selectable, so clicks on the chart select only the page's own curves.
    g->setSelectable(QCP::stNone);
    return g;
}

void ChartView::RebuildOverlayViews() {
    // Blocks the list's signals while its entries are removed and recreated, so setting check
    // states here does not reach the list's change handlers.
    const QSignalBlocker block(lvCurves);
    // Walks backwards so that takeItem does not shift the indices still to be visited.
    for (int i = lvCurves->count() - 1; i >= 0; --i)
        if (IsOverlayItem(lvCurves->item(i))) delete lvCurves->takeItem(i);
    for (const auto& o : FOverlays) {
        // Every overlay's old curves are dropped, because all of them are recreated below.
        for (const QPointer<TRowCurve>& g : o->curves)
            if (g) chValues->removePlottable(g);
        o->curves.clear();

        auto* header = new QListWidgetItem(ActionIcon(36), o->name, lvCurves);
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        header->setToolTip(tr("Vergleich mit %1, um %2 s verschoben")
                               .arg(o->name, QLocale().toString(o->keyOffset, 'f', 2)));
        header->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        header->setData(Qt::UserRole, -1);
        header->setData(kOverlayRole, o->id);
        header->setData(kOverlayChannelRole, -1);
        // The header is tri-state: with three channels of which two are shown, it is
        // PartiallyChecked.
        const int shown = static_cast<int>(std::count(o->shown.begin(), o->shown.end(), true));
        header->setCheckState(shown == 0                 ? Qt::Unchecked
                              : shown == o->shown.size() ? Qt::Checked
                                                         : Qt::PartiallyChecked);
        for (int c = 0; c < o->run->ChannelCount(); ++c) {
            const QColor color = OverlayColor(c);
            // The colour depends only on the channel index, so overlays differ from each other
            // only by their dash.
            TRowCurve* g = AddOverlayCurve(*o->run, c, o->keyOffset, QPen(color, 1.5, o->style));
            g->setVisible(o->shown[c]);
            o->curves.append(g);
            auto* item =
                new QListWidgetItem(DashedSwatch(color, o->style),
                                    QStringLiteral("    ") + o->run->GetChannel(c)->Name, lvCurves);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // Qt::UserRole −1 on every overlay entry, the value the class documents
            // SelectedChannel giving for an overlay's entry.
            item->setData(Qt::UserRole, -1);
            item->setData(kOverlayRole, o->id);
            item->setData(kOverlayChannelRole, c);
            item->setCheckState(o->shown[c] ? Qt::Checked : Qt::Unchecked);
        }
    }
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::OverlayItemChanged(QListWidgetItem* item) {
    // Changes made by the program itself are ignored here, which prevents the re-entry the
    // setCheckState calls below would otherwise cause.
    if (FOverlayItemsByProgram || !IsOverlayItem(item)) return;
    const int id = item->data(kOverlayRole).toInt();
    const auto it = std::find_if(FOverlays.begin(), FOverlays.end(),
                                 [id](const auto& o) { return o->id == id; });
    if (it == FOverlays.end()) return;
    RunOverlay& o = **it;
    const int channel = item->data(kOverlayChannelRole).toInt();
    // Any state other than Unchecked counts as on. A header click therefore sets every channel of
    // that overlay, while a channel entry sets only its own.
    const bool on = item->checkState() != Qt::Unchecked;
    if (channel < 0)
        o.shown.fill(on);
    else if (channel < o.shown.size())
        o.shown[channel] = on;
    // The header shows whether all, some or none of its curves are drawn.
    FOverlayItemsByProgram = true;
    const int shown = static_cast<int>(std::count(o.shown.begin(), o.shown.end(), true));
    // Resyncs all entries of this overlay, header and channels alike, with `shown`.
    for (int i = 0; i < lvCurves->count(); ++i) {
        QListWidgetItem* entry = lvCurves->item(i);
        if (!IsOverlayItem(entry) || entry->data(kOverlayRole).toInt() != id) continue;
        const int c = entry->data(kOverlayChannelRole).toInt();
        if (c < 0)
            entry->setCheckState(shown == 0                ? Qt::Unchecked
                                 : shown == o.shown.size() ? Qt::Checked
                                                           : Qt::PartiallyChecked);
        else if (c < o.shown.size())
            entry->setCheckState(o.shown[c] ? Qt::Checked : Qt::Unchecked);
    }
    FOverlayItemsByProgram = false;
    for (int c = 0; c < o.curves.size(); ++c)
        if (o.curves[c]) o.curves[c]->setVisible(o.shown[c]);
    OverlaysChanged();
}

// The union of the shown channels' extents with their keys shifted by the overlay's offset; values
// are not shifted. Empty when nothing is shown or no channel has an extent.
std::optional<QRectF> ChartView::OverlayExtent() const {
    std::optional<QRectF> all;
    for (const auto& o : FOverlays)
        for (int c = 0; c < o->extents.size(); ++c) {
            if (!o->shown.value(c) || !o->extents[c]) continue;
            const ChannelExtent& e = *o->extents[c];
            const QRectF one(QPointF(e.minKey + o->keyOffset, e.minValue),
                             QPointF(e.maxKey + o->keyOffset, e.maxValue));
            // united() drops rectangles without area: a flat curve is still a curve.
            all = all ? QRectF(QPointF(std::min(all->left(), one.left()),
                                       std::min(all->top(), one.top())),
                               QPointF(std::max(all->right(), one.right()),
                                       std::max(all->bottom(), one.bottom())))
                      : one;
        }
    return all;
}

void ChartView::OverlaysChanged() {
    // With auto scale on, both ranges are recomputed; otherwise only the value axis is refitted.
    if (FAutoScale)
        UpdateAutoRanges();
    else
        RescaleValueAxis();
    UpdateScrollBar();
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

bool ChartView::OverlayMenu(const QPoint& pos) {
    QListWidgetItem* item = lvCurves->itemAt(pos);
    // Returns false when no overlay entry is under `pos`, letting the caller show another menu. It
    // returns true whenever this menu was shown, even if it was dismissed.
    if (!IsOverlayItem(item)) return false;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("popOverlay"));
    QAction* remove = menu.addAction(tr("Vergleich entfernen"));
    menu.addSeparator();
    QAction* compare = menu.addAction(ActionIcon(36), tr("Vergleichen mit…"));
    // exec blocks until the menu closes; the chosen action decides what happens next.
    QAction* chosen = menu.exec(lvCurves->viewport()->mapToGlobal(pos));
    if (chosen == remove) RemoveOverlay(item->data(kOverlayRole).toInt());
    if (chosen == compare) Q_EMIT compareRequested();
    return true;
}
