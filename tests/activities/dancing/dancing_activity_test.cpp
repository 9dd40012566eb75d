/*
 * Pins what the dancing activity declares and what its stage renderer paints. The first test
 * compares the activity's names, dimensions, tools and properties with a list of expected facts,
 * and the next checks that asking for a ball fails with a clear error. The pixel tests then render
 * the default 20 x 16 m stage at 20 px per metre and probe single points. The renderer draws only
 * the marks; FieldRendererComponent adds the floor beneath them, and one test covers that
 * combination.
 */
#include "activities/dancing/dancing_activity.h"

#include "activities/core/field_renderer_component.h"
#include "activities/dancing/dancing_field_renderer.h"
#include "activities/support/sport_test_support.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace velmora {
namespace {

using namespace velmora::testing;

TEST(DancingActivity, Definition)
{
    // Makes texts read as their keys, so the expected names below hold in any language.
    test::ScopedKeyTexts texts;
    const DancingActivity dancing;
    const FieldConfiguration field = dancing.createDefaultFieldConfiguration();
    auto constants = dancing.fieldConstants();
    // The order of these entries counts: one of the facts compares the sequence of keys and not
    // just their values.
    const Json dimensions = { { "gridSpacing", 2.0 }, { "frontZoneDepth", 5.0 },
        { "midZoneDepth", 10.0 }, { "wingOffset", 8.0 }, { "centerCircleRadius", 0.5 },
        { "showGrid", true }, { "showCenterMarks", true }, { "showStageZones", true },
        { "showWingMarkers", true }, { "supportsHalfField", false } };

    // Each row holds a name, the actual value and the expected one. Elevations are listed although
    // balls are not supported, because the activity still has to answer those calls.
    expectFacts({
        { "id", toJson(dancing.id()), "dancing" },
        { "name", toJson(dancing.displayName()), "activities.dancing.name" },
        { "description", toJson(dancing.description()), "activities.dancing.description" },
        { "icon", toJson(dancing.icon().name), "music_note" },
        { "primary colour", dancing.primaryColor(), 0xFF673AB7 },
        { "field size", { constants->fieldLength(), constants->fieldWidth() }, { 20.0, 16.0 } },
        { "default field", field.toJson(),
            expectedFieldJson("dancing", 20.0, 16.0, 0xFFD2B48C, 0xFFFFFFFF, dimensions) },
        { "dimension keys in order", keysOf(field.sportSpecificProperties().json()),
            keysOf(dimensions) },
        { "object kinds", describeTypes(dancing.supportedObjectTypes()),
            { "player", "cone", "triangleCone", "crossMark", "drawing", "annotation", "marker",
                "areaHighlight", "polygonAnnotation", "lining", "measure" } },
        { "supports balls", dancing.supportsObjectType(StrategyObjectType::ball), false },
        { "tools", describeTools(dancing.getAvailableTools()), expectedSportTools(nullptr) },
        { "player properties",
            describeProperties(dancing.getObjectProperties(StrategyObjectType::player)),
            { { { "key", "role" }, { "label", "activities.properties.dancerRole" },
                  { "type", "dropdown" }, { "default", "Ensemble" },
                  { "options", { "Lead", "Backup", "Ensemble", "Solo" } } },
                { { "key", "formationPosition" },
                    { "label", "activities.properties.formationPosition" }, { "type", "dropdown" },
                    { "default", "Center" },
                    { "options",
                        { "Front Row", "Second Row", "Back Row", "Center", "Left Flank",
                            "Right Flank" } } },
                { { "key", "danceStyle" }, { "label", "activities.properties.danceStyle" },
                    { "type", "dropdown" }, { "default", "Contemporary" },
                    { "options",
                        { "Ballet", "Modern", "Jazz", "Hip-Hop", "Contemporary",
                            "Ballroom" } } } } },
        { "cone properties",
            describeProperties(dancing.getObjectProperties(StrategyObjectType::cone)),
            Json::array() },
        { "positions", dancing.positionCatalog().size(), 0 },
        { "measure presets", dancing.measurePresetsMeters().size(), 0 },
        { "object scale", dancing.defaultGlobalObjectScale(), 0.4 },
        { "elevations",
            { dancing.ballCarryElevation(), dancing.ballInAirElevation(),
                dancing.ballGroundElevation() },
            { 0.99, 1.5, 0.0 } },
        { "custom icon", dancing.buildIconWidget(0xFF000000, 24) != nullptr, false },
    });
}

TEST(StagedActivities, AskedForABallTheyFailWithTheirMessage)
{
    try {
        (void)DancingActivity().createBall();
        // Reached only if no exception was thrown, so a ball that is quietly created counts as a
        // failure.
        FAIL() << "a dancing ball was made";
    } catch (const StateError& error) {
        // Another type of exception would not be caught here and would fail the test as well.
        EXPECT_EQ(error.message(), QStringLiteral("Dancing does not support balls"));
    }
}

using test::white;

// The stage renderer paints marks only; the floor between them is the canvas's.
TEST(DancingFieldRenderer, DefaultStagePixels)
{
    const DancingActivity dancing;
    const FieldConfiguration config = dancing.createDefaultFieldConfiguration();
    const DancingFieldRenderer renderer(config);
    // 20 m x 20 px and 16 m x 20 px give 400 x 320, with no margin before the stage.
    EXPECT_EQ(renderer.getRenderCanvasSize(), QSizeF(400, 320));
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset(), QPointF(0, 0));

    // Probe points are metres times 20: the centre lines at 10 m and 8 m fall on x = 200 and y =
    // 160.
    const RenderedField field(dancing, config);
    expectPixels(field,
        {
            { "vertical centre line", 200, 60, white },
            { "horizontal centre line", 100, 160, white },
            { "no floor between the marks", 20, 20, 0x00000000 },
        });
    // Faint lines are judged by alpha alone, as their exact blended colour does not matter here.
    auto alpha = [&](int x, int y) { return qAlpha(field.at(x, y)); };
    // Grid lines are faint, 1 px at x = 2 m, 4 m, ...; none at the stage's edge.
    EXPECT_GT(alpha(40, 20), 10);
    EXPECT_LT(alpha(40, 20), 120);
    EXPECT_EQ(alpha(0, 20), 0);
    // The front zone line at 5 m is dashed: 5 px on, 3 px off.
    EXPECT_GT(alpha(2, 100), 0);
    // The pattern repeats every 8 px: x = 2 lies in the first dash, 6 in the gap from 5 to 8, and
    // 10 in the dash that starts at 8. The row y = 100 is 5 m x 20.
    EXPECT_EQ(alpha(6, 100), 0);
    EXPECT_GT(alpha(10, 100), 0);
    // Wing markers: rings of 6 px around (2 m, 0.8 m) and (18 m, 0.8 m).
    EXPECT_GT(alpha(45, 16), 128);
    // The ring around (360, 16) reaches x = 366, so 365 lies on its stroke, just as 45 does for
    // the ring around (40, 16).
    EXPECT_GT(alpha(365, 16), 128);
    EXPECT_LT(alpha(40, 16), 60) << "inside the ring only the faint grid line";
}

TEST(DancingFieldRenderer, TheCanvasPaintsTheFloorUnderTheMarks)
{
    const DancingActivity dancing;
    const FieldConfiguration config = dancing.createDefaultFieldConfiguration();
    const FieldRendererComponent component(dancing.createFieldRenderer(config), nullptr, config);
    QImage image(400, 320, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter must be finished before the image is read.
        QPainter painter(&image);
        component.paint(painter, QSizeF(400, 320));
    }
    // The renderer alone leaves this same point transparent. The white probe after it shows that
    // the marks go on top of the floor, not under it.
    EXPECT_TRUE(test::colorNear(image.pixelColor(20, 20), 0xFFD2B48C, 2));
    EXPECT_TRUE(test::colorNear(image.pixelColor(200, 60), white, 2));
}

TEST(DancingFieldRenderer, GridSpacingEdges)
{
    const DancingActivity dancing;
    struct Case {
        double spacing;
        bool lineAtTwoMetres;
    };
    // A spacing as long as the stage draws no vertical lines; zero or less draws no grid.
    for (const Case& c :
        { Case { 20.0, false }, Case { 0.0, false }, Case { -1.0, false }, Case { 2.0, true } }) {
        SCOPED_TRACE(c.spacing);
        // Centre marks are turned off so that fewer lines compete with the grid.
        const RenderedField field(dancing,
            test::withSettings(dancing.createDefaultFieldConfiguration(),
                { { "gridSpacing", c.spacing }, { "showCenterMarks", false } }));
        // The probe is 2 m across and 12.5 m down. That row lies clear of the zone lines at 5 m
        // and 10 m and of the horizontal grid lines at 12 m and 14 m, so only a vertical grid line
        // can colour it.
        EXPECT_EQ(qAlpha(field.at(40, 250)) > 0, c.lineAtTwoMetres);
    }
}

} // namespace
} // namespace velmora
