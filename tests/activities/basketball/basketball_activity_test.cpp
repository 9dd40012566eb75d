/*
 * Covers basketball's definition, its ball seen from above, and the court drawn for default and
 * changed settings. Most renderer tests get a configuration from basketballField(), render it into
 * a FieldRender and compare sampled points through expectSamples(). Sample positions are in canvas
 * metres, which include a 2 m margin, so a point on the court has 2 added to both coordinates. At
 * 20 pixels per metre many lines fall between two pixels, and the expected colours allow for that.
 */
#include "activities/basketball/basketball_activity.h"

#include "activities/basketball/basketball_field_renderer.h"
#include "activities/core/ball_objects.h"
#include "activities/support/fake_activity.h"
#include "activities/support/field_render.h"
#include "activities/support/sport_definition_checks.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace velmora {
namespace {

using test::colorNear;
using test::FieldRender;

constexpr QRgb surround = 0xFFCD853F; // the field colour, also the keys' paint
// Half wood and half black gives 0x69, 0x5A and 0x46 for the three channels (0xD2, 0xB4 and 0x8C
// halved), which is the blended colour defined below. A change here has to be carried over to it.
constexpr QRgb wood = 0xFFD2B48C;
constexpr QRgb black = 0xFF000000;
// A 1 px line lies on a pixel boundary and covers two pixels by half.
constexpr QRgb halfLineOnWood = 0xFF695A46;

// Lets a test name just the settings it varies. With no argument the change set is an empty
// object.
FieldConfiguration basketballField(const Json& changes = Json::object())
{
    return test::withSettings(BasketballActivity().createDefaultFieldConfiguration(), changes);
}

TEST(BasketballActivityTest, Definition)
{
    const BasketballActivity basketball;
    EXPECT_EQ(basketball.id(), QStringLiteral("basketball"));
    EXPECT_EQ(basketball.icon().name, QStringLiteral("sports_basketball"));
    EXPECT_EQ(basketball.primaryColor(), 0xFFFF7F00);
    EXPECT_TRUE(basketball.measurePresetsMeters().empty());
    EXPECT_EQ(basketball.defaultGlobalObjectScale(), 0.5);
    EXPECT_EQ(basketball.objectSizeMultiplier(StrategyObjectType::player), 1.0);
    EXPECT_TRUE(basketball.positionCatalog().empty());

    const auto constants = basketball.fieldConstants();
    EXPECT_EQ(constants->getFieldType(), FieldType::basketball);
    EXPECT_EQ(constants->fieldLength(), 28.0);
    EXPECT_EQ(constants->fieldWidth(), 15.0);
    EXPECT_EQ(constants->defaultFieldColor(), 0xFFCD853F);
    EXPECT_EQ(constants->defaultMarkingColor(), 0xFF000000);
    // The court plus the margin on both sides: 28 + 2 × 2 = 32 and 15 + 2 × 2 = 19. The canvas
    // size is built on these and not on the playing area.
    EXPECT_EQ(BasketballFieldConstants::totalLength, 32.0);
    EXPECT_EQ(BasketballFieldConstants::totalWidth, 19.0);
    test::expectSameJsonText(constants->sportSpecificDimensions().json(), R"({
        "courtMargin": 2.0, "totalLength": 32.0, "totalWidth": 19.0,
        "threePointArcRadius": 6.75, "threePointCornerDistance": 6.6,
        "threePointCornerOffsetFromSideline": 0.9, "freeThrowLineDistance": 4.4,
        "freeThrowLineLength": 3.6, "freeThrowCircleRadius": 1.8, "keyWidth": 4.8,
        "keyDepth": 5.6, "noChargeZoneRadius": 1.25, "centerCircleRadius": 1.8,
        "centerCircleDotRadius": 0.15, "backboardFromBaseline": 1.2,
        "basketRimFromBaseline": 1.6, "basketHeight": 3.05, "rimDiameter": 0.45,
        "backboardWidth": 1.8, "backboardHeight": 1.05, "lineWidth": 0.05,
        "keyPaintColor": 4293454056, "showCourtBoundary": true, "showCenterLine": true,
        "showCenterCircle": true, "showThreePointLines": true, "showKeyAreas": true,
        "showFreeThrowLines": true, "showFreeThrowCircles": true, "showNoChargeZones": true,
        "showBaskets": true, "supportsHalfField": true, "halfFieldMode": false})");

    // Black markings on an orange-brown background, unlike most sports.
    EXPECT_EQ(basketball.createDefaultFieldConfiguration(),
        test::defaultFieldOf(FieldType::basketball, 28.0, 15.0, 0xFFCD853F, 0xFF000000, 0xFFCC6633,
            constants->sportSpecificDimensions()));

    using T = StrategyObjectType;
    EXPECT_EQ(basketball.supportedObjectTypes(),
        (std::vector<T> { T::player, T::ball, T::cone, T::triangleCone, T::crossMark, T::drawing,
            T::annotation, T::marker, T::areaHighlight, T::polygonAnnotation, T::lining,
            T::measure }));

    // Stands before createBall() as well as the lookups, since the ball's name is also expected as
    // a key.
    test::ScopedKeyTexts keys;
    EXPECT_EQ(basketball.displayName(), QStringLiteral("activities.basketball.name"));
    EXPECT_EQ(basketball.description(), QStringLiteral("activities.basketball.description"));
    // The ball tool uses the general key "activities.tools.ball", while the ball object further
    // down is named by "activities.basketball.ball". The two texts are separate on purpose in
    // these expectations and must not be merged.
    test::expectTools(basketball.getAvailableTools(),
        test::courtToolsAfter({ { "player", "person", "activities.tools.player", std::nullopt },
            { "ball", "sports_basketball", "activities.tools.ball", std::nullopt } }));
    test::expectDropdowns(basketball.getObjectProperties(T::player),
        { { "position", "activities.properties.position", { "PG", "SG", "SF", "PF", "C" }, "PG" },
            { "shootingHand", "activities.properties.shootingHand",
                { "Left", "Right", "Ambidextrous" }, "Right" } });
    EXPECT_TRUE(basketball.getObjectProperties(T::ball).empty());

    const StrategyObject ball = basketball.createBall();
    EXPECT_EQ(ball.name(), QStringLiteral("activities.basketball.ball"));
    EXPECT_EQ(ball.color(), 0xFFFF7F00);
    EXPECT_TRUE(ball.id().startsWith(QStringLiteral("basketball_ball_")));
    // The expected map comes from the shared helper, so this pins the values passed to it, such as
    // the 0.24 diameter, and not the individual keys the helper writes.
    EXPECT_EQ(ball.properties(),
        ballPropertyMap(BallSpec::round(QStringLiteral("basketball"), 0.24,
            QStringLiteral("leather/synthetic"), 0.62, 0.75, 0.02)));
}

TEST(BasketballActivityTest, TopDownBallIsABlackDiscOfRadiusPlusSix)
{
    const BasketballActivity basketball;
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Moves the origin to the middle of the image, so the default position {} puts the ball at
    // pixel (30, 30).
    painter.translate(30, 30);
    basketball.renderBallOnField(painter, basketball.createBall(), {}, 11, 1);
    painter.end();
    // With a size of 11 the radius is 11 + 6 = 17: a point 16 pixels out is still covered and one
    // 19 out is clear. The limit of 200 leaves room for a softened edge.
    EXPECT_GT(image.pixelColor(30 + 16, 30).alpha(), 200); // R = 17
    EXPECT_EQ(image.pixelColor(30 + 19, 30).alpha(), 0);
    EXPECT_TRUE(colorNear(image.pixelColor(30 + 16, 30), black, 60)); // rim and disc are black
}

// The full canvas is 32 × 20 = 640 by 19 × 20 = 380 pixels, and the 2 m margin gives the offset of
// 40. Half mode keeps 14 m of court and both margins, so 18 × 20 = 360 pixels, with the height
// unchanged.
TEST(BasketballFieldRendererTest, Geometry)
{
    EXPECT_EQ(BasketballFieldRenderer(basketballField()).getRenderCanvasSize(), QSizeF(640, 380));
    EXPECT_EQ(
        BasketballFieldRenderer(basketballField()).getPlayableAreaPixelOffset(), QPointF(40, 40));
    EXPECT_EQ(BasketballFieldRenderer(basketballField({ { "halfFieldMode", true } }))
                  .getRenderCanvasSize(),
        QSizeF(360, 380));
}

struct Sample {
    const char* what;
    double x, y; // canvas metres
    QRgb color;
    // Comes last with a default so that most rows can leave it out. Rows on half-covered lines
    // raise it to 20.
    int tolerance = 12;
};

void expectSamples(const FieldRender& render, std::initializer_list<Sample> samples)
{
    for (const Sample& s : samples) {
        // Names the sample in a failure. A mismatch does not end the loop, so one run reports all
        // wrong spots.
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(colorNear(render.atCanvasMeters(s.x, s.y), s.color, s.tolerance));
    }
}

TEST(BasketballFieldRendererTest, DefaultCourtAtTwentyPixelsPerMetre)
{
    const BasketballActivity basketball;
    const FieldRender render(
        *basketball.createFieldRenderer(basketball.createDefaultFieldConfiguration()));
    render.writeIfRequested(QStringLiteral("basketball"));
    // The centre is at (16, 9.5), and the right corner line at 2 + 15 - 0.9 = 16.1. The point
    // (8.5, 13) is about 6 m from the basket at (3.6, 9.5), inside the 6.75 m arc. The right lane
    // block mirrors the left one: 32 - 4.8 = 27.2 and 19 - 7.025 = 11.975.
    expectSamples(render,
        {
            { "surround", 1.0, 1.0, surround },
            { "surround behind the basket", 1.0, 9.5, surround },
            { "wooden court", 10.0, 4.0, wood },
            { "wood inside the three-point line", 8.5, 13.0, wood },
            { "left key's paint", 5.0, 8.5, surround },
            { "right key's paint", 27.0, 10.5, surround },
            { "top sideline", 10.0, 2.0, halfLineOnWood, 20 },
            { "centre line", 16.0, 4.0, halfLineOnWood, 20 },
            { "centre dot", 16.05, 9.55, black },
            { "lane block above the left key", 4.8, 7.025, black },
            { "lane block below the right key", 27.2, 11.975, black },
            { "right three-point corner line", 28.0, 16.1, halfLineOnWood, 20 },
        });
    // The outermost corner pixel stays unpainted, although the surround is already there at (1,
    // 1).
    EXPECT_TRUE(test::isTransparent(render.atPixel(0, 0)));
}

TEST(BasketballFieldRendererTest, HalfCourtShowsOnlyTheLeftHalf)
{
    const FieldRender render(
        BasketballFieldRenderer(basketballField({ { "halfFieldMode", true } })));
    EXPECT_EQ(render.image().size(), QSize(360, 380));
    // The centre line is now the court's right edge at x = 16. The circle's radius of 1.8 puts its
    // left side at 14.2, which must be drawn, and its right side at 17.8, where the surround must
    // show.
    expectSamples(render,
        {
            { "wood stops at the centre line", 17.0, 5.0, surround },
            { "no centre dot", 16.1, 9.5, surround },
            { "the left half of the centre circle", 14.2, 9.5, halfLineOnWood, 20 },
            { "no right half of it", 17.8, 9.5, surround },
            { "left key", 5.0, 8.5, surround },
            { "left lane block", 4.8, 7.025, black },
        });
}

TEST(BasketballFieldRendererTest, SettingsChangeTheDrawing)
{
    // Doubled line width: the baseline covers two whole pixels; the lane blocks stay 3 px.
    const FieldRender wide(BasketballFieldRenderer(basketballField({ { "lineWidth", 0.1 } })));
    // The baseline at x = 2 m is pixel boundary 40. A 0.1 m line is 2 pixels wide and fills pixels
    // 39 and 40, whose middles are 1.975 and 2.025 m, so both are pure black and not blended.
    expectSamples(
        wide, { { "left baseline", 1.975, 5.0, black }, { "left baseline", 2.025, 5.0, black } });
    // Rows 138 and 139 straddle the upper edge of the lane block. A block that grew with the line
    // width would move this edge.
    EXPECT_TRUE(colorNear(wide.atPixel(92, 138), wood));
    EXPECT_TRUE(colorNear(wide.atPixel(92, 139), black));

    const FieldRender noKeys(
        BasketballFieldRenderer(basketballField({ { "showKeyAreas", false } })));
    // The lane blocks belong to the key areas and vanish with them, leaving wood at both spots.
    expectSamples(
        noKeys, { { "key left wooden", 5.0, 8.5, wood }, { "no lane block", 4.8, 7.025, wood } });

    const FieldRender bare(BasketballFieldRenderer(basketballField({ { "showCourtBoundary", false },
        { "showCenterLine", false }, { "showCenterCircle", false } })));
    // These are the spots that were a blended line and a black dot on the default court. With the
    // three settings off together, plain wood must show at both.
    expectSamples(
        bare, { { "no sideline", 10.0, 2.0, wood }, { "no centre dot", 16.05, 9.55, wood } });
}

} // namespace
} // namespace velmora
