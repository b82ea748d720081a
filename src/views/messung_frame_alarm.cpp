// Tolerance alarm: which channels leave the shown band, at once while measuring, and the
// list of every excursion below the page's tabs.

#include "model/excursions.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "settings/global_vars.h"
#include "views/messung_frame.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace {
const QColor kAlarmRed(200, 0, 0);
} // namespace

void TMessungFrame::BuildAlarmViews() {
    lblAlarm = new QLabel(StatusBar);
    lblAlarm->setObjectName(QStringLiteral("lblAlarm"));
    lblAlarm->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(kAlarmRed.name()));
    lblAlarm->hide();
    StatusBar->addPermanentWidget(lblAlarm);

    // Below the pages, so the list stays in sight beside the chart and the value list.
    pnlExcursions = new QWidget(this);
    pnlExcursions->setObjectName(QStringLiteral("pnlExcursions"));
    auto* layout = new QVBoxLayout(pnlExcursions);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(tr("Abweichungen vom Toleranzband:"), pnlExcursions));
    tblExcursions = new QTableWidget(0, 4, pnlExcursions);
    tblExcursions->setObjectName(QStringLiteral("tblExcursions"));
    tblExcursions->setHorizontalHeaderLabels(
        {tr("Kanal"), tr("Beginn"), tr("Ende"), tr("Größte Abweichung")});
    tblExcursions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblExcursions->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblExcursions->setSelectionMode(QAbstractItemView::SingleSelection);
    tblExcursions->verticalHeader()->hide();
    tblExcursions->verticalHeader()->setDefaultSectionSize(tblExcursions->fontMetrics().height() +
                                                           4);
    tblExcursions->horizontalHeader()->setStretchLastSection(true);
    tblExcursions->setColumnWidth(0, 160);
    tblExcursions->setColumnWidth(1, 90);
    tblExcursions->setColumnWidth(2, 190);
    tblExcursions->setFixedHeight(tblExcursions->fontMetrics().height() * 6 + 16);
    tblExcursions->setToolTip(tr("Doppelklick zeigt die Stelle im Diagramm"));
    layout->addWidget(tblExcursions);
    connect(tblExcursions, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { ShowExcursionInChart(row); });
    auto* page = qobject_cast<QBoxLayout*>(this->layout());
    page->insertWidget(page->indexOf(StatusBar), pnlExcursions);
    pnlExcursions->hide();
    FAlarmBeep = [] { QApplication::beep(); };
    tmrExcursions = new QTimer(this);
    tmrExcursions->setSingleShot(true);
    tmrExcursions->setInterval(200);
    connect(tmrExcursions, &QTimer::timeout, this, [this] {
        if (!FWatcher || FRowsRewriting) return;
        const auto& all = FWatcher->Excursions();
        for (int c = 0; c < FMeasurement->ChannelCount(); ++c)
            if (const Excursion* e = FWatcher->Current(c))
                ShowExcursionRow(static_cast<int>(e - all.data()));
    });
}

const std::vector<Excursion>* TMessungFrame::ShownExcursions() const {
    return FWatcher ? &FWatcher->Excursions() : nullptr;
}

void TMessungFrame::UpdateExcursions() {
    if (!tblExcursions) return;
    tblExcursions->setRowCount(0);
    if (FShowReference && FReference->RowCount() > 0)
        FWatcher = std::make_unique<ExcursionWatcher>(ToleranceBand(*FReference),
                                                      FMeasurement->ChannelCount());
    else
        FWatcher.reset();
    pnlExcursions->setVisible(FWatcher != nullptr);
    FeedExcursions();
    ShowAlarm();
}

void TMessungFrame::FeedExcursions() {
    // While the rows are rewritten they are fed anew afterwards (see RefreshFromMeasurement).
    if (!FWatcher || FRowsRewriting) return;
    const TMessungInfo& m = *FMeasurement;
    // Rows only ever grow at the end; anything else (emptied, other channels) starts over.
    if (FWatcher->RowsFed() > m.RowCount()) {
        UpdateExcursions();
        return;
    }
    bool left = false, turned = false;
    std::vector<int> changed;
    while (FWatcher->RowsFed() < m.RowCount()) {
        FWatcher->Feed(m.RowData(FWatcher->RowsFed()));
        left = left || !FWatcher->JustLeft().empty();
        turned = turned || left || !FWatcher->JustReturned().empty();
        // The excursions that ended with this row get their end in the list once.
        for (int c : FWatcher->JustReturned())
            for (int i = static_cast<int>(FWatcher->Excursions().size()) - 1; i >= 0; --i)
                if (FWatcher->Excursions()[i].channel == c) {
                    changed.push_back(i);
                    break;
                }
    }
    const int known = tblExcursions->rowCount();
    const auto& all = FWatcher->Excursions();
    tblExcursions->setRowCount(static_cast<int>(all.size()));
    for (int i : changed)
        if (i < known) ShowExcursionRow(i);
    for (int i = known; i < static_cast<int>(all.size()); ++i)
        ShowExcursionRow(i);
    // The running ones change with every row: their cells follow at the screen's pace.
    if (!tmrExcursions->isActive()) tmrExcursions->start();
    if (left && FRunning && host_.settings().AlarmBeep() && FAlarmBeep) FAlarmBeep();
    if (turned) ShowAlarm();
}

void TMessungFrame::ShowExcursionRow(int index) {
    const Excursion& e = FWatcher->Excursions()[index];
    const TKanalInfo* channel = FMeasurement->GetChannel(e.channel);
    const QString texts[] = {
        channel ? channel->Name : QString(), ExcursionTexts::Elapsed(e.startMs),
        e.open ? tr("%1 (noch außerhalb)").arg(ExcursionTexts::Elapsed(e.endMs))
               : ExcursionTexts::Elapsed(e.endMs),
        ExcursionTexts::Deviation(e.peak)};
    for (int column = 0; column < 4; ++column) {
        QTableWidgetItem* item = tblExcursions->item(index, column);
        if (!item) {
            item = new QTableWidgetItem;
            tblExcursions->setItem(index, column, item);
        }
        item->setText(texts[column]);
        item->setForeground(e.open ? QBrush(kAlarmRed) : QBrush());
    }
}

// While measuring, a channel outside the band has its curve list entry in red and is named in
// the status line; otherwise the entries keep their look.
void TMessungFrame::ShowAlarm() {
    QStringList outside;
    for (int i = 0; i < lvCurves->count(); ++i) {
        QListWidgetItem* item = lvCurves->item(i);
        // Only the channels' own entries, which come first in channel order.
        const int c = item->data(Qt::UserRole).toInt();
        if (c != i || i >= FMeasurement->ChannelCount()) continue;
        const Excursion* e = FRunning && FWatcher ? FWatcher->Current(c) : nullptr;
        if (e) {
            item->setBackground(kAlarmRed);
            item->setForeground(Qt::white);
            outside << tr("%1 außerhalb des Toleranzbands seit %2")
                           .arg(item->text(), ExcursionTexts::Elapsed(e->startMs));
        } else if (item->data(Qt::BackgroundRole).isValid()) {
            item->setData(Qt::BackgroundRole, QVariant());
            item->setData(Qt::ForegroundRole, QVariant());
        }
    }
    lblAlarm->setText(outside.join(QStringLiteral("; ")));
    lblAlarm->setVisible(!outside.isEmpty());
}

void TMessungFrame::ShowExcursionInChart(int index) {
    if (!FWatcher || index < 0 || index >= static_cast<int>(FWatcher->Excursions().size())) return;
    const Excursion& e = FWatcher->Excursions()[index];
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
