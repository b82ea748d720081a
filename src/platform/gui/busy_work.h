#pragma once

#include <QString>

#include <functional>

class QWidget;

// Runs `work` on a worker thread while the window keeps painting: the wait cursor at once,
// and when it takes longer than half a second a modal window with `label` and a busy bar, so
// the user sees that the program works and cannot change what the work reads. Returns when
// the work is done. `work` must not touch widgets.
void RunBusy(QWidget* owner, const QString& label, const std::function<void()>& work);

// The wait cursor for a scope, for work that must stay on the window's thread.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
