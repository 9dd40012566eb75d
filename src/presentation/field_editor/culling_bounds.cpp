/*
 * Works out where an object lies from its type, its properties and its state. Types with a shape
 * of their own read it from the properties; the rest get a square centred on the state's position.
 * A property that is absent or does not read leads to a fallback box, so the caller gets a
 * rectangle in either case.
 */
#include "presentation/field_editor/culling_bounds.h"

#include "domain/editor/object_properties.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora {

namespace {

QRectF square(const Position& centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

// The box of the points, grown by `padding` on each side; none without a point.
std::optional<QRectF> boxOf(const std::vector<Position>& points, double padding)
{
    if (points.empty())
        return std::nullopt;
    // Starts from the first point and not from 0: points between 0.6 and 0.8 would otherwise give
    // a box reaching back to the field's corner.
    double left = points.front().x();
    double right = left;
    double top = points.front().y();
    double bottom = top;
    for (const Position& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(
        QPointF(left - padding, top - padding), QPointF(right + padding, bottom + padding));
}

} // namespace

QRectF cullingBoundsOf(const StrategyObject& object, const ObjectState& state,
    const std::optional<QRectF>& selectionCore)
{
    using T = StrategyObjectType;
    const JsonMap& props = object.properties();
    const Position& p = state.position();
    switch (object.type()) {
    case T::drawing:
        // The points are absolute, so the state's position plays no part. Without a point, the box
        // is the one a single point at (0.5, 0.5) would get.
        return boxOf(ObjectProperties::points(props, "points"), 0.01)
            .value_or(QRectF(QPointF(0.49, 0.49), QPointF(0.51, 0.51)));
    case T::annotation: {
        if (!selectionCore)
            return square(p, 0.06);
        // The core is laid out about the anchor: its corners' reach is their own length.
        double reach = 0;
        // A core from (-0.03, -0.01) to (0.03, 0.01) has a reach of about 0.0316, so the square's
        // side is about 0.063.
        for (const QPointF& corner : { selectionCore->topLeft(), selectionCore->topRight(),
                 selectionCore->bottomLeft(), selectionCore->bottomRight() })
            reach = std::max(reach, std::hypot(corner.x(), corner.y()));
        return square(p, 2 * reach);
    }
    case T::areaHighlight: {
        const Json* bounds = ObjectProperties::member(props, "bounds");
        if (bounds && bounds->is_object()) {
            const auto left = ObjectProperties::number(*bounds, "left");
            const auto top = ObjectProperties::number(*bounds, "top");
            const auto width = ObjectProperties::number(*bounds, "width");
            const auto height = ObjectProperties::number(*bounds, "height");
            // All four numbers or none: with one missing, the square about the position is used,
            // not a box with a guessed side.
            if (left && top && width && height)
                return QRectF(*left, *top, *width, *height);
        }
        return square(p, 0.2);
    }
    case T::polygonAnnotation:
        return boxOf(ObjectProperties::points(props, "vertices"), 0).value_or(square(p, 0.1));
    case T::lining: {
        const QString orientation
            = ObjectProperties::text(props, "orientation").value_or(QStringLiteral("horizontal"));
        // "horizontal" gives a band narrow in x that runs over the full height: x = 0.3 covers
        // 0.295 to 0.305. Any other text gives a band narrow in y.
        return orientation == QLatin1String("horizontal")
            ? QRectF(QPointF(p.x() - 0.005, 0), QPointF(p.x() + 0.005, 1))
            : QRectF(QPointF(0, p.y() - 0.005), QPointF(1, p.y() + 0.005));
    }
    case T::measure: {
        const QPointF end(p.x() + ObjectProperties::number(props, "endDx").value_or(0.0),
            p.y() + ObjectProperties::number(props, "endDy").value_or(0.0));
        // The end may lie left of or above the start. From (0.5, 0.5) with offsets -0.2 and 0.1
        // the width would be -0.2; normalized() makes it left 0.3, width 0.2.
        return QRectF(QPointF(p.x(), p.y()), end).normalized();
    }
    case T::player:
    case T::ball:
    case T::marker:
    case T::cone:
    case T::tacklingBag:
    case T::triangleCone:
    case T::crossMark:
        break;
    }
    return square(p, 0.08);
}

} // namespace velmora
