#pragma once

#include "activities/core/field_renderer_base.h"

namespace velmora {

// The rugby union pitch top-down: striped grass, touchlines, dead-ball and try lines, halfway,
// 22 m, dashed 10 m and 5 m lines, the 5 m and 15 m marks and the goal posts. The render canvas
// reaches 5 m beyond each dead-ball line and touchline; in half-field mode only the left half is
// drawn, ending 5 m beyond the halfway line.
class RugbyFieldRenderer : public FieldRendererBase {
public:
    using FieldRendererBase::FieldRendererBase;

    QSizeF getTotalFieldDimensions() const override;
    // ((inGoalDepth + 5) x 20, 100): the frame origin is the top end of the left try line.
    QPointF getPlayableAreaPixelOffset() const override;
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

    // Canvas metres (from the render canvas's top-left corner) to the drawing frame.
    QPointF toScreen(double x, double y) const;
    // Dashes of 100 px every 200 px from `dashOffset` on, width 4, square caps, cut at `end`.
    void drawDashedLine(QPainter& canvas, QPointF start, QPointF end,
                        double dashOffset = 0.0) const;
    // A 5 m dash centred on (x, y) canvas metres, its right end held at the halfway line in
    // half-field mode.
    void drawShortMark(QPainter& canvas, double x, double y) const;

private:
    void drawStripedBackground(QPainter& canvas) const;
    void drawGoalPost(QPainter& canvas, QPointF center) const;
    double inGoalDepth() const;
};

} // namespace velmora
