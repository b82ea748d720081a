#pragma once

#include <QAbstractTableModel>

#include <functional>

class TReferenzInfo;

// The grid of support values: time, temperature and both tolerances per row. It holds
// only a row count; every text is formatted when a cell is drawn or edited.
class RefGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Called with the typed text of an edited cell; true when the document took it.
    using EditHandler = std::function<bool(int row, int column, const QString& text)>;

    explicit RefGridModel(const TReferenzInfo& reference, QObject* parent = nullptr);

    void setEditHandler(EditHandler handler) { edit_ = std::move(handler); }
    // Shows `count` rows (the document's rows 0 .. count - 1).
    void setLineCount(int count);
    // One row more at `row`, for a row just inserted or appended to the document.
    void insertLine(int row);
    void removeLine(int row);
    // The texts of `row` changed.
    void lineChanged(int row);
    int lineCount() const { return lines_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TReferenzInfo& reference_;
    EditHandler edit_;
    int lines_ = 0;
};
