#pragma once

#include "activities/core/field_renderer_base.h"
#include "activities/kit/sport_kit_common.h"

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

#include <numbers>

namespace velmora {

// Small helpers the marking painters of soccer, the net courts, the pool and the stages share.

// Pixels of the drawing frame per metre, and degrees (as QPainterPath takes them) per radian.
inline constexpr double px = FieldRendererBase::pixelsPerMeter;
inline constexpr double toDegrees = 180.0 / std::numbers::pi;

// A point given in metres of the drawing frame, in pixels.
inline QPointF atMetres(double x, double y)
{
    return { x * FieldRendererBase::pixelsPerMeter, y * FieldRendererBase::pixelsPerMeter };
}

// Lines every `spacing` metres strictly inside a length x width floor (none on its edges), as one
// path to stroke at once. `spacing` must be above 0.
inline QPainterPath gridPath(double spacing, double length, double width)
{
    QPainterPath grid;
    for (int i = 1; i * spacing < length; ++i) {
        grid.moveTo(atMetres(i * spacing, 0));
        grid.lineTo(atMetres(i * spacing, width));
    }
    for (int i = 1; i * spacing < width; ++i) {
        grid.moveTo(atMetres(0, i * spacing));
        grid.lineTo(atMetres(length, i * spacing));
    }
    return grid;
}

// A solid, non-cosmetic pen of some width: its stroke of a straight line is exactly a rectangle
// of its colour.
bool isPlainPen(const QPen& pen);

// `top` painted over the opaque `bottom` (source over, rounded as the raster engine rounds): the
// opaque colour a translucent layer shows over a known solid background.
QColor blendedOver(const QColor& bottom, const QColor& top);

// The grid of gridPath stroked with `pen`. Under a frame that only scales and moves, a solid
// flat-capped pen's lines are filled as rectangles instead: stroking tall lines costs the raster
// engine a pass per device row, many times more for translucent ones.
void paintGrid(QPainter& canvas, double spacing, double length, double width, const QPen& pen);

// A straight stroke with `pen`'s colour, width and cap; horizontal and vertical ones take the
// base's rectangle fast path.
void strokeStraight(QPainter& canvas, QPointF from, QPointF to, const QPen& pen);

// A circle's outline stroked with `pen`. On a premultiplied image under a frame that only moves
// and scales evenly, a solid pen's ring is blended into the pixels directly with the coverage the
// anti-aliased stroke gives: the raster engine pays heavily per row for small rings, and more for
// translucent ones.
void strokeCircle(QPainter& canvas, QPointF centre, double radius, const QPen& pen);

// 5 px dashes and 3 px gaps from `from`, the last dash cut at `to`; equal points draw nothing
// (the dance floor, the pool and the theatre stage).
void drawDashedLine(QPainter& canvas, QPointF from, QPointF to, const QPen& pen);

// A net post: a dark disc, a ring in the marking colour and a small highlight up-left (tennis,
// badminton).
void drawNetPost(QPainter& canvas, QPointF centre, double radius, const QColor& ring);

} // namespace velmora
