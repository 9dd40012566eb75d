#include "activities/american_football/american_football_activity.h"
#include "activities/american_football/american_football_field_renderer.h"

#include "activities/core/ball_objects.h"
#include "activities/support/fake_activity.h"
#include "activities/support/field_render.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace velmora {
namespace {

using test::colorNear;
using test::FieldRender;

using test::white;
constexpr QRgb americanFootballGrass = 0xFF357A38;

FieldConfiguration footballWith(const Json& changes)
{
    return test::withSettings(
        AmericanFootballActivity().createDefaultFieldConfiguration(), changes);
}

TEST(AmericanFootballActivityTest, IdentityFieldAndDefaultConfiguration)
{
    const AmericanFootballActivity football;
    EXPECT_EQ(football.id(), QStringLiteral("americanFootball"));
    EXPECT_EQ(football.icon().name, QStringLiteral("sports_football"));
    EXPECT_EQ(football.primaryColor(), 0xFF8D4E1C);
    {
        test::ScopedKeyTexts keys;
        EXPECT_EQ(football.displayName(), QStringLiteral("activities.americanFootball.name"));
        EXPECT_EQ(
            football.description(), QStringLiteral("activities.americanFootball.description"));
    }
    const auto constants = football.fieldConstants();
    EXPECT_EQ(constants->getFieldType(), FieldType::americanFootball);
    EXPECT_EQ(constants->fieldLength(), 91.44);
    EXPECT_EQ(constants->fieldWidth(), 48.768);
    EXPECT_EQ(constants->defaultFieldColor(), 0xFF357A38);
    EXPECT_EQ(constants->defaultMarkingColor(), 0xFFFFFFFF);

    const Json expected = Json::parse(R"({
        "endZoneDepth": 9.144, "yardLineSpacing": 4.572, "hashMarkInset": 21.564,
        "hashMarkLength": 0.61, "borderWidth": 1.829, "numeralInset": 10.9728,
        "numeralHeight": 1.8288, "twoPointLineDistance": 1.8288, "twoPointLineLength": 0.9144,
        "goalPostWidth": 5.639, "crossbarHeight": 3.048, "uprightHeight": 10.668,
        "ruleset": "nfl", "showEndZones": true, "showYardLines": true, "showHashMarks": true,
        "showYardNumbers": true, "showTwoPointLine": true, "showBorder": true,
        "showGoalPosts": true, "supportsHalfField": true, "halfFieldMode": false})");
    EXPECT_EQ(constants->sportSpecificDimensions().json(), expected);

    EXPECT_EQ(football.createDefaultFieldConfiguration(),
        FieldConfiguration({ .fieldType = FieldType::americanFootball,
            .length = 91.44,
            .width = 48.768,
            .pixelsPerMeter = 20,
            .fieldColor = 0xFF357A38,
            .markingColor = 0xFFFFFFFF,
            .canvasBackgroundColor = 0xFF000000,
            .showGridLines = true,
            .gridSpacing = 5,
            .sportSpecificProperties = JsonMap(expected) }));
}

TEST(AmericanFootballActivityTest, ObjectKindsAndTools)
{
    const AmericanFootballActivity football;
    using T = StrategyObjectType;
    EXPECT_EQ(football.supportedObjectTypes(),
        (std::vector<T> { T::player, T::ball, T::cone, T::triangleCone, T::crossMark,
            T::tacklingBag, T::marker, T::areaHighlight, T::polygonAnnotation, T::lining,
            T::measure }));
    test::ScopedKeyTexts keys;
    const std::vector<ActivityTool> tools = football.getAvailableTools();
    QStringList ids;
    for (const ActivityTool& tool : tools)
        ids << tool.id();
    EXPECT_EQ(ids,
        (QStringList { "player", "ball", "cone", "triangleCone", "crossMark", "tacklingBag",
            "annotation", "area", "polygon", "lining", "measure", "measureRadius" }));
    EXPECT_EQ(tools[1].icon().name, QStringLiteral("sports_football"));
    EXPECT_EQ(tools[1].label(), QStringLiteral("activities.americanFootball.ball"));
    EXPECT_FALSE(tools[1].category().has_value());
    EXPECT_EQ(tools[5].label(), QStringLiteral("activities.americanFootball.tacklingBag"));
    EXPECT_EQ(tools[5].icon().name, QStringLiteral("sports"));
    EXPECT_EQ(tools[5].category(), QStringLiteral("marker"));
    EXPECT_NE(dynamic_cast<const CylinderIcon*>(tools[5].customIcon().get()), nullptr);
    EXPECT_EQ(tools[0], CommonTools::player());
    EXPECT_EQ(tools[11].category(), QStringLiteral("measure"));
}

TEST(AmericanFootballActivityTest, PlayerPropertiesAndPositions)
{
    const AmericanFootballActivity football;
    EXPECT_TRUE(football.getObjectProperties(StrategyObjectType::cone).empty());
    test::ScopedKeyTexts keys;
    const auto properties = football.getObjectProperties(StrategyObjectType::player);
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(properties[0]->key(), QStringLiteral("positionCode"));
    EXPECT_EQ(properties[0]->options()->size(), 23);
    EXPECT_EQ(properties[0]->labelFor(QStringLiteral("QB")),
        QStringLiteral("QB \u2014 activities.americanFootball.positions.qb"));
    EXPECT_EQ(properties[1]->key(), QStringLiteral("throwingHand"));
    EXPECT_EQ(properties[1]->label(), QStringLiteral("activities.properties.throwingHand"));
    EXPECT_EQ(*properties[1]->options(), (QStringList { "Right", "Left" }));
    EXPECT_EQ(properties[1]->defaultValue(), Json("Right"));

    struct Row {
        const char* code;
        const char* group;
    };
    const Row rows[]
        = { { "QB", "offense" }, { "RB", "offense" }, { "FB", "offense" }, { "WR", "offense" },
              { "TE", "offense" }, { "C", "offense" }, { "G", "offense" }, { "T", "offense" },
              { "DE", "defense" }, { "DT", "defense" }, { "NT", "defense" }, { "MLB", "defense" },
              { "OLB", "defense" }, { "CB", "defense" }, { "FS", "defense" }, { "SS", "defense" },
              { "K", "specialTeams" }, { "P", "specialTeams" }, { "LS", "specialTeams" },
              { "H", "specialTeams" }, { "KR", "specialTeams" }, { "PR", "specialTeams" } };
    const PositionCatalog catalog = football.positionCatalog();
    ASSERT_EQ(catalog.size(), std::size(rows));
    for (size_t i = 0; i < catalog.size(); ++i) {
        const QString code = QLatin1String(rows[i].code);
        EXPECT_EQ(catalog[i].code, code);
        EXPECT_EQ(catalog[i].label(),
            QStringLiteral("activities.americanFootball.positions.") + code.toLower());
        EXPECT_EQ(catalog[i].group(),
            QStringLiteral("activities.positionGroups.") + QLatin1String(rows[i].group));
    }
}

TEST(AmericanFootballActivityTest, BallAndOtherMembers)
{
    const AmericanFootballActivity football;
    const StrategyObject ball = football.createBall();
    EXPECT_EQ(ball.color(), 0xFF7B3F00);
    EXPECT_EQ(ball.name(), QStringLiteral("Football"));
    EXPECT_TRUE(ball.id().startsWith(QStringLiteral("americanFootball_ball_")));
    EXPECT_EQ(ball.properties(),
        ballPropertyMap(BallSpec::ovalBall(QStringLiteral("americanFootball"), 0.28, 0.17, 0.17,
            QStringLiteral("leather"), 0.415, 0.45, 0.03)));
    EXPECT_EQ(football.createBall(0xFF123456).color(), 0xFF123456);
    EXPECT_EQ(football.measurePresetsMeters(), (std::vector<double> { 4.572, 9.144 }));
    EXPECT_EQ(football.defaultGlobalObjectScale(), 0.4);
    EXPECT_EQ(football.ballCarryElevation(), 0.9);
    EXPECT_EQ(football.ballInAirElevation(), 2.5);
    EXPECT_EQ(football.ballGroundElevation(), 0.0);
    EXPECT_FALSE(football.usesCustomPlayerRendering());

    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(30, 30);
    football.renderBallOnField(painter, ball, {}, 20, 1);
    painter.resetTransform();
    EXPECT_TRUE(football.renderBall3D(painter, ball, {}));
    painter.end();
    EXPECT_EQ(image.pixelColor(30, 30 + 12).alpha(), 0);
    EXPECT_EQ(image.pixelColor(30 + 18, 30).alpha(), 255);
}

TEST(AmericanFootballGeometryTest, DefaultAndHalfField)
{
    const AmericanFootballFieldRenderer renderer(
        AmericanFootballActivity().createDefaultFieldConfiguration());
    const QSizeF metres = renderer.getTotalFieldDimensions();
    EXPECT_NEAR(metres.width(), 119.728, 1e-9);
    EXPECT_NEAR(metres.height(), 58.768, 1e-9);
    EXPECT_NEAR(renderer.getRenderCanvasSize().width(), 2394.56, 1e-9);
    EXPECT_NEAR(renderer.getRenderCanvasSize().height(), 1175.36, 1e-9);
    EXPECT_NEAR(renderer.getPlayableAreaPixelOffset().x(), 282.88, 1e-9);
    EXPECT_EQ(renderer.getPlayableAreaPixelOffset().y(), 100.0);

    const AmericanFootballFieldRenderer half(footballWith({ { "halfFieldMode", true } }));
    EXPECT_NEAR(half.getTotalFieldDimensions().width(), 119.728 / 2 + 5, 1e-9);
}

// Canvas metres: goal lines at 14.144 and 105.584, midfield at 59.864, end lines at 5 and
// 114.728, sidelines at y = 5 and 53.768, the middle of the width at 29.384.
constexpr double goalLeft = 14.144;
constexpr double midfield = 59.864;
constexpr double endRight = 114.728;
constexpr double yc = 29.384;

QRgb blend(QRgb over, double opacity, QRgb under)
{
    auto ch = [&](int shift) {
        const double a = (over >> shift) & 0xFF;
        const double b = (under >> shift) & 0xFF;
        return static_cast<QRgb>(std::lround(a * opacity + b * (1 - opacity))) << shift;
    };
    return 0xFF000000 | ch(16) | ch(8) | ch(0);
}

TEST(AmericanFootballFieldRenderTest, DefaultFieldSamples)
{
    const FieldRender render = FieldRender::defaultField(QStringLiteral("americanFootball"));
    render.writeIfRequested(QStringLiteral("americanFootball"));
    ASSERT_EQ(render.image().size(), QSize(2395, 1176));
    const QRgb light = test::lighterStripe(americanFootballGrass);
    const double s = 4.572;
    struct Sample {
        const char* what;
        double x, y;
        QRgb expected;
    };
    const Sample samples[] = {
        { "left goal line", goalLeft, 25, white },
        { "right goal line", goalLeft + 91.44, 25, white },
        { "left end line", 5, 25, white },
        { "right end line", endRight, 25, white },
        { "top sideline", 30, 5, white },
        { "bottom sideline", 30, 53.768, white },
        { "first yard line", goalLeft + s, 25, white },
        { "midfield line", midfield, 25, white },
        { "hash mark from the top sideline", goalLeft + 0.9144, 5.4, white },
        { "inbound hash mark", goalLeft + 0.9144, 26.564, white },
        { "two-point line", goalLeft + 1.8288, yc, white },
        { "stripe", goalLeft + s / 2, 25, americanFootballGrass },
        { "lighter stripe", goalLeft + 1.5 * s, 25, light },
        { "end zone", 9, 25, 0xFF295F2C },
        { "border band", 30, 4, blend(white, 0.55, americanFootballGrass) },
        { "run-off", 30, 1.5, americanFootballGrass },
        { "pylon", 5, 5, 0xFFFF6D00 },
        { "goal post", 5.3, yc + 0.3, 0xFF1565C0 },
        { "upright", 5, yc - 5.639 / 2, 0xFFFFC107 },
    };
    for (const Sample& sample : samples)
        EXPECT_TRUE(colorNear(render.atCanvasMeters(sample.x, sample.y), sample.expected))
            << sample.what;
}

int whiteishPixels(const FieldRender& render, double x0, double y0, double x1, double y1)
{
    int count = 0;
    for (int y = static_cast<int>(y0 * 20); y < y1 * 20; ++y)
        for (int x = static_cast<int>(x0 * 20); x < x1 * 20; ++x)
            count += render.image().pixelColor(x, y).green() > 200;
    return count;
}

TEST(AmericanFootballFieldRenderTest, SwitchesRemoveExactlyTheirMarking)
{
    const FieldRender all = FieldRender::defaultField(QStringLiteral("americanFootball"));
    const FieldRender noNumbers = FieldRender::of(
        QStringLiteral("americanFootball"), footballWith({ { "showYardNumbers", false } }));
    // Around the bottom "10" on the yard line 10 yards out.
    const double x = goalLeft + 9.144;
    EXPECT_GT(whiteishPixels(all, x - 2, 40.5, x + 2, 43.3),
        whiteishPixels(noNumbers, x - 2, 40.5, x + 2, 43.3) + 100);

    const FieldRender bare = FieldRender::of(QStringLiteral("americanFootball"),
        footballWith({ { "showEndZones", false }, { "showYardLines", false },
            { "showHashMarks", false }, { "showTwoPointLine", false }, { "showBorder", false },
            { "showGoalPosts", false } }));
    EXPECT_TRUE(colorNear(bare.atCanvasMeters(9, 25), americanFootballGrass));
    EXPECT_FALSE(colorNear(bare.atCanvasMeters(goalLeft + 4.572, 25), white));
    EXPECT_FALSE(colorNear(bare.atCanvasMeters(goalLeft + 0.9144, 5.4), white));
    EXPECT_FALSE(colorNear(bare.atCanvasMeters(goalLeft + 1.8288, yc), white));
    EXPECT_TRUE(colorNear(bare.atCanvasMeters(30, 4), americanFootballGrass));
    EXPECT_FALSE(colorNear(bare.atCanvasMeters(5.3, yc + 0.3), 0xFF1565C0));
    // Always drawn: the boundary, goal lines and pylons.
    EXPECT_TRUE(colorNear(bare.atCanvasMeters(goalLeft, 25), white));
    EXPECT_TRUE(colorNear(bare.atCanvasMeters(5, 5), 0xFFFF6D00));
}

TEST(AmericanFootballFieldRenderTest, HalfFieldStopsAtMidfield)
{
    const FieldRender half = FieldRender::of(
        QStringLiteral("americanFootball"), footballWith({ { "halfFieldMode", true } }));
    EXPECT_EQ(half.image().width(), 1298);
    EXPECT_TRUE(colorNear(half.atCanvasMeters(midfield, 25), white));
    // The 50 is drawn, centred on midfield.
    EXPECT_GT(whiteishPixels(half, midfield - 2, 40.5, midfield - 0.2, 43.3), 50);
    // Sidelines and border end at midfield.
    EXPECT_FALSE(colorNear(half.atCanvasMeters(midfield + 1, 5), white));
    EXPECT_FALSE(
        colorNear(half.atCanvasMeters(midfield + 1, 4), blend(white, 0.55, americanFootballGrass)));
}

TEST(AmericanFootballFieldRenderTest, DegenerateSpacingsStillFinish)
{
    for (double spacing : { 0.0, -4.0, 0.01 }) {
        const FieldRender render = FieldRender::of(
            QStringLiteral("americanFootball"), footballWith({ { "yardLineSpacing", spacing } }));
        EXPECT_TRUE(colorNear(render.atCanvasMeters(goalLeft, 25), white)) << spacing;
    }
}

} // namespace
} // namespace velmora
