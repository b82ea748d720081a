/*
 * Checks PlaceWindow against the primary screen's available area. Without stored geometry, the
 * window gets the given size and is centred on its owner. A stored place far off screen is moved
 * back inside, and an on-screen stored place is kept exactly.
 */
#include "platform/gui/window_placement.h"

#include "support/qt_printers.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

TEST(WindowPlacement, FirstShowingIsCentredOnTheOwnerAStoredPlaceIsKeptOnScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(QRect(screen.topLeft() + QPoint(60, 40), QSize(500, 400)));
    owner.show();
    // Waiting until the owner is exposed lets its frame geometry settle before centring is
    // measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    QDialog first(&owner);
    PlaceWindow(&first, WindowGeometry{}, QSize(200, 100));
    first.show();
    EXPECT_EQ(first.size(), QSize(200, 100));
    const QPoint offset = first.frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << "centred on the owner, not at the screen's corner";

    WindowGeometry far;
    far.stored = true;
    // 5000 pixels past the available area's right and bottom edges.
    far.left = screen.right() + 5000;
    far.top = screen.bottom() + 5000;
    QDialog again(&owner);
    PlaceWindow(&again, far, QSize(200, 100));
    EXPECT_TRUE(screen.contains(QRect(again.pos(), again.size())))
        << "a place off every screen is brought back where it can be reached";

    WindowGeometry kept;
    kept.stored = true;
    kept.left = screen.left() + 30;
    kept.top = screen.top() + 20;
    QDialog third(&owner);
    PlaceWindow(&third, kept, QSize(200, 100));
    EXPECT_EQ(third.pos(), QPoint(kept.left, kept.top));
}
