/*
 * Implements the indicator with a nesting count: only the outermost Begin sets the wait cursor and
 * text, and only its matching End removes both. The progress window is created on the first tick
 * after the delay.
 */
#include "platform/gui/busy_progress.h"

#include <QApplication>
#include <QProgressDialog>

BusyProgress::~BusyProgress() {
    delete dialog_;
}

void BusyProgress::Begin(const QString& text) {
    if (depth_++ == 0) {
        text_ = text;
        percent_ = -1;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void BusyProgress::Tick(qint64 elapsedMs) {
    // The window is built once, on the first tick at or past kProgressAfterMs; its 0-to-0 range
    // shows a busy bar until a percentage arrives, and a percentage reported earlier is applied at
    // creation.
    if (dialog_ || elapsedMs < kProgressAfterMs) return;
    dialog_ = new QProgressDialog(text_ + QStringLiteral(" …"),
                                  QCoreApplication::translate("BusyProgress", "Abbrechen"), 0, 0,
                                  QApplication::activeWindow());
    dialog_->setObjectName(QStringLiteral("BusyProgress"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    if (percent_ >= 0) {
        dialog_->setMaximum(100);
        dialog_->setValue(percent_);
    }
    dialog_->show();
}

void BusyProgress::Progress(int percent) {
    percent_ = percent;
    if (!dialog_) return;
    dialog_->setMaximum(100);
    dialog_->setValue(percent);
}

bool BusyProgress::Cancelled() const {
    // False until the window exists, so the first half second cannot be cancelled.
    return dialog_ && dialog_->wasCanceled();
}

bool BusyProgress::TakesInput() const {
    return dialog_ && dialog_->isVisible();
}

void BusyProgress::End() {
    // An End without a Begin is ignored, so depth never goes negative.
    if (depth_ == 0 || --depth_ > 0) return;
    delete dialog_;
    QGuiApplication::restoreOverrideCursor();
}
