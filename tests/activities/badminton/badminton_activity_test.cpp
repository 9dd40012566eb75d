/*
 * Checks badminton from two sides: the definition the activity hands out, and the pixels its field
 * renderer paints. The definition test gathers values from one BadmintonActivity and compares them
 * in a single table. The renderer tests start from the activity's default field configuration,
 * alter it where a case needs that, draw it as a RenderedField and compare sampled pixels with
 * expected colours. Sample positions are in pixels, counted from the court's corner at 20 pixels
 * per metre. The tests share colour constants but no objects, so their order does not matter.
 */
#include "activities/badminton/badminton_activity.h"

#include "activities/badminton/badminton_field_renderer.h"
#include "activities/support/sport_test_support.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace velmora::testing;

TEST(BadmintonActivity, Definition)
{
    // Declared ahead of createBall() and the other lookups, because the table expects texts as
    // translation keys, such as "activities.badminton.ball". It stays in scope to the end of the
    // test, so the lookups made inside the table are covered too.
    test::ScopedKeyTexts texts;
    const BadmintonActivity badminton;
    const FieldConfiguration field = badminton.createDefaultFieldConfiguration();
    // The table compares the first 15 characters of the ball's id, the exact length of
    // "badminton_ball_". Whatever follows that prefix is left open.
    const StrategyObject ball = badminton.createBall();
    auto constants = badminton.fieldConstants();
    const std::vector<ActivityTool> tools = badminton.getAvailableTools();
    // Serves twice below: as the expected values of the default field and as the expected key
    // order. The order of the entries therefore matters, and moving one breaks the row "dimension
    // keys in order" even when the values still agree.
    const Json dimensions = { { "singlesWidth", 5.18 }, { "sideAlleyWidth", 0.46 },
        { "shortServiceLineDistance", 1.98 }, { "doublesLongServiceLineInset", 0.76 },
        { "netHeightAtPosts", 1.55 }, { "netHeightAtCentre", 1.524 }, { "netDepth", 0.76 },
        { "lineWidth", 0.04 }, { "showShortServiceLines", true }, { "showLongServiceLines", true },
        { "showCentreLines", true }, { "showSinglesSidelines", true },
        { "showDoublesSidelines", true }, { "showNet", true }, { "courtType", "doubles" } };
    // at() throws when the list holds fewer than two tools, so a missing tool fails the test
    // instead of reading past the end. The cast gives null for an icon of another type.
    auto shuttle = std::dynamic_pointer_cast<const BadmintonIcon>(tools.at(1).customIcon());
    auto icon
        = std::dynamic_pointer_cast<const BadmintonIcon>(badminton.buildIconWidget(0xFF123456, 32));

    // Each row holds a label, the actual value and the expected value. The whole table is built
    // before the call, so a null icon must not be dereferenced in it: the conditionals turn one
    // into { false, 0, 0 }, which fails its row without a crash.
    expectFacts({
        { "id", toJson(badminton.id()), "badminton" },
        { "name", toJson(badminton.displayName()), "activities.badminton.name" },
        { "description", toJson(badminton.description()), "activities.badminton.description" },
        { "icon", toJson(badminton.icon().name), "sports_tennis" },
        { "primary colour", badminton.primaryColor(), 0xFF00897B },
        { "custom icon",
            { icon != nullptr, icon ? icon->color() : 0, icon ? icon->size().width() : 0 },
            { true, 0xFF123456, 32.0 } },
        { "field size", { constants->fieldLength(), constants->fieldWidth() }, { 13.4, 6.1 } },
        { "default field", field.toJson(),
            expectedFieldJson("badminton", 13.4, 6.1, 0xFF2F7D5B, 0xFFFFFFFF, dimensions) },
        { "dimension keys in order", keysOf(field.sportSpecificProperties().json()),
            keysOf(dimensions) },
        { "object kinds", describeTypes(badminton.supportedObjectTypes()),
            { "player", "ball", "cone", "triangleCone", "crossMark", "marker", "areaHighlight",
                "polygonAnnotation", "lining", "measure" } },
        { "tools", describeTools(tools),
            expectedSportTools(
                { "ball", "sports_tennis", "activities.badminton.ball", nullptr, true }) },
        { "shuttlecock tool icon",
            { shuttle != nullptr, shuttle ? shuttle->color() : 0,
                shuttle ? shuttle->size().width() : 0 },
            { true, 0xFF9E9E9E, 18.0 } },
        { "player properties",
            describeProperties(badminton.getObjectProperties(StrategyObjectType::player)),
            { { { "key", "position" }, { "label", "activities.properties.position" },
                  { "type", "dropdown" }, { "default", "Mid court" },
                  { "options", { "Front court", "Mid court", "Rear court" } } },
                { { "key", "handedness" }, { "label", "activities.properties.handedness" },
                    { "type", "dropdown" }, { "default", "Right-handed" },
                    { "options", { "Right-handed", "Left-handed" } } },
                { { "key", "playingStyle" }, { "label", "activities.properties.playingStyle" },
                    { "type", "dropdown" }, { "default", "All-round" },
                    { "options",
                        { "Attacking", "Defensive", "All-round", "Doubles specialist" } } } } },
        { "cone properties",
            describeProperties(badminton.getObjectProperties(StrategyObjectType::cone)),
            Json::array() },
        { "positions", badminton.positionCatalog().size(), 0 },
        { "ball name", toJson(ball.name()), "activities.badminton.ball" },
        { "ball colour", ball.color(), 0xFFF5F5F5 },
        { "ball id prefix", toJson(ball.id().left(15)), "badminton_ball_" },
        { "ball map", ball.properties().json(),
            { { "ballType", "shuttlecock" }, { "ballShape", "shuttlecock" },
                { "ballDimensions", { { "diameter", 0.065 }, { "length", 0.085 } } },
                { "ballTexture", "feather" }, { "isSelectable", true }, { "isMovable", true },
                { "isEditable", true }, { "mass", 0.005 }, { "bounceFactor", 0.0 },
                { "rollingResistance", 0.5 }, { "airResistance", 0.6 }, { "isMagnetized", false },
                { "linkedPlayerId", nullptr }, { "linkOffset", { { "x", 0.0 }, { "y", 0.0 } } },
                { "linkStrength", 1.0 }, { "autoLinkRules", Json::array() } } },
        { "ball map keys in order", keysOf(ball.properties().json()),
            { "ballType", "ballShape", "ballDimensions", "ballTexture", "isSelectable", "isMovable",
                "isEditable", "mass", "bounceFactor", "rollingResistance", "airResistance",
                "isMagnetized", "linkedPlayerId", "linkOffset", "linkStrength", "autoLinkRules" } },
        { "object scale", badminton.defaultGlobalObjectScale(), 0.5 },
        { "size multipliers",
            { badminton.objectSizeMultiplier(StrategyObjectType::ball),
                badminton.objectSizeMultiplier(StrategyObjectType::player),
                badminton.objectSizeMultiplier(StrategyObjectType::cone) },
            { 0.8, 1.0, 1.0 } },
        { "elevations",
            { badminton.ballCarryElevation(), badminton.ballInAirElevation(),
                badminton.ballGroundElevation() },
            { 1.0, 2.5, 0.0 } },
    });
}

// Repeats the field colour expected in the definition test, so the two have to change together. It
// is also the background under partly covered line pixels.
constexpr QRgb floor = 0xFF2F7D5B;
using test::white;

TEST(BadmintonFieldRenderer, FixedCourtAndDefaultPixels)
{
    const BadmintonActivity badminton;
    // The odd size must have no effect on the renderer: the court stays 13.4 by 6.1 m, and 4 m of
    // run-off in each direction gives the 17.4 by 10.1 m expected next.
    const FieldConfiguration odd
        = badminton.createDefaultFieldConfiguration().copyWith({ .length = 30.0, .width = 20.0 });
    // The == of QSizeF compares approximately, so rounding in sums such as 13.4 + 4 does not fail
    // the check.
    EXPECT_EQ(BadmintonFieldRenderer(odd, BadmintonFieldConstants()).getTotalFieldDimensions(),
        QSizeF(17.4, 10.1));

    const RenderedField field(badminton, badminton.createDefaultFieldConfiguration());
    // At 20 pixels per metre, 17.4 m gives 348 pixels and 10.1 m gives 202. A wrong size ends the
    // test here, since the positions below would then fall on other parts of the court.
    ASSERT_EQ(field.image().size(), QSize(348, 202));
    // The number after white is the share of the pixel the line covers, with the floor showing
    // through the rest. A 0.04 m line is 0.8 pixels wide, so one centred on the court's edge at y
    // = 0 covers row 0 by 0.4. The centre line lies at 6.1 / 2 = 3.05 m, which is 61 pixels.
    expectPixels(field,
        {
            { "net", 133, 30, 0xFF263238 },
            { "between the lines", 50, 30, floor },
            { "run-off", -20, 60, floor },
            { "long service line", 15, 50, white, 0.8, floor },
            { "short service line", 94, 50, white, 0.4, floor },
            { "doubles sideline", 50, 0, white, 0.4, floor },
            { "singles sideline", 50, 9, white, 0.4, floor },
            { "centre line", 50, 61, white, 0.4, floor },
        });
}

TEST(BadmintonFieldRenderer, CourtTypes)
{
    const BadmintonActivity badminton;
    // Each flag tells whether the line at one sampled spot is painted for that court type.
    struct Case {
        const char* type;
        bool doublesBoundary;
        bool singlesLine;
        bool backLine; // the doubles boundary or the singles outline closes the back
        bool longServiceLine;
        bool fullShortService; // the short service line reaches the doubles sideline
    };
    // "singles" drops the outer sideline and keeps the short service line out of the alley. "hall"
    // stands for an unknown type: both outlines and the long service line disappear, while the
    // net, the centre line and the inner short service line remain.
    for (const Case& c : { Case { "doubles", true, true, true, true, true },
             Case { "both", true, true, true, true, true },
             Case { "singles", false, true, true, false, false },
             Case { "hall", false, false, false, false, false } }) {
        SCOPED_TRACE(c.type);
        const RenderedField field(badminton,
            badminton.createDefaultFieldConfiguration().copyWith(
                { .sportSpecificProperties = JsonMap(Json { { "courtType", c.type } }) }));
        // An undrawn line is a check of its own: the pixel must then be plain floor with a full
        // share of 1.0, so a line painted by mistake fails as surely as a missing one.
        auto line = [&](const char* what, int x, int y, bool drawn, double share) {
            return PixelSample { what, x, y, drawn ? white : floor, drawn ? share : 1.0, floor };
        };
        // The alley is 0.46 m or about 9 pixels deep, so y = 4 lies inside it and y = 50 well
        // within the singles court. Sampling the short service line at both shows whether it stops
        // at the singles sideline.
        expectPixels(field,
            {
                line("doubles sideline", 50, 0, c.doublesBoundary, 0.4),
                line("singles sideline", 50, 9, c.singlesLine, 0.4),
                line("back line", 0, 40, c.backLine, 0.4),
                line("long service line", 15, 50, c.longServiceLine, 0.8),
                line("short service line in the alley", 94, 4, c.fullShortService, 0.4),
                line("short service line", 94, 50, true, 0.4),
                line("centre line", 50, 61, true, 0.4),
                { "net", 133, 30, 0xFF263238 },
            });
    }
}

} // namespace
} // namespace velmora
