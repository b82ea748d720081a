/*
 * Checks that RunBusy keeps the owner's event loop running during its work and sets the wait
 * cursor. For work over half a second it shows a progress window named BusyProgress with the given
 * text, and it removes both the cursor and the window afterwards. A 50 ms timer samples this state
 * from the window's thread.
 */
#include "platform/gui/busy_work.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>

#include <gtest/gtest.h>

TEST(BusyWork, LongWorkKeepsTheWindowAliveAndSaysWhatItDoes) {
    QWidget owner;
    owner.show();
    // Atomic because the work sets it while this thread's timer keeps running.
    std::atomic<bool> done = false;
    int ticks = 0;
    bool sawProgress = false;
    QString label;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks; // the window's thread goes on while the work runs
        if (QApplication::overrideCursor()) cursor = QApplication::overrideCursor()->shape();
        if (auto* p = owner.findChild<QProgressDialog*>("BusyProgress"); p && p->isVisible()) {
            sawProgress = true;
            label = p->findChild<QLabel*>()->text();
        }
    });
    tick.start(50);
    RunBusy(&owner, "Die Messung wird interpoliert …", [&] {
        QThread::msleep(900);
        done = true;
    });
    EXPECT_TRUE(done);
    // 900 ms of work at 50 ms per tick allows about 18 ticks; at least 10 shows the loop was never
    // blocked.
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_TRUE(sawProgress) << "work over half a second shows a progress window";
    EXPECT_EQ(label, "Die Messung wird interpoliert …");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(owner.findChild<QProgressDialog*>("BusyProgress"), nullptr);

    // Short work shows no window at all.
    tick.stop();
    sawProgress = false;
    // Even with sampling every 10 ms, empty work never shows the progress window.
    tick.start(10);
    RunBusy(&owner, "kurz", [] {});
    EXPECT_FALSE(sawProgress);
}
