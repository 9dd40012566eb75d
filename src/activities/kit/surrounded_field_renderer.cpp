#include "activities/kit/surrounded_field_renderer.h"

namespace velmora {

namespace {

constexpr double grassSurround = 100.0; // 5 m of grass around the lines, in pixels

} // namespace

QSizeF SurroundedFieldRenderer::getTotalFieldDimensions() const
{
    return { fieldConfiguration().length() + 10.0, fieldConfiguration().width() + 10.0 };
}

QPointF SurroundedFieldRenderer::getPlayableAreaPixelOffset() const
{
    return { grassSurround, grassSurround };
}

} // namespace velmora
