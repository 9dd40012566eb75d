/*
 * Sends an object to the body or the shape bound by the same usesGeometry test the renderer
 * offers, passing an unknown bound on as none.
 */
#include "presentation/painting/painted_reach.h"

#include "presentation/painting/painted_reach_parts.h"

namespace velmora::PaintedReach {

std::optional<QRectF> ofObject(
    const PaintReachContext& context, const StrategyObject& object, const ObjectState& state)
{
    return StrategyRenderer::usesGeometry(object.type()) ? ofBody(context, object, state)
                                                         : ofShape(context, object, state);
}

} // namespace velmora::PaintedReach
