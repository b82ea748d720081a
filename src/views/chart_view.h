#pragma once

#include "views/row_curve.h"
#include "views/run_overlay.h"

#include <QImage>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class ChartGestures;
class MeasurementSession;
class QCheckBox;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QScrollBar;
class QSlider;
class QTabWidget;
class QVBoxLayout;
class TMessungInfo;
class TReferenzInfo;
struct Excursion;

// The "Diagramm" page: the session's channels as curves drawn straight from its rows, the
// tolerance band, other runs laid over them, and beside the chart the curve list, the time
// window and the tabs the page adds. It follows appended rows (the time window moves along,
// or the axes take in every row), the channels' names and colours and the analysis bands.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(MeasurementSession& session, QWidget* parent = nullptr);

    QCustomPlot* chart() const { return chValues; }
    QListWidget* curveList() const { return lvCurves; }
    QSlider* timeWindowBar() const { return tbarTimewindow; }
    QLabel* timeWindowLabel() const { return lblTimeWindow; }
    QScrollBar* scrollBar() const { return ChartScrollBar; }
    // The side tabs ("Ansicht" first) and the display tab's layout, for the page's parts.
    QTabWidget* sideTabs() const { return side_; }
    QVBoxLayout* displayLayout() const { return display_; }
    // A panel above the chart (the cursors').
    void SetTopPanel(QWidget* panel);

    // Curves and list entries for the document's channels, each in the session's colour.
    void BuildCurves();
    // The rows were replaced: the curves (unless new) take them in anew, and the data
    // extent is forgotten until TakeExtent().
    void RowsReplaced(bool curvesToo);
    void TakeExtent();
    // The rows were emptied: the curve list holds only the overlays, no data, the default
    // temperature range.
    void RowsCleared();
    // While a worker rewrites the rows the curves draw nothing and nothing reads them.
    void Suspend();
    void Resume();

    void InitAxes();
    void SetAutoScale(bool on);
    bool autoScale() const { return FAutoScale; }
    void SetTimeWindow(qint64 spanMs);
    qint64 timeWindowMs() const { return FTimeWindowMs; }
    double windowStart() const { return FWindowStart; }
    // A new run opens in the window the user chose, at its start.
    void ShowNewRun();
    void ShowWholeMeasurement();
    // The excursion a little right of the left edge.
    void ShowExcursion(const Excursion& e);
    void UpdateTitle();
    void UpdateScrollBar();
    void ApplyTemperatureAxis();
    void RescaleValueAxis();

    // The tolerance band's edges from `ref` (none while it has fewer than three columns).
    void SetBand(const TReferenzInfo& ref);
    void SetBandShown(bool shown);
    bool bandShown() const { return FShowReference; }
    // The axes after the band changed.
    void BandChanged();

    TRowCurve* series(int index) const;
    QCPGraph* seriesByName(const QString& name) const;
    int ChannelItemCount() const;
    static bool IsOverlayItem(const QListWidgetItem* item);
    // The channel of the selected curve list entry, or -1 (none, or an overlay's).
    int SelectedChannel() const;
    // The selected channel's colour, chosen with the colour dialog.
    void ChangeSelectedColor();
    // Channel entries of the curve list in red while outside the band.
    void MarkChannelsOutside(const QList<int>& channels);

    bool AddOverlay(const TMessungInfo& source, const QString& name,
                    const OverlayAlignment& alignment);
    void RemoveOverlay(int id);
    int overlayCount() const { return static_cast<int>(FOverlays.size()); }
    const RunOverlay& overlay(int index) const { return *FOverlays[index]; }
    // Curves and list entries of every overlay anew (after the channel views were rebuilt).
    void RebuildOverlayViews();

    // The chart as a report shows it: white ground, black band.
    QImage ReportPicture() const;

    // Takes in the rows that arrived while the page was hidden (done when it is shown).
    void CatchUp();
    int pendingRows() const { return FPendingEnd - FPendingFirst; }

Q_SIGNALS:
    void autoScaleChanged(bool on);
    // The curve list's popup: delete the selected channel, compare with another run.
    void deleteChannelRequested(int channel);
    void compareRequested();

protected:
    bool event(QEvent* event) override;

private:
    void RowsAppended(int first, int count);
    void TakeRows(int first, int count);
    void AppendPoint(int series, double x, double y);
    void UpdateAutoRanges();
    void CreateReferenceSeries();
    void DrawAnalysisBands();
    void ChannelRenamed(int channel);
    void ChannelColorChanged(int channel);
    // The lowest temperature drawn: the curves and, while shown, the band's lower edge.
    std::optional<double> LowestShown() const;
    static int TrackBarPosition(quint32 timeMax, quint32 timeMin);
    TRowCurve* AddOverlayCurve(const TMessungInfo& run, int channel, double keyOffsetSeconds,
                               const QPen& pen);
    std::optional<QRectF> OverlayExtent() const;
    bool OverlayMenu(const QPoint& pos);
    void OverlayItemChanged(QListWidgetItem* item);
    void OverlaysChanged();

    MeasurementSession& session_;
    const TMessungInfo* FMeasurement;
    bool FRowsRewriting = false;
    bool FAutoScale = false;
    bool FShowReference = false;
    qint64 FTimeWindowMs = 10000;
    // The window last chosen with the slider or a zoom; a new measurement starts in it.
    qint64 FChosenWindowMs = 10000;
    ChartGestures* FGestures = nullptr;
    double FWindowStart = 0;
    // Set while the program itself moves the time window bar.
    bool FTrackBarByProgram = false;
    // Data extent of the drawn points, for the automatic axes.
    double FDataMinX = 0, FDataMaxX = 0, FDataMaxY = 0, FDataMinY = 0;
    bool FHaveData = false;
    // Rows appended while hidden: a page out of sight neither follows nor redraws them.
    int FPendingFirst = 0, FPendingEnd = 0;
    // Milliseconds per step of the scroll bar (more than 1 past 24.8 days).
    qint64 FScrollUnitMs = 1;

    QVBoxLayout* left_ = nullptr;
    QTabWidget* side_ = nullptr;
    QVBoxLayout* display_ = nullptr;
    QCustomPlot* chValues = nullptr;
    QScrollBar* ChartScrollBar = nullptr;
    QListWidget* lvCurves = nullptr;
    QLabel* lblTimeWindow = nullptr;
    QSlider* tbarTimewindow = nullptr;
    QCheckBox* chkTempMinFix = nullptr;
    QVector<TRowCurve*> FSeries;
    QPointer<QCPGraph> FRefUpper, FRefLower;
    std::vector<std::unique_ptr<RunOverlay>> FOverlays;
    int FNextOverlayId = 1;
    bool FOverlayItemsByProgram = false;
};
