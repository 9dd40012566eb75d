/*
 * Defines soccer for the app: its field settings, its texts, its ball, and the objects, tools and
 * player properties it offers. SoccerFieldConstants is the source of the default field, which also
 * serves as the reference size for the 3D scene. Object kinds, most tools and the ball's drawing
 * are left to helpers, so changes made in those helpers show up here too.
 */
#include "activities/soccer/soccer_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/core/ball_objects.h"
#include "activities/kit/sport_lists.h"
#include "activities/soccer/soccer_field_constants.h"
#include "activities/soccer/soccer_field_renderer.h"
#include "activities/soccer/soccer_scene_3d.h"

#include "core/json.h"

namespace velmora {

JsonMap SoccerFieldConstants::sportSpecificDimensions() const
{
    // The area widths are stored numbers, not computed from the goal: 7.32 + 2 x 16.5 = 40.32 is
    // held as 40.3, and 7.32 + 2 x 5.5 = 18.32 as 18.3. A new goalWidth therefore needs both
    // adjusted by hand.
    return JsonMap(Json {
        { "goalWidth", 7.32 },
        { "goalHeight", 2.44 },
        { "goalDepth", 2.0 },
        { "penaltyAreaDepth", 16.5 },
        { "penaltyAreaWidth", 40.3 },
        { "penaltyMarkDistance", 11.0 },
        { "goalAreaDepth", 5.5 },
        { "goalAreaWidth", 18.3 },
        { "centerCircleRadius", 9.15 },
        { "penaltyArcRadius", 9.15 },
        { "cornerArcRadius", 1.0 },
        { "lineWidth", 0.12 },
        { "showTouchlines", true },
        { "showGoalLines", true },
        { "showHalfwayLine", true },
        { "showCenterCircle", true },
        { "showCenterMark", true },
        { "showPenaltyAreas", true },
        { "showGoalAreas", true },
        { "showPenaltyMarks", true },
        { "showPenaltyArcs", true },
        { "showCornerArcs", true },
        { "showGoals", true },
    });
}

QString SoccerActivity::id() const
{
    return QStringLiteral("soccer");
}

QString SoccerActivity::displayName() const
{
    return activityText(u"activities.soccer.name");
}

QString SoccerActivity::description() const
{
    return activityText(u"activities.soccer.description");
}

IconGlyph SoccerActivity::icon() const
{
    return MaterialIcons::sportsSoccer();
}

int64_t SoccerActivity::primaryColor() const
{
    return 0xFF4CAF50;
}

// Makes a new object at each call, so callers must not compare the pointers to recognise the
// sport.
std::shared_ptr<const FieldConstantsBase> SoccerActivity::fieldConstants() const
{
    return std::make_shared<SoccerFieldConstants>();
}

// The caller owns the renderer, which is made for this one configuration.
std::unique_ptr<FieldRendererBase> SoccerActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<SoccerFieldRenderer>(configuration);
}

FieldConfiguration SoccerActivity::createDefaultFieldConfiguration() const
{
    return SoccerFieldConstants().toFieldConfiguration();
}

Perspective3DScene SoccerActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    return buildSoccerScene3D(configuration, createDefaultFieldConfiguration());
}

// Only an empty optional falls back to opaque white; a colour of 0 is passed on as given.
StrategyObject SoccerActivity::createBall(std::optional<int64_t> color) const
{
    return makeSportBall(id(), color.value_or(0xFFFFFFFF), activityText(u"activities.soccer.ball"),
        BallSpec::round(
            QStringLiteral("soccer"), 0.22, QStringLiteral("synthetic"), 0.43, 0.7, 0.02));
}

std::vector<StrategyObjectType> SoccerActivity::supportedObjectTypes() const
{
    return teamSportObjectTypes();
}

std::vector<ObjectPropertyPtr> SoccerActivity::getObjectProperties(StrategyObjectType type) const
{
    if (type != StrategyObjectType::player)
        return {};
    // The last argument of each dropdown is its default and is one of the entries listed before
    // it. Renaming "CM" or "Right" in a list means changing the default as well.
    return {
        textDropdown(QStringLiteral("position"), u"activities.properties.position",
            { "GK", "LB", "LCB", "CB", "RCB", "RB", "LWB", "RWB", "CDM", "LM", "CM", "RCM", "LCM",
                "RM", "CAM", "LW", "LF", "ST", "CF", "RF", "RW" },
            QStringLiteral("CM")),
        textDropdown(QStringLiteral("preferredFoot"), u"activities.properties.preferredFoot",
            { "Left", "Right", "Both" }, QStringLiteral("Right")),
    };
}

std::vector<ActivityTool> SoccerActivity::getAvailableTools() const
{
    return sportTools(ballTool(MaterialIcons::sportsSoccer(), u"activities.soccer.ball"));
}

double SoccerActivity::defaultGlobalObjectScale() const
{
    return 1.0;
}

// The centre is not handed on, so the ball's place has to come from the painter's own transform.
void SoccerActivity::renderBallOnField(QPainter& canvas, const StrategyObject& ball,
    QPointF /*center*/, double radius, double scale) const
{
    drawGlyphBall(canvas, ball, radius, scale);
}

std::vector<double> SoccerActivity::measurePresetsMeters() const
{
    // Equal to centerCircleRadius and penaltyArcRadius, but a separate number that does not follow
    // those settings.
    return { 9.15 };
}

} // namespace velmora
