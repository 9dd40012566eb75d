#pragma once

#include "activities/core/activity_tool.h"
#include "activities/core/icon_glyph.h"

#include "data/models/strategy_object.h"

#include <QColor>

#include <optional>
#include <vector>

class QPainter;

namespace velmora {

// Pieces both sport families (the soccer, net-court and staged sports; the court and arena
// sports) build their definitions and ball icons from.

// The tool menu: `first` (the player tool or its stand-in), the ball tool when given, cone,
// triangle cone, cross mark, `extraMarker` when given, then text, area highlight, polygon,
// lining, measure and radius. Built anew on every call so that labels follow the language.
std::vector<ActivityTool> markerSportTools(ActivityTool first, std::optional<ActivityTool> ball,
    std::optional<ActivityTool> extraMarker = std::nullopt);

// player, ball, cone, triangleCone, crossMark, drawing, annotation, marker, areaHighlight,
// polygonAnnotation, lining, measure.
std::vector<StrategyObjectType> teamSportObjectTypes();

// The colour with its alpha replaced by `opacity` (0 to 1).
QColor withOpacity(QColor color, double opacity);

// Paints one glyph of the material icon font centred on the origin, laid out left to right, at a
// pixel size of `fontSize` (rounded, at least 1), in `color`.
void paintCentredGlyph(QPainter& canvas, char32_t codePoint, double fontSize, const QColor& color);
inline void paintCentredGlyph(
    QPainter& canvas, const IconGlyph& glyph, double fontSize, const QColor& color)
{
    paintCentredGlyph(canvas, glyph.codePoint, fontSize, color);
}

} // namespace velmora
