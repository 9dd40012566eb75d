/*
 * Checks the table tennis activity's definition, including its custom icon and ball, and then the
 * pixels its renderer draws. The image covers a 14 by 7 m area with 1 m of run-off at 20 px per
 * metre, and the samples are worked out from the table's real size at the centre of it. Expected
 * floor colours are blended here with over, because the playing area carries a faint white tint
 * that the run-off lacks. Further tests change single settings or the area's length and compare
 * the same spots again.
 */
#include "activities/table_tennis/table_tennis_activity.h"

#include "activities/support/sport_test_support.h"
#include "activities/table_tennis/table_tennis_field_renderer.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace velmora::testing;

TEST(TableTennisActivity, Definition)
{
    // Declared before the activity and the ball, so the ball's name, which is read on creation, is
    // also a key path.
    test::ScopedKeyTexts texts;
    const TableTennisActivity tableTennis;
    const FieldConfiguration field = tableTennis.createDefaultFieldConfiguration();
    const StrategyObject ball = tableTennis.createBall();
    auto constants = tableTennis.fieldConstants();
    // The cast gives null if the widget is of another type. The icon fact tests for that before
    // reading the colour, so a wrong type shows up as a mismatch instead of a null access.
    auto icon = std::dynamic_pointer_cast<const TableTennisIcon>(
        tableTennis.buildIconWidget(0xFF123456, 40));
    // The table height of 0.76 m is also the expected ground elevation of the ball: a resting ball
    // lies on the table, not on the floor.
    const Json dimensions
        = { { "tableLength", 2.74 }, { "tableWidth", 1.525 }, { "tableHeight", 0.76 },
              { "netHeight", 0.1525 }, { "netOverhang", 0.1525 }, { "lineWidth", 0.02 },
              { "centreLineWidth", 0.003 }, { "surroundHeight", 0.75 }, { "ballDiameter", 0.04 },
              { "tableColor", 0xFF1F4E9C }, { "showTable", true }, { "showCentreLine", true },
              { "showNet", true }, { "showSurrounds", true }, { "courtType", "doubles" } };

    // The ball id is compared only over its first 17 characters, the length of
    // "tableTennis_ball_", so whatever follows the prefix is free to vary. The ball map is listed
    // in full, so adding a property to the ball means extending that row.
    expectFacts({
        { "id", toJson(tableTennis.id()), "tableTennis" },
        { "name", toJson(tableTennis.displayName()), "activities.tableTennis.name" },
        { "description", toJson(tableTennis.description()), "activities.tableTennis.description" },
        { "icon", toJson(tableTennis.icon().name), "sports_tennis" },
        { "primary colour", tableTennis.primaryColor(), 0xFFFF8C00 },
        { "custom icon", { icon != nullptr, icon ? icon->color() : 0 }, { true, 0xFF123456 } },
        { "field size", { constants->fieldLength(), constants->fieldWidth() }, { 14.0, 7.0 } },
        { "default field", field.toJson(),
            expectedFieldJson("tableTennis", 14.0, 7.0, 0xFF9B3B32, 0xFFFFFFFF, dimensions) },
        { "dimension keys in order", keysOf(field.sportSpecificProperties().json()),
            keysOf(dimensions) },
        { "object kinds", describeTypes(tableTennis.supportedObjectTypes()),
            { "player", "ball", "cone", "triangleCone", "crossMark", "marker", "areaHighlight",
                "polygonAnnotation", "lining", "measure" } },
        { "tools", describeTools(tableTennis.getAvailableTools()),
            expectedSportTools(
                { "ball", "circle", "activities.tableTennis.ball", nullptr, false }) },
        { "player properties",
            describeProperties(tableTennis.getObjectProperties(StrategyObjectType::player)),
            { { { "key", "position" }, { "label", "activities.properties.position" },
                  { "type", "dropdown" }, { "default", "Close to table" },
                  { "options", { "Close to table", "Mid-distance", "Far from table" } } },
                { { "key", "handedness" }, { "label", "activities.properties.handedness" },
                    { "type", "dropdown" }, { "default", "Right-handed" },
                    { "options", { "Right-handed", "Left-handed" } } },
                { { "key", "grip" }, { "label", "activities.properties.grip" },
                    { "type", "dropdown" }, { "default", "Shakehand" },
                    { "options", { "Shakehand", "Penhold" } } },
                { { "key", "playingStyle" }, { "label", "activities.properties.playingStyle" },
                    { "type", "dropdown" }, { "default", "All-round" },
                    { "options", { "Attacker", "All-round", "Blocker", "Chopper" } } } } },
        { "positions", tableTennis.positionCatalog().size(), 0 },
        { "ball name", toJson(ball.name()), "activities.tableTennis.ball" },
        { "ball colour", ball.color(), 0xFFFF8C00 },
        { "ball id prefix", toJson(ball.id().left(17)), "tableTennis_ball_" },
        { "ball map", ball.properties().json(),
            { { "ballType", "tableTennis" }, { "ballShape", "round" },
                { "ballDimensions", { { "diameter", 0.04 } } }, { "ballTexture", "plastic" },
                { "isSelectable", true }, { "isMovable", true }, { "isEditable", true },
                { "mass", 0.0027 }, { "bounceFactor", 0.77 }, { "rollingResistance", 0.01 },
                { "airResistance", 0.05 }, { "isMagnetized", false }, { "linkedPlayerId", nullptr },
                { "linkOffset", { { "x", 0.0 }, { "y", 0.0 } } }, { "linkStrength", 1.0 },
                { "autoLinkRules", Json::array() } } },
        { "object scale", tableTennis.defaultGlobalObjectScale(), 0.3 },
        { "size multipliers",
            { tableTennis.objectSizeMultiplier(StrategyObjectType::ball),
                tableTennis.objectSizeMultiplier(StrategyObjectType::player) },
            { 0.6, 1.0 } },
        { "elevations",
            { tableTennis.ballCarryElevation(), tableTennis.ballInAirElevation(),
                tableTennis.ballGroundElevation() },
            { 1.0, 0.5, 0.76 } },
        { "resting ball stands on the table",
            tableTennis.ballElevationFor(JsonMap(Json { { "onGround", true } })), 0.76 },
    });
}

constexpr QRgb tableTennisFloor = 0xFF9B3B32;
using test::white;
// Opaque colour of the table top, equal to the default tableColor setting.
constexpr QRgb table = 0xFF1F4E9C;
constexpr QRgb panel = 0xFF1B2A3A;

TEST(TableTennisFieldRenderer, GeometryAndDefaultPixels)
{
    const TableTennisActivity tableTennis;
    const FieldConfiguration config = tableTennis.createDefaultFieldConfiguration();
    const TableTennisFieldRenderer renderer(config, TableTennisFieldConstants());
    // One metre of run-off on each side turns 14 by 7 m into 16 by 9 m and puts the playing area
    // 20 px in.
    EXPECT_EQ(renderer.getTotalFieldDimensions(), QSizeF(16, 9));
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset(), QPointF(20, 20));

    // An alpha of 15 out of 255 is about 0.059. Blended channel by channel, the floor 0xFF9B3B32
    // becomes 0xFFA1473E, which is too far from the plain floor for the tolerance of 2 to confuse
    // them.
    const QRgb tinted = over(tableTennisFloor, white, 15); // the tableTennisFloor under 6 % white
    const RenderedField field(tableTennis, config);
    // Fatal, because the sample positions below only mean something on an image of 16 by 9 m at 20
    // px per metre.
    ASSERT_EQ(field.image().size(), QSize(320, 180));
    // The centred table spans 5.63 to 8.37 m, or 112.6 to 167.4 px, and 54.75 to 85.25 px across.
    // Column 112 therefore holds its left edge, and (120, 60) is plain table. The net stands at 7
    // m, or 140 px, and the centre line runs along 3.5 m, or row 70. Thin lines ask for only a 0.4
    // share of white because they do not fill a pixel.
    expectPixels(field,
        {
            { "tableTennisFloor between the markings", 60, 40, tinted },
            { "run-off", -10, 70, tableTennisFloor },
            { "table", 120, 60, table },
            { "net", 139, 60, 0xFF263238 },
            { "barrier panel", 20, 0, panel },
            { "gap between panels", 40, 0, tinted, 1.0 },
            { "table outline", 112, 60, white, 0.4, table },
            { "centre line", 120, 70, white, 0.4, table },
        });
}

TEST(TableTennisFieldRenderer, SwitchesAndCourtType)
{
    const TableTennisActivity tableTennis;
    // Each call names a single setting and leaves the rest to their defaults, which is why the
    // barrier panel is still expected when only showTable is given.
    auto render = [&](Json settings) {
        return RenderedField(tableTennis,
            tableTennis.createDefaultFieldConfiguration().copyWith(
                { .sportSpecificProperties = JsonMap(settings) }));
    };
    const QRgb tinted = over(tableTennisFloor, white, 15);
    {
        // Only showTable is turned off, yet the net must vanish too. Both spots then show the
        // tinted floor, as they still lie inside the playing area.
        SCOPED_TRACE("no table: neither centre line nor net");
        expectPixels(render({ { "showTable", false } }),
            {
                { "table", 120, 60, tinted },
                { "net", 139, 60, tinted },
                { "barrier panel", 20, 0, panel },
            });
    }
    {
        SCOPED_TRACE("singles");
        // The same spot must show at least 0.4 of white in the default doubles setting. Here it
        // has to be the table colour itself, within the tolerance of 2.
        expectPixels(
            render({ { "courtType", "singles" } }), { { "no centre line", 120, 70, table } });
    }
}

TEST(TableTennisFieldRenderer, PanelsOfAThirteenMetreArea)
{
    // Seven panels along each long side, the last from 12.08 m and cut at 13 m.
    const TableTennisActivity tableTennis;
    // Only the length changes, so the long side ends at 13 * 20 = 260 px.
    const RenderedField field(
        tableTennis, tableTennis.createDefaultFieldConfiguration().copyWith({ .length = 13.0 }));
    const QRgb tinted = over(tableTennisFloor, white, 15);
    // The last panel starts at 12.08 * 20 = 241.6 px, so column 240 is still gap and 250 is panel.
    // Column 259 is the last one before the 13 m end and shows that the shortened panel reaches
    // it.
    expectPixels(field,
        {
            { "last panel", 250, 0, panel },
            { "gap before it", 240, 0, tinted },
            { "end of the side", 259, 0, panel },
        });
}

TEST(TableTennisFieldRenderer, ASettingOfTheWrongKindFails)
{
    const TableTennisActivity tableTennis;
    const FieldConfiguration bad = tableTennis.createDefaultFieldConfiguration().copyWith(
        { .sportSpecificProperties = JsonMap(Json { { "tableColor", "blue" } }) });
    // Only gives the painter something to draw on. The image is declared first so that it outlives
    // the painter, as Qt requires of a paint device.
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Creation and drawing are in one statement, so the error may come from either step. The size
    // passed is the 14 by 7 m area at 20 px per metre.
    EXPECT_THROW(tableTennis.createFieldRenderer(bad)->drawFieldMarkings(painter, QSizeF(280, 140)),
        std::exception);
}

} // namespace
} // namespace velmora
