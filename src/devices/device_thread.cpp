/*
 * Starts each WorkerThread's QThread on first use, with a context object moved onto it so that
 * queued calls on that object run on the new thread. The first start registers EndAll as a post
 * routine, and EndAll ends every started thread as the application object is torn down. Post
 * either queues work there or runs it at once. Run posts the work, then keeps the caller's events
 * going until a flag shared with the work is set, driving the busy indicator from a 50 ms timer.
 * The three accessors hold function-local statics, built on their first call.
 */
#include "devices/device_thread.h"

#include "platform/busy_indicator.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <vector>

namespace {
// Ended before the application object goes, so nothing on them outlives it.
std::vector<WorkerThread*>& started() {
    static std::vector<WorkerThread*> threads;
    return threads;
}
} // namespace

QThread* WorkerThread::Thread() {
    if (thread_) return thread_;
    // Without an application object nothing is created and thread_ stays null, so a later call
    // tries again.
    if (!QCoreApplication::instance()) return nullptr;
    thread_ = new QThread;
    thread_->setObjectName(QString::fromLatin1(name_));
    context_ = new QObject;
    // The move happens before start, so the first queued call on the context already finds it on
    // the new thread.
    context_->moveToThread(thread_);
    thread_->start();
    // Registered once, when the list goes from empty to one entry.
    if (started().empty()) qAddPostRoutine(&WorkerThread::EndAll);
    started().push_back(this);
    return thread_;
}

void WorkerThread::EndAll() {
    for (WorkerThread* thread : started())
        thread->End();
    started().clear();
}

void WorkerThread::End() {
    if (!thread_) return;
    QObject* context = context_;
    // The deletion is queued to the context itself, so it is meant to run on the worker thread
    // that owns the object rather than on the caller's.
    QMetaObject::invokeMethod(
        context, [context] { delete context; }, Qt::QueuedConnection);
    thread_->quit();
    // wait returns only after the thread has finished, so deleting the QThread next never destroys
    // a running thread.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    context_ = nullptr;
}

bool WorkerThread::IsCurrent() {
    QThread* thread = Thread();
    return !thread || QThread::currentThread() == thread;
}

QObject* WorkerThread::Context() {
    Thread();
    return context_;
}

void WorkerThread::Post(std::function<void()> work) {
    if (!work) return;
    QThread* thread = Thread();
    // On its own thread the work runs at once, ahead of anything already queued there.
    if (!thread || QThread::currentThread() == thread) {
        work();
        return;
    }
    QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

void WorkerThread::Run(const std::function<void()>& work, const QString& what,
                       std::atomic<bool>* cancel, const std::atomic<int>* percent) {
    // On the worker itself the posted work could never run while this call waited, so it runs
    // directly.
    if (IsCurrent()) {
        work();
        return;
    }
    // done, work and caller live on this stack and the posted lambda holds them by reference; that
    // is sound only because the loop below leaves only after done is set.
    std::atomic<bool> done{false};
    QEventLoop loop;
    QAbstractEventDispatcher* caller = QThread::currentThread()->eventDispatcher();
    Post([&work, &done, caller] {
        work();
        done.store(true);
        // The caller waits for events, and is gone as soon as it sees `done`: woken only.
        if (caller) caller->wakeUp();
    });
    BusyIndicator* indicator = what.isEmpty() ? nullptr : busyIndicator();
    if (indicator) indicator->Begin(what);
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!indicator) return;
        indicator->Tick(clock.elapsed());
        // A negative percent leaves the progress display alone; cancel is only set here, and the
        // work itself has to check it.
        if (percent && percent->load() >= 0) indicator->Progress(percent->load());
        if (cancel && indicator->Cancelled()) cancel->store(true);
    });
    tick.start();
    while (!done.load()) {
        QEventLoop::ProcessEventsFlags flags = QEventLoop::WaitForMoreEvents;
        if (!indicator || !indicator->TakesInput()) flags |= QEventLoop::ExcludeUserInputEvents;
        loop.processEvents(flags);
    }
    tick.stop();
    // What the work posted before it ended (a message, the last rows) is handled before the
    // caller goes on.
    loop.processEvents(QEventLoop::ExcludeUserInputEvents);
    if (indicator) indicator->End();
}

WorkerThread& DeviceThread::Worker() {
    static WorkerThread worker("ZoltDevice");
    return worker;
}

WorkerThread& MemoryThread() {
    static WorkerThread worker("ZoltMemory");
    return worker;
}

WorkerThread& JournalThread() {
    static WorkerThread worker("ZoltJournal");
    return worker;
}
