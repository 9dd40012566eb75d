/*
 * Checks the volleyball activity's reported data, the independence of the dimension maps its
 * constants hand out, and the court its renderer paints. The drawing tests go from the default
 * configuration, or a copy with a reduced settings map, through RenderedField to probes by
 * expectPixels. Probe points count from the corner of the 18 × 9 m court at 20 px per metre; the 5
 * m free zone around it adds 100 px on each side of the image and is reached with negative
 * coordinates.
 */
#include "activities/volleyball/volleyball_activity.h"

#include "activities/support/sport_test_support.h"
#include "activities/volleyball/volleyball_field_constants.h"
#include "activities/volleyball/volleyball_field_renderer.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace velmora {
namespace {

using namespace velmora::testing;

TEST(VolleyballActivity, Definition)
{
    test::ScopedKeyTexts texts;
    const VolleyballActivity volleyball;
    const FieldConfiguration field = volleyball.createDefaultFieldConfiguration();
    const StrategyObject ball = volleyball.createBall();
    auto constants = volleyball.fieldConstants();
    // The totals follow from the court and its margin: 18 + 2 × 5 = 28 and 9 + 2 × 5 = 19. They
    // are stored as numbers of their own, so a change of freeZoneMargin has to be carried into
    // both.
    const Json dimensions = { { "freeZoneMargin", 5.0 }, { "totalLength", 28.0 },
        { "totalWidth", 19.0 }, { "attackLineDistance", 3.0 }, { "netWidth", 9.5 },
        { "netLineWidth", 0.1 }, { "serviceZoneOffset", 0.2 }, { "serviceZoneMarkerLength", 0.15 },
        { "serviceZoneWidth", 9.0 }, { "lineWidth", 0.05 }, { "attackZoneColor", 0xFF80D4FF },
        { "showCourtBoundary", true }, { "showCenterLine", true }, { "showNet", true },
        { "showAttackLines", true }, { "showAttackZones", true }, { "showServiceZone", true } };

    // The attack lines at 6 and 12 m are the centre at 9 m minus and plus the attackLineDistance
    // of 3. For the ball's id, a prefix of 16 characters and a total of 24 leave 8 for the part
    // that is not compared. The ball map is compared whole, so an added or dropped property fails
    // its row.
    expectFacts({
        { "id", toJson(volleyball.id()), "volleyball" },
        { "name", toJson(volleyball.displayName()), "activities.volleyball.name" },
        { "description", toJson(volleyball.description()), "activities.volleyball.description" },
        { "icon", toJson(volleyball.icon().name), "sports_volleyball" },
        { "primary colour", volleyball.primaryColor(), 0xFFFFD700 },
        { "field size", { constants->fieldLength(), constants->fieldWidth() }, { 18.0, 9.0 } },
        { "attack lines",
            { VolleyballFieldConstants::leftAttackLineX,
                VolleyballFieldConstants::rightAttackLineX },
            { 6.0, 12.0 } },
        { "marking colour", constants->defaultMarkingColor(), 0xFFFFFFFF },
        { "default field", field.toJson(),
            expectedFieldJson("volleyball", 18.0, 9.0, 0xFF0099CC, 0xFFFFFFFF, dimensions) },
        { "dimension keys in order", keysOf(field.sportSpecificProperties().json()),
            keysOf(dimensions) },
        { "object kinds", describeTypes(volleyball.supportedObjectTypes()),
            { "player", "ball", "cone", "triangleCone", "crossMark", "drawing", "annotation",
                "marker", "areaHighlight", "polygonAnnotation", "lining", "measure" } },
        { "tools", describeTools(volleyball.getAvailableTools()),
            expectedSportTools(
                { "ball", "sports_volleyball", "activities.tools.ball", nullptr, false }) },
        { "player properties",
            describeProperties(volleyball.getObjectProperties(StrategyObjectType::player)),
            { { { "key", "position" }, { "label", "activities.properties.position" },
                  { "type", "dropdown" }, { "default", "OH" },
                  { "options", { "S", "OH", "MB", "OP", "L", "DS" } } },
                { { "key", "attackHand" }, { "label", "activities.properties.attackHand" },
                    { "type", "dropdown" }, { "default", "Right" },
                    { "options", { "Left", "Right", "Ambidextrous" } } },
                { { "key", "zone" }, { "label", "activities.properties.courtZone" },
                    { "type", "dropdown" }, { "default", "Front Row" },
                    { "options", { "Front Row", "Back Row" } } } } },
        { "ball and cone properties",
            { describeProperties(volleyball.getObjectProperties(StrategyObjectType::ball)),
                describeProperties(volleyball.getObjectProperties(StrategyObjectType::cone)) },
            { Json::array(), Json::array() } },
        { "positions", volleyball.positionCatalog().size(), 0 },
        { "ball name", toJson(ball.name()), "activities.volleyball.ball" },
        { "ball colour", ball.color(), 0xFFFFD700 },
        { "ball id prefix", toJson(ball.id().left(16)), "volleyball_ball_" },
        { "ball id length", ball.id().size(), 24 },
        { "ball map", ball.properties().json(),
            { { "ballType", "volleyball" }, { "ballShape", "round" },
                { "ballDimensions", { { "diameter", 0.21 } } },
                { "ballTexture", "synthetic leather" }, { "isSelectable", true },
                { "isMovable", true }, { "isEditable", true }, { "mass", 0.27 },
                { "bounceFactor", 0.65 }, { "rollingResistance", 0.02 }, { "airResistance", 0.01 },
                { "isMagnetized", false }, { "linkedPlayerId", nullptr },
                { "linkOffset", { { "x", 0.0 }, { "y", 0.0 } } }, { "linkStrength", 1.0 },
                { "autoLinkRules", Json::array() } } },
        { "measure presets", volleyball.measurePresetsMeters().size(), 0 },
        { "object scale", volleyball.defaultGlobalObjectScale(), 0.5 },
        { "size multiplier of a ball", volleyball.objectSizeMultiplier(StrategyObjectType::ball),
            1.0 },
        { "elevations",
            { volleyball.ballCarryElevation(), volleyball.ballInAirElevation(),
                volleyball.ballGroundElevation() },
            { 0.99, 1.5, 0.0 } },
        { "custom players", volleyball.usesCustomPlayerRendering(), false },
        { "custom icon", volleyball.buildIconWidget(0xFF000000, 24) != nullptr, false },
    });
}

TEST(VolleyballActivity, DimensionMapsAreFreshEachCall)
{
    // Needs no activity: the constants build the map by themselves.
    const VolleyballFieldConstants constants;
    const JsonMap first = constants.sportSpecificDimensions();
    const JsonMap second = constants.sportSpecificDimensions();
    EXPECT_EQ(first, second);
    // Both maps are alive at this point, so different addresses prove two separate documents with
    // equal content, not one shared by both callers.
    EXPECT_NE(&first.json(), &second.json());
    // The key must be missing altogether; being present with the value false would fail as well.
    EXPECT_FALSE(first.json().contains("supportsHalfField"));
}

// Repeats the background of the default field row; the free zone is expected in this colour too.
constexpr QRgb volleyballCourt = 0xFF0099CC;
using test::white;

TEST(VolleyballFieldRenderer, GeometryAndDefaultCourtPixels)
{
    const VolleyballActivity volleyball;
    const FieldConfiguration config = volleyball.createDefaultFieldConfiguration();
    const VolleyballFieldRenderer renderer(config);
    EXPECT_EQ(renderer.getTotalFieldDimensions(), QSizeF(28, 19));
    // The 5 m margin at 20 px per metre.
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset(), QPointF(100, 100));

    const RenderedField field(volleyball, config);
    // 28 × 20 = 560 and 19 × 20 = 380, so here the canvas needs no rounding. Any other size stops
    // the test before the probes.
    ASSERT_EQ(field.image().size(), QSize(560, 380));
    // The net stands at 9 × 20 = 180 px and the left attack line at 6 × 20 = 120, so x = 150 falls
    // inside an attack zone and x = 60 outside. Lines of 0.05 m are 1 px wide and can blend, so
    // their rows name the colour beneath: the zone's blue for the attack line, the court for the
    // others. The service-zone mark is sought 4 px, or 0.2 m, behind the end line.
    expectPixels(field,
        {
            { "net", 180, 90, white },
            { "net beyond the sideline", 180, -10, white },
            { "net post", 179, -19, 0xFFF44336 },
            { "attack zone", 150, 90, 0xFF80D4FF },
            { "volleyballCourt outside the attack zones", 60, 90, volleyballCourt },
            { "free zone", -50, 90, volleyballCourt },
            { "attack line", 120, 40, white, 0.4, 0xFF80D4FF },
            { "end line", 0, 90, white, 0.4, volleyballCourt },
            { "service-zone mark", -4, 1, white, 0.4, volleyballCourt },
        });
    // Although the free zone is painted, the outermost corner pixel is transparent.
    EXPECT_EQ(qAlpha(field.atImage(0, 0)), 0);
}

TEST(VolleyballFieldRenderer, CentreLineWithoutTheNetIsThinAndHasNoPosts)
{
    const VolleyballActivity volleyball;
    // The map now holds just these two switches. The centre line is still expected, so the
    // renderer must treat a missing showCenterLine as on.
    const FieldConfiguration config
        = volleyball.createDefaultFieldConfiguration().copyWith({ .sportSpecificProperties
            = JsonMap(Json { { "showNet", false }, { "showAttackZones", false } }) });
    const RenderedField field(volleyball, config);
    // With the net off, the line still runs past the sideline to y = -10, but the pixel beside it
    // at x = 181 and the spot near the post at y = -19 show plain court. At x = 150 the court
    // colour proves that no zone was filled, neither in blue nor in the fallback grey.
    expectPixels(field,
        {
            { "centre line beyond the sideline", 180, -10, white, 0.4, volleyballCourt },
            { "no net width", 181, 90, volleyballCourt },
            { "no post", 178, -19, volleyballCourt },
            { "attack zones off: grey default unused", 150, 90, volleyballCourt },
        });
}

TEST(VolleyballFieldRenderer, MissingAttackZoneColourFallsBackToGrey)
{
    const VolleyballActivity volleyball;
    // An empty map removes the switches along with the colour. The zone is drawn all the same,
    // which shows that a missing showAttackZones counts as on, and that the blue of the default
    // court comes from the configuration and not from the renderer.
    const RenderedField field(volleyball,
        volleyball.createDefaultFieldConfiguration().copyWith(
            { .sportSpecificProperties = JsonMap() }));
    expectPixels(field, { { "attack zone", 150, 90, 0xFFE8E8E8 } });
}

} // namespace
} // namespace velmora
