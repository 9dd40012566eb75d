#include "activities/core/goal_line_field_renderer.h"

namespace velmora {

namespace {

constexpr double ppm = FieldRendererBase::pixelsPerMeter;

} // namespace

QSizeF GoalLineFieldRenderer::getTotalFieldDimensions() const
{
    const FieldConfiguration& c = fieldConfiguration();
    const double total = 2 * goalZoneDepth() + c.length() + 10;
    return { isHalfFieldMode() ? total / 2 + 5 : total, c.width() + 10 };
}

QPointF GoalLineFieldRenderer::getPlayableAreaPixelOffset() const
{
    return { (goalZoneDepth() + 5) * ppm, 100.0 };
}

QPointF GoalLineFieldRenderer::toScreen(double x, double y) const
{
    return { x * ppm - (goalZoneDepth() + 5) * ppm, y * ppm - 100 };
}

} // namespace velmora
