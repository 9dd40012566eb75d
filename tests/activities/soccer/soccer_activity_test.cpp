/*
 * Pins down the soccer activity as data and the soccer renderer as geometry and pixels. The
 * definition tests compare what SoccerActivity returns with literal JSON, once with key paths as
 * texts and once with the built-in English. The pixel tests pass the activity and a configuration
 * to RenderedField and sample it in the drawing frame, whose origin is the playable corner, so
 * run-off has negative coordinates. The expected positions are the default settings in metres
 * times 20, and a changed default therefore shows up in both groups.
 */
#include "activities/soccer/soccer_activity.h"

#include "activities/core/field_renderer_base.h"
#include "activities/soccer/soccer_field_renderer.h"
#include "activities/support/sport_test_support.h"

#include "data/models/field_configuration.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace velmora::testing;

TEST(SoccerActivity, Definition)
{
    // Must be in place before any text is read, since the names below are compared as key paths.
    // Its destructor clears the text source, so later tests read the normal texts again.
    test::ScopedKeyTexts texts;
    const SoccerActivity soccer;
    const FieldConfiguration field = soccer.createDefaultFieldConfiguration();
    const StrategyObject ball = soccer.createBall();
    auto constants = soccer.fieldConstants();

    // Used twice below: inside the expected default field, and for the order of its keys. Adding,
    // removing or moving a setting means editing this list in the same way.
    const Json dimensions = { { "goalWidth", 7.32 }, { "goalHeight", 2.44 }, { "goalDepth", 2.0 },
        { "penaltyAreaDepth", 16.5 }, { "penaltyAreaWidth", 40.3 }, { "penaltyMarkDistance", 11.0 },
        { "goalAreaDepth", 5.5 }, { "goalAreaWidth", 18.3 }, { "centerCircleRadius", 9.15 },
        { "penaltyArcRadius", 9.15 }, { "cornerArcRadius", 1.0 }, { "lineWidth", 0.12 },
        { "showTouchlines", true }, { "showGoalLines", true }, { "showHalfwayLine", true },
        { "showCenterCircle", true }, { "showCenterMark", true }, { "showPenaltyAreas", true },
        { "showGoalAreas", true }, { "showPenaltyMarks", true }, { "showPenaltyArcs", true },
        { "showCornerArcs", true }, { "showGoals", true } };

    // The id prefix "soccer_ball_" has 12 characters and the whole id 20, so 8 more follow it;
    // their content is left open because only the length is compared.
    expectFacts({
        { "id", toJson(soccer.id()), "soccer" },
        { "name", toJson(soccer.displayName()), "activities.soccer.name" },
        { "description", toJson(soccer.description()), "activities.soccer.description" },
        { "icon", toJson(soccer.icon().name), "sports_soccer" },
        { "primary colour", soccer.primaryColor(), 0xFF4CAF50 },
        { "field size", { constants->fieldLength(), constants->fieldWidth() }, { 105.0, 68.0 } },
        { "field colour", constants->defaultFieldColor(), 0xFF4CAF50 },
        { "marking colour", constants->defaultMarkingColor(), 0xFFFFFFFF },
        { "default field", field.toJson(),
            expectedFieldJson("soccer", 105.0, 68.0, 0xFF4CAF50, 0xFFFFFFFF, dimensions) },
        { "dimension keys in order", keysOf(field.sportSpecificProperties().json()),
            keysOf(dimensions) },
        { "object kinds", describeTypes(soccer.supportedObjectTypes()),
            { "player", "ball", "cone", "triangleCone", "crossMark", "drawing", "annotation",
                "marker", "areaHighlight", "polygonAnnotation", "lining", "measure" } },
        { "tools", describeTools(soccer.getAvailableTools()),
            expectedSportTools(
                { "ball", "sports_soccer", "activities.soccer.ball", nullptr, false }) },
        { "player properties",
            describeProperties(soccer.getObjectProperties(StrategyObjectType::player)),
            { { { "key", "position" }, { "label", "activities.properties.position" },
                  { "type", "dropdown" }, { "default", "CM" },
                  { "options",
                      { "GK", "LB", "LCB", "CB", "RCB", "RB", "LWB", "RWB", "CDM", "LM", "CM",
                          "RCM", "LCM", "RM", "CAM", "LW", "LF", "ST", "CF", "RF", "RW" } } },
                { { "key", "preferredFoot" }, { "label", "activities.properties.preferredFoot" },
                    { "type", "dropdown" }, { "default", "Right" },
                    { "options", { "Left", "Right", "Both" } } } } },
        { "ball properties",
            describeProperties(soccer.getObjectProperties(StrategyObjectType::ball)),
            Json::array() },
        { "positions", soccer.positionCatalog().size(), 0 },
        { "ball name", toJson(ball.name()), "activities.soccer.ball" },
        { "ball colour", ball.color(), 0xFFFFFFFF },
        { "ball id prefix", toJson(ball.id().left(12)), "soccer_ball_" },
        { "ball id length", ball.id().size(), 20 },
        { "ball map", ball.properties().json(),
            { { "ballType", "soccer" }, { "ballShape", "round" },
                { "ballDimensions", { { "diameter", 0.22 } } }, { "ballTexture", "synthetic" },
                { "isSelectable", true }, { "isMovable", true }, { "isEditable", true },
                { "mass", 0.43 }, { "bounceFactor", 0.7 }, { "rollingResistance", 0.02 },
                { "airResistance", 0.01 }, { "isMagnetized", false }, { "linkedPlayerId", nullptr },
                { "linkOffset", { { "x", 0.0 }, { "y", 0.0 } } }, { "linkStrength", 1.0 },
                { "autoLinkRules", Json::array() } } },
        { "measure presets", soccer.measurePresetsMeters(), { 9.15 } },
        { "object scale", soccer.defaultGlobalObjectScale(), 1.0 },
        { "elevations",
            { soccer.ballCarryElevation(), soccer.ballInAirElevation(),
                soccer.ballGroundElevation() },
            { 0.99, 1.5, 0.0 } },
        { "custom players", soccer.usesCustomPlayerRendering(), false },
        { "custom icon", soccer.buildIconWidget(0xFF000000, 24) != nullptr, false },
    });
}

// No text source is installed here, so the ball's name comes from the built-in English. The last
// check shows that a colour passed to createBall replaces the default white.
TEST(SoccerActivity, DefaultFieldHasNoHalfFieldKeysAndTheBallReadsEnglish)
{
    const SoccerActivity soccer;
    const FieldConfiguration field = soccer.createDefaultFieldConfiguration();
    const Json& map = field.sportSpecificProperties().json();
    EXPECT_FALSE(map.contains("supportsHalfField"));
    EXPECT_FALSE(map.contains("halfFieldMode"));
    EXPECT_EQ(soccer.createBall().name(), QStringLiteral("Soccer Ball"));
    EXPECT_EQ(soccer.createBall(0xFF112233).color(), 0xFF112233);
}

TEST(SoccerFieldRenderer, Geometry)
{
    const SoccerFieldRenderer renderer(SoccerActivity().createDefaultFieldConfiguration());
    // A run-off of 5 m on every side: 105 + 10 = 115 and 68 + 10 = 78, or 2300 x 1560 px with the
    // playable corner at (100, 100).
    EXPECT_EQ(renderer.getTotalFieldDimensions(), QSizeF(115, 78));
    EXPECT_EQ(renderer.getRenderCanvasSize(), QSizeF(2300, 1560));
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset(), QPointF(100, 100));
    const QRectF bounds = renderer.getValidPositionBounds();
    // The divisors are the playable size in pixels, 105 * 20 = 2100 and 68 * 20 = 1360. The right
    // bound is the canvas edge seen from the playable corner: (2300 - 100) / 2100.
    EXPECT_DOUBLE_EQ(bounds.left(), -100.0 / 2100);
    EXPECT_DOUBLE_EQ(bounds.top(), -100.0 / 1360);
    EXPECT_DOUBLE_EQ(bounds.right(), 2200.0 / 2100);
    EXPECT_DOUBLE_EQ(bounds.bottom(), 1460.0 / 1360);

    // Half-field mode is not a soccer setting: the canvas keeps the whole pitch.
    const FieldConfiguration half = SoccerActivity().createDefaultFieldConfiguration().copyWith(
        { .sportSpecificProperties = JsonMap(Json { { "halfFieldMode", true } }) });
    EXPECT_EQ(SoccerFieldRenderer(half).getRenderCanvasSize(), QSizeF(2300, 1560));
}

constexpr QRgb grass = 0xFF4CAF50;
using test::white;

// The default pitch is mowed in 13 bands across its 1360 px width, starting with the grass colour.
QRgb grassAt(int y)
{
    return (y * 13 / 1360) % 2 == 0 ? grass : lighterStripe(grass);
}

TEST(SoccerFieldRenderer, DefaultPitchPixels)
{
    const SoccerActivity soccer;
    const RenderedField field(soccer, soccer.createDefaultFieldConfiguration());
    // The size is asserted first because the samples below mean nothing on a canvas of another
    // size.
    ASSERT_EQ(field.image().size(), QSize(2300, 1560));
    // Positions follow from the settings: the penalty area front is 16.5 * 20 = 330, the goal area
    // front 5.5 * 20 = 110 and the circle radius 9.15 * 20 = 183. Where a line or spot is centred
    // on a pixel boundary, the sample may take the pixel just before it: 219 for the mark at 11 *
    // 20 = 220, -41 for the goal's back at -2 * 20 = -40.
    expectPixels(field,
        {
            { "halfway line", 1050, 300, white },
            { "top touchline", 500, 0, white },
            { "left goal line", -1, 300, white },
            { "penalty area front", 330, 400, white },
            { "goal area front", 110, 600, white },
            { "centre circle", 1050 + 183, 680, white },
            { "penalty mark", 219, 679, white },
            { "back of the left goal", -41, 680, white },
            { "grass between the lines, first stripe", 300, 50, grass },
            { "grass between the lines, second stripe", 300, 150, lighterStripe(grass) },
            { "run-off beside the goal line", -50, 300, grass },
            { "run-off beyond the touchline", 1050, -50, grass },
        });
    // This reads the image's own corner; in the drawing frame the same pixel is (-100, -100).
    EXPECT_EQ(qAlpha(field.atImage(0, 0)), 0) << "the canvas corner lies outside the rounding";
}

TEST(SoccerFieldRenderer, SwitchesLeaveTheFixedLinesAndHidePenaltyArcsWithTheMarks)
{
    const SoccerActivity soccer;
    // Built from an empty object, so keys not named here, such as the one for the centre mark,
    // take their fallback values. That is why the centre spot is still expected although the
    // circle is off.
    Json off = Json::object();
    for (const char* key : { "showCenterCircle", "showPenaltyAreas", "showGoalAreas",
             "showPenaltyMarks", "showCornerArcs", "showGoals" })
        off[key] = false;
    off["showPenaltyArcs"] = true; // no marks, so no arcs either
    const RenderedField field(soccer,
        soccer.createDefaultFieldConfiguration().copyWith(
            { .sportSpecificProperties = JsonMap(std::move(off)) }));
    // The penalty arc crosses x = 16.5 + 0.5 m at about y = 26.2 m on the default pitch.
    const int arcX = 340;
    // Circle equation around the penalty mark at (220, 680) with radius 183: at x = 340 the
    // horizontal leg is 120, the vertical one sqrt(33489 - 14400), about 138.2, so the cast gives
    // y = 541. That row lies in band 5, a lighter stripe, which is why the expectation goes
    // through grassAt.
    const int arcY = static_cast<int>(680 - std::sqrt(183.0 * 183.0 - 120.0 * 120.0));
    // The goal sample lies in the run-off, which has no stripes, so it expects plain grass.
    expectPixels(field,
        {
            { "halfway line", 1050, 300, white },
            { "top touchline", 500, 0, white },
            { "centre spot", 1049, 679, white },
            { "no centre circle", 1050 + 183, 680, grassAt(680) },
            { "no penalty area", 330, 400, grassAt(400) },
            { "no penalty mark", 219, 679, grassAt(679) },
            { "no penalty arc", arcX, arcY, grassAt(arcY) },
            { "no goal", -41, 680, grass },
        });
}

// Missing keys must fall back to the standard measures and to visible markings: the three samples
// are the same points that the default configuration paints white.
TEST(SoccerFieldRenderer, EmptySettingsDrawTheStandardPitch)
{
    const SoccerActivity soccer;
    const RenderedField field(soccer,
        soccer.createDefaultFieldConfiguration().copyWith(
            { .sportSpecificProperties = JsonMap() }));
    expectPixels(field,
        {
            { "penalty area front", 330, 400, white },
            { "penalty mark", 219, 679, white },
            { "back of the left goal", -41, 680, white },
        });
}

TEST(SoccerFieldRenderer, ASettingOfTheWrongKindFails)
{
    // Building the configuration must succeed with the string in it; the failure is expected from
    // constructing the renderer or drawing with it. The size passed there is the playable 105 x 68
    // m in pixels.
    const FieldConfiguration bad = SoccerActivity().createDefaultFieldConfiguration().copyWith(
        { .sportSpecificProperties = JsonMap(Json { { "goalWidth", "wide" } }) });
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    EXPECT_THROW(
        SoccerFieldRenderer(bad).drawFieldMarkings(painter, QSizeF(2100, 1360)), std::exception);
}

} // namespace
} // namespace velmora
