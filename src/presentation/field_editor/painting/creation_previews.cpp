/*
 * Draws what the user is still creating: an arrow, a polygon, a measure, an area or a freehand
 * stroke. Each render function returns early unless its inputs are complete, then paints under a
 * state guard. Arrow, polygon, measure and area turn field positions into pixels with
 * fieldToScreen, so they need a canvas without the field transform. The active stroke uses
 * toCanvas instead and counts on that transform being set, which is why paintLayers calls it
 * inside its field-space block and the other four after it.
 */
#include "presentation/field_editor/painting/canvas_layers.h"

#include "presentation/painters/measure_painter.h"
#include "presentation/painting/field_measurement.h"

#include "activities/core/field_renderer_base.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace velmora::CanvasLayers {

namespace {

QPen roundPen(const QColor& color, double width, bool roundJoins)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    if (roundJoins)
        pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Fills a path instead of drawing an ellipse, so the canvas's current pen and brush play no part.
void dot(QPainter& canvas, QPointF center, double radius, const QColor& color)
{
    QPainterPath path;
    path.addEllipse(center, radius, radius);
    canvas.fillPath(path, color);
}

} // namespace

ArrowHead ArrowHead::forScreenPoints(const std::vector<QPointF>& points, double w)
{
    ArrowHead head;
    if (points.size() < 2)
        return head;
    head.tip = points.back();
    // The first point stays the base when the whole arrow is shorter than 24 px.
    head.base = points.front();
    // The head follows the last stretch of at least 24 px, so a jitter near the tip does not
    // turn it.
    for (std::size_t i = points.size() - 1; i-- > 0;) {
        // Squared lengths are compared, 576 being 24 * 24, which saves the root.
        const QPointF d = head.tip - points[i];
        if (d.x() * d.x() + d.y() * d.y() >= 576.0) {
            head.base = points[i];
            break;
        }
    }
    const double a = std::atan2(head.tip.y() - head.base.y(), head.tip.x() - head.base.x());
    // Length and opening depend on the stroke width: w = 4 gives 20 px and 0.48 rad. From w = 6
    // the length stays at 24 px, and from w = 10 the half angle stays at 0.3 rad.
    head.length = std::min(2 * w + 12, 24.0);
    head.halfAngle = std::max(0.6 - 0.03 * w, 0.3);
    head.left = head.tip
        - head.length * QPointF(std::cos(a - head.halfAngle), std::sin(a - head.halfAngle));
    head.right = head.tip
        - head.length * QPointF(std::cos(a + head.halfAngle), std::sin(a + head.halfAngle));
    return head;
}

void renderArrowPreview(QPainter& canvas, const CanvasPaint& paint)
{
    const FieldCanvasPainterInputs& in = paint.in;
    if (!in.arrowPreviewPoints || in.arrowPreviewPoints->size() < 2 || !in.arrowPreviewColor
        || !in.arrowStrokeWidth)
        return;
    const double w = *in.arrowStrokeWidth;
    std::vector<QPointF> points;
    points.reserve(in.arrowPreviewPoints->size());
    for (const Position& point : *in.arrowPreviewPoints)
        points.push_back(paint.fieldToScreen(point));
    PainterStateGuard guard(canvas);
    const QColor color = colorAt(*in.arrowPreviewColor, 0.6);
    QPainterPath body;
    body.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        body.lineTo(points[i]);
    canvas.strokePath(body, roundPen(color, w, true));
    const ArrowHead head = ArrowHead::forScreenPoints(points, w);
    // Each barb starts with its own move to the tip, so the two are separate subpaths with round
    // caps and no join between them.
    QPainterPath barbs;
    barbs.moveTo(head.tip);
    barbs.lineTo(head.left);
    barbs.moveTo(head.tip);
    barbs.lineTo(head.right);
    canvas.strokePath(barbs, roundPen(color, w, false));
}

void renderPolygonPreview(QPainter& canvas, const CanvasPaint& paint)
{
    const FieldCanvasPainterInputs& in = paint.in;
    if (!in.isDrawingPolygon || in.polygonVertices.empty())
        return;
    const int64_t c = in.polygonColor.value_or(red);
    std::vector<QPointF> p;
    for (const Position& vertex : in.polygonVertices)
        p.push_back(paint.fieldToScreen(vertex));
    const std::optional<QPointF> k
        = in.polygonCursor ? std::optional(paint.fieldToScreen(*in.polygonCursor)) : std::nullopt;
    const std::size_t n = p.size();
    PainterStateGuard guard(canvas);
    canvas.setBrush(Qt::NoBrush);
    // The fill needs three placed vertices; two and the cursor are not enough. The cursor then
    // counts as one more corner, between the last vertex and the first.
    if (n >= 3) {
        QPainterPath fill;
        fill.moveTo(p[0]);
        for (std::size_t i = 1; i < n; ++i)
            fill.lineTo(p[i]);
        if (k)
            fill.lineTo(*k);
        fill.closeSubpath();
        canvas.fillPath(fill, colorAt(c, 0.15));
    }
    canvas.setPen(QPen(colorAt(c, 0.7), 2));
    for (std::size_t i = 0; i + 1 < n; ++i)
        canvas.drawLine(p[i], p[i + 1]);
    // Until the polygon is being finished, the edge back to the first vertex is left out.
    if (in.isFinishingPolygon && n >= 3)
        canvas.drawLine(p[n - 1], p[0]);
    // The cursor is tied to the last vertex and, from two vertices on, to the first. With one
    // vertex both would be the same translucent line, drawn twice and so darker.
    if (k) {
        canvas.setPen(QPen(colorAt(c, 0.5), 1.5));
        canvas.drawLine(p[n - 1], *k);
        if (n >= 2)
            canvas.drawLine(*k, p[0]);
    }
    for (const QPointF vertex : p)
        dot(canvas, vertex, 5, QColor::fromRgba(static_cast<QRgb>(c & 0xFFFFFFFF)));
    // A ring of radius 12 marks the first vertex once the cursor is less than 30 px from it. The
    // brush was switched off above, so the ring stays hollow.
    if (k && n >= 3 && QLineF(*k, p[0]).length() < 30) {
        canvas.setPen(QPen(colorAt(c, 0.4), 2));
        canvas.drawEllipse(p[0], 12, 12);
    }
}

void renderMeasurePreview(QPainter& canvas, const CanvasPaint& paint)
{
    const FieldCanvasPainterInputs& in = paint.in;
    if (!in.isCreatingMeasure || !in.measureStart || !in.measureEnd)
        return;
    const QPointF a = paint.fieldToScreen(*in.measureStart);
    const QPointF b = paint.fieldToScreen(*in.measureEnd);
    // Measured between the field positions, not the screen points, so zoom and rotation do not
    // enter.
    const double meters
        = FieldMeasurement::distanceMeters(paint.configuration, *in.measureStart, *in.measureEnd);
    PainterStateGuard guard(canvas);
    MeasurePainter::paintMeasureShape(canvas, in.measureColor.value_or(red), b, QString(),
        QStringLiteral("solid"), in.measureMode, 1.0, 2.0, meters, 0.0, a);
}

void renderAreaPreview(QPainter& canvas, const CanvasPaint& paint)
{
    const FieldCanvasPainterInputs& in = paint.in;
    if (!in.isCreatingArea || !in.areaStart || !in.areaEnd)
        return;
    const int64_t c = in.areaColor.value_or(red);
    // Normalized, so a drag up or to the left also gives a positive size. Only two corners are
    // mapped, so the rectangle stays upright on screen even when the field is rotated.
    const QRectF r
        = QRectF(paint.fieldToScreen(*in.areaStart), paint.fieldToScreen(*in.areaEnd)).normalized();
    QPainterPath rounded;
    rounded.addRoundedRect(r, 8, 8);
    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.fillPath(rounded, colorAt(c, 0.15));
    {
        // The clip gets its own guard: the outline and the corner dots below reach beyond the
        // rounded rectangle and must not be cut.
        PainterStateGuard clip(canvas);
        canvas.setClipPath(rounded);
        canvas.setPen(QPen(colorAt(c, 0.3), 1));
        const double w = r.width();
        const double h = r.height();
        // Each hatch line falls to the left by the full height. Starting at -h covers the lower
        // right corner: for 100 x 40, t runs from -40 to 90, which makes 14 lines.
        for (double t = -h; t < w; t += 10)
            canvas.drawLine(
                QPointF(r.right() - t, r.top()), QPointF(r.right() - t - h, r.bottom()));
    }
    canvas.strokePath(rounded, QPen(colorAt(c, 0.7), 2));
    for (const QPointF corner : { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight() })
        dot(canvas, corner, 3, QColor::fromRgba(static_cast<QRgb>(c & 0xFFFFFFFF)));
}

void renderActiveStroke(QPainter& canvas, const CanvasPaint& paint)
{
    const FieldCanvasPainterInputs& in = paint.in;
    if (!in.activeStroke)
        return;
    const std::vector<DrawingPoint>& points = in.activeStroke->processedPoints.empty()
        ? in.activeStroke->rawPoints
        : in.activeStroke->processedPoints;
    if (points.empty())
        return;
    // A single point gives a path with nothing but a move, which strokes nothing.
    QPainterPath path;
    path.moveTo(paint.toCanvas(points.front().position));
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(paint.toCanvas(points[i].position));
    PainterStateGuard guard(canvas);
    const int64_t ink = in.activeStroke->settings.color;
    // The width is in canvas units here, so the field transform scales it with the zoom.
    canvas.strokePath(path,
        roundPen(QColor::fromRgba(static_cast<QRgb>(ink & 0xFFFFFFFF)),
            in.activeStroke->settings.strokeWidth, true));
}

} // namespace velmora::CanvasLayers
