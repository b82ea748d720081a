/*
 * A table model over a reference document it neither owns nor copies; it keeps only how many lines
 * it shows. Whoever changes the document must change it first and then call setLineCount,
 * insertLine, removeLine or lineChanged to match. data reads the document each time a cell is
 * drawn. setData passes the typed text to the edit handler, which parses and stores it.
 */
#include "references/ref_grid_model.h"

#include "model/referenz_info.h"

#include <QLocale>

// The reference is held by reference and must outlive the model.
RefGridModel::RefGridModel(const TReferenzInfo& reference, QObject* parent)
    : QAbstractTableModel(parent), reference_(reference) {}

void RefGridModel::setLineCount(int count) {
    beginResetModel();
    lines_ = count;
    endResetModel();
}

void RefGridModel::insertLine(int row) {
    // Called after the document already holds the new row, because the view may read it as soon as
    // endInsertRows runs.
    beginInsertRows(QModelIndex(), row, row);
    ++lines_;
    endInsertRows();
}

void RefGridModel::removeLine(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    --lines_;
    endRemoveRows();
}

void RefGridModel::lineChanged(int row) {
    // Refreshes all four columns of the row.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int RefGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : lines_;
}

int RefGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant RefGridModel::data(const QModelIndex& index, int role) const {
    const int row = index.row(), column = index.column();
    // Rows the document does not hold show nothing, so a line count ahead of the document cannot
    // read past its end.
    if (!index.isValid() || row >= reference_.RowCount()) return {};
    // A file may hold fewer channels than the grid has value columns.
    if (column > 0 && column - 1 >= reference_.ChannelCount()) return {};
    // Times are stored in milliseconds and values in tenths of a degree. For example, 12500 shows
    // as "12,50 s" and 215 as "21,50 °C" in a German locale. Column c shows the document's channel
    // c - 1.
    const double number = column == 0 ? reference_.GetTime(row) / 1000.0
                                      : reference_.GetValue(row, column - 1) / 10.0;
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = QLocale().toString(number, 'f', 2);
        return column == 0 ? tr("%1 s").arg(text) : tr("%1 °C").arg(text);
    }
    case Qt::EditRole: {
        // What the editor opens with must read back as it is: no group separators.
        QLocale locale;
        // The display text may carry group separators, which CellNumber would refuse on read-back,
        // so the edit text leaves them out.
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return locale.toString(number, 'f', 2);
    }
    case Qt::TextAlignmentRole:
        return column == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                           : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool RefGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Without an edit handler no cell can be changed.
    if (!index.isValid() || role != Qt::EditRole || !edit_) return false;
    if (!edit_(index.row(), index.column(), value.toString())) return false;
    lineChanged(index.row());
    return true;
}

Qt::ItemFlags RefGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every valid cell is editable; EditCell refuses what the document cannot take.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant RefGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
    case 0:
        return tr("Zeit [s]");
    case 1:
        return tr("Temperatur [°C]");
    case 2:
        return tr("Delta positiv [°C]");
    case 3:
        return tr("Delta negativ [°C]");
    default:
        return {};
    }
}
