/*
 * Checks the geometry behind the editor canvas: mapping between field positions and canvas pixels,
 * ranking the objects under a pointer, turning a selection and picking the object that leads a
 * turn. Positions are fractions of the field, with (0.5, 0.5) at its centre, while canvas points
 * are pixels, so the expected numbers depend on the field's size as well as on the angle or scale.
 * Tables of cases feed one loop per test, and no state passes from one test to another.
 */
#include "domain/editor/field_projection.h"

#include "domain/editor/object_hit_candidate.h"
#include "domain/editor/selection_turn.h"
#include "support/json_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace velmora {
namespace {

constexpr double pi = std::numbers::pi;
using testing::kNaN;
const double inf = std::numeric_limits<double>::infinity();

// The viewport centre is (400, 300), which is where the field centre lands when there is no pan.
// The field differs from the viewport in size and in shape, so mixing up the two, or width and
// height, changes the results.
FieldProjection projection(double scale = 0.5, double rotation = 0, QPointF pan = {})
{
    return FieldProjection { QSizeF(800, 600), QSizeF(2000, 1400), scale, pan, rotation };
}

// Position (0, 0) lies (-1000, -700) from the field centre; halved by the scale and added to (400,
// 300) it gives (-100, -50). A quarter turn takes the scaled offset (500, 0) of position (1, 0.5)
// to (0, 500), hence (400, 800). Pan is added in canvas pixels and is not scaled.
TEST(FieldProjection, MapsPositionsAboutTheFieldCentre)
{
    struct Case {
        FieldProjection p;
        Position position;
        QPointF screen;
    } cases[] = {
        { projection(), Position(0.5, 0.5), QPointF(400, 300) },
        { projection(), Position(0, 0), QPointF(-100, -50) },
        { projection(0.5, pi / 2), Position(1, 0.5), QPointF(400, 800) },
        { projection(0.5, 0, QPointF(10, -20)), Position(0.5, 0.5), QPointF(410, 280) },
    };
    for (const Case& c : cases) {
        const QPointF s = c.p.toCanvas(c.position);
        EXPECT_NEAR(s.x(), c.screen.x(), 1e-9);
        EXPECT_NEAR(s.y(), c.screen.y(), 1e-9);
    }
}

TEST(FieldProjection, RoundTripsAndRefusesWhatCannotMap)
{
    // Position(1.2, -0.1) lies outside the field and must still come back unchanged, so neither
    // direction may clamp to the field's edges.
    for (double rotation : { 0.0, 0.3, pi / 2, pi, 4.71239 })
        for (Position pos : { Position(0, 0), Position(0.25, 0.8), Position(1.2, -0.1) }) {
            const FieldProjection p = projection(1.7, rotation, QPointF(33, -12));
            const auto back = p.toField(p.toCanvas(pos));
            ASSERT_TRUE(back);
            EXPECT_NEAR(back->x(), pos.x(), 1e-12);
            EXPECT_NEAR(back->y(), pos.y(), 1e-12);
        }
    struct Case {
        const char* name;
        FieldProjection p;
    } unusable[] = {
        { "zero scale", projection(0) },
        { "infinite scale", projection(inf) },
        { "NaN scale", projection(kNaN) },
        { "negative scale", projection(-1) },
        { "no viewport width", { QSizeF(0, 600), QSizeF(2000, 1400), 1, {}, 0 } },
        { "no field height", { QSizeF(800, 600), QSizeF(2000, 0), 1, {}, 0 } },
        { "NaN field width", { QSizeF(800, 600), QSizeF(kNaN, 1400), 1, {}, 0 } },
    };
    // toField has to divide by the scale and the field's size, so it returns nothing for an
    // unusable projection instead of an infinite or NaN position.
    for (const Case& c : unusable) {
        EXPECT_FALSE(c.p.isUsable()) << c.name;
        EXPECT_FALSE(c.p.toField(QPointF(400, 300))) << c.name;
    }
    // A zero scale shrinks every offset to nothing, so the corner lands on the viewport centre.
    // toCanvas has no empty result, so a caller that cares must ask isUsable first.
    EXPECT_EQ(projection(0).toCanvas(Position(0, 0)), QPointF(400, 300)); // still computed
}

TEST(FieldProjection, EqualityAndHash)
{
    EXPECT_EQ(projection(), projection());
    EXPECT_EQ(projection().hash(), projection().hash());
    EXPECT_NE(projection(0.5, 0, QPointF(0, 1)), projection());
    // NaN is unequal to itself, so two projections built alike still differ when their scale is
    // NaN.
    EXPECT_NE(projection(kNaN), projection(kNaN));
}

ObjectHitCandidate candidate(const char* id, int depth, SelectionHitKind kind, double d)
{
    return { id, depth, { kind, d } };
}

// A direct hit outranks a tolerance hit whatever the distance. Among direct hits depth decides and
// distance is ignored: depth 5 at distance 20 beats depth 2 at distance 1. Among tolerance hits
// distance decides first, and depth only breaks a tie.
TEST(HitRanking, DirectFirstThenDepthOrDistance)
{
    using K = SelectionHitKind;
    struct Case {
        const char* name;
        std::vector<ObjectHitCandidate> candidates;
        std::vector<QString> ranked;
    } cases[] = {
        { "none", {}, {} },
        { "direct beats a nearer tolerance",
            { candidate("t", 9, K::tolerance, 1), candidate("d", 0, K::direct, 30) },
            { "d", "t" } },
        { "direct: deeper first",
            { candidate("shallow", 2, K::direct, 1), candidate("deep", 5, K::direct, 20) },
            { "deep", "shallow" } },
        { "tolerance: nearer first",
            { candidate("far", 9, K::tolerance, 4), candidate("near", 0, K::tolerance, 3) },
            { "near", "far" } },
        { "tolerance: equal distance, deeper first",
            { candidate("a", 0, K::tolerance, 3), candidate("b", 9, K::tolerance, 3) },
            { "b", "a" } },
        { "NaN distance last",
            { candidate("kNaN", 1, K::tolerance, kNaN), candidate("x", 0, K::tolerance, 100) },
            { "x", "kNaN" } },
        { "negative zero before zero",
            { candidate("pos", 3, K::tolerance, 0.0), candidate("neg", 1, K::tolerance, -0.0) },
            { "neg", "pos" } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rankHitCandidates(c.candidates), c.ranked) << c.name;
        // The same candidates in the opposite order must rank the same, which shows that the
        // result comes from the comparison and not from the order of input. The signed zero case
        // needs this too: were -0.0 and 0.0 a tie, depth would put "pos" first.
        std::vector<ObjectHitCandidate> reversed(c.candidates.rbegin(), c.candidates.rend());
        EXPECT_EQ(rankHitCandidates(reversed), c.ranked) << c.name << " reversed";
    }
}

TEST(SelectionTurn, NormalizeAndSnapStops)
{
    EXPECT_DOUBLE_EQ(SelectionTurn::normalize(-0.1), 2 * pi - 0.1);
    // A full turn wraps to exactly zero, so the upper end of the range is excluded.
    EXPECT_EQ(SelectionTurn::normalize(SelectionTurn::fullTurn), 0.0);
    EXPECT_DOUBLE_EQ(SelectionTurn::normalize(7), 7 - 2 * pi);
    // The stop at pi / 12 is about 0.2618. The angle 0.22 is 0.042 away and snaps, while 0.20 is
    // 0.062 away and does not, so the reach of a stop lies between those two distances. An angle
    // just below zero snaps to 0.0, not to a full turn.
    struct Case {
        double angle;
        std::optional<double> stop;
    } cases[] = {
        { 0.27, pi / 12 },
        { 0.22, pi / 12 },
        { 0.20, std::nullopt },
        { -0.01, 0.0 },
        { 3.14, pi },
        { kNaN, std::nullopt },
    };
    for (const Case& c : cases) {
        const auto stop = SelectionTurn::snapStop(c.angle);
        ASSERT_EQ(stop.has_value(), c.stop.has_value()) << c.angle;
        if (stop) {
            EXPECT_NEAR(*stop, *c.stop, 1e-12) << c.angle;
        }
    }
}

TEST(SelectionTurn, RidersTurnInCanvasPixels)
{
    OrderedMap<QString, double> facings;
    facings.set("p1", 6.0);
    const SelectionTurn turn(facings, QSizeF(2000, 1000),
        { TurnRider { "b1", QPointF(0.5, 0.5), QPointF(0.01, 0), 0.25 } });
    EXPECT_FALSE(turn.isEmpty());
    const auto riders = turn.ridersAfter(pi / 2);
    ASSERT_EQ(riders.size(), 1u);
    EXPECT_NEAR(riders[0].linkOffset.x(), 0.0, 1e-12);
    EXPECT_NEAR(riders[0].linkOffset.y(), 0.02, 1e-12); // 20 px is 0.02 of the height
    EXPECT_NEAR(riders[0].position.y(), 0.52, 1e-12);
    EXPECT_DOUBLE_EQ(riders[0].facing, 0.25 + pi / 2);
    const auto after = turn.facingsAfter(pi / 2);
    // The turned facings come first and the riders follow, in one ordered map.
    EXPECT_EQ(after.keys(), (std::vector<QString> { "p1", "b1" }));
    // 6.0 plus a quarter turn is about 7.57, past a full turn of 6.28, so the result wraps to
    // about 1.29.
    EXPECT_DOUBLE_EQ(*after.find("p1"), 6.0 + pi / 2 - 2 * pi);

    const SelectionTurn empty({}, QSizeF(1, 1), {});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.facingsAfter(1).isEmpty());
}

// The fallback group counts only when the preferred one is empty, so "p9" leads although a ball is
// present. In the centroid case the mean is about (4.67, 0.33), which makes "m" the nearest. In
// the ties both objects are 1 from (1, 0), and the smaller id wins whichever was added first. One
// NaN coordinate leaves the group without a lead, even though "b" is finite.
TEST(TurnLead, NearestTheCentroidTiesToTheSmallerId)
{
    using Group = OrderedMap<QString, QPointF>;
    struct Case {
        const char* name;
        Group fallback;
        Group preferred;
        std::optional<QString> lead;
    } cases[] = {
        { "both empty", {}, {}, std::nullopt },
        { "one preferred", { { "ball", QPointF(0, 0) } }, { { "p9", QPointF(50, 50) } },
            QString("p9") },
        { "fallback when no players", { { "b2", QPointF(0, 0) }, { "b1", QPointF(9, 0) } }, {},
            QString("b1") },
        { "tie, smaller id added last", {}, { { "pB", QPointF(2, 0) }, { "pA", QPointF(0, 0) } },
            QString("pA") },
        { "tie, smaller id added first", {}, { { "pA", QPointF(0, 0) }, { "pB", QPointF(2, 0) } },
            QString("pA") },
        { "nearest the centroid", {},
            { { "a", QPointF(0, 0) }, { "m", QPointF(4, 1) }, { "z", QPointF(10, 0) } },
            QString("m") },
        { "NaN never wins", {}, { { "a", QPointF(kNaN, 0) }, { "b", QPointF(1, 1) } },
            std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(turnLeadOf(c.fallback, c.preferred), c.lead) << c.name;
}

} // namespace
} // namespace velmora
