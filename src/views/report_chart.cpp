#include "views/report_chart.h"

#include <qcustomplot.h>

QImage ReportChartPicture(QCustomPlot* chart, const QList<QCPGraph*>& bandSeries, QSize size,
                          double scale) {
    const QBrush plotBackground = chart->axisRect()->background();
    const QBrush background = chart->background();
    QList<QPen> bandPens;
    for (QCPGraph* g : bandSeries) {
        bandPens << g->pen();
        QPen black = g->pen();
        black.setColor(Qt::black);
        g->setPen(black);
    }
    chart->axisRect()->setBackground(Qt::white);
    chart->setBackground(Qt::white);
    // Antialiased on paper, whatever the screen uses for speed.
    const QCP::AntialiasedElements antialiased = chart->antialiasedElements();
    const QCP::AntialiasedElements notAntialiased = chart->notAntialiasedElements();
    chart->setAntialiasedElements(QCP::aeAll);
    const QImage picture = chart->toPixmap(size.width(), size.height(), scale).toImage();
    chart->setAntialiasedElements(antialiased);
    chart->setNotAntialiasedElements(notAntialiased);
    chart->axisRect()->setBackground(plotBackground);
    chart->setBackground(background);
    for (int i = 0; i < bandSeries.size(); ++i)
        bandSeries[i]->setPen(bandPens[i]);
    chart->replot(QCustomPlot::rpQueuedReplot);
    return picture;
}
