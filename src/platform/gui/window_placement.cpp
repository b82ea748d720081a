/*
 * Keeps a remembered window rectangle reachable. OnVisibleScreen picks the screen that overlaps
 * the rectangle most and fits the rectangle into that screen, and PlaceWindow applies the result
 * to a widget.
 */
#include "platform/gui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect OnVisibleScreen(const QRect& stored) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return stored;
    QRect area = primary->availableGeometry();
    qint64 best = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(stored);
        // The area is computed in 64 bits because width times height of a large rectangle can
        // exceed int.
        const qint64 size = qint64(common.width()) * common.height();
        if (!common.isEmpty() && size > best) {
            best = size;
            area = screen->availableGeometry();
        }
    }
    // The size is bounded first so that each clamp's upper limit is never below its lower limit.
    // right() is left + width − 1, hence the + 1: for an area of 0..1919 and width 400, left is at
    // most 1520.
    const QSize size = stored.size().boundedTo(area.size());
    const int left = std::clamp(stored.left(), area.left(), area.right() + 1 - size.width());
    const int top = std::clamp(stored.top(), area.top(), area.bottom() + 1 - size.height());
    return {QPoint(left, top), size};
}

void PlaceWindow(QWidget* window, const WindowGeometry& g, QSize size) {
    if (!g.stored) {
        window->resize(size);
        return;
    }
    const QRect place = OnVisibleScreen(QRect(QPoint(g.left, g.top), size));
    window->resize(place.size());
    window->move(place.topLeft());
}
