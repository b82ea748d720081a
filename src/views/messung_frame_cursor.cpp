// The temperature cursor, the second cursor that measures between the two, and the keys
// the page takes from the main window.
#include "model/messung_info.h"
#include "model/range_stats.h"
#include "platform/colors.h"
#include "settings/global_vars.h"
#include "views/chart_style.h"
#include "views/marker_drawing.h"
#include "views/messung_frame.h"

#include <qcustomplot.h>

#include <QAbstractSpinBox>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr qint64 kStepMs = 50;
constexpr int kGrab = 5; // pixels either side of a cursor line that pick it up

enum Placement { kNone = 0, kTop = 1, kLeft = 2 };

int PlacementOf(const TGlobalVars& settings) {
    const int p = settings.TCLabel();
    return p >= kNone && p <= kLeft ? p : kTop;
}

QString DegreesText(std::optional<qint32> tenths) {
    return tenths ? QCoreApplication::translate("TMessungFrame", "%1 °C")
                        .arg(QLocale().toString(*tenths / 10.0, 'f', 1))
                  : QStringLiteral("–");
}

QString SecondsText(qint64 ms) {
    return QCoreApplication::translate("TMessungFrame", "%1 s")
        .arg(QLocale().toString(ms / 1000.0, 'f', 2));
}

void PaintLabel(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}
} // namespace

QWidget* TMessungFrame::BuildCursorPanel(QWidget* page) {
    FRangeStats = std::make_unique<TRangeStats>(*FMeasurement);
    auto* box = new QWidget(page);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The channel colours include white and yellow: the panels share the plot's ground.
    QPalette ground = box->palette();
    ground.setColor(QPalette::Window, kPlotBackground);
    pnlCursor = new QWidget(box);
    pnlCursor->setObjectName(QStringLiteral("pnlCursor"));
    pnlCursor->setAutoFillBackground(true);
    pnlCursor->setPalette(ground);
    pnlCursor->setFixedHeight(48);
    pnlCursor->setContextMenuPolicy(Qt::CustomContextMenu);
    pnlCursor->hide();
    lblTime = new QLabel(pnlCursor);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->move(5, 25);
    layout->addWidget(pnlCursor);

    pnlCursorDelta = new QWidget(box);
    pnlCursorDelta->setObjectName(QStringLiteral("pnlCursorDelta"));
    pnlCursorDelta->setAutoFillBackground(true);
    pnlCursorDelta->setPalette(ground);
    pnlCursorDelta->setContextMenuPolicy(Qt::CustomContextMenu);
    pnlCursorDelta->hide();
    FDeltaGrid = new QGridLayout(pnlCursorDelta);
    FDeltaGrid->setContentsMargins(5, 2, 5, 4);
    FDeltaGrid->setHorizontalSpacing(14);
    FDeltaGrid->setVerticalSpacing(1);
    lblDeltaTime = new QLabel(pnlCursorDelta);
    lblDeltaTime->setObjectName(QStringLiteral("lblDeltaTime"));
    FDeltaGrid->addWidget(lblDeltaTime, 0, 0, 1, 8);
    layout->addWidget(pnlCursorDelta);

    popTempCursor = new QMenu(this);
    popTempCursor->setObjectName(QStringLiteral("popTempCursor"));
    auto* group = new QActionGroup(popTempCursor);
    const std::pair<const char*, QString> items[] = {{"menuLabelNone", tr("Keine Beschriftung")},
                                                     {"menuLabelTop", tr("Beschriftung oben")},
                                                     {"menuLabelLeft", tr("Beschriftung links")}};
    for (int p = kNone; p <= kLeft; ++p) {
        QAction* a = popTempCursor->addAction(items[p].second);
        a->setObjectName(QString::fromLatin1(items[p].first));
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, p] { SetLabelPlacement(p); });
    }
    popTempCursor->addSeparator();
    QAction* second = popTempCursor->addAction(tr("Zweiter Cursor"));
    second->setObjectName(QStringLiteral("menuSecondCursor"));
    second->setCheckable(true);
    connect(second, &QAction::triggered, this, [this](bool on) { SetSecondCursor(on); });
    connect(popTempCursor, &QMenu::aboutToShow, this, [this, second] {
        const auto actions = popTempCursor->actions();
        actions[PlacementOf(host_.settings())]->setChecked(true);
        second->setChecked(FSecondCursor);
    });
    for (QWidget* panel : {pnlCursor, pnlCursorDelta})
        connect(panel, &QWidget::customContextMenuRequested, this,
                [this, panel](const QPoint& pos) { popTempCursor->exec(panel->mapToGlobal(pos)); });

    tmrMoveCursor = new QTimer(this);
    tmrMoveCursor->setObjectName(QStringLiteral("tmrMoveCursor"));
    tmrMoveCursor->setInterval(50);
    tmrMoveCursor->setProperty("tag", 0);
    connect(tmrMoveCursor, &QTimer::timeout, this, [this] {
        ++FMoveTicks;
        StepCursor();
    });

    // The cursor lines stand in front of the curves.
    chValues->addLayer(QStringLiteral("cursors"), chValues->layer(QStringLiteral("main")),
                       QCustomPlot::limAbove);
    for (int c = 0; c < 2; ++c) {
        auto* line = new QCPItemStraightLine(chValues);
        line->setProperty("tag", c == 0 ? kCursorTag : kSecondCursorTag);
        line->setLayer(QStringLiteral("cursors"));
        line->setSelectable(false);
        line->setVisible(false);
        line->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
        line->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
        FCursorLine[c] = line;
    }
    SetActiveCursor(0);
    SetCursorTime(0, FCursorMs[0]);
    SetCursorTime(1, FCursorMs[1]);

    connect(chValues, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) {
        if (!FCursorOn || event->button() != Qt::LeftButton) return;
        const double x = event->position().x();
        int grabbed = -1;
        for (int c : {FActiveCursor, 1 - FActiveCursor}) {
            if (!FCursorLine[c]->visible()) continue;
            if (std::abs(chValues->xAxis->coordToPixel(FCursorMs[c] / 1000.0) - x) <= kGrab) {
                grabbed = c;
                break;
            }
        }
        if (grabbed < 0) return;
        FDragCursor = grabbed;
        SetActiveCursor(grabbed);
        // The press moves the line, not the view: no zoom rectangle.
        chValues->setSelectionRectMode(QCP::srmNone);
    });
    connect(chValues, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) {
        if (FDragCursor < 0) return;
        SetCursorTime(FDragCursor,
                      std::llround(chValues->xAxis->pixelToCoord(event->position().x()) * 1000));
    });
    connect(chValues, &QCustomPlot::mouseRelease, this, [this](QMouseEvent*) {
        if (FDragCursor < 0) return;
        FDragCursor = -1;
        chValues->setSelectionRectMode(FAutoScale ? QCP::srmNone : QCP::srmCustom);
    });
    return box;
}

void TMessungFrame::BuildCursorControls(QWidget* display, QVBoxLayout* layout) {
    chkCursor = new QCheckBox(tr("Temperaturcursor"), display);
    chkCursor->setObjectName(QStringLiteral("chkCursor"));
    layout->addWidget(chkCursor);
    chkCursor2 = new QCheckBox(tr("Zweiter Cursor"), display);
    chkCursor2->setObjectName(QStringLiteral("chkCursor2"));
    chkCursor2->setEnabled(false);
    layout->addWidget(chkCursor2);
    connect(chkCursor, &QCheckBox::clicked, this, [this](bool on) { SetCursorOn(on); });
    connect(chkCursor2, &QCheckBox::clicked, this, [this](bool on) { SetSecondCursor(on); });
    // Hidden curves leave the figures between the cursors.
    connect(lvCurves, &QListWidget::itemChanged, this, [this] {
        if (FSecondCursor) UpdateDeltaPanel();
    });
}

QColor TMessungFrame::ChannelLabelColor(int channel) const {
    if (const QCPAbstractPlottable* g = series(channel)) return g->pen().color();
    return ChannelColor(channel);
}

void TMessungFrame::SetCursorOn(bool on) {
    FCursorOn = on;
    if (chkCursor->isChecked() != on) chkCursor->setChecked(on);
    chkCursor2->setEnabled(on);
    if (on) {
        // A cursor that would not be seen comes to the middle of the view.
        const QCPRange view = chValues->xAxis->range();
        const double t = FCursorMs[0] / 1000.0;
        if (FCursorMs[0] <= 0 || t < view.lower || t > view.upper)
            FCursorMs[0] = std::llround(view.center() * 1000);
    } else {
        SetSecondCursor(false);
        SetActiveCursor(0);
    }
    FCursorLine[0]->setVisible(on);
    SetCursorTime(0, FCursorMs[0]);
    pnlCursor->setVisible(on);
    qDeleteAll(FChannelLabels);
    qDeleteAll(FChannelCaptions);
    FChannelLabels.clear();
    FChannelCaptions.clear();
    if (on) {
        // Labels for the channels there are now; later channels need the cursor switched
        // off and on again.
        for (int i = 0; i < ChannelItemCount(); ++i) {
            auto* label = new QLabel(pnlCursor);
            label->setObjectName(QStringLiteral("lblChannel%1").arg(i));
            PaintLabel(label, ChannelLabelColor(i));
            label->show();
            FChannelLabels.append(label);
        }
    }
    PlaceCursorLabels();
    UpdateCursorLabels();
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::PlaceCursorLabels() {
    const int placement = PlacementOf(host_.settings());
    pnlCursor->setFixedHeight(placement == kTop ? 48 : 28);
    const int top = placement == kTop ? 25 : 5;
    lblTime->move(5, top);
    if (placement != kTop) {
        qDeleteAll(FChannelCaptions);
        FChannelCaptions.clear();
    }
    // The columns stand 60 (with names on the left 100) pixels apart, wider where the
    // texts need it: the widest value the measurement can show, the longest name.
    const QFontMetrics metrics(pnlCursor->font());
    const TMessungInfo& m = *FMeasurement;
    const int value = std::max(metrics.horizontalAdvance(DegreesText(m.ValueMin)),
                               metrics.horizontalAdvance(DegreesText(m.ValueMax)));
    int name = 0;
    for (int i = 0; i < lvCurves->count() && i < FChannelLabels.size(); ++i)
        name = std::max(name, metrics.horizontalAdvance(lvCurves->item(i)->text() + ": "));
    constexpr int kGap = 10;
    const int first = std::max(60, metrics.horizontalAdvance(SecondsText(m.TimeMax)) + 5 + kGap);
    const int step = placement == kLeft
                         ? std::max(100, name + value + kGap)
                         : std::max({60, value + kGap, placement == kTop ? name + kGap : 0});
    for (int i = 0; i < FChannelLabels.size(); ++i) {
        const int left = first + i * step;
        FChannelLabels[i]->move(left, top);
        if (placement == kTop && i < FChannelCaptions.size()) FChannelCaptions[i]->move(left, 5);
        if (placement == kTop && i >= FChannelCaptions.size()) {
            auto* caption = new QLabel(pnlCursor);
            caption->setObjectName(QStringLiteral("lblChannelCaption%1").arg(i));
            const QListWidgetItem* item = lvCurves->item(i);
            caption->setText(item ? item->text() : QString());
            PaintLabel(caption, ChannelLabelColor(i));
            caption->move(left, 5);
            caption->adjustSize();
            caption->show();
            FChannelCaptions.append(caption);
        }
    }
}

void TMessungFrame::SetLabelPlacement(int placement) {
    if (placement < kNone || placement > kLeft || placement == PlacementOf(host_.settings()))
        return;
    host_.settings().SetTCLabel(static_cast<quint8>(placement));
    PlaceCursorLabels();
    UpdateCursorLabels();
}

void TMessungFrame::SetActiveCursor(int cursor) {
    FActiveCursor = cursor == 1 && FSecondCursor ? 1 : 0;
    // The active line is drawn solid and thicker; the other one dashed.
    const QColor colors[2] = {QColor(0x20, 0x20, 0x20), QColor(0x00, 0x00, 0xa0)};
    for (int c = 0; c < 2; ++c)
        FCursorLine[c]->setPen(
            c == FActiveCursor && FSecondCursor
                ? QPen(colors[c], 2)
                : QPen(colors[c], 1, FSecondCursor ? Qt::DashLine : Qt::SolidLine));
    if (lblTime) UpdateCursorLabels();
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::SetSecondCursor(bool on) {
    on = on && FCursorOn;
    if (on == FSecondCursor) return;
    FSecondCursor = on;
    if (chkCursor2->isChecked() != on) chkCursor2->setChecked(on);
    if (on) {
        // Beside the first cursor, on the side with more room.
        const QCPRange view = chValues->xAxis->range();
        const bool leftHalf = FCursorMs[0] / 1000.0 < view.center();
        FCursorMs[1] = std::llround((view.lower + view.size() * (leftHalf ? 0.75 : 0.25)) * 1000);
        SetCursorTime(1, FCursorMs[1]);
    }
    FCursorLine[1]->setVisible(on);
    pnlCursorDelta->setVisible(on);
    SetActiveCursor(on ? 1 : 0);
}

void TMessungFrame::SetCursorTime(int cursor, qint64 ms) {
    FCursorMs[cursor] = ms;
    FCursorLine[cursor]->point1->setCoords(ms / 1000.0, 0);
    FCursorLine[cursor]->point2->setCoords(ms / 1000.0, 1);
    if (FCursorOn) UpdateCursorLabels();
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::StepCursor() {
    const int direction = tmrMoveCursor->property("tag").toInt() == 1 ? 1 : -1;
    const qint64 ms = FCursorMs[FActiveCursor] + direction * kStepMs;
    // A cursor walked to the edge takes the view along instead of leaving it.
    const QCPRange view = chValues->xAxis->range();
    const double t = ms / 1000.0;
    if (!FAutoScale && (t < view.lower || t > view.upper)) {
        const double shift = t < view.lower ? t - view.lower : t - view.upper;
        chValues->xAxis->setRange(view.lower + shift, view.upper + shift);
    }
    SetCursorTime(FActiveCursor, ms);
}

void TMessungFrame::UpdateCursorLabels() {
    if (FRowsRewriting) return; // the labels keep their texts until the rows are rewritten
    const qint64 ms = FCursorMs[FActiveCursor];
    lblTime->setText(SecondsText(ms));
    lblTime->adjustSize();
    const bool named = PlacementOf(host_.settings()) == kLeft;
    for (int i = 0; i < FChannelLabels.size(); ++i) {
        const QString value = DegreesText(FRangeStats->ValueAt(i, ms));
        const QListWidgetItem* item = lvCurves->item(i);
        FChannelLabels[i]->setText(named && item ? tr("%1: %2").arg(item->text(), value) : value);
        FChannelLabels[i]->adjustSize();
    }
    if (FSecondCursor) UpdateDeltaPanel();
}

void TMessungFrame::RebuildDeltaPanel(const QList<int>& channels) {
    for (const auto& row : FDeltaCells)
        qDeleteAll(row);
    FDeltaCells.clear();
    FDeltaChannels = channels;
    const QStringList headers = {tr("Kanal"),   tr("Cursor 1"), tr("Cursor 2"), tr("ΔT"),
                                 tr("Minimum"), tr("Maximum"),  tr("Mittel"),   tr("°C/min")};
    auto addRow = [&](int gridRow, const QColor& color) {
        QVector<QLabel*> cells;
        for (int col = 0; col < headers.size(); ++col) {
            auto* cell = new QLabel(pnlCursorDelta);
            if (col > 0) cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            PaintLabel(cell, color);
            FDeltaGrid->addWidget(cell, gridRow, col);
            cells.append(cell);
        }
        FDeltaCells.append(cells);
        return cells;
    };
    const QVector<QLabel*> header = addRow(1, Qt::black);
    for (int col = 0; col < headers.size(); ++col)
        header[col]->setText(headers[col]);
    for (int r = 0; r < channels.size(); ++r) {
        const QVector<QLabel*> cells = addRow(r + 2, ChannelLabelColor(channels[r]));
        cells[0]->setObjectName(QStringLiteral("lblDeltaChannel%1").arg(channels[r]));
    }
    FDeltaGrid->setColumnStretch(headers.size(), 1);
}

void TMessungFrame::UpdateDeltaPanel() {
    if (FRowsRewriting) return;
    QList<int> visible;
    for (int i = 0; i < ChannelItemCount(); ++i)
        if (lvCurves->item(i)->checkState() == Qt::Checked) visible << i;
    if (visible != FDeltaChannels || FDeltaCells.isEmpty()) RebuildDeltaPanel(visible);
    const qint64 t1 = FCursorMs[0], t2 = FCursorMs[1];
    const qint64 dt = t2 - t1;
    lblDeltaTime->setText(tr("Cursor 1: %1    Cursor 2: %2    Δt = %3")
                              .arg(SecondsText(t1), SecondsText(t2), SecondsText(dt)));
    const QLocale locale;
    for (int r = 0; r < FDeltaChannels.size(); ++r) {
        const int channel = FDeltaChannels[r];
        const QVector<QLabel*>& cells = FDeltaCells[r + 1];
        const QListWidgetItem* item = lvCurves->item(channel);
        cells[0]->setText(item ? item->text() : QString());
        const ChannelSpan span = FRangeStats->Between(channel, t1, t2);
        // Between() orders the instants; the panel's columns keep the cursors apart.
        const std::optional<qint32> v1 = t1 <= t2 ? span.Start : span.End;
        const std::optional<qint32> v2 = t1 <= t2 ? span.End : span.Start;
        cells[1]->setText(DegreesText(v1));
        cells[2]->setText(DegreesText(v2));
        const bool delta = v1 && v2;
        cells[3]->setText(delta ? DegreesText(*v2 - *v1) : QStringLiteral("–"));
        cells[4]->setText(span.HasValues ? DegreesText(span.Min) : QStringLiteral("–"));
        cells[5]->setText(span.HasValues ? DegreesText(span.Max) : QStringLiteral("–"));
        cells[6]->setText(span.HasValues
                              ? tr("%1 °C").arg(locale.toString(span.Mean / 10.0, 'f', 1))
                              : QStringLiteral("–"));
        cells[7]->setText(delta && dt != 0
                              ? locale.toString((*v2 - *v1) / 10.0 / (dt / 60000.0), 'f', 2)
                              : QStringLiteral("–"));
    }
}

// ---------------------------------------------------------------- keys

bool TMessungFrame::TypingIntoField() const {
    const QWidget* focus = QApplication::focusWidget();
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus) ||
           qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
}

bool TMessungFrame::HandleKeyDown(int key, Qt::KeyboardModifiers, bool) {
    if (key == Qt::Key_Space) return FRunning && !TypingIntoField();
    // The arrows are the cursor's only while the chart is on view; elsewhere they move
    // through lists and fields as usual.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && FCursorOn && !TypingIntoField() &&
        pctrlMain->currentIndex() == 0) {
        chValues->setFocus();
        tmrMoveCursor->setProperty("tag", key == Qt::Key_Right ? 1 : 0);
        // A held key keeps the timer running: one step per 50 ms, whatever the key repeat.
        if (!tmrMoveCursor->isActive()) {
            FMoveTicks = 0;
            tmrMoveCursor->start();
        }
        return true;
    }
    return false;
}

bool TMessungFrame::HandleKeyUp(int key, Qt::KeyboardModifiers, bool autoRepeat) {
    if (key == Qt::Key_Space) {
        if (!FRunning || TypingIntoField()) return false;
        if (!autoRepeat) AddMarkerNow();
        return true;
    }
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && tmrMoveCursor->isActive()) {
        if (autoRepeat) return true;
        chValues->setFocus();
        tmrMoveCursor->stop();
        // A tap shorter than one tick still moves one step.
        if (FMoveTicks == 0) StepCursor();
        return true;
    }
    return false;
}
