/*
 * Sizes the render canvas in metres and converts canvas metres to pixels in the goal-line frame.
 */
#include "activities/core/goal_line_field_renderer.h"

namespace velmora {

QSizeF GoalLineFieldRenderer::getTotalFieldDimensions() const
{
    const FieldConfiguration& c = fieldConfiguration();
    // With 10 m zones and a 100 m length the total is 130; half mode gives 65 + 5 = 70, that is 5
    // + 10 + 50 + 5.
    const double total = 2 * goalZoneDepth() + c.length() + 10;
    return { isHalfFieldMode() ? total / 2 + 5 : total, c.width() + 10 };
}

QPointF GoalLineFieldRenderer::getPlayableAreaPixelOffset() const
{
    return { (goalZoneDepth() + 5) * pixelsPerMeter, 100.0 };
}

// With 10 m zones, canvas point (15, 5) lands on (0, 0).
QPointF GoalLineFieldRenderer::toScreen(double x, double y) const
{
    return { x * pixelsPerMeter - (goalZoneDepth() + 5) * pixelsPerMeter,
        y * pixelsPerMeter - 100 };
}

} // namespace velmora
