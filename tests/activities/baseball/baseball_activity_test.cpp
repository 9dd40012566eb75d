/*
 * Pins down the baseball sport: its definition, the geometry of its diamond, the look of its ball
 * and the field its renderer paints. Positions are in metres on a 140 by 140 m square with home
 * plate at (70, 120), and y shrinks towards the outfield. The position test works on the constants
 * alone, while the renderer tests go through the activity's createFieldRenderer() and sample the
 * finished picture. Together they fix that the renderer paints with its own colours and not with
 * those of the configuration.
 */
#include "activities/baseball/baseball_activity.h"

#include "activities/baseball/baseball_field_renderer.h"
#include "activities/support/fake_activity.h"
#include "activities/support/field_render.h"
#include "activities/support/sport_definition_checks.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

namespace velmora {
namespace {

using test::colorNear;
using test::FieldRender;

// Equal to the constants' defaultFieldColor(), yet the default configuration carries a transparent
// colour. Finding this green in the picture therefore shows that the renderer chose it.
constexpr QRgb baseballGrass = 0xFF228B22;
constexpr QRgb dirt = 0xFFCD853F;
constexpr QRgb mound = 0xFF8B4513;
constexpr QRgb fence = 0xFFFFD700;
using test::white;

TEST(BaseballActivityTest, Definition)
{
    const BaseballActivity baseball;
    EXPECT_EQ(baseball.id(), QStringLiteral("baseball"));
    EXPECT_EQ(baseball.icon().name, QStringLiteral("sports_baseball"));
    EXPECT_EQ(baseball.primaryColor(), 0xFFFFFFFF);
    // Null means that baseball offers no icon widget of its own, so the named icon checked above
    // is the one it has.
    EXPECT_EQ(baseball.buildIconWidget(0xFF000000, 24), nullptr);
    EXPECT_TRUE(baseball.positionCatalog().empty());
    EXPECT_TRUE(baseball.measurePresetsMeters().empty());
    EXPECT_EQ(baseball.defaultGlobalObjectScale(), 0.6);
    EXPECT_EQ(baseball.objectSizeMultiplier(StrategyObjectType::ball), 1.0);
    EXPECT_EQ(baseball.ballCarryElevation(), 0.99);
    EXPECT_EQ(baseball.ballInAirElevation(), 1.5);
    EXPECT_EQ(baseball.ballGroundElevation(), 0.0);
    EXPECT_FALSE(baseball.usesCustomPlayerRendering());
    // The activity keeps one constants object for its life.
    EXPECT_EQ(baseball.fieldConstants(), baseball.fieldConstants());

    // Holds the same shared object that the check above compares by address, and supplies the
    // dimensions expected in the default field configuration further down.
    const auto constants = baseball.fieldConstants();
    EXPECT_EQ(constants->getFieldType(), FieldType::baseball);
    EXPECT_EQ(constants->fieldLength(), 140.0);
    EXPECT_EQ(constants->fieldWidth(), 140.0);
    EXPECT_EQ(constants->defaultFieldColor(), 0xFF228B22);
    EXPECT_EQ(constants->defaultMarkingColor(), 0xFFFFFFFF);
    test::expectSameJsonText(constants->sportSpecificDimensions().json(), R"({
        "basePathDistance": 27.432000000000002, "pitchingDistance": 18.4404,
        "infieldArcRadius": 28.956000000000003, "moundDiameter": 5.486400000000001,
        "moundHeight": 0.254, "fenceDistanceLeft": 99.06, "fenceDistanceCenter": 121.92,
        "fenceDistanceRight": 99.06, "lineWidth": 0.1})");

    // A transparent field: the renderer paints its own baseballGrass.
    EXPECT_EQ(baseball.createDefaultFieldConfiguration(),
        test::defaultFieldOf(FieldType::baseball, 140.0, 140.0, 0x00000000, 0xFFFFFFFF, 0xFF000000,
            constants->sportSpecificDimensions()));

    using T = StrategyObjectType;
    EXPECT_EQ(baseball.supportedObjectTypes(),
        (std::vector<T> { T::player, T::ball, T::cone, T::crossMark, T::annotation,
            T::polygonAnnotation, T::lining, T::measure }));
    // Asks the query method about a type absent from the list above, so the list and the query
    // have to agree.
    EXPECT_FALSE(baseball.supportsObjectType(T::triangleCone));

    // Has to precede the name, tool and property lookups, which expect translation keys in place
    // of translated text.
    test::ScopedKeyTexts keys;
    EXPECT_EQ(baseball.displayName(), QStringLiteral("activities.baseball.name"));
    EXPECT_EQ(baseball.description(), QStringLiteral("activities.baseball.description"));
    test::expectTools(baseball.getAvailableTools(),
        test::courtToolsAfter({ { "player", "person", "activities.tools.player", std::nullopt },
            { "ball", "sports_baseball", "activities.baseball.ball", std::nullopt } }));
    test::expectDropdowns(baseball.getObjectProperties(T::player),
        { { "position", "activities.properties.position",
              { "P", "C", "1B", "2B", "3B", "SS", "LF", "CF", "RF" }, "P" },
            { "battingHand", "activities.properties.battingHand", { "Right", "Left", "Switch" },
                "Right" },
            { "throwingHand", "activities.properties.throwingHand", { "Right", "Left" },
                "Right" } });
    EXPECT_TRUE(baseball.getObjectProperties(T::cone).empty());
}

// Checks the points derived from the dimensions. First base lies 27.432 / √2 = 19.397 m to the
// right of home and as far up, giving (89.397, 100.603). Second base lies 27.432 × √2 = 38.795 m
// straight up, at y = 81.205, and the mound at 120 - 18.4404 = 101.5596.
TEST(BaseballActivityTest, Positions)
{
    const BaseballFieldConstants c;
    struct Row {
        const char* what;
        QPointF actual;
        QPointF expected;
    };
    const Row rows[] = {
        { "home", c.getHomePlatePosition(), { 70, 120 } },
        { "first", c.getFirstBasePosition(), { 89.39735325405874, 100.60264674594126 } },
        { "second", c.getSecondBasePosition(), { 70, 81.20529362207999 } },
        { "third", c.getThirdBasePosition(), { 50.60264674594126, 100.60264674594126 } },
        { "mound", c.getPitcherMoundPosition(), { 70, 101.5596 } },
        { "catcher", c.getCatcherBoxPosition(), { 70, 120 + 0.5461 + 0.8 } },
        { "right batter", c.getRightBatterBoxPosition(), { 70 + 0.9755, 120 - 0.6096 + 0.5 } },
        { "left batter", c.getLeftBatterBoxPosition(), { 70 - 0.9755, 120 - 0.6096 + 0.5 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The == of QPointF compares approximately, so the sums written in the table may round
        // differently from those in the constants.
        EXPECT_EQ(row.actual, row.expected);
    }
    // The fence corners lie just outside the square; nothing clamps them.
    const QPointF right = c.getRightFieldFencePoint();
    const QPointF left = c.getLeftFieldFencePoint();
    // The 99.06 m fence distance runs at 45 degrees, so both offsets are 99.06 / √2 = 70.046 m: x
    // = 70 + 70.046 and y = 120 - 70.046.
    EXPECT_NEAR(right.x(), 140.046, 0.001);
    EXPECT_NEAR(right.y(), 49.954, 0.001);
    EXPECT_GT(right.x(), 140.0);
    EXPECT_NEAR(left.x(), -0.046, 0.001);
    // Measured back from home plate, the corner must give the full fence distance, which is a far
    // tighter check than the millimetre allowed on the coordinates.
    EXPECT_NEAR(std::hypot(right.x() - 70, right.y() - 120), 99.06, 1e-9);
    // The bases sit on a 27.432 m square turned by 45 degrees.
    EXPECT_NEAR(std::hypot(c.getFirstBasePosition().x() - 70, c.getFirstBasePosition().y() - 120),
        27.432, 1e-6);
}

TEST(BaseballActivityTest, BallHasStitchingAndNoLinkState)
{
    const BaseballActivity baseball;
    test::ScopedKeyTexts keys;
    const StrategyObject ball = baseball.createBall();
    EXPECT_EQ(ball.color(), 0xFFFFFFFF);
    EXPECT_EQ(ball.name(), QStringLiteral("activities.baseball.ball"));
    EXPECT_TRUE(ball.id().startsWith(QStringLiteral("baseball_ball_")));
    // The full text is compared, so an added key fails as well. Link keys such as
    // "linkedPlayerId", which the badminton ball carries, must not turn up here.
    test::expectSameJsonText(ball.properties().json(), R"({
        "ballType": "baseball", "ballShape": "round", "ballDimensions": {"diameter": 0.073},
        "ballTexture": "leather with stitching", "isSelectable": true, "isMovable": true,
        "isEditable": true, "mass": 0.145, "bounceFactor": 0.55, "rollingResistance": 0.03,
        "airResistance": 0.015, "hasStitching": true, "stitchingColor": "red",
        "sport": "baseball"})");
    // A colour passed in replaces the default white.
    EXPECT_EQ(baseball.createBall(0xFF102030).color(), 0xFF102030);
}

TEST(BaseballActivityTest, TopDownBallSitsOnADiscOfTheContrastingShade)
{
    const BaseballActivity baseball;
    // A white ball needs a black disc and a dark one a white disc, so both directions of the
    // contrast are covered.
    for (const auto& [color, disc] : { std::pair { int64_t { 0xFFFFFFFF }, QRgb { 0xFF000000 } },
             std::pair { int64_t { 0xFF202020 }, QRgb { 0xFFFFFFFF } } }) {
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        baseball.renderBallOnField(painter, baseball.createBall(color), QPointF(30, 30), 11, 1);
        // Ends painting before the image is read.
        painter.end();
        // r = 15; the disc shows through the glyph's seams, the glyph is the ball's colour and
        // ends with the disc.
        EXPECT_TRUE(colorNear(image.pixelColor(30 + 4, 30), disc, 60));
        EXPECT_TRUE(colorNear(image.pixelColor(30 + 10, 30), QRgb(color), 60));
        EXPECT_EQ(image.pixelColor(30 + 16, 30).alpha(), 0);
    }
}

TEST(BaseballFieldRendererTest, Geometry)
{
    const BaseballActivity baseball;
    const auto renderer = baseball.createFieldRenderer(baseball.createDefaultFieldConfiguration());
    // 140 m at 20 pixels per metre gives 2800. The canvas has no margin around the field, so the
    // playable area starts at (0, 0) and valid positions span the whole unit square.
    EXPECT_EQ(renderer->getRenderCanvasSize(), QSizeF(2800, 2800));
    EXPECT_EQ(renderer->getPlayableAreaPixelOffset(), QPointF(0, 0));
    EXPECT_EQ(renderer->getValidPositionBounds(), QRectF(0, 0, 1, 1));
    const auto* typed = dynamic_cast<const BaseballFieldRenderer*>(renderer.get());
    // Stops the test on a renderer of another type, because the next check dereferences the
    // pointer.
    ASSERT_NE(typed, nullptr);
    // A constants object of its own, not the activity's.
    EXPECT_NE(&typed->constants(), baseball.fieldConstants().get());
}

TEST(BaseballFieldRendererTest, DefaultFieldAtTwentyPixelsPerMetre)
{
    const BaseballActivity baseball;
    // The pointer returned by createFieldRenderer() is a temporary that ends with this statement,
    // so the samples below are read from the rendering and not from the renderer.
    const FieldRender render(
        *baseball.createFieldRenderer(baseball.createDefaultFieldConfiguration()));
    render.writeIfRequested(QStringLiteral("baseball"));
    struct Sample {
        const char* what;
        double x, y; // metres
        QRgb color;
    };
    // Spots are picked to keep clear of neighbouring shapes. The mound is sampled at y = 103, 1.44
    // m from the pitcher's point: off the white plate, but within the mound's radius of 5.4864 / 2
    // = 2.74 m.
    const Sample samples[] = {
        { "outfield baseballGrass", 70.0, 60.0, baseballGrass },
        { "baseballGrass inside the diamond", 62.0, 105.0, baseballGrass },
        { "infield dirt behind second base", 70.0, 76.0, dirt },
        { "dirt around home plate", 75.0, 123.0, dirt },
        { "mound", 70.0, 103.0, mound },
        { "pitcher's plate", 70.0, 101.56, white },
        { "first base", 89.4, 100.6, white },
        { "home plate", 70.0, 119.7, white },
        { "left batter's box, outer edge", 68.42, 119.5, white },
        { "outfield fence at centre field", 70.0, 27.85, fence },
        { "first-base coach's box", 90.69, 104.48, dirt },
        { "right on-deck circle", 83.716, 124.572, dirt },
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(colorNear(render.atCanvasMeters(s.x, s.y), s.color));
    }
    // Beyond the baseballGrass the canvas is left as it was: the configured field colour is
    // transparent.
    EXPECT_TRUE(test::isTransparent(render.atCanvasMeters(2, 2)));
    EXPECT_TRUE(test::isTransparent(render.atCanvasMeters(138, 138)));
    EXPECT_TRUE(test::isTransparent(render.atCanvasMeters(70, 10)));
}

TEST(BaseballFieldRendererTest, IgnoresTheConfiguredColoursAndSettings)
{
    const BaseballActivity baseball;
    // Every override would show if it were used: red grass, blue lines, a missing right half, or
    // trouble from a line width that is text instead of a number.
    const FieldConfiguration odd
        = baseball.createDefaultFieldConfiguration().copyWith({ .fieldColor = 0xFFFF0000,
            .markingColor = 0xFF0000FF,
            .sportSpecificProperties
            = JsonMap(Json { { "halfFieldMode", true }, { "lineWidth", "x" } }) });
    const FieldRender render(*baseball.createFieldRenderer(odd));
    EXPECT_TRUE(colorNear(render.atCanvasMeters(70.0, 60.0), baseballGrass));
    EXPECT_TRUE(colorNear(render.atCanvasMeters(68.42, 119.5), white));
    // x = 100 lies in the right half, past the middle at 70, so grass here shows that
    // "halfFieldMode" is ignored.
    EXPECT_TRUE(colorNear(render.atCanvasMeters(100.0, 100.0), baseballGrass));
}

} // namespace
} // namespace velmora
