/*
 * Checks the handball activity in two ways: its fixed definition data is compared value by value,
 * and its drawings are rendered to images whose pixels are then sampled. The activity supplies a
 * default field configuration, which reaches the renderer either unchanged or with a few settings
 * replaced. Court samples are given in canvas metres, counted from the corner of the margin 2 m
 * outside the court, so a canvas point is the court point plus 2 on both axes. The tests share
 * only two colour constants.
 */
#include "activities/handball/handball_activity.h"

#include "activities/core/ball_objects.h"
#include "activities/handball/handball_field_renderer.h"
#include "activities/support/fake_activity.h"
#include "activities/support/field_render.h"
#include "activities/support/sport_definition_checks.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace velmora {
namespace {

using test::colorNear;
using test::FieldRender;

// The floor and the surround both have this colour, so a blue sample shows that no marking lies
// there, not that the point is inside the court.
constexpr QRgb handballBlue = 0xFF0099CC;
// The same value as goalAreaColor in the settings JSON below, where it is written in decimal as
// 4294944000.
constexpr QRgb goalAreaOrange = 0xFFFFA500;

TEST(HandballActivityTest, Definition)
{
    const HandballActivity handball;
    EXPECT_EQ(handball.id(), QStringLiteral("handball"));
    EXPECT_EQ(handball.icon().name, QStringLiteral("sports_handball"));
    EXPECT_EQ(handball.primaryColor(), 0xFF2196F3);
    EXPECT_EQ(handball.measurePresetsMeters(), std::vector<double> { 3.0 });
    EXPECT_EQ(handball.defaultGlobalObjectScale(), 0.6);
    EXPECT_EQ(handball.objectSizeMultiplier(StrategyObjectType::ball), 1.0);
    EXPECT_EQ(handball.ballCarryElevation(), 0.99);
    EXPECT_FALSE(handball.usesCustomPlayerRendering());
    EXPECT_TRUE(handball.positionCatalog().empty());
    EXPECT_EQ(handball.buildIconWidget(0xFF000000, 24), nullptr);

    const auto constants = handball.fieldConstants();
    EXPECT_EQ(constants->getFieldType(), FieldType::handball);
    EXPECT_EQ(constants->fieldLength(), 40.0);
    EXPECT_EQ(constants->fieldWidth(), 20.0);
    EXPECT_EQ(constants->defaultFieldColor(), 0xFF0099CC);
    EXPECT_EQ(constants->defaultMarkingColor(), 0xFFFFFFFF);
    // The whole settings object is compared, so a setting that is added or renamed in the
    // constants has to be changed here as well.
    test::expectSameJsonText(constants->sportSpecificDimensions().json(), R"({
        "goalWidth": 3.0, "goalHeight": 2.0, "goalDepth": 1.0, "goalAreaDistance": 6.0,
        "goalAreaRadius": 6.0, "goalLineLength": 3.0, "freeThrowDistance": 9.0,
        "freeThrowDashLength": 0.15, "freeThrowGapLength": 0.1, "penaltyDistance": 7.0,
        "penaltyLineLength": 1.0, "goalkeeperLineDistance": 4.0, "goalkeeperLineLength": 0.15,
        "substitutionAreaDistance": 4.5, "lineWidth": 0.05, "goalLineWidth": 0.08,
        "goalAreaColor": 4294944000, "showCourtBoundary": true, "showCenterLine": true,
        "showGoalAreas": true, "showFreeThrowLines": true, "showPenaltyLines": true,
        "showGoalkeeperLines": true, "showSubstitutionAreas": true, "showGoals": true,
        "supportsHalfField": true, "halfFieldMode": false})");

    const FieldConfiguration field = handball.createDefaultFieldConfiguration();
    // The dimensions come from the constants checked above, so this tests that the configuration
    // passes them on, not their values a second time.
    EXPECT_EQ(field,
        test::defaultFieldOf(FieldType::handball, 40.0, 20.0, 0xFF0099CC, 0xFFFFFFFF, 0xFF000000,
            constants->sportSpecificDimensions()));

    using T = StrategyObjectType;
    // Vectors compare element by element, so the order of the types counts as well as their
    // presence.
    EXPECT_EQ(handball.supportedObjectTypes(),
        (std::vector<T> { T::player, T::ball, T::cone, T::triangleCone, T::crossMark, T::drawing,
            T::annotation, T::marker, T::areaHighlight, T::polygonAnnotation, T::lining,
            T::measure }));
    EXPECT_TRUE(handball.supportsObjectType(T::ball));
    EXPECT_FALSE(handball.supportsObjectType(T::tacklingBag));

    // Has to exist before the names and labels are asked for: the expectations from here on are
    // text keys, not translated words.
    test::ScopedKeyTexts keys;
    EXPECT_EQ(handball.displayName(), QStringLiteral("activities.handball.name"));
    EXPECT_EQ(handball.description(), QStringLiteral("activities.handball.description"));
    test::expectTools(handball.getAvailableTools(),
        test::courtToolsAfter({ { "player", "person", "activities.tools.player", std::nullopt },
            { "ball", "sports_soccer", "activities.tools.ball", std::nullopt } }));
    test::expectDropdowns(handball.getObjectProperties(T::player),
        { { "position", "activities.properties.position",
              { "GK", "LW", "LB", "CB", "P", "RB", "RW" }, "CB" },
            { "throwingHand", "activities.properties.throwingHand", { "Left", "Right", "Both" },
                "Right" } });
    for (const T kind : { T::ball, T::cone, T::annotation, T::measure })
        EXPECT_TRUE(handball.getObjectProperties(kind).empty());
}

TEST(HandballActivityTest, TheBallToolSaysBallWhileTheBallIsNamedHandball)
{
    const HandballActivity handball;
    // Declared before createBall because the ball takes its name when it is made, and the name is
    // expected to be the key.
    test::ScopedKeyTexts keys;
    const StrategyObject ball = handball.createBall();
    EXPECT_EQ(ball.name(), QStringLiteral("activities.handball.ball"));
    // Index 1 is the ball tool, since the player tool comes first in the list.
    EXPECT_EQ(handball.getAvailableTools()[1].label(), QStringLiteral("activities.tools.ball"));
    EXPECT_EQ(ball.type(), StrategyObjectType::ball);
    EXPECT_EQ(ball.color(), 0xFF2196F3);
    EXPECT_TRUE(ball.id().startsWith(QStringLiteral("handball_ball_")));
    EXPECT_EQ(ball.properties(),
        ballPropertyMap(BallSpec::round(
            QStringLiteral("handball"), 0.19, QStringLiteral("synthetic"), 0.45, 0.6, 0.03)));
    // Without an argument the ball takes 0xFF2196F3, the activity's primary colour; a colour that
    // is passed in replaces it.
    EXPECT_EQ(handball.createBall(0xFF112233).color(), 0xFF112233);
}

TEST(HandballActivityTest, TopDownBallIsTheGlyphBall)
{
    const HandballActivity handball;
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The origin moves to the image centre and the ball is drawn at the default point (0, 0), so
    // the offsets added to 30 below are distances from the ball's centre.
    painter.translate(30, 30);
    handball.renderBallOnField(painter, handball.createBall(0xFFFF0000), {}, 11, 1);
    painter.end();
    // Radius (11 + 4) x 1; the glyph's black ring ends a pixel past the disc.
    EXPECT_EQ(image.pixelColor(30 + 10, 30), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30 + 14, 30), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(30 + 17, 30).alpha(), 0);
}

TEST(HandballFieldRendererTest, Geometry)
{
    const FieldConfiguration field = HandballActivity().createDefaultFieldConfiguration();
    const HandballFieldRenderer full(field);
    // At 20 pixels per metre the 40 x 20 m court with 2 m of margin on each side is 44 x 24 m,
    // which gives 880 x 480. The offset of 40 is that 2 m margin.
    EXPECT_EQ(full.getRenderCanvasSize(), QSizeF(880, 480));
    EXPECT_EQ(full.getPlayableAreaPixelOffset(), QPointF(40, 40));
    // Positions are fractions of the court, so the same 2 m margin is 2 / 40 = 0.05 along the
    // length but 2 / 20 = 0.1 across the width.
    EXPECT_EQ(full.getValidPositionBounds(), QRectF(QPointF(-0.05, -0.1), QPointF(1.05, 1.1)));
    const HandballFieldRenderer half(test::withSettings(field, { { "halfFieldMode", true } }));
    // Half the length plus both margins is 20 + 4 = 24 m, or 480 pixels; the height does not
    // change.
    EXPECT_EQ(half.getRenderCanvasSize(), QSizeF(480, 480));
}

TEST(HandballFieldRendererTest, DefaultCourtAtTwentyPixelsPerMetre)
{
    const HandballActivity handball;
    const FieldRender render(
        *handball.createFieldRenderer(handball.createDefaultFieldConfiguration()));
    render.writeIfRequested(QStringLiteral("handball"));
    struct Sample {
        const char* what;
        double x, y; // canvas metres
        QRgb color;
    };
    // Left-hand markings lie at 2 plus their distance from the goal line: the goal-area line at 2
    // + 6 = 8, the penalty mark at 2 + 7 = 9, the goal's back at 2 - 1 = 1. The substitution mark
    // is 4.5 m before the centre line, 22 - 4.5 = 17.5, just above the bottom sideline at 22. The
    // arc's slice at (5, 7) is 3 m and 3.5 m from the post at (2, 10.5), about 4.6 m away and so
    // within the 6 m radius.
    const Sample samples[] = {
        { "surround outside the court", 1.0, 1.0, handballBlue },
        { "surround beside the goal", 0.5, 12.0, handballBlue },
        { "court between the lines", 12.0, 5.0, handballBlue },
        { "court between free-throw line and centre", 16.0, 12.0, handballBlue },
        { "top sideline", 10.0, 2.0, 0xFFFFFFFF },
        { "bottom sideline", 30.0, 22.0, 0xFFFFFFFF },
        { "left goal line", 2.0, 5.0, 0xFFFFFFFF },
        { "right goal line", 42.0, 18.0, 0xFFFFFFFF },
        { "centre line", 22.0, 5.0, 0xFFFFFFFF },
        { "left goal area", 4.0, 12.0, goalAreaOrange },
        { "right goal area", 40.0, 12.0, goalAreaOrange },
        { "goal-area arc's slice", 5.0, 7.0, goalAreaOrange },
        { "left goal-area line", 8.0, 12.0, 0xFFFFFFFF },
        { "left penalty mark", 9.0, 12.0, 0xFFFFFFFF },
        { "left goal's back", 1.0, 12.0, 0xFFFFFFFF },
        { "right goal's post", 42.5, 10.5, 0xFFFFFFFF },
        { "left substitution mark", 17.5, 21.92, 0xFFFFFFFF },
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(colorNear(render.atCanvasMeters(s.x, s.y), s.color));
    }
    // The rounded corner of the render canvas is left empty.
    EXPECT_TRUE(test::isTransparent(render.atPixel(0, 0)));
}

TEST(HandballFieldRendererTest, HalfCourtStopsAtTheCentreLine)
{
    const HandballActivity handball;
    const FieldConfiguration field = test::withSettings(
        handball.createDefaultFieldConfiguration(), { { "halfFieldMode", true } });
    const FieldRender render(*handball.createFieldRenderer(field));
    EXPECT_EQ(render.image().size(), QSize(480, 480));
    // The centre line keeps its place at 2 + 20 = 22 and becomes the edge of the half court, with
    // 2 m of surround to its right.
    EXPECT_TRUE(colorNear(render.atCanvasMeters(22.0, 5.0), 0xFFFFFFFF)); // centre line
    EXPECT_TRUE(colorNear(render.atCanvasMeters(22.0, 12.0), 0xFFFFFFFF)); // its dot
    // On the full court this point would be on the top sideline, so blue shows that the line is
    // cut at the centre.
    EXPECT_TRUE(colorNear(render.atCanvasMeters(23.0, 2.0), handballBlue)); // no sideline beyond
    EXPECT_TRUE(colorNear(render.atCanvasMeters(10.0, 2.0), 0xFFFFFFFF));
    EXPECT_TRUE(colorNear(render.atCanvasMeters(17.5, 21.92), 0xFFFFFFFF)); // left substitution
    EXPECT_TRUE(colorNear(render.atCanvasMeters(4.0, 12.0), goalAreaOrange));
}

TEST(HandballFieldRendererTest, SettingsChangeTheDrawing)
{
    const FieldConfiguration field = HandballActivity().createDefaultFieldConfiguration();
    // A translucent goal-area colour lets the floor show through.
    const FieldRender translucent(HandballFieldRenderer(
        test::withSettings(field, { { "goalAreaColor", int64_t { 0x80FF0000 } } })));
    // Alpha 0x80 is 128 of 255, about half. Red rises from 0 to 128 and the floor's blue falls
    // from 204 to about 102, while the opaque floor keeps the result opaque.
    const QColor tinted = translucent.atCanvasMeters(4.0, 12.0);
    EXPECT_NEAR(tinted.red(), 128, 3);
    EXPECT_NEAR(tinted.blue(), 0xCC / 2, 3);
    EXPECT_EQ(tinted.alpha(), 255);

    // The first three points are the ones that show the goal area, the goal's back and the penalty
    // mark on the default court, so blue there means that each switch removed its marking.
    const FieldRender bare(HandballFieldRenderer(test::withSettings(field,
        { { "showGoalAreas", false }, { "showGoals", false }, { "showPenaltyLines", false } })));
    EXPECT_TRUE(colorNear(bare.atCanvasMeters(4.0, 12.0), handballBlue));
    EXPECT_TRUE(colorNear(bare.atCanvasMeters(1.0, 12.0), handballBlue));
    EXPECT_TRUE(colorNear(bare.atCanvasMeters(9.0, 12.0), handballBlue));
    EXPECT_TRUE(colorNear(bare.atCanvasMeters(22.0, 5.0), 0xFFFFFFFF)); // no switch

    // Missing settings take the defaults (the goal-area orange is then 0xFFFF9500).
    const FieldRender defaults(
        HandballFieldRenderer(field.copyWith({ .sportSpecificProperties = JsonMap() })));
    EXPECT_TRUE(colorNear(defaults.atCanvasMeters(4.0, 12.0), 0xFFFF9500));
    // White at 2 + 6 = 8 shows that the goal-area distance also falls back to 6 m, not just the
    // colour.
    EXPECT_TRUE(colorNear(defaults.atCanvasMeters(8.0, 12.0), 0xFFFFFFFF));
}

TEST(HandballFieldRendererTest, SettingOfTheWrongKindFailsTheDrawing)
{
    const FieldConfiguration field = HandballActivity().createDefaultFieldConfiguration();
    // One value of the wrong kind for each sort of setting: text for a length, a number for a
    // switch and text for a colour. The number 1 is not accepted as true.
    for (const auto& [key, value] : { std::pair { "goalWidth", Json("wide") },
             std::pair { "showGoals", Json(1) }, std::pair { "goalAreaColor", Json("orange") } }) {
        SCOPED_TRACE(key);
        // Built outside EXPECT_THROW on purpose: construction has to accept the bad setting, and
        // the error is expected from the drawing call.
        const HandballFieldRenderer renderer(test::withSettings(field, { { key, value } }));
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        EXPECT_THROW(renderer.drawFieldMarkings(painter, { 800, 400 }), ArgumentError);
    }
}

} // namespace
} // namespace velmora
