/*
 * Shows and edits the markers of one measurement in a three-column table. MarkerListModel reads
 * and writes TMessungInfo directly and keeps no copy, while the dialog's toolbar actions and keys
 * change the marker list through the same object. After any change that moves or removes rows,
 * Reload resets the model, and the dialog then puts the current cell back on the row it
 * remembered; edits to a single cell report only that cell. Holding Down on the last row appends
 * markers through a half-second timer. The window's size and position are restored from, and saved
 * to, the geometry stored under its object name.
 */
#include "views/manage_markers_form.h"

#include "model/messung_info.h"
#include "platform/dialogs.h"
#include "platform/number_input.h"
#include "platform/window_geometry.h"
#include "views/action_icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
enum Column { kNumber, kTime, kText, kColumns };
// New markers are placed 10 seconds after the last one in the list.
constexpr qint32 kStepMs = 10000;
} // namespace

int MarkerListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: items have no children.
    return parent.isValid() ? 0 : m_.MarkerCount();
}

int MarkerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant MarkerListModel::data(const QModelIndex& index, int role) const {
    const TMarkerInfo* marker = m_.GetMarker(index.row());
    if (!marker || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    switch (index.column()) {
    case kNumber:
        // The number is the position in the list plus one and is not stored; the time is kept in
        // milliseconds and shown in seconds with two decimals, so 1500 gives "1.50 s".
        return QString::number(index.row() + 1);
    case kTime:
        return tr("%1 s").arg(QLocale().toString(marker->Time / 1000.0, 'f', 2));
    case kText:
        return marker->Text;
    }
    return {};
}

QVariant MarkerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case kNumber:
        return tr("Nr.");
    case kTime:
        return tr("Zeit [s]");
    case kText:
        return tr("Bezeichnung");
    }
    return {};
}

Qt::ItemFlags MarkerListModel::flags(const QModelIndex& index) const {
    // Every column is editable, the number too: editing it moves the marker.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool MarkerListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TMarkerInfo* marker = m_.GetMarker(index.row());
    if (!marker || role != Qt::EditRole) return false;
    const QString text = value.toString();
    switch (index.column()) {
    case kNumber: {
        // Rounded; a place past the end of the list goes to its end.
        QString refused;
        const auto number = NumberInput::Parse(text, {0, 1e6, 1, {}}, &refused);
        if (!number) {
            dialogs().error(refused);
            return false;
        }
        // std::round rounds half away from zero, so "2.5" becomes 3 and the marker's new index is
        // 2.
        m_.MoveMarker(index.row(), static_cast<int>(std::round(*number)) - 1);
        // A move renumbers the rows and changes their order, so the whole model is reset instead
        // of one cell being reported.
        Reload();
        return true;
    }
    case kTime: {
        // Whole milliseconds from the start, as many as a marker holds.
        QString refused;
        const auto seconds = NumberInput::Parse(
            text, {0, std::numeric_limits<quint32>::max() / 1000.0, 3, QStringLiteral("s")},
            &refused);
        if (!seconds) {
            dialogs().error(refused);
            return false;
        }
        // Rounds to whole milliseconds, half away from zero, so 1.2345 s becomes 1235 ms; min
        // keeps a value rounded just past the upper bound inside quint32.
        marker->Time = static_cast<quint32>(
            std::min(std::round(*seconds * 1000.0), double(std::numeric_limits<quint32>::max())));
        // The list is not re-sorted by time, so a changed time leaves the marker in its place.
        break;
    }
    case kText:
        marker->Text = text;
        break;
    default:
        return false;
    }
    Q_EMIT dataChanged(index, index);
    return true;
}

void MarkerListModel::Reload() {
    // Nothing happens between begin and end, because the data already changed in TMessungInfo; the
    // reset makes every view read it anew. It also drops the current index, which is why callers
    // restore it with Focus.
    beginResetModel();
    endResetModel();
}

TManageMarkersForm::TManageMarkersForm(TMessungInfo& measurement, QWidget* parent)
    : QDialog(parent, Qt::Tool), FMeasurement(measurement) {
    setObjectName(QStringLiteral("ManageMarkersForm"));
    setWindowTitle(tr("Marker verwalten"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(24, 24));
    auto tool = [&](const char* name, int icon, const QString& hint,
                    void (TManageMarkersForm::*f)()) {
        QAction* a = bar->addAction(ActionIcon(icon), hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, f);
    };
    tool("btnAdd", 15, tr("Marker hinzufügen"), &TManageMarkersForm::Add);
    tool("btnDel", 16, tr("Marker entfernen"), &TManageMarkersForm::Delete);
    tool("btnInsert", 21, tr("Marker einfügen"), &TManageMarkersForm::Insert);
    bar->addSeparator();
    tool("btnClearList", 10, tr("Alle Marker entfernen"), &TManageMarkersForm::ClearList);
    layout->addWidget(bar);

    vstMarker = new QTableView(this);
    vstMarker->setObjectName(QStringLiteral("vstMarker"));
    // Parented to the table, the model is destroyed with it.
    FModel = new MarkerListModel(FMeasurement, vstMarker);
    vstMarker->setModel(FModel);
    vstMarker->setShowGrid(true);
    vstMarker->verticalHeader()->hide();
    vstMarker->setSelectionMode(QAbstractItemView::SingleSelection);
    vstMarker->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::SelectedClicked);
    vstMarker->setColumnWidth(kNumber, 40);
    vstMarker->setColumnWidth(kTime, 80);
    vstMarker->setColumnWidth(kText, 250);
    vstMarker->horizontalHeader()->setStretchLastSection(true);
    // The dialog handles the table's key events in eventFilter.
    vstMarker->installEventFilter(this);
    layout->addWidget(vstMarker, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* btnCancel = new QPushButton(tr("Schließen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    tmrAddMarker = new QTimer(this);
    tmrAddMarker->setObjectName(QStringLiteral("tmrAddMarker"));
    tmrAddMarker->setInterval(500);
    // The timer stops itself before adding, so each start gives at most one marker; while Down is
    // held, its repeated presses start it again.
    connect(tmrAddMarker, &QTimer::timeout, this, [this] {
        tmrAddMarker->stop();
        Add();
    });

    const WindowGeometry g = LoadWindowGeometry(objectName());
    // Stored sizes of zero or less fall back to 420 by 320; the stored position is used only when
    // at least one coordinate is positive.
    resize(g.width > 0 ? g.width : 420, g.height > 0 ? g.height : 320);
    if (g.left > 0 || g.top > 0) move(g.left, g.top);
}

TManageMarkersForm::~TManageMarkersForm() {
    SaveWindowGeometry(objectName(), y(), x(), width(), height());
}

int TManageMarkersForm::FocusedRow() const {
    const QModelIndex current = vstMarker->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TManageMarkersForm::Focus(int row) {
    // Out-of-range rows, such as -1 for an empty list, are ignored; the current column is kept, or
    // column 0 when there was none.
    if (row < 0 || row >= FModel->rowCount()) return;
    const int column = std::max(0, vstMarker->currentIndex().column());
    vstMarker->setCurrentIndex(FModel->index(row, column));
}

void TManageMarkersForm::Append(quint32 timeMs) {
    // A negative index from AddMarker means the measurement already holds kMaxMarkers; the user is
    // told, and the list stays as it is.
    if (FMeasurement.AddMarker(timeMs, tr("Unbenannt")) < 0)
        dialogs().info(
            tr("Eine Messung kann höchstens %1 Marker haben.").arg(TMessungInfo::kMaxMarkers));
}

void TManageMarkersForm::Add() {
    const int count = FMeasurement.MarkerCount();
    const int focused = FocusedRow();
    // The new time follows the last marker in list order, not the latest time: with the last at
    // 25000 ms the new one is at 35000 ms, and an empty list starts at 10000 ms; the sum is capped
    // at the largest quint32.
    const qint64 last = count == 0 ? 0 : FMeasurement.GetMarker(count - 1)->Time;
    Append(static_cast<quint32>(
        std::min<qint64>(last + kStepMs, std::numeric_limits<quint32>::max())));
    FModel->Reload();
    // Focus returns to the row that was current before, not to the new marker.
    Focus(focused);
}

void TManageMarkersForm::Insert() {
    const int focused = FocusedRow();
    // With no current row, Insert behaves like Add.
    if (focused < 0) {
        Add();
        return;
    }
    const qint64 a = FMeasurement.GetMarker(focused)->Time;
    const qint64 b = focused == 0 ? 0 : FMeasurement.GetMarker(focused - 1)->Time;
    const int count = FMeasurement.MarkerCount();
    // The new time lies halfway between the current marker and the one before it, or 0 for the
    // first row: 10000 and 30000 ms give 20000 ms, and a first marker at 8000 ms gives 4000 ms.
    // The marker is appended and then moved to the current row's index, so it lands just before
    // the current marker.
    Append(static_cast<quint32>(b + (a - b) / 2));
    // When the list was full, nothing was appended and nothing is moved.
    if (FMeasurement.MarkerCount() > count) FMeasurement.MoveMarker(count, focused);
    FModel->Reload();
    // After a successful insert, the same row index holds the new marker.
    Focus(focused);
}

void TManageMarkersForm::Delete() {
    const int focused = FocusedRow();
    if (focused < 0) return;
    if (!dialogs().confirm(tr("Wollen Sie den aktuell markierten Marker wirklich löschen?"),
                           Dialogs::Answer::Yes))
        return;
    FMeasurement.DeleteMarker(focused);
    FModel->Reload();
    // Focus stays on the same index, or moves to the new last row when the last one was deleted;
    // an emptied list gives -1, which Focus ignores.
    Focus(std::min(focused, FModel->rowCount() - 1));
}

void TManageMarkersForm::ClearList() {
    // Clearing everything defaults to No, whereas deleting one marker defaults to Yes.
    if (!dialogs().confirm(tr("Wollen Sie alle definierten Marker wirklich löschen?"),
                           Dialogs::Answer::No))
        return;
    FMeasurement.SetMarkerCount(0);
    FModel->Reload();
}

bool TManageMarkersForm::eventFilter(QObject* watched, QEvent* event) {
    // Only the table's key presses and releases are handled here; everything else goes the usual
    // way.
    if (watched != vstMarker ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = event->type() == QEvent::KeyPress;
    switch (key->key()) {
    case Qt::Key_Down:
        // Holding Down on the last row appends a marker every half second.
        if (press && !tmrAddMarker->isActive() &&
            (FModel->rowCount() == 0 || FocusedRow() == FModel->rowCount() - 1))
            tmrAddMarker->start();
        if (!press && !key->isAutoRepeat()) tmrAddMarker->stop();
        break;
    case Qt::Key_Insert:
        // Insert and Delete act once, on the real release and not on auto-repeats; both press and
        // release are consumed, so the table never sees these keys.
        if (!press && !key->isAutoRepeat()) Insert();
        return true;
    case Qt::Key_Delete:
        if (!press && !key->isAutoRepeat()) Delete();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the editor on the current cell; without a current cell, the key goes on to
        // the table.
        if (press && vstMarker->currentIndex().isValid()) {
            vstMarker->edit(vstMarker->currentIndex());
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
