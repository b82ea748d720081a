#pragma once

#include <QString>

// What the user sees while a device operation runs off the user-interface thread: the GUI
// installs a wait cursor with a cancellable progress window; without an indicator nothing
// is shown and nothing can be cancelled.
class BusyIndicator {
public:
    virtual ~BusyIndicator() = default;
    // The operation `text` begins.
    virtual void Begin(const QString& text) = 0;
    // About every 50 ms while it runs.
    virtual void Tick(qint64 elapsedMs) = 0;
    // How far the operation has come, 0 to 100, where it knows.
    virtual void Progress(int percent) {}
    // Whether the user asked to stop it.
    virtual bool Cancelled() const = 0;
    // Whether a window of the indicator takes user input now (a modal progress window
    // with its cancel button); otherwise user input waits until the operation is done.
    virtual bool TakesInput() const = 0;
    virtual void End() = 0;
};

BusyIndicator* busyIndicator();
// Installs `indicator` (not owned) and returns the previous one; nullptr: none.
BusyIndicator* setBusyIndicator(BusyIndicator* indicator);
