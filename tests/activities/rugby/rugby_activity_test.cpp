/*
 * Tests the rugby activity from its constants and default field through its tools, player
 * properties and position catalog to the ball as it is painted. Most expectations are literals
 * compared with what a freshly built activity returns, so the tests share no state and can run in
 * any order. Texts are checked as translation keys while a ScopedKeyTexts object is alive. The
 * last two tests draw the ball on a transparent image and read single pixels, where alpha 0 means
 * that nothing was painted.
 */
#include "activities/rugby/rugby_activity.h"

#include "activities/core/ball_objects.h"
#include "activities/core/new_plays.h"
#include "activities/rugby/rugby_field_renderer.h"
#include "activities/support/fake_activity.h"

#include "core/json.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(RugbyActivityTest, IdentityAndTexts)
{
    const RugbyActivity rugby;
    EXPECT_EQ(rugby.id(), QStringLiteral("rugby"));
    EXPECT_EQ(rugby.icon().name, QStringLiteral("sports_rugby"));
    EXPECT_EQ(rugby.primaryColor(), 0xFF2E7D32);
    test::ScopedKeyTexts keys;
    EXPECT_EQ(rugby.displayName(), QStringLiteral("activities.rugby.name"));
    EXPECT_EQ(rugby.description(), QStringLiteral("activities.rugby.description"));
}

TEST(RugbyActivityTest, FieldConstantsAndDefaultField)
{
    const RugbyActivity rugby;
    const auto constants = rugby.fieldConstants();
    EXPECT_EQ(constants->getFieldType(), FieldType::rugby);
    EXPECT_EQ(constants->fieldLength(), 100.0);
    EXPECT_EQ(constants->fieldWidth(), 70.0);
    EXPECT_EQ(constants->defaultFieldColor(), 0xFF2E7D32);
    EXPECT_EQ(constants->defaultMarkingColor(), 0xFFFFFFFF);
    // The two ways to reach the constants must agree on the dimensions, whichever one a caller
    // uses.
    EXPECT_EQ(rugby.fieldConstantsInfo()->sportSpecificDimensions(),
        constants->sportSpecificDimensions());

    const Json expected = Json::parse(R"({
        "inGoalDepth": 10.0, "twentyTwoMeterLine": 22.0, "tenMeterLine": 10.0,
        "fiveMeterLine": 5.0, "fifteenMeterLine": 15.0, "goalPostWidth": 5.6,
        "goalPostHeight": 3.4, "showTryLines": true, "show22Lines": true, "show10Lines": true,
        "showHalfwayLine": true, "show5mLines": true, "show15mLines": true,
        "showGoalPosts": true, "supportsHalfField": true, "halfFieldMode": false})");
    const JsonMap dimensions = constants->sportSpecificDimensions();
    const Json& actual = dimensions.json();
    EXPECT_EQ(actual, expected); // ordered: keys in this order, doubles stay doubles
    // Pins the number's kind too: a depth written as the whole number 10 would fail here.
    EXPECT_TRUE(actual["inGoalDepth"].is_number_float());

    const FieldConfiguration field = rugby.createDefaultFieldConfiguration();
    EXPECT_EQ(field.fieldType(), FieldType::rugby);
    EXPECT_EQ(field.length(), 100.0);
    EXPECT_EQ(field.width(), 70.0);
    EXPECT_EQ(field.pixelsPerMeter(), 20.0);
    EXPECT_EQ(field.fieldColor(), 0xFF2E7D32);
    EXPECT_EQ(field.markingColor(), 0xFFFFFFFF);
    EXPECT_EQ(field.canvasBackgroundColor(), 0xFF000000);
    EXPECT_TRUE(field.showGridLines());
    EXPECT_EQ(field.gridSpacing(), 5.0);
    // The fallback used when no rugby activity is registered is the same field.
    EXPECT_EQ(field, rugbyFieldConstant());
}

TEST(RugbyActivityTest, ObjectKindsAndTools)
{
    const RugbyActivity rugby;
    using T = StrategyObjectType;
    // The order is part of the expectation. It differs from the tool list below: the tackling bag
    // follows the cone here but comes last among the markers there.
    EXPECT_EQ(rugby.supportedObjectTypes(),
        (std::vector<T> { T::player, T::ball, T::cone, T::tacklingBag, T::triangleCone,
            T::crossMark, T::drawing, T::annotation, T::marker, T::areaHighlight,
            T::polygonAnnotation, T::lining, T::measure }));

    test::ScopedKeyTexts keys;
    struct Row {
        const char* id;
        const char* icon;
        const char* label;
        std::optional<QString> category;
        bool custom;
    };
    // One row per tool, in display order. Tools and object kinds do not match one to one: drawing
    // and marker have no tool here, while measuring has two, one of them for a radius.
    const Row rows[] = {
        { "player", "person", "activities.tools.player", std::nullopt, false },
        { "ball", "sports_rugby", "activities.rugby.ball", std::nullopt, false },
        { "cone", "traffic", "activities.tools.cone", "marker", false },
        { "triangleCone", "change_history", "activities.tools.triangleCone", "marker", false },
        { "crossMark", "add", "activities.tools.crossMark", "marker", false },
        { "tacklingBag", "sports", "activities.rugby.tacklingBag", "marker", true },
        { "annotation", "text_fields", "activities.tools.text", "annotation", false },
        { "area", "crop_square", "activities.tools.areaHighlight", "annotation", false },
        { "polygon", "pentagon_outlined", "activities.tools.polygon", "annotation", false },
        { "lining", "horizontal_rule", "activities.tools.lining", "annotation", false },
        { "measure", "straighten", "activities.tools.measure", "measure", false },
        { "measureRadius", "radar", "activities.tools.measureRadius", "measure", false },
    };
    const std::vector<ActivityTool> tools = rugby.getAvailableTools();
    // Stops the test if the counts differ, because the loop and the fixed index after it use the
    // same positions in both lists.
    ASSERT_EQ(tools.size(), std::size(rows));
    for (size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(tools[i].id(), QLatin1String(rows[i].id));
        EXPECT_EQ(tools[i].icon().name, QLatin1String(rows[i].icon));
        EXPECT_EQ(tools[i].label(), QLatin1String(rows[i].label));
        EXPECT_EQ(tools[i].category(), rows[i].category);
        // Compares presence only: the tackling bag is the one tool expected to bring its own icon.
        EXPECT_EQ(tools[i].customIcon() != nullptr, rows[i].custom);
    }
    // Index 5 is the tackling bag's row, so this number has to follow when rows are added or moved
    // before it.
    ASSERT_NE(dynamic_cast<const CylinderIcon*>(tools[5].customIcon().get()), nullptr);
}

TEST(RugbyActivityTest, PlayersHaveTheShieldToggleAndThePositionDropdown)
{
    const RugbyActivity rugby;
    EXPECT_TRUE(rugby.getObjectProperties(StrategyObjectType::cone).empty());
    EXPECT_TRUE(rugby.getObjectProperties(StrategyObjectType::ball).empty());
    test::ScopedKeyTexts keys;
    const auto properties = rugby.getObjectProperties(StrategyObjectType::player);
    // An assertion rather than an expectation, since the lines below index both entries.
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(properties[0]->key(), QStringLiteral("hasTacklingShield"));
    EXPECT_EQ(properties[0]->label(), QStringLiteral("activities.properties.tacklingShield"));
    EXPECT_EQ(properties[0]->type(), ObjectPropertyType::toggle);
    EXPECT_EQ(properties[0]->defaultValue(), Json(false));

    const ObjectPropertyPtr& position = properties[1];
    EXPECT_EQ(position->key(), QStringLiteral("positionCode"));
    EXPECT_EQ(position->type(), ObjectPropertyType::dropdown);
    // The first option is empty and means no position, followed by the codes 1 to 15, which makes
    // 16 options.
    QStringList options { QString() };
    for (int i = 1; i <= 15; ++i)
        options << QString::number(i);
    EXPECT_EQ(*position->options(), options);
    EXPECT_EQ(position->labelFor({}), QStringLiteral("activities.positionNone"));
    EXPECT_EQ(position->labelFor(QStringLiteral("9")),
        QStringLiteral("9 \u00B7 activities.rugby.positions.p9"));
    // A code outside the catalog, such as 16, is shown as it stands instead of failing or turning
    // into the label for no position.
    EXPECT_EQ(position->labelFor(QStringLiteral("16")), QStringLiteral("16"));
}

TEST(RugbyActivityTest, PositionCatalogNumbersOneToFifteen)
{
    test::ScopedKeyTexts keys;
    const PositionCatalog catalog = RugbyActivity().positionCatalog();
    ASSERT_EQ(catalog.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        const QString code = QString::number(i + 1);
        EXPECT_EQ(catalog[i].code, code);
        EXPECT_EQ(catalog[i].label(), QStringLiteral("activities.rugby.positions.p") + code);
        // The index starts at 0, so i < 8 covers the codes 1 to 8 as forwards and leaves 9 to 15
        // as backs.
        EXPECT_EQ(catalog[i].group(),
            i < 8 ? QStringLiteral("activities.positionGroups.forwards")
                  : QStringLiteral("activities.positionGroups.backs"));
    }
}

TEST(RugbyActivityTest, BallAndOtherMembers)
{
    const RugbyActivity rugby;
    const StrategyObject ball = rugby.createBall();
    EXPECT_EQ(ball.color(), 0xFF8B4513);
    EXPECT_EQ(ball.name(), QStringLiteral("Rugby Ball"));
    EXPECT_TRUE(ball.id().startsWith(QStringLiteral("rugby_ball_")));
    // The ball must carry the same properties as one built directly from this oval specification.
    // The size check after it fixes the number of entries, which would otherwise be free to change
    // on both sides at once.
    EXPECT_EQ(ball.properties(),
        ballPropertyMap(BallSpec::ovalBall(QStringLiteral("rugby"), 0.28, 0.19, 0.19,
            QStringLiteral("leather"), 0.435, 0.5, 0.02)));
    EXPECT_EQ(ball.properties().size(), 16u);
    // A colour passed in replaces the default brown.
    EXPECT_EQ(rugby.createBall(0xFF00FF00).color(), 0xFF00FF00);

    EXPECT_EQ(rugby.measurePresetsMeters(), (std::vector<double> { 5.0, 10.0, 22.0 }));
    EXPECT_EQ(rugby.defaultGlobalObjectScale(), 0.4);
    EXPECT_EQ(rugby.ballCarryElevation(), 0.8);
    EXPECT_EQ(rugby.ballInAirElevation(), 1.5);
    EXPECT_EQ(rugby.ballGroundElevation(), 0.0);
    EXPECT_EQ(rugby.objectSizeMultiplier(StrategyObjectType::ball), 1.0);
    EXPECT_FALSE(rugby.usesCustomPlayerRendering());
    // Rugby supplies no drawn icon, so callers have to handle null and can use the named icon
    // instead.
    EXPECT_EQ(rugby.buildIconWidget(0xFF000000, 24), nullptr);
    // The factory returns a base pointer; the cast shows which renderer is behind it.
    EXPECT_NE(dynamic_cast<RugbyFieldRenderer*>(
                  rugby.createFieldRenderer(rugby.createDefaultFieldConfiguration()).get()),
        nullptr);
    const Perspective3DScene scene
        = rugby.createPerspective3DScene(rugby.createDefaultFieldConfiguration());
    // Must hold before the first structure is indexed below.
    ASSERT_EQ(scene.structures.size(), 2u);
    EXPECT_EQ(scene.structures[0].frontEdges.size(), 5u);
}

// With radius 20 the oval is 20 px from centre to tip but only 10 px from centre to top. The point
// (8, 6) is inside, since (8/20)² + (6/10)² = 0.16 + 0.36 = 0.52 is below 1, while (0, 12) is
// above the top.
TEST(RugbyActivityTest, TopDownBallIsAnOvalTwiceAsLongAsTall)
{
    const RugbyActivity rugby;
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(30, 30);
    rugby.renderBallOnField(painter, rugby.createBall(), {}, 20, 1);
    // The 3D ball gets its own image so that it can't disturb the pixels sampled below. Only the
    // return value is checked for it.
    QImage ball3d(60, 60, QImage::Format_ARGB32_Premultiplied);
    ball3d.fill(Qt::transparent);
    QPainter painter3d(&ball3d);
    EXPECT_TRUE(rugby.renderBall3D(painter3d, rugby.createBall(), {}));
    painter3d.end();
    painter.end();
    EXPECT_EQ(image.pixelColor(30 + 8, 30 + 6).rgba(), 0xFF8B4513); // inside, off seams and laces
    EXPECT_EQ(image.pixelColor(30, 30 + 12).alpha(), 0); // above r/2: outside
    EXPECT_GT(image.pixelColor(30 + 19, 30).alpha(), 0); // the long axis reaches r
}

// The ball's outline at x = 0.7 r is 50 * sqrt(1 - 0.49) = 35.7 px from the axis for r = 100,
// while the seam runs on to 40 px. Paint found between the two can come only from the seam.
TEST(RugbyActivityTest, EndSeamsStopAtFourTenthsOfTheRadius)
{
    // At x = 0.7 r the seams stand out of the oval: their ends show on the ground around it.
    const RugbyActivity rugby;
    const double r = 100;
    const double scale = 10; // seam stroke 8 px
    QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(120, 80);
    rugby.renderBallOnField(painter, rugby.createBall(), {}, r, scale);
    painter.end();
    for (const double x : { -0.7 * r, 0.7 * r }) {
        for (const double y : { -0.4 * r, 0.4 * r }) {
            const int px = static_cast<int>(120 + x);
            // This is 38 px from the axis, outside the oval but still on the seam.
            const int inside = static_cast<int>(80 + y * 0.95);
            // At 43.2 px this also checks how the line ends: a square or round cap would add half
            // of the 8 px stroke, reach 44 px and cover the sample.
            const int beyond = static_cast<int>(80 + y * 1.08); // 3.2 px past the end
            EXPECT_GT(image.pixelColor(px, inside).alpha(), 200) << x << ", " << y;
            EXPECT_EQ(image.pixelColor(px, beyond).alpha(), 0) << x << ", " << y;
        }
    }
}

} // namespace
} // namespace velmora
