#pragma once

#include "platform/window_geometry.h"

#include <QRect>
#include <QSize>

class QWidget;

// The stored place moved onto the screen it overlaps most (the primary one when it overlaps
// none), and cut to that screen's size, so title bar and menus can be reached.
QRect OnVisibleScreen(const QRect& stored);

// Gives `window` the size `size` and, when `g` holds a stored place, that place kept on a
// visible screen. Without one the window is not moved: Qt centres a dialog on its owner when
// it is first shown. Call it before the window is shown.
void PlaceWindow(QWidget* window, const WindowGeometry& g, QSize size);
