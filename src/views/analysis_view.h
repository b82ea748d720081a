#pragma once

#include <QWidget>

class MeasurementSession;
class QComboBox;
class QLabel;
class QTreeWidget;

// The "Analyse" tab beside the chart: the channel the analysis looks at, and the session's
// last results (maximum, steepest rise and fall, the temperature ranges as a tree).
class AnalysisView : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisView(MeasurementSession& session, QWidget* parent = nullptr);

    // The document's channels to choose from, the first chosen.
    void SetChannels();
    QTreeWidget* tree() const { return tree_; }

private:
    void ShowResults();

    MeasurementSession& session_;
    QComboBox* channel_;
    QLabel* maxTemperature_;
    QLabel* maxRise_;
    QLabel* maxFall_;
    QTreeWidget* tree_;
};
