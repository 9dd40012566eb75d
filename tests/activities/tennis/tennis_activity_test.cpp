/*
 * Checks the tennis activity first as data, comparing what it reports with literal values, and
 * then as a drawing, painting courts and reading single pixels. The pixel tests start from the
 * activity's default configuration, alter it with copyWith where needed, and pass it with the
 * activity to RenderedField, whose points expectPixels then probes. Those points count from the
 * court's corner at 20 px per metre, so places in the run-off have negative coordinates, while
 * atImage counts from the corner of the whole image. Each test builds its own activity and
 * configuration.
 */
#include "activities/tennis/tennis_activity.h"

#include "activities/support/sport_test_support.h"
#include "activities/tennis/tennis_field_renderer.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace velmora::testing;

TEST(TennisActivity, Definition)
{
    // The expected names and labels are text keys such as activities.tennis.name, so this object
    // has to stay alive while the texts are read; as a local it lasts until the test ends.
    test::ScopedKeyTexts texts;
    const TennisActivity tennis;
    const FieldConfiguration field = tennis.createDefaultFieldConfiguration();
    const StrategyObject ball = tennis.createBall();
    auto constants = tennis.fieldConstants();
    // The measures hang together: singles width plus two alleys is 8.23 + 2 × 1.37 = 10.97, the
    // field width; 6.4 + 5.485 = 11.885, half of the 23.77 length; and 4.115 is half of 8.23. The
    // literal serves two rows, one for the values and one for the order of the keys.
    const Json dimensions = { { "singlesWidth", 8.23 }, { "doublesAlleyWidth", 1.37 },
        { "serviceLineDistance", 6.4 }, { "serviceBoxWidth", 4.115 },
        { "baselineToServiceLine", 5.485 }, { "netHeight", 1.07 }, { "netCenterHeight", 0.914 },
        { "centerMarkLength", 0.1 }, { "lineWidth", 0.05 }, { "showBaselines", true },
        { "showServiceLines", true }, { "showCenterServiceLine", true }, { "showCenterMark", true },
        { "showSinglesSidelines", true }, { "showDoublesSidelines", true }, { "showNet", true },
        { "courtType", "doubles" } };

    // Each row is a label, the actual value and the expected one. For the ball's id only the first
    // 12 characters count, exactly the length of "tennis_ball_", so what follows may differ from
    // ball to ball.
    expectFacts({
        { "id", toJson(tennis.id()), "tennis" },
        { "name", toJson(tennis.displayName()), "activities.tennis.name" },
        { "description", toJson(tennis.description()), "activities.tennis.description" },
        { "icon", toJson(tennis.icon().name), "sports_tennis" },
        { "primary colour", tennis.primaryColor(), 0xFFCCFF00 },
        { "field size", { constants->fieldLength(), constants->fieldWidth() }, { 23.77, 10.97 } },
        { "default field", field.toJson(),
            expectedFieldJson("tennis", 23.77, 10.97, 0xFF4A7C59, 0xFFFFFFFF, dimensions) },
        { "dimension keys in order", keysOf(field.sportSpecificProperties().json()),
            keysOf(dimensions) },
        { "object kinds", describeTypes(tennis.supportedObjectTypes()),
            { "player", "ball", "cone", "triangleCone", "crossMark", "marker", "areaHighlight",
                "polygonAnnotation", "lining", "measure" } },
        { "tools", describeTools(tennis.getAvailableTools()),
            expectedSportTools(
                { "ball", "sports_tennis", "activities.tennis.ball", nullptr, false }) },
        { "player properties",
            describeProperties(tennis.getObjectProperties(StrategyObjectType::player)),
            { { { "key", "position" }, { "label", "activities.properties.position" },
                  { "type", "dropdown" }, { "default", "Baseline" },
                  { "options", { "Baseline", "Net", "Service Line", "Doubles Alley" } } },
                { { "key", "handedness" }, { "label", "activities.properties.handedness" },
                    { "type", "dropdown" }, { "default", "Right-handed" },
                    { "options", { "Right-handed", "Left-handed" } } },
                { { "key", "playingStyle" }, { "label", "activities.properties.playingStyle" },
                    { "type", "dropdown" }, { "default", "All-court" },
                    { "options",
                        { "Aggressive", "Defensive", "All-court", "Serve-and-volley" } } } } },
        { "ball properties",
            describeProperties(tennis.getObjectProperties(StrategyObjectType::ball)),
            Json::array() },
        { "positions", tennis.positionCatalog().size(), 0 },
        { "ball name", toJson(ball.name()), "activities.tennis.ball" },
        { "ball colour", ball.color(), 0xFFCCFF00 },
        { "ball id prefix", toJson(ball.id().left(12)), "tennis_ball_" },
        // The plain ball factory's map, untouched.
        { "ball map", ball.properties().json(), { { "ballType", "rugby" } } },
        { "measure presets", tennis.measurePresetsMeters().size(), 0 },
        { "object scale", tennis.defaultGlobalObjectScale(), 0.6 },
        { "size multipliers",
            { tennis.objectSizeMultiplier(StrategyObjectType::ball),
                tennis.objectSizeMultiplier(StrategyObjectType::player) },
            { 1.0, 1.0 } },
        { "elevations",
            { tennis.ballCarryElevation(), tennis.ballInAirElevation(),
                tennis.ballGroundElevation() },
            { 0.99, 1.5, 0.0 } },
        { "custom icon", tennis.buildIconWidget(0xFF000000, 24) != nullptr, false },
    });
}

// Same value as the background in the default field row, so a change of court colour has to reach
// both places.
constexpr QRgb court = 0xFF4A7C59;
using test::white;

Json courtType(const char* type)
{
    return Json { { "courtType", type } };
}

TEST(TennisFieldRenderer, FixedCourtWhateverTheConfiguration)
{
    const TennisActivity tennis;
    // A 40 × 30 m field that the renderer must ignore: the sizes below still come from 23.77 ×
    // 10.97 plus 2 m of run-off on each side, giving 27.77 × 14.97 m, or 555.4 × 299.4 px at 20 px
    // per metre.
    const FieldConfiguration odd
        = tennis.createDefaultFieldConfiguration().copyWith({ .length = 40.0, .width = 30.0 });
    const TennisFieldRenderer renderer(odd, TennisFieldConstants());
    // QSizeF compares its doubles approximately, so rounding in the sums does not fail these
    // checks.
    EXPECT_EQ(renderer.getTotalFieldDimensions(), QSizeF(27.77, 14.97));
    EXPECT_EQ(renderer.getRenderCanvasSize(), QSizeF(555.4, 299.4));
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset(), QPointF(40, 40));

    const RenderedField field(tennis, odd);
    // The net stays at 23.77 / 2 × 20 = 237.7 px; a court that followed the 40 m length would have
    // it at 400.
    expectPixels(field, { { "net", 237, 60, white }, { "court", 50, 60, court } });
}

TEST(TennisFieldRenderer, DefaultCourtPixels)
{
    const TennisActivity tennis;
    const RenderedField field(tennis, tennis.createDefaultFieldConfiguration());
    // The fractional canvas of 555.4 × 299.4 px is rounded up to whole pixels. A wrong size ends
    // the test here, since the probes below would then mean little.
    ASSERT_EQ(field.image().size(), QSize(556, 300));
    expectPixels(field,
        {
            { "net", 237, 60, white },
            { "net beyond the sideline", 238, -10, white },
            { "net post", 238, -18, 0xFF404040 },
            { "between the lines", 50, 60, court },
            { "run-off", -20, 100, court },
            { "doubles sideline", 200, 0, white, 0.4, court },
            { "singles sideline", 200, 27, white, 0.4, court },
            { "service line", 109, 60, white, 0.4, court },
            { "centre service line", 200, 109, white, 0.4, court },
            { "baseline", 0, 60, white, 0.4, court },
        });
    // The run-off is painted in the court colour, yet the very corner of the image stays
    // transparent.
    EXPECT_EQ(qAlpha(field.atImage(0, 0)), 0);
}

TEST(TennisFieldRenderer, CourtTypesChooseTheSidelines)
{
    const TennisActivity tennis;
    struct Case {
        const char* type;
        bool doublesLine;
        bool singlesLine;
        bool fullServiceLine; // the service line reaches the doubles sideline
    };
    // "doubles" and "both" must look the same at these points. The unknown type "grass" is
    // accepted too: it draws neither pair of sidelines but keeps the service line at full width.
    for (const Case& c : { Case { "doubles", true, true, true }, Case { "both", true, true, true },
             Case { "singles", false, true, false }, Case { "grass", false, false, true } }) {
        SCOPED_TRACE(c.type);
        // The new map replaces the default one and holds courtType alone, so the lines expected
        // here also show that the renderer draws them when their show switches are absent.
        const RenderedField field(tennis,
            tennis.createDefaultFieldConfiguration().copyWith(
                { .sportSpecificProperties = JsonMap(courtType(c.type)) }));
        // The alley probe at y = 10 lies between the doubles sideline at 0 and the singles
        // sideline at 27, so it is painted only when the service line runs the full width. Where a
        // line is absent, the row expects the plain court colour.
        expectPixels(field,
            {
                { "doubles sideline", 200, 0, c.doublesLine ? white : court,
                    c.doublesLine ? 0.4 : 1.0, court },
                { "singles sideline", 200, 27, c.singlesLine ? white : court,
                    c.singlesLine ? 0.4 : 1.0, court },
                { "service line in the alley", 109, 10, c.fullServiceLine ? white : court,
                    c.fullServiceLine ? 0.4 : 1.0, court },
            });
    }
}

} // namespace
} // namespace velmora
