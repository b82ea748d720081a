/*
 * Builds the measurement page: a toolbar, a tab widget with chart, value list and info pages, and
 * a status bar, all fed by one MeasurementSession that the frame owns. Most toolbar buttons
 * forward to actions the host owns and follow their enabled state, icon and text; the others call
 * into the frame directly. The constructor wires up the session's signals for status, channels,
 * read-outs, busy state and running state, and the destructor cuts them before stopping and
 * dropping the session. Long row rewrites suspend the chart, value and cursor views, run the work,
 * then resume them and refresh from the measurement.
 */
#include "views/messung_frame.h"

#include "model/excursions.h"

#include "views/chart_view.h"
#include "views/cursor_view.h"

#include "analysis/analyse_info.h"
#include "devices/acquisition.h"
#include "model/excursions.h"
#include "model/measurement_protection.h"
#include "model/messung_info.h"
#include "model/range_stats.h"
#include "model/referenz_info.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/gui/busy_work.h"
#include "platform/gui/color_swatch.h"
#include "platform/locale_text.h"
#include "platform/ole_date.h"
#include "platform/program_folder.h"
#include "report/print_measurement.h"
#include "report/spreadsheet_export.h"
#include "session/measurement_session.h"
#include "settings/global_vars.h"
#include "views/action_icons.h"
#include "views/alarm_view.h"
#include "views/analysis_view.h"
#include "views/chart_style.h"
#include "views/info_view.h"
#include "views/value_list_model.h"
#include "views/value_list_view.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

// Default host answers that decline every choice: no range edit, print cancelled, no extraction,
// and a reference choice of Cancel with -1.
bool MessungHost::EditAnalysisRanges(TAnalyseInfo&, QWidget*) {
    return false;
}

PrintChoice MessungHost::ChoosePrint(QWidget*) {
    return PrintChoice::Cancel;
}

std::optional<std::pair<int, QString>> MessungHost::ChooseExtraction(const QStringList&, QWidget*) {
    return std::nullopt;
}

std::pair<RefChoice, int> MessungHost::ChooseReference(const QVector<RefPageEntry>&, QWidget*) {
    return {RefChoice::Cancel, -1};
}

// FMeasurement and FAnalysis point into the session's own document and analysis, so they are
// usable only while FSession lives.
TMessungFrame::TMessungFrame(MessungHost& host, QWidget* parent)
    : QWidget(parent), host_(host), FSession(std::make_unique<MeasurementSession>(host.settings())),
      FMeasurement(&FSession->Document()), FReference(std::make_unique<TReferenzInfo>()),
      FAnalysis(&FSession->Analysis()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tbarMessung = new QToolBar(this);
    tbarMessung->setObjectName(QStringLiteral("tbarMessung"));
    tbarMessung->setIconSize(QSize(24, 24));
    layout->addWidget(tbarMessung);

    pctrlMain = new QTabWidget(this);
    pctrlMain->setObjectName(QStringLiteral("pctrlMain"));
    // Tabs sit at the bottom, and the chart page is built first, so it is tab 0 ahead of "Daten"
    // and "Info".
    pctrlMain->setTabPosition(QTabWidget::South);
    BuildChartPage();
    FValueView = new ValueListView(*FSession);
    pctrlMain->addTab(FValueView, tr("Daten"));
    connect(FValueView, &ValueListView::renameRequested, this,
            [this](int channel) { RenameColumn(channel + 1); });
    FInfoView = new InfoView(*FSession, host_.settings());
    connect(FInfoView, &InfoView::fieldsTaken, this, [this] { FChartView->UpdateTitle(); });
    pctrlMain->addTab(FInfoView, tr("Info"));
    layout->addWidget(pctrlMain, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);
    BuildAlarmViews();

    BuildToolbar();

    MeasurementSession* session = FSession.get();
    connect(session, &MeasurementSession::statusText, this, &TMessungFrame::SetStatusText);
    connect(session, &MeasurementSession::channelsChanged, this, &TMessungFrame::BuildChannelViews);
    connect(session, &MeasurementSession::readoutDone, this, [this](const TZoltResult& result) {
        ShowWholeMeasurement();
        // An empty memory is told in the status line; failures have had their message box.
        if (!result && !result.shown) SetStatusText(result.message);
    });
    // Override cursors stack, so each busy(true) must be followed by one busy(false) or the wait
    // cursor stays.
    connect(session, &MeasurementSession::busy, this, [](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    connect(session, &MeasurementSession::runningChanged, this, &TMessungFrame::RunningChanged);
}

// FRunning is what RunLong and StartMeasurement check. Start is enabled only while idle and Stop
// only while running, and an action the host lacks is skipped.
void TMessungFrame::RunningChanged(bool running) {
    FRunning = running;
    FAlarmView->SetRunning(running);
    if (QAction* a = host_.action(QStringLiteral("actMeasurementStart"))) a->setEnabled(!running);
    if (QAction* a = host_.action(QStringLiteral("actMeasurementStop"))) a->setEnabled(running);
}

// A page that closes while it measures ends the acquisition first; its rows are kept
// until the page itself goes.
TMessungFrame::~TMessungFrame() {
    // The views go before the session: nothing it says on the way out reaches them.
    FSession->disconnect();
    // A running acquisition is stopped while the session still exists, and the journal is dropped
    // only when FGiveUpRows is set.
    if (FSession->IsRunning()) FSession->Stop(true);
    if (FGiveUpRows) FSession->Acquisition().DiscardJournal();
    // The session is destroyed inside the body, so it goes before the other members are torn down.
    FSession.reset();
}

TAcquisition& TMessungFrame::acquisition() {
    return FSession->Acquisition();
}

void TMessungFrame::StartMeasurement() {
    // If an acquisition other than this session's is running, Start is still called so the session
    // can report the refusal; nothing else changes.
    if (TAcquisition::Running() && TAcquisition::Running() != &FSession->Acquisition()) {
        FSession->Start(); // says why it is refused
        return;
    }
    if (FRunning) return;
    // The question comes only when rows exist, and its default answer is No, so an empty
    // measurement starts without asking.
    if (FMeasurement->RowCount() > 0 &&
        !dialogs().confirm(tr("Eine neue Messung überschreibt die Werte der aktuellen Messung.\n"
                              "Wollen Sie jetzt eine neue Messung starten?"),
                           Dialogs::Answer::No))
        return;
    ClearMeasurement();
    FChartView->ShowNewRun();
    // The markers of the overwritten run would stand over the new curves.
    FMeasurement->SetMarkerCount(0);
    HideMarkers();
    // The start time is stored as an OLE date taken from the local clock.
    FMeasurement->StartTime = toOleDate(QDateTime::currentDateTime());
    FMeasurement->StartIs = TMessungInfo::StartKind::Begun; // a read-out says otherwise at its end
    FInfoView->ShowStart();
    FSession->Start();
}

void TMessungFrame::RunLong(const QString& label, const std::function<void()>& work) {
    // Rows arriving from a running acquisition must not meet the worker, so then the work
    // stays on this thread under the wait cursor.
    if (FRunning) {
        const WaitCursor cursor;
        work();
        return;
    }
    // When not measuring, RunBusy carries out the work, shown with `label`.
    RunBusy(this, label, work);
}

void TMessungFrame::RewriteRows(const QString& label, const std::function<void()>& work) {
    // The window's thread goes on meanwhile (repaints, timers, queued replots). The curves
    // draw nothing, the list shows the lines in view as they were, and whatever else reads
    // rows or their ranges skips until the refresh below.
    FChartView->Suspend();
    FValueView->Suspend();
    FCursorView->Suspend();
    RunLong(label, work);
    // The views resume only after the work has returned, and the refresh below runs under the wait
    // cursor.
    FChartView->Resume();
    FValueView->Resume();
    FCursorView->Resume();
    const WaitCursor cursor;
    RefreshFromMeasurement(false);
    // Without rows the refresh leaves the list alone.
    if (FValueView->model()->suspended())
        FValueView->model()->setLineCount(FMeasurement->RowCount());
}

void TMessungFrame::StopMeasurement() {
    FSession->Stop();
}

// ---------------------------------------------------------------- building the widgets

QToolButton* TMessungFrame::addActionButton(const QString& actionName, const QString& hint) {
    QAction* shared = host_.action(actionName);
    // The button forwards to the main window's action but keeps a hint of its own.
    auto* proxy = new QAction(this);
    // Proxy names replace the "act" prefix with "btn": "actMeasurementStart" becomes
    // "btnMeasurementStart".
    proxy->setObjectName(QStringLiteral("btn") + actionName.mid(3));
    proxy->setToolTip(hint);
    if (shared) {
        proxy->setIcon(shared->icon());
        proxy->setText(shared->text());
        proxy->setEnabled(shared->isEnabled());
        // Whenever the host's action changes, the proxy copies its enabled state, icon and text
        // again, so a disabled Start greys this button as well.
        connect(shared, &QAction::changed, proxy, [proxy, shared] {
            proxy->setEnabled(shared->isEnabled());
            proxy->setIcon(shared->icon());
            proxy->setText(shared->text());
        });
        connect(proxy, &QAction::triggered, shared, &QAction::trigger);
    } else {
        // Without a host action the button stays disabled and does nothing.
        proxy->setEnabled(false);
    }
    tbarMessung->addAction(proxy);
    auto* button = qobject_cast<QToolButton*>(tbarMessung->widgetForAction(proxy));
    if (button) button->setObjectName(proxy->objectName());
    // May be null if the toolbar made no QToolButton for the action.
    return button;
}

void TMessungFrame::BuildToolbar() {
    // The order of these calls is the order of the buttons on the toolbar.
    addActionButton(QStringLiteral("actMeasurementPrepare"), tr("Speicher-Messung vorbereiten"));
    addActionButton(QStringLiteral("actMeasurementStart"), tr("Messung starten/auslesen"));
    addActionButton(QStringLiteral("actMeasurementStop"), tr("Messung stoppen"));
    tbarMessung->addSeparator();
    addActionButton(QStringLiteral("actMeasurementClear"), tr("Messwerte leeren"));
    tbarMessung->addSeparator();
    addActionButton(QStringLiteral("actMeasurementOpen"), tr("Messung laden"));
    addActionButton(QStringLiteral("actMeasurementSave"), tr("Messung speichern"));
    addActionButton(QStringLiteral("actMeasurementSaveAs"), tr("Messung speichern als"));
    addActionButton(QStringLiteral("actMeasurementSettings"), tr("Messungsparameter einstellen"));
    // "Exportieren" offers the .xls worksheet (the main window's action) and the newer formats.
    auto* exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("menuMeasurementExport"));
    // The .xls entry appears only when the host provides that action.
    if (QAction* xls = host_.action(QStringLiteral("actMeasurementExportXLS")))
        exportMenu->addAction(xls);
    connect(exportMenu->addAction(ActionIcon(25), tr("Als Excel 2007-Datei speichern (.xlsx)")),
            &QAction::triggered, this, [this] { ExportSpreadsheet(SheetFormat::Xlsx); });
    connect(exportMenu->addAction(tr("Als CSV-Datei speichern (.csv)")), &QAction::triggered, this,
            [this] { ExportSpreadsheet(SheetFormat::Csv); });
    auto* exportButton = new QToolButton(tbarMessung);
    exportButton->setObjectName(QStringLiteral("btnMeasurementExport"));
    exportButton->setIcon(ActionIcon(25));
    exportButton->setText(tr("Exportieren"));
    exportButton->setToolTip(tr("Exportieren"));
    exportButton->setMenu(exportMenu);
    // InstantPopup opens the menu on any click; the button itself triggers nothing.
    exportButton->setPopupMode(QToolButton::InstantPopup);
    tbarMessung->addWidget(exportButton);
    tbarMessung->addSeparator();
    addActionButton(QStringLiteral("actMeasurementPrint"), tr("Messung drucken"));
    tbarMessung->addSeparator();

    // Makes a checkable action on the toolbar and returns it with its button, which may be null.
    auto toggle = [this](const char* name, const QString& hint, int icon) {
        auto* a = new QAction(ActionIcon(icon), hint, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setCheckable(true);
        tbarMessung->addAction(a);
        auto* b = qobject_cast<QToolButton*>(tbarMessung->widgetForAction(a));
        if (b) b->setObjectName(a->objectName());
        return std::pair{a, b};
    };
    auto [refDisplay, refDisplayButton] = toggle("btnRefDisplay", tr("Referenz anzeigen"), 20);
    btnRefDisplay = refDisplayButton;
    connect(refDisplay, &QAction::triggered, this, [this](bool down) { ShowReference(down); });
    auto* refSelect = new QAction(ActionIcon(22), tr("Referenz auswählen"), this);
    refSelect->setObjectName(QStringLiteral("btnRefSelect"));
    tbarMessung->addAction(refSelect);
    connect(refSelect, &QAction::triggered, this, [this] { SelectReference(); });
    tbarMessung->addSeparator();
    addActionButton(QStringLiteral("actMeasurementExtractRef"),
                    tr("Referenz aus Kurve extrahieren"));
    tbarMessung->addSeparator();
    auto [autoscale, autoscaleButton] =
        toggle("btnMeasurementAutoscale", tr("Autom. Skalierung"), 24);
    btnMeasurementAutoscale = autoscaleButton;
    connect(autoscale, &QAction::triggered, this, [this](bool down) { SetAutoScale(down); });
    tbarMessung->addSeparator();
    auto [interpolate, interpolateButton] =
        toggle("btnMeasurementInterpolate", tr("Messung interpolieren (Kurve glätten)"), 23);
    btnMeasurementInterpolate = interpolateButton;
    connect(interpolate, &QAction::triggered, this, [this](bool down) {
        // A million rows take seconds: the window stays painted and says what it does.
        RewriteRows(down ? tr("Die Messung wird interpoliert …")
                         : tr("Die interpolierten Werte werden entfernt …"),
                    [this, down] { FMeasurement->SetInterpolation(down); });
    });
    tbarMessung->addSeparator();
    // Like toggle, but the action is not checkable and only the action is returned.
    auto button = [this](const char* name, const QString& hint, int icon) {
        auto* a = new QAction(ActionIcon(icon), hint, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        tbarMessung->addAction(a);
        if (auto* b = qobject_cast<QToolButton*>(tbarMessung->widgetForAction(a)))
            b->setObjectName(a->objectName());
        return a;
    };
    connect(button("btnAnalysisPrepare", tr("Analyse vorbereiten"), 32), &QAction::triggered, this,
            [this] { PrepareAnalysis(); });
    connect(button("btnAnalysisExec", tr("Analyse der Messkurve durchführen"), 31),
            &QAction::triggered, this, [this] { RunAnalysis(); });
    connect(button("btnCompareWith", tr("Vergleichen mit…"), 36), &QAction::triggered, this,
            [this] { CompareWith(); });
    tbarMessung->addSeparator();
    BuildMarkerButtons();
}

void TMessungFrame::BuildChartPage() {
    FChartView = new ChartView(*FSession);
    pctrlMain->addTab(FChartView, tr("Diagramm"));
    FChartView->SetTopPanel(BuildCursorPanel(FChartView));
    // The cursor controls go into the chart's first side tab, and the analysis view is added as a
    // further side tab.
    BuildCursorControls(FChartView->sideTabs()->widget(0), FChartView->displayLayout());
    FAnalysisView = new AnalysisView(*FSession);
    FChartView->sideTabs()->addTab(FAnalysisView, tr("Analyse"));
    connect(FChartView, &ChartView::autoScaleChanged, this, [this](bool on) {
        // setChecked emits toggled, not triggered, so syncing the button here does not call
        // SetAutoScale back.
        if (btnMeasurementAutoscale && btnMeasurementAutoscale->isChecked() != on)
            btnMeasurementAutoscale->defaultAction()->setChecked(on);
    });
    connect(FChartView, &ChartView::deleteChannelRequested, this,
            [this] { DeleteSelectedSeries(); });
    connect(FChartView, &ChartView::compareRequested, this, [this] { CompareWith(); });
}

// ---------------------------------------------------------------- info page

void TMessungFrame::CommitInfoFields() {
    // The title is updated after Commit so it shows the committed fields.
    FInfoView->Commit();
    FChartView->UpdateTitle();
}

void TMessungFrame::SetStatusText(const QString& text) {
    StatusBar->showMessage(text);
}

// ---------------------------------------------------------------- rows

void TMessungFrame::ClearMeasurement() {
    // Rows are cleared first; then the cursor view, the journal, the value list (set to 0 lines),
    // the excursions and the chart follow, in that order.
    FMeasurement->ClearRows();
    FCursorView->RowsReplaced();
    FSession->Acquisition().DiscardJournal();
    FValueView->model()->setLineCount(0);
    UpdateExcursions();
    FChartView->RowsCleared();
}

void TMessungFrame::HandleDataRow(const TDataRow& source) {
    // The curves draw from the rows: only a row the measurement took is drawn.
    FSession->AppendSourceRow(source);
}

// ---------------------------------------------------------------- analysis

void TMessungFrame::PrepareAnalysis() {
    // The bands follow the edited ranges at once when the user leaves the box checked.
    if (host_.EditAnalysisRanges(*FAnalysis, this) && FMeasurement->RowCount() > 0) RunAnalysis();
}

void TMessungFrame::RunAnalysis() {
    // The chart draws the bands, the analysis tab the results (see analysisChanged).
    FSession->RunAnalysis();
}

QString TMessungFrame::maxTemperatureText() const {
    return FSession->MaxTemperatureText();
}

// ---------------------------------------------------------------- users

void TMessungFrame::EditUserList() {
    // The user list and its editor and combo belong to the info page; the frame only passes them
    // through.
    FInfoView->EditUserList();
}

TEditWnd& TMessungFrame::userEditor() {
    return FInfoView->userEditor();
}

QComboBox* TMessungFrame::userCombo() const {
    return FInfoView->userCombo();
}

// ---------------------------------------------------------------- value list

QTableView* TMessungFrame::valueList() const {
    // The value list and the analysis tree are handed out from their views; the tree sits on the
    // chart page's analysis side tab.
    return FValueView->table();
}

ValueListModel* TMessungFrame::valueModel() const {
    return FValueView->model();
}

QTreeWidget* TMessungFrame::areaTree() const {
    return FAnalysisView->tree();
}
