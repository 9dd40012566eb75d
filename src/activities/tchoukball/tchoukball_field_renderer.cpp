#include "activities/tchoukball/tchoukball_field_renderer.h"

#include "activities/soccer/marking_units.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

constexpr double pi = std::numbers::pi;
// The regulation court in pixels: 27 x 16 m.
constexpr double courtLength = 540.0;
constexpr double courtWidth = 320.0;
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

void TchoukballFieldRenderer::drawForbiddenZone(
    QPainter& canvas, QPointF centre, const QColor& color, double radius, double facing) const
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

    canvas.setPen(QPen(markingColor(), 1.0));
    canvas.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.arcMoveTo(bounds, startDegrees);
    arc.arcTo(bounds, startDegrees, sweepDegrees);
    canvas.drawPath(arc);
    const QPointF direction(std::cos(start), std::sin(start));
    canvas.drawLine(centre + radius * direction, centre - radius * direction);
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

    if (boolProperty("showCourtBoundary", true))
        drawRect(canvas, QRectF(0, 0, courtLength, courtWidth), 1);
    if (boolProperty("showCenterLine", true))
        drawLine(canvas, { courtLength / 2, 0 }, { courtLength / 2, courtWidth }, 1);
    if (boolProperty("showForbiddenZones", true)) {
        const QColor color = toColor(zoneColor);
        drawForbiddenZone(canvas, { 0, courtWidth / 2 }, color, forbiddenZoneRadius, 0);
        drawForbiddenZone(canvas, { courtLength, courtWidth / 2 }, color, forbiddenZoneRadius, pi);
    }
    if (boolProperty("showRebounders", true)) {
        // A frame tilted at 55 degrees, seen from above.
        const double depth = std::cos(55.0 * pi / 180.0) * 20.0;
        drawRebounder(canvas, QRectF(-depth, 150, depth, 20));
        drawRebounder(canvas, QRectF(courtLength, 150, depth, 20));
    }
}

} // namespace velmora
