#pragma once

#include <QColor>

class QCustomPlot;

// The plot area's colour: light enough for the dark channel colours, dark enough for the
// white ones and the white tolerance band.
extern const QColor kPlotBackground;

// The look the temperature charts share: curves without antialiasing drawn as fast polylines
// (2 px curves joined segment by segment take ten times as long), the grey plot area, no
// legend, and a title row above the plot.
void StyleTemperatureChart(QCustomPlot* chart);
