/*
 * Runs work on a QThread while the calling thread spins a local event loop, so windows repaint;
 * the wait cursor lasts the whole call and a 500 ms single-shot timer holds back the busy window.
 */
#include "platform/gui/busy_work.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

WaitCursor::WaitCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

void RunBusy(QWidget* owner, const QString& label, const std::function<void()>& work) {
    const WaitCursor cursor;
    QEventLoop loop;
    QThread* worker = QThread::create(work);
    // The loop lives on this thread, so the worker's finished signal arrives queued here and ends
    // exec().
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);

    QProgressDialog progress(label, QString(), 0, 0, owner);
    progress.setObjectName(QStringLiteral("BusyProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.hide();
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &progress, [&progress] { progress.show(); });
    later.start(500);

    worker->start();
    // Input goes to the modal window only once it shows; until then none is taken, so
    // nothing changes what the worker reads.
    if (!worker->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    later.stop();
    // finished is emitted just before the thread ends, so waiting makes sure it has stopped before
    // the QThread is deleted.
    if (!worker->isFinished()) worker->wait();
    delete worker;
}
