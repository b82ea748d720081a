#include "views/value_list_view.h"

#include "model/messung_info.h"
#include "session/measurement_session.h"
#include "views/value_list_model.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
int Digits(quint64 n) {
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

// Stands for the length of the time text of `ms` (seconds with hundredths): the digits of
// the whole seconds. Within 10 ms below the next power of ten the rounding may already carry
// into a new digit: there each time stands for itself.
qint64 TimeTextLength(quint32 ms) {
    const int digits = Digits(ms / 1000);
    quint64 next = 1000;
    for (int i = 0; i < digits; ++i)
        next *= 10;
    return ms + 10 >= next ? -1 - static_cast<qint64>(ms) : digits;
}

// Stands for the length of a value text (degrees with hundredths, from tenths): sign and
// the digits of the whole degrees; tenths never carry.
qint64 ValueTextLength(qint32 tenths) {
    const quint64 magnitude = tenths < 0 ? 0 - static_cast<quint64>(static_cast<qint64>(tenths))
                                         : static_cast<quint64>(tenths);
    return (tenths < 0 ? 100 : 0) + Digits(magnitude / 10);
}
} // namespace

ValueListView::ValueListView(MeasurementSession& session, QWidget* parent)
    : QWidget(parent), session_(session), table_(new QTableView(this)),
      model_(new ValueListModel(session.Document(), table_)) {
    setObjectName(QStringLiteral("tabValues"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    table_->setObjectName(QStringLiteral("vstValues"));
    table_->setModel(model_);
    // The list follows new rows only while it shows the end: a user reading older rows keeps
    // them in view. New rows arrive in batches (see ValueListModel::appendLine).
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        const QScrollBar* rows = table_->verticalScrollBar();
        followEnd_ = rows->value() >= rows->maximum();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (followEnd_ && table_->isVisible()) table_->scrollToBottom();
    });
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(true);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->horizontalHeader()->setDefaultSectionSize(75);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setSectionsClickable(true);
    table_->horizontalHeader()->setHighlightSections(false);
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column >= 1) Q_EMIT renameRequested(column - 1);
    });
    l->addWidget(table_);

    connect(&session_, &MeasurementSession::rowsAppended, this, [this](int, int count) {
        model_->appendLines(count);
        FitColumns();
    });
    connect(&session_, &MeasurementSession::runningChanged, this, [this](bool running) {
        if (!running) model_->flush();
    });
    connect(&session_, &MeasurementSession::readoutDone, model_, &ValueListModel::flush);
    connect(&session_, &MeasurementSession::channelRenamed, this, [this](int channel) {
        const TKanalInfo* c = session_.Document().GetChannel(channel);
        if (!c || channel + 1 >= model_->columnCount()) return;
        model_->setColumnCaption(channel + 1, c->Name);
        if (channel + 1 < fittedWidths_.size()) fittedWidths_[channel + 1] = -1; // this one
        fittedLengths_[0] = -1;
        FitColumns();
    });
}

void ValueListView::SetChannels() {
    const TMessungInfo& m = session_.Document();
    QStringList captions;
    QList<int> tags;
    for (int i = 0; i < m.ChannelCount(); ++i) {
        captions << m.GetChannel(i)->Name;
        tags << m.GetChannel(i)->DeviceChannel;
    }
    model_->setColumns(captions, tags);
    fittedWidths_.clear();
    FitColumns();
}

void ValueListView::ShowAllRows() {
    model_->setLineCount(session_.Document().RowCount());
    FitColumns();
    table_->scrollToBottom();
}

void ValueListView::FitColumns() {
    if (rewriting_) return; // the ranges change with the rows; fitted afterwards
    // Called for every batch of rows, and the time maximum grows with each. Digits are equally
    // wide, so texts are formatted and measured again only when one may have changed length.
    const TMessungInfo& m = session_.Document();
    const qint64 lengths[3] = {TimeTextLength(m.TimeMax), ValueTextLength(m.ValueMin),
                               ValueTextLength(m.ValueMax)};
    if (!fittedWidths_.isEmpty() && fittedWidths_.size() == model_->columnCount() &&
        std::equal(lengths, lengths + 3, fittedLengths_))
        return;
    std::copy(lengths, lengths + 3, fittedLengths_);
    const QFontMetrics cells(table_->font());
    const QFontMetrics header(table_->horizontalHeader()->font());
    const int padding = 2 * cells.horizontalAdvance(QLatin1Char('0'));
    QList<int> widths;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int needed = std::max(cells.horizontalAdvance(model_->widestText(c)),
                                    header.horizontalAdvance(model_->columnCaption(c)));
        widths << std::max(75, needed + padding);
        // An unchanged width keeps what the user dragged the column to.
        if (fittedWidths_.value(c, -1) != widths.last()) table_->setColumnWidth(c, widths.last());
    }
    fittedWidths_ = widths;
}

void ValueListView::Suspend() {
    rewriting_ = true;
    const int first = table_->rowAt(0);
    int last = table_->rowAt(table_->viewport()->height() - 1);
    if (last < 0) last = model_->rowCount() - 1;
    model_->suspend(first, first < 0 ? 0 : last - first + 1);
}

void ValueListView::Resume() {
    rewriting_ = false;
}
