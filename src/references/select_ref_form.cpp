/*
 * Shows the open reference pages as rows of a list (title and caption, with each page's tab kept
 * as row data) next to a vertical bar of accept, cancel and load-from-file actions. The dialog
 * always closes through accept() or reject(); FChoice records which way it was accepted, and
 * chosenTab reads the tab back from the current row. RunSelectRefForm runs it modally and returns
 * both. Its size is restored from the geometry saved under its object name and stored again when
 * it is destroyed.
 */
#include "references/select_ref_form.h"

#include "platform/gui/window_placement.h"
#include "platform/window_geometry.h"
#include "views/action_icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QToolBar>
#include <QTreeWidget>

namespace {
// The dialog's own buttons: a check mark to accept, a cross to cancel.
QIcon markIcon(bool accept) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(accept ? QColor(0x2e, 0x9d, 0x3f) : QColor(0xc9, 0x30, 0x2c), 3.2, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    if (accept) {
        p.drawPolyline(QPolygonF({QPointF(5, 13), QPointF(10, 18), QPointF(19, 6)}));
    } else {
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    }
    return QIcon(pixmap);
}
} // namespace

TSelectRefForm::TSelectRefForm(const QVector<RefPageEntry>& entries, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SelectRefForm"));
    setWindowTitle(tr("Referenz auswählen"));
    setWindowFlag(Qt::Tool);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QToolBar(this);
    bar->setOrientation(Qt::Vertical);
    bar->setIconSize(QSize(24, 24));
    // Each action gets an object name, the hint as text and tool tip, and `run` connected with the
    // dialog as context, so the connection ends with the dialog.
    auto button = [&](const char* name, const QString& hint, const QIcon& icon, auto run) {
        QAction* a = bar->addAction(icon, hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, run);
    };
    button("btnOK", tr("Übernehmen"), markIcon(true), [this] { Accept(); });
    button("btnCancel", tr("Abbrechen"), markIcon(false), [this] { reject(); });
    button("btnload", tr("Referenz aus Datei laden"), ActionIcon(3), [this] { LoadFile(); });
    layout->addWidget(bar);

    vstRef = new QTreeWidget(this);
    vstRef->setObjectName(QStringLiteral("vstRef"));
    vstRef->setRootIsDecorated(false);
    vstRef->setSelectionBehavior(QAbstractItemView::SelectRows);
    vstRef->setHeaderLabels({tr("Beschreibung"), tr("Dateiname")});
    vstRef->header()->resizeSection(0, 150);
    vstRef->header()->resizeSection(1, 150);
    for (const RefPageEntry& e : entries) {
        auto* item = new QTreeWidgetItem(vstRef, {e.title, e.caption});
        // The tab sits in column 0's UserRole; chosenTab reads it from there.
        item->setData(0, Qt::UserRole, e.tab);
    }
    // With no current row, OK beeps until the user picks an entry instead of taking the first one.
    vstRef->setCurrentItem(nullptr);
    connect(vstRef, &QTreeWidget::itemDoubleClicked, this, [this] { Accept(); });
    layout->addWidget(vstRef, 1);

    const WindowGeometry g = LoadWindowGeometry(objectName());
    // The saved size is clamped to 360 to 520 wide and 200 to 300 high: a saved 800 by 150 opens
    // at 520 by 200.
    PlaceWindow(this, g, QSize(std::clamp(g.width, 360, 520), std::clamp(g.height, 200, 300)));
}

TSelectRefForm::~TSelectRefForm() {
    // Saved under the same object name that LoadWindowGeometry read; the arguments go y before x.
    SaveWindowGeometry(objectName(), pos().y(), pos().x(), width(), height());
}

int TSelectRefForm::chosenTab() const {
    // -1 after a cancel or a file load, and also when no row is current.
    if (FChoice != Choice::Page || !vstRef->currentItem()) return -1;
    return vstRef->currentItem()->data(0, Qt::UserRole).toInt();
}

bool TSelectRefForm::Accept() {
    // Without a row the dialog stays open and FChoice keeps its value.
    if (!vstRef->currentItem()) {
        QApplication::beep();
        return false;
    }
    // Set before accept() so that the caller of exec() sees Page.
    FChoice = Choice::Page;
    accept();
    return true;
}

void TSelectRefForm::LoadFile() {
    // Loading from a file also ends as Accepted; only FChoice tells it apart from a page choice.
    FChoice = Choice::LoadFile;
    accept();
}

std::pair<RefChoice, int> RunSelectRefForm(const QVector<RefPageEntry>& entries, QWidget* parent) {
    TSelectRefForm form(entries, parent);
    // Any rejection, whether the cancel button or closing the window, gives Cancel whatever
    // FChoice holds.
    if (form.exec() != QDialog::Accepted) return {RefChoice::Cancel, -1};
    return {form.choice(), form.chosenTab()};
}
