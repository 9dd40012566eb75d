/*
 * Supplies what makes handball an activity: court constants, texts, renderer, first-person scene,
 * ball, player properties and tools. Court measures start in HandballFieldConstants, become the
 * default FieldConfiguration, and reach the renderer as properties looked up by key. The factory
 * methods keep no state and return new objects. Menu, object types and ball drawing are left to
 * helpers shared with other sports.
 */
#include "activities/handball/handball_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/core/ball_objects.h"
#include "activities/handball/handball_field_renderer.h"
#include "activities/handball/handball_scene_3d.h"
#include "activities/kit/court_sport_kit.h"

#include "core/json.h"

namespace velmora {

using namespace Qt::StringLiterals;

JsonMap HandballFieldConstants::sportSpecificDimensions() const
{
    // HandballFieldRenderer looks up several of these keys by name, each with a fallback of its
    // own. After a renaming on one side only, the renderer would go on drawing with its fallback
    // and ignore the value set here.
    Json map = Json::object();
    map["goalWidth"] = 3.0;
    map["goalHeight"] = 2.0;
    map["goalDepth"] = 1.0;
    map["goalAreaDistance"] = 6.0;
    map["goalAreaRadius"] = 6.0;
    map["goalLineLength"] = 3.0;
    map["freeThrowDistance"] = 9.0;
    map["freeThrowDashLength"] = 0.15;
    map["freeThrowGapLength"] = 0.1;
    map["penaltyDistance"] = 7.0;
    map["penaltyLineLength"] = 1.0;
    map["goalkeeperLineDistance"] = 4.0;
    map["goalkeeperLineLength"] = 0.15;
    map["substitutionAreaDistance"] = 4.5;
    map["lineWidth"] = 0.05;
    map["goalLineWidth"] = 0.08;
    // The cast turns the unsigned 32-bit literal into a signed 64-bit number without changing its
    // value.
    map["goalAreaColor"] = int64_t { 0xFFFFA500 }; // stored as an ARGB integer
    for (const char* key : { "showCourtBoundary", "showCenterLine", "showGoalAreas",
             "showFreeThrowLines", "showPenaltyLines", "showGoalkeeperLines",
             "showSubstitutionAreas", "showGoals", "supportsHalfField" })
        map[key] = true;
    // Kept out of the loop above because it is the one switch that starts off.
    map["halfFieldMode"] = false;
    return JsonMap(std::move(map));
}

QString HandballActivity::id() const
{
    return QStringLiteral("handball");
}

QString HandballActivity::displayName() const
{
    return activityText(u"activities.handball.name");
}

QString HandballActivity::description() const
{
    return activityText(u"activities.handball.description");
}

IconGlyph HandballActivity::icon() const
{
    return MaterialIcons::sportsHandball();
}

std::shared_ptr<const FieldConstantsBase> HandballActivity::fieldConstants() const
{
    return std::make_shared<HandballFieldConstants>();
}

std::unique_ptr<FieldRendererBase> HandballActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<HandballFieldRenderer>(configuration);
}

FieldConfiguration HandballActivity::createDefaultFieldConfiguration() const
{
    return HandballFieldConstants().toFieldConfiguration();
}

Perspective3DScene HandballActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    // The default configuration goes along as the reference for a court whose size has been
    // changed.
    return buildHandballScene3D(configuration, createDefaultFieldConfiguration());
}

StrategyObject HandballActivity::createBall(std::optional<int64_t> color) const
{
    // Without a colour the ball gets the same blue that primaryColor() returns. It is a separate
    // literal, so changing one leaves the other as it was.
    return makeSportBall(id(), color.value_or(0xFF2196F3),
        activityText(u"activities.handball.ball"),
        BallSpec::round(u"handball"_s, 0.19, u"synthetic"_s, 0.45, 0.6, 0.03));
}

std::vector<StrategyObjectType> HandballActivity::supportedObjectTypes() const
{
    return teamCourtObjectTypes();
}

std::vector<ObjectPropertyPtr> HandballActivity::getObjectProperties(StrategyObjectType type) const
{
    if (type != StrategyObjectType::player)
        return {};
    // The position codes and hand names are given as fixed strings; only the two property labels
    // go through activityText. Both defaults are among their own options.
    return { ObjectProperty::dropdown(u"position"_s,
                 activityText(u"activities.properties.position"),
                 { u"GK"_s, u"LW"_s, u"LB"_s, u"CB"_s, u"P"_s, u"RB"_s, u"RW"_s }, u"CB"_s),
        ObjectProperty::dropdown(u"throwingHand"_s,
            activityText(u"activities.properties.throwingHand"),
            { u"Left"_s, u"Right"_s, u"Both"_s }, u"Right"_s) };
}

std::vector<ActivityTool> HandballActivity::getAvailableTools() const
{
    // The third argument is left out, so the menu has no extra marker tool.
    return courtSportTools(
        CommonTools::player(), ballTool(MaterialIcons::sportsSoccer(), u"activities.tools.ball"));
}

void HandballActivity::renderBallOnField(
    QPainter& canvas, const StrategyObject& ball, QPointF, double radius, double scale) const
{
    // The centre is not passed on; drawGlyphBall gets only the ball, the radius and the scale.
    drawGlyphBall(canvas, ball, radius, scale);
}

} // namespace velmora
