/*
 * Checks the measuring side of the exercises: how wide a tap may miss, how far the view zooms
 * around a move, and the plane geometry under both. Positions are fractions of the board, while
 * the expected distances are metres, so the field's length and width enter nearly every expected
 * number. The reach tests start with the field's tolerance and the finger size, then follow both
 * into the result for a whole move. The geometry tests cover headings, run shapes and distances,
 * including input with no direction or no points. The tests share no changing state and can run in
 * any order.
 */
#include "domain/services/exercises/exercise_geometry.h"
#include "domain/services/exercises/exercise_reach.h"

#include "exercise_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora::exercises {
namespace {

using namespace testing;

TEST(ExerciseToleranceTest, FieldToleranceAndCloseRadius)
{
    struct Case {
        double length;
        double metres;
        double close;
    };
    // The expected values fit 4 % of the length with a floor of 3 m: 80 m gives 3.2, while 75 m
    // gives exactly 3.0 and is the turning point. The close radius is twice the tolerance in each
    // row.
    const Case cases[] = { { 100.0, 4.0, 8.0 }, { 28.0, 3.0, 6.0 }, { 75.0, 3.0, 6.0 },
        { 80.0, 3.2, 6.4 }, { 2.74, 3.0, 6.0 } };
    for (const Case& c : cases) {
        const auto tolerance = ExerciseTolerance::forField(fieldOf(c.length, 10.0));
        EXPECT_DOUBLE_EQ(tolerance.metres, c.metres) << c.length;
        EXPECT_DOUBLE_EQ(tolerance.closeMetres(), c.close) << c.length;
    }
}

TEST(ExerciseReachTest, FingerFloorAndLeastAsk)
{
    // These figures fit the larger of a fifteenth of the shorter side and a twentieth of the
    // longer, with a floor of 0.5 m. A 12 m square gives 12 / 15 = 0.8; 120 by 84 gives 120 / 20 =
    // 6.0, more than 84 / 15 = 5.6. Swapping the sides must not change the result.
    EXPECT_DOUBLE_EQ(reach::fingerFloorM(12.0, 12.0), 0.8);
    EXPECT_DOUBLE_EQ(reach::fingerFloorM(1.0, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(reach::fingerFloorM(120.0, 84.0), 6.0);
    EXPECT_DOUBLE_EQ(reach::fingerFloorM(84.0, 120.0), 6.0);
    struct Case {
        double length, width, minAsk;
    };
    // The 40 m and 41 m rows pin the step: 40 m still belongs to the smaller fields with 1.6 m,
    // and anything asked on the 41 m field needs 2 m.
    const Case cases[] = { { 100.0, 70.0, 2.0 }, { 28.0, 15.0, 1.6 }, { 2.74, 1.525, 1.0 },
        { 40.0, 20.0, 1.6 }, { 41.0, 20.0, 2.0 } };
    for (const Case& c : cases)
        EXPECT_NEAR(reach::minAskM(fieldOf(c.length, c.width)), c.minAsk, 1e-12) << c.length;
}

TEST(ExerciseReachTest, WorkedMoveZoomsToASquare)
{
    PlayBuilder b;
    const Position from = b.pos(40.0, 35.0);
    const Position to = b.pos(50.0, 35.0);
    // The first spot is 6 m from the end of the move, nearer than the start at 10 m, so it sets
    // the clearance: half of 6 m is the 3 m tolerance. The second is too far away to matter.
    const std::vector<Position> spots { b.pos(56.0, 35.0), b.pos(90.0, 10.0) };
    const ExerciseReach r = reach::ofMove(wholeBoard, spots, b.field(), from, wholeBoard, to);
    // The numbers hang together: four times the 6 m clearance is 24 m, a fifth more is 28.8 m, a
    // fifteenth of that is the 1.92 m finger, and two fingers are the 3.84 m least move.
    EXPECT_NEAR(r.fingerM, 1.92, 1e-12);
    EXPECT_NEAR(r.tolerance.metres, 3.0, 1e-9);
    EXPECT_NEAR(r.minMoveM, 3.84, 1e-12);
    EXPECT_FALSE(r.crowded);
    ASSERT_TRUE(r.area.has_value());
    // The area is square in metres, not in fractions: 28.8 m is 0.288 of the length but about
    // 0.411 of the width, so each side is scaled by its own field dimension.
    EXPECT_NEAR(r.area->width() * 100.0, 28.8, 1e-9);
    EXPECT_NEAR(r.area->height() * 70.0, 28.8, 1e-9);
    // The square is centred between start and end, (0.40 + 0.50) / 2, so both stay in view.
    EXPECT_NEAR((r.area->left + r.area->right) / 2.0, 0.45, 1e-12);
}

TEST(ExerciseReachTest, MovesOfManySizes)
{
    PlayBuilder b;
    struct Case {
        const char* name;
        double moveM;
        double spotM; // distance of the nearest other player from the end; < 0: none
        FieldRect play;
        double tolerance;
        bool zoom;
        bool crowded;
    };
    // The first row has no other player at all and is still crowded, so the distance back to the
    // start counts as clearance too. In both crowded rows half the clearance, 0.25 m and 0.3 m, is
    // below the 0.8 m finger, which then becomes the tolerance.
    const Case cases[] = {
        // side stays at the 10 m base; a 12 m square's finger of 0.8 m
        { "half metre", 0.5, -1.0, wholeBoard, 0.8, true, true },
        // far from anybody: half the clearance is capped at the field's tolerance
        { "open space", 10.0, 30.0, wholeBoard, 4.0, true, false },
        // a long run needs a square no smaller than the whole view: no zoom, the view's
        // fingertip is wider than the field's tolerance
        { "long run", 20.0, 30.0, wholeBoard, 6.0, false, false },
        // a small play area is shown whole: no zoom, the view's finger
        { "small play", 6.0, 4.0, FieldRect { 0.4, 0.4, 0.5, 0.5 }, 2.0, false, false },
        // a team-mate 0.6 m from the end
        { "crowded", 6.0, 0.6, wholeBoard, 0.8, true, true },
    };
    for (const Case& c : cases) {
        const Position from = b.pos(40.0, 35.0);
        const Position to = b.pos(40.0 + c.moveM, 35.0);
        std::vector<Position> spots;
        if (c.spotM >= 0.0)
            spots.push_back(b.pos(40.0 + c.moveM, 35.0 + c.spotM));
        // The play area is the fifth argument, between the start and the end; only the "small
        // play" row passes something other than the whole board.
        const ExerciseReach r = reach::ofMove(wholeBoard, spots, b.field(), from, c.play, to);
        EXPECT_NEAR(r.tolerance.metres, c.tolerance, 1e-9) << c.name;
        EXPECT_EQ(r.area.has_value(), c.zoom) << c.name;
        EXPECT_EQ(r.crowded, c.crowded) << c.name;
        // Holds for every row: a tolerance narrower than the finger would ask for more precision
        // than a tap can give.
        EXPECT_GE(r.tolerance.metres, r.fingerM) << c.name;
        // The 2 m floor is the least ask of a field this long, so a small finger, such as 0.8 m,
        // does not let shorter moves through.
        EXPECT_NEAR(r.minMoveM, std::max(2.0 * r.fingerM, 2.0), 1e-12) << c.name;
    }
}

TEST(ExerciseReachTest, SquareKeepsItsSizeAndStaysOnTheBoard)
{
    const FieldConfiguration field = fieldOf(100.0, 70.0);
    // 20 m on a 100 x 70 field: 0.2 x 0.2857, pushed off the left edge back onto the board
    const FieldRect s = reach::square({ 0.02, 0.5 }, field, wholeBoard, 20.0);
    // Centred on 0.02 the square would run from -0.08 to 0.12; it is shifted, not trimmed, so the
    // full 0.2 remains.
    EXPECT_NEAR(s.left, 0.0, 1e-12);
    EXPECT_NEAR(s.right, 0.2, 1e-12);
    EXPECT_NEAR(s.height(), 20.0 / 70.0, 1e-12);
    // wider than the board along y: centred on the board there and larger than it
    const FieldRect tall = reach::square({ 0.3, 0.1 }, field, wholeBoard, 80.0);
    // 80 m is 80 / 70 = 1.143 of the width, so no shift can fit it; centring leaves about 0.071
    // over at the top and at the bottom.
    EXPECT_NEAR((tall.top + tall.bottom) / 2.0, 0.5, 1e-12);
    EXPECT_LT(tall.top, 0.0);
    EXPECT_GT(tall.bottom, 1.0);
    // Along x the same square does fit: -0.1 to 0.7 is shifted to 0 to 0.8, which moves the centre
    // from 0.3 to 0.4. Each axis is handled on its own.
    EXPECT_NEAR((tall.left + tall.right) / 2.0, 0.4, 1e-12);
    // areaWithin cuts it to the board; no area gives the board
    const ExerciseReach zoomed { {}, 0.0, 0.0, tall, false };
    const FieldRect cut = zoomed.areaWithin(wholeBoard);
    EXPECT_DOUBLE_EQ(cut.top, 0.0);
    EXPECT_DOUBLE_EQ(cut.bottom, 1.0);
    EXPECT_EQ(ExerciseReach {}.areaWithin(wholeBoard), wholeBoard);
    const ExerciseReach inside { {}, 0.0, 0.0, FieldRect { 0.2, 0.2, 0.4, 0.4 }, false };
    EXPECT_EQ(inside.areaWithin(wholeBoard), (FieldRect { 0.2, 0.2, 0.4, 0.4 }));
}

TEST(ExerciseReachTest, PlayAreaOfVisibleStates)
{
    PlayBuilder b;
    b.player("a").player("b");
    b.frame().at("a", 10, 7).at("b", 50, 35, false);
    b.frame().at("a", 20, 14).at("b", 90, 63);
    const auto area = reach::playArea(b.frames());
    ASSERT_TRUE(area.has_value());
    // The corners are the outermost visible positions without a margin: 10 / 100 and 7 / 70 give
    // 0.1, 90 / 100 and 63 / 70 give 0.9.
    EXPECT_EQ(*area, (FieldRect { 0.1, 0.1, 0.9, 0.9 }));
    PlayBuilder hidden;
    hidden.player("a").frame().at("a", 10, 7, false).frame().at("a", 20, 7, false);
    EXPECT_FALSE(reach::playArea(hidden.frames()).has_value());
}

TEST(ExerciseGeometryTest, HeadingsAndAngles)
{
    const FieldConfiguration field = fieldOf(100.0, 100.0);
    // Half a centimetre along each axis is about 7 mm in all, too short for a direction, so the
    // result is empty instead of an arbitrary angle.
    EXPECT_FALSE(geometry::headingDeg({ 0, 0 }, { 0.00005, 0.00005 }, field).has_value());
    EXPECT_DOUBLE_EQ(*geometry::headingDeg({ 0, 0 }, { 0.1, 0 }, field), 0.0);
    // Angles turn from the x axis towards growing y, so a move along positive y is 90 degrees.
    EXPECT_DOUBLE_EQ(*geometry::headingDeg({ 0, 0 }, { 0, 0.1 }, field), 90.0);
    EXPECT_DOUBLE_EQ(*geometry::headingDeg({ 0.1, 0 }, { 0, 0 }, field), 180.0);
    struct Case {
        double a, b, error;
    };
    // The error is the shorter way round and stays within 0 to 180: 170 and -170 differ by 340,
    // which is 20 the other way. Inputs may lie more than a turn apart, as -90 and 630 do.
    const Case cases[] = { { 170, -170, 20 }, { 10, 350, 20 }, { 45, 45, 0 }, { 0, 180, 180 },
        { -90, 630, 0 }, { 0, 540, 180 } };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(geometry::angleErrorDeg(c.a, c.b), c.error) << c.a << " " << c.b;
}

TEST(ExerciseGeometryTest, RunHeadingComesFromItsFirstFifth)
{
    const FieldConfiguration field = fieldOf(100.0, 100.0);
    // 30 m east then 70 m north: the first fifth (20 m) lies on the first segment
    const std::vector<Position> run { { 0.1, 0.1 }, { 0.4, 0.1 }, { 0.4, 0.8 } };
    EXPECT_NEAR(*geometry::pathHeadingDeg(run, field), 0.0, 1e-9);
    // 10 m east then 90 m north: the first fifth reaches 10 m up
    const std::vector<Position> hook { { 0.1, 0.1 }, { 0.2, 0.1 }, { 0.2, 1.0 } };
    // The hook is 100 m long, so its first fifth ends 20 m along at (0.2, 0.2); the straight line
    // there from the start climbs 10 m over 10 m, hence 45 degrees.
    EXPECT_NEAR(*geometry::pathHeadingDeg(hook, field), 45.0, 1e-9);
    EXPECT_FALSE(geometry::pathHeadingDeg({ { 0.1, 0.1 } }, field).has_value());
    EXPECT_FALSE(geometry::pathHeadingDeg({ { 0.1, 0.1 }, { 0.10005, 0.1 } }, field).has_value());
    EXPECT_DOUBLE_EQ(geometry::pathLengthM(hook, field), 100.0);
    EXPECT_DOUBLE_EQ(geometry::pathLengthM({ { 0.5, 0.5 } }, field), 0.0);
}

TEST(ExerciseGeometryTest, PointsAlongAndMirrored)
{
    const FieldConfiguration field = fieldOf(100.0, 50.0);
    const Position a { 0.5, 0.5 };
    // Without a second point there is no direction to follow, so the start comes back unchanged
    // whatever the distance.
    EXPECT_EQ(geometry::along(a, a, field, wholeBoard, 10.0), a);
    const Position ahead = geometry::along(a, { 0.6, 0.5 }, field, wholeBoard, 5.0);
    EXPECT_NEAR(ahead.x(), 0.55, 1e-12);
    const Position behind = geometry::along(a, { 0.6, 0.5 }, field, wholeBoard, -70.0);
    EXPECT_DOUBLE_EQ(behind.x(), 0.0); // clamped
    // The distance is in metres: 5 m is 0.1 of the 50 m width but only 0.05 of the 100 m length.
    const Position down = geometry::along(a, { 0.5, 0.6 }, field, wholeBoard, 5.0);
    EXPECT_NEAR(down.y(), 0.6, 1e-12);
    const Position mirrored = geometry::reflect({ 0.6, 0.7 }, a, wholeBoard);
    EXPECT_NEAR(mirrored.x(), 0.4, 1e-12);
    EXPECT_NEAR(mirrored.y(), 0.3, 1e-12);
    // The mirrored x would be 2 * 0.2 - 0.9 = -0.5 and is clamped to the board's edge; y is
    // unaffected.
    EXPECT_EQ(geometry::reflect({ 0.9, 0.1 }, { 0.2, 0.5 }, wholeBoard), Position(0.0, 0.9));
    EXPECT_EQ(geometry::clampTo({ -1.0, 2.0 }, wholeBoard), Position(0.0, 1.0));
}

TEST(ExerciseGeometryTest, DistancesToRuns)
{
    const FieldConfiguration field = fieldOf(100.0, 100.0);
    const double inf = std::numeric_limits<double>::infinity();
    // With nothing to measure, infinity keeps a missing run from passing any tolerance, which zero
    // would do.
    EXPECT_EQ(geometry::pointToPolylineM({ 0.5, 0.5 }, {}, field), inf);
    EXPECT_EQ(geometry::meanDeviationM({}, { { 0, 0 }, { 1, 0 } }, field), inf);
    EXPECT_DOUBLE_EQ(geometry::pointToPolylineM({ 0.5, 0.5 }, { { 0.5, 0.2 } }, field), 30.0);
    // beyond the segment's end: the distance to the end point
    EXPECT_DOUBLE_EQ(
        geometry::pointToSegmentM({ 0.7, 0.4 }, { 0.1, 0.0 }, { 0.4, 0.0 }, field), 50.0);
    EXPECT_DOUBLE_EQ(
        geometry::pointToSegmentM({ 0.2, 0.1 }, { 0.1, 0.0 }, { 0.4, 0.0 }, field), 10.0);
    EXPECT_DOUBLE_EQ(geometry::pointToSegmentM({ 0.2, 0.1 }, { 0.1, 0.0 }, { 0.1, 0.0 }, field),
        std::sqrt(200.0));
    // The point (0.6, 0.25) is 10 m from the second leg but about 27 m from the first, so the
    // nearest leg must win. The mean then takes that 10 m and the 0 m of a point on the line: 5 m.
    const std::vector<Position> corner { { 0, 0 }, { 0.5, 0 }, { 0.5, 0.5 } };
    EXPECT_DOUBLE_EQ(geometry::pointToPolylineM({ 0.6, 0.25 }, corner, field), 10.0);
    EXPECT_DOUBLE_EQ(
        geometry::meanDeviationM({ { 0.6, 0.25 }, { 0.25, 0.0 } }, corner, field), 5.0);
}

TEST(ExerciseGeometryTest, TruthPathFollowsTheDrawnRun)
{
    const ObjectState from = ObjectState::atPosition({ 0.1, 0.1 });
    const ObjectState straight = ObjectState::atPosition({ 0.5, 0.1 });
    EXPECT_EQ(geometry::truthPath(from, straight),
        (std::vector<Position> { { 0.1, 0.1 }, { 0.5, 0.1 } }));
    const ObjectState curved = straight.copyWith(
        { .trajectoryIn = CopyArg<Trajectory>(Trajectory(
              { { 0.1, 0.1 }, { 0.3, 0.3 }, { 0.5, 0.1 } }, TrajectoryKind::polyline)) });
    const auto path = geometry::truthPath(from, curved);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_NEAR(path[1].x(), 0.3, 1e-12);
    EXPECT_NEAR(path[1].y(), 0.3, 1e-12);
    // One knot does not make a run, so the path falls back to the straight line of two points.
    const ObjectState oneKnot
        = straight.copyWith({ .trajectoryIn = CopyArg<Trajectory>(Trajectory({ { 0.3, 0.3 } })) });
    EXPECT_EQ(geometry::truthPath(from, oneKnot).size(), 2u);
}

} // namespace
} // namespace velmora::exercises
