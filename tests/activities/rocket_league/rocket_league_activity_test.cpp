/*
 * Tests the Rocket League activity on two levels: the values and objects it hands out, and the
 * pixels it paints. Value tests compare constants, tools and properties with literals. Painting
 * tests take the activity's default field, change a few settings, let the renderer draw it and
 * sample colours at points given in canvas metres. Those metres start at the outer corner of the
 * margins, so the default arena's centre lies at x 11 + 51.2 = 62.2 and y 2 + 40.96 = 42.96. A pad
 * listed at (x, y) is found on the canvas by adding these two numbers.
 */
#include "activities/rocket_league/rocket_league_activity.h"

#include "activities/core/ball_objects.h"
#include "activities/rocket_league/rocket_league_field_renderer.h"
#include "activities/support/fake_activity.h"
#include "activities/support/field_render.h"
#include "activities/support/sport_definition_checks.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

namespace velmora {
namespace {

using test::colorNear;
using test::FieldRender;

// Expected colours as 0xAARRGGBB, written out instead of being read from the renderer, so a
// changed shade in the drawing code fails the samples. The two team colours must agree with the
// default settings: 0xFF1565C0 is 4279592384 and 0xFFE65100 is 4293284096.
constexpr QRgb floorBase = 0xFF1A1A1A;
constexpr QRgb floorHex = 0xFF222222;
constexpr QRgb pitch = 0xFF4A7A3D;
constexpr QRgb blue = 0xFF1565C0;
constexpr QRgb orange = 0xFFE65100;
constexpr QRgb gold = 0xFFB8A060;
constexpr QRgb darkGold = 0xFF3A3020;

// Builds on the activity's own default field, so a test names just the settings it changes and
// calling it without arguments gives the default arena.
FieldConfiguration arena(const Json& changes = Json::object())
{
    return test::withSettings(RocketLeagueActivity().createDefaultFieldConfiguration(), changes);
}

TEST(RocketLeagueActivityTest, Definition)
{
    const RocketLeagueActivity game;
    EXPECT_EQ(game.id(), QStringLiteral("rocketLeague"));
    EXPECT_EQ(game.icon().name, QStringLiteral("rocket_launch"));
    EXPECT_EQ(game.primaryColor(), 0xFF1565C0);
    EXPECT_TRUE(game.positionCatalog().empty());
    EXPECT_TRUE(game.measurePresetsMeters().empty());
    EXPECT_EQ(game.defaultGlobalObjectScale(), 1.0);
    EXPECT_TRUE(game.usesCustomPlayerRendering());
    EXPECT_EQ(game.ballCarryElevation(), 0.99);
    using T = StrategyObjectType;
    // Cars are doubled and the ball is drawn at four times its size, while kinds without a factor
    // of their own stay at 1.0.
    EXPECT_EQ(game.objectSizeMultiplier(T::player), 2.0);
    EXPECT_EQ(game.objectSizeMultiplier(T::ball), 4.0);
    for (const T kind : { T::cone, T::annotation, T::measure })
        EXPECT_EQ(game.objectSizeMultiplier(kind), 1.0);

    const auto constants = game.fieldConstants();
    EXPECT_EQ(constants->getFieldType(), FieldType::rocketLeague);
    EXPECT_EQ(constants->fieldLength(), 102.4);
    EXPECT_EQ(constants->fieldWidth(), 81.92);
    EXPECT_EQ(constants->defaultFieldColor(), 0xFF2D2D2D);
    EXPECT_EQ(constants->defaultMarkingColor(), 0xFFCCCCCC);
    // Pad positions are metres from the arena's centre, so x runs within ±51.2 and y within
    // ±40.96. The colours are decimal because JSON has no hexadecimal numbers.
    test::expectSameJsonText(constants->sportSpecificDimensions().json(), R"({
        "cornerCutLength": 11.52, "goalWidth": 17.86, "goalDepth": 8.8,
        "centerCircleRadius": 10.0, "centerCircleDotRadius": 0.3, "endMargin": 11.0,
        "sideMargin": 2.0, "lineWidth": 0.15, "blueTeamColor": 4279592384,
        "orangeTeamColor": 4293284096,
        "largeBoostPads": [{"x": 0.0, "y": -37.84}, {"x": 0.0, "y": 37.84},
            {"x": -40.96, "y": -30.72}, {"x": -40.96, "y": 30.72}, {"x": 40.96, "y": -30.72},
            {"x": 40.96, "y": 30.72}],
        "smallBoostPads": [{"x": -42.4, "y": 0.0}, {"x": -41.84, "y": -17.92},
            {"x": -41.84, "y": 17.92}, {"x": -33.08, "y": -9.4}, {"x": -33.08, "y": 9.4},
            {"x": -28.16, "y": 0.0}, {"x": -24.84, "y": -35.84}, {"x": -24.84, "y": 35.84},
            {"x": -23.0, "y": -17.88}, {"x": -23.0, "y": 17.88}, {"x": -10.36, "y": -20.48},
            {"x": -10.36, "y": 20.48}, {"x": 0.0, "y": -10.24}, {"x": 0.0, "y": 10.24},
            {"x": -10.24, "y": 0.0}, {"x": 10.24, "y": 0.0}, {"x": 10.36, "y": -20.48},
            {"x": 10.36, "y": 20.48}, {"x": 23.0, "y": -17.88}, {"x": 23.0, "y": 17.88},
            {"x": 24.84, "y": -35.84}, {"x": 24.84, "y": 35.84}, {"x": 28.16, "y": 0.0},
            {"x": 33.08, "y": -9.4}, {"x": 33.08, "y": 9.4}, {"x": 41.84, "y": -17.92},
            {"x": 41.84, "y": 17.92}, {"x": 42.4, "y": 0.0}],
        "showBoundary": true, "showCenterLine": true, "showCenterCircle": true,
        "showGoals": true, "showLargeBoostPads": true, "showSmallBoostPads": true,
        "supportsHalfField": true, "halfFieldMode": false})");

    EXPECT_EQ(game.createDefaultFieldConfiguration(),
        test::defaultFieldOf(FieldType::rocketLeague, 102.4, 81.92, 0xFF2D2D2D, 0xFFCCCCCC,
            0xFF1A1A1A, constants->sportSpecificDimensions()));

    // Vectors compare element by element, so the order of the kinds is part of the expectation,
    // not just their presence.
    EXPECT_EQ(game.supportedObjectTypes(),
        (std::vector<T> { T::player, T::ball, T::cone, T::triangleCone, T::crossMark, T::drawing,
            T::annotation, T::marker, T::areaHighlight, T::polygonAnnotation, T::lining,
            T::measure }));

    // While this object lives, translated texts come back as their keys, so the expectations below
    // don't depend on a language. It has to be created before the texts are asked for.
    test::ScopedKeyTexts keys;
    EXPECT_EQ(game.displayName(), QStringLiteral("activities.rocketLeague.name"));
    EXPECT_EQ(game.description(), QStringLiteral("activities.rocketLeague.description"));
    // The car takes the player tool's place (and id).
    test::expectTools(game.getAvailableTools(),
        test::courtToolsAfter(
            { { "player", "directions_car", "activities.tools.car", std::nullopt },
                { "ball", "sports_soccer", "activities.tools.ball", std::nullopt } }));
    test::expectDropdowns(game.getObjectProperties(T::player),
        { { "position", "activities.properties.position", { "Striker", "Second Man", "Last Man" },
              "Striker" },
            { "role", "activities.properties.role",
                { "Attacker", "Midfielder", "Defender", "Goalkeeper" }, "Attacker" } });
    EXPECT_TRUE(game.getObjectProperties(T::ball).empty());
}

TEST(RocketLeagueActivityTest, BallIsLargeAndHeavy)
{
    const RocketLeagueActivity game;
    test::ScopedKeyTexts keys;
    const StrategyObject ball = game.createBall();
    EXPECT_EQ(ball.color(), 0xFFFFFFFF);
    EXPECT_EQ(ball.name(), QStringLiteral("activities.rocketLeague.ball"));
    // Only the prefix of the id is fixed; the rest may differ from ball to ball.
    EXPECT_TRUE(ball.id().startsWith(QStringLiteral("rocketLeague_ball_")));
    test::expectSameJsonText(ball.properties().json(), R"({
        "ballType": "rocketLeague", "ballShape": "round", "ballDimensions": {"diameter": 1.83},
        "ballTexture": "synthetic", "isSelectable": true, "isMovable": true, "isEditable": true,
        "mass": 30, "bounceFactor": 0.6, "rollingResistance": 0.01, "airResistance": 0.03,
        "isMagnetized": false, "linkedPlayerId": null, "linkOffset": {"x": 0.0, "y": 0.0},
        "linkStrength": 1.0, "autoLinkRules": []})");
    // Pins the JSON kind as well as the value: a mass stored as 30.0 would fail here.
    EXPECT_TRUE(ball.properties().json()["mass"].is_number_integer());
}

// Paints one car with its centre at pixel (80, 60) of a transparent image, so alpha 0 at a pixel
// means that nothing was drawn there.
QImage drawCar(double radius, double scale)
{
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(80, 60);
    const RocketLeagueActivity game;
    // White and red are passed as two different colours so that the samples can tell which one
    // paints the body: it is the last, red.
    const StrategyObject car = StrategyObject::player(
        QStringLiteral("p1"), QStringLiteral("7"), 0xFFFFFFFF, QStringLiteral("Car"), 0xFFFF0000);
    game.renderPlayerOnField(painter, car, radius, scale);
    return image;
}

// Runs the same samples at two radii. The points are fractions of the radius, so they hit the same
// parts of the car only if its whole shape grows with the radius.
TEST(RocketLeagueActivityTest, PlayersAreCarsThatScaleWithTheirSize)
{
    for (const double s : { 10.0, 20.0 }) {
        SCOPED_TRACE(s);
        const QImage car = drawCar(s, 1);
        // Converts car units to pixels, with the front towards positive x. At radius 20 the point
        // (0.6, 0) is pixel (92, 60), and at radius 10 it is (86, 60).
        const auto at = [&](double x, double y) { return car.pixelColor(80 + x * s, 60 + y * s); };
        EXPECT_TRUE(colorNear(at(0, 0), 0xFFFF0000)); // body between the windows
        // Black glass over the red body leaves 255 * 0.45 = 115 of the red here, and 255 * 0.65 =
        // 166 at the rear window. The tolerance of 8 absorbs rounding and soft edges.
        EXPECT_TRUE(colorNear(at(0.6, 0), qRgb(115, 0, 0), 8)); // windscreen, 55 % black
        EXPECT_TRUE(colorNear(at(-0.95, 0), qRgb(166, 0, 0), 8)); // rear window, 35 % black
        EXPECT_TRUE(colorNear(at(-0.77, 0.95), 0xFF222222, 8)); // a wheel beyond the side
        EXPECT_EQ(at(0, 1.1).alpha(), 0); // beyond the wheels
        EXPECT_EQ(at(1.5, 0).alpha(), 0); // in front of the bonnet
        EXPECT_GT(at(-1.55, 0).alpha(), 0); // the boost flame
    }
}

TEST(RocketLeagueActivityTest, IconIsTheCarLogoInTheRequestedColour)
{
    const RocketLeagueActivity game;
    const IconViewPtr icon = game.buildIconWidget(0xFF00FF00, 48);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), QSizeF(48, 48));
    // The image is larger than the 48-unit icon, so paint that spills past the right or bottom
    // edge lands on real pixels and is caught by the checks on x and y.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon->paint(painter, {});
    painter.end();
    int painted = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            ++painted;
            EXPECT_LT(x, 48);
            EXPECT_LT(y, 48);
            // Half-covered edge pixels are left out of the colour check, because premultiplied
            // storage rounds their channels. Fully opaque ones must match exactly.
            if (c.alpha() == 255) {
                EXPECT_EQ(c.rgba(), 0xFF00FF00);
            }
        }
    }
    // Keeps the loop from passing on an empty picture, where none of the checks inside it would
    // run.
    EXPECT_GT(painted, 200);
    // Another colour calls for a repaint; an equal colour and size does not, even though the other
    // icon is a separate object.
    EXPECT_TRUE(icon->shouldRepaint(*game.buildIconWidget(0xFFFF0000, 48)));
    EXPECT_FALSE(icon->shouldRepaint(*game.buildIconWidget(0xFF00FF00, 48)));
}

TEST(RocketLeagueFieldRendererTest, Geometry)
{
    const RocketLeagueFieldRenderer full(arena());
    EXPECT_EQ(full.getTotalFieldDimensions(), QSizeF(124.4, 85.92));
    EXPECT_NEAR(full.getRenderCanvasSize().width(), 2488, 1e-9);
    EXPECT_NEAR(full.getRenderCanvasSize().height(), 1718.4, 1e-9);
    EXPECT_EQ(full.getPlayableAreaPixelOffset(), QPointF(220, 40));
    // Half mode halves the arena's length but keeps both end margins: 51.2 + 22 = 73.2 m.
    const RocketLeagueFieldRenderer half(arena({ { "halfFieldMode", true } }));
    EXPECT_NEAR(half.getTotalFieldDimensions().width(), 73.2, 1e-9);
    const RocketLeagueFieldRenderer wider(arena({ { "endMargin", 5.0 }, { "sideMargin", 4.0 } }));
    EXPECT_EQ(wider.getPlayableAreaPixelOffset(), QPointF(100, 80));
}

// One expected colour at one point of the canvas. The text names the sample in a failure message,
// and the tolerance can be widened where a point may touch a hexagon's outline.
struct ArenaSample {
    const char* what;
    double x, y; // canvas metres
    QRgb color;
    int tolerance = 8;
};

void expectArenaSamples(const FieldRender& render, std::initializer_list<ArenaSample> samples)
{
    for (const ArenaSample& s : samples) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(colorNear(render.atCanvasMeters(s.x, s.y), s.color, s.tolerance));
    }
}

// ArenaSample points at the centres of hexagons, away from their outlines.
constexpr double floorHexX = 3.0, floorHexY = 3.696;
// Both points lie clear of the cut corners. The blue one is 6 m from the goal line and 7.392 m
// from the side, together 13.392, which is more than the cut length of 11.52.
constexpr double blueHexX = 17.0, orangeHexX = 107.0, pitchHexY = 9.392;

TEST(RocketLeagueFieldRendererTest, DefaultArenaAtTwentyPixelsPerMetre)
{
    const RocketLeagueActivity game;
    const FieldRender render(*game.createFieldRenderer(game.createDefaultFieldConfiguration()));
    render.writeIfRequested(QStringLiteral("rocketLeague"));
    // The samples also pin the painting order: the pad at (0, -37.84) lands on canvas point (62.2,
    // 5.12), right on the halfway line, and must show its own core there. The cut-corner sample is
    // 1 m and 1.696 m inside the arena's bounding rectangle, yet still shows floor.
    expectArenaSamples(render,
        {
            { "floor behind the goal line", floorHexX, floorHexY, floorHex },
            { "floor in a cut corner", 12.0, 3.696, floorHex },
            { "blue half of the pitch", blueHexX, pitchHexY, test::blendOver(pitch, blue, 0.12) },
            { "orange half of the pitch", orangeHexX, pitchHexY,
                test::blendOver(pitch, orange, 0.12) },
            { "blue wall", 11.0, 20.0, blue },
            { "orange wall", 113.4, 20.0, orange },
            { "halfway line's dark core", 62.2, 20.0, darkGold },
            { "halfway line's gold", 62.4, 20.0, gold },
            { "centre dot", 62.2, 42.96, gold },
            { "inner centre disc", 66.2, 42.96, 0xFF2A2A2A },
            { "outer centre disc", 69.7, 42.96, floorBase },
            { "blue goal box", 6.6, 42.96, test::blendOver(0xFF111111, blue, 0.25) },
            { "orange goal box", 117.8, 42.96, test::blendOver(0xFF111111, orange, 0.25) },
            { "large boost pad's core", 21.24, 12.24, 0xFFFF8C00 },
            { "small boost pad's core", 19.8, 42.96, 0xFFFFB800 },
            { "pad on the halfway line, over it", 62.2, 5.12, 0xFFFF8C00 },
        });
    EXPECT_TRUE(test::isTransparent(render.atPixel(0, 0))); // the floor's rounded corner
}

TEST(RocketLeagueFieldRendererTest, HalfArenaShowsTheBlueSideOnly)
{
    const FieldRender render(RocketLeagueFieldRenderer(arena({ { "halfFieldMode", true } })));
    // The half canvas is 73.2 m wide, which gives 1464 pixels.
    EXPECT_EQ(render.image().width(), 1464);
    // The canvas goes on for 11 m past the halfway line at x 62.2. The sample at x 66.5 is in that
    // strip and expects plain pitch colour, without a team tint. A pad at x 0 counts as part of
    // the blue side and stays.
    expectArenaSamples(render,
        {
            { "blue half", blueHexX, pitchHexY, test::blendOver(pitch, blue, 0.12) },
            { "no orange tint", 66.5, 6.79, pitch },
            { "pad on the halfway line stays", 62.2, 32.72, 0xFFFFB800 },
            { "left half of the centre circle", 54.7, 42.96, floorBase },
            { "halfway line", 62.2, 20.0, darkGold },
        });
    // No pad beyond the halfway line, no right half of the circle.
    EXPECT_FALSE(colorNear(render.atCanvasMeters(72.44, 42.96), 0xFFFFB800, 40));
    // This point mirrors the one at 54.7: both are 7.5 m from the centre, well inside the circle's
    // radius of 10 m.
    EXPECT_FALSE(colorNear(render.atCanvasMeters(69.7, 42.96), floorBase, 8));
}

TEST(RocketLeagueFieldRendererTest, SettingsChangeTheDrawing)
{
    // Empty settings: every default, but no pads (the lists have no default of their own).
    const FieldRender empty(
        RocketLeagueFieldRenderer(arena().copyWith({ .sportSpecificProperties = JsonMap() })));
    // The wall at x 11 and the dot at x 62.2 are where they are by default, so a missing end
    // margin falls back to 11 m rather than to 0.
    expectArenaSamples(
        empty, { { "blue wall", 11.0, 20.0, blue }, { "centre dot", 62.2, 42.96, gold } });
    EXPECT_FALSE(colorNear(empty.atCanvasMeters(21.24, 12.24), 0xFFFF8C00, 40));

    const FieldRender hidden(RocketLeagueFieldRenderer(
        arena({ { "showGoals", false }, { "showCenterLine", false }, { "showBoundary", false } })));
    // With the halfway line hidden, the tinted pitch has to show through where the dark core would
    // be. The wider tolerances allow for hexagon outlines at these points.
    expectArenaSamples(hidden,
        { { "no goal box", 6.6, 42.96, floorBase, 40 },
            { "no halfway line", 62.2, 20.0, test::blendOver(pitch, blue, 0.12), 30 } });
    EXPECT_FALSE(colorNear(hidden.atCanvasMeters(11.0, 20.0), blue, 30));

    // Pads: entries that are not maps are skipped, a missing coordinate is 0, a list that is
    // not a list draws nothing.
    const FieldRender odd(RocketLeagueFieldRenderer(
        arena({ { "largeBoostPads", Json::array({ 5, Json { { "x", -40.96 } } }) },
            { "smallBoostPads", "none" } })));
    // The entry has just x -40.96, so its pad moves to the middle of the width: 62.2 - 40.96 =
    // 21.24 and 42.96 + 0.
    expectArenaSamples(odd, { { "pad at y 0", 21.24, 42.96, 0xFFFF8C00 } });
    EXPECT_FALSE(colorNear(odd.atCanvasMeters(19.8, 42.96), 0xFFFFB800, 40));

    // A translucent team colour keeps its alpha on the lines.
    const FieldRender translucent(
        RocketLeagueFieldRenderer(arena({ { "blueTeamColor", int64_t { 0x801565C0 } } })));
    const QColor wall = translucent.atCanvasMeters(11.0, 20.0);
    EXPECT_FALSE(colorNear(wall, blue, 20));
}

TEST(RocketLeagueFieldRendererTest, FloorEdgeRowKeepsItsCoverageWhereverTheFloorStarts)
{
    // The floor's bottom edge halfway down a device row, its left edge inside the image or far
    // left of it: the row is half covered either way.
    const RocketLeagueFieldRenderer renderer(arena());
    const QPointF offset = renderer.getPlayableAreaPixelOffset();
    // Markings are drawn with the playable area's corner as origin, so the floor ends one side
    // margin below that area: 1718.4 - 40 = 1678.4.
    const double floorBottom = renderer.getRenderCanvasSize().height() - offset.y();
    for (const double left : { 50.0, -500.0 }) {
        SCOPED_TRACE(left);
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            // Puts the floor's left edge at the chosen column and its bottom edge at y 200.5,
            // since the translation takes away exactly the 1678.4 that the floor reaches down.
            painter.setWorldTransform(
                QTransform::fromTranslate(left + offset.x(), 200.5 - floorBottom));
            renderer.drawFieldMarkings(painter, { 2048, 1638.4 });
        }
        for (const int x : { 100, 200, 300 }) {
            SCOPED_TRACE(x);
            // Row 199 is fully covered, row 200 by half (255 / 2 is about 128) and row 201 not at
            // all.
            EXPECT_EQ(qAlpha(image.pixel(x, 199)), 255);
            EXPECT_NEAR(qAlpha(image.pixel(x, 200)), 128, 2);
            EXPECT_EQ(qAlpha(image.pixel(x, 201)), 0);
        }
    }
}

// A setting of the wrong kind raises an error instead of falling back to its default, and even a
// number for a flag is refused. A pad entry that is a map but has a text as x throws too, unlike
// an entry that is no map, which is skipped.
TEST(RocketLeagueFieldRendererTest, SettingOfTheWrongKindFailsTheDrawing)
{
    for (const Json& changes : { Json { { "goalWidth", "wide" } }, Json { { "showGoals", 1 } },
             Json { { "blueTeamColor", "blue" } },
             Json { { "largeBoostPads", Json::array({ Json { { "x", "left" } } }) } } }) {
        SCOPED_TRACE(dumpJson(changes));
        // Built outside the expectation: construction has to succeed with the bad setting, and the
        // error comes when the markings are drawn.
        const RocketLeagueFieldRenderer renderer(arena(changes));
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        EXPECT_THROW(renderer.drawFieldMarkings(painter, { 2048, 1638.4 }), ArgumentError);
    }
}

} // namespace
} // namespace velmora
