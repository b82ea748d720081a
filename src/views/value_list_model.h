#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <vector>

class TMessungInfo;

// The value list: one line per row of the measurement, a time column and one column per
// channel. It holds only a line count; every text is formatted when a cell is drawn.
class ValueListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ValueListModel(const TMessungInfo& measurement, QObject* parent = nullptr);

    // Columns: "Zeit" and the given channel captions; the device channel of each is kept
    // as the column's tag.
    void setColumns(const QStringList& channelCaptions, const QList<int>& tags);
    void setColumnCaption(int column, const QString& caption);
    QString columnCaption(int column) const;
    int columnTag(int column) const;
    // Shows `count` lines (the measurement's rows 0 .. count - 1).
    void setLineCount(int count);
    // One more line at the end, for a row just appended to the measurement. The list learns
    // of new lines at the screen's pace, not per row: a view reacts to every insertion with
    // work in proportion to its length, so lines are handed over together by flush(), at
    // the latest kFlushMs after the first one waiting.
    void appendLine();
    void appendLines(int count);
    // Hands the waiting lines to the views now (at the end of an acquisition, say).
    void flush();
    // Reads no rows until the next setLineCount() or setColumns(), while a worker rewrites
    // them: lines first .. first + count - 1 (those in view) keep the texts they show now,
    // the others show nothing, and the list neither grows nor shrinks.
    void suspend(int first, int count);
    bool suspended() const { return suspended_; }
    int lineCount() const { return lines_; }
    int waitingLines() const { return waiting_; }
    static constexpr int kFlushMs = 40;
    // The widest text a cell of `column` can show for the measurement's value and time
    // ranges (in characters; digits are equally wide), without reading the rows.
    QString widestText(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // A cell's text or colour from the rows.
    QVariant readCell(int row, int column, int role) const;
    void resume();

    const TMessungInfo& measurement_;
    QStringList captions_;
    QList<int> tags_;
    int lines_ = 0;
    int waiting_ = 0;
    QTimer flushTimer_;
    bool suspended_ = false;
    // While suspended: text and colour of each column of lines keptFirst_ onwards.
    int keptFirst_ = 0;
    std::vector<QVariant> kept_;
};
