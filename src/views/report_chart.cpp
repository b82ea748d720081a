#include "views/report_chart.h"

#include "model/messung_info.h"
#include "platform/colors.h"
#include "views/chart_style.h"
#include "views/row_curve.h"

#include <qcustomplot.h>

#include <QCoreApplication>

namespace {
struct ReportChartTexts {
    Q_DECLARE_TR_FUNCTIONS(ReportChart)
};
} // namespace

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

QImage MeasurementChartPicture(const TMessungInfo& m, QSize size, double scale) {
    QCustomPlot chart;
    chart.resize(size);
    StyleTemperatureChart(&chart);
    chart.xAxis->setLabel(ReportChartTexts::tr("Zeit [s]"));
    chart.yAxis->setLabel(ReportChartTexts::tr("Temperatur [°C]"));
    if (auto* title = qobject_cast<QCPTextElement*>(chart.plotLayout()->element(0, 0)))
        title->setText(m.Title.isEmpty() ? QStringLiteral(" ") : m.Title);
    const int rows = m.RowCount();
    for (int i = 0; i < m.ChannelCount(); ++i) {
        auto* g = new TRowCurve(chart.xAxis, chart.yAxis, &m, i);
        g->setName(m.GetChannel(i)->Name);
        g->setPen(QPen(ChannelColor(i), 2));
    }
    chart.rescaleAxes();
    if (rows == 0) {
        chart.xAxis->setRange(0, 10);
        chart.yAxis->setRange(0, 10);
    }
    return ReportChartPicture(&chart, {}, size, scale);
}
