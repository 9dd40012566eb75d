#include "activities/tchoukball/tchoukball_field_renderer.h"

#include "activities/kit/marking_units.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

using std::numbers::pi;
// The regulation court in pixels: 27 x 16 m.
constexpr double tchoukballLength = 540.0;
constexpr double tchoukballWidth = 320.0;
constexpr double forbiddenZoneRadius = 60.0; // 3 m

} // namespace

TchoukballFieldRenderer::TchoukballFieldRenderer(
    FieldConfiguration configuration, TchoukballFieldConstants constants)
    : FieldRendererBase(std::move(configuration))
    , m_constants(std::move(constants))
{
}

QSizeF TchoukballFieldRenderer::getTotalFieldDimensions() const
{
    return { 31.0, 20.0 };
}

void TchoukballFieldRenderer::drawForbiddenZone(QPainter& canvas, QPointF centre,
    const QColor& color, double radius, double facing, const QColor& baselineColor) const
{
    const double start = facing - pi / 2;
    const QRectF bounds(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // The toolkit's arcs run counter-clockwise in degrees; ours clockwise in radians.
    const double startDegrees = -start * 180.0 / pi;
    const double sweepDegrees = -180.0;

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    QPainterPath half;
    half.moveTo(centre);
    half.arcTo(bounds, startDegrees, sweepDegrees);
    half.closeSubpath();
    canvas.fillPath(half, color);
    // Rounded to billionths so that a zone facing along an axis has an exactly vertical or
    // horizontal diameter, which strokes as a plain rectangle.
    auto snapped = [](double v) { return std::round(v * 1e9) / 1e9; };
    const QPointF direction(snapped(std::cos(start)), snapped(std::sin(start)));
    if (baselineColor.isValid()) {
        const QPointF inward(snapped(std::cos(facing)) * 0.5, snapped(std::sin(facing)) * 0.5);
        fillRectAntialiased(canvas,
            QRectF(centre + radius * direction, centre - radius * direction + inward).normalized(),
            baselineColor);
    }

    canvas.setPen(QPen(markingColor(), 1.0));
    canvas.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.arcMoveTo(bounds, startDegrees);
    arc.arcTo(bounds, startDegrees, sweepDegrees);
    canvas.drawPath(arc);
    strokeLine(canvas, centre + radius * direction, centre - radius * direction, 1.0, Qt::SquareCap,
        markingColor());
    canvas.restore();
}

void TchoukballFieldRenderer::drawRebounder(QPainter& canvas, const QRectF& frame) const
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.fillRect(frame, QColor(0x33, 0x66, 0xCC));
    canvas.restore();
    drawRect(canvas, frame, 1.5);
}

void TchoukballFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF /*size*/) const
{
    PainterStateGuard guard(canvas);
    const int64_t zoneColor = colorProperty("forbiddenZoneColor", 0x33FF0000);

    drawCanvasBackground(canvas);

    const bool showBoundary = boolProperty("showCourtBoundary", true);
    if (showBoundary)
        drawRect(canvas, QRectF(0, 0, tchoukballLength, tchoukballWidth), 1);
    if (boolProperty("showCenterLine", true))
        drawLine(canvas, { tchoukballLength / 2, 0 }, { tchoukballLength / 2, tchoukballWidth }, 1);
    if (boolProperty("showForbiddenZones", true)) {
        // A translucent zone over the opaque floor is filled in the colour it shows there (the
        // engine fills translucent curves many times slower); the baseline under it is then
        // repainted as the zone tints it.
        const QColor zone = toColor(zoneColor);
        const QColor floor = fieldColor();
        const bool blend = zone.alpha() < 255 && floor.alpha() == 255;
        const QColor color = blend ? blendedOver(floor, zone) : zone;
        const QColor baseline = blend && showBoundary
            ? blendedOver(blendedOver(floor, markingColor()), zone)
            : QColor();
        drawForbiddenZone(
            canvas, { 0, tchoukballWidth / 2 }, color, forbiddenZoneRadius, 0, baseline);
        drawForbiddenZone(canvas, { tchoukballLength, tchoukballWidth / 2 }, color,
            forbiddenZoneRadius, pi, baseline);
    }
    if (boolProperty("showRebounders", true)) {
        // A frame tilted at 55 degrees, seen from above.
        const double depth = std::cos(55.0 * pi / 180.0) * 20.0;
        drawRebounder(canvas, QRectF(-depth, 150, depth, 20));
        drawRebounder(canvas, QRectF(tchoukballLength, 150, depth, 20));
    }
}

} // namespace velmora
