#pragma once

#include "model/data_row.h"
#include "views/reference_selection.h"
#include "views/row_curve.h"
#include "views/run_overlay.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AlarmView;
class AnalysisView;
class ChartView;
class ChartGestures;
class CursorView;
class InfoView;
class MarkerView;
class ExcursionWatcher;
struct Excursion;
class QAction;
class QComboBox;
class QCPGraph;
class QCPItemStraightLine;
class QCustomPlot;
class QMenu;
class QTimer;
class QVBoxLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QScrollBar;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TGlobalVars;
class TMessungInfo;
class TAnalyseInfo;
class TAcquisition;
class TReferenzInfo;
class TEditWnd;
class TMessungFrame;
class MeasurementSession;
class ValueListModel;
class ValueListView;
class ReportJob;
class ReportUi;
struct ReportInput;
enum class SheetFormat;
enum class PrintChoice : quint8;

// What a measurement page needs of the main window: its shared actions and the settings.
class MessungHost {
public:
    virtual ~MessungHost() = default;
    virtual QAction* action(const QString& name) const = 0;
    virtual TGlobalVars& settings() = 0;
    // Runs "Neue Referenz" and returns the document of the page it made, or nothing.
    virtual TReferenzInfo* NewReferenceDocument() = 0;
    // The document of that page was filled.
    virtual void ReferenceDocumentFilled() = 0;
    // The reference pages open beside this page, for the reference selection.
    virtual RefPageSource ReferencePages() { return {}; }
    // The other measurement pages, as "Vergleichen mit…" offers them.
    virtual QVector<CompareSource> MeasurementPages(const TMessungFrame* /*except*/) { return {}; }

    // The dialogs the page opens from the folders above the views (src/dialogs,
    // src/references), with the page as their parent. A host without them (tests,
    // benchmarks) answers each as cancelled.
    // "Analyse vorbereiten" on `analysis`: true when the edited ranges are to be run now.
    virtual bool EditAnalysisRanges(TAnalyseInfo& analysis, QWidget* parent);
    // "Druckoptionen".
    virtual PrintChoice ChoosePrint(QWidget* parent);
    // The channel (an index into `channels`) and the tolerance text of a reference to
    // extract, or nothing.
    virtual std::optional<std::pair<int, QString>> ChooseExtraction(const QStringList& channels,
                                                                    QWidget* parent);
    // "Referenz auswählen" over the open reference pages: the choice and its tab.
    virtual std::pair<RefChoice, int> ChooseReference(const QVector<RefPageEntry>& entries,
                                                      QWidget* parent);
};

// The page that shows one measurement: chart, value list and info page, and the
// acquisition that fills it.
class TMessungFrame : public QWidget {
    Q_OBJECT
public:
    TMessungFrame(MessungHost& host, QWidget* parent = nullptr);
    ~TMessungFrame() override;

    TMessungInfo& Measurement() { return *FMeasurement; }
    // The measurement with its acquisition; the page is a view of it.
    MeasurementSession& session() { return *FSession; }
    TReferenzInfo& Reference() { return *FReference; }
    TAnalyseInfo& Analysis() { return *FAnalysis; }

    // Takes name, user and description over into the measurement (may ask for its password).
    void CommitInfoFields();
    void StartMeasurement();
    // Work on the measurement that may take seconds (interpolating, exporting a million
    // rows): off this thread with a progress window when it lasts, unless rows arrive.
    void RunLong(const QString& label, const std::function<void()>& work);
    // RunLong for work that rewrites the rows (interpolating): nothing on this thread reads
    // them meanwhile, and chart, list and panels take them in again afterwards.
    void RewriteRows(const QString& label, const std::function<void()>& work);
    void StopMeasurement();
    // Keys the main window hands on (it sees them before its controls); true when the
    // page used the key: the space bar sets a marker while measuring, the arrow keys move
    // the temperature cursor. `autoRepeat` marks the events of a key held down.
    bool HandleKeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false);
    bool HandleKeyUp(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false);
    // Empties the rows; they are given up, and their journal with them.
    void ClearMeasurement();
    // The page goes because its rows were saved or given up: its journal goes with it.
    // Otherwise a closed page leaves the journal for the next start.
    void GiveUpRowsOnClose(bool on) { FGiveUpRows = on; }
    // One delivered row: device columns mapped to channels, appended to the measurement at
    // once, then drawn and listed.
    void HandleDataRow(const TDataRow& source);

    // Chart and list.
    void InitAxes();
    void BuildChannelViews();
    // Widens the value list's columns to their captions and widest possible texts.
    void FitValueColumns();
    void RefreshFromMeasurement(bool rebuild);
    void SetAutoScale(bool on);
    void SetTimeWindow(qint64 spanMs);
    void ShowWholeMeasurement();
    void LoadReferenceSeries();
    // Shows or hides the tolerance band; with no reference loaded yet, one is chosen first.
    void ShowReference(bool on);
    // Lets the user choose the reference drawn over the curves.
    void SelectReference();
    // One channel becomes a new reference page.
    void ExtractReference();
    // The chart's curves as a .xls worksheet, opened afterwards with the desktop's program.
    // A name typed with .xlsx or .csv gets that format instead.
    void ExportExcel();
    // The measurement as an Excel 2007 workbook or CSV (the save dialog offers both, `format`
    // first), with the band while it is shown; opened afterwards. A name typed with one of
    // the three worksheet extensions gets that format.
    void ExportSpreadsheet(SheetFormat format);
    // Writes the export of `format` to `path` (its extension appended when it has not that
    // one) and opens it; says why when it cannot.
    void WriteSpreadsheet(const QString& path, SheetFormat format);
    bool referenceShown() const;
    // Tolerance alarm: the excursions from the shown band, judged again from all rows (band
    // shown, changed, or the rows reloaded) or row by row as they arrive.
    void UpdateExcursions();
    // Nothing while no band is shown (exports then leave the list out).
    const std::vector<Excursion>* ShownExcursions() const;
    QLabel* alarmLabel() const;
    QTableWidget* excursionList() const;
    // Replaces the beep of the alarm (tests).
    void SetAlarmBeep(std::function<void()> beep);
    // "Messung drucken": the print dialog, then the list report of the rows when `dataPage`
    // (the "Daten" page is shown), else the one-page report of the chart.
    void PrintMeasurement(bool dataPage);
    // What the report shows of this page: curve list, analysis results, the chart's picture.
    ReportInput ReportData();
    // Replace the print dialog and the report engine (tests).
    using PrintDialog = std::function<PrintChoice()>;
    using ReportJobFactory = std::function<std::unique_ptr<ReportJob>(ReportUi&)>;
    void SetPrintHooks(PrintDialog dialog, ReportJobFactory factory) {
        FPrintDialog = std::move(dialog);
        FReportJobFactory = std::move(factory);
    }
    void SetStatusText(const QString& text);
    // Runs the analysis: bands on the chart, results in the tree and the three labels.
    // "Analyse vorbereiten": the range dialog on this page's analysis.
    void PrepareAnalysis();
    void RunAnalysis();
    QTreeWidget* areaTree() const;
    QString maxTemperatureText() const;

    // Test access to the widgets.
    QCustomPlot* chart() const;
    QTableView* valueList() const;
    ValueListModel* valueModel() const;
    QListWidget* curveList() const;
    QSlider* timeWindowBar() const;
    QLabel* timeWindowLabel() const;
    QStatusBar* statusBar() const { return StatusBar; }
    QTabWidget* pages() const { return pctrlMain; }
    bool autoScale() const;
    bool isRunning() const { return FRunning; }
    TAcquisition& acquisition();
    qint64 timeWindowMs() const;
    QScrollBar* scrollBar() const;
    double windowStart() const;
    // A channel's curve; the reference band's edges by their names.
    TRowCurve* series(int index) const;
    QCPGraph* seriesByName(const QString& name) const;
    // The curve list's leading entries that stand for this measurement's channels.
    int ChannelItemCount() const;

    // Curve list popup operations on the selected item.
    void ChangeSelectedSeriesColor();
    void DeleteSelectedSeries();
    // Header click of the value list (column 0 does nothing).
    void RenameColumn(int column);
    // Replaces the extraction dialog (tests): channel index and tolerance text, or nothing.
    using ExtractDialog = std::function<std::optional<std::pair<int, QString>>(const QStringList&)>;
    void SetExtractDialog(ExtractDialog dialog) { FExtractDialog = std::move(dialog); }
    // Replaces the reference selection dialog (tests).
    void SetSelectDialog(SelectRefDialog dialog) { FSelectDialog = std::move(dialog); }
    // The reference page the drawn reference was copied from, while it is open.
    ReferencePage* referenceSource() const { return FReferenceSource; }

    // Markers: drawn while "Marker ein/ausblenden" is down; the dialog edits them.
    void ShowMarkers();
    void HideMarkers();
    void SetMarkersShown(bool shown);
    bool markersShown() const;
    void EditMarkers();

    // Temperature cursor (0) and the second cursor (1) that measures between the two.
    void SetCursorOn(bool on);
    bool cursorOn() const;
    void SetSecondCursor(bool on);
    bool secondCursorOn() const;
    void SetCursorTime(int cursor, qint64 ms);
    qint64 cursorTime(int cursor) const;
    void SetActiveCursor(int cursor);
    int activeCursor() const;
    // Where the channel names stand in the cursor panel: 0 none, 1 above, 2 left.
    void SetLabelPlacement(int placement);
    // Writes the time and the channels' values of the active cursor (and, with two cursors,
    // the figures between them) into the panel.
    void UpdateCursorLabels();
    QWidget* cursorPanel() const;
    QWidget* cursorDeltaPanel() const;
    QTimer* cursorTimer() const;
    QMenu* cursorMenu() const;
    QCPItemStraightLine* cursorLine(int cursor) const;

    // Runs laid over the chart ("Vergleichen mit…"): copies, drawn dashed, listed under
    // their names in the curve list; never part of the measurement, its files or exports.
    void CompareWith();
    bool AddOverlay(const TMessungInfo& source, const QString& name,
                    const OverlayAlignment& alignment);
    void RemoveOverlay(int id);
    int overlayCount() const;
    const RunOverlay& overlay(int index) const;
    static bool IsOverlayItem(const QListWidgetItem* item);

    // "Vorlage bearbeiten": the list of users in the text editor window.
    void EditUserList();
    TEditWnd& userEditor();
    QComboBox* userCombo() const;

Q_SIGNALS:
    // The document's title changed (tab captions do not follow it, the chart title does).
    void measurementLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    // The acquisition started or stopped: the views and the shared actions follow.
    void RunningChanged(bool running);
    // Takes the reference over again when the page it came from has changed since.
    void FollowReferenceSource();

    MessungHost& host_;
    std::unique_ptr<MeasurementSession> FSession;
    TMessungInfo* FMeasurement; // the session's document
    std::unique_ptr<TReferenzInfo> FReference;
    TAnalyseInfo* FAnalysis; // the session's
    bool FRunning = false;
    bool FGiveUpRows = false;
    bool FShowReference = false;

    QToolBar* tbarMessung = nullptr;
    QStatusBar* StatusBar = nullptr;
    QTabWidget* pctrlMain = nullptr;
    QToolButton* btnMeasurementAutoscale = nullptr;
    QToolButton* btnMeasurementInterpolate = nullptr;
    QToolButton* btnRefDisplay = nullptr;
    ExtractDialog FExtractDialog;
    SelectRefDialog FSelectDialog;
    PrintDialog FPrintDialog;
    ReportJobFactory FReportJobFactory;
    QPointer<ReferencePage> FReferenceSource;
    quint64 FReferenceRevision = 0;

    // The views the page is made of (Qt children of the page).
    ChartView* FChartView = nullptr;
    ValueListView* FValueView = nullptr;
    InfoView* FInfoView = nullptr;
    AnalysisView* FAnalysisView = nullptr;
    MarkerView* FMarkerView = nullptr;
    CursorView* FCursorView = nullptr;
    AlarmView* FAlarmView = nullptr;

private:
    void BuildAlarmViews();
    void ShowExcursionInChart(const Excursion& excursion);

    void BuildToolbar();
    void BuildMarkerButtons();
    QWidget* BuildCursorPanel(QWidget* page);
    void BuildCursorControls(QWidget* display, QVBoxLayout* layout);
    void AddMarkerNow();
    bool TypingIntoField() const;
    void BuildChartPage();
    QToolButton* addActionButton(const QString& actionName, const QString& hint);
};
