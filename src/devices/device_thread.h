#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QObject;
class QThread;

// A thread of the program's own with an event loop, started on first use and ended with
// the application: the loggers are spoken to on one, the recovery journals written and
// synced on another, so the user-interface thread never waits on the bus or the disk.
class WorkerThread {
public:
    explicit WorkerThread(const char* name) : name_(name) {}
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // The running thread; nullptr without an application object, and then the work runs
    // where it is asked for.
    QThread* Thread();
    // Whether the caller runs on this thread (or there is none).
    bool IsCurrent();
    // An object living on the thread, as the context of timers and queued calls there.
    QObject* Context();

    // Runs `work` on the thread and returns when it is done. Meanwhile the calling thread
    // goes on with its events (painting, timers, rows that arrive), except what the user
    // types or clicks, which waits unless the busy indicator shows a window for it. With a
    // text the busy indicator shows the work (a wait cursor, after a moment a window with
    // "Abbrechen", which sets `cancel`, and the percentage `percent` while it is 0 or more).
    // On the thread itself `work` just runs.
    void Run(const std::function<void()>& work, const QString& what = QString(),
             std::atomic<bool>* cancel = nullptr, const std::atomic<int>* percent = nullptr);
    // Runs `work` there without waiting for it.
    void Post(std::function<void()> work);

private:
    static void EndAll();
    void End();

    const char* name_;
    QThread* thread_ = nullptr;
    QObject* context_ = nullptr;
};

// Where the USB loggers live: start-up, online polling, read-out, stop and release. The
// driver library keeps the device's state for the whole process, so every call into it
// runs here, one after the other.
class DeviceThread {
public:
    static WorkerThread& Worker();
    static QThread* Thread() { return Worker().Thread(); }
    static bool IsCurrent() { return Worker().IsCurrent(); }
    static void Run(const std::function<void()>& work, const QString& what = QString(),
                    std::atomic<bool>* cancel = nullptr,
                    const std::atomic<int>* percent = nullptr) {
        Worker().Run(work, what, cancel, percent);
    }
    static void Post(std::function<void()> work) { Worker().Post(std::move(work)); }
};

// Where the recovery journals are written and synced.
WorkerThread& JournalThread();
// Where large blocks of memory are made and touched before the user-interface thread needs
// them (the row table of a growing measurement).
WorkerThread& MemoryThread();
