#include "views/report_chart.h"

#include <qcustomplot.h>

namespace {
// QCustomPlot has a setter for its background brush but no getter (its background() is the
// pixmap, which would come back as an empty texture brush and leave the widget unpainted:
// whatever lay behind it would then show through). The brush is read where it is kept.
struct PlotBackground : QCustomPlot {
    static QBrush of(const QCustomPlot* chart) {
        return chart->*(&PlotBackground::mBackgroundBrush);
    }
};
} // namespace

QImage ReportChartPicture(QCustomPlot* chart, const QList<QCPGraph*>& bandSeries, QSize size,
                          double scale) {
    const QBrush plotBackground = chart->axisRect()->backgroundBrush();
    const QBrush background = PlotBackground::of(chart);
    QList<QPen> bandPens;
    for (QCPGraph* g : bandSeries) {
        bandPens << g->pen();
        QPen black = g->pen();
        black.setColor(Qt::black);
        g->setPen(black);
    }
    chart->axisRect()->setBackground(QBrush(Qt::white));
    chart->setBackground(QBrush(Qt::white));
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
