/*
 * Paints the logo at any pixel size: every coordinate, radius and pen width is a fraction of size,
 * so the picture keeps its shape when scaled.
 */
#include "ui/Logo.h"

#include <QColor>
#include <QPainter>
#include <QPen>

QPixmap programLogo(int size) {
    // Two interlaced rings: a pair on the loom.
    QPixmap pixmap(size, size);
    // A transparent fill leaves the corners outside the rounded square see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setBrush(QColor(235, 245, 235));
    p.setPen(QPen(QColor(40, 110, 60), s / 32));
    p.drawRoundedRect(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94), s * 0.15, s * 0.15);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 70, 70), s / 12));
    p.drawEllipse(QRectF(s * 0.16, s * 0.28, s * 0.42, s * 0.42));
    p.setPen(QPen(QColor(50, 90, 190), s / 12));
    // Both rings are 0.42 wide. The first spans 0.16 to 0.58 and the second 0.42 to 0.84, so they
    // overlap by 0.16 and sit centred with 0.16 margins.
    p.drawEllipse(QRectF(s * 0.42, s * 0.28, s * 0.42, s * 0.42));
    return pixmap;
}
