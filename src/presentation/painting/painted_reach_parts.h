#pragma once

#include "presentation/painting/painted_reach.h"

namespace velmora::PaintedReach {

// Players, balls and the equipment drawn about one point (markers, cones, bags, cross marks).
std::optional<QRectF> ofBody(
    const PaintReachContext& context, const StrategyObject& object, const ObjectState& state);

// What is drawn from its own points or text: drawings, texts, zones, polygons, linings and
// measures.
std::optional<QRectF> ofShape(
    const PaintReachContext& context, const StrategyObject& object, const ObjectState& state);

} // namespace velmora::PaintedReach
