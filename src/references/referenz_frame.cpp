/*
 * The page for editing a reference curve: a grid of support values (time, temperature, upper and
 * lower tolerance) beside a chart of the curve and its band. The page owns the TReferenzInfo, and
 * the RefGridModel shows it. Every change is made to the document first, then announced to the
 * model, and then passed through Changed, which counts a revision, marks user edits as modified
 * and redraws the chart and status line. Toolbar buttons forward to the main window's actions.
 * Keys in the grid are handled by the event filter.
 */
#include "references/referenz_frame.h"

#include "model/referenz_info.h"
#include "model/value_ranges.h"
#include "platform/dialogs.h"
#include "platform/gui/input_prompts.h"
#include "references/ref_grid_model.h"
#include "views/action_icons.h"

#include "views/chart_style.h"

#include <qcustomplot.h>

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
const QColor kCurveColor(0x00, 0x00, 0x80);
// An appended row comes 10 s after the last one.
constexpr quint32 kAppendStepMs = 10000;
// The value put into both tolerance cells of the first row appended to an empty reference.
constexpr quint32 kNewTolerance = 50;
} // namespace

TReferenzFrame::TReferenzFrame(ActionLookup actions, QWidget* parent)
    : ReferencePage(parent), FReference(std::make_unique<TReferenzInfo>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(24, 24));
    layout->addWidget(ToolBar);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splitData"));
    split->addWidget(BuildGrid());
    split->addWidget(BuildChart());
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({470, 600});
    layout->addWidget(split, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    tmrAdd = new QTimer(this);
    tmrAdd->setObjectName(QStringLiteral("tmrAdd"));
    tmrAdd->setSingleShot(true);
    // While Down is held on the last row, one row is added each time this single shot fires.
    tmrAdd->setInterval(500);
    connect(tmrAdd, &QTimer::timeout, this, &TReferenzFrame::AppendSupportValue);

    BuildToolbar(actions);
    // RefreshAfterLoad needs the grid, model and chart already built. Its Changed(false) leaves
    // the page unmodified.
    RefreshAfterLoad();
}

TReferenzFrame::~TReferenzFrame() = default;

// ---------------------------------------------------------------- widgets

void TReferenzFrame::BuildToolbar(const ActionLookup& actions) {
    auto add = [&](const char* name, const char* actionName, const QString& hint, int icon) {
        // Without a lookup, or without the named action, the button is shown disabled and does
        // nothing.
        QAction* shared = actions ? actions(QString::fromLatin1(actionName)) : nullptr;
        // The button forwards to the main window's action and keeps a hint of its own.
        auto* proxy = new QAction(ActionIcon(icon), hint, this);
        proxy->setObjectName(QString::fromLatin1(name));
        proxy->setToolTip(hint);
        proxy->setEnabled(shared != nullptr);
        if (shared) connect(proxy, &QAction::triggered, shared, &QAction::trigger);
        ToolBar->addAction(proxy);
        // The tool button takes the action's object name, so it can be found by that name.
        if (auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(proxy)))
            b->setObjectName(proxy->objectName());
    };
    add("btnRefAddValue", "actRefValueAdd", tr("Stützwert anhängen"), 15);
    add("btnRefDelValue", "actRefValueDel", tr("Stützwert löschen"), 16);
    add("btnRefInsValue", "actRefValueIns", tr("Stützwert einfügen"), 21);
    ToolBar->addSeparator();
    add("btnRefClear", "actRefClear", tr("Werte leeren"), 10);
    ToolBar->addSeparator();
    add("btnRefOpen", "actRefOpen", tr("Referenz laden"), 3);
    add("btnRefSave", "actRefSave", tr("Referenz speichern"), 4);
    // Saves this reference under a new name (the measurement's save-as would do nothing
    // on this page).
    add("btnRefSaveAs", "actRefSaveAs", tr("Referenz speichern als"), 5);
}

QWidget* TReferenzFrame::BuildGrid() {
    vstData = new QTableView(this);
    vstData->setObjectName(QStringLiteral("vstData"));
    FModel = new RefGridModel(*FReference, vstData);
    FModel->setEditHandler(
        [this](int row, int column, const QString& text) { return EditCell(row, column, text); });
    vstData->setModel(FModel);
    vstData->setSelectionBehavior(QAbstractItemView::SelectItems);
    vstData->setSelectionMode(QAbstractItemView::SingleSelection);
    vstData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    vstData->setShowGrid(true);
    vstData->setWordWrap(false);
    vstData->verticalHeader()->hide();
    vstData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vstData->verticalHeader()->setDefaultSectionSize(vstData->fontMetrics().height() + 4);
    vstData->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    vstData->horizontalHeader()->setHighlightSections(false);
    // Wide enough for the longest time and temperature a cell can show, with the cell's
    // margins: a cut "999.590,…" hides the value.
    const QLocale locale;
    const QFontMetrics metrics = vstData->fontMetrics();
    const int margins = 2 * vstData->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
    // The widest time is the largest number of milliseconds a quint32 holds, in seconds. The
    // widest value uses -3276.8 °C. Both are measured with the grid's own format.
    const int timeWidth = metrics.horizontalAdvance(RefGridModel::tr("%1 s").arg(locale.toString(
                              std::numeric_limits<quint32>::max() / 1000.0, 'f', 2))) +
                          margins;
    const int valueWidth =
        metrics.horizontalAdvance(RefGridModel::tr("%1 °C").arg(locale.toString(-3276.8, 'f', 2))) +
        margins;
    // Columns are never narrower than 80 and 120 pixels.
    vstData->setColumnWidth(0, std::max(80, timeWidth));
    for (int c = 1; c <= 3; ++c)
        vstData->setColumnWidth(c, std::max(120, valueWidth));
    // Enter, Down, Delete and Insert in the grid go through eventFilter.
    vstData->installEventFilter(this);
    return vstData;
}

QWidget* TReferenzFrame::BuildChart() {
    chValues = new QCustomPlot(this);
    chValues->setObjectName(QStringLiteral("chValues"));
    chValues->setMinimumSize(250, 200);
    // The measurement chart's look, so a band reads the same on both pages.
    StyleTemperatureChart(chValues);
    chValues->xAxis->setLabel(tr("Zeit [s]"));
    chValues->yAxis->setLabel(tr("Temperatur [°C]"));
    chValues->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // Dragging and zooming change only the time axis; LoadDiagram sets the temperature axis.
    chValues->axisRect()->setRangeDrag(Qt::Horizontal);
    chValues->axisRect()->setRangeZoom(Qt::Horizontal);
    FCurve = chValues->addGraph();
    FCurve->setName(QStringLiteral("ReferenceCurve"));
    FCurve->setPen(QPen(kCurveColor, 2));
    for (QCPGraph** g : {&FUpper, &FLower}) {
        *g = chValues->addGraph();
        (*g)->setPen(QPen(Qt::white, 2, Qt::DashLine));
    }
    FUpper->setName(QStringLiteral("UpperLimit"));
    FLower->setName(QStringLiteral("LowerLimit"));
    return chValues;
}

// ---------------------------------------------------------------- support values

std::optional<qint64> TReferenzFrame::CellNumber(const QString& text, int column,
                                                 QString* refused) {
    // Column 0 is checked against the range for seconds, column 1 against the temperature range,
    // and columns 2 and 3 against the tolerance range.
    const NumberRange range = column == 0   ? ValueRanges::Seconds()
                              : column == 1 ? ValueRanges::Temperature()
                                            : ValueRanges::Tolerance();
    const auto refuse = [&]() -> std::optional<qint64> {
        if (refused) *refused = NumberInput::RefusedText(text, range);
        return std::nullopt;
    };
    // The number as the cell shows it, its unit ("12,5 s", "-18,5 °C") allowed after it;
    // nothing typed is dropped, so "1e3" or "12.5" is refused rather than read as 13 or 125.
    // A temperature may be negative (a freezer), with either minus sign.
    QString number = text.trimmed();
    const QString unit = column == 0 ? QStringLiteral("s") : QStringLiteral("°C");
    // The unit is removed only at the end, so "12,5 s" is read as "12,5".
    if (number.endsWith(unit)) number = number.chopped(unit.size()).trimmed();
    // The Unicode minus sign (U+2212) becomes an ASCII hyphen, so NumberInput::Parse accepts it.
    if (number.startsWith(QChar(0x2212))) number.replace(0, 1, QLatin1Char('-'));
    const auto value = NumberInput::Parse(number, range);
    if (!value) return refuse();
    // Single precision and truncation, as the numbers always were stored.
    float scaled = static_cast<float>(*value);
    // Scaling goes through float and then truncates toward zero. For example, 21.55 °C becomes
    // about 215.5 and is stored as 215, -18.55 becomes -185, and 12.5 s becomes 12500.
    scaled *= column == 0 ? 1000.0f : 10.0f;
    const double stored = std::trunc(static_cast<double>(scaled));
    const double scale = column == 0 ? 1000.0 : 10.0;
    // The scaled number is checked again against the range in stored units. The negated form also
    // refuses NaN.
    if (!(stored >= std::round(range.min * scale) && stored <= std::round(range.max * scale)))
        return refuse();
    return static_cast<qint64>(stored);
}

bool TReferenzFrame::EditCell(int row, int column, const QString& text) {
    if (row < 0 || row >= FReference->RowCount() || column < 0 || column > 3) return false;
    // A reference with fewer channels has no cell to store in the columns beyond them.
    if (column > FReference->ChannelCount()) return false;
    QString refused;
    const std::optional<qint64> value = CellNumber(text, column, &refused);
    if (!value) {
        ShowInvalidNumber(nullptr, refused);
        return false;
    }
    TDataRow changed = FReference->GetRow(row);
    const quint32 cell =
        column == 0 ? static_cast<quint32>(*value) : ValueCell(static_cast<qint32>(*value));
    // Leaving a cell as it was is no change and asks nothing.
    if (changed[column] == cell) return false;
    changed[column] = cell;
    // Only a new time can break the order of the rows; a value typed into the first row
    // of a curve starting at 0 s must not ask about it.
    if (!FReference->SetRow(row, changed, column == 0)) return false;
    Changed(true);
    return true;
}

void TReferenzFrame::AppendSupportValue() {
    TReferenzInfo& ref = *FReference;
    // Rows are appended only to references with exactly three channels.
    if (ref.ChannelCount() != 3) return;
    TDataRow row(ref.RowStride(), 0);
    const int n = ref.RowCount();
    if (n > 0) {
        // The last row is copied, so its temperature and tolerances carry over. Its time moves on
        // 10 s and saturates at the quint32 maximum: 4294960000 becomes 4294967295.
        row = ref.GetRow(n - 1);
        const quint32 last = row[0];
        row[0] = last > std::numeric_limits<quint32>::max() - kAppendStepMs
                     ? std::numeric_limits<quint32>::max()
                     : last + kAppendStepMs;
    } else {
        // The first row of an empty reference starts at 10 s.
        row[0] = kAppendStepMs;
        row[2] = row[3] = kNewTolerance;
    }
    row.back() = 1;
    if (!ref.AddRow(row)) return;
    // The model learns of the row only after the document has taken it, as the new last line.
    FModel->insertLine(FModel->lineCount());
    Changed(true);
}

void TReferenzFrame::DeleteSupportValue() {
    const int row = FocusedRow();
    if (row < 0) return;
    // The question defaults to No.
    if (!dialogs().confirm(tr("Wollen Sie die aktuell markierte Wertereihe wirklich löschen?"),
                           Dialogs::Answer::No))
        return;
    // The document row goes first, then the model's line.
    FReference->DeleteRow(row);
    FModel->removeLine(row);
    Changed(true);
}

void TReferenzFrame::InsertSupportValue() {
    const int f = FocusedRow();
    // With no current cell, Insert appends instead.
    if (f < 0) {
        AppendSupportValue();
        return;
    }
    TReferenzInfo& ref = *FReference;
    if (ref.ChannelCount() != 3) return;
    TDataRow row(ref.RowStride(), 0);
    // The new row goes before the focused row f.
    const quint32* next = ref.RowData(f);
    if (f > 0) {
        // The midpoint of the two rows, rounded toward the earlier one.
        const quint32* prev = ref.RowData(f - 1);
        const qint64 t0 = prev[0], t1 = next[0];
        // Integer division rounds toward the earlier row. For times 10000 and 20001 this gives
        // 10000 + 10001 / 2 = 15000. For values 215 and 200 it gives 215 + (-15) / 2 = 208. The
        // arithmetic is in 64 bits, so the difference cannot overflow.
        row[0] = static_cast<quint32>(t0 + (t1 - t0) / 2);
        for (int c = 1; c <= 3; ++c) {
            const qint64 v0 = CellValue(prev[c]), v1 = CellValue(next[c]);
            row[c] = ValueCell(static_cast<qint32>(v0 + (v1 - v0) / 2));
        }
    } else {
        // Before the first row, the new row takes half its time and copies its values, so a first
        // row at 10000 ms gives one at 5000 ms.
        row[0] = next[0] / 2;
        for (int c = 1; c <= 3; ++c)
            row[c] = next[c];
    }
    row.back() = 1;
    if (!ref.InsertRow(f, row)) return;
    // The new line takes index f, and the focused line moves down one.
    FModel->insertLine(f);
    Changed(true);
}

void TReferenzFrame::ClearSupportValues() {
    FReference->ClearRows();
    FModel->setLineCount(0);
    Changed(true);
}

void TReferenzFrame::RefreshAfterLoad() {
    FModel->setLineCount(FReference->RowCount());
    // After a load the grid shows the last rows.
    vstData->scrollToBottom();
    // A load redraws the chart and status but does not mark the page modified.
    Changed(false);
}

bool TReferenzFrame::IsEditingCell() const {
    // An open in-place editor is the current cell's index widget.
    const QModelIndex current = vstData->currentIndex();
    return current.isValid() && vstData->indexWidget(current) != nullptr;
}

int TReferenzFrame::FocusedRow() const {
    const QModelIndex current = vstData->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TReferenzFrame::FocusRow(int row) {
    // The current column is kept; with no current cell, column 0 is used.
    const int column = std::max(0, vstData->currentIndex().column());
    vstData->setCurrentIndex(FModel->index(row, column));
}

void TReferenzFrame::Changed(bool byUser) {
    // The revision counts every change, loads included; only user edits set FModified.
    ++FRevision;
    if (byUser) FModified = true;
    LoadDiagram();
    UpdateStatus();
}

void TReferenzFrame::UpdateStatus() {
    StatusBar->showMessage(tr("Stützwerte: %1").arg(FReference->RowCount()));
}

// ---------------------------------------------------------------- keys

bool TReferenzFrame::eventFilter(QObject* watched, QEvent* event) {
    // Only key events on the grid are handled here; everything else goes on unchanged.
    if (watched != vstData ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = event->type() == QEvent::KeyPress;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the editor on the current cell. While an editor is open, Enter passes
        // through so the editor can commit.
        if (press && !IsEditingCell() && vstData->currentIndex().isValid()) {
            vstData->edit(vstData->currentIndex());
            return true;
        }
        break;
    case Qt::Key_Down:
        if (press) {
            const int rows = FModel->lineCount();
            const int row = FocusedRow();
            // Rows but none focused: Down only focuses the first row.
            if (rows > 0 && row < 0) {
                FocusRow(0);
                return true;
            }
            // Held on the last row it keeps adding rows, one per half second; a repeat
            // does not put the pending one off.
            if ((rows == 0 || row == rows - 1) && !tmrAdd->isActive()) tmrAdd->start();
        } else if (!key->isAutoRepeat()) {
            // Auto-repeat also sends releases; only the real release stops adding rows.
            tmrAdd->stop();
        }
        break;
    case Qt::Key_Delete:
        // Delete and Insert act once, on the real release. Both their presses and releases are
        // swallowed, so the view does not handle them as well.
        if (!press && !key->isAutoRepeat()) DeleteSupportValue();
        return true;
    case Qt::Key_Insert:
        if (!press && !key->isAutoRepeat()) InsertSupportValue();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- diagram

void TReferenzFrame::LoadDiagram() {
    const TReferenzInfo& ref = *FReference;
    QVector<QCPGraphData> curve, upper, lower;
    // Only references with at least three channels are drawn; otherwise the chart is emptied.
    const int n = ref.ChannelCount() >= 3 ? ref.RowCount() : 0;
    curve.reserve(n);
    upper.reserve(n);
    lower.reserve(n);
    // An empty reference shows 0 to 10 °C.
    double lo = 0, hi = 10;
    for (int r = 0; r < n; ++r) {
        const double t = ref.GetTime(r) / 1000.0;
        const double u = ref.UpperLimit(r) / 10.0, l = ref.LowerLimit(r) / 10.0;
        curve.append(QCPGraphData(t, ref.GetValue(r, 0) / 10.0));
        upper.append(QCPGraphData(t, u));
        lower.append(QCPGraphData(t, l));
        // The first row replaces the 0..10 default with its own lower limit, so the default does
        // not widen the range. The curve's values do not take part in lo and hi.
        if (r == 0) lo = hi = l;
        lo = std::min({lo, l, u});
        hi = std::max({hi, l, u});
    }
    // Rows out of time order (a confirmed edit) are drawn in time order.
    const bool sorted = ref.TimesInOrder();
    // When the rows are not in time order, the graphs sort their points by time.
    FCurve->data()->set(curve, sorted);
    FUpper->data()->set(upper, sorted);
    FLower->data()->set(lower, sorted);
    bool found = false;
    const QCPRange keys = FUpper->data()->keyRange(found);
    // The time axis spans at least 1 s, so a single row at 10 s shows 10 to 11 s.
    if (found)
        chValues->xAxis->setRange(keys.lower, std::max(keys.upper, keys.lower + 1));
    else
        chValues->xAxis->setRange(0, 10);
    // A little room below and, for the upper limit's line, above.
    const double pad = std::max(1.0, (hi - lo) * 0.05);
    chValues->yAxis->setRange(lo - pad, hi + pad);
    // The title element at (0, 0) is used only if one is there. An empty title is replaced by a
    // blank.
    if (auto* title = qobject_cast<QCPTextElement*>(chValues->plotLayout()->element(0, 0)))
        title->setText(ref.Title.isEmpty() ? QStringLiteral(" ") : ref.Title);
    // A queued replot merges several changes in a row into one redraw.
    chValues->replot(QCustomPlot::rpQueuedReplot);
}
