/*
 * Shows the measurement's rows as table lines, keeping only a line count in lines_ and formatting
 * each cell's text and colour when a view asks for it. New lines are counted in waiting_ by
 * appendLines() and reach the views as one insertion when the single-shot timer calls flush().
 * setLineCount() and setColumns() reset the model, drop the waiting count and stop the timer.
 * suspend() copies the display and foreground values of the lines in view into kept_, and data()
 * answers from that copy instead of the rows until a reset calls resume().
 */
#include "views/value_list_model.h"

#include "model/messung_info.h"

#include <QBrush>
#include <QColor>
#include <QLocale>

#include <algorithm>

ValueListModel::ValueListModel(const TMessungInfo& measurement, QObject* parent)
    : QAbstractTableModel(parent), measurement_(measurement) {
    // Single-shot, and appendLines() never restarts a running timer, so the first waiting line
    // sets the deadline and a batch waits at most kFlushMs.
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(kFlushMs);
    connect(&flushTimer_, &QTimer::timeout, this, &ValueListModel::flush);
}

void ValueListModel::setColumns(const QStringList& channelCaptions, const QList<int>& tags) {
    beginResetModel();
    resume();
    // Column 0 is the time column, so channel captions and tags move one column right; tag 0 fills
    // the time column's slot.
    captions_ = QStringList{tr("Zeit")} + channelCaptions;
    tags_ = QList<int>{0} + tags;
    // The reset stands in for any pending insertion, so waiting lines are counted here, capped at
    // the rows that exist: lines_ 10, waiting_ 5 and RowCount 12 give 12.
    lines_ = std::min(lines_ + waiting_, measurement_.RowCount());
    waiting_ = 0;
    flushTimer_.stop();
    endResetModel();
}

void ValueListModel::setColumnCaption(int column, const QString& caption) {
    // An out-of-range column changes nothing and emits no header signal.
    if (column < 0 || column >= captions_.size()) return;
    captions_[column] = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QString ValueListModel::columnCaption(int column) const {
    return captions_.value(column);
}

int ValueListModel::columnTag(int column) const {
    return tags_.value(column);
}

void ValueListModel::setLineCount(int count) {
    beginResetModel();
    resume();
    lines_ = count;
    waiting_ = 0;
    flushTimer_.stop();
    endResetModel();
}

void ValueListModel::suspend(int first, int count) {
    // A screenful is all a view can show; a bound keeps a mistaken count cheap.
    constexpr int kMaxKept = 1000;
    first = std::max(first, 0);
    // With first 20, count 30, lines_ 40 and 100 rows, last is min(50, 40, 100) = 40, so rows 20
    // to 39 are kept.
    const int last = std::min({first + std::min(count, kMaxKept), lines_, measurement_.RowCount()});
    const int columns = columnCount();
    kept_.clear();
    keptFirst_ = first;
    for (int row = first; row < last; ++row)
        for (int column = 0; column < columns; ++column) {
            // Two entries per cell, display before foreground, row by row; data() finds a cell's
            // entry from this layout.
            kept_.push_back(readCell(row, column, Qt::DisplayRole));
            kept_.push_back(readCell(row, column, Qt::ForegroundRole));
        }
    suspended_ = true;
    // No lines are handed over meanwhile: the count they add up to comes with setLineCount().
    flushTimer_.stop();
}

void ValueListModel::resume() {
    suspended_ = false;
    kept_.clear();
    // Frees the copy's memory as well as emptying it.
    kept_.shrink_to_fit();
}

void ValueListModel::appendLine() {
    appendLines(1);
}

void ValueListModel::appendLines(int count) {
    waiting_ += count;
    if (!flushTimer_.isActive()) flushTimer_.start();
}

void ValueListModel::flush() {
    flushTimer_.stop();
    // While suspended, the waiting count stays; only a later reset takes it in.
    if (waiting_ == 0 || suspended_) return;
    // Inserts from the old end: lines_ 100 and waiting_ 3 announce rows 100 to 102.
    beginInsertRows(QModelIndex(), lines_, lines_ + waiting_ - 1);
    lines_ += waiting_;
    waiting_ = 0;
    endInsertRows();
}

int ValueListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : lines_;
}

int ValueListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

namespace {
// Milliseconds as seconds with two decimals in the current locale, e.g. 1500 gives "1.50 s".
QString timeText(double ms) {
    return ValueListModel::tr("%1 s").arg(QLocale().toString(ms / 1000.0, 'f', 2));
}
// Tenths of a degree as degrees with two decimals, e.g. 253 gives "25.30 °C".
QString valueText(double tenths) {
    return ValueListModel::tr("%1 °C").arg(QLocale().toString(tenths / 10.0, 'f', 2));
}
} // namespace

QString ValueListModel::widestText(int column) const {
    // The ranges only widen, so they bound every row's text.
    if (column == 0) return timeText(measurement_.TimeMax);
    const QString low = valueText(measurement_.ValueMin);
    const QString high = valueText(measurement_.ValueMax);
    // A sign can make the minimum longer: -5 gives "-0.50 °C" (8 characters), 1000 gives "100.00
    // °C" (9), so the maximum is taken.
    return low.size() > high.size() ? low : high;
}

QVariant ValueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row(), column = index.column();
    if (role == Qt::TextAlignmentRole)
        return column == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                           : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // Alignment is answered above without the rows; only display and foreground ever read them.
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole) return {};
    if (!suspended_) return readCell(row, column, role);
    if (row < keptFirst_) return {};
    // With keptFirst_ 20 and 3 columns, row 21, column 2, foreground is at (1 * 3 + 2) * 2 + 1 =
    // 11; rows outside the copy get an empty value.
    const std::size_t at =
        (static_cast<std::size_t>(row - keptFirst_) * columnCount() + column) * 2 +
        (role == Qt::ForegroundRole ? 1 : 0);
    return at < kept_.size() ? kept_[at] : QVariant();
}

QVariant ValueListModel::readCell(int row, int column, int role) const {
    // Lines beyond the rows the measurement holds show nothing.
    if (row >= measurement_.RowCount()) return {};
    if (role == Qt::ForegroundRole) {
        const quint32* r = measurement_.RowData(row);
        // A nonzero last word of the row marks it as measured (black); otherwise the whole line is
        // grey, whatever the column.
        const bool measured = r[measurement_.RowStride() - 1] != 0;
        return QBrush(measured ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
    }
    if (column == 0) return timeText(measurement_.GetTime(row));
    // The column's position, not its tag, selects the channel.
    if (column - 1 >= measurement_.ChannelCount()) return {};
    return valueText(measurement_.GetValue(row, column - 1));
}

QVariant ValueListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // A section past the captions gets an empty caption from value().
    if (role == Qt::DisplayRole) return captions_.value(section);
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}
