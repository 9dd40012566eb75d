/*
 * Builds 3D perspective scenes for the registered activities and pins their contents: how many
 * markings each sport yields, where chosen ones lie, and which colours and dash settings they
 * carry. A test names an activity id and a few overrides; fieldOf lays them over the activity's
 * defaults and sceneOf turns the resulting field into a scene. Scene positions are fractions of
 * the field, so expectations are written as metres divided by length or width, and in half-field
 * mode by half the length. Checks such as lines[13] read a list by index, so the order in which a
 * builder adds its markings is part of what is tested. The last tests leave scenes aside and check
 * arc geometry, ground bands and the pixels of the oval ball.
 */
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/perspective_3d.h"
#include "activities/core/prolate_ball_3d.h"
#include "activities/support/field_render.h"

#include "core/json.h"
#include "data/models/field_configuration.h"
#include "data/models/json_map.h"
#include "data/models/strategy_object.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace velmora {
namespace {

using std::numbers::pi;

// Streams the id into the failure message, so a misspelt id in a test names itself in the log.
const Activity& activity(const char* id)
{
    const auto found = test::registeredActivities().tryGet(QString::fromUtf8(id));
    EXPECT_NE(found, nullptr) << id;
    return *found;
}

// Lays the given properties over the activity's defaults key by key: a key that is passed replaces
// the default value, and the other keys stay. Overriding only halfFieldMode therefore keeps the
// sport's remaining dimensions.
FieldConfiguration fieldOf(const char* id, Json properties = Json::object(),
    std::optional<double> length = std::nullopt, std::optional<double> width = std::nullopt)
{
    const FieldConfiguration defaults = activity(id).createDefaultFieldConfiguration();
    Json merged = defaults.sportSpecificProperties().json();
    // Assigning by key below needs a JSON object, so anything else is replaced by an empty one
    // first.
    if (!merged.is_object())
        merged = Json::object();
    for (auto it = properties.begin(); it != properties.end(); ++it)
        merged[it.key()] = it.value();
    // Length and width stay unset when the caller gave none, which leaves the default size in
    // place.
    FieldConfiguration::Changes changes;
    changes.sportSpecificProperties = JsonMap(merged);
    changes.length = length;
    changes.width = width;
    return defaults.copyWith(changes);
}

// The scene is built by the same activity that supplied the default field, so one id drives both
// steps.
Perspective3DScene sceneOf(const char* id, Json properties = Json::object(),
    std::optional<double> length = std::nullopt, std::optional<double> width = std::nullopt)
{
    return activity(id).createPerspective3DScene(fieldOf(id, std::move(properties), length, width));
}

// Adds back and front edges together, so moving an edge from one list to the other does not change
// the sum. Tests that care about the split check the lists on their own.
std::size_t edgeCount(const Perspective3DScene& scene)
{
    std::size_t count = 0;
    for (const auto& s : scene.structures)
        count += s.backEdges.size() + s.frontEdges.size();
    return count;
}

// One row of the table: which field to build, then the sizes expected of the scene's lists. The id
// also becomes part of the test's name, so it may hold only letters, digits and underscores.
struct SceneCounts {
    const char* id;
    const char* properties; // JSON
    double length; // 0: the activity's default
    double width;
    std::size_t lines;
    std::size_t arcs;
    std::size_t structures;
    std::size_t zones;
    std::size_t edges; // back and front edges of every structure
    std::size_t faces;
};

class SceneCountsTest : public ::testing::TestWithParam<SceneCounts> { };

TEST_P(SceneCountsTest, ListsHoldTheMarkingsOfTheField)
{
    const SceneCounts& c = GetParam();
    // Turns the table's 0 into "no override". The tableTennis row with 0 and 0 is thus built at
    // the activity's own size and not at zero.
    const auto size = [](double v) { return v > 0 ? std::optional<double>(v) : std::nullopt; };
    const Perspective3DScene scene
        = sceneOf(c.id, Json::parse(c.properties), size(c.length), size(c.width));
    // These checks do not stop at the first mismatch, so one run shows every count that moved for
    // the row.
    EXPECT_EQ(scene.lines.size(), c.lines);
    EXPECT_EQ(scene.arcs.size(), c.arcs);
    EXPECT_EQ(scene.structures.size(), c.structures);
    EXPECT_EQ(scene.groundZones.size(), c.zones);
    EXPECT_EQ(edgeCount(scene), c.edges);
    // Faces are summed over all structures: two basketball units with one face each give the 2 in
    // that row.
    std::size_t faces = 0;
    for (const auto& s : scene.structures)
        faces += s.faces.size();
    EXPECT_EQ(faces, c.faces);
}

// The index in the name keeps rows of the same sport apart, giving 0_rugby, 1_rugby and so on,
// because parameterised test names must be unique. Inserting a row renumbers the ones after it. As
// an example of the counts, "other" with a spacing of 400 on 400 x 500 has four border lines and
// one more at 400 across the 500, hence 5.
INSTANTIATE_TEST_SUITE_P(EverySport, SceneCountsTest,
    ::testing::Values(
        // 13 lines, 7 x 4 marks; two goals of 5 edges.
        SceneCounts { "rugby", "{}", 100, 70, 41, 0, 2, 0, 10, 0 },
        // Half: 9 lines, marks at 5, 22, 40, 50.
        SceneCounts { "rugby", R"({"halfFieldMode": true})", 100, 70, 24, 0, 1, 0, 5, 0 },
        // Half of a 40 m pitch: no 22 m line at 22, no marks at 22 (20 is the halfway).
        SceneCounts { "rugby", R"({"halfFieldMode": true})", 40, 70, 24, 0, 1, 0, 5, 0 },
        SceneCounts { "soccer", "{}", 105, 68, 17, 7, 2, 0, 20, 0 },
        SceneCounts { "americanFootball", "{}", 91.44, 48.768, 25, 0, 2, 0, 10, 0 },
        SceneCounts {
            "americanFootball", R"({"halfFieldMode": true})", 91.44, 48.768, 13, 0, 1, 0, 5, 0 },
        SceneCounts { "handball", "{}", 40, 20, 15, 8, 2, 3, 20, 0 },
        SceneCounts { "handball", R"({"halfFieldMode": true})", 40, 20, 9, 4, 1, 2, 10, 0 },
        SceneCounts { "handball", R"({"showGoalAreas": false})", 40, 20, 15, 8, 2, 1, 20, 0 },
        SceneCounts { "tchoukball", "{}", 27, 16, 5, 2, 2, 2, 18, 2 },
        SceneCounts { "basketball", "{}", 28, 15, 43, 10, 2, 3, 36, 2 },
        SceneCounts { "basketball", R"({"halfFieldMode": true})", 28, 15, 23, 6, 1, 2, 18, 1 },
        // A very short half court keeps the far throw-in marks (7.65 <= 8).
        SceneCounts { "basketball", R"({"halfFieldMode": true})", 16, 15, 25, 6, 1, 2, 18, 1 },
        SceneCounts { "baseball", "{}", 140, 140, 27, 3, 1, 20, 49, 24 },
        SceneCounts { "volleyball", "{}", 18, 9, 7, 0, 1, 2, 49, 1 },
        SceneCounts { "tennis", "{}", 23.77, 10.97, 12, 0, 1, 0, 53, 1 },
        SceneCounts { "badminton", "{}", 13.4, 6.1, 13, 0, 1, 0, 29, 1 },
        SceneCounts { "badminton", "{}", 13.4, 9.6, 13, 0, 1, 0, 41, 1 },
        SceneCounts { "tableTennis", "{}", 0, 0, 4, 0, 2, 0, 12, 6 },
        SceneCounts { "rocketLeague", "{}", 102.4, 81.92, 19, 1, 2, 5, 28, 2 },
        // Half arena: the blue half with its goal only.
        SceneCounts {
            "rocketLeague", R"({"halfFieldMode": true})", 102.4, 81.92, 10, 1, 1, 3, 14, 1 },
        SceneCounts { "dancing", "{}", 20, 16, 8, 1, 0, 0, 0, 0 },
        SceneCounts { "theater", "{}", 15, 10, 9, 1, 0, 0, 0, 0 },
        SceneCounts { "synchronized_swimming", "{}", 25, 20, 13, 0, 0, 0, 0, 0 },
        SceneCounts { "other", "{}", 400, 400, 18, 0, 0, 0, 0, 0 },
        SceneCounts { "other", R"({"majorGridSpacing": 0})", 400, 400, 4, 0, 0, 0, 0, 0 },
        SceneCounts { "other", R"({"majorGridSpacing": -5})", 400, 400, 4, 0, 0, 0, 0, 0 },
        // A spacing of the length: no line across x; those along y follow W alone.
        SceneCounts { "other", R"({"majorGridSpacing": 400})", 400, 500, 5, 0, 0, 0, 0, 0 }),
    [](const auto& info) { return std::to_string(info.index) + "_" + info.param.id; });

TEST(PerspectiveSceneTest, EveryActivityBuildsASceneForAZeroSizedField)
{
    // A link payload may carry a length of 0: the builders take the activity's default size.
    for (const auto& a : test::registeredActivities().getAllActivities()) {
        // Covers zero, negative, not-a-number and infinity. A plain "greater than zero" test would
        // turn away the first three but let infinity through.
        for (double bad : { 0.0, -3.0, std::nan(""), HUGE_VAL }) {
            const FieldConfiguration defaults = a->createDefaultFieldConfiguration();
            // Only the size is spoiled; the sport's properties stay at their defaults, so the
            // scene can be compared with the default one.
            const FieldConfiguration field = defaults.copyWith({ .length = bad, .width = bad });
            const Perspective3DScene scene = a->createPerspective3DScene(field);
            const Perspective3DScene expected = a->createPerspective3DScene(defaults);
            // Must stop the test on a mismatch, because the loop further down indexes both lists
            // with the same i.
            ASSERT_EQ(scene.lines.size(), expected.lines.size()) << a->id().toStdString();
            for (const auto& line : scene.lines) {
                EXPECT_TRUE(std::isfinite(line.start.x()) && std::isfinite(line.end.y()))
                    << a->id().toStdString();
            }
            // Exact equality is fair here: a builder that falls back to its default size does the
            // same arithmetic on the same numbers as for the default field.
            for (std::size_t i = 0; i < scene.lines.size(); ++i)
                EXPECT_EQ(scene.lines[i].start, expected.lines[i].start);
        }
    }
}

TEST(PerspectiveSceneTest, FootballYardLinesAccumulateBySpacing)
{
    // The last yard line lies one spacing before the far goal line: 91.44 - 86.868 = 4.572, and 19
    // x 4.572 = 86.868. A twentieth would fall on 91.44 itself. The small tolerance allows for the
    // rounding of repeated addition.
    const Perspective3DScene full = sceneOf("americanFootball", Json::object(), 91.44, 48.768);
    // Six boundary lines, then 19 yard lines up to 86.868 m.
    EXPECT_NEAR(full.lines.back().start.x() * 91.44, 86.868, 1e-9);
    // The half field has four boundary lines and nine yard lines, the last at 9 x 4.572 = 41.148
    // m. The tenth would coincide with the halfway line at 45.72 m.
    const Perspective3DScene half
        = sceneOf("americanFootball", Json { { "halfFieldMode", true } }, 91.44, 48.768);
    EXPECT_EQ(half.lines.size() - 4, 9u);
    EXPECT_DOUBLE_EQ(half.lines[0].end.x(), 1.0); // sideline ends at the halfway line
    // A depth of 0 is a valid setting and must not be replaced by the default: the first goal then
    // stands at x = 0.
    const Perspective3DScene zeroEnd
        = sceneOf("americanFootball", Json { { "endZoneDepth", 0 } }, 91.44, 48.768);
    EXPECT_EQ(zeroEnd.structures[0].anchor.x(), 0.0);
    // The depth is written as a JSON integer, which must be read like 10.0. The line starts 10 m
    // before the field, so its x is negative, about -0.109.
    const Perspective3DScene integerDepth
        = sceneOf("americanFootball", Json { { "endZoneDepth", 10 } }, 91.44, 48.768);
    EXPECT_DOUBLE_EQ(integerDepth.lines[2].start.x(), -10 / 91.44);
    // A spacing of 0 cannot run forever.
    EXPECT_EQ(
        sceneOf("americanFootball", Json { { "yardLineSpacing", 0 } }, 91.44, 48.768).lines.size(),
        6u);
}

TEST(PerspectiveSceneTest, RugbyHalfFieldDividesByHalfTheLength)
{
    const Perspective3DScene half = sceneOf("rugby", Json { { "halfFieldMode", true } }, 100, 70);
    EXPECT_DOUBLE_EQ(half.lines[0].start.x(), -10.0 / 50);
    // Found by label rather than index, so this check does not depend on how many lines come
    // before it.
    const auto halfway = std::find_if(half.lines.begin(), half.lines.end(),
        [](const auto& l) { return l.label == QStringLiteral("Halfway"); });
    // The iterator is dereferenced next, so a missing line has to end the test here.
    ASSERT_NE(halfway, half.lines.end());
    EXPECT_DOUBLE_EQ(halfway->start.x(), 1.0);
    // The last marks are those at 50, cut to run from 47.5 to 50.
    EXPECT_DOUBLE_EQ(half.lines.back().start.x(), 47.5 / 50);
    // A 5 m mark centred on 50 would reach 52.5 and leave the half field. Cut at halfway it covers
    // 0.95 to 1.0.
    EXPECT_DOUBLE_EQ(half.lines.back().end.x(), 1.0);
    const auto& dashed = half.lines[6];
    EXPECT_TRUE(dashed.isDashed);
    EXPECT_EQ(dashed.dashOffset, 2.5);
    // No gap length is set on this line, which is different from a gap of 0.
    EXPECT_EQ(dashed.gapLength, std::nullopt);
    EXPECT_EQ(half.groundStyle.marginWidth, 5);
    // Stripe limits stay in metres, unlike the line positions above: they run from 10 m behind the
    // start to the halfway line.
    EXPECT_EQ(half.groundStyle.stripeStart, -10);
    EXPECT_EQ(half.groundStyle.stripeEnd, 50);
}

TEST(PerspectiveSceneTest, BasketballFixesItsArcsAndHalfCourt)
{
    // Angles are in radians. Arc 1 starts at -1.37632 and sweeps 2.75263, so it is symmetric about
    // angle 0. Arc 2 is its mirror image: it starts at -(pi - 1.37632) = -1.76528 and sweeps the
    // other way, which centres it on pi.
    const Perspective3DScene full = sceneOf("basketball", Json::object(), 28, 15);
    EXPECT_NEAR(full.arcs[1].startAngle, -1.37632, 1e-5);
    EXPECT_NEAR(full.arcs[1].sweepAngle, 2.75263, 1e-5);
    EXPECT_EQ(full.arcs[1].segments, 48);
    EXPECT_NEAR(full.arcs[2].startAngle, -1.76528, 1e-5);
    EXPECT_NEAR(full.arcs[2].sweepAngle, -2.75263, 1e-5);
    // Two back edges and 16 front edges make 18 for one unit; the full court's two units give the
    // 36 edges in the table of counts.
    const auto& unit = full.structures[0];
    EXPECT_EQ(unit.backEdges.size(), 2u);
    EXPECT_EQ(unit.faces.size(), 1u);
    EXPECT_EQ(unit.frontEdges.size(), 16u);
    EXPECT_EQ(full.groundZones[0].color, 0xFFD2B48C);
    EXPECT_EQ(full.groundStyle.pattern, GroundPattern::woodFloor);
    const Perspective3DScene half
        = sceneOf("basketball", Json { { "halfFieldMode", true } }, 28, 15);
    EXPECT_DOUBLE_EQ(half.lines[3].start.x(), 1.0); // the centre line
    // From pi / 2 a sweep of pi passes through the angles whose cosine is negative, so only the
    // side of the centre circle with x below 1 is kept. The radius is divided by half of the 28 m
    // court.
    EXPECT_EQ(half.arcs[0].startAngle, pi / 2);
    EXPECT_EQ(half.arcs[0].sweepAngle, pi);
    EXPECT_DOUBLE_EQ(half.arcs[0].radiusX, 1.8 / 14);
    // The zone's far corner is at x = 1 because the half court fills the whole normalised range.
    EXPECT_EQ(half.groundZones[0].points[2], Position(1, 1));
}

TEST(PerspectiveSceneTest, BaseballKeepsItsMetres)
{
    // Baseball marks keep their distance in metres whatever the field size. The point at (70 m,
    // 120 m) is (0.5, 0.857) on a 140 m field and (0.7, 1.2) on a 100 m one, so it may lie beyond
    // the field's edge.
    const Perspective3DScene scene = sceneOf("baseball", Json::object(), 140, 140);
    EXPECT_EQ(scene.groundZones[12].points[3], Position(0.5, 120.0 / 140));
    // The first two lines run past the left and right edges, so x below 0 and above 1 must survive
    // and not be clamped.
    EXPECT_LT(scene.lines[0].end.x(), 0);
    EXPECT_GT(scene.lines[1].end.x(), 1);
    const auto& box = scene.groundZones[16].points; // coach's box at first base
    // Multiplying by 140 turns the fractions back into metres, so the expected corners can be read
    // as distances on the field.
    EXPECT_NEAR(box[0].x() * 140, 88.7508, 1e-4);
    EXPECT_NEAR(box[0].y() * 140, 105.1287, 1e-4);
    EXPECT_NEAR(box[2].x() * 140, 92.6302, 1e-4);
    EXPECT_EQ(scene.groundStyle.color, 0xFF228B22);
    const Perspective3DScene small = sceneOf("baseball", Json::object(), 100, 100);
    EXPECT_EQ(small.groundZones[12].points[3], Position(0.7, 1.2));
}

TEST(PerspectiveSceneTest, VolleyballNetAndZoneColour)
{
    const Perspective3DScene scene = sceneOf("volleyball", Json::object(), 18, 9);
    EXPECT_DOUBLE_EQ(scene.lines[4].start.x(), 0.5);
    const auto& net = scene.structures[0];
    // With the two back edges these 47 make the 49 edges counted for volleyball. The last one
    // starts on the far sideline, y = 1.
    EXPECT_EQ(net.frontEdges.size(), 47u);
    EXPECT_EQ(net.frontEdges.back().start, Position(0.5, 1.0));
    EXPECT_EQ(scene.groundZones[0].color, 0xFF80D4FF);
    // 0x80FF0000 does not fit a signed 32-bit integer, so the colour has to pass through the JSON
    // in a wider or unsigned type. Its alpha of 0x80 must come out unchanged too.
    const Perspective3DScene longer
        = sceneOf("volleyball", Json { { "attackZoneColor", 0x80FF0000 } }, 20, 9);
    EXPECT_DOUBLE_EQ(longer.lines[4].start.x(), 0.45);
    EXPECT_EQ(longer.groundZones[1].color, 0x80FF0000);
}

TEST(PerspectiveSceneTest, RacketNetsAndTable)
{
    // A count of 33 fits uprights 0.3 m apart: 9.6 / 0.3 = 32 gaps and one more upright. The last
    // has to reach y = 1 even if adding up 0.3 overshoots by a rounding error, hence the
    // tolerance.
    const Perspective3DScene badminton = sceneOf("badminton", Json::object(), 13.4, 9.6);
    EXPECT_EQ(badminton.structures[0].frontEdges.size(), 6u + 33u);
    EXPECT_NEAR(badminton.structures[0].frontEdges.back().start.y(), 1.0, 1e-12);
    const Perspective3DScene table = sceneOf("tableTennis");
    // Replaces the properties with an empty map, bypassing the merge in fieldOf, so the builder
    // must supply the table colour itself.
    const Perspective3DScene emptyMap
        = activity("tableTennis")
              .createPerspective3DScene(
                  fieldOf("tableTennis").copyWith({ .sportSpecificProperties = JsonMap() }));
    // Structure 1 is read next, so the test must not go on without it.
    ASSERT_EQ(emptyMap.structures.size(), 2u);
    EXPECT_EQ(emptyMap.structures[1].faces[0].color, table.structures[1].faces[0].color);
    EXPECT_EQ(table.lines[0].color, 0xFF1B2A3A);
    EXPECT_EQ(table.structures[1].backEdges[0].thickness, 0.06);
    const Perspective3DScene red
        = sceneOf("tableTennis", Json { { "tableColor", 0x80FF0000 }, { "netOverhang", 0 } });
    EXPECT_EQ(red.structures[1].faces[0].color, 0x80FF0000);
    // With an overhang of 0, front edge 6 starts at the same y as front edge 0.
    EXPECT_EQ(red.structures[1].frontEdges[6].start.y(), red.structures[1].frontEdges[0].start.y());
}

TEST(PerspectiveSceneTest, RocketLeagueArena)
{
    const Perspective3DScene scene = sceneOf("rocketLeague", Json::object(), 102.4, 81.92);
    // Markings are read back in metres. The second x, 61.2, is the middle of the arena plus 10 m
    // (51.2 + 10), and the far goal's anchor at 111.2 lies 8.8 m behind the end line at 102.4.
    EXPECT_NEAR(scene.lines[13].start.y() * 81.92, 32.03, 1e-9);
    EXPECT_NEAR(scene.lines[11].start.x() * 102.4, 20, 1e-9);
    EXPECT_NEAR(scene.lines[12].start.x() * 102.4, 61.2, 1e-9);
    EXPECT_NEAR(scene.structures[1].anchor.x() * 102.4, 111.2, 1e-9);
    EXPECT_EQ(scene.groundStyle.bandCount(81.92), 13);
    // The disc's outline ends where it began, so the filled zone is closed.
    const auto& disc = scene.groundZones[2].points;
    EXPECT_NEAR(disc.front().x(), disc.back().x(), 1e-12);
    EXPECT_EQ(scene.groundZones[0].color, 0x141565C0);
    // Half field: normalised by L / 2, the halfway line at x = 1, nothing beyond it.
    const Perspective3DScene half
        = sceneOf("rocketLeague", Json { { "halfFieldMode", true } }, 102.4, 81.92);
    for (const auto& line : half.lines) {
        EXPECT_LE(line.start.x(), 1.0 + 1e-12);
        EXPECT_LE(line.end.x(), 1.0 + 1e-12);
    }
    // The divisor is 51.2, so a line starting 11.52 m along the arena lies at 0.225. The same
    // divisor applies to the radius, since otherwise the circle would be half as wide as it should
    // be.
    EXPECT_NEAR(half.lines[0].start.x(), 11.52 / 51.2, 1e-12);
    EXPECT_NEAR(half.arcs[0].radiusX, 10 / 51.2, 1e-12);
    // Checks the sampled points and not just the centre, because a full circle around x = 1 would
    // spill past the halfway line. The tolerance absorbs rounding in the sine and cosine.
    for (const Position& p : half.arcs[0].points())
        EXPECT_LE(p.x(), 1.0 + 1e-12);
}

TEST(PerspectiveSceneTest, StaticFloorsKeepTheirMarks)
{
    // The floor is larger than the default 20 x 16 m, yet the marks stay at 10 m and 8 m, the
    // middle of the default stage, instead of moving to 15 m and 10 m.
    const Perspective3DScene dance = sceneOf("dancing", Json::object(), 30, 20);
    EXPECT_DOUBLE_EQ(dance.lines[5].start.x(), 10.0 / 30);
    EXPECT_DOUBLE_EQ(dance.arcs[0].center.y(), 8.0 / 20);
    const Perspective3DScene stage = sceneOf("theater", Json::object(), 15, 10);
    EXPECT_EQ(stage.lines[4].label, QStringLiteral("Curtain"));
    EXPECT_EQ(stage.environment.skyTopColor, 0xFF1A1A2E);
    const Perspective3DScene pool = sceneOf("synchronized_swimming", Json::object(), 25, 20);
    // Colours are 0xAARRGGBB, so shifting by 24 bits leaves the alpha: 128 is about half opaque,
    // 153 is 60 per cent of 255.
    EXPECT_EQ(pool.lines[5].color >> 24, 128);
    EXPECT_TRUE(pool.lines[5].isDashed);
    EXPECT_EQ(pool.lines[5].dashLength, 5);
    EXPECT_EQ(pool.lines[12].color >> 24, 153);
}

TEST(PerspectiveArcTest, CircleAndDashedArcGeometry)
{
    // A radius of 10 m on a 100 x 50 field gives 10 / 100 = 0.1 along x and 10 / 50 = 0.2 along y,
    // so a round circle is an ellipse in field fractions. Its 32 segments need 33 points.
    const PerspectiveFieldArc circle
        = PerspectiveFieldArc::circle(Position(0.5, 0.5), 0xFFFFFFFF, 100, 50, 10, 2);
    const auto points = circle.points();
    ASSERT_EQ(points.size(), 33u);
    EXPECT_DOUBLE_EQ(circle.radiusX, 0.1);
    EXPECT_DOUBLE_EQ(circle.radiusY, 0.2);
    // The sweep is a hair short of a full turn, so the last point comes very close to the first
    // without being computed as the same angle.
    EXPECT_NEAR(2 * pi - circle.sweepAngle, 1.8e-10, 1e-11);
    ASSERT_EQ(circle.strokes().size(), 1u);
    PerspectiveFieldArc dashed = circle;
    dashed.isDashed = true;
    const auto dashes = dashed.strokes();
    // One segment in four is drawn: dash k joins points 4k and 4k + 1, and the next three segments
    // are the gap. The 32 segments give 8 dashes, the last from point 28 to 29.
    ASSERT_EQ(dashes.size(), 8u);
    for (std::size_t k = 0; k < dashes.size(); ++k) {
        ASSERT_EQ(dashes[k].size(), 2u);
        EXPECT_EQ(dashes[k][0], points[4 * k]);
        EXPECT_EQ(dashes[k][1], points[4 * k + 1]);
    }
}

TEST(PerspectiveGroundTest, BandCounts)
{
    PerspectiveGroundStyle style;
    style.pattern = GroundPattern::grassStripes;
    style.stripeStart = 0;
    style.stripeEnd = 68;
    style.centeredStripes = true;
    // Centring affects the rounding: the same 68 m extent gives 13 bands when centred and 14 when
    // not.
    EXPECT_EQ(style.bandCount(50), 13);
    style.centeredStripes = false;
    EXPECT_EQ(style.bandCount(50), 14);
    style.stripeDirection = StripeDirection::alongLength;
    EXPECT_EQ(style.bandCount(68), 14);
    // A width of 0 must yield a single band, not a division by zero.
    style.stripeWidth = 0;
    EXPECT_EQ(style.bandCount(68), 1);
}

// A projector that maps metres straight to pixels seen from above, 100 px per metre.
Perspective3DBallContext flatContext(double opacity)
{
    Perspective3DBallContext context;
    context.position = Position(0, 0);
    context.elevation = 1;
    context.opacity = opacity;
    context.viewDirX = 1;
    context.viewDirY = 0;
    context.metersPerUnitX = 1;
    context.metersPerUnitY = 1;
    // The ball sits at the origin at elevation 1, so it projects to x = 50 and y = 50 - 100 + 100
    // = 50, the middle of the 100 x 100 images below. The second value falls as x grows and is
    // held at 0.5 or more, so it stays positive.
    context.project = [](const Position& p, double elevation) {
        return ProjectedBallPoint { QPointF(50 + p.y() * 100, 50 - elevation * 100 + 100),
            std::max(0.5, 10 - p.x()) };
    };
    return context;
}

TEST(ProlateBallTest, WhiteBallShadesFrom89To255AndFadesWithOpacity)
{
    StrategyObject ball
        = StrategyObject::ball(0xFFFFFFFF, QStringLiteral("b"), QStringLiteral("b"));
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        renderProlateBall3D(painter, ball, flatContext(1.0), 0.3, 0.18, {}, 0xFFFFFFFF);
    }
    // Both start at the opposite end, so the first opaque pixel sets them. If nothing opaque were
    // drawn, highest would stay 0 and fail its check.
    int lowest = 255;
    int highest = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Partly covered edge pixels are left out; only full coverage shows the shading
            // itself.
            if (c.alpha() == 255) {
                lowest = std::min(lowest, c.red());
                highest = std::max(highest, c.red());
            }
        }
    }
    EXPECT_GE(lowest, 89);
    EXPECT_GE(highest, 230);

    QImage faded(100, 100, QImage::Format_ARGB32);
    faded.fill(Qt::transparent);
    {
        QPainter painter(&faded);
        painter.setRenderHint(QPainter::Antialiasing, false);
        renderProlateBall3D(painter, ball, flatContext(0.3), 0.3, 0.18, {}, 0xFFFFFFFF);
    }
    // The body carries the distance opacity 0.3 (77 of 255), not the colour's own alpha: most
    // of it is covered by one quad. Rings (0.15) and the twice-stroked lacing (0.18) only add.
    std::map<int, int> alphas;
    int maxAlpha = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const int alpha = faded.pixelColor(x, y).alpha();
            // Transparent pixels raise neither figure and are kept out of the histogram, where the
            // empty background would otherwise be the most common value.
            maxAlpha = std::max(maxAlpha, alpha);
            if (alpha > 0)
                ++alphas[alpha];
        }
    }
    const auto mostCommon = std::max_element(alphas.begin(), alphas.end(),
        [](const auto& a, const auto& b) { return a.second < b.second; });
    // An empty histogram means nothing was painted, and the next line would then read past its
    // end.
    ASSERT_NE(mostCommon, alphas.end());
    EXPECT_NEAR(mostCommon->first, 77, 1);
    // Overlap raises the alpha: a ring of 0.15 over a body of 0.3 gives 0.3 + 0.7 x 0.15 = 0.405,
    // about 103. The upper limit catches layers that pile up towards opaque.
    EXPECT_GT(maxAlpha, 77);
    EXPECT_LT(maxAlpha, 200);
}

TEST(ProlateBallTest, HooksDrawTheOvalBallAndOthersDecline)
{
    const StrategyObject ball
        = StrategyObject::ball(0xFF8B4513, QStringLiteral("b"), QStringLiteral("b"));
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The return value says whether the activity drew the ball itself. Soccer returns false here,
    // which leaves the drawing to the caller.
    EXPECT_TRUE(activity("rugby").renderBall3D(painter, ball, flatContext(1)));
    EXPECT_TRUE(activity("americanFootball").renderBall3D(painter, ball, flatContext(1)));
    EXPECT_FALSE(activity("soccer").renderBall3D(painter, ball, flatContext(1)));
    painter.end();
    // The ball's centre projects to this pixel. Both oval balls went onto the same image, so it
    // shows that at least one of them painted.
    EXPECT_GT(image.pixelColor(50, 50).alpha(), 0);
}

} // namespace
} // namespace velmora
