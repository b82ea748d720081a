#pragma once

#include <QString>
#include <QtGlobal>

class QCustomPlot;

// Item tags on the measurement chart.
constexpr int kMarkerLineTag = 14;
constexpr int kMarkerCaptionTag = 15;
constexpr int kCursorTag = 16;
constexpr int kSecondCursorTag = 17;

// Draws one marker: a maroon line behind the curves and, with a caption, its name in a box
// 5 pixels below the top of the plot, centred on the line (it follows the line on every
// zoom and scroll). Returns the caption's index among the chart's items, or -1.
int DrawMarker(QCustomPlot* chart, quint32 timeMs, const QString& text, bool withCaption);
// Removes every marker line and caption.
void RemoveMarkerDrawings(QCustomPlot* chart);
