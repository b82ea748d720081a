#pragma once

// The report picture's size and scale, shared with the chart drawn without a window.
#include "render/chart_picture.h"

#include <QImage>
#include <QList>
#include <QSize>

class QCPGraph;
class QCustomPlot;

// The chart as a report shows it: white background, the reference band's edges black, drawn
// at `scale` times `size` so it stays sharp on paper. The window keeps its look.
QImage ReportChartPicture(QCustomPlot* chart, const QList<QCPGraph*>& bandSeries, QSize size,
                          double scale);
