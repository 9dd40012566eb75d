#pragma once

#include "activities/kit/sport_kit_common.h"

#include <optional>
#include <vector>

namespace velmora {

// Pieces the court and arena sports share (handball, basketball, baseball, car football and the
// free activity); withOpacity and paintCentredGlyph come with the shared kit.

// The tool menu: `first` (the player tool or its stand-in), the ball tool, the three marker
// tools, `extraMarker` when given, then text, area, polygon, lining, measure and radius.
inline std::vector<ActivityTool> courtSportTools(
    ActivityTool first, ActivityTool ball, std::optional<ActivityTool> extraMarker = std::nullopt)
{
    return markerSportTools(std::move(first), std::move(ball), std::move(extraMarker));
}

// player, ball, cone, triangleCone, crossMark, drawing, annotation, marker, areaHighlight,
// polygonAnnotation, lining, measure.
inline std::vector<StrategyObjectType> teamCourtObjectTypes()
{
    return teamSportObjectTypes();
}

} // namespace velmora
