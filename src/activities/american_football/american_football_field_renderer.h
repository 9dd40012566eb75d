#pragma once

#include "activities/core/goal_line_field_renderer.h"

class QFont;

namespace velmora {

// The gridiron top-down: striped grass between the goal lines, darker end zones, a border band,
// sidelines, end and goal lines, yard lines, hash marks, numerals with arrows, two-point lines,
// pylons and goal posts. The render canvas reaches 5 m beyond each end line and sideline; in
// half-field mode the left half is drawn, up to midfield. The frame origin is the top end of the
// left goal line.
class AmericanFootballFieldRenderer : public GoalLineFieldRenderer {
public:
    static constexpr double yard = 0.9144; // metres

    using GoalLineFieldRenderer::GoalLineFieldRenderer;

    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

private:
    // "endZoneDepth", 10 yards.
    double goalZoneDepth() const override;
    void drawNumeral(QPainter& canvas, const QString& text, const QFont& font, const QColor& color,
        int arrowDirection, QPointF center, double arrowSize, double rotation) const;
    void drawGoalPost(QPainter& canvas, double x, double centerY, double postWidth) const;
};

} // namespace velmora
