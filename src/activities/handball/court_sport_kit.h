#pragma once

#include "activities/core/activity_tool.h"

#include "data/models/strategy_object.h"

#include <QColor>

class QPainter;

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// Pieces the court and arena sports share (handball, basketball, baseball, car football and the
// free activity).

// The tool menu: `first` (the player tool or its stand-in), the ball tool, the three marker
// tools, `extraMarker` when given, then text, area, polygon, lining, measure and radius.
std::vector<ActivityTool> courtSportTools(ActivityTool first, ActivityTool ball,
                                          std::optional<ActivityTool> extraMarker = std::nullopt);

// player, ball, cone, triangleCone, crossMark, drawing, annotation, marker, areaHighlight,
// polygonAnnotation, lining, measure.
std::vector<StrategyObjectType> teamCourtObjectTypes();

// The colour with its alpha replaced by `opacity` (0 to 1).
QColor withOpacity(QColor color, double opacity);

// Paints one glyph of the material icon font centred on the origin, at a pixel size of
// `fontSize` (rounded), in `color`.
void paintCentredGlyph(QPainter& canvas, char32_t codePoint, double fontSize, const QColor& color);

} // namespace velmora
