#include "activities/soccer/soccer_field_renderer.h"

#include "activities/kit/marking_units.h"

#include <QPainterPath>
#include <QPen>

#include <numbers>

namespace velmora {

void SoccerFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF /*size*/) const
{
    PainterStateGuard guard(canvas);
    const FieldConfiguration& config = fieldConfiguration();
    const double goalWidth = numberProperty("goalWidth", 7.32);
    const double penaltyAreaDepth = numberProperty("penaltyAreaDepth", 16.5);
    const double penaltyAreaWidth = numberProperty("penaltyAreaWidth", 40.3);
    const double goalAreaDepth = numberProperty("goalAreaDepth", 5.5);
    const double goalAreaWidth = numberProperty("goalAreaWidth", 18.3);
    const double centerCircleRadius = numberProperty("centerCircleRadius", 9.15);
    const double penaltyArcRadius = numberProperty("penaltyArcRadius", 9.15);
    const double cornerArcRadius = numberProperty("cornerArcRadius", 1.0);
    const double penaltyMarkDistance = numberProperty("penaltyMarkDistance", 11.0);
    const double goalDepth = numberProperty("goalDepth", 2.0);

    const double L = config.length();
    const double W = config.width();

    const QPainterPath clip = drawCanvasBackground(canvas);
    drawMowingStripesOverBase(canvas, QRectF(0, 0, L * pixelsPerMeter, W * pixelsPerMeter),
        fieldColor(), clip, Qt::Horizontal, 100.0, /*symmetric=*/true);

    // Boundary, halfway line and centre spot are part of every pitch.
    drawLine(canvas, atMetres(0, 0), atMetres(L, 0), 3);
    drawLine(canvas, atMetres(0, W), atMetres(L, W), 3);
    drawLine(canvas, atMetres(0, 0), atMetres(0, W), 3);
    drawLine(canvas, atMetres(L, 0), atMetres(L, W), 3);
    drawLine(canvas, atMetres(L / 2, 0), atMetres(L / 2, W), 2);
    drawCircle(canvas, atMetres(L / 2, W / 2), 3, 0, true);

    if (boolProperty("showCenterCircle", true))
        strokeCircle(canvas, atMetres(L / 2, W / 2), centerCircleRadius * pixelsPerMeter,
            QPen(markingColor(), 2, Qt::SolidLine, Qt::FlatCap));

    auto endBoxes = [&](double depth, double boxWidth) {
        const double top = (W - boxWidth) / 2;
        const double bottom = top + boxWidth;
        drawLine(canvas, atMetres(depth, top), atMetres(depth, bottom), 2);
        drawLine(canvas, atMetres(0, top), atMetres(depth, top), 2);
        drawLine(canvas, atMetres(0, bottom), atMetres(depth, bottom), 2);
        drawLine(canvas, atMetres(L - depth, top), atMetres(L - depth, bottom), 2);
        drawLine(canvas, atMetres(L - depth, top), atMetres(L, top), 2);
        drawLine(canvas, atMetres(L - depth, bottom), atMetres(L, bottom), 2);
    };
    if (boolProperty("showPenaltyAreas", true))
        endBoxes(penaltyAreaDepth, penaltyAreaWidth);
    if (boolProperty("showGoalAreas", true))
        endBoxes(goalAreaDepth, goalAreaWidth);

    auto square = [&](QPointF centre, double radius) {
        return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    };
    if (boolProperty("showPenaltyMarks", true)) {
        const QPointF left = atMetres(penaltyMarkDistance, W / 2);
        const QPointF right = atMetres(L - penaltyMarkDistance, W / 2);
        drawCircle(canvas, left, 2.4, 0, true);
        drawCircle(canvas, right, 2.4, 0, true);
        // The arcs only make sense around a drawn mark.
        if (boolProperty("showPenaltyArcs", true)) {
            drawArc(canvas, square(left, penaltyArcRadius * pixelsPerMeter), -0.93, 1.86);
            drawArc(canvas, square(right, penaltyArcRadius * pixelsPerMeter), 2.21, 1.86);
        }
    }

    if (boolProperty("showCornerArcs", true)) {
        constexpr double pi = std::numbers::pi;
        const double r = cornerArcRadius * pixelsPerMeter;
        drawArc(canvas, square(atMetres(0, 0), r), 0, pi / 2);
        drawArc(canvas, square(atMetres(L, 0), r), pi / 2, pi / 2);
        drawArc(canvas, square(atMetres(0, W), r), 3 * pi / 2, pi / 2);
        drawArc(canvas, square(atMetres(L, W), r), pi, pi / 2);
    }

    if (boolProperty("showGoals", true)) {
        const double top = (W - goalWidth) / 2;
        const double bottom = top + goalWidth;
        const double g = goalDepth;
        drawLine(canvas, atMetres(0, top), atMetres(-g, top), 3);
        drawLine(canvas, atMetres(0, bottom), atMetres(-g, bottom), 3);
        drawLine(canvas, atMetres(-g, top), atMetres(-g, bottom), 2);
        drawLine(canvas, atMetres(L, top), atMetres(L + g, top), 3);
        drawLine(canvas, atMetres(L, bottom), atMetres(L + g, bottom), 3);
        drawLine(canvas, atMetres(L + g, top), atMetres(L + g, bottom), 2);
    }
}

} // namespace velmora
