#include "domain/animation/trajectory_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora {
namespace {

using namespace trajectory_math;

void expectNear(const Position& actual, const Position& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

TEST(TrajectoryMathTest, SmoothPolylineHasTwelvePointsPerSegment)
{
    const std::vector<Position> knots { { 0, 0 }, { 0.2, 0.3 }, { 0.5, 0.1 }, { 0.9, 0.4 } };
    const auto points = sampleCatmullRomPolyline(knots);
    ASSERT_EQ(points.size(), 37u);
    EXPECT_EQ(points.front(), knots.front());
    EXPECT_EQ(points.back(), knots.back());
    expectNear(points[12], knots[1]);
    expectNear(points[24], knots[2]);
    const std::vector<Position> two { { 0, 0 }, { 1, 1 } };
    EXPECT_EQ(sampleCatmullRomPolyline(two), two);
    EXPECT_EQ(sampleCatmullRomPolyline(knots, 1), knots);
}

TEST(TrajectoryMathTest, CoincidentKnotsStayFinite)
{
    const std::vector<Position> knots { { 0, 0 }, { 0.5, 0.5 }, { 0.5, 0.5 }, { 1, 0 } };
    for (const Position& p : sampleCatmullRomPolyline(knots, 8)) {
        EXPECT_TRUE(std::isfinite(p.x()));
        EXPECT_TRUE(std::isfinite(p.y()));
    }
    const Position mid = evaluateTrajectory(
        Trajectory(knots, TrajectoryKind::catmullRom), Position(0, 0), Position(1, 0), 0.5);
    EXPECT_TRUE(std::isfinite(mid.x()) && std::isfinite(mid.y()));
}

TEST(TrajectoryMathTest, PathIsFittedOntoTheTwoKeyframePositions)
{
    // The knots' own frame runs (0,0) to (1,0); the keyframes run (0.2,0.2) to (0.2,0.6): the
    // path is turned by 90 degrees and scaled by 0.4.
    const Trajectory path({ { 0, 0 }, { 0.5, 0.5 }, { 1, 0 } }, TrajectoryKind::polyline);
    const Position start(0.2, 0.2);
    const Position end(0.2, 0.6);
    expectNear(evaluateTrajectory(path, start, end, 0.0), start);
    expectNear(evaluateTrajectory(path, start, end, 1.0), end);
    expectNear(evaluateTrajectory(path, start, end, 0.5), Position(0.0, 0.4));
    const auto drawn = projectTrajectoryForRender(path, start, end);
    ASSERT_EQ(drawn.size(), 3u);
    expectNear(drawn[1], Position(0.0, 0.4));
}

TEST(TrajectoryMathTest, ClosedPathIsOnlyMoved)
{
    const Trajectory loop({ { 0.1, 0.1 }, { 0.3, 0.1 }, { 0.1, 0.1 } });
    const Position start(0.5, 0.5);
    expectNear(evaluateTrajectory(loop, start, start, 0.5), Position(0.7, 0.5));
}

TEST(TrajectoryMathTest, TwoKnotCurveIsTheStraightLine)
{
    const Trajectory path({ { 0, 0 }, { 3, 7 } }, TrajectoryKind::catmullRom);
    expectNear(
        evaluateTrajectory(path, Position(0, 0), Position(1, 1), 0.25), Position(0.25, 0.25));
    EXPECT_EQ(projectTrajectoryForRender(path, Position(0, 0), Position(1, 1)).size(), 2u);
    EXPECT_TRUE(projectTrajectoryForRender(Trajectory({ { 0, 0 } }), {}, {}).empty());
}

TEST(TrajectoryMathTest, ParameterIsClamped)
{
    const ObjectState a = ObjectState::atPosition(Position(0, 0));
    const ObjectState b = ObjectState::atPosition(Position(1, 2));
    struct Case {
        double t;
        double x;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (Case c : { Case { -1.0, 0.0 }, Case { 2.0, 1.0 },
             Case { std::numeric_limits<double>::quiet_NaN(), 0.0 }, Case { inf, 0.0 },
             Case { -inf, 0.0 }, Case { 0.5, 0.5 } }) {
        const Position p = interpolateObjectPosition(a, b, c.t);
        EXPECT_EQ(p.x(), c.x) << c.t;
        EXPECT_EQ(p.y(), 2 * c.x) << c.t;
    }
}

TEST(TrajectoryMathTest, CurveIsFollowedAtConstantSpeed)
{
    const std::vector<Position> knots { { 0, 0 }, { 0.1, 0.0 }, { 1.0, 0.0 } };
    const Trajectory path(knots, TrajectoryKind::catmullRom);
    const ObjectState start = ObjectState::atPosition(Position(0, 0));
    const ObjectState end
        = ObjectState::atPosition(Position(1, 0)).copyWith({ .trajectoryIn = path });
    // Collinear knots: arc length equals x, whatever the knot spacing.
    expectNear(interpolateObjectPosition(start, end, 0.5), Position(0.5, 0.0), 1e-3);
}

TEST(TrajectoryMathTest, DragTrails)
{
    EXPECT_FALSE(simplifyDragPath({ { 0.5, 0.5 } }));
    const auto two = simplifyDragPath({ { 0, 0 }, { 1, 1 } });
    ASSERT_TRUE(two);
    EXPECT_EQ(two->kind(), TrajectoryKind::catmullRom);
    EXPECT_EQ(two->knots().size(), 2u);
    EXPECT_FALSE(buildCurvyTrajectory({ { 0, 0 }, { 1, 1 } }));

    std::vector<Position> nearlyStraight;
    for (int i = 0; i <= 10; ++i)
        nearlyStraight.emplace_back(i / 10.0, (i % 2) * 0.002);
    EXPECT_EQ(simplifyDragPath(nearlyStraight)->knots().size(), 2u);

    std::vector<Position> arc;
    for (int i = 0; i <= 20; ++i) {
        const double a = M_PI * i / 20.0;
        arc.emplace_back(0.5 - 0.3 * std::cos(a), 0.5 - 0.3 * std::sin(a));
    }
    const auto curvy = buildCurvyTrajectory(arc);
    ASSERT_TRUE(curvy);
    EXPECT_GT(curvy->knots().size(), 3u);
    EXPECT_EQ(curvy->knots().front(), arc.front());
    EXPECT_EQ(curvy->knots().back(), arc.back());
}

TEST(TrajectoryMathTest, Straightness)
{
    struct Case {
        std::vector<Position> knots;
        bool straight;
    };
    const std::vector<Case> cases {
        { { { 0, 0 }, { 0.5, 0.01 }, { 1, 0 } }, true },
        { { { 0, 0 }, { 0.5, 0.03 }, { 1, 0 } }, false },
        { { { 0, 0 }, { 1, 0 } }, true },
        { { { 0.3, 0.3 }, { 0.5, 0.9 }, { 0.3, 0.3 } }, true },
        // Doubling back along the chord: no deviation, but far too long.
        { { { 0, 0 }, { 0.8, 0 }, { 0.2, 0 }, { 1, 0 } }, false },
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(isStraightEnough(cases[i].knots), cases[i].straight) << i;
}

} // namespace
} // namespace velmora
