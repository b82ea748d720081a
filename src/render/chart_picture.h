#pragma once

#include <QImage>
#include <QSize>

class TMessungInfo;

// The whole measurement as a chart for reports made without a window, drawn with QPainter
// alone (no widgets): title, axes over all rows, grid and every channel in its default
// colour, at `scale` times `size` so it stays sharp on paper.
QImage MeasurementChartPicture(const TMessungInfo& m, QSize size, double scale);

// The picture size the templates are made for and the resolution it is drawn at.
constexpr QSize kReportChartSize(900, 480);
constexpr double kReportChartScale = 2.5;
