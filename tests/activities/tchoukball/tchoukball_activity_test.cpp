/*
 * Checks the tchoukball activity's definition and the court its renderer draws. The court has a
 * fixed size whatever length and width the configuration holds, so one test draws an oversized
 * configuration and expects the same geometry and zone. Colour checks depend on paint order:
 * lines, the translucent zone and the zone's own edge overlap at the baseline, and the expected
 * values repeat those layers with over. The last test replaces the zone colour and turns parts off
 * to see what lies beneath.
 */
#include "activities/tchoukball/tchoukball_activity.h"

#include "activities/support/sport_test_support.h"
#include "activities/tchoukball/tchoukball_field_renderer.h"

#include <gtest/gtest.h>

#include <tuple>

namespace velmora {
namespace {

using namespace velmora::testing;

TEST(TchoukballActivity, Definition)
{
    // Lives for the whole test, so the activity's texts and the ball's name are compared as key
    // paths and not as translated words.
    test::ScopedKeyTexts texts;
    const TchoukballActivity tchoukball;
    const FieldConfiguration field = tchoukball.createDefaultFieldConfiguration();
    const StrategyObject ball = tchoukball.createBall();
    auto constants = tchoukball.fieldConstants();
    // The centre line position is half of the 27 m length. The zone colour 872349696 is
    // 0x33FF0000, red with an alpha of 0x33, which is why the pixel tests blend 0xFFFF0000 at
    // 0x33.
    const Json dimensions = { { "forbiddenZoneRadius", 3.0 }, { "rebounderSize", 1.0 },
        { "centerLinePosition", 13.5 }, { "lineWidth", 0.05 }, { "showCourtBoundary", true },
        { "showCenterLine", true }, { "showForbiddenZones", true }, { "showRebounders", true },
        { "forbiddenZoneColor", 872349696 } };

    // The ball's property list is expected to be an empty array, which is what describeProperties
    // returns when there is nothing to describe. Its id is compared over 16 characters, the length
    // of "tchoukball_ball_", and the remainder is left open.
    expectFacts({
        { "id", toJson(tchoukball.id()), "tchoukball" },
        { "name", toJson(tchoukball.displayName()), "activities.tchoukball.name" },
        { "description", toJson(tchoukball.description()), "activities.tchoukball.description" },
        { "icon", toJson(tchoukball.icon().name), "sports_handball" },
        { "primary colour", tchoukball.primaryColor(), 0xFFFF6B35 },
        { "field size", { constants->fieldLength(), constants->fieldWidth() }, { 27.0, 16.0 } },
        { "default field", field.toJson(),
            expectedFieldJson("tchoukball", 27.0, 16.0, 0xFFD2691E, 0xFFFFFFFF, dimensions) },
        { "dimension keys in order", keysOf(field.sportSpecificProperties().json()),
            keysOf(dimensions) },
        { "object kinds", describeTypes(tchoukball.supportedObjectTypes()),
            { "player", "ball", "cone", "triangleCone", "crossMark", "marker", "areaHighlight",
                "polygonAnnotation", "lining", "measure" } },
        { "tools", describeTools(tchoukball.getAvailableTools()),
            expectedSportTools(
                { "ball", "sports_soccer", "activities.tools.ball", nullptr, false }) },
        { "player properties",
            describeProperties(tchoukball.getObjectProperties(StrategyObjectType::player)),
            { { { "key", "position" }, { "label", "activities.properties.position" },
                  { "type", "dropdown" }, { "default", "Center" },
                  { "options", { "Shooter", "Pivot", "Defender", "Wing", "Center" } } },
                { { "key", "playingRole" }, { "label", "activities.properties.playingRole" },
                    { "type", "dropdown" }, { "default", "All-rounder" },
                    { "options", { "Attacker", "Defender", "All-rounder" } } },
                { { "key", "zone" }, { "label", "activities.properties.preferredZone" },
                    { "type", "dropdown" }, { "default", "Front Court" },
                    { "options", { "Front Court", "Back Court", "Left Wing", "Right Wing" } } } } },
        { "ball properties",
            describeProperties(tchoukball.getObjectProperties(StrategyObjectType::ball)),
            Json::array() },
        { "positions", tchoukball.positionCatalog().size(), 0 },
        { "ball name", toJson(ball.name()), "activities.tchoukball.ball" },
        { "ball colour", ball.color(), 0xFF4169E1 },
        { "ball id prefix", toJson(ball.id().left(16)), "tchoukball_ball_" },
        // The plain ball factory's map: one entry.
        { "ball map", ball.properties().json(), { { "ballType", "rugby" } } },
        { "measure presets", tchoukball.measurePresetsMeters().size(), 0 },
        { "object scale", tchoukball.defaultGlobalObjectScale(), 0.6 },
        { "elevations",
            { tchoukball.ballCarryElevation(), tchoukball.ballInAirElevation(),
                tchoukball.ballGroundElevation() },
            { 0.99, 1.5, 0.0 } },
    });
}

constexpr QRgb tchoukballCourt = 0xFFD2691E;
using test::white;

TEST(TchoukballFieldRenderer, FixedCourtAndDefaultPixels)
{
    const TchoukballActivity tchoukball;
    // Neither number matches the 27 by 16 m court, so a renderer that used the configured size
    // would fail the next checks.
    const FieldConfiguration odd
        = tchoukball.createDefaultFieldConfiguration().copyWith({ .length = 40.0, .width = 25.0 });
    const TchoukballFieldRenderer renderer(odd, TchoukballFieldConstants());
    // The fixed 27 by 16 m court plus 2 m of run-off on each side, which is also the 40 px offset.
    // Using the configuration would have given 44 by 29 m.
    EXPECT_EQ(renderer.getTotalFieldDimensions(), QSizeF(31, 20));
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset(), QPointF(40, 40));

    const RenderedField field(tchoukball, tchoukball.createDefaultFieldConfiguration());
    ASSERT_EQ(field.image().size(), QSize(620, 400));
    // The zone's 3 m radius is 60 px around (0, 160) and (540, 160). The points at x = 30 and 510
    // on row 160 are 30 px from their centres and so inside, while (30, 60) is about 104 px away.
    // A 0.05 m line is 1 px wide and centred on a pixel boundary, so it covers half of each
    // neighbouring pixel, enough for the 0.4 share.
    expectPixels(field,
        {
            { "forbidden zone", 30, 160, over(tchoukballCourt, 0xFFFF0000, 0x33) },
            { "right forbidden zone", 510, 160, over(tchoukballCourt, 0xFFFF0000, 0x33) },
            { "outside the zone", 30, 60, tchoukballCourt },
            { "between the lines", 150, 100, tchoukballCourt },
            { "run-off", -20, 50, tchoukballCourt },
            { "rebounder", -6, 160, 0xFF3366CC },
            { "right rebounder", 545, 160, 0xFF3366CC },
            { "centre line", 270, 100, white, 0.4, tchoukballCourt },
            { "boundary", 100, 0, white, 0.4, tchoukballCourt },
        });
    // The canvas corner stays unpainted, although the run-off sampled above has the court colour.
    EXPECT_EQ(qAlpha(field.atImage(0, 0)), 0);
    // The baseline's inner half lies under the zone tint and then under the zone's diameter.
    const QRgb halfLine = over(tchoukballCourt, white, 128);
    // Row 110 is 50 px from the zone's centre row, so it is within the 60 px radius. Columns 0 and
    // 539 lie just inside the court and get half a line, the tint and another half line, in that
    // order. Column -1 lies just outside, where the tint does not reach, and gets the two half
    // lines alone. Swapping the layers would change the expected colours.
    for (const auto& [what, x, expected] :
        { std::tuple { "baseline under the zone", 0,
              over(over(over(tchoukballCourt, white, 128), 0xFFFF0000, 0x33), white, 128) },
            std::tuple { "baseline outside the zone", -1, over(halfLine, white, 128) },
            std::tuple { "right baseline under the zone", 539,
                over(over(over(tchoukballCourt, white, 128), 0xFFFF0000, 0x33), white, 128) } }) {
        SCOPED_TRACE(what);
        // The limit is 4 here, against 2 in expectPixels, since rounding differences can add up
        // over several stacked blends.
        EXPECT_TRUE(test::colorNear(QColor::fromRgba(field.at(x, 110)), expected, 4));
    }

    // Draws the oversized configuration as well, because the geometry checks above say nothing
    // about where the markings are painted.
    const RenderedField oddField(tchoukball, odd);
    expectPixels(oddField,
        { { "the same tchoukballCourt on any configuration", 30, 160,
            over(tchoukballCourt, 0xFFFF0000, 0x33) } });
}

TEST(TchoukballFieldRenderer, ZoneColourAndSwitches)
{
    const TchoukballActivity tchoukball;
    // The new zone colour has full alpha, so the sample must show it unblended, with no court
    // colour coming through.
    const RenderedField field(tchoukball,
        test::withSettings(tchoukball.createDefaultFieldConfiguration(),
            { { "forbiddenZoneColor", 0xFF0000FF }, { "showRebounders", false },
                { "showCenterLine", false } }));
    // With the rebounder and centre line off, their former spots must show the bare court colour.
    // The rebounder's spot at x = -6 is in the run-off, which is painted in that colour too.
    expectPixels(field,
        {
            { "opaque zone colour", 30, 160, 0xFF0000FF },
            { "no rebounder", -6, 160, tchoukballCourt },
            { "no centre line", 270, 100, tchoukballCourt },
        });
}

} // namespace
} // namespace velmora
