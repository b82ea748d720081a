/*
 * Draws the swatch at 12, 16 and 24 pixels into one icon, each with a one-pixel transparent
 * margin, so views can pick the nearest size.
 */
#include "platform/gui/color_swatch.h"

#include <QPainter>
#include <QPixmap>

QIcon ColorSwatch(const QColor& color) {
    QIcon icon;
    for (const int side : {12, 16, 24}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(color);
        p.drawRect(QRect(1, 1, side - 3, side - 3));
        icon.addPixmap(pixmap);
    }
    return icon;
}
