/*
 * Builds a painter path from bounds or vertices given as fractions of the canvas size, then paints
 * it as a zone with an optional label. Both render functions pass their path, and the rectangle to
 * hatch, to paintZone, which looks the picture up in the shared layer cache under a key made of
 * its inputs; drawZone produces the pixels. The label goes straight onto the canvas afterwards,
 * outside the cached layer, so neither its text nor the view rotation is part of the key.
 */
#include "presentation/painters/zone_painter.h"

#include "domain/editor/object_properties.h"
#include "presentation/painters/label_painter.h"
#include "presentation/painting/layer_cache.h"

#include "activities/core/argb_color.h"
#include "core/json.h"
#include "core/text.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora::ZonePainter {

namespace {

// Lines past this count are not drawn: a zone many thousand pixels wide would otherwise stall
// the frame.
constexpr double maxPatternLines = 4000;

void drawZone(QPainter& canvas, const QPainterPath& shape, const QRectF& patternRect,
    const ZoneStyle& style, double scale)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.fillPath(shape, argbColor(style.fillColor));
    // This inner save confines the clip to the hatching. If the clip were still set for the
    // outline, the half of the stroke that lies outside the shape would be cut off.
    canvas.save();
    canvas.setClipPath(shape, Qt::IntersectClip);
    drawPattern(canvas, patternRect, style.fillPattern, style.strokeColor);
    canvas.restore();
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(outlinePen(style.strokeColor, style.strokeWidth * scale));
    canvas.drawPath(shape);
    canvas.restore();
}

// Zones keep still while a play runs: their fill, clipped hatching and outline are kept as
// pixels.
void paintZone(QPainter& canvas, const QPainterPath& shape, const QRectF& patternRect,
    const ZoneStyle& style, double scale)
{
    // Whatever drawZone reads has to be in this key. A style field that starts to affect the
    // drawing must be appended too, or a picture made with its old value would match.
    QByteArray key("zone");
    appendKey(key, style.fillColor);
    appendKey(key, style.strokeColor);
    appendKey(key, style.fillPattern);
    appendKey(key, style.strokeWidth);
    appendKey(key, scale);
    for (const double v :
        { patternRect.x(), patternRect.y(), patternRect.width(), patternRect.height() })
        appendKey(key, v);
    // The element type counts as well as the point: the same coordinates joined by lines or by a
    // curve are different shapes.
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        appendKey(key, static_cast<int64_t>(e.type));
        appendKey(key, e.x);
        appendKey(key, e.y);
    }
    // A kept miter reaches at most the limit's half pen widths past its vertex.
    const double margin = outlineMiterLimit * std::abs(style.strokeWidth * scale) / 2 + 1;
    // A curve stays within the hull of its control points, so this box holds the whole path. With
    // stroke width 2 and scale 1 the margin is 4 * 2 / 2 + 1 = 5 on each side.
    const QRectF bounds = shape.controlPointRect().adjusted(-margin, -margin, margin, margin);
    LayerCache::instance().paint(
        canvas, key, bounds, [&](QPainter& p) { drawZone(p, shape, patternRect, style, scale); });
}

} // namespace

QPen outlinePen(int64_t color, double width)
{
    // Sharp corners up to a miter four pen widths long, bevelled beyond: a polygon's outline
    // keeps its vertices (the pen's own join would bevel every one).
    QPen pen(argbColor(color), width, Qt::SolidLine, Qt::SquareCap, Qt::SvgMiterJoin);
    // At limit 4, corners narrower than about 29 degrees are bevelled. paintZone sizes its margin
    // from the same constant, so the two must change together.
    pen.setMiterLimit(outlineMiterLimit);
    return pen;
}

void drawPattern(QPainter& canvas, const QRectF& rect, const QString& pattern, int64_t color)
{
    const bool diagonal = pattern == QLatin1String("diagonal");
    const bool cross = pattern == QLatin1String("crosshatch");
    if (!diagonal && !cross)
        return;
    const double L = rect.left(), T = rect.top(), R = rect.right(), B = rect.bottom();
    const double height = B - T;
    // One NaN or infinite edge makes the sum non-finite, which rejects the rectangle before the
    // loops. An 800 by 500 rectangle counts (800 + 500) / 10 = 130 lines for each direction.
    if (!std::isfinite(L + T + R + B) || (R - L + height) / 10 > maxPatternLines)
        return;
    QColor ink = argbColor(color);
    // Replaces the alpha the colour came with rather than multiplying it.
    ink.setAlphaF(0.25f);
    canvas.save();
    canvas.setPen(QPen(ink, 1));
    // Starting at -height lets lines enter through the left edge too. A 40 by 20 rectangle gets d
    // = -20 to 30, six lines. Their ends pass the rectangle's sides, so the caller has to clip.
    for (double d = -height; d < R - L; d += 10)
        canvas.drawLine(QPointF(L + d, T), QPointF(L + d + height, B));
    if (cross)
        for (double d = -height; d < R - L; d += 10)
            canvas.drawLine(QPointF(R - d, T), QPointF(R - d - height, B));
    canvas.restore();
}

void renderAreaHighlight(QPainter& canvas, QSizeF canvasSize, const Json& bounds,
    const ZoneStyle& style, double scale, double viewRotation)
{
    const double W = canvasSize.width();
    const double H = canvasSize.height();
    const double left = ObjectProperties::number(bounds, "left").value_or(0.0);
    const double top = ObjectProperties::number(bounds, "top").value_or(0.0);
    const double width = ObjectProperties::number(bounds, "width").value_or(0.1);
    const double height = ObjectProperties::number(bounds, "height").value_or(0.1);
    // Built from two corners, so a negative width or height gives a flipped rectangle, which
    // normalized() turns upright for the path and the hatching.
    const QRectF rect(QPointF(left * W, top * H), QPointF((left + width) * W, (top + height) * H));
    QPainterPath shape;
    shape.addRoundedRect(rect.normalized(), 8, 8);
    paintZone(canvas, shape, rect.normalized(), style, scale);
    if (!trimText(style.labelText).isEmpty())
        LabelPainter::renderCenteredLabel(canvas, style.labelText, style.strokeColor, height * H,
            width * W, rect.center().x(), rect.center().y(), scale, viewRotation);
}

void renderPolygonAnnotation(QPainter& canvas, QSizeF canvasSize, const Json& vertices,
    const ZoneStyle& style, double scale, double viewRotation)
{
    if (!vertices.is_array())
        return;
    QPolygonF points;
    for (const Json& v : vertices) {
        // Presence is what is tested below, not the value, so a vertex at 0 is kept.
        const std::optional<double> x = ObjectProperties::number(v, "x");
        const std::optional<double> y = ObjectProperties::number(v, "y");
        if (x && y)
            points.append(QPointF(*x * canvasSize.width(), *y * canvasSize.height()));
    }
    // Counted after the skipping: four vertices of which two are unusable leave two points, and
    // nothing is drawn.
    if (points.size() < 3)
        return;
    QPainterPath shape;
    shape.addPolygon(points);
    // Adds the edge back to the first vertex, so the outline has a join there instead of two caps.
    shape.closeSubpath();
    const QRectF box = points.boundingRect();
    paintZone(canvas, shape, box, style, scale);
    if (!trimText(style.labelText).isEmpty()) {
        // The label sits at the average of the vertices, not the centre of the area: closely
        // spaced vertices pull it towards them, and in a concave polygon it can fall outside.
        QPointF mean(0, 0);
        for (const QPointF& p : points)
            mean += p;
        mean /= static_cast<double>(points.size());
        LabelPainter::renderCenteredLabel(canvas, style.labelText, style.strokeColor, box.height(),
            box.width(), mean.x(), mean.y(), scale, viewRotation);
    }
}

} // namespace velmora::ZonePainter
