/*
 * Checks the geometry that ObjectGeometryService derives from an object and its state, and the hit
 * tests of the selection shapes. The helpers build small inputs on a 2000 x 1400 canvas and
 * geometryOf() runs them through calculateGeometry; tests then cast the resulting selection to its
 * concrete shape to read radii, rectangles and tolerances. The shape tests build their selections
 * directly and need no field. The text metrics cache outlives a single test, so the test that
 * counts its entries clears it first.
 */
#include "domain/editor/object_geometry_service.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velmora {
namespace {

// At 20 pixels per metre, 100 x 70 metres give 2000 x 1400, the size of geometryCanvas. The two
// have to be changed together.
FieldConfiguration field(double ppm = 20.0)
{
    return FieldConfiguration(
        FieldConfiguration::Fields { .length = 100, .width = 70, .pixelsPerMeter = ppm });
}

StrategyObject object(StrategyObjectType type, Json properties = Json::object())
{
    return StrategyObject(StrategyObject::Fields {
        .id = QStringLiteral("o"), .type = type, .properties = JsonMap(std::move(properties)) });
}

ObjectState state(double x, double y, Json custom = Json::object(), double rotation = 0.0)
{
    return ObjectState(ObjectState::Fields { .position = Position(x, y),
        .rotation = rotation,
        .customProperties = JsonMap(std::move(custom)) });
}

const QSizeF geometryCanvas(2000, 1400);

ObjectGeometry geometryOf(const StrategyObject& o, const ObjectState& s, double zoom = 1.0)
{
    return ObjectGeometryService::calculateGeometry(geometryCanvas, field(), o, s, 1.0, zoom);
}

// Needs a geometry that has a selection; another shape makes the cast throw std::bad_cast and
// fails the test. The reference points into the geometry, so callers keep that in a named
// variable.
const CircularSelection& circle(const ObjectGeometry& g)
{
    return dynamic_cast<const CircularSelection&>(*g.selection);
}

TEST(ObjectGeometry, BallAtZoomOneHasVisual11Radius20Hit24)
{
    // Three radii grow outwards: what is drawn (11), the selection ring (20) and the area that
    // takes a hit (24). Handles come in a fixed order, rotation first and puck second, which later
    // tests use by index.
    const ObjectGeometry g = geometryOf(object(StrategyObjectType::ball), state(0.5, 0.5));
    ASSERT_TRUE(g.visualRadius);
    EXPECT_DOUBLE_EQ(*g.visualRadius, 11.0);
    EXPECT_DOUBLE_EQ(circle(g).radius, 20.0);
    EXPECT_DOUBLE_EQ(circle(g).hitRadius, 24.0);
    EXPECT_EQ(g.anchor, QPointF(1000, 700));
    ASSERT_EQ(g.handles.size(), 2u);
    EXPECT_EQ(g.handles[0].type, HandleType::rotation);
    EXPECT_EQ(g.handles[1].type, HandleType::dragPuck);
    // rotation: 11 + 10 + 4 + 6 = 31 < 40; puck: ring max(31, 40) + 6 + 4 + 11 = 61 < 70
    EXPECT_EQ(g.handles[0].position, QPointF(1000, 660));
    EXPECT_EQ(g.handles[1].position, QPointF(1000, 770));
}

TEST(ObjectGeometry, AirAndGroundFactors)
{
    // Progress blends from 1 towards the full factor: on the ground 1 - 0.5 x 0.35 = 0.825, in the
    // air 1 + 0.5 x 0.5 = 1.25. When both are given, the ground wins.
    const struct {
        Json custom;
        double factor;
    } cases[] = {
        { Json::object(), 1.0 }, { Json { { "onGround", true } }, 0.65 },
        { Json { { "inAir", true } }, 1.5 },
        { Json { { "onGround", true }, { "inAir", true } }, 0.65 },
        { Json { { "onGroundProgress", 0.5 } }, 0.825 },
        { Json { { "inAirProgress", 0.5 } }, 1.25 },
        { Json { { "inAirProgress", 0 }, { "inAir", true } }, 1.0 }, // progress wins
        { Json { { "onGroundProgress", 0.5 }, { "inAirProgress", 1 } }, 0.825 },
        { Json { { "inAirProgress", "half" } }, 1.0 }, // wrong kind: absent
    };
    for (const auto& row : cases)
        EXPECT_DOUBLE_EQ(ObjectGeometryService::airGroundFactor(
                             StrategyObjectType::player, state(0, 0, row.custom)),
            row.factor)
            << row.custom.dump();
}

// What runs per object and frame places a body exactly where its full geometry does.
TEST(ObjectGeometry, BodyPlacementIsTheGeometrysAnchorAndVisualRadius)
{
    const Json customs[] = { Json::object(), Json { { "inAir", true } },
        Json { { "inAirProgress", 0.37 } }, Json { { "onGroundProgress", 0.8 } } };
    // Walks the enum by number, which relies on its values running from 0 in the order of the
    // names table. A type added there is covered without a change here.
    for (int kind = 0; kind < int(EnumInfo<StrategyObjectType>::names.size()); ++kind) {
        const auto type = static_cast<StrategyObjectType>(kind);
        for (const Json& custom : customs) {
            const StrategyObject o = object(type);
            // Uneven positions and factors other than 1 are used so that a factor left out of one
            // calculation shows up. The zoom of 2.5 goes to calculateGeometry alone: anchor and
            // visual radius must not depend on it. The results are compared exactly, so both ways
            // have to calculate in the same order.
            const ObjectState s
                = ObjectState(ObjectState::Fields { .position = Position(0.31, 0.77),
                    .scale = 1.3,
                    .customProperties = JsonMap(custom) });
            const ObjectGeometry g = ObjectGeometryService::calculateGeometry(
                geometryCanvas, field(), o, s, 1.7, 2.5, 1.4);
            const std::optional<ObjectGeometryService::BodyPlacement> placement
                = ObjectGeometryService::bodyPlacement(geometryCanvas, field(), o, s, 1.7, 1.4);
            ASSERT_EQ(placement.has_value(), g.visualRadius.has_value())
                << EnumInfo<StrategyObjectType>::names[std::size_t(kind)];
            if (!placement)
                continue;
            EXPECT_EQ(placement->anchor, g.anchor);
            EXPECT_EQ(placement->visualRadius, *g.visualRadius)
                << EnumInfo<StrategyObjectType>::names[std::size_t(kind)] << " " << custom.dump();
        }
    }
}

TEST(ObjectGeometry, ZoomZeroUsesTheScreenConstantsAsCanvasPixels)
{
    // Screen sizes are otherwise converted through the zoom, and dividing by 0 would give infinite
    // handle positions. The distances equal those at zoom 1.
    const ObjectGeometry ball = geometryOf(object(StrategyObjectType::ball), state(0.5, 0.5), 0);
    EXPECT_DOUBLE_EQ(circle(ball).hitRadius, 24.0);
    EXPECT_EQ(ball.handles[0].position, QPointF(1000, 660)); // 40
    EXPECT_EQ(ball.handles[1].position, QPointF(1000, 770)); // 70
    for (const HandleGeometry& h : ball.handles) {
        EXPECT_EQ(h.visual, 0.0);
        EXPECT_EQ(h.touchTarget, 22.0);
        EXPECT_TRUE(h.expanded);
    }
    const ObjectGeometry measure
        = geometryOf(object(StrategyObjectType::measure), state(0.5, 0.5), 0);
    const auto& segment = dynamic_cast<const SegmentSelection&>(*measure.selection);
    EXPECT_EQ(segment.directTolerance, 6.0);
    EXPECT_EQ(segment.outerTolerance, 14.0);
    EXPECT_EQ(segment.start, segment.end); // no endDx/endDy: zero length at the centre
}

TEST(ObjectGeometry, DragPuckIsElevenScreenPixelsWithATouchTargetOf22AtEveryZoom)
{
    for (double zoom : { 0.25, 1.0, 3.0, 10.0 }) {
        const ObjectGeometry g
            = geometryOf(object(StrategyObjectType::player), state(0.5, 0.5), zoom);
        const HandleGeometry& puck = g.handles[1];
        // The size on screen is the canvas size times the zoom, so rounding can creep in and the
        // check allows for it. The touch target is a fixed 22.
        EXPECT_NEAR(puck.visual, 11.0, 1e-12);
        EXPECT_EQ(puck.touchTarget, 22.0);
        EXPECT_TRUE(puck.expanded);
    }
}

TEST(ObjectGeometry, AnnotationsNearVerticalExchangeTheirSpacing)
{
    const StrategyObject note
        = object(StrategyObjectType::annotation, { { "annotationText", "Go" } });
    // A half-field canvas makes the two spacings differ: 10 x 2000 / 1000 and 10.
    const FieldConfiguration half(FieldConfiguration::Fields { .length = 100,
        .width = 70,
        .sportSpecificProperties = JsonMap(Json { { "halfFieldMode", true } }) });
    // The right edge checked below includes this width, so text, weight and scale have to match
    // what calculateGeometry measures for the note.
    const QSizeF size = ObjectGeometryService::measureText(QStringLiteral("Go"), 600, 1.0);
    // What counts is the distance from vertical, in either direction: 85, 275 and -85 degrees are
    // 5 away and exchange, while 75 is 15 away and 100.1 is 10.1 away, and they do not.
    const struct {
        double degrees;
        bool exchanged;
    } cases[] = { { 0, false }, { 75, false }, { 85, true }, { 275, true }, { -85, true },
        { 100.1, false } };
    for (const auto& row : cases) {
        const ObjectGeometry g = ObjectGeometryService::calculateGeometry(QSizeF(2000, 1400), half,
            note, state(0.2, 0.2, Json::object(), row.degrees * std::numbers::pi / 180), 1, 1);
        const auto& rect = dynamic_cast<const RectangularSelection&>(*g.selection);
        const double spaceX = row.exchanged ? 10.0 : 20.0;
        const double spaceY = row.exchanged ? 20.0 : 10.0;
        // The rectangle is relative to the origin at (0.2 x 2000, 0.2 x 1400) = (400, 280). A
        // fixed 6 is added to the spacing, so left is -26 normally and -16 when exchanged.
        EXPECT_DOUBLE_EQ(rect.rect.left(), -(6 + spaceX)) << row.degrees;
        EXPECT_DOUBLE_EQ(rect.rect.top(), -(6 + spaceY)) << row.degrees;
        EXPECT_DOUBLE_EQ(rect.rect.right(), size.width() + 6 + spaceX) << row.degrees;
        EXPECT_TRUE(rect.followsViewRotation);
        EXPECT_EQ(rect.origin, QPointF(400, 280));
        ASSERT_EQ(g.handles.size(), 5u);
        EXPECT_EQ(g.handles[1].position, rect.rect.topLeft());
        EXPECT_EQ(g.handles[4].type, HandleType::cornerBottomRight);
    }
    EXPECT_FALSE(geometryOf(object(StrategyObjectType::annotation), state(0.2, 0.2)).selection);
}

TEST(ObjectGeometry, ZonesLiningsAndPolygons)
{
    // The bounds are widened by 0.01 on each side: left 0.1 - 0.01 = 0.09, right 0.1 + 0.1 + 0.01
    // = 0.21, each times 2000.
    const ObjectGeometry area
        = geometryOf(object(StrategyObjectType::areaHighlight,
                         { { "bounds", { { "left", 0.1 }, { "top", "x" } } } }),
            state(0, 0));
    const auto& rect = dynamic_cast<const RectangularSelection&>(*area.selection);
    // top of the wrong kind reads 0, width and height default to 0.1
    EXPECT_NEAR(rect.rect.left(), 0.09 * 2000, 1e-9);
    EXPECT_NEAR(rect.rect.top(), -0.01 * 1400, 1e-9);
    EXPECT_NEAR(rect.rect.right(), 0.21 * 2000, 1e-9);
    EXPECT_EQ(area.handles.size(), 8u);
    EXPECT_EQ(area.handles[7].type, HandleType::edgeRight);
    EXPECT_FALSE(geometryOf(object(StrategyObjectType::areaHighlight), state(0, 0)).selection);

    const ObjectGeometry polygon
        = geometryOf(object(StrategyObjectType::polygonAnnotation,
                         { { "vertices",
                             Json::array({ Json { { "x", 0.1 }, { "y", 0.1 } }, 3,
                                 Json { { "x", 0.2 }, { "y", 0.1 } } }) } }),
            state(0, 0));
    EXPECT_FALSE(polygon.selection); // two valid points: minimal

    // A vertical lining is a band across the full width. Its y alone places it, 0.5 - 0.03 = 0.47
    // at the top; x = 0.3 has no effect.
    const ObjectGeometry lining = geometryOf(
        object(StrategyObjectType::lining, { { "orientation", "vertical" } }), state(0.3, 0.5));
    const auto& band = dynamic_cast<const RectangularSelection&>(*lining.selection);
    EXPECT_EQ(band.rect.left(), 0.0);
    EXPECT_EQ(band.rect.right(), 2000.0);
    EXPECT_NEAR(band.rect.top(), 0.47 * 1400, 1e-9);
    EXPECT_TRUE(lining.handles.empty());
    EXPECT_FALSE(geometryOf(object(StrategyObjectType::drawing), state(0, 0)).selection);
}

TEST(ObjectGeometry, TextMetricsCacheDropsTheOldestEntryAt257)
{
    // Entries left by earlier tests would be dropped first and change which texts remain. From
    // empty, the 257th text exceeds the limit of 256 and pushes out "0", while "1" stays.
    ObjectGeometryService::clearTextMetricsCache();
    for (int i = 0; i < 257; ++i)
        ObjectGeometryService::measureText(QString::number(i), 100, 1.0);
    EXPECT_EQ(ObjectGeometryService::textMetricsCacheSize(), 256u);
    EXPECT_FALSE(ObjectGeometryService::textMetricsCached(QStringLiteral("0"), 1.0, 100));
    EXPECT_TRUE(ObjectGeometryService::textMetricsCached(QStringLiteral("1"), 1.0, 100));
}

TEST(SelectionShape, CircleHits)
{
    // Both radii are inclusive for a direct hit at 10 and reach 24 for a tolerant one, so 20 is a
    // tolerant hit and 25 a miss. A NaN coordinate has to miss as well.
    const CircularSelection c(QPointF(100, 100), 10, 24);
    const struct {
        QPointF p;
        std::optional<SelectionHitKind> kind;
        double distance;
    } cases[] = { { { 105, 100 }, SelectionHitKind::direct, 5 },
        { { 110, 100 }, SelectionHitKind::direct, 10 },
        { { 120, 100 }, SelectionHitKind::tolerance, 20 }, { { 125, 100 }, std::nullopt, 0 },
        { { std::nan(""), 100 }, std::nullopt, 0 } };
    for (const auto& row : cases) {
        const auto hit = c.hitTest(row.p, 0);
        ASSERT_EQ(hit.has_value(), row.kind.has_value()) << row.p.x();
        if (hit) {
            EXPECT_EQ(hit->kind, *row.kind);
            EXPECT_DOUBLE_EQ(hit->distance, row.distance);
        }
    }
}

TEST(SelectionShape, RectangleIsHalfOpenAndTurnsWithTheViewOnlyWhenItFollowsIt)
{
    const RectangularSelection r(
        QPointF(0, 0), QRectF(0, 0, 10, 10), QRectF(-10, -10, 30, 30), false);
    // Left and top edges belong to the rectangle, right and bottom ones do not. At x = 10 the
    // point has left the core but is within the outer rectangle; at x = 20 it has left that too.
    // Distance is measured from the centre.
    EXPECT_EQ(r.hitTest(QPointF(10, 5), 0)->kind, SelectionHitKind::tolerance);
    EXPECT_EQ(r.hitTest(QPointF(0, 0), 0)->kind, SelectionHitKind::direct);
    EXPECT_FALSE(r.hitTest(QPointF(20, 5), 0));
    EXPECT_DOUBLE_EQ(r.hitTest(QPointF(5, 5), 0)->distance, 0.0);
    // A rotated view turns the local point (1, 0) into (0, 1) for a rectangle that follows it.
    const RectangularSelection follows(
        QPointF(0, 0), QRectF(-0.5, 0.5, 1, 1), QRectF(-0.5, 0.5, 1, 1), true);
    // Turned by a quarter, the point lies at (0, 1), inside x -0.5 to 0.5 and y 0.5 to 1.5.
    // Unturned, its y of 0 misses.
    EXPECT_TRUE(follows.hitTest(QPointF(1, 0), std::numbers::pi / 2));
    EXPECT_FALSE(follows.hitTest(QPointF(1, 0), 0));
    const RectangularSelection fixed(
        QPointF(0, 0), QRectF(-0.5, 0.5, 1, 1), QRectF(-0.5, 0.5, 1, 1), false);
    EXPECT_FALSE(fixed.hitTest(QPointF(1, 0), std::numbers::pi / 2));
}

TEST(SelectionShape, PolygonHits)
{
    const PolygonSelection square({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }, 3,
        QRectF(0, 0, 10, 10), QRectF(-3, -3, 16, 16));
    // The point is 2 outside the right edge, within the tolerance of 3. The reported distance is
    // not that 2 but 12 - 5 = 7.
    const auto outside2 = square.hitTest(QPointF(12, 5), 0);
    ASSERT_TRUE(outside2);
    EXPECT_EQ(outside2->kind, SelectionHitKind::tolerance);
    EXPECT_DOUBLE_EQ(outside2->distance, 7.0); // to the bounds' centre
    EXPECT_FALSE(square.hitTest(QPointF(14, 5), 0)); // outside the hit bounds
    // Larger hit bounds let the same point through to the outline check, which refuses it because
    // 4 is more than 3.
    const PolygonSelection wide({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }, 3,
        QRectF(0, 0, 10, 10), QRectF(-30, -30, 70, 70));
    EXPECT_FALSE(wide.hitTest(QPointF(14, 5), 0)); // 4 from the outline
    EXPECT_EQ(square.hitTest(QPointF(5, 5), 0)->kind, SelectionHitKind::direct);
    // Two vertices enclose no area, so nothing is inside, yet the outline between them can still
    // be hit: the point is 2 away.
    const PolygonSelection two(
        { { 0, 0 }, { 10, 0 } }, 3, QRectF(0, 0, 10, 0), QRectF(-3, -3, 16, 6));
    EXPECT_FALSE(two.contains(QPointF(5, 0)));
    EXPECT_EQ(two.hitTest(QPointF(5, 2), 0)->kind, SelectionHitKind::tolerance);
}

TEST(SelectionShape, SegmentHitsTheCircleOfARadiusMeasure)
{
    // The third argument makes the segment a radius, so the circle of radius 10 around its start
    // can be hit as well as the line. (0, 10) lies on that circle.
    const SegmentSelection radius(QPointF(0, 0), QPointF(10, 0), true, 6, 14);
    const auto onCircle = radius.hitTest(QPointF(0, 10), 0);
    ASSERT_TRUE(onCircle);
    EXPECT_EQ(onCircle->kind, SelectionHitKind::direct);
    EXPECT_DOUBLE_EQ(onCircle->distance, 0.0);
    // Without the circle the same point is 10 from the segment: outside a tolerance of 9, but
    // within one of 10, since the limit is inclusive.
    EXPECT_FALSE(
        SegmentSelection(QPointF(0, 0), QPointF(10, 0), false, 6, 9).hitTest(QPointF(0, 10), 0));
    EXPECT_EQ(SegmentSelection(QPointF(0, 0), QPointF(10, 0), false, 6, 10)
                  .hitTest(QPointF(0, 10), 0)
                  ->kind,
        SelectionHitKind::tolerance);
    // A segment of zero length is treated as a point, which avoids dividing by its length: sqrt(3
    // x 3 + 4 x 4) = 5.
    const SegmentSelection point(QPointF(3, 4), QPointF(3, 4), false, 6, 14);
    EXPECT_DOUBLE_EQ(point.hitTest(QPointF(0, 0), 0)->distance, 5.0);
}

TEST(SelectionShape, CoreBoundsNormalisedAndEquality)
{
    ObjectGeometry g;
    g.fieldSize = QSizeF(2000, 1000);
    // The core rectangle is used, not the outer one: 100 / 2000 = 0.05 and 300 / 2000 = 0.15
    // across, 50 / 1000 and 150 / 1000 down. A field without width gives no result, as it cannot
    // be divided by.
    g.selection = std::make_shared<RectangularSelection>(
        QPointF(0, 0), QRectF(QPointF(100, 50), QPointF(300, 150)), QRectF(0, 0, 1, 1), false);
    const std::optional<QRectF> core = g.selectionCoreBoundsNormalized();
    ASSERT_TRUE(core);
    EXPECT_DOUBLE_EQ(core->left(), 0.05);
    EXPECT_DOUBLE_EQ(core->top(), 0.05);
    EXPECT_DOUBLE_EQ(core->right(), 0.15);
    EXPECT_DOUBLE_EQ(core->bottom(), 0.15);
    g.fieldSize = QSizeF(0, 1000);
    EXPECT_FALSE(g.selectionCoreBoundsNormalized());
    // The valid size is put back so that the circle alone explains the empty result.
    g.fieldSize = QSizeF(2000, 1000);
    g.selection = std::make_shared<CircularSelection>(QPointF(1, 1), 1, 2);
    EXPECT_FALSE(g.selectionCoreBoundsNormalized());

    EXPECT_EQ(CircularSelection(QPointF(1, 1), 1, 2), CircularSelection(QPointF(1, 1), 1, 2));
    // Shapes compare by value, so a NaN radius makes a shape unequal even to one built the same
    // way.
    EXPECT_FALSE(CircularSelection(QPointF(1, 1), std::nan(""), 2)
        == CircularSelection(QPointF(1, 1), std::nan(""), 2));
    // Compared through the base class, shapes of different kinds are unequal even where their
    // numbers agree.
    EXPECT_FALSE(static_cast<const SelectionShape&>(CircularSelection(QPointF(0, 0), 1, 2))
        == SegmentSelection(QPointF(0, 0), QPointF(0, 0), false, 1, 2));
    // The visual size is canvas size times zoom, 2 x 5 = 10 pixels; the touch target stays at 22.
    EXPECT_EQ(HandleGeometry::create(QPointF(1, 2), HandleType::edgeTop, 2, 5).toString(),
        QStringLiteral("HandleGeometry(HandleType.edgeTop, (1.0, 2.0), visual: 10.0px, touch: "
                       "22.0px)"));
}

} // namespace
} // namespace velmora
