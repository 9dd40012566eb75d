/*
 * Draws the mark on a 64-unit grid and scales the painter to the requested size, so a 32 pixel
 * icon gets a ring stroke of 2.5 pixels instead of 5.
 */
#include "presentation/widgets/common/error_icon.h"

#include <QPainter>

namespace velmora {

QPixmap errorOutlineIcon(int size)
{
    QPixmap mark(size, size);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);
    const QColor red(0xFFF44336);
    painter.setPen(QPen(red, 5));
    painter.drawEllipse(QRectF(5, 5, 54, 54));
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawRoundedRect(QRectF(29, 16, 6, 22), 2, 2);
    painter.drawEllipse(QRectF(28.5, 42, 7, 7));
    return mark;
}

} // namespace velmora
