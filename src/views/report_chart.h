#pragma once

#include <QImage>
#include <QList>
#include <QSize>

class QCPGraph;
class QCustomPlot;
class TMessungInfo;

// The chart as a report shows it: white background, the reference band's edges black, drawn
// at `scale` times `size` so it stays sharp on paper. The window keeps its look.
QImage ReportChartPicture(QCustomPlot* chart, const QList<QCPGraph*>& bandSeries, QSize size,
                          double scale);

// The whole measurement in a chart of its own, for reports made without a window.
QImage MeasurementChartPicture(const TMessungInfo& m, QSize size, double scale);

// The picture size the templates are made for and the resolution it is drawn at.
constexpr QSize kReportChartSize(900, 480);
constexpr double kReportChartScale = 2.5;
