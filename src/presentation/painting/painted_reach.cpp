#include "presentation/painting/painted_reach.h"

#include "presentation/painting/painted_reach_parts.h"

namespace velmora::PaintedReach {

std::optional<QRectF> ofObject(
    const PaintReachContext& context, const StrategyObject& object, const ObjectState& state)
{
    switch (object.type()) {
    case StrategyObjectType::player:
    case StrategyObjectType::ball:
    case StrategyObjectType::marker:
    case StrategyObjectType::cone:
    case StrategyObjectType::tacklingBag:
    case StrategyObjectType::triangleCone:
    case StrategyObjectType::crossMark:
        return ofBody(context, object, state);
    case StrategyObjectType::drawing:
    case StrategyObjectType::annotation:
    case StrategyObjectType::areaHighlight:
    case StrategyObjectType::polygonAnnotation:
    case StrategyObjectType::lining:
    case StrategyObjectType::measure:
        return ofShape(context, object, state);
    }
    return std::nullopt;
}

} // namespace velmora::PaintedReach
