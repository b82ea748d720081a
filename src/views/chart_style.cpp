/*
 * Applies the shared chart look and defines the plot background colour.
 */
#include "views/chart_style.h"

#include <qcustomplot.h>

const QColor kPlotBackground(0xc0, 0xc0, 0xc0);

void StyleTemperatureChart(QCustomPlot* chart) {
    chart->setNotAntialiasedElements(QCP::aeAll);
    chart->setPlottingHint(QCP::phFastPolylines, true);
    chart->axisRect()->setBackground(kPlotBackground);
    chart->legend->setVisible(false);
    chart->plotLayout()->insertRow(0);
    // The title row holds a single space until UpdateTitle sets a title.
    chart->plotLayout()->addElement(0, 0, new QCPTextElement(chart, QStringLiteral(" ")));
}
