/*
 * Checks the synchronized swimming activity in two ways: its definition as a table of facts, and
 * its pool as geometry and sampled pixels. The pixel tests draw the field through RenderedField
 * and compare it with a water gradient computed here, independently of the renderer. Sample
 * coordinates rest on 20 px per metre and a 25 by 20 m pool, so changing either default moves
 * them. The last test varies the deck margin and lane count, including a margin of the wrong JSON
 * kind.
 */
#include "activities/synchronized_swimming/synchronized_swimming_activity.h"

#include "activities/support/sport_test_support.h"
#include "activities/synchronized_swimming/synchronized_swimming_field_renderer.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace velmora::testing;

TEST(SynchronizedSwimmingActivity, Definition)
{
    // Must stay alive until the facts are checked, because it makes names and labels read as their
    // key paths, which is what the rows expect.
    test::ScopedKeyTexts texts;
    const SynchronizedSwimmingActivity swimming;
    const FieldConfiguration field = swimming.createDefaultFieldConfiguration();
    auto constants = swimming.fieldConstants();
    // Eight lanes of 2.5 m fill the 20 m width. The order of the keys matters as well, since a
    // separate fact compares them as an array through keysOf.
    const Json dimensions = { { "poolDeckMargin", 3.0 }, { "laneCount", 8 }, { "laneWidth", 2.5 },
        { "depth1mZone", 8.0 }, { "depth2mZone", 16.0 }, { "gridSpacing", 2.5 },
        { "poolSize", "olympic" }, { "showPoolOutline", true }, { "showLaneMarkers", true },
        { "showCenterLine", true }, { "showDepthZones", true }, { "showFormationGrid", true },
        { "showPoolDeck", true }, { "waterColorLight", 0xFF7FDBFF },
        { "waterColorDeep", 0xFF0074D9 }, { "poolDeckColor", 0xFFE8DCC4 },
        { "supportsHalfField", false } };

    // The tool row passes a null ball, so the expected menu goes from the player straight to the
    // cone. The lane count has a row for its number kind, which tells 8 from 8.0.
    expectFacts({
        { "id", toJson(swimming.id()), "synchronized_swimming" },
        { "name", toJson(swimming.displayName()), "activities.syncSwimming.name" },
        { "description", toJson(swimming.description()), "activities.syncSwimming.description" },
        { "icon", toJson(swimming.icon().name), "pool" },
        { "primary colour", swimming.primaryColor(), 0xFF00ACC1 },
        { "field size", { constants->fieldLength(), constants->fieldWidth() }, { 25.0, 20.0 } },
        { "default field", field.toJson(),
            expectedFieldJson(
                "synchronizedSwimming", 25.0, 20.0, 0xFF7FDBFF, 0xFFFFFFFF, dimensions) },
        { "dimension keys in order", keysOf(field.sportSpecificProperties().json()),
            keysOf(dimensions) },
        { "lane count is a whole number",
            field.sportSpecificProperties().json().at("laneCount").is_number_integer(), true },
        { "object kinds", describeTypes(swimming.supportedObjectTypes()),
            { "player", "cone", "triangleCone", "crossMark", "drawing", "annotation", "marker",
                "areaHighlight", "polygonAnnotation", "lining", "measure" } },
        { "tools", describeTools(swimming.getAvailableTools()), expectedSportTools(nullptr) },
        { "player properties",
            describeProperties(swimming.getObjectProperties(StrategyObjectType::player)),
            { { { "key", "position" }, { "label", "activities.properties.position" },
                  { "type", "dropdown" }, { "default", "Center" },
                  { "options", { "Lead", "Flank", "Center", "Back Row", "Solo" } } },
                { { "key", "depthLevel" }, { "label", "activities.properties.depthLevel" },
                    { "type", "dropdown" }, { "default", "Surface" },
                    { "options", { "Surface", "Mid-Water", "Underwater", "Variable" } } },
                { { "key", "routineSection" }, { "label", "activities.properties.routineSection" },
                    { "type", "dropdown" }, { "default", "Opening" },
                    { "options",
                        { "Opening", "Formation 1", "Formation 2", "Transition", "Finale" } } } } },
        { "positions", swimming.positionCatalog().size(), 0 },
        { "object scale", swimming.defaultGlobalObjectScale(), 0.7 },
    });
    // A try block is used so that the message can be checked along with the type. Returning
    // normally reaches FAIL, and an exception of another type escapes the handler and fails the
    // test.
    try {
        (void)swimming.createBall();
        FAIL() << "a pool ball was made";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Synchronized swimming does not support balls"));
    }
}

using test::white;
constexpr QRgb deck = 0xFFE8DCC4;

// The water gradient at a pixel row of the default 20 m wide pool.
QRgb waterAt(int y)
{
    // Samples the gradient at the pixel's centre, with 400 px being 20 m at 20 px per metre. For y
    // = 210, t is 210.5 / 400 = 0.52625, which gives red 60, green 165 and blue 235.
    const double t = (y + 0.5) / 400.0;
    auto mix = [t](int light, int deep) {
        return static_cast<int>(std::lround(light + (deep - light) * t));
    };
    return qRgb(mix(0x7F, 0x00), mix(0xDB, 0x74), mix(0xFF, 0xD9));
}

TEST(SynchronizedSwimmingFieldRenderer, GeometryAndDefaultPoolPixels)
{
    const SynchronizedSwimmingActivity swimming;
    const FieldConfiguration config = swimming.createDefaultFieldConfiguration();
    const SynchronizedSwimmingFieldRenderer renderer(config);
    // The 3 m deck lies on both sides, so 25 + 6 by 20 + 6 m. At 20 px per metre that is 620 by
    // 520 px, with the pool starting 60 px in.
    EXPECT_EQ(renderer.getTotalFieldDimensions(), QSizeF(31, 26));
    EXPECT_EQ(renderer.getRenderCanvasSize(), QSizeF(620, 520));
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset(), QPointF(60, 60));

    const RenderedField field(swimming, config);
    // Positions follow from the metres: the centre line lies at 12.5 m or 250 px, so column 249 is
    // just left of its middle, and the 8 m depth line is at row 160. The outline is sampled at
    // columns 0 and -1 because it covers both sides of the pool edge. Dash and gap are read on the
    // same row, which shows that the depth line is broken.
    expectPixels(field,
        {
            { "deck", -30, 200, deck },
            { "water between the lines", 25, 210, waterAt(210) },
            { "water near the top", 25, 20, waterAt(20) },
            { "centre line", 249, 100, white },
            { "pool outline", 0, 100, white },
            { "pool outline outside the water", -1, 100, white },
            { "lane marker", 50, 20, white, 0.6, waterAt(20) },
            { "depth zone dash", 2, 160, white, 0.15, waterAt(160) },
            { "depth zone gap", 6, 160, waterAt(160) },
        });
    EXPECT_EQ(field.atImage(0, 0), deck) << "the deck covers the canvas to its square corners";
}

TEST(SynchronizedSwimmingFieldRenderer, DeckMarginAndLaneCount)
{
    const SynchronizedSwimmingActivity swimming;
    // Lane width and grid spacing are both 2.5 m, or 50 px, so the formation grid is switched off
    // to keep it from affecting the lane sample at x = 50. The pool keeps its size, so waterAt
    // still applies.
    const FieldConfiguration wide = test::withSettings(swimming.createDefaultFieldConfiguration(),
        { { "poolDeckMargin", 1 }, { "laneCount", 1 }, { "showFormationGrid", false } });
    const SynchronizedSwimmingFieldRenderer renderer(wide);
    // A 1 m deck adds 2 m in each direction and moves the pool 20 px in.
    EXPECT_EQ(renderer.getTotalFieldDimensions(), QSizeF(27, 22));
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset(), QPointF(20, 20));
    const RenderedField field(swimming, wide);
    expectPixels(field, { { "no lane line with one lane", 50, 20, waterAt(20) } });

    // The margin is text instead of a number. Construction stands outside the throw checks, so it
    // must succeed, and the error must come when the geometry is asked for.
    const SynchronizedSwimmingFieldRenderer bad(test::withSettings(
        swimming.createDefaultFieldConfiguration(), { { "poolDeckMargin", "3" } }));
    EXPECT_THROW((void)bad.getTotalFieldDimensions(), std::exception);
    EXPECT_THROW((void)bad.getPlayableAreaPixelOffset(), std::exception);
}

} // namespace
} // namespace velmora
