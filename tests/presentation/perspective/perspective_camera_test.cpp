#include "presentation/painters/perspective/perspective_camera.h"

#include "core/json.h"
#include "data/models/json_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velmora {
namespace {

constexpr double pi = std::numbers::pi;
const QSizeF view(800, 600);

// At (0.5, 0.5) of a 128 x 128 m field (so that the test distances are exact in field units),
// looking along +x with a 90-degree field of view.
PerspectiveCamera camera()
{
    PerspectiveCamera c;
    c.eyePosition = Position(0.5, 0.5);
    c.fov = pi / 2;
    c.metersPerUnitX = 128;
    c.metersPerUnitY = 128;
    return c;
}

// The point `meters` straight ahead of the eye and `right` metres to its right.
Position ahead(double meters, double right = 0)
{
    return { 0.5 + meters / 128, 0.5 + right / 128 };
}

TEST(PerspectiveCamera, FocalLengthPitchAndHorizon)
{
    const PerspectiveCamera c = camera();
    EXPECT_DOUBLE_EQ(c.focalLength(view), 400.0);
    EXPECT_NEAR(c.basePitch(view), 0.2213, 5e-5);
    EXPECT_DOUBLE_EQ(c.basePitch(view), std::atan2(90.0, 400.0));
    // A distant ground point straight ahead converges on the horizon at 35 % of the height.
    const auto far = c.projectToScreen(ahead(2000), view);
    ASSERT_TRUE(far);
    EXPECT_NEAR(far->screen.x(), 400, 1e-9);
    EXPECT_NEAR(far->screen.y(), 210, 0.5);
    EXPECT_GT(far->screen.y(), 210);
    // A point at eye height lies on the horizon at any distance.
    for (const double d : { 2.0, 10.0, 45.0 }) {
        const auto p = c.projectToScreen(ahead(d), view, c.eyeHeight);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->screen.y(), 0.35 * 600, 1e-9) << d;
    }
}

TEST(PerspectiveCamera, NearPlaneCutsAtHalfAMetre)
{
    PerspectiveCamera c = camera();
    // With no pitch and the point at eye height, the forward depth is the distance ahead.
    c.lookOffsetPitch = -c.basePitch(view);
    const Position onPlane = ahead(0.5);
    EXPECT_FALSE(c.projectToScreen(onPlane, view, c.eyeHeight));
    const ProjectedPoint clamped = c.projectToScreenClamped(onPlane, view, c.eyeHeight);
    EXPECT_DOUBLE_EQ(clamped.depth, 0.5);
    EXPECT_DOUBLE_EQ(clamped.scale, 800.0);
    EXPECT_TRUE(clamped.isVisible);
    const ProjectedPoint behind = c.projectToScreenClamped(ahead(-3), view, c.eyeHeight);
    EXPECT_DOUBLE_EQ(behind.depth, 0.5);
    EXPECT_TRUE(behind.isVisible);
    const auto inFront = c.projectToScreen(ahead(0.51), view, c.eyeHeight);
    ASSERT_TRUE(inFront);
    EXPECT_NEAR(inFront->depth, 0.51, 1e-12);
}

TEST(PerspectiveCamera, VisibleWithin100PixelsOfTheViewStrictly)
{
    PerspectiveCamera c = camera();
    c.lookOffsetPitch = -c.basePitch(view);
    // 8 m ahead at eye height: x = 400 + 50 x right.
    const auto inside = c.projectToScreen(ahead(8, 9.998), view, c.eyeHeight);
    ASSERT_TRUE(inside);
    EXPECT_NEAR(inside->screen.x(), 899.9, 1e-9);
    EXPECT_TRUE(inside->isVisible);
    const auto edge = c.projectToScreen(ahead(8, 10), view, c.eyeHeight);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->screen.x(), 900.0);
    EXPECT_FALSE(edge->isVisible);
    EXPECT_FALSE(c.projectToScreen(ahead(8, -10), view, c.eyeHeight)->isVisible);
    EXPECT_TRUE(c.projectToScreen(ahead(8, -9.998), view, c.eyeHeight)->isVisible);
}

TEST(PerspectiveCamera, YawTurnsTheLookAcrossTheField)
{
    PerspectiveCamera c = camera();
    c.yaw = pi / 2;
    const auto larger = c.projectToScreen({ 0.55, 0.7 }, view);
    const auto smaller = c.projectToScreen({ 0.45, 0.7 }, view);
    ASSERT_TRUE(larger && smaller);
    EXPECT_LT(larger->screen.x(), 400);
    EXPECT_GT(smaller->screen.x(), 400);
    EXPECT_FALSE(c.projectToScreen({ 0.5, 0.3 }, view)); // behind
}

TEST(PerspectiveCamera, DistanceOpacity)
{
    struct Case {
        double meters;
        double opacity;
    };
    for (const Case k :
        { Case { 0, 1 }, Case { 15, 1 }, Case { 47.5, 0.65 }, Case { 80, 0.3 }, Case { 200, 0.3 } })
        EXPECT_NEAR(PerspectiveCamera::getDistanceOpacity(k.meters), k.opacity, 1e-12) << k.meters;
}

TEST(PerspectiveCamera, NearPlaneClipFraction)
{
    PerspectiveCamera c = camera();
    c.eyeHeight = 0; // ground points then have forward depth = distance ahead at any pitch
    c.lookOffsetPitch = -c.basePitch(view);
    struct Case {
        double a;
        double b;
        double t;
    };
    for (const Case k : { Case { 0.3, 1.3, 0.2 }, Case { 0.6, -4, 0 }, Case { 0.2, 0.4, 1 } })
        EXPECT_NEAR(c.clipNearPlanePitchedT(ahead(k.a), ahead(k.b), view), k.t, 1e-9) << k.a;
}

TEST(PerspectiveCamera, EyeHeightFromAirAndGround)
{
    struct Case {
        const char* json;
        double height;
    };
    const Case cases[] = {
        { R"({})", 1.7 },
        { R"({"inAir": true})", 3.2 },
        { R"({"onGroundProgress": 0.5})", 1.105 },
        { R"({"onGround": true})", 0.51 },
        { R"({"inAir": true, "inAirProgress": 0.5})", 2.45 },
        { R"({"inAir": "yes"})", 1.7 },
    };
    for (const Case& k : cases)
        EXPECT_NEAR(PerspectiveCamera::eyeHeightFor(JsonMap(Json::parse(k.json))), k.height, 1e-12)
            << k.json;
}

} // namespace
} // namespace velmora
