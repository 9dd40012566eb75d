#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

enum class SelectionHitKind { direct, tolerance };

// A successful hit test; what the distance measures depends on the shape.
struct SelectionHit {
    SelectionHitKind kind = SelectionHitKind::direct;
    double distance = 0.0;
};

// The outline a pointer is tested against, with a larger touch outline. Canvas pixels.
// Rectangles contain a point by the half-open rule (left <= x < right, top <= y < bottom);
// a NaN coordinate or distance never hits. Immutable values.
class SelectionShape {
public:
    virtual ~SelectionShape() = default;
    // `rotation` is the view's rotation in radians; only a rectangle that follows the view uses
    // it.
    virtual std::optional<SelectionHit> hitTest(QPointF point, double rotation) const = 0;
    // The shape's own rectangle (a rectangle's `rect`, a polygon's `bounds`), else nothing.
    virtual std::optional<QRectF> coreRect() const { return std::nullopt; }
    virtual std::size_t hash() const = 0;
    virtual QString toString() const = 0;
    friend bool operator==(const SelectionShape& a, const SelectionShape& b) { return a.equals(b); }

protected:
    virtual bool equals(const SelectionShape& other) const = 0;
};

using SelectionShapePtr = std::shared_ptr<const SelectionShape>;

class CircularSelection final : public SelectionShape {
public:
    CircularSelection(QPointF center, double radius, double hitRadius)
        : center(center)
        , radius(radius)
        , hitRadius(hitRadius)
    {
    }
    QPointF center;
    double radius;
    double hitRadius;

    std::optional<SelectionHit> hitTest(QPointF point, double rotation) const override;
    std::size_t hash() const override;
    QString toString() const override;

protected:
    bool equals(const SelectionShape& other) const override;
};

class RectangularSelection final : public SelectionShape {
public:
    RectangularSelection(QPointF origin, QRectF rect, QRectF hitRect, bool followsViewRotation)
        : origin(origin)
        , rect(rect)
        , hitRect(hitRect)
        , followsViewRotation(followsViewRotation)
    {
    }
    QPointF origin; // the rectangles are relative to it
    QRectF rect;
    QRectF hitRect;
    bool followsViewRotation;

    std::optional<SelectionHit> hitTest(QPointF point, double rotation) const override;
    std::optional<QRectF> coreRect() const override { return rect; }
    std::size_t hash() const override;
    QString toString() const override;

protected:
    bool equals(const SelectionShape& other) const override;
};

class PolygonSelection final : public SelectionShape {
public:
    PolygonSelection(
        std::vector<QPointF> vertices, double tolerance, QRectF bounds, QRectF hitBounds)
        : vertices(std::move(vertices))
        , tolerance(tolerance)
        , bounds(bounds)
        , hitBounds(hitBounds)
    {
    }
    std::vector<QPointF> vertices;
    double tolerance;
    QRectF bounds;
    QRectF hitBounds;

    std::optional<SelectionHit> hitTest(QPointF point, double rotation) const override;
    std::optional<QRectF> coreRect() const override { return bounds; }
    std::size_t hash() const override;
    QString toString() const override;
    // Even-odd rule; fewer than 3 vertices are never inside.
    bool contains(QPointF point) const;
    // Distance to the closed outline; infinity without vertices.
    double distanceToOutline(QPointF point) const;

protected:
    bool equals(const SelectionShape& other) const override;
};

class SegmentSelection final : public SelectionShape {
public:
    SegmentSelection(
        QPointF start, QPointF end, bool isRadius, double directTolerance, double outerTolerance)
        : start(start)
        , end(end)
        , isRadius(isRadius)
        , directTolerance(directTolerance)
        , outerTolerance(outerTolerance)
    {
    }
    QPointF start;
    QPointF end;
    bool isRadius;
    double directTolerance;
    double outerTolerance;

    std::optional<SelectionHit> hitTest(QPointF point, double rotation) const override;
    std::size_t hash() const override;
    QString toString() const override;

protected:
    bool equals(const SelectionShape& other) const override;
};

namespace SelectionGeometry {
bool containsHalfOpen(const QRectF& rect, QPointF point);
double distanceToSegment(QPointF p, QPointF a, QPointF b);
// The smallest rectangle holding the points; nothing for no points.
std::optional<QRectF> boundingBox(const std::vector<QPointF>& points);
} // namespace SelectionGeometry

} // namespace velmora
