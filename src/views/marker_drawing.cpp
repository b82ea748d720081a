#include "views/marker_drawing.h"

#include <qcustomplot.h>

namespace {
const QColor kMaroon(0x80, 0x00, 0x00);

QCPLayer* layerOf(QCustomPlot* chart, const QString& name, const QString& neighbour,
                  QCustomPlot::LayerInsertMode where) {
    if (QCPLayer* l = chart->layer(name)) return l;
    chart->addLayer(name, chart->layer(neighbour), where);
    return chart->layer(name);
}
} // namespace

int DrawMarker(QCustomPlot* chart, qint32 timeMs, const QString& text, bool withCaption) {
    // Lines behind the curves, captions in front of them.
    QCPLayer* behind =
        layerOf(chart, QStringLiteral("markers"), QStringLiteral("main"), QCustomPlot::limBelow);
    QCPLayer* front = layerOf(chart, QStringLiteral("markerCaptions"), QStringLiteral("main"),
                              QCustomPlot::limAbove);
    auto* line = new QCPItemStraightLine(chart);
    line->setProperty("tag", kMarkerLineTag);
    line->setLayer(behind);
    line->setSelectable(false);
    line->setPen(QPen(kMaroon, 1));
    line->point1->setTypeX(QCPItemPosition::ptPlotCoords);
    line->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
    line->point2->setTypeX(QCPItemPosition::ptPlotCoords);
    line->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
    line->point1->setCoords(timeMs / 1000.0, 0);
    line->point2->setCoords(timeMs / 1000.0, 1);
    if (!withCaption) return -1;
    auto* caption = new QCPItemText(chart);
    caption->setProperty("tag", kMarkerCaptionTag);
    caption->setLayer(front);
    caption->setSelectable(false);
    caption->setText(text);
    caption->setColor(Qt::black);
    caption->setBrush(QColor(0xff, 0xff, 0xe1));
    caption->setPen(QPen(kMaroon));
    caption->setPadding(QMargins(3, 1, 3, 1));
    caption->setPositionAlignment(Qt::AlignTop | Qt::AlignHCenter);
    caption->position->setParentAnchor(line->point1);
    caption->position->setCoords(0, 5);
    return chart->itemCount() - 1;
}

void RemoveMarkerDrawings(QCustomPlot* chart) {
    for (int i = chart->itemCount() - 1; i >= 0; --i) {
        const int tag = chart->item(i)->property("tag").toInt();
        if (tag == kMarkerLineTag || tag == kMarkerCaptionTag) chart->removeItem(i);
    }
}
