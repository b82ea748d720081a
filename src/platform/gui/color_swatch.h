#pragma once

#include <QColor>
#include <QIcon>

// A small square of `color` with a dark outline, shown before an entry's text in lists, so
// that light curve colours (yellow, lime) mark their entry without making its text unreadable.
QIcon ColorSwatch(const QColor& color);
