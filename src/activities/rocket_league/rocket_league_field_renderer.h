#pragma once

#include "activities/core/field_renderer_base.h"

namespace velmora {

// The car-football arena top-down in a dark, game-like look: a honeycomb floor, an octagonal
// pitch with cut corners tinted in the two team colours, goals with goal boxes, penalty and goal
// areas, team boundary lines, a gold halfway line with a centre stripe and circle, and the boost
// pads. Every colour is fixed or comes from the sport settings; the configuration's field,
// marking and background colours are not used. In half-field mode only the left (blue) half.
class RocketLeagueFieldRenderer : public FieldRendererBase {
public:
    using FieldRendererBase::FieldRendererBase;

    // (L + 2 endMargin, W + 2 sideMargin); in half-field mode the length is the left margin, half
    // the pitch and one more end margin.
    QSizeF getTotalFieldDimensions() const override;
    // (endMargin, sideMargin) x 20.
    QPointF getPlayableAreaPixelOffset() const override;
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

    // Fills `area` with a honeycomb of flat-topped hexagons of circumradius `hexRadius` px laid out
    // over `rect` (the first centre at its top-left corner less one radius each way), each filled
    // with `fill` and outlined 3 px in `stroke`. The honeycomb is one repeating tile, drawn once
    // at the painter's scale and kept for reuse, so large meshes cost about one textured fill.
    static void drawHexagonalMesh(QPainter& canvas, const QPainterPath& area, const QRectF& rect,
        const QColor& fill = QColor::fromRgba(0xFF222222),
        const QColor& stroke = QColor::fromRgba(0xFF333333), double hexRadius = 30.0);
};

} // namespace velmora
