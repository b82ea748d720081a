// The page's cursors (see CursorView) and the keys the page takes from the main window.
#include "views/chart_view.h"
#include "views/cursor_view.h"
#include "views/messung_frame.h"

#include <qcustomplot.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

QWidget* TMessungFrame::BuildCursorPanel(QWidget* page) {
    CursorView::Hooks hooks;
    // Hidden curves leave the figures between the cursors.
    hooks.channelShown = [this](int channel) {
        return channel < ChannelItemCount() &&
               curveList()->item(channel)->checkState() == Qt::Checked;
    };
    hooks.autoScale = [this] { return FChartView->autoScale(); };
    // The chart must exist before this is called: CursorView takes chart() here.
    FCursorView = new CursorView(*FSession, host_.settings(), chart(), std::move(hooks), this);
    return FCursorView->BuildPanels(page);
}

void TMessungFrame::BuildCursorControls(QWidget* display, QVBoxLayout* layout) {
    FCursorView->BuildControls(display, layout);
    // Ticking a curve on or off makes the cursor view work out again which channels it shows.
    connect(curveList(), &QListWidget::itemChanged, FCursorView, &CursorView::ChannelsShownChanged);
}

void TMessungFrame::SetCursorOn(bool on) {
    FCursorView->SetOn(on);
}

bool TMessungFrame::cursorOn() const {
    return FCursorView->on();
}

void TMessungFrame::SetSecondCursor(bool on) {
    FCursorView->SetSecond(on);
}

bool TMessungFrame::secondCursorOn() const {
    return FCursorView->secondOn();
}

void TMessungFrame::SetCursorTime(int cursor, qint64 ms) {
    FCursorView->SetTime(cursor, ms);
}

qint64 TMessungFrame::cursorTime(int cursor) const {
    return FCursorView->time(cursor);
}

void TMessungFrame::SetActiveCursor(int cursor) {
    FCursorView->SetActive(cursor);
}

int TMessungFrame::activeCursor() const {
    return FCursorView->active();
}

void TMessungFrame::SetLabelPlacement(int placement) {
    FCursorView->SetLabelPlacement(placement);
}

void TMessungFrame::UpdateCursorLabels() {
    FCursorView->UpdateLabels();
}

QWidget* TMessungFrame::cursorPanel() const {
    return FCursorView->panel();
}

QWidget* TMessungFrame::cursorDeltaPanel() const {
    return FCursorView->deltaPanel();
}

QTimer* TMessungFrame::cursorTimer() const {
    return FCursorView->timer();
}

QMenu* TMessungFrame::cursorMenu() const {
    return FCursorView->menu();
}

QCPItemStraightLine* TMessungFrame::cursorLine(int cursor) const {
    return FCursorView->line(cursor);
}

// ---------------------------------------------------------------- keys

bool TMessungFrame::TypingIntoField() const {
    // If the focus is in a text or spin field, the keys belong to that field. With no focus
    // widget, each cast yields null and the answer is false.
    const QWidget* focus = QApplication::focusWidget();
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus) ||
           qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
}

bool TMessungFrame::HandleKeyDown(int key, Qt::KeyboardModifiers, bool) {
    // Space is claimed on the key press while measuring, but the marker is set on its release in
    // HandleKeyUp.
    if (key == Qt::Key_Space) return FRunning && !TypingIntoField();
    // The arrows are the cursor's only while the chart is on view; elsewhere they move
    // through lists and fields as usual.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && FCursorView->on() && !TypingIntoField() &&
        pctrlMain->currentIndex() == 0) {
        // Focus moves to the chart so that the arrows do not also reach the control that had it.
        // Key_Right moves the cursor forward.
        chart()->setFocus();
        FCursorView->StartMoving(key == Qt::Key_Right);
        return true;
    }
    return false;
}

bool TMessungFrame::HandleKeyUp(int key, Qt::KeyboardModifiers, bool autoRepeat) {
    if (key == Qt::Key_Space) {
        if (!FRunning || TypingIntoField()) return false;
        // Held down, space sends repeated releases, which are swallowed. Only the real release
        // adds a marker, so one press gives one marker.
        if (!autoRepeat) AddMarkerNow();
        return true;
    }
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && FCursorView->moving()) {
        // Repeated releases of a held arrow are swallowed so the cursor keeps moving. The real
        // release stops it.
        if (autoRepeat) return true;
        chart()->setFocus();
        FCursorView->StopMoving();
        return true;
    }
    return false;
}
