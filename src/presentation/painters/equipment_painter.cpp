/*
 * Paints equipment shapes centred on the geometry's anchor, in canvas pixels. A body radius taken
 * from the geometry is used as it stands, while `scale` sets the outline widths and the size of
 * plain dots. Cones go through SpriteCache; the other shapes are drawn anew on each call. The
 * helpers leave their pen and brush set on the painter, so the public painters wrap their work in
 * save and restore.
 */
#include "presentation/painters/equipment_painter.h"

#include "activities/core/argb_color.h"
#include "presentation/painting/sprite_cache.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace velmora::EquipmentPainter {

namespace {

const QColor outline = QColor::fromRgba(0xFF000000);

void fillCircle(QPainter& canvas, QPointF c, double r, const QColor& color)
{
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    canvas.drawEllipse(c, r, r);
}

void strokeCircle(QPainter& canvas, QPointF c, double r, const QColor& color, double width)
{
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(color, width));
    canvas.drawEllipse(c, r, r);
}

// An upright equilateral triangle whose corners lie r from the origin: r = 12 gives (0, -12) and
// (±10.392, 6). With its centre at the origin, a smaller one nests evenly inside.
QPainterPath triangle(double r)
{
    QPainterPath path;
    path.moveTo(0, -r);
    path.lineTo(-0.866 * r, 0.5 * r);
    path.lineTo(0.866 * r, 0.5 * r);
    path.closeSubpath();
    return path;
}

} // namespace

void renderMarker(QPainter& canvas, int64_t color, const ObjectGeometry& geometry,
    const QString& markerType, double scale)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    const QPointF c = geometry.anchor;
    if (markerType == QLatin1String("cone")) {
        const double r = geometry.visualRadius.value_or(8.0);
        // Three rings that only move: copied once drawn, as a player's body is.
        const double reach = std::abs(r) + 0.25 * std::abs(scale) + 2;
        // The reach holds the outer outline, half of whose 0.5 x scale width lies beyond r, plus 2
        // pixels to spare. The key lists all the values the drawing reads; one left out would
        // bring back a cone of another look.
        SpriteCache::instance().draw(canvas, c, QRectF(-reach, -reach, 2 * reach, 2 * reach),
            SpriteCache::lookOf("cone", { r, static_cast<double>(color), scale }),
            [r, color, scale](QPainter& target) {
                target.setBrush(Qt::NoBrush);
                // A pen 0.625 r wide on a circle of 0.6875 r covers 0.375 r to r, just the band
                // between the two outlines. For r = 8 that is 3 to 8.
                target.setPen(QPen(argbColor(color), 0.625 * r));
                target.drawEllipse(QPointF(), 0.6875 * r, 0.6875 * r);
                strokeCircle(target, QPointF(), r, outline, 0.5 * scale);
                strokeCircle(target, QPointF(), 0.375 * r, outline, 0.5 * scale);
            });
    } else {
        // A dot's size comes from its type and the scale alone: at scale 1.5 a circle has radius
        // 15, other types 12.
        const double r = (markerType == QLatin1String("circle") ? 10.0 : 8.0) * scale;
        fillCircle(canvas, c, r, argbColor(color));
    }
    canvas.restore();
}

void renderCone(QPainter& canvas, int64_t color, const ObjectGeometry& geometry, double scale)
{
    renderMarker(canvas, color, geometry, QStringLiteral("cone"), scale);
}

void renderTriangleCone(QPainter& canvas, int64_t color, const ObjectGeometry& geometry,
    double scale, double viewRotation)
{
    const double r = geometry.visualRadius.value_or(12.0);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(geometry.anchor);
    // The view angle is in radians and QPainter turns in degrees. Turning back after the translate
    // pivots on the anchor and keeps the apex up on screen.
    canvas.rotate(-viewRotation * 180 / std::numbers::pi);
    const QPainterPath outer = triangle(r);
    const QPainterPath inner = triangle(0.3 * r);
    // Subtracting the inner triangle leaves a real hole, through which the canvas shows.
    canvas.fillPath(outer.subtracted(inner), argbColor(color));
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(outline, 0.5 * scale, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    canvas.drawPath(outer);
    canvas.drawPath(inner);
    canvas.restore();
}

void renderCrossMark(QPainter& canvas, int64_t color, const ObjectGeometry& geometry, double scale,
    double viewRotation)
{
    const double r = geometry.visualRadius.value_or(12.0);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(geometry.anchor);
    canvas.rotate(-viewRotation * 180 / std::numbers::pi);
    QPainterPath plus;
    // The bars overlap in the middle, which the default odd-even rule would leave unfilled.
    plus.setFillRule(Qt::WindingFill);
    plus.addRect(QRectF(-0.15 * r, -r, 0.3 * r, 2 * r));
    plus.addRect(QRectF(-r, -0.15 * r, 2 * r, 0.3 * r));
    canvas.fillPath(plus, argbColor(color));
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(outline, 0.5 * scale, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    canvas.drawPath(plus);
    canvas.restore();
}

void renderTacklingBag(
    QPainter& canvas, int64_t color, const ObjectGeometry& geometry, double scale)
{
    const double r = geometry.visualRadius.value_or(15.0);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    fillCircle(canvas, geometry.anchor, r, argbColor(color));
    strokeCircle(canvas, geometry.anchor, r, outline, scale);
    canvas.restore();
}

} // namespace velmora::EquipmentPainter
