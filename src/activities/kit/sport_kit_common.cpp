/*
 * Builds the tool menu and object-type list that several sports share, and holds two small
 * painting helpers. Both lists are made anew on each call, in a fixed order.
 */
#include "activities/kit/sport_kit_common.h"

#include "activities/core/icon_glyph_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

std::vector<ActivityTool> markerSportTools(
    ActivityTool first, std::optional<ActivityTool> ball, std::optional<ActivityTool> extraMarker)
{
    // Optional tools have set places: the ball before the three markers, the extra marker right
    // after them. With neither the menu has 10 tools, with both 12.
    std::vector<ActivityTool> tools { std::move(first) };
    if (ball)
        tools.push_back(std::move(*ball));
    for (ActivityTool tool :
        { CommonTools::cone(), CommonTools::triangleCone(), CommonTools::crossMark() })
        tools.push_back(std::move(tool));
    if (extraMarker)
        tools.push_back(std::move(*extraMarker));
    for (ActivityTool tool :
        { CommonTools::annotation(), CommonTools::areaHighlight(), CommonTools::polygon(),
            CommonTools::lining(), CommonTools::measure(), CommonTools::measureRadius() })
        tools.push_back(std::move(tool));
    return tools;
}

std::vector<StrategyObjectType> teamSportObjectTypes()
{
    using T = StrategyObjectType;
    return { T::player, T::ball, T::cone, T::triangleCone, T::crossMark, T::drawing, T::annotation,
        T::marker, T::areaHighlight, T::polygonAnnotation, T::lining, T::measure };
}

QColor withOpacity(QColor color, double opacity)
{
    // The opacity replaces the colour's alpha and is not multiplied with it: 0.4 on a
    // half-transparent colour gives 0.4.
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

void paintCentredGlyph(QPainter& canvas, char32_t codePoint, double fontSize, const QColor& color)
{
    drawCentredIconGlyph(canvas, codePoint, fontSize, color);
}

} // namespace velmora
