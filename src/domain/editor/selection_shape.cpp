/*
 * Decides whether a point hits a circle, rectangle, polygon or segment, and whether directly or
 * only within the wider tolerance area. Each hit carries a distance: to the centre of the shape or
 * its bounds for the first three, to the line itself for segments. The shapes also compare by
 * value, and each hash mixes the fields its equality compares, starting from a different seed per
 * type, so equal shapes hash alike.
 */
#include "domain/editor/selection_shape.h"

#include "core/numbers.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace velmora {

namespace {

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Exact comparison: NaN is never equal.
bool same(double a, double b)
{
    return a == b;
}
// Compares the coordinates one by one because Qt's own == for points and rectangles is
// approximate, and nearly equal shapes could then be equal with different hashes.
bool same(QPointF a, QPointF b)
{
    return a.x() == b.x() && a.y() == b.y();
}
bool same(const QRectF& a, const QRectF& b)
{
    return a.left() == b.left() && a.top() == b.top() && a.width() == b.width()
        && a.height() == b.height();
}

// The result depends on the order of the calls, so swapped values normally give another hash. Zero
// and minus zero compare equal, and std::hash gives them the same value.
void mix(std::size_t& seed, double value)
{
    seed ^= std::hash<double> {}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
void mix(std::size_t& seed, QPointF p)
{
    mix(seed, p.x());
    mix(seed, p.y());
}
void mix(std::size_t& seed, const QRectF& r)
{
    mix(seed, r.left());
    mix(seed, r.top());
    mix(seed, r.width());
    mix(seed, r.height());
}

QString text(double v)
{
    return formatDouble(v);
}
QString text(QPointF p)
{
    return QStringLiteral("Offset(%1, %2)").arg(text(p.x()), text(p.y()));
}
// Prints edges where the hash uses sizes: a rectangle at (2, 3), 10 wide and 20 high, shows 2, 3,
// 12, 23.
QString text(const QRectF& r)
{
    return QStringLiteral("Rect.fromLTRB(%1, %2, %3, %4)")
        .arg(text(r.left()), text(r.top()), text(r.right()), text(r.bottom()));
}

std::optional<SelectionHit> hit(SelectionHitKind kind, double d)
{
    return SelectionHit { kind, d };
}

} // namespace

namespace SelectionGeometry {

// The left and top edges belong to the rectangle, the right and bottom ones do not, so a point on
// the border of two adjoining rectangles is in one only. A rectangle without width or height
// contains nothing, and a NaN coordinate is never inside.
bool containsHalfOpen(const QRectF& rect, QPointF p)
{
    return rect.left() <= p.x() && p.x() < rect.right() && rect.top() <= p.y()
        && p.y() < rect.bottom();
}

// Projects p onto the line and clamps the result to the segment. From (0, 0) to (10, 0), the point
// (3, 4) gives t = 0.3 and distance 4; (13, 4) gives 1.3, clamped to 1, and distance 5 from the
// end.
double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double lengthSquared = d.x() * d.x() + d.y() * d.y();
    QPointF nearest = a;
    // A segment of no length would divide by zero; it is measured from a instead, as is one whose
    // squared length is not finite.
    if (lengthSquared > 0 && std::isfinite(lengthSquared)) {
        const double t = std::clamp(
            ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / lengthSquared, 0.0, 1.0);
        nearest = a + d * t;
    }
    return distance(p, nearest);
}

// A single point gives a rectangle of no size. NaN in a later point is ignored by min and max, but
// NaN in the first point stays.
std::optional<QRectF> boundingBox(const std::vector<QPointF>& points)
{
    if (points.empty())
        return std::nullopt;
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

} // namespace SelectionGeometry

// Both limits are inclusive: with radius 10 and hitRadius 16, distance 10 is direct, 12 is
// tolerance and 17 misses. A NaN distance fails both comparisons and misses.
std::optional<SelectionHit> CircularSelection::hitTest(QPointF point, double) const
{
    const double d = distance(point, center);
    if (d <= radius)
        return hit(SelectionHitKind::direct, d);
    if (d <= hitRadius)
        return hit(SelectionHitKind::tolerance, d);
    return std::nullopt;
}

bool CircularSelection::equals(const SelectionShape& other) const
{
    auto* o = dynamic_cast<const CircularSelection*>(&other);
    return o && same(center, o->center) && same(radius, o->radius) && same(hitRadius, o->hitRadius);
}

std::size_t CircularSelection::hash() const
{
    std::size_t seed = 1;
    mix(seed, center);
    mix(seed, radius);
    mix(seed, hitRadius);
    return seed;
}

QString CircularSelection::toString() const
{
    return QStringLiteral("CircularSelection(center: %1, radius: %2, hitRadius: %3)")
        .arg(text(center), text(radius), text(hitRadius));
}

std::optional<SelectionHit> RectangularSelection::hitTest(QPointF point, double rotation) const
{
    // Both rectangles are relative to origin, so the point is moved there first and then turned
    // about it: a quarter turn takes (0, 10) to (-10, 0).
    QPointF local = point - origin;
    if (followsViewRotation && rotation != 0.0) {
        const double c = std::cos(rotation);
        const double s = std::sin(rotation);
        local = QPointF(local.x() * c - local.y() * s, local.x() * s + local.y() * c);
    }
    // hitRect decides alone whether there is a hit; rect only tells direct from tolerance.
    if (!SelectionGeometry::containsHalfOpen(hitRect, local))
        return std::nullopt;
    const double d = distance(local, rect.center());
    if (std::isnan(d))
        return std::nullopt;
    return hit(SelectionGeometry::containsHalfOpen(rect, local) ? SelectionHitKind::direct
                                                                : SelectionHitKind::tolerance,
        d);
}

bool RectangularSelection::equals(const SelectionShape& other) const
{
    auto* o = dynamic_cast<const RectangularSelection*>(&other);
    return o && same(origin, o->origin) && same(rect, o->rect) && same(hitRect, o->hitRect)
        && followsViewRotation == o->followsViewRotation;
}

std::size_t RectangularSelection::hash() const
{
    std::size_t seed = 2;
    mix(seed, origin);
    mix(seed, rect);
    mix(seed, hitRect);
    mix(seed, followsViewRotation ? 1.0 : 0.0);
    return seed;
}

QString RectangularSelection::toString() const
{
    return QStringLiteral(
        "RectangularSelection(origin: %1, rect: %2, hitRect: %3, followsViewRotation: %4)")
        .arg(text(origin), text(rect), text(hitRect),
            followsViewRotation ? QStringLiteral("true") : QStringLiteral("false"));
}

// Counts the edges that a horizontal ray from p towards larger x crosses; an odd count means
// inside. In the square from (0, 0) to (10, 10), the point (5, 5) crosses only the edge at x = 10.
bool PolygonSelection::contains(QPointF p) const
{
    if (vertices.size() < 3)
        return false;
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too.
    for (std::size_t i = 0, j = vertices.size() - 1; i < vertices.size(); j = i++) {
        const QPointF& a = vertices[i];
        const QPointF& b = vertices[j];
        // One end must lie strictly beyond p.y and the other not. This counts a vertex on the ray
        // consistently for its two edges and skips horizontal edges, which would divide by zero
        // below.
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double crossing = a.x() + (p.y() - a.y()) / (b.y() - a.y()) * (b.x() - a.x());
            if (p.x() < crossing)
                inside = !inside;
        }
    }
    return inside;
}

// Infinity for no vertices keeps an empty polygon out of any finite tolerance.
double PolygonSelection::distanceToOutline(QPointF p) const
{
    if (vertices.empty())
        return std::numeric_limits<double>::infinity();
    if (vertices.size() == 1)
        return distance(p, vertices.front());
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // The modulo joins the last vertex to the first.
        const double d = SelectionGeometry::distanceToSegment(
            p, vertices[i], vertices[(i + 1) % vertices.size()]);
        if (d < best)
            best = d;
    }
    return best;
}

std::optional<SelectionHit> PolygonSelection::hitTest(QPointF point, double) const
{
    if (!SelectionGeometry::containsHalfOpen(hitBounds, point))
        return std::nullopt;
    // Measured to the centre of the bounds for tolerance hits too; the distance to the outline
    // only decides whether the point is near enough.
    const double d = distance(point, bounds.center());
    if (std::isnan(d))
        return std::nullopt;
    if (contains(point))
        return hit(SelectionHitKind::direct, d);
    if (distanceToOutline(point) <= tolerance)
        return hit(SelectionHitKind::tolerance, d);
    return std::nullopt;
}

bool PolygonSelection::equals(const SelectionShape& other) const
{
    auto* o = dynamic_cast<const PolygonSelection*>(&other);
    if (!o || o->vertices.size() != vertices.size())
        return false;
    // The sizes were found equal above, so the index is valid in both lists.
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!same(vertices[i], o->vertices[i]))
            return false;
    return same(tolerance, o->tolerance) && same(bounds, o->bounds)
        && same(hitBounds, o->hitBounds);
}

std::size_t PolygonSelection::hash() const
{
    std::size_t seed = 3;
    for (const QPointF& v : vertices)
        mix(seed, v);
    mix(seed, tolerance);
    mix(seed, bounds);
    mix(seed, hitBounds);
    return seed;
}

// Gives the number of vertices and leaves out hitBounds, so unequal polygons can print the same
// text.
QString PolygonSelection::toString() const
{
    return QStringLiteral("PolygonSelection(vertices: %1, tolerance: %2, bounds: %3)")
        .arg(QString::number(vertices.size()), text(tolerance), text(bounds));
}

std::optional<SelectionHit> SegmentSelection::hitTest(QPointF point, double) const
{
    double e = SelectionGeometry::distanceToSegment(point, start, end);
    // With isRadius, the circle around start through end can be hit as well, and the nearer of the
    // two counts. For start (0, 0) and end (10, 0), the point (0, 12) is 10 or more from the
    // segment but 2 from the circle, so e is 2.
    if (isRadius) {
        const double r = std::fabs(distance(point, start) - distance(end, start));
        e = std::min(e, r);
    }
    if (e <= directTolerance)
        return hit(SelectionHitKind::direct, e);
    if (e <= outerTolerance)
        return hit(SelectionHitKind::tolerance, e);
    return std::nullopt;
}

bool SegmentSelection::equals(const SelectionShape& other) const
{
    auto* o = dynamic_cast<const SegmentSelection*>(&other);
    return o && same(start, o->start) && same(end, o->end) && isRadius == o->isRadius
        && same(directTolerance, o->directTolerance) && same(outerTolerance, o->outerTolerance);
}

std::size_t SegmentSelection::hash() const
{
    std::size_t seed = 4;
    mix(seed, start);
    mix(seed, end);
    mix(seed, isRadius ? 1.0 : 0.0);
    mix(seed, directTolerance);
    mix(seed, outerTolerance);
    return seed;
}

// The two tolerances are compared and hashed but not printed.
QString SegmentSelection::toString() const
{
    return QStringLiteral("SegmentSelection(start: %1, end: %2, isRadius: %3)")
        .arg(text(start), text(end), isRadius ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace velmora
