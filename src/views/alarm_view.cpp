/*
 * Shows the session's tolerance excursions as a four-column table and as a red status-line text
 * naming the channels that are outside the band now. The session's signals drive it:
 * excursionsReset rebuilds the table, excursionsJudged adds new rows and redraws ended ones, and
 * documentChanged re-reads the channel names. Table row i stands for element i of the watcher's
 * excursion list, and both the double-click and the refresh timer depend on that. Cells of
 * still-open excursions are refreshed by a single-shot 200 ms timer rather than on every judged
 * row. ShowAlarm reports only while running_ is set, and it emits channelsOutside on each call.
 */
#include "views/alarm_view.h"

#include "model/excursions.h"
#include "model/messung_info.h"
#include "session/measurement_session.h"
#include "settings/global_vars.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The red used by the status text's style sheet and by the cells of open excursions.
const QColor kAlarmRed(200, 0, 0);

// The alarm in the status line: however many channels it names, it takes the room the line
// has and ends in "…" where the text is longer; the whole text is its tool tip. It never
// asks for more room than a few characters, so no message widens the window.
class AlarmLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The width is about twelve average characters and the height comes from QLabel, so the layout
    // may shrink the label that far; paintEvent then shortens the text to fit.
    QSize minimumSizeHint() const override {
        return {fontMetrics().averageCharWidth() * 12, QLabel::minimumSizeHint().height()};
    }

protected:
    // Replaces QLabel's own drawing. The text is elided at the right to the contents width on
    // every paint, so a resize elides it again. A text longer than the label ends in "…", drawn
    // with the label's alignment and palette.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect room = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
        style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(),
                              shown, foregroundRole());
    }
};
} // namespace

// The beep defaults to QApplication::beep, and SetBeep can replace it. The widget starts hidden,
// and Rebuild shows it only when the session has an excursion watcher.
AlarmView::AlarmView(MeasurementSession& session, TGlobalVars& settings, QWidget* parent)
    : QWidget(parent), session_(session), settings_(settings), label_(new AlarmLabel(this)),
      list_(new QTableWidget(0, 4, this)), openCells_(new QTimer(this)),
      beep_([] { QApplication::beep(); }) {
    setObjectName(QStringLiteral("pnlExcursions"));
    label_->setObjectName(QStringLiteral("lblAlarm"));
    label_->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(kAlarmRed.name()));
    label_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(tr("Abweichungen vom Toleranzband:"), this));
    list_->setObjectName(QStringLiteral("tblExcursions"));
    list_->setHorizontalHeaderLabels(
        {tr("Kanal"), tr("Beginn"), tr("Ende"), tr("Größte Abweichung")});
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->hide();
    // Each row is one font line tall plus 4 px.
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setColumnWidth(0, 160);
    list_->setColumnWidth(1, 90);
    list_->setColumnWidth(2, 190);
    // The height of six font lines plus 16 px keeps the list to a few rows under its header,
    // whatever the number of excursions.
    list_->setFixedHeight(list_->fontMetrics().height() * 6 + 16);
    list_->setToolTip(tr("Doppelklick zeigt die Stelle im Diagramm"));
    layout->addWidget(list_);
    hide();

    // The row index is used directly as the watcher's excursion index. It is checked against the
    // list size, and against a missing watcher, before the excursion is handed on.
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const ExcursionWatcher* watcher = session_.Excursions();
        if (watcher && row >= 0 && row < static_cast<int>(watcher->Excursions().size()))
            Q_EMIT excursionChosen(watcher->Excursions()[row]);
    });
    // Single-shot, and Judged starts it only when it is not already running. A burst of rows
    // therefore redraws the open cells at most once per 200 ms.
    openCells_->setSingleShot(true);
    openCells_->setInterval(200);
    // Each open excursion's row is its pointer's distance from the start of the watcher's vector.
    // This requires Current to return pointers into that same vector.
    connect(openCells_, &QTimer::timeout, this, [this] {
        const ExcursionWatcher* watcher = session_.Excursions();
        if (!watcher) return;
        const auto& all = watcher->Excursions();
        for (int c = 0; c < session_.Document().ChannelCount(); ++c)
            if (const Excursion* e = watcher->Current(c)) ShowRow(static_cast<int>(e - all.data()));
    });
    connect(&session_, &MeasurementSession::excursionsReset, this, &AlarmView::Rebuild);
    connect(&session_, &MeasurementSession::excursionsJudged, this,
            [this](const MeasurementSession::Judged& judged) {
                // Unpacks the judged record into the three values Judged takes.
                Judged(judged.left, judged.turned, judged.ended);
            });
    // The list names the channels.
    connect(&session_, &MeasurementSession::documentChanged, this, [this] {
        // The channel column and the alarm text both show channel names, so both are redone.
        for (int i = 0; i < list_->rowCount(); ++i)
            ShowRow(i);
        ShowAlarm();
    });
}

// ShowAlarm runs at once, so stopping clears the label and emits an empty channel list.
void AlarmView::SetRunning(bool running) {
    running_ = running;
    ShowAlarm();
}

// Empties the table, then lets Judged refill every row from the current list without a beep, since
// left is false. ShowAlarm runs here because turned was passed as false.
void AlarmView::Rebuild() {
    list_->setRowCount(0);
    setVisible(session_.Excursions() != nullptr);
    Judged(false, false, {});
    ShowAlarm();
}

// known is the number of rows already shown before the table grows to the list size. Ended
// excursions below known are redrawn; those at or above known are drawn by the loop over new rows
// anyway. Example: 3 rows shown, list now 5, ended {1}: row 1 is redrawn, and rows 3 and 4 are
// created.
void AlarmView::Judged(bool left, bool turned, const std::vector<int>& ended) {
    const ExcursionWatcher* watcher = session_.Excursions();
    if (!watcher) return;
    const int known = list_->rowCount();
    const auto& all = watcher->Excursions();
    list_->setRowCount(static_cast<int>(all.size()));
    for (int i : ended)
        if (i < known) ShowRow(i);
    for (int i = known; i < static_cast<int>(all.size()); ++i)
        ShowRow(i);
    // The running ones change with every row: their cells follow at the screen's pace.
    if (!openCells_->isActive()) openCells_->start();
    // Beeps only when left is set, the measurement is running, the setting allows it and a beep
    // function is present.
    if (left && running_ && settings_.AlarmBeep() && beep_) beep_();
    // The alarm text is redone only when turned is set.
    if (turned) ShowAlarm();
}

// Expects a watcher and an index valid in its list; neither is checked here. An open excursion's
// end reads "(noch außerhalb)" and its four cells turn red, while a closed one gets the default
// brush back. Items are created on first use and reused after that.
void AlarmView::ShowRow(int index) {
    const Excursion& e = session_.Excursions()->Excursions()[index];
    const TKanalInfo* channel = session_.Document().GetChannel(e.channel);
    // The channel cell stays empty when the document has no channel with that number.
    const QString texts[] = {
        channel ? channel->Name : QString(), ExcursionTexts::Elapsed(e.startMs),
        e.open ? tr("%1 (noch außerhalb)").arg(ExcursionTexts::Elapsed(e.endMs))
               : ExcursionTexts::Elapsed(e.endMs),
        ExcursionTexts::Deviation(e.peak)};
    for (int column = 0; column < 4; ++column) {
        QTableWidgetItem* item = list_->item(index, column);
        if (!item) {
            item = new QTableWidgetItem;
            list_->setItem(index, column, item);
        }
        item->setText(texts[column]);
        item->setForeground(e.open ? QBrush(kAlarmRed) : QBrush());
    }
}

// While measuring, a channel outside the band is named in the status line (and the page
// marks its curve); otherwise nothing is said.
void AlarmView::ShowAlarm() {
    // Without running_ the watcher is null, so the loop adds nothing, the text stays empty and the
    // label hides.
    const ExcursionWatcher* watcher = running_ ? session_.Excursions() : nullptr;
    const TMessungInfo& m = session_.Document();
    QStringList texts;
    QList<int> outside;
    for (int c = 0; watcher && c < m.ChannelCount(); ++c)
        if (const Excursion* e = watcher->Current(c)) {
            outside << c;
            texts
                << tr("%1 seit %2").arg(m.GetChannel(c)->Name, ExcursionTexts::Elapsed(e->startMs));
        }
    // The count first: it stays in sight when the names do not fit.
    QString text;
    // One channel gives a full sentence. Several give the count, then "name seit time" parts
    // joined by "; ", e.g. "2 Kanäle außerhalb des Toleranzbands: A seit …; B seit …".
    if (outside.size() == 1) {
        const Excursion* e = watcher->Current(outside.front());
        text = tr("%1 außerhalb des Toleranzbands seit %2")
                   .arg(m.GetChannel(outside.front())->Name, ExcursionTexts::Elapsed(e->startMs));
    } else if (outside.size() > 1) {
        text = tr("%1 Kanäle außerhalb des Toleranzbands: %2")
                   .arg(outside.size())
                   .arg(texts.join(QStringLiteral("; ")));
    }
    // The tool tip carries the whole text because the label may show it shortened. The signal goes
    // out on every call, even when nothing changed.
    label_->setText(text);
    label_->setToolTip(text);
    label_->setVisible(!text.isEmpty());
    Q_EMIT channelsOutside(outside);
}
