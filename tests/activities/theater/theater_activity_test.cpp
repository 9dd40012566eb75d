/*
 * Checks the theater activity's reported data against literal values, then the stage markings its
 * renderer paints. Unlike a court with a margin, the stage fills the whole canvas, 15 × 10 m at 20
 * px per metre, so stage and image coordinates coincide. The floor itself is left transparent,
 * which lets the tests judge markings by opacity alone. The remaining tests cover the two ends of
 * the settings: every switch off, and a switch holding a value of the wrong type.
 */
#include "activities/theater/theater_activity.h"

#include "activities/support/sport_test_support.h"
#include "activities/theater/theater_field_constants.h"
#include "activities/theater/theater_field_renderer.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace velmora::testing;

TEST(TheaterActivity, Definition)
{
    test::ScopedKeyTexts texts;
    const TheaterActivity theater;
    const FieldConfiguration field = theater.createDefaultFieldConfiguration();
    auto constants = theater.fieldConstants();
    // Used both for the values of the default field and, in a row of its own, for the order of the
    // keys, so a new setting has to be added here at the same position as in the activity.
    const Json dimensions = { { "downstageDepth", 3.0 }, { "centerStageDepth", 6.5 },
        { "wingOffset", 6.0 }, { "centerCircleRadius", 0.4 }, { "curtainLineOffset", 1.0 },
        { "showCurtainLine", true }, { "showCenterMark", true }, { "showStageZones", true },
        { "showWingMarkers", true }, { "showEntranceMarkers", true },
        { "supportsHalfField", false } };

    expectFacts({
        { "id", toJson(theater.id()), "theater" },
        { "name", toJson(theater.displayName()), "activities.theater.name" },
        { "description", toJson(theater.description()), "activities.theater.description" },
        { "icon", toJson(theater.icon().name), "theater_comedy" },
        { "primary colour", theater.primaryColor(), 0xFFD32F2F },
        { "field size", { constants->fieldLength(), constants->fieldWidth() }, { 15.0, 10.0 } },
        { "constants' marking colour", constants->defaultMarkingColor(), 0xFFFFD700 },
        { "default field", field.toJson(),
            expectedFieldJson("theater", 15.0, 10.0, 0xFF2B2B2B, 0xFFFFD700, dimensions) },
        { "dimension keys in order", keysOf(field.sportSpecificProperties().json()),
            keysOf(dimensions) },
        { "object kinds", describeTypes(theater.supportedObjectTypes()),
            { "player", "cone", "triangleCone", "crossMark", "drawing", "annotation", "marker",
                "areaHighlight", "polygonAnnotation", "lining", "measure" } },
        { "tools", describeTools(theater.getAvailableTools()), expectedSportTools(nullptr) },
        { "player properties",
            describeProperties(theater.getObjectProperties(StrategyObjectType::player)),
            { { { "key", "character" }, { "label", "activities.properties.character" },
                  { "type", "dropdown" }, { "default", "Lead" },
                  { "options", { "Lead", "Supporting", "Ensemble", "Extra", "Understudy" } } },
                { { "key", "actScene" }, { "label", "Act/Scene" }, { "type", "dropdown" },
                    { "default", "Act 1" },
                    { "options", { "Act 1", "Act 2", "Act 3", "Finale", "Prologue" } } },
                { { "key", "entrance" }, { "label", "activities.properties.entrance" },
                    { "type", "dropdown" }, { "default", "Center" },
                    { "options",
                        { "Stage Left", "Stage Right", "Upstage", "Downstage", "Center" } } } } },
        { "positions", theater.positionCatalog().size(), 0 },
        { "object scale", theater.defaultGlobalObjectScale(), 0.5 },
    });
    // Theater has no "ball" among its object kinds and no ball tool, so asking for one is an error
    // rather than an empty object. The cast discards the result, which never arrives.
    EXPECT_THROW((void)theater.createBall(), StateError);
}

constexpr QRgb stageGold = 0xFFFFD700;

TEST(TheaterFieldRenderer, DefaultStagePixels)
{
    const TheaterActivity theater;
    const FieldConfiguration config = theater.createDefaultFieldConfiguration();
    const TheaterFieldRenderer renderer(config);
    EXPECT_EQ(renderer.getRenderCanvasSize(), QSizeF(300, 200));
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset(), QPointF(0, 0));

    // The curtain line, 1 m from the edge, lies at 20 px and is probed at y = 19. The stage centre
    // is (7.5 m, 5 m) = (150, 100), so y = 95 hits the upright of the cross away from its middle.
    const RenderedField field(theater, config);
    expectPixels(field,
        {
            { "curtain line", 100, 19, stageGold },
            { "centre cross", 150, 95, stageGold },
            { "no floor between the marks", 20, 100, 0x00000000 },
        });
    // Reads opacity only, so a marking passes whether it is solid, translucent or softened at its
    // edge.
    auto alpha = [&](int x, int y) { return qAlpha(field.at(x, y)); };
    // Downstage zone at 3 m: dashed, 5 px on and 3 px off.
    EXPECT_GT(alpha(2, 60), 0);
    // The dash pattern repeats every 8 px: x = 2 falls in the first 5 painted pixels, x = 6 in the
    // gap from 5 to 8. The line is at 3 m × 20 = 60 px.
    EXPECT_EQ(alpha(6, 60), 0);
    // Wing markers at (1.5 m, 9 m) and (13.5 m, 9 m); entrance markers fainter.
    EXPECT_GT(alpha(36, 180), 128);
    // The marker centres are at 1.5 × 20 = 30 and 13.5 × 20 = 270 px, with y = 9 × 20 = 180; both
    // probes sit 6 px to the right of the centre.
    EXPECT_GT(alpha(276, 180), 128);
    EXPECT_GT(alpha(155, 180), 0);
    // Together with the check before it, this demands a marker that is visible but not opaque.
    EXPECT_LT(alpha(155, 180), 160);
}

TEST(TheaterFieldRenderer, EverySwitchOffDrawsNothing)
{
    const TheaterActivity theater;
    const RenderedField field(theater,
        test::withSettings(theater.createDefaultFieldConfiguration(),
            { { "showCurtainLine", false }, { "showCenterMark", false },
                { "showStageZones", false }, { "showWingMarkers", false },
                { "showEntranceMarkers", false } }));
    // Counts each pixel with any opacity at all, since a true comparison adds 1. Zero is reachable
    // only because the floor is not painted; a renderer that filled the stage would fail here even
    // with the switches off.
    int drawn = 0;
    for (int y = 0; y < field.image().height(); ++y)
        for (int x = 0; x < field.image().width(); ++x)
            drawn += qAlpha(field.atImage(x, y)) > 0;
    EXPECT_EQ(drawn, 0);
}

TEST(TheaterFieldRenderer, ASettingOfTheWrongKindFails)
{
    const TheaterActivity theater;
    // Built outside the expectation on purpose: the string in place of a boolean must be accepted
    // by the constructor and fail only when the markings are drawn.
    const TheaterFieldRenderer renderer(test::withSettings(
        theater.createDefaultFieldConfiguration(), { { "showCurtainLine", "yes" } }));
    QImage image(10, 10, QImage::Format_ARGB32);
    // The image is declared before the painter, so the painter is destroyed first, as Qt requires
    // of a paint device. Its 10 × 10 px are smaller than the size drawn, which is harmless because
    // the pixels are never read.
    QPainter painter(&image);
    EXPECT_THROW(renderer.drawFieldMarkings(painter, QSizeF(300, 200)), std::exception);
}

} // namespace
} // namespace velmora
