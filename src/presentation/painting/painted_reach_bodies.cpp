#include "presentation/painting/painted_reach_parts.h"

namespace velmora::PaintedReach {

std::optional<QRectF> ofBody(const PaintReachContext&, const StrategyObject&, const ObjectState&)
{
    return std::nullopt;
}

} // namespace velmora::PaintedReach
