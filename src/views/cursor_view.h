#pragma once

#include <QList>
#include <QObject>
#include <QVector>

#include <functional>
#include <memory>

class MeasurementSession;
class QCheckBox;
class QColor;
class QCPItemStraightLine;
class QCustomPlot;
class QGridLayout;
class QLabel;
class QMenu;
class QTimer;
class QVBoxLayout;
class QWidget;
class TGlobalVars;
class TRangeStats;

// The temperature cursor on the chart and the second cursor that measures between the two:
// their lines, the panel above the chart with the time and each channel's value at the
// active cursor, the panel of figures between the cursors, and their check boxes.
class CursorView : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool(int channel)> channelShown; // hidden curves leave the figures
        std::function<bool()> autoScale; // a cursor walked to the edge moves the view otherwise
    };
    CursorView(MeasurementSession& session, TGlobalVars& settings, QCustomPlot* chart, Hooks hooks,
               QObject* parent);
    ~CursorView() override;

    // The panels above the chart, to be placed by the page.
    QWidget* BuildPanels(QWidget* parent);
    // The two check boxes, into the page's display tab.
    void BuildControls(QWidget* display, QVBoxLayout* layout);

    void SetOn(bool on);
    bool on() const { return on_; }
    void SetSecond(bool on);
    bool secondOn() const { return second_; }
    void SetTime(int cursor, qint64 ms);
    qint64 time(int cursor) const { return ms_[cursor]; }
    void SetActive(int cursor);
    int active() const { return active_; }
    // Where the channel names stand in the panel: 0 none, 1 above, 2 left.
    void SetLabelPlacement(int placement);
    // The texts of the active cursor (and, with two cursors, the figures between them).
    void UpdateLabels();
    // The shown curves changed: the figures between the cursors follow.
    void ChannelsShownChanged();
    // The rows were replaced: the figures are read from them anew.
    void RowsReplaced();
    // While a worker rewrites the rows the texts stay as they are.
    void Suspend() { rewriting_ = true; }
    void Resume() { rewriting_ = false; }

    // The arrow keys: the active cursor walks while a key is held, one step per tick, and
    // a tap shorter than a tick still moves it one step.
    void StartMoving(bool right);
    void StopMoving();
    bool moving() const;

    QWidget* panel() const { return panel_; }
    QWidget* deltaPanel() const { return deltaPanel_; }
    QTimer* timer() const { return moveTimer_; }
    QMenu* menu() const { return menu_; }
    QCPItemStraightLine* line(int cursor) const { return lines_[cursor]; }

private:
    void PlaceLabels();
    void UpdateDeltaPanel();
    void RebuildDeltaPanel(const QList<int>& channels);
    void Step();
    QString ChannelName(int channel) const;
    QColor ChannelColor(int channel) const;

    MeasurementSession& session_;
    TGlobalVars& settings_;
    QCustomPlot* chart_;
    Hooks hooks_;
    std::unique_ptr<TRangeStats> stats_;
    QCheckBox* first_ = nullptr;
    QCheckBox* secondBox_ = nullptr;
    QWidget* panel_ = nullptr;
    QLabel* time_ = nullptr;
    QWidget* deltaPanel_ = nullptr;
    QGridLayout* deltaGrid_ = nullptr;
    QLabel* deltaTime_ = nullptr;
    QList<int> deltaChannels_;             // the channels the delta panel has rows for
    QVector<QVector<QLabel*>> deltaCells_; // per row: name, T1, T2, ΔT, min, max, mean, rate
    QMenu* menu_ = nullptr;
    QTimer* moveTimer_ = nullptr;
    QCPItemStraightLine* lines_[2] = {nullptr, nullptr};
    qint64 ms_[2] = {5000, 5000};
    bool on_ = false;
    bool second_ = false;
    bool rewriting_ = false;
    int active_ = 0;
    int drag_ = -1;
    int moveTicks_ = 0;
    QVector<QLabel*> labels_, captions_;
};
