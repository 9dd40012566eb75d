/*
 * Checks the first-person view of a play at three levels: the camera's projection alone, the
 * painter's helpers by their return values, and whole paintings by reading pixels from an image.
 * The pixel cases share one scheme: fill a scene and a Play, paint it through a camera, then
 * project a known position with that same camera to find the pixel to read. Positions are
 * fractions of the field, and a tenth of its length is 10 m here, so x = 0.3 seen from x = 0.1 is
 * 20 m ahead. Plain ground colours let a single pixel decide a case.
 */
#include "presentation/painters/perspective/perspective_view_painter.h"

#include "presentation/perspective/perspective_fixture.h"

#include "activities/rugby/rugby_activity.h"
#include "activities/soccer/soccer_activity.h"
#include "core/json.h"
#include "data/models/json_map.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

using namespace perspective_test;

// The near plane lies 0.5 m ahead of the eye. projectToScreen gives nothing for a point closer
// than that, while projectToScreenClamped raises the depth to 0.5 and still returns a point.
// Callers of the first must therefore test the result before they use it.
TEST(PerspectiveCameraTest, ProjectionNearPlaneAndFading)
{
    const PerspectiveCamera camera = cameraAt(0.5, 0.5);
    // Two sizes with different proportions show that the horizon follows the height: row 210 of
    // 600 and row 378 of 1080.
    for (QSize size : { QSize(800, 600), QSize(1920, 1080) }) {
        // Far ahead at eye height converges on the horizon at 35 % of the height.
        const auto far = camera.projectToScreen(Position(1e6, 0.5), QSizeF(size), 1.7);
        ASSERT_TRUE(far);
        EXPECT_NEAR(far->screen.y(), 0.35 * size.height(), 0.01);
    }
    EXPECT_FALSE(camera.projectToScreen(Position(0.5 + 0.4 / fieldLength, 0.5), QSizeF(800, 600),
        1.7)); // 0.4 m ahead: before the near plane
    // The eye is at 0.5, so 0.4 lies 10 m behind it, and the point still counts as visible once
    // its depth is raised.
    const ProjectedPoint clamped = camera.projectToScreenClamped(Position(0.4, 0.5), { 800, 600 });
    EXPECT_EQ(clamped.depth, 0.5);
    EXPECT_TRUE(clamped.isVisible);
    EXPECT_EQ(PerspectiveCamera::getDistanceOpacity(10), 1.0);
    // 0.65 is half way between the 1.0 of near objects and the 0.3 of far ones.
    EXPECT_NEAR(PerspectiveCamera::getDistanceOpacity(47.5), 0.65, 1e-12);
    EXPECT_EQ(PerspectiveCamera::getDistanceOpacity(100), 0.3);
    // A segment from behind the eye to 10 m ahead enters the view part way.
    const double t
        = camera.clipNearPlanePitchedT(Position(0.4, 0.5), Position(0.6, 0.5), QSizeF(800, 600));
    // The segment is 20 m long and passes the eye at t = 0.5. A level camera would meet the near
    // plane at 10.5 / 20 = 0.525; the pitch shifts that, so t is only bounded.
    EXPECT_GT(t, 0.5);
    EXPECT_LT(t, 0.6);
    // A player on the ground sees from below the 1.7 m used above, and one half way through the
    // air from higher up.
    EXPECT_NEAR(
        PerspectiveCamera::eyeHeightFor(JsonMap(Json { { "onGround", true } })), 0.51, 1e-12);
    EXPECT_NEAR(
        PerspectiveCamera::eyeHeightFor(JsonMap(Json { { "inAirProgress", 0.5 } })), 2.45, 1e-12);
}

// The label is two spaces and a hash, then the jersey number if it is text, then a space and the
// name if there is one. The hash stays without a number, and the space belongs to the name, so
// empty properties give a label that ends at the hash.
TEST(PerspectivePainterTest, HudLabels)
{
    struct Case {
        Json properties;
        const char* label;
    } cases[] = {
        { Json { { "jerseyNumber", "12" }, { "playerName", "Ann" } }, "  #12 Ann" },
        { Json { { "playerName", "Ann" } }, "  # Ann" }, { Json::object(), "  #" },
        { Json { { "jerseyNumber", 7 } }, "  #" }, // not text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PerspectiveViewPainter::hudLabel(
                      objectOf(StrategyObjectType::player, "p", 0xFF000000, c.properties)),
            QString::fromUtf8(c.label));
    }
}

// The order is the order of painting, so later items cover earlier ones. Drawings come first
// whatever their distance, then the other objects from far to near, and the annotation last.
TEST(PerspectivePainterTest, SortRules)
{
    Play play;
    // Eye at x = 0.1 looking along +x; everything on the centre line.
    play.add(objectOf(StrategyObjectType::player, "eye"), stateAt(0.1, 0.5));
    // Ball and player share one depth. The ball is added first but must come out second, so that
    // it is painted over the player; the order of adding does not settle the tie.
    play.add(objectOf(StrategyObjectType::ball, "ball"), stateAt(0.3, 0.5));
    play.add(objectOf(StrategyObjectType::player, "same"), stateAt(0.3, 0.5));
    // At 40 m the text is farther away than the player at 10 m, yet it must sort after it.
    play.add(objectOf(StrategyObjectType::annotation, "text"), stateAt(0.5, 0.5));
    play.add(objectOf(StrategyObjectType::player, "near"), stateAt(0.2, 0.5));
    // At 5 m this is the closest object in front of the eye, and still it sorts before the player
    // 50 m away.
    play.add(objectOf(StrategyObjectType::drawing, "drawing"), stateAt(0.15, 0.5));
    play.add(objectOf(StrategyObjectType::player, "far"), stateAt(0.6, 0.5));
    play.add(
        objectOf(StrategyObjectType::cone, "hidden"), stateAt(0.4, 0.5, Json::object(), false));
    play.add(objectOf(StrategyObjectType::cone, "behind"), stateAt(0.05, 0.5));
    // A drawing behind the eye is kept, while the cone at the very same place gives no item.
    play.add(objectOf(StrategyObjectType::drawing, "drawn behind"), stateAt(0.05, 0.5));
    // The cone added earlier is hidden by its state, this one by a flag on the object itself.
    // Either is enough to leave it out.
    auto hiddenObject = objectOf(StrategyObjectType::cone, "off");
    hiddenObject = hiddenObject.copyWith({ .isGloballyVisible = false });
    play.add(hiddenObject, stateAt(0.4, 0.5));
    // The items point into the painter's objects: keep it alive.
    const PerspectiveViewPainter painter = play.painter(cameraAt(0.1, 0.5));
    const auto items = painter.renderItems(QSizeF(800, 600));
    QStringList order;
    // An item without an object stands for a structure, so the pointer is tested before the id is
    // read.
    for (const auto& item : items)
        order << (item.object ? item.object->object->id() : QStringLiteral("structure"));
    EXPECT_EQ(
        order, QStringList({ "drawing", "drawn behind", "far", "same", "ball", "near", "text" }));
}

// shouldRepaint compares a new painter with the previous one. Two painters built from the same
// play and camera need no repaint, while a new scene, a turned camera or a recoloured object asks
// for one.
TEST(PerspectivePainterTest, RepaintTest)
{
    Play play;
    play.add(objectOf(StrategyObjectType::player, "a"), stateAt(0.3, 0.5));
    const auto camera = cameraAt(0.1, 0.5);
    const PerspectiveViewPainter first = play.painter(camera);
    EXPECT_FALSE(play.painter(camera).shouldRepaint(first));
    // The copy keeps equal objects, so the replaced scene is the one difference from the first
    // painter.
    Play rebuilt = play;
    rebuilt.scene = std::make_shared<Perspective3DScene>();
    EXPECT_TRUE(rebuilt.painter(camera).shouldRepaint(first));
    auto turned = camera;
    turned.yaw = 0.1;
    EXPECT_TRUE(play.painter(turned).shouldRepaint(first));
    auto higher = camera;
    higher.eyeHeight = 3; // not part of the test
    EXPECT_FALSE(play.painter(higher).shouldRepaint(first));
    auto nan = camera;
    nan.fov = std::nan("");
    // NaN is unequal to itself, so two painters with the same NaN field of view still count as
    // different and the answer is to repaint.
    EXPECT_TRUE(play.painter(nan).shouldRepaint(play.painter(nan)));
    Play recoloured = play;
    recoloured.objects[0] = recoloured.objects[0].copyWith({ .color = 0xFF00FF00 });
    EXPECT_TRUE(recoloured.painter(camera).shouldRepaint(first));
}

// Intervals are metres along the line, measured from its start. The line is 0.3 of a 100 m field,
// so 30 m, and an offset of 2 with dashes and gaps of 5 m gives 2 to 7, 12 to 17 and 22 to 27. The
// next dash would start at 32, past the end.
TEST(PerspectivePainterTest, DashesAndPolygonClipping)
{
    PerspectiveFieldLine line { Position(0, 0), Position(0.3, 0) };
    line.isDashed = true;
    line.dashOffset = 2;
    const auto dashes = PerspectiveViewPainter::dashIntervals(line, 100, 70);
    ASSERT_EQ(dashes.size(), 3u);
    EXPECT_EQ(dashes[0], std::make_pair(2.0, 7.0));
    EXPECT_EQ(dashes[1], std::make_pair(12.0, 17.0));
    EXPECT_NEAR(dashes[2].second, 27.0, 1e-9);
    line.dashOffset = -3;
    // With an offset of -3 the first dash would run from -3 to 2, so its start is cut to 0, where
    // the line begins.
    EXPECT_EQ(PerspectiveViewPainter::dashIntervals(line, 100, 70)[0].first, 0.0);
    // A millionth of 100 m is 0.1 mm, and a line that short gives no dashes at all.
    line.end = Position(0.000001, 0);
    EXPECT_TRUE(PerspectiveViewPainter::dashIntervals(line, 100, 70).empty());

    Play play;
    const auto painter = play.painter(cameraAt(0.5, 0.5));
    // A zone from 10 m behind to 10 m ahead keeps only its part in front of the near plane.
    const auto clipped = painter.clipPolygonNearPlane(
        { { 0.4, 0.4 }, { 0.6, 0.4 }, { 0.6, 0.6 }, { 0.4, 0.6 } }, QSizeF(800, 600));
    // The two corners behind the eye go, and two new ones appear where the long sides cross the
    // near plane, so there are four again.
    ASSERT_EQ(clipped.size(), 4u);
    for (const Position& p : clipped)
        EXPECT_GE(painter.camera().getPitchedForwardDepth(p, QSizeF(800, 600)), 0.5 - 1e-9);
    EXPECT_TRUE(painter.clipPolygonNearPlane({}, QSizeF(800, 600)).empty());
}

// The sky runs from one colour in the top row to a paler one at the horizon, with the ground below
// it. The corner sample near the bottom left shows that a solid ground reaches the edge of the
// image in its exact colour.
TEST(PerspectivePainterPixels, SkyGroundBandsAndLines)
{
    for (QSize size : { QSize(800, 600), QSize(1920, 1080) }) {
        auto scene = std::make_shared<Perspective3DScene>();
        scene->groundStyle.pattern = GroundPattern::solidColor;
        scene->groundStyle.color = 0xFF336633;
        scene->groundStyle.marginWidth = 5; // ignored by a solid ground
        PerspectiveFieldLine line { Position(0.3, 0), Position(0.3, 1) };
        line.strokeWidth = 4;
        line.color = 0xFFFFFFFF;
        scene->lines.push_back(line);
        Play play;
        play.scene = scene;
        const auto camera = cameraAt(0.1, 0.5);
        const QImage image = paintOf(play.painter(camera), size);
        const int horizon = static_cast<int>(0.35 * size.height());
        EXPECT_EQ(image.pixelColor(size.width() / 2, 0), QColor(0x87, 0xCE, 0xEB));
        // Two rows above the horizon the gradient has almost reached its end colour, hence a
        // tolerance instead of an exact match.
        const QColor nearHorizon = image.pixelColor(size.width() / 2, horizon - 2);
        EXPECT_NEAR(nearHorizon.red(), 0xE0, 3);
        EXPECT_EQ(image.pixelColor(5, size.height() - 3), QColor(0x33, 0x66, 0x33));
        // The line crosses the view 20 m ahead. Its projected middle must be pure white, which a
        // pixel on the smoothed edge of the stroke would not be.
        const auto onLine = camera.projectToScreen(Position(0.3, 0.5), QSizeF(size));
        ASSERT_TRUE(onLine);
        EXPECT_EQ(image.pixelColor(onLine->screen.toPoint()), QColor(255, 255, 255));
    }
    // Grass: lightened ground beyond the stripes, dark band 0 and light band 1.
    auto grass = std::make_shared<Perspective3DScene>();
    grass->groundStyle.pattern = GroundPattern::grassStripes;
    grass->groundStyle.color = 0xFF2E7D32;
    // These are metres along the field: band 0 covers 20 to 30 and band 1 covers 30 to 40. The
    // samples at 15, 25 and 35 m each keep 5 m from the nearest band edge.
    grass->groundStyle.stripeStart = 20;
    grass->groundStyle.stripeEnd = 40;
    grass->groundStyle.stripeWidth = 10;
    Play play;
    play.scene = grass;
    const auto camera = cameraAt(0.1, 0.5);
    const QImage image = paintOf(play.painter(camera));
    const QColor base(0x2E, 0x7D, 0x32);
    // The projection is dereferenced at once, so x must lie beyond the near plane, which is at
    // about 0.105 for an eye at 0.1.
    const auto at = [&](double x) {
        return image.pixelColor(
            camera.projectToScreen(Position(x, 0.5), { 800, 600 })->screen.toPoint());
    };
    EXPECT_GT(at(0.15).lightness(), base.lightness()); // 5 m ahead: outside the stripes
    EXPECT_LT(at(0.25).lightness(), base.lightness()); // band 0
    EXPECT_GT(at(0.35).lightness(), at(0.25).lightness()); // band 1
}

// A dashed arc draws one step, leaves three out, and the point left over at its end alone
// draws nothing, not even a round cap's dot.
TEST(PerspectivePainterPixels, ADashedArcDrawsEveryFourthStepAndNoLonePoint)
{
    const auto camera = cameraAt(0.1, 0.5);
    const QSizeF size(800, 600);
    // Eight steps over the half circle that faces the eye: steps 0-1 and 4-5 are drawn, point 8
    // stands alone.
    const auto sceneWith = [](bool dashed) {
        auto scene = std::make_shared<Perspective3DScene>();
        scene->groundStyle.pattern = GroundPattern::solidColor;
        scene->groundStyle.color = 0xFF336633;
        // The arc has a radius of 3 m around a centre 10 m ahead of the eye. The dashed flag is
        // the one difference between the two scenes, so their images can be compared pixel by
        // pixel.
        scene->arcs.push_back(PerspectiveFieldArc::arc(Position(0.2, 0.5), 0xFFFFFFFF, fieldLength,
            fieldWidth, 3, M_PI / 2, 8, M_PI, dashed, 8));
        return scene;
    };
    // The radius is in metres but a position is a fraction, so x is divided by the length and y by
    // the width. One divisor for both would stretch the circle.
    const auto groundAt = [](double angle) {
        return Position(
            0.2 + std::cos(angle) * 3 / fieldLength, 0.5 + std::sin(angle) * 3 / fieldWidth);
    };
    const auto screenOf
        = [&](const Position& p) { return camera.projectToScreen(p, size)->screen.toPoint(); };
    const auto pointAt = [&](double angle) { return screenOf(groundAt(angle)); };
    // The middle of the straight step from point i to point i + 1.
    const auto midAt = [&](int i) {
        // Point i lies at pi / 2 + i / 8 * pi, so i = 4 is at pi, the point nearest the eye. The
        // steps are straight, so the sample is the middle of the chord; the middle of the curve
        // would lie beside the stroke.
        const Position a = groundAt(M_PI / 2 + i / 8.0 * M_PI);
        const Position b = groundAt(M_PI / 2 + (i + 1) / 8.0 * M_PI);
        return screenOf(Position((a.x() + b.x()) / 2, (a.y() + b.y()) / 2));
    };
    Play dashedPlay;
    dashedPlay.scene = sceneWith(true);
    const QImage dashed = paintOf(dashedPlay.painter(camera));
    Play solidPlay;
    solidPlay.scene = sceneWith(false);
    const QImage solid = paintOf(solidPlay.painter(camera));
    const QColor ground(0x33, 0x66, 0x33);
    const QColor white(255, 255, 255);
    const QPoint lone = pointAt(M_PI / 2 + M_PI);
    // The solid arc proves that this pixel is covered when the last step is drawn. Ground colour
    // in the dashed image is then due to the dashing and not to a sample that misses the arc.
    EXPECT_EQ(solid.pixelColor(lone), white);
    EXPECT_EQ(dashed.pixelColor(lone), ground);
    for (int i : { 0, 4 })
        EXPECT_EQ(dashed.pixelColor(midAt(i)), white) << i;
    for (int i : { 1, 2, 3, 5, 6, 7 })
        EXPECT_EQ(dashed.pixelColor(midAt(i)), ground) << i;
}

TEST(PerspectivePainterPixels, StripsWidenWhenNearerAndHudDot)
{
    auto scene = std::make_shared<Perspective3DScene>();
    scene->groundStyle.color = 0xFF000000;
    // Side by side, so that the nearer post does not hide the farther one.
    for (const auto& [x, y] : { std::pair(0.2, 0.45), std::pair(0.4, 0.55) }) {
        Perspective3DStructure post;
        post.anchor = Position(x, y);
        // Both ends share one position, so the edge stands upright, from the ground to a height of
        // 3 m. The samples below are taken 1 m up, well inside it.
        post.frontEdges.push_back({ Position(x, y), Position(x, y), 0, 3, 2, 0xFFFFFFFF, 0.2 });
        scene->structures.push_back(post);
    }
    Play play;
    play.scene = scene;
    play.add(objectOf(StrategyObjectType::player, "eye", 0xFF0000FF), stateAt(0.1, 0.5));
    const auto camera = cameraAt(0.1, 0.5);
    const QImage image = paintOf(play.painter(camera));
    const auto widthAt = [&](double x, double y) {
        const QPoint p
            = camera.projectToScreen(Position(x, y), { 800, 600 }, 1.0)->screen.toPoint();
        // Counts pure white pixels in a row of 121 centred on the post. Partly covered pixels at
        // its edges do not count, which is why the ratio of 3 between the distances is only tested
        // as more than 2.
        int w = 0;
        for (int dx = -60; dx <= 60; ++dx)
            w += image.pixelColor(p.x() + dx, p.y()) == QColor(255, 255, 255) ? 1 : 0;
        return w;
    };
    // 0.2 m thick: about 11.7 px at 10 m and 3.9 px at 30 m.
    EXPECT_GT(widthAt(0.2, 0.45), 2 * widthAt(0.4, 0.55));
    // Without this check a farther post that is not painted at all would pass the comparison above
    // with a width of 0.
    EXPECT_GT(widthAt(0.4, 0.55), 0);
    // A fixed spot near the top left corner shows the colour of the player whose eyes the view
    // uses.
    EXPECT_EQ(image.pixelColor(20, 30), QColor(0, 0, 255));
}

TEST(PerspectivePainterPixels, BallShadowStaysOnTheGroundAndFarBallFades)
{
    Play play;
    play.scene = std::make_shared<Perspective3DScene>();
    auto ground = std::make_shared<Perspective3DScene>();
    ground->groundStyle.color = 0xFFFFFFFF;
    play.scene = ground;
    play.add(objectOf(StrategyObjectType::ball, "high", 0xFFFF0000),
        stateAt(0.2, 0.5, Json { { "inAir", true } }));
    const auto camera = cameraAt(0.1, 0.5);
    const QImage image = paintOf(play.painter(camera));
    const QPoint shadow
        = camera.projectToScreen(Position(0.2, 0.5), { 800, 600 })->screen.toPoint();
    // On white ground a shadow takes the pixel below 255 but leaves it above 200. Pure red has a
    // lightness of (255 + 0) / 2 = 127, so the ball itself painted over this point would fail the
    // second check.
    EXPECT_LT(image.pixelColor(shadow).lightness(), 255);
    EXPECT_GT(image.pixelColor(shadow).lightness(), 200);

    Play far;
    far.scene = ground;
    far.activity = nullptr;
    far.add(objectOf(StrategyObjectType::ball, "far", 0xFF000000), stateAt(1.1, 0.5));
    far.add(objectOf(StrategyObjectType::cone, "hidden"), stateAt(0.2, 0.5, Json::object(), false));
    const QImage faded = paintOf(far.painter(camera));
    // Without an activity the ball is not lifted to a carry height; it is 1.5 px across at
    // 100 m, so one pixel near its centre is wholly covered.
    const auto point = camera.projectToScreen(Position(1.1, 0.5), { 800, 600 });
    ASSERT_TRUE(point);
    // The ball's centre can fall between pixels, so the darkest of a 5 by 5 block is taken. Black
    // at 0.3 leaves seven tenths of the white: 255 * 0.7 = 178.5.
    int darkest = 255;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            darkest = std::min(
                darkest, faded.pixelColor(point->screen.toPoint() + QPoint(dx, dy)).red());
    // Black at opacity 0.3 over white (its 3 px shadow lies under it).
    EXPECT_NEAR(darkest, 255 * 0.7, 5);
}

TEST(PerspectivePainterPixels, RugbyBallIsOval)
{
    // A white rugby ball 3 m ahead, turned across the view: wider than high, lit.
    Play play;
    auto ground = std::make_shared<Perspective3DScene>();
    ground->groundStyle.color = 0xFF000000;
    play.scene = ground;
    play.activity = std::make_shared<RugbyActivity>();
    ObjectState::Fields fields;
    fields.position = Position(0.13, 0.5);
    fields.rotation = M_PI / 2;
    play.add(objectOf(StrategyObjectType::ball, "ball", 0xFFFFFFFF), ObjectState(fields));
    const auto camera = cameraAt(0.1, 0.5, 0);
    const QImage image = paintOf(play.painter(camera));
    // The bounds start inside out, so the first lit pixel sets all four. If nothing is lit the
    // width stays at -800 and the checks below fail.
    int left = 800;
    int right = 0;
    int top = 600;
    int bottom = 0;
    int brightest = 0;
    // The horizon is at row 0.35 * 600 = 210. Starting a little below it keeps the bright sky out
    // of the measurement.
    for (int y = 220; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const int lightness = image.pixelColor(x, y).lightness();
            brightest = std::max(brightest, lightness);
            if (lightness > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_GT(brightest, 230);
    // 0.6 m long at 3 m: about 117 px; 0.36 m thick, seen from a little above.
    EXPECT_NEAR(right - left, 0.6 * 400 / std::tan(0.6) / 3, 15);
    // The true proportion is 0.6 / 0.36, about 1.67; 1.4 leaves room for edge pixels under the
    // threshold.
    EXPECT_GT(right - left, 1.4 * (bottom - top));
}

// (1, 1) lies inside the square and (1, 0) on the side between two corners, and both are dropped.
// The comparison is exact, so it also fixes the first corner and the direction round the hull.
TEST(PerspectivePainterTest, ConvexHull)
{
    const QPolygonF hull = PerspectiveViewPainter::convexHull(
        QPolygonF({ { 0, 0 }, { 2, 0 }, { 1, 1 }, { 2, 2 }, { 0, 2 }, { 1, 0 } }));
    EXPECT_EQ(hull, QPolygonF({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }));
    const QPolygonF two({ { 1, 1 }, { 0, 0 } });
    // Two points enclose no area and come back unchanged, in the order they were given.
    EXPECT_EQ(PerspectiveViewPainter::convexHull(two), two);
}

// The body is lit in the middle and darker towards its sides. 0xC8 is 200, so the middle shows the
// player's own colour almost unchanged, while a point 0.33 m to the side at the same height must
// lose more than 40 of it.
TEST(PerspectivePainterPixels, PlayerLitFaceAgainstItsEdges)
{
    Play play;
    auto ground = std::make_shared<Perspective3DScene>();
    ground->groundStyle.color = 0xFF000000;
    play.scene = ground;
    play.add(objectOf(StrategyObjectType::player, "p", 0xFFC80000), stateAt(0.15, 0.5));
    const auto camera = cameraAt(0.1, 0.5);
    const QImage image = paintOf(play.painter(camera));
    // Below the arms (0.9 to 1.08 m up).
    const QPoint centre
        = camera.projectToScreen(Position(0.15, 0.5), { 800, 600 }, 0.5)->screen.toPoint();
    const QColor lit = image.pixelColor(centre);
    EXPECT_NEAR(lit.red(), 200, 4);
    const auto edge
        = camera.projectToScreen(Position(0.15, 0.5 + 0.33 / fieldWidth), { 800, 600 }, 0.5);
    EXPECT_LT(image.pixelColor(edge->screen.toPoint()).red(), lit.red() - 40);
}

// There is no expectation here: the case passes when each paint call returns. One object of each
// listed kind stands on the same spot, with its own id, inside a full rugby scene.
TEST(PerspectivePainterPixels, NoCrashFromAnySide)
{
    Play play;
    play.scene = std::make_shared<Perspective3DScene>(RugbyActivity().createPerspective3DScene(
        RugbyActivity().createDefaultFieldConfiguration()));
    const StrategyObjectType kinds[] = { StrategyObjectType::player, StrategyObjectType::ball,
        StrategyObjectType::drawing, StrategyObjectType::annotation, StrategyObjectType::marker,
        StrategyObjectType::cone, StrategyObjectType::areaHighlight,
        StrategyObjectType::tacklingBag, StrategyObjectType::triangleCone,
        StrategyObjectType::polygonAnnotation, StrategyObjectType::crossMark,
        StrategyObjectType::lining, StrategyObjectType::measure };
    int i = 0;
    for (StrategyObjectType kind : kinds)
        play.add(objectOf(kind, QString::number(i++)), stateAt(0.5, 0.5));
    // In front, beside, behind and on the near plane of the objects.
    for (const PerspectiveCamera& camera : { cameraAt(0.3, 0.5), cameraAt(0.5, 0.3, M_PI / 2),
             cameraAt(0.7, 0.5), cameraAt(0.5 - 0.5 / fieldLength, 0.5), cameraAt(0.5, 0.5) })
        paintOf(play.painter(camera));
}

} // namespace
} // namespace velmora
