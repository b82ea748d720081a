/*
 * Drives one or two time cursors, drawn as vertical lines over a QCustomPlot chart, with a panel
 * of each channel's value at the active cursor and, while the second cursor is on, a table
 * comparing the channels between both cursors. BuildPanels creates the panels, context menu, step
 * timer and chart lines, and BuildControls creates the check boxes; SetOn and SetSecond use
 * objects from both, so both must have run first. Moves by mouse drag, key stepping or code all
 * end in SetTime, which stores ms_, moves the line and refreshes the texts through UpdateLabels.
 * Values come from a TRangeStats over the session's document, which RowsReplaced invalidates.
 */
#include "views/cursor_view.h"

#include "model/messung_info.h"
#include "model/range_stats.h"
#include "platform/colors.h"
#include "session/measurement_session.h"
#include "settings/global_vars.h"
#include "views/chart_style.h"
#include "views/marker_drawing.h"

#include <qcustomplot.h>

#include <QActionGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// One step moves the active cursor by 50 ms, the same as the step timer's interval.
constexpr qint64 kStepMs = 50;
constexpr int kGrab = 5; // pixels either side of a cursor line that pick it up

// The values match the TCLabel setting and the order of the context menu's placement actions.
enum Placement { kNone = 0, kTop = 1, kLeft = 2 };

// A stored value outside 0..2, for example 7, is read as kTop.
int PlacementOf(const TGlobalVars& settings) {
    const int p = settings.TCLabel();
    return p >= kNone && p <= kLeft ? p : kTop;
}

// Values are tenths of a degree: 235 gives "23.5 °C" with the locale's decimal sign, and no value
// gives a dash.
QString DegreesText(std::optional<qint32> tenths) {
    return tenths ? CursorView::tr("%1 °C").arg(QLocale().toString(*tenths / 10.0, 'f', 1))
                  : QStringLiteral("–");
}

// Converts milliseconds to seconds with two decimals: 1250 gives "1.25 s".
QString SecondsText(qint64 ms) {
    return CursorView::tr("%1 s").arg(QLocale().toString(ms / 1000.0, 'f', 2));
}

void PaintLabel(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}
} // namespace

CursorView::CursorView(MeasurementSession& session, TGlobalVars& settings, QCustomPlot* chart,
                       Hooks hooks, QObject* parent)
    : QObject(parent), session_(session), settings_(settings), chart_(chart),
      hooks_(std::move(hooks)), stats_(std::make_unique<TRangeStats>(session.Document())) {
    // New rows can change the value under the cursor, so the labels are refreshed while the cursor
    // is on.
    connect(&session_, &MeasurementSession::rowsAppended, this, [this] {
        if (on_) UpdateLabels();
    });
}

CursorView::~CursorView() = default;

QString CursorView::ChannelName(int channel) const {
    const TKanalInfo* c = session_.Document().GetChannel(channel);
    return c ? c->Name : QString();
}

QColor CursorView::ChannelColor(int channel) const {
    return session_.ChannelColor(channel);
}

QWidget* CursorView::BuildPanels(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The channel colours include white and yellow: the panels share the plot's ground.
    QPalette ground = box->palette();
    ground.setColor(QPalette::Window, kPlotBackground);
    panel_ = new QWidget(box);
    panel_->setObjectName(QStringLiteral("pnlCursor"));
    panel_->setAutoFillBackground(true);
    panel_->setPalette(ground);
    // The 48 pixels hold a caption row above the value row; PlaceLabels shrinks the panel to 28
    // when the names are not on top.
    panel_->setFixedHeight(48);
    panel_->setContextMenuPolicy(Qt::CustomContextMenu);
    panel_->hide();
    time_ = new QLabel(panel_);
    time_->setObjectName(QStringLiteral("lblTime"));
    time_->move(5, 25);
    layout->addWidget(panel_);

    deltaPanel_ = new QWidget(box);
    deltaPanel_->setObjectName(QStringLiteral("pnlCursorDelta"));
    deltaPanel_->setAutoFillBackground(true);
    deltaPanel_->setPalette(ground);
    deltaPanel_->setContextMenuPolicy(Qt::CustomContextMenu);
    deltaPanel_->hide();
    deltaGrid_ = new QGridLayout(deltaPanel_);
    deltaGrid_->setContentsMargins(5, 2, 5, 4);
    deltaGrid_->setHorizontalSpacing(14);
    deltaGrid_->setVerticalSpacing(1);
    deltaTime_ = new QLabel(deltaPanel_);
    deltaTime_->setObjectName(QStringLiteral("lblDeltaTime"));
    // Row 0 carries the time line across all eight table columns, and RebuildDeltaPanel fills the
    // rows below it.
    deltaGrid_->addWidget(deltaTime_, 0, 0, 1, 8);
    layout->addWidget(deltaPanel_);

    menu_ = new QMenu(box);
    menu_->setObjectName(QStringLiteral("popTempCursor"));
    auto* group = new QActionGroup(menu_);
    const std::pair<const char*, QString> items[] = {{"menuLabelNone", tr("Keine Beschriftung")},
                                                     {"menuLabelTop", tr("Beschriftung oben")},
                                                     {"menuLabelLeft", tr("Beschriftung links")}};
    // The placement actions are added first and in enum order, so menu_->actions()[placement] in
    // aboutToShow finds the right one; the separator and the second-cursor action follow them.
    for (int p = kNone; p <= kLeft; ++p) {
        QAction* a = menu_->addAction(items[p].second);
        a->setObjectName(QString::fromLatin1(items[p].first));
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, p] { SetLabelPlacement(p); });
    }
    menu_->addSeparator();
    QAction* second = menu_->addAction(tr("Zweiter Cursor"));
    second->setObjectName(QStringLiteral("menuSecondCursor"));
    second->setCheckable(true);
    connect(second, &QAction::triggered, this, [this](bool on) { SetSecond(on); });
    // The check marks are set each time the menu opens, because placement and the second cursor
    // can also change through the settings and the check boxes.
    connect(menu_, &QMenu::aboutToShow, this, [this, second] {
        const auto actions = menu_->actions();
        actions[PlacementOf(settings_)]->setChecked(true);
        second->setChecked(second_);
    });
    for (QWidget* panel : {panel_, deltaPanel_})
        connect(panel, &QWidget::customContextMenuRequested, this,
                [this, panel](const QPoint& pos) { menu_->exec(panel->mapToGlobal(pos)); });

    moveTimer_ = new QTimer(this);
    moveTimer_->setObjectName(QStringLiteral("tmrMoveCursor"));
    moveTimer_->setInterval(50);
    // The tag holds the step direction (1 right, 0 left), which Step() reads.
    moveTimer_->setProperty("tag", 0);
    connect(moveTimer_, &QTimer::timeout, this, [this] {
        ++moveTicks_;
        Step();
    });

    // The cursor lines stand in front of the curves.
    chart_->addLayer(QStringLiteral("cursors"), chart_->layer(QStringLiteral("main")),
                     QCustomPlot::limAbove);
    // The y positions are axis-rect ratios, 0 at the top and 1 at the bottom, so the lines span
    // the plot's full height whatever the value axis shows; only x is in plot coordinates
    // (seconds).
    for (int c = 0; c < 2; ++c) {
        auto* line = new QCPItemStraightLine(chart_);
        line->setProperty("tag", c == 0 ? kCursorTag : kSecondCursorTag);
        line->setLayer(QStringLiteral("cursors"));
        line->setSelectable(false);
        line->setVisible(false);
        line->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
        line->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
        lines_[c] = line;
    }
    // Styles the pens and places both lines at their stored times while they are still hidden.
    SetActive(0);
    SetTime(0, ms_[0]);
    SetTime(1, ms_[1]);

    connect(chart_, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) {
        if (!on_ || event->button() != Qt::LeftButton) return;
        const double x = event->position().x();
        int grabbed = -1;
        // The active cursor is tried first, so it wins when both lines lie within the grab
        // distance; for example, a line at pixel 300 is grabbed by a press at 304 but not at 306.
        for (int c : {active_, 1 - active_}) {
            if (!lines_[c]->visible()) continue;
            if (std::abs(chart_->xAxis->coordToPixel(ms_[c] / 1000.0) - x) <= kGrab) {
                grabbed = c;
                break;
            }
        }
        if (grabbed < 0) return;
        drag_ = grabbed;
        SetActive(grabbed);
        // The press moves the line, not the view: no zoom rectangle.
        chart_->setSelectionRectMode(QCP::srmNone);
    });
    connect(chart_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) {
        if (drag_ < 0) return;
        // Converts the pixel back to seconds and rounds it to whole milliseconds.
        SetTime(drag_, std::llround(chart_->xAxis->pixelToCoord(event->position().x()) * 1000));
    });
    connect(chart_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent*) {
        if (drag_ < 0) return;
        drag_ = -1;
        // The press turned the zoom rectangle off; it comes back only when the view is not
        // auto-scaled.
        const bool autoScale = hooks_.autoScale && hooks_.autoScale();
        chart_->setSelectionRectMode(autoScale ? QCP::srmNone : QCP::srmCustom);
    });
    return box;
}

void CursorView::BuildControls(QWidget* display, QVBoxLayout* layout) {
    first_ = new QCheckBox(tr("Temperaturcursor"), display);
    first_->setObjectName(QStringLiteral("chkCursor"));
    layout->addWidget(first_);
    secondBox_ = new QCheckBox(tr("Zweiter Cursor"), display);
    secondBox_->setObjectName(QStringLiteral("chkCursor2"));
    secondBox_->setEnabled(false);
    layout->addWidget(secondBox_);
    // clicked fires only on user clicks, so SetOn and SetSecond setting these boxes from code do
    // not call themselves again.
    connect(first_, &QCheckBox::clicked, this, [this](bool on) { SetOn(on); });
    connect(secondBox_, &QCheckBox::clicked, this, [this](bool on) { SetSecond(on); });
}

void CursorView::SetOn(bool on) {
    on_ = on;
    if (first_->isChecked() != on) first_->setChecked(on);
    // The second cursor is offered only while the first is on.
    secondBox_->setEnabled(on);
    if (on) {
        // A cursor that would not be seen comes to the middle of the view.
        const QCPRange view = chart_->xAxis->range();
        const double t = ms_[0] / 1000.0;
        // For example, with a view of 10..30 s and the cursor at 5000 ms, the cursor moves to
        // 20000 ms; a cursor at 0 or below is always moved.
        if (ms_[0] <= 0 || t < view.lower || t > view.upper)
            ms_[0] = std::llround(view.center() * 1000);
    } else {
        // on_ is already false here, so SetSecond(false) really turns the second cursor off, and
        // cursor 0 becomes the active one.
        SetSecond(false);
        SetActive(0);
    }
    lines_[0]->setVisible(on);
    SetTime(0, ms_[0]);
    panel_->setVisible(on);
    // Channel labels are rebuilt on each switch, so their count and colours follow the document's
    // current channels.
    qDeleteAll(labels_);
    qDeleteAll(captions_);
    labels_.clear();
    captions_.clear();
    if (on) {
        // Labels for the channels there are now; later channels need the cursor switched
        // off and on again.
        for (int i = 0; i < session_.Document().ChannelCount(); ++i) {
            auto* label = new QLabel(panel_);
            label->setObjectName(QStringLiteral("lblChannel%1").arg(i));
            PaintLabel(label, ChannelColor(i));
            label->show();
            labels_.append(label);
        }
    }
    PlaceLabels();
    UpdateLabels();
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void CursorView::PlaceLabels() {
    const int placement = PlacementOf(settings_);
    // With names on top the panel has two rows, captions at y 5 and values at y 25; otherwise it
    // has a single row at y 5.
    panel_->setFixedHeight(placement == kTop ? 48 : 28);
    const int top = placement == kTop ? 25 : 5;
    time_->move(5, top);
    // Captions exist only with names on top.
    if (placement != kTop) {
        qDeleteAll(captions_);
        captions_.clear();
    }
    // The columns stand 60 (with names on the left 100) pixels apart, wider where the
    // texts need it: the widest value the measurement can show, the longest name.
    const QFontMetrics metrics(panel_->font());
    const TMessungInfo& m = session_.Document();
    const int value = std::max(metrics.horizontalAdvance(DegreesText(m.ValueMin)),
                               metrics.horizontalAdvance(DegreesText(m.ValueMax)));
    int name = 0;
    for (int i = 0; i < labels_.size(); ++i)
        name = std::max(name, metrics.horizontalAdvance(ChannelName(i) + ": "));
    constexpr int kGap = 10;
    // The first column starts after the time text of the latest instant, at least 60 pixels in.
    const int first = std::max(60, metrics.horizontalAdvance(SecondsText(m.TimeMax)) + 5 + kGap);
    // For example, with names on top, a value width of 48 and a name width of 70, the spacing is
    // max(60, 58, 80) = 80 pixels; with names on the left, name and value share one label, so
    // their widths add up.
    const int step = placement == kLeft
                         ? std::max(100, name + value + kGap)
                         : std::max({60, value + kGap, placement == kTop ? name + kGap : 0});
    for (int i = 0; i < labels_.size(); ++i) {
        const int left = first + i * step;
        labels_[i]->move(left, top);
        // Existing captions are only moved, and new ones are made for channels that have none; a
        // caption keeps the name it was made with.
        if (placement == kTop && i < captions_.size()) captions_[i]->move(left, 5);
        if (placement == kTop && i >= captions_.size()) {
            auto* caption = new QLabel(panel_);
            caption->setObjectName(QStringLiteral("lblChannelCaption%1").arg(i));
            caption->setText(ChannelName(i));
            PaintLabel(caption, ChannelColor(i));
            caption->move(left, 5);
            caption->adjustSize();
            caption->show();
            captions_.append(caption);
        }
    }
}

void CursorView::SetLabelPlacement(int placement) {
    // Placements that are out of range or unchanged are ignored.
    if (placement < kNone || placement > kLeft || placement == PlacementOf(settings_)) return;
    settings_.SetTCLabel(static_cast<quint8>(placement));
    PlaceLabels();
    // UpdateLabels is needed because left placement puts the names into the value labels.
    UpdateLabels();
}

void CursorView::SetActive(int cursor) {
    // Cursor 1 can be active only while the second cursor is on; any other request falls back to
    // 0.
    active_ = cursor == 1 && second_ ? 1 : 0;
    // The active line is drawn solid and thicker; the other one dashed.
    const QColor colors[2] = {QColor(0x20, 0x20, 0x20), QColor(0x00, 0x00, 0xa0)};
    for (int c = 0; c < 2; ++c)
        lines_[c]->setPen(c == active_ && second_
                              ? QPen(colors[c], 2)
                              : QPen(colors[c], 1, second_ ? Qt::DashLine : Qt::SolidLine));
    // time_ exists only once BuildPanels has made it.
    if (time_) UpdateLabels();
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void CursorView::SetSecond(bool on) {
    // The second cursor cannot be on while the first is off.
    on = on && on_;
    if (on == second_) return;
    second_ = on;
    if (secondBox_->isChecked() != on) secondBox_->setChecked(on);
    if (on) {
        // Beside the first cursor, on the side with more room.
        const QCPRange view = chart_->xAxis->range();
        // For example, a view of 0..40 s with the first cursor at 10 s (left half) puts the second
        // at 75 %, i.e. 30000 ms; with the first in the right half, the second goes to 25 % of the
        // view.
        const bool leftHalf = ms_[0] / 1000.0 < view.center();
        ms_[1] = std::llround((view.lower + view.size() * (leftHalf ? 0.75 : 0.25)) * 1000);
        SetTime(1, ms_[1]);
    }
    lines_[1]->setVisible(on);
    deltaPanel_->setVisible(on);
    // Turning on makes the new cursor active; turning off returns to cursor 0, and SetActive
    // restyles both pens.
    SetActive(on ? 1 : 0);
}

void CursorView::SetTime(int cursor, qint64 ms) {
    ms_[cursor] = ms;
    // x is in seconds while ms_ keeps milliseconds; y 0 and 1 are the ends of the plot's height.
    lines_[cursor]->point1->setCoords(ms / 1000.0, 0);
    lines_[cursor]->point2->setCoords(ms / 1000.0, 1);
    if (on_) UpdateLabels();
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void CursorView::Step() {
    // Tag 1 steps right, and any other value steps left.
    const int direction = moveTimer_->property("tag").toInt() == 1 ? 1 : -1;
    const qint64 ms = ms_[active_] + direction * kStepMs;
    // A cursor walked to the edge takes the view along instead of leaving it.
    const QCPRange view = chart_->xAxis->range();
    const double t = ms / 1000.0;
    const bool autoScale = hooks_.autoScale && hooks_.autoScale();
    if (!autoScale && (t < view.lower || t > view.upper)) {
        // Shifts the view by the overshoot: with a view of 10..20 s, a step from 20.00 to 20.05 s
        // gives a view of 10.05..20.05 s. With auto-scaling on, the view is left as it is.
        const double shift = t < view.lower ? t - view.lower : t - view.upper;
        chart_->xAxis->setRange(view.lower + shift, view.upper + shift);
    }
    SetTime(active_, ms);
}

void CursorView::StartMoving(bool right) {
    moveTimer_->setProperty("tag", right ? 1 : 0);
    // A held key keeps the timer running: one step per 50 ms, whatever the key repeat.
    if (!moveTimer_->isActive()) {
        // Starting a running QTimer restarts it and would delay the next step, so repeated presses
        // only change the direction.
        moveTicks_ = 0;
        moveTimer_->start();
    }
}

void CursorView::StopMoving() {
    moveTimer_->stop();
    // A press released before the first tick still moves the cursor by one step.
    if (moveTicks_ == 0) Step();
}

bool CursorView::moving() const {
    return moveTimer_->isActive();
}

void CursorView::UpdateLabels() {
    if (rewriting_) return; // the labels keep their texts until the rows are rewritten
    // The time label and all values show the active cursor, so the panel follows whichever line
    // was last grabbed or activated.
    const qint64 ms = ms_[active_];
    time_->setText(SecondsText(ms));
    time_->adjustSize();
    const bool named = PlacementOf(settings_) == kLeft;
    for (int i = 0; i < labels_.size(); ++i) {
        const QString value = DegreesText(stats_->ValueAt(i, ms));
        // With names on the left, the name goes into the value label itself, as in "<name>: 23.5
        // °C".
        labels_[i]->setText(named ? tr("%1: %2").arg(ChannelName(i), value) : value);
        labels_[i]->adjustSize();
    }
    if (second_) UpdateDeltaPanel();
}

void CursorView::ChannelsShownChanged() {
    // Only the delta table depends on which channels are shown.
    if (second_) UpdateDeltaPanel();
}

void CursorView::RowsReplaced() {
    // Only stats_ is told about the replaced rows; the labels keep their texts until the next
    // update.
    stats_->Invalidate();
}

void CursorView::RebuildDeltaPanel(const QList<int>& channels) {
    // Grid row 0 holds deltaTime_, row 1 the black header, and rows 2 onward the channels;
    // deltaCells_[0] is the header, so channel row r is deltaCells_[r + 1].
    for (const auto& row : deltaCells_)
        qDeleteAll(row);
    deltaCells_.clear();
    deltaChannels_ = channels;
    const QStringList headers = {tr("Kanal"),   tr("Cursor 1"), tr("Cursor 2"), tr("ΔT"),
                                 tr("Minimum"), tr("Maximum"),  tr("Mittel"),   tr("°C/min")};
    auto addRow = [&](int gridRow, const QColor& color) {
        QVector<QLabel*> cells;
        for (int col = 0; col < headers.size(); ++col) {
            auto* cell = new QLabel(deltaPanel_);
            if (col > 0) cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            PaintLabel(cell, color);
            deltaGrid_->addWidget(cell, gridRow, col);
            cells.append(cell);
        }
        deltaCells_.append(cells);
        return cells;
    };
    const QVector<QLabel*> header = addRow(1, Qt::black);
    for (int col = 0; col < headers.size(); ++col)
        header[col]->setText(headers[col]);
    for (int r = 0; r < channels.size(); ++r) {
        const QVector<QLabel*> cells = addRow(r + 2, ChannelColor(channels[r]));
        cells[0]->setObjectName(QStringLiteral("lblDeltaChannel%1").arg(channels[r]));
    }
    // Stretch in the column after the last one keeps the table packed to the left.
    deltaGrid_->setColumnStretch(headers.size(), 1);
}

void CursorView::UpdateDeltaPanel() {
    if (rewriting_) return;
    QList<int> visible;
    for (int i = 0; i < session_.Document().ChannelCount(); ++i)
        if (!hooks_.channelShown || hooks_.channelShown(i)) visible << i;
    // deltaCells_ is empty only before the first build, since each rebuild adds the header row.
    if (visible != deltaChannels_ || deltaCells_.isEmpty()) RebuildDeltaPanel(visible);
    const qint64 t1 = ms_[0], t2 = ms_[1];
    // dt is negative when cursor 2 stands left of cursor 1.
    const qint64 dt = t2 - t1;
    deltaTime_->setText(tr("Cursor 1: %1    Cursor 2: %2    Δt = %3")
                            .arg(SecondsText(t1), SecondsText(t2), SecondsText(dt)));
    const QLocale locale;
    for (int r = 0; r < deltaChannels_.size(); ++r) {
        const int channel = deltaChannels_[r];
        const QVector<QLabel*>& cells = deltaCells_[r + 1];
        cells[0]->setText(ChannelName(channel));
        const ChannelSpan span = stats_->Between(channel, t1, t2);
        // Between() orders the instants; the panel's columns keep the cursors apart.
        const std::optional<qint32> v1 = t1 <= t2 ? span.Start : span.End;
        const std::optional<qint32> v2 = t1 <= t2 ? span.End : span.Start;
        cells[1]->setText(DegreesText(v1));
        cells[2]->setText(DegreesText(v2));
        const bool delta = v1 && v2;
        // ΔT is cursor 2 minus cursor 1 in tenths; for example, 200 and 260 give "6.0 °C".
        cells[3]->setText(delta ? DegreesText(*v2 - *v1) : QStringLiteral("–"));
        cells[4]->setText(span.HasValues ? DegreesText(span.Min) : QStringLiteral("–"));
        cells[5]->setText(span.HasValues ? DegreesText(span.Max) : QStringLiteral("–"));
        cells[6]->setText(span.HasValues
                              ? tr("%1 °C").arg(locale.toString(span.Mean / 10.0, 'f', 1))
                              : QStringLiteral("–"));
        // The rate is in °C per minute: 6.0 °C over a dt of 30000 ms (0.5 min) gives 12.00, and
        // equal cursor times show a dash.
        cells[7]->setText(delta && dt != 0
                              ? locale.toString((*v2 - *v1) / 10.0 / (dt / 60000.0), 'f', 2)
                              : QStringLiteral("–"));
    }
}
