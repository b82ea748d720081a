#include "views/messung_frame.h"

#include "model/excursions.h"

#include "views/chart_gestures.h"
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

namespace {
// Curve list items: the name in the curve's colour, the check box as usual.
class CurveItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QColor color = opt.palette.color(QPalette::Text);
        const QString text = opt.text;
        opt.palette = option.palette;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        painter->save();
        painter->setPen(opt.state & QStyle::State_Selected
                            ? opt.palette.color(QPalette::HighlightedText)
                            : color);
        painter->drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        painter->restore();
    }
};

QString secondsText(double seconds) {
    return QLocale().toString(seconds, 'f', 2);
}
} // namespace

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
    pctrlMain->setTabPosition(QTabWidget::South);
    pctrlMain->addTab(BuildChartPage(), tr("Diagramm"));
    FValueView = new ValueListView(*FSession);
    pctrlMain->addTab(FValueView, tr("Daten"));
    connect(FValueView, &ValueListView::renameRequested, this,
            [this](int channel) { RenameColumn(channel + 1); });
    FInfoView = new InfoView(*FSession, host_.settings());
    pctrlMain->addTab(FInfoView, tr("Info"));
    layout->addWidget(pctrlMain, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);
    BuildAlarmViews();

    BuildToolbar();

    FTimeWindowMs = tbarTimewindow->value();
    lblTimeWindow->setText(tr("Zeitfenster: [%1 s]").arg(secondsText(FTimeWindowMs / 1000.0)));
    InitAxes();
    SetAutoScale(false);
    // Analysis bands lie between the grid and the curves.
    chValues->addLayer(QStringLiteral("bands"), chValues->layer(QStringLiteral("grid")),
                       QCustomPlot::limAbove);

    MeasurementSession* session = FSession.get();
    connect(session, &MeasurementSession::rowsAppended, this, &TMessungFrame::RowsAppended);
    connect(session, &MeasurementSession::statusText, this, &TMessungFrame::SetStatusText);
    connect(session, &MeasurementSession::channelsChanged, this, &TMessungFrame::BuildChannelViews);
    connect(session, &MeasurementSession::channelRenamed, this, &TMessungFrame::ChannelRenamed);
    connect(session, &MeasurementSession::channelColorChanged, this,
            &TMessungFrame::ChannelColorChanged);
    connect(session, &MeasurementSession::readoutDone, this, [this](const TZoltResult& result) {
        ShowWholeMeasurement();
        // An empty memory is told in the status line; failures have had their message box.
        if (!result && !result.shown) SetStatusText(result.message);
    });
    connect(session, &MeasurementSession::busy, this, [](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    connect(session, &MeasurementSession::runningChanged, this, &TMessungFrame::RunningChanged);
}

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
    FSession->disconnect(this);
    if (FSession->IsRunning()) FSession->Stop(true);
    if (FGiveUpRows) FSession->Acquisition().DiscardJournal();
    FSession.reset();
}

TAcquisition& TMessungFrame::acquisition() {
    return FSession->Acquisition();
}

void TMessungFrame::StartMeasurement() {
    if (TAcquisition::Running() && TAcquisition::Running() != &FSession->Acquisition()) {
        FSession->Start(); // says why it is refused
        return;
    }
    if (FRunning) return;
    if (FMeasurement->RowCount() > 0 &&
        !dialogs().confirm(tr("Eine neue Messung überschreibt die Werte der aktuellen Messung.\n"
                              "Wollen Sie jetzt eine neue Messung starten?"),
                           Dialogs::Answer::No))
        return;
    ClearMeasurement();
    // A new run opens in the window the user chose, not in the span of the rows shown
    // before (a read-out's whole length, say).
    FTrackBarByProgram = true;
    tbarTimewindow->setValue(static_cast<int>(
        std::clamp<qint64>(FChosenWindowMs, tbarTimewindow->minimum(), tbarTimewindow->maximum())));
    SetTimeWindow(FChosenWindowMs);
    FTrackBarByProgram = false;
    // The markers of the overwritten run would stand over the new curves.
    FMeasurement->SetMarkerCount(0);
    HideMarkers();
    if (!FAutoScale) {
        FWindowStart = 0;
        chValues->xAxis->setRange(0, FTimeWindowMs / 1000.0);
    }
    FMeasurement->StartTime = toOleDate(QDateTime::currentDateTime());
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
    RunBusy(this, label, work);
}

void TMessungFrame::RewriteRows(const QString& label, const std::function<void()>& work) {
    // The window's thread goes on meanwhile (repaints, timers, queued replots). The curves
    // draw nothing, the list shows the lines in view as they were, and whatever else reads
    // rows or their ranges skips until the refresh below.
    FRowsRewriting = true;
    for (TRowCurve* g : FSeries)
        g->suspend();
    FValueView->Suspend();
    FCursorView->Suspend();
    RunLong(label, work);
    FRowsRewriting = false;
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
    proxy->setObjectName(QStringLiteral("btn") + actionName.mid(3));
    proxy->setToolTip(hint);
    if (shared) {
        proxy->setIcon(shared->icon());
        proxy->setText(shared->text());
        proxy->setEnabled(shared->isEnabled());
        connect(shared, &QAction::changed, proxy, [proxy, shared] {
            proxy->setEnabled(shared->isEnabled());
            proxy->setIcon(shared->icon());
            proxy->setText(shared->text());
        });
        connect(proxy, &QAction::triggered, shared, &QAction::trigger);
    } else {
        proxy->setEnabled(false);
    }
    tbarMessung->addAction(proxy);
    auto* button = qobject_cast<QToolButton*>(tbarMessung->widgetForAction(proxy));
    if (button) button->setObjectName(proxy->objectName());
    return button;
}

void TMessungFrame::BuildToolbar() {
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
    exportButton->setPopupMode(QToolButton::InstantPopup);
    tbarMessung->addWidget(exportButton);
    tbarMessung->addSeparator();
    addActionButton(QStringLiteral("actMeasurementPrint"), tr("Messung drucken"));
    tbarMessung->addSeparator();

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

QWidget* TMessungFrame::BuildChartPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabChart"));
    auto* split = new QHBoxLayout(page);
    split->setContentsMargins(2, 2, 2, 2);

    auto* left = new QVBoxLayout;
    chValues = new QCustomPlot(page);
    chValues->setObjectName(QStringLiteral("chValues"));
    chValues->setMinimumSize(300, 200);
    chValues->setNoAntialiasingOnDrag(true);
    StyleTemperatureChart(chValues);
    chValues->xAxis->setLabel(tr("Zeit [s]"));
    chValues->yAxis->setLabel(tr("Temperatur [°C]"));
    left->addWidget(BuildCursorPanel(page));
    left->addWidget(chValues, 1);
    ChartScrollBar = new QScrollBar(Qt::Horizontal, page);
    ChartScrollBar->setObjectName(QStringLiteral("ChartScrollBar"));
    ChartScrollBar->setSingleStep(300);
    ChartScrollBar->setPageStep(3000);
    left->addWidget(ChartScrollBar);
    split->addLayout(left, 1);

    connect(chValues->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange& range) {
                if (!FAutoScale) FWindowStart = range.lower;
                UpdateScrollBar();
            });
    connect(ChartScrollBar, &QScrollBar::valueChanged, this, [this](int position) {
        if (FAutoScale) return;
        const double span = chValues->xAxis->range().size();
        const double seconds = static_cast<double>(position) * FScrollUnitMs / 1000.0;
        chValues->xAxis->setRange(seconds, seconds + span);
        FWindowStart = seconds;
        chValues->replot(QCustomPlot::rpQueuedReplot);
    });
    ChartGestures::Callbacks gestures;
    gestures.timeAxisChanged = [this] {
        FChosenWindowMs = std::llround(chValues->xAxis->range().size() * 1000);
        SetTimeWindow(FChosenWindowMs);
    };
    gestures.undoZoom = [this] { ShowWholeMeasurement(); };
    FGestures = new ChartGestures(chValues, gestures);
    // Zoomed here rather than by the plot: the plot connects its own zoom anew at every mode
    // change, after this handler, so the window read here would be the one before the zoom.
    connect(chValues->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rect, QMouseEvent*) { FGestures->rectangleDone(rect); });
    connect(chValues, &QCustomPlot::mouseDoubleClick, this, [this] { ShowWholeMeasurement(); });

    // Right side: display and analysis tabs.
    auto* side = new QTabWidget(page);
    side->setDocumentMode(true);
    side->setFixedWidth(270);
    auto* display = new QWidget;
    display->setObjectName(QStringLiteral("tabDisplay"));
    auto* dl = new QVBoxLayout(display);
    dl->addWidget(new QLabel(tr("Legende:")));
    lvCurves = new QListWidget(display);
    lvCurves->setObjectName(QStringLiteral("lvCurves"));
    lvCurves->setContextMenuPolicy(Qt::CustomContextMenu);
    lvCurves->setItemDelegate(new CurveItemDelegate(lvCurves));
    // The same ground as the plot, so the white and yellow channel names stay readable.
    lvCurves->setStyleSheet(
        QStringLiteral("QListWidget { background: %1; }").arg(kPlotBackground.name()));
    dl->addWidget(lvCurves, 1);
    lblTimeWindow = new QLabel(display);
    lblTimeWindow->setObjectName(QStringLiteral("lblTimeWindow"));
    dl->addWidget(lblTimeWindow);
    tbarTimewindow = new QSlider(Qt::Horizontal, display);
    tbarTimewindow->setObjectName(QStringLiteral("tbarTimewindow"));
    tbarTimewindow->setRange(10000, 300000);
    tbarTimewindow->setSingleStep(1000);
    tbarTimewindow->setPageStep(10000);
    tbarTimewindow->setValue(10000);
    dl->addWidget(tbarTimewindow);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(tr("10 sek.")));
    ends->addStretch(1);
    ends->addWidget(new QLabel(tr("5 min.")));
    dl->addLayout(ends);
    chkTempMinFix = new QCheckBox(tr("Temp. beginnt  bei  0 °C"), display);
    chkTempMinFix->setObjectName(QStringLiteral("chkTempMinFix"));
    chkTempMinFix->setChecked(true);
    dl->addWidget(chkTempMinFix);
    BuildCursorControls(display, dl);
    side->addTab(display, tr("Ansicht"));

    FAnalysisView = new AnalysisView(*FSession);
    side->addTab(FAnalysisView, tr("Analyse"));
    split->addWidget(side);

    connect(tbarTimewindow, &QSlider::valueChanged, this, [this](int position) {
        if (FTrackBarByProgram) return;
        FChosenWindowMs = position;
        SetTimeWindow(position);
    });
    connect(chkTempMinFix, &QCheckBox::toggled, this, [this] {
        if (!FAutoScale) return;
        ApplyTemperatureAxis();
        chValues->replot();
    });
    connect(lvCurves, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (TRowCurve* g = series(item->data(Qt::UserRole).toInt())) {
            g->setVisible(item->checkState() == Qt::Checked);
            chValues->replot(QCustomPlot::rpQueuedReplot);
        }
    });
    connect(lvCurves, &QListWidget::itemChanged, this, &TMessungFrame::OverlayItemChanged);
    connect(lvCurves, &QListWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (OverlayMenu(pos)) return;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("popLegend"));
        QAction* color = menu.addAction(tr("Farbe ändern"));
        menu.addSeparator();
        QAction* del = menu.addAction(tr("Messreihe löschen"));
        const bool selected = lvCurves->currentItem() && !IsOverlayItem(lvCurves->currentItem());
        color->setEnabled(selected);
        del->setEnabled(selected);
        menu.addSeparator();
        QAction* compare = menu.addAction(ActionIcon(36), tr("Vergleichen mit…"));
        QAction* chosen = menu.exec(lvCurves->viewport()->mapToGlobal(pos));
        if (chosen == color) ChangeSelectedSeriesColor();
        if (chosen == del) DeleteSelectedSeries();
        if (chosen == compare) CompareWith();
    });
    return page;
}

// ---------------------------------------------------------------- info page

void TMessungFrame::CommitInfoFields() {
    FInfoView->Commit();
    UpdateChartTitle();
}

void TMessungFrame::UpdateChartTitle() {
    if (auto* title = qobject_cast<QCPTextElement*>(chValues->plotLayout()->element(0, 0)))
        title->setText(FMeasurement->Title.isEmpty() ? QStringLiteral(" ") : FMeasurement->Title);
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::SetStatusText(const QString& text) {
    StatusBar->showMessage(text);
}

// ---------------------------------------------------------------- rows

void TMessungFrame::ClearMeasurement() {
    FMeasurement->ClearRows();
    FCursorView->RowsReplaced();
    FSession->Acquisition().DiscardJournal();
    FValueView->model()->setLineCount(0);
    lvCurves->clear();
    RebuildOverlayViews(); // a run laid over the page stays for the next measurement
    FAnalysisView->ClearChannels();
    UpdateExcursions();
    for (TRowCurve* g : FSeries)
        g->rebuild();
    FHaveData = false;
    // The next measurement starts with the default temperature range, not at the bottom a
    // freezer run left behind.
    chValues->yAxis->setRange(0, 10);
    ApplyTemperatureAxis();
    chValues->replot();
}

void TMessungFrame::AppendPoint(int series, double x, double y) {
    if (series >= FSeries.size()) return;
    FSeries[series]->sync();
    if (!FHaveData) {
        FDataMinX = FDataMaxX = x;
        FDataMinY = FDataMaxY = y;
        FHaveData = true;
    } else {
        FDataMinX = std::min(FDataMinX, x);
        FDataMaxX = std::max(FDataMaxX, x);
        FDataMinY = std::min(FDataMinY, y);
        FDataMaxY = std::max(FDataMaxY, y);
    }
}

void TMessungFrame::HandleDataRow(const TDataRow& source) {
    // The curves draw from the rows: only a row the measurement took is drawn.
    FSession->AppendSourceRow(source);
}

void TMessungFrame::RowsAppended(int first, int count) {
    const TMessungInfo& m = *FMeasurement;
    const int channels = m.ChannelCount();
    for (int r = first; r < first + count; ++r) {
        const quint32* row = m.RowData(r);
        const double x = row[0] / 1000.0;
        for (int i = 0; i < channels; ++i)
            AppendPoint(i, x, CellValue(row[i + 1]) / 10.0);
    }
    if (!FAutoScale) {
        if (!FSeries.isEmpty() && !FSeries[0]->data()->isEmpty()) {
            const double newest = (FSeries[0]->data()->constEnd() - 1)->key;
            if (newest > chValues->xAxis->range().upper)
                chValues->xAxis->setRange(newest - FTimeWindowMs / 1000.0, newest);
        }
        RescaleValueAxis();
    } else {
        UpdateAutoRanges();
    }
    FWindowStart = chValues->xAxis->range().lower;
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

// ---------------------------------------------------------------- analysis

void TMessungFrame::PrepareAnalysis() {
    // The bands follow the edited ranges at once when the user leaves the box checked.
    if (host_.EditAnalysisRanges(*FAnalysis, this) && FMeasurement->RowCount() > 0) RunAnalysis();
}

void TMessungFrame::RunAnalysis() {
    if (FSession->RunAnalysis()) {
        const AnalysisResult* result = &*FSession->LastAnalysis()->ranges;
        for (int i = chValues->itemCount() - 1; i >= 0; --i)
            if (chValues->item(i)->property("tag").toInt() == 10) chValues->removeItem(i);
        chValues->replot();
        for (const AnalysisBand& band : result->Bands) {
            auto* rect = new QCPItemRect(chValues);
            rect->setProperty("tag", 10);
            rect->setLayer(QStringLiteral("bands"));
            rect->setClipToAxisRect(true);
            rect->topLeft->setTypeX(QCPItemPosition::ptPlotCoords);
            rect->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
            rect->bottomRight->setTypeX(QCPItemPosition::ptPlotCoords);
            rect->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
            rect->topLeft->setCoords(band.Start, 0);
            rect->bottomRight->setCoords(band.End, 1);
            QColor c = FromColorRef(band.Color);
            c.setAlphaF((100 - band.Transparency) / 100.0);
            rect->setPen(Qt::NoPen);
            rect->setBrush(c);
            rect->setSelectable(false);
        }
    }
    chValues->replot();
}

QString TMessungFrame::maxTemperatureText() const {
    return FSession->MaxTemperatureText();
}

// ---------------------------------------------------------------- users

void TMessungFrame::EditUserList() {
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
    return FValueView->table();
}

ValueListModel* TMessungFrame::valueModel() const {
    return FValueView->model();
}

QTreeWidget* TMessungFrame::areaTree() const {
    return FAnalysisView->tree();
}
