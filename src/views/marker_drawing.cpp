/*
 * Puts marker lines and their captions onto a QCustomPlot chart and takes them off again.
 * DrawMarker first makes sure two named layers exist on either side of the chart's "main" layer.
 * It then adds a vertical line on the lower layer and, when asked, a caption on the upper layer
 * that is anchored to the line's top point. Every item it adds carries a "tag" property, and
 * RemoveMarkerDrawings deletes items by that tag alone. A caption draws from a pixmap it keeps
 * until its text or the device pixel ratio changes.
 */
#include "views/marker_drawing.h"

#include <qcustomplot.h>

#include <cmath>

namespace {
const QColor kMaroon(0x80, 0x00, 0x00);

// A caption that keeps its rendered box: a chart with hundreds of markers would otherwise
// lay out every caption's text again on each replot. Vector output (PDF, printing) still
// draws the text.
class MarkerCaption : public QCPItemText {
public:
    using QCPItemText::QCPItemText;

protected:
    void draw(QCPPainter* painter) override {
        // Printing and PDF take the normal text path, so they get real glyphs rather than a
        // bitmap.
        if (painter->modes().testFlag(QCPPainter::pmVectorized)) {
            QCPItemText::draw(painter);
            return;
        }
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The cache is rebuilt when it is empty, when the text has changed, or when the window has
        // moved to a screen with another ratio; a move from ratio 1 to 2 renders it again at twice
        // the pixel size.
        if (cache_.isNull() || cachedText_ != text() || cache_.devicePixelRatioF() != ratio)
            Render(ratio);
        // The pixmap is in device pixels, so dividing by the ratio gives logical pixels: a 120x40
        // pixmap at ratio 2 covers 60x20.
        const QSizeF size = QSizeF(cache_.size()) / ratio;
        const QPointF anchor = position->pixelPosition();
        // The box's top edge sits on the anchor and the box is centred across it, the same
        // placement DrawMarker asks for with AlignTop | AlignHCenter.
        const QRectF box(anchor.x() - size.width() / 2, anchor.y(), size.width(), size.height());
        // A caption lying wholly outside the clip rectangle is not painted.
        if (!box.intersects(clipRect())) return;
        painter->drawPixmap(box.topLeft(), cache_);
    }

private:
    void Render(qreal ratio) {
        const QFontMetricsF metrics(font());
        const QMarginsF pad = padding();
        const QSizeF textSize = metrics.size(0, text());
        // One extra pixel in each direction leaves room for the outline's right and bottom edges,
        // and ceil rounds the box up to whole pixels.
        const QSizeF size(std::ceil(textSize.width() + pad.left() + pad.right() + 1),
                          std::ceil(textSize.height() + pad.top() + pad.bottom() + 1));
        cache_ = QPixmap((size * ratio).toSize());
        cache_.setDevicePixelRatio(ratio);
        // The transparent fill keeps whatever lies outside the drawn box showing the chart.
        cache_.fill(Qt::transparent);
        QPainter p(&cache_);
        p.setPen(pen());
        p.setBrush(brush());
        // The rectangle is shrunk by one pixel so its one-pixel outline stays inside the pixmap.
        p.drawRect(QRectF(QPointF(0, 0), size).adjusted(0, 0, -1, -1));
        p.setFont(font());
        p.setPen(color());
        p.drawText(QRectF(pad.left(), pad.top(), textSize.width(), textSize.height()),
                   Qt::AlignLeft | Qt::AlignTop, text());
        // The text is remembered so that draw can detect a later setText.
        cachedText_ = text();
    }

    QPixmap cache_;
    QString cachedText_;
};

// Returns the layer if it already exists, otherwise creates it beside `neighbour`; repeated
// markers therefore reuse the two layers.
QCPLayer* layerOf(QCustomPlot* chart, const QString& name, const QString& neighbour,
                  QCustomPlot::LayerInsertMode where) {
    if (QCPLayer* l = chart->layer(name)) return l;
    chart->addLayer(name, chart->layer(neighbour), where);
    return chart->layer(name);
}
} // namespace

int DrawMarker(QCustomPlot* chart, quint32 timeMs, const QString& text, bool withCaption) {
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
    // X is in plot coordinates (seconds), and Y is a ratio of the axis rect, so the line spans 0
    // to 1, the full height, whatever the value range is; timeMs 2500 gives x = 2.5.
    line->point1->setTypeX(QCPItemPosition::ptPlotCoords);
    line->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
    line->point2->setTypeX(QCPItemPosition::ptPlotCoords);
    line->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
    line->point1->setCoords(timeMs / 1000.0, 0);
    line->point2->setCoords(timeMs / 1000.0, 1);
    if (!withCaption) return -1;
    auto* caption = new MarkerCaption(chart);
    caption->setProperty("tag", kMarkerCaptionTag);
    caption->setLayer(front);
    caption->setSelectable(false);
    caption->setText(text);
    caption->setColor(Qt::black);
    caption->setBrush(QColor(0xff, 0xff, 0xe1));
    caption->setPen(QPen(kMaroon));
    caption->setPadding(QMargins(3, 1, 3, 1));
    caption->setPositionAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // Once anchored to the line's top point, coords (0, 5) become a pixel offset from that point,
    // which keeps the caption on the line through zooming.
    caption->position->setParentAnchor(line->point1);
    caption->position->setCoords(0, 5);
    // The caption is the last item added, so its index is itemCount - 1.
    return chart->itemCount() - 1;
}

void RemoveMarkerDrawings(QCustomPlot* chart) {
    // The loop walks backwards so that removing item i does not shift the indices still to be
    // visited.
    for (int i = chart->itemCount() - 1; i >= 0; --i) {
        // Items without a tag give 0 here, which matches neither marker tag.
        const int tag = chart->item(i)->property("tag").toInt();
        if (tag == kMarkerLineTag || tag == kMarkerCaptionTag) chart->removeItem(i);
    }
}
