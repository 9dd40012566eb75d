// What the coach marks on the field, seen in the 3D view: drawings and arrow heads, area
// highlights and polygon annotations, measures, linings and cross marks, all lying flat on the
// ground; and the text annotations and label plates that stand up facing the viewer.

#include "core/text.h"
#include "domain/animation/trajectory_math.h"
#include "presentation/painters/perspective/internal/perspective_coverage.h"
#include "presentation/painters/perspective/internal/perspective_paint.h"
#include "presentation/painters/perspective/perspective_text.h"
#include "presentation/painters/perspective/perspective_view_painter.h"
#include "presentation/painting/label_plate.h"
#include "presentation/painting/measure_format.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

using namespace perspective;

namespace {

constexpr double nearPlane = PerspectiveCamera::nearPlane;

// Small shapes of one colour are gathered into fills of up to this many spans.
constexpr double smallFillSpans = 80;
// Hatching of an absurdly large or finely spaced box stops at this many lines per direction.
constexpr int maxHatchLines = 4096;
// Hatching is cut line by line against outlines of up to this many vertices.
constexpr std::size_t maxCutOutline = 256;
// Hatching at no more than this alpha (a shape at 80 m and beyond) is filled without
// antialiasing: a pixel filled whole or left out then differs from its antialiased value by at
// most half the line's alpha, some 5 % of full scale for each line over it.
constexpr double faintHatchAlpha = 0.1;

// The parts of the segment a -> b inside a closed outline (even-odd), as fractions along it.
// `crossings` and `parts` are the caller's, kept from line to line of a pattern.
void insideParts(const Position& a, const Position& b, const std::vector<Position>& outline,
    std::vector<double>& crossings, std::vector<std::pair<double, double>>& parts)
{
    crossings.clear();
    parts.clear();
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Position& p = outline[i];
        const Position& q = outline[(i + 1) % n];
        const double ex = q.x() - p.x();
        const double ey = q.y() - p.y();
        const double denominator = dx * ey - dy * ex;
        if (denominator == 0)
            continue;
        const double t = ((p.x() - a.x()) * ey - (p.y() - a.y()) * ex) / denominator;
        const double u = ((p.x() - a.x()) * dy - (p.y() - a.y()) * dx) / denominator;
        // Half-open on the edge, so that a line through a vertex counts it once.
        if (u >= 0 && u < 1)
            crossings.push_back(t);
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const double from = std::max(0.0, crossings[i]);
        const double to = std::min(1.0, crossings[i + 1]);
        if (to > from)
            parts.emplace_back(from, to);
    }
}

QPainterPath closedPath(const QPolygonF& polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

} // namespace

std::vector<QPolygonF> PerspectiveViewPainter::groundPathRuns(
    const std::vector<Position>& points, QSizeF size) const
{
    std::vector<QPolygonF> runs;
    if (points.size() < 2)
        return runs;
    std::vector<double> depth(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        depth[i] = m_camera.getPitchedForwardDepth(points[i], size);
    const auto crossing = [&](std::size_t i) {
        const double t = (nearPlane - depth[i - 1]) / (depth[i] - depth[i - 1]);
        return m_camera.projectToScreenClamped(lerp(points[i - 1], points[i], t), size).screen;
    };
    bool open = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (depth[i] > nearPlane) {
            const QPointF screen = m_camera.projectToScreenClamped(points[i], size).screen;
            if (!open) {
                runs.emplace_back();
                if (i > 0)
                    runs.back() << crossing(i);
            }
            runs.back() << screen;
            open = true;
        } else if (open) {
            runs.back() << crossing(i);
            open = false;
        }
    }
    return runs;
}

void PerspectiveViewPainter::drawGroundPath(QPainter& canvas, QSizeF size,
    const std::vector<Position>& points, const QPen& pen, const LaterCovers& hidden) const
{
    QPainterPath path;
    for (const QPolygonF& run : groundPathRuns(points, size)) {
        if (!isSane(run))
            continue;
        path.moveTo(run.front());
        for (qsizetype i = 1; i < run.size(); ++i)
            path.lineTo(run[i]);
    }
    strokePathDirectly(canvas, path, pen, hidden);
}

void PerspectiveViewPainter::renderDrawing(QPainter& canvas, QSizeF size,
    const PerspectiveProjectedObject& o, const LaterCovers& hidden) const
{
    const JsonMap& properties = o.object->properties();
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    const std::vector<Position> points = pointsProperty(properties, "points");
    if (points.size() < 2)
        return;
    const bool smooth = textProperty(properties, "pathKind") == QLatin1String("catmullRom");
    const std::vector<Position> polyline = smooth && points.size() >= 3
        ? trajectory_math::sampleCatmullRomPolyline(points, 12)
        : points;
    const int64_t stroke = colorProperty(properties, "strokeColor").value_or(o.object->color());
    double sum = 0;
    int inFront = 0;
    for (const Position& p : polyline) {
        const double depth = m_camera.getPitchedForwardDepth(p, size);
        if (depth > nearPlane) {
            sum += depth;
            ++inFront;
        }
    }
    if (inFront == 0)
        return;
    const double meanDepth = sum / inFront;
    const double width = std::clamp(numberProperty(properties, "strokeWidth", 2.0) * 0.3
            * m_camera.focalLength(size) / meanDepth,
        1.0, 8.0);
    const QPen pen = strokePen(withOpacity(stroke, opacity), width, Qt::RoundCap, Qt::RoundJoin);
    drawGroundPath(canvas, size, polyline, pen, hidden);
    if (textProperty(properties, "drawingType") == QLatin1String("arrow"))
        drawArrowHead(canvas, size, points[points.size() - 2], points.back(), pen, hidden);
}

void PerspectiveViewPainter::drawArrowHead(QPainter& canvas, QSizeF size, const Position& base,
    const Position& tip, const QPen& pen, const LaterCovers& hidden) const
{
    if (!(m_camera.getPitchedForwardDepth(tip, size) > nearPlane))
        return;
    const QPointF t = m_camera.projectToScreenClamped(tip, size).screen;
    const QPointF b = m_camera.projectToScreenClamped(base, size).screen;
    if (!isSane(t) || !isSane(b))
        return;
    const double a = std::atan2(t.y() - b.y(), t.x() - b.x());
    const double w = pen.widthF();
    const double length = std::min(2.5 * w + 8, 24.0);
    const double half = std::max(0.6 - 0.03 * w, 0.3);
    QPainterPath path;
    path.moveTo(t);
    path.lineTo(t - length * QPointF(std::cos(a - half), std::sin(a - half)));
    path.moveTo(t);
    path.lineTo(t - length * QPointF(std::cos(a + half), std::sin(a + half)));
    strokePathDirectly(canvas, path, pen, hidden);
}

void PerspectiveViewPainter::renderAreaHighlight(QPainter& canvas, QSizeF size,
    const PerspectiveProjectedObject& o, const LaterCovers& hidden) const
{
    const Json* bounds = property(o.object->properties(), "bounds");
    if (!bounds || !bounds->is_object())
        return;
    const JsonMap box(*bounds);
    const double left = numberProperty(box, "left", 0.0);
    const double top = numberProperty(box, "top", 0.0);
    const double width = numberProperty(box, "width", 0.0);
    const double height = numberProperty(box, "height", 0.0);
    if (!(width > 0) || !(height > 0))
        return;
    const double r = 0.08 * std::min(width, height);
    const struct {
        double cx, cy, start;
    } corners[] = { { left + r, top + r, M_PI }, { left + width - r, top + r, -M_PI / 2 },
        { left + width - r, top + height - r, 0.0 }, { left + r, top + height - r, M_PI / 2 } };
    std::vector<Position> outline;
    outline.reserve(36);
    for (const auto& corner : corners) {
        for (int j = 0; j <= 8; ++j) {
            const double angle = corner.start + j / 8.0 * M_PI / 2;
            outline.emplace_back(corner.cx + r * std::cos(angle), corner.cy + r * std::sin(angle));
        }
    }
    renderGroundShape(canvas, size, o, outline, QRectF(left, top, width, height),
        Position(left + width / 2, top + height / 2), hidden);
}

void PerspectiveViewPainter::renderPolygonAnnotation(QPainter& canvas, QSizeF size,
    const PerspectiveProjectedObject& o, const LaterCovers& hidden) const
{
    const std::vector<Position> vertices = pointsProperty(o.object->properties(), "vertices");
    if (vertices.size() < 3)
        return;
    double minX = vertices[0].x();
    double maxX = minX;
    double minY = vertices[0].y();
    double maxY = minY;
    double sumX = 0;
    double sumY = 0;
    for (const Position& v : vertices) {
        minX = std::min(minX, v.x());
        maxX = std::max(maxX, v.x());
        minY = std::min(minY, v.y());
        maxY = std::max(maxY, v.y());
        sumX += v.x();
        sumY += v.y();
    }
    const double n = static_cast<double>(vertices.size());
    renderGroundShape(canvas, size, o, vertices, QRectF(minX, minY, maxX - minX, maxY - minY),
        Position(sumX / n, sumY / n), hidden);
}

void PerspectiveViewPainter::renderGroundShape(QPainter& canvas, QSizeF size,
    const PerspectiveProjectedObject& o, const std::vector<Position>& outline, const QRectF& box,
    const Position& labelAt, const LaterCovers& hidden) const
{
    const JsonMap& properties = o.object->properties();
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    QPolygonF polygon;
    bool anyInFront = false;
    for (const Position& p : outline) {
        const ProjectedPoint point = m_camera.projectToScreenClamped(p, size);
        anyInFront = anyInFront || point.depth > nearPlane;
        polygon << point.screen;
    }
    if (!anyInFront || !isSane(polygon))
        return;
    const int64_t fill = colorProperty(properties, "fillColor").value_or(o.object->color());
    const int64_t stroke = colorProperty(properties, "strokeColor").value_or(fill);
    const QPainterPath path = closedPath(polygon);
    fillPathDirectly(canvas, path, withOpacity(fill, 0.3 * opacity), hidden);

    const QString pattern = textProperty(properties, "fillPattern");
    const bool cross = pattern == QLatin1String("crosshatch");
    if (cross || pattern == QLatin1String("diagonal")) {
        // Each hatch line is cut where it leaves the shape, with flat ends that the outline
        // drawn next covers; an outline of very many vertices clips instead.
        const bool cut = outline.size() <= maxCutOutline;
        const QPen hatch
            = strokePen(withOpacity(stroke, 0.3 * opacity), 5.0, cut ? Qt::FlatCap : Qt::RoundCap);
        const double spacing = (0.8 / m_camera.metersPerUnitX + 0.8 / m_camera.metersPerUnitY) / 2;
        canvas.save();
        if (!cut)
            canvas.setClipPath(path, Qt::IntersectClip);
        const std::vector<Position> none;
        drawDiagonalPattern(canvas, size, hatch, box, cut ? outline : none, spacing, 1, hidden);
        if (cross)
            drawDiagonalPattern(
                canvas, size, hatch, box, cut ? outline : none, spacing, -1, hidden);
        canvas.restore();
    }
    strokePathDirectly(canvas, path,
        strokePen(withOpacity(stroke, 0.6 * opacity),
            2.5 * numberProperty(properties, "strokeWidth", 2.0), Qt::RoundCap, Qt::RoundJoin),
        hidden);

    const QString label = textProperty(properties, "labelText");
    if (label.isEmpty())
        return;
    const ProjectedPoint at = m_camera.projectToScreenClamped(labelAt, size);
    if (!isSane(at.screen))
        return;
    const PerspectiveTextStyle style { .fontSize = std::clamp(0.6 * at.scale, 6.0, 20.0),
        .fontWeight = 600,
        .maxWidth = size.width() / 4 };
    const TextBlockPtr block = layOutPerspectiveText(label, style);
    paintPlatedLabel(canvas, *block, at.screen, stroke, opacity);
}

void PerspectiveViewPainter::drawDiagonalPattern(QPainter& canvas, QSizeF size, const QPen& pen,
    const QRectF& box, const std::vector<Position>& outline, double spacing, int direction,
    const LaterCovers& hidden) const
{
    const double a = box.left();
    const double b = box.top();
    const double w = box.width();
    const double h = box.height();
    const double count = std::ceil((w + h) / spacing);
    if (!(count > 1))
        return;
    const int n = static_cast<int>(std::min(count, static_cast<double>(maxHatchLines)));
    // Each line is its own flat-ended strip, so that no fill of the hatching grows tall.
    const double half = pen.widthF() / 2;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(pen.brush());
    // Far hatching crowds into a few rows near the horizon, nearly flat, where the antialiased
    // rasteriser needs a fill per few dozen pixels of every line and spends most of a frame on
    // them; faint enough, each line is one aliased fill.
    const bool faint = pen.color().alphaF() <= faintHatchAlpha;
    const bool smooth = canvas.testRenderHint(QPainter::Antialiasing);
    std::optional<DirectFill> direct = faint ? std::nullopt : DirectFill::of(canvas);
    const QColor color = pen.color();
    if (faint)
        canvas.setRenderHint(QPainter::Antialiasing, false);
    std::vector<double> crossings;
    std::vector<std::pair<double, double>> parts;
    for (int i = 1; i < n; ++i) {
        const double t = i * spacing;
        const double x0 = a + std::max(0.0, t - h);
        const double x1 = a + std::min(t, w);
        const double y0 = direction > 0 ? b + std::min(t, h) : b + h - std::min(t, h);
        const double y1 = direction > 0 ? b + std::max(0.0, t - w) : b + h - std::max(0.0, t - w);
        const Position start(x0, y0);
        const Position end(x1, y1);
        if (outline.empty()) {
            parts.assign(1, { 0.0, 1.0 });
        } else {
            insideParts(start, end, outline, crossings, parts);
        }
        for (const auto& [t0, t1] : parts) {
            const QPointF from = m_camera.projectToScreenClamped(lerp(start, end, t0), size).screen;
            const QPointF to = m_camera.projectToScreenClamped(lerp(start, end, t1), size).screen;
            const QPointF d = to - from;
            const double length = std::sqrt(d.x() * d.x() + d.y() * d.y());
            if (!isSane(from) || !isSane(to) || !(length > 0) || beyondView(from, to, size, half))
                continue;
            const QPointF across = QPointF(-d.y(), d.x()) * (half / length);
            const BandPoints strip { from + across, to + across, to - across, from - across };
            if (!hidden.empty() && hidden.hide(boundsOf(strip)))
                continue;
            if (faint)
                canvas.drawConvexPolygon(strip.constData(), 4);
            else if (direct)
                direct->fill(strip.constData(), 4, color);
            else
                drawPolygonInBands(canvas, QPolygonF(QList<QPointF>(strip.begin(), strip.end())),
                    true, Qt::OddEvenFill, hidden);
        }
    }
    canvas.setRenderHint(QPainter::Antialiasing, smooth);
}

QString PerspectiveViewPainter::measureLabel(const QString& caption, double meters)
{
    const QString length = formatMetersLabel(meters);
    const QString trimmed = trimText(caption);
    return trimmed.isEmpty() ? length : trimmed + QStringLiteral(" \u00B7 ") + length;
}

void PerspectiveViewPainter::renderMeasure(QPainter& canvas, QSizeF size,
    const PerspectiveProjectedObject& o, const LaterCovers& hidden) const
{
    const JsonMap& properties = o.object->properties();
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    const Position& a = o.state.position();
    const double endDx = numberProperty(properties, "endDx", 0.0);
    const double endDy = numberProperty(properties, "endDy", 0.0);
    const Position b(a.x() + endDx, a.y() + endDy);
    const double depthA = m_camera.getPitchedForwardDepth(a, size);
    const double depthB = m_camera.getPitchedForwardDepth(b, size);
    if (!(depthA > nearPlane) && !(depthB > nearPlane))
        return;
    const int64_t color = o.object->color();
    const double k = m_camera.focalLength(size) / std::max(depthA, depthB);
    const double width
        = std::clamp(numberProperty(properties, "lineWidth", 2.0) * 0.3 * k, 1.0, 8.0);
    const QPen pen = strokePen(withOpacity(color, opacity), width);
    std::vector<Position> segment;
    segment.reserve(25);
    for (int i = 0; i <= 24; ++i)
        segment.push_back(lerp(a, b, i / 24.0));
    drawGroundPath(canvas, size, segment, pen, hidden);
    const double L = m_camera.metersPerUnitX;
    const double W = m_camera.metersPerUnitY;
    const double meters = std::hypot(endDx * L, endDy * W);
    if (textProperty(properties, "measureMode") == QLatin1String("radius") && meters > 0) {
        std::vector<Position> circle;
        circle.reserve(49);
        for (int i = 0; i <= 48; ++i) {
            const double theta = i * twoPi / 48;
            circle.emplace_back(
                a.x() + std::cos(theta) * meters / L, a.y() + std::sin(theta) * meters / W);
        }
        drawGroundPath(canvas, size, circle, pen, hidden);
    }
    const Position middle = lerp(a, b, 0.5);
    if (!(m_camera.getPitchedForwardDepth(middle, size) > nearPlane))
        return;
    const QPointF at = m_camera.projectToScreenClamped(middle, size).screen;
    if (!isSane(at))
        return;
    const QString text = measureLabel(textProperty(properties, "labelText"), meters);
    const double fontSize = std::clamp(k * 24 * 0.35, 10.0, 24.0);
    const double r = fontSize / 24;
    const PerspectiveTextStyle style {
        .fontSize = fontSize, .fontWeight = 600, .letterSpacing = 0.2 * r, .lineHeight = 1.15
    };
    const TextBlockPtr block = layOutPerspectiveText(text, style);
    const QPointF topLeft = at - QPointF(block->width() / 2, block->height() / 2);
    // The text stands on an outline of the plate colour, legible on any ground.
    TextShadowCache::instance().paintHalo(canvas, *block, text, style, topLeft,
        withOpacity(LabelPlates::plateColor(LabelPlates::forInk(color)), opacity), 3.5 * r);
    block->paint(canvas, topLeft, withOpacity(color, opacity));
}

namespace {

// A part of a lining as fractions of its length; a part spanning whole sample steps (j / 40)
// starts and ends on the samples `first` and `last`, a shorter one on its own ends.
struct LiningPart {
    double from;
    double to;
    int first = -1;
    int last = -1;
};

std::vector<LiningPart> liningParts(const QString& lineStyle, double lengthMeters)
{
    std::vector<LiningPart> parts;
    if (lineStyle == QLatin1String("solid")) {
        parts.push_back({ 0.0, 1.0, 0, 40 });
        return parts;
    }
    const bool dashed = lineStyle == QLatin1String("dashed");
    const double dash = (dashed ? 0.6 : 0.05) / lengthMeters;
    const double gap = (dashed ? 0.2 : 0.05) / lengthMeters;
    if (!(dash > 0) || !(gap > 0) || !std::isfinite(dash))
        return parts;
    // Each dash starts at a whole number of periods, so that rounding does not pile up into a
    // sliver of a dash at the far end.
    for (int k = 0;; ++k) {
        const double a = k * (dash + gap);
        if (!(a < 1 - 1e-9))
            break;
        const double b = std::min(a + dash, 1.0);
        // The samples j / 40 within [a, b]: found from the nearest whole steps, not by a walk
        // over all 41 (a dotted lining has thousands of dots).
        int first = std::max(0, static_cast<int>(std::floor(a * 40)));
        while (first <= 40 && first / 40.0 < a)
            ++first;
        int last = std::min(40, static_cast<int>(std::ceil(b * 40)));
        while (last >= 0 && last / 40.0 > b)
            --last;
        if (last - first >= 1)
            parts.push_back({ first / 40.0, last / 40.0, first, last });
        else
            parts.push_back({ a, b });
    }
    return parts;
}

} // namespace

std::vector<std::vector<Position>> PerspectiveViewPainter::liningDashes(
    const Position& from, const Position& to, const QString& lineStyle, double lengthMeters)
{
    std::vector<std::vector<Position>> parts;
    for (const LiningPart& part : liningParts(lineStyle, lengthMeters)) {
        if (part.first < 0) {
            parts.push_back({ lerp(from, to, part.from), lerp(from, to, part.to) });
            continue;
        }
        std::vector<Position>& samples = parts.emplace_back();
        for (int j = part.first; j <= part.last; ++j)
            samples.push_back(lerp(from, to, j / 40.0));
    }
    return parts;
}

void PerspectiveViewPainter::renderLining(QPainter& canvas, QSizeF size,
    const PerspectiveProjectedObject& o, const LaterCovers& hidden) const
{
    const JsonMap& properties = o.object->properties();
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    const Position& a = o.state.position();
    const QString orientation
        = optionalText(properties, "orientation").value_or(QStringLiteral("horizontal"));
    const bool horizontal = orientation == QLatin1String("horizontal");
    const Position from = horizontal ? Position(a.x(), 0) : Position(0, a.y());
    const Position to = horizontal ? Position(a.x(), 1) : Position(1, a.y());
    const double depthFrom = m_camera.getPitchedForwardDepth(from, size);
    const double depthTo = m_camera.getPitchedForwardDepth(to, size);
    if (!(depthFrom > nearPlane) && !(depthTo > nearPlane))
        return;
    const double width = std::clamp(numberProperty(properties, "lineWidth", 2.0) * 0.3
            * m_camera.focalLength(size) / std::max(depthFrom, depthTo),
        1.0, 8.0);
    const QString style = optionalText(properties, "lineStyle").value_or(QStringLiteral("solid"));
    // Every part lies on one straight ground line, so its run in front of the near plane is a
    // straight screen segment, and its butt-capped stroke the rectangle around it: filled as
    // such, without a stroker, and left out where it misses the view (a dotted lining across a
    // large field has thousands of dots, most of them beside or behind the eye).
    canvas.setPen(Qt::NoPen);
    const QColor color = withOpacity(o.object->color(), opacity);
    canvas.setBrush(color);
    std::optional<DirectFill> direct = DirectFill::of(canvas);
    // Dashes are gathered in fills of a few dozen spans, under the count the raster engine
    // would hand to its threads; filled directly, each gathering is one fill of its dashes.
    QPolygonF chunk;
    std::vector<QPointF> corners;
    double chunkSpans = 0;
    int chunkDashes = 0;
    const auto flush = [&] {
        if (direct)
            direct->fillRings(corners, 4, color);
        else if (chunkDashes == 1)
            canvas.drawConvexPolygon(chunk.constData(), 4);
        else if (chunkDashes > 1)
            canvas.drawPolygon(chunk, Qt::WindingFill);
        chunk.clear();
        corners.clear();
        chunkSpans = 0;
        chunkDashes = 0;
    };
    for (const LiningPart& part :
        liningParts(style, horizontal ? m_camera.metersPerUnitY : m_camera.metersPerUnitX)) {
        // Depth is affine along a ground line: the part in front of the near plane runs from
        // its first point, or the crossing, to its last point, or the crossing.
        const Position first = lerp(from, to, part.from);
        const Position last = lerp(from, to, part.to);
        const double depthA = m_camera.getPitchedForwardDepth(first, size);
        const double depthB = m_camera.getPitchedForwardDepth(last, size);
        if (!(depthA > nearPlane) && !(depthB > nearPlane))
            continue;
        const Position crossing = depthA > nearPlane && depthB > nearPlane
            ? first
            : lerp(first, last, (nearPlane - depthA) / (depthB - depthA));
        const QPointF start
            = m_camera.projectToScreenClamped(depthA > nearPlane ? first : crossing, size).screen;
        const QPointF end
            = m_camera.projectToScreenClamped(depthB > nearPlane ? last : crossing, size).screen;
        const QPointF d = end - start;
        const double length = std::sqrt(d.x() * d.x() + d.y() * d.y());
        if (!isSane(start) || !isSane(end) || !(length > 0) || beyondView(start, end, size, width))
            continue;
        const QPointF across = QPointF(-d.y(), d.x()) * (width / 2 / length);
        const std::array<QPointF, 4> dash { start + across, end + across, end - across,
            start - across };
        const auto [low, high]
            = std::minmax({ dash[0].y(), dash[1].y(), dash[2].y(), dash[3].y() });
        if (!hidden.empty()) {
            const auto [left, right]
                = std::minmax({ dash[0].x(), dash[1].x(), dash[2].x(), dash[3].x() });
            if (hidden.hide(QRectF(QPointF(left, low), QPointF(right, high))))
                continue;
        }
        const double spans = spanEstimate(dash.data(), 4, low, high);
        if (spans >= smallFillSpans) {
            if (direct)
                direct->fill(dash.data(), 4, color);
            else
                drawPolygonInBands(
                    canvas, QPolygonF(dash.begin(), dash.end()), true, Qt::OddEvenFill, hidden);
            continue;
        }
        if (chunkSpans + spans >= smallFillSpans)
            flush();
        if (direct) {
            corners.insert(corners.end(), dash.begin(), dash.end());
        } else {
            // Each dash a closed ring of one polygon: the rings never overlap, and the steps from
            // one to the next run along the line and back, enclosing nothing.
            chunk << dash[0] << dash[1] << dash[2] << dash[3] << dash[0];
        }
        chunkSpans += spans;
        ++chunkDashes;
    }
    flush();
}

void PerspectiveViewPainter::renderCrossMark(QPainter& canvas, QSizeF size,
    const PerspectiveProjectedObject& o, const LaterCovers& hidden) const
{
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    const Position& a = o.state.position();
    const double L = m_camera.metersPerUnitX;
    const double W = m_camera.metersPerUnitY;
    for (const auto& [hx, hy] : { std::pair(0.12, 0.4), std::pair(0.4, 0.12) }) {
        QPolygonF bar;
        bool anyInFront = false;
        for (const auto& [sx, sy] :
            { std::pair(-1, -1), std::pair(1, -1), std::pair(1, 1), std::pair(-1, 1) }) {
            const ProjectedPoint point = m_camera.projectToScreenClamped(
                Position(a.x() + sx * hx / L, a.y() + sy * hy / W), size);
            anyInFront = anyInFront || point.depth > nearPlane;
            bar << point.screen;
        }
        if (!anyInFront || !isSane(bar))
            continue;
        fillAndStrokePolygon(canvas, bar, withOpacity(o.object->color(), opacity),
            strokePen(withOpacity(0xFF000000, 0.5 * opacity), 1.0), hidden);
    }
}

void PerspectiveViewPainter::renderAnnotation(
    QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o) const
{
    const JsonMap& properties = o.object->properties();
    const QString text = textProperty(properties, "annotationText");
    if (text.isEmpty() || !isSane(o.point.screen))
        return;
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    const PerspectiveTextStyle style {
        .fontSize = std::clamp(
            numberProperty(properties, "fontSize", 24.0) * 0.05 * o.point.scale, 6.0, 32.0),
        .fontWeight = 600,
        .letterSpacing = 0.2,
        .maxWidth = 0.3 * size.width(),
    };
    const TextBlockPtr block = layOutPerspectiveText(text, style);
    paintPlatedLabel(canvas, *block, o.point.screen,
        colorProperty(properties, "textColor").value_or(o.object->color()), opacity, true);
}

void PerspectiveViewPainter::paintPlatedLabel(QPainter& canvas, const TextBlock& block,
    QPointF centre, int64_t ink, double opacity, bool rimmed)
{
    const LabelPlate plate = LabelPlates::forInk(ink);
    const QRectF rect(centre.x() - (block.width() + 8) / 2, centre.y() - (block.height() + 8) / 2,
        block.width() + 8, block.height() + 8);
    QPainterPath outline;
    outline.addRoundedRect(rect, 4, 4);
    fillPathDirectly(canvas, outline, withOpacity(LabelPlates::plateColor(plate), opacity), {});
    if (rimmed) {
        const QColor rim = argbColor(LabelPlates::rim(plate, ink));
        QColor faded = rim;
        faded.setAlphaF(static_cast<float>(rim.alphaF() * std::clamp(opacity, 0.0, 1.0)));
        strokePathDirectly(canvas, outline, QPen(faded, 0.5), {});
    }
    block.paint(
        canvas, centre - QPointF(block.width() / 2, block.height() / 2), withOpacity(ink, opacity));
}

} // namespace velmora
