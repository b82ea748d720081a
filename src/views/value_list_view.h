#pragma once

#include <QList>
#include <QWidget>

class MeasurementSession;
class QTableView;
class ValueListModel;

// The "Daten" page: every row of the session's document as a line, time and one column per
// channel. It follows appended rows in batches and keeps to the end while the user is there.
class ValueListView : public QWidget {
    Q_OBJECT
public:
    explicit ValueListView(MeasurementSession& session, QWidget* parent = nullptr);

    QTableView* table() const { return table_; }
    ValueListModel* model() const { return model_; }

    // Columns for the document's channels, emptied of lines.
    void SetChannels();
    // Lines for every row of the document, the end in view.
    void ShowAllRows();
    // Widens the columns to their captions and widest possible texts.
    void FitColumns();
    // While a worker rewrites the rows: the lines in view keep their texts and nothing reads
    // the rows until Resume().
    void Suspend();
    void Resume();

Q_SIGNALS:
    // The caption of a channel's column was clicked.
    void renameRequested(int channel);

private:
    MeasurementSession& session_;
    QTableView* table_;
    ValueListModel* model_;
    bool followEnd_ = true;
    bool rewriting_ = false;
    QList<int> fittedWidths_;              // what FitColumns last gave each column
    qint64 fittedLengths_[3] = {-1, 0, 0}; // of the time maximum, value minimum and maximum
};
