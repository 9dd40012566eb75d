#pragma once

#include "activities/core/goal_line_field_renderer.h"

namespace velmora {

// The rugby union pitch top-down: striped grass, touchlines, dead-ball and try lines, halfway,
// 22 m, dashed 10 m and 5 m lines, the 5 m and 15 m marks and the goal posts. The render canvas
// reaches 5 m beyond each dead-ball line and touchline; in half-field mode only the left half is
// drawn, ending 5 m beyond the halfway line. The frame origin is the top end of the left try
// line.
class RugbyFieldRenderer : public GoalLineFieldRenderer {
public:
    using GoalLineFieldRenderer::GoalLineFieldRenderer;

    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

    // Dashes of 100 px every 200 px from `dashOffset` on, width 4, square caps, cut at `end`.
    void drawDashedLine(
        QPainter& canvas, QPointF start, QPointF end, double dashOffset = 0.0) const;
    // A 5 m dash centred on (x, y) canvas metres, its right end held at the halfway line in
    // half-field mode.
    void drawShortMark(QPainter& canvas, double x, double y) const;

private:
    void drawStripedBackground(QPainter& canvas) const;
    void drawGoalPost(QPainter& canvas, QPointF center) const;
    // "inGoalDepth", 10 m.
    double goalZoneDepth() const override;
};

} // namespace velmora
