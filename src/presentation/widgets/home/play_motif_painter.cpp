/*
 * Draws a faint sports-field decoration: two horizontal lines, a curved arrow and four player
 * marks. Positions scale with the given size, while pen widths, player radius and arrowhead length
 * stay fixed. The painter's state is saved and restored, so the caller's pen and brush survive.
 */
#include "presentation/widgets/home/play_motif_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Replaces the colour's own alpha instead of multiplying it.
QColor at(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

void paintPlayMotif(QPainter& painter, const QSizeF& size, const QColor& color)
{
    const double w = size.width();
    const double h = size.height();
    if (w <= 0 || h <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(at(color, 0.10), 1.5));
    for (const double y : { 0.14, 0.94 })
        painter.drawLine(QPointF(0, y * h), QPointF(w, y * h));

    const QPointF players[] = { { 0.73, 0.86 }, { 0.81, 0.66 }, { 0.88, 0.82 }, { 0.94, 0.62 } };
    const QPointF start(players[0].x() * w, players[0].y() * h);
    const QPointF end(players[3].x() * w, players[3].y() * h);
    // Halfway across and above the higher end, so the run bows upwards. At 400 by 200 it goes from
    // (292, 172) to (376, 124) with the control at (334, 80).
    const QPointF control((start.x() + end.x()) / 2, std::min(start.y(), end.y()) - 0.22 * h);
    QPen run(at(color, 0.40), 2);
    run.setCapStyle(Qt::RoundCap);
    painter.setPen(run);
    QPainterPath curve(start);
    curve.quadTo(control, end);
    painter.drawPath(curve);
    // A quadratic curve ends along the line from its control point, so the arrowhead strokes turn
    // back from that direction, 0.5 radians to either side.
    const double direction = std::atan2(end.y() - control.y(), end.x() - control.x());
    for (const double side : { 0.5, -0.5 }) {
        const double angle = direction + M_PI + side;
        painter.drawLine(end, end + QPointF(std::cos(angle) * 8, std::sin(angle) * 8));
    }

    const QColor playerColor = at(color, 0.36);
    for (int i = 0; i < 4; ++i) {
        const QPointF centre(players[i].x() * w, players[i].y() * h);
        if (i == 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(playerColor);
        } else {
            painter.setPen(QPen(playerColor, 1.5));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawEllipse(centre, 5, 5);
    }
    painter.restore();
}

} // namespace velmora
