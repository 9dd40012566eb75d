/*
 * Presents tchoukball to the program: its texts and colours, its default court, the 2D renderer
 * and 3D scene for a given configuration, its ball and its player properties. The methods are
 * const and read no member, so they can be called in any order. Court values start in
 * TchoukballFieldConstants, which is built afresh wherever it is needed. The default configuration
 * made from it also goes to the 3D builder as the fallback for the size.
 */
#include "activities/tchoukball/tchoukball_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/core/ball_objects.h"
#include "activities/kit/sport_lists.h"
#include "activities/tchoukball/tchoukball_field_constants.h"
#include "activities/tchoukball/tchoukball_field_renderer.h"
#include "activities/tchoukball/tchoukball_scene_3d.h"

#include "data/models/id_utils.h"

#include "core/json.h"

namespace velmora {

// The renderer looks up the four show flags and forbiddenZoneColor under exactly these names, with
// fallbacks equal to the values here, so a renamed key or changed default has to be altered there
// too. Its lengths come from its own pixel constants, not from this map. The zone colour is ARGB:
// alpha 0x33 is 51 of 255, a red at 20 percent.
JsonMap TchoukballFieldConstants::sportSpecificDimensions() const
{
    return JsonMap(Json {
        { "forbiddenZoneRadius", 3.0 },
        { "rebounderSize", 1.0 },
        { "centerLinePosition", 13.5 },
        { "lineWidth", 0.05 },
        { "showCourtBoundary", true },
        { "showCenterLine", true },
        { "showForbiddenZones", true },
        { "showRebounders", true },
        { "forbiddenZoneColor", int64_t { 0x33FF0000 } },
    });
}

QString TchoukballActivity::id() const
{
    return QStringLiteral("tchoukball");
}

QString TchoukballActivity::displayName() const
{
    return activityText(u"activities.tchoukball.name");
}

QString TchoukballActivity::description() const
{
    return activityText(u"activities.tchoukball.description");
}

IconGlyph TchoukballActivity::icon() const
{
    return MaterialIcons::sportsHandball();
}

int64_t TchoukballActivity::primaryColor() const
{
    // The literal is too big for a signed 32-bit int, so it is unsigned and widens to a positive
    // int64_t. Held in an int, it would turn negative.
    return 0xFFFF6B35;
}

std::shared_ptr<const FieldConstantsBase> TchoukballActivity::fieldConstants() const
{
    return std::make_shared<TchoukballFieldConstants>();
}

std::unique_ptr<FieldRendererBase> TchoukballActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<TchoukballFieldRenderer>(configuration, TchoukballFieldConstants());
}

FieldConfiguration TchoukballActivity::createDefaultFieldConfiguration() const
{
    return TchoukballFieldConstants().toFieldConfiguration();
}

Perspective3DScene TchoukballActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    return buildTchoukballScene3D(configuration, createDefaultFieldConfiguration());
}

// Only an absent colour falls back to the blue default; a given value of 0 is passed on as it is.
StrategyObject TchoukballActivity::createBall(std::optional<int64_t> color) const
{
    // The tchoukball keeps the map the plain ball factory gives it.
    return StrategyObject::ball(color.value_or(0xFF4169E1),
        IdUtils::generateObjectId(u"tchoukball_ball"), activityText(u"activities.tchoukball.ball"));
}

std::vector<StrategyObjectType> TchoukballActivity::supportedObjectTypes() const
{
    return courtSportObjectTypes();
}

std::vector<ObjectPropertyPtr> TchoukballActivity::getObjectProperties(
    StrategyObjectType type) const
{
    // The properties below describe a person, so other object types get an empty list.
    if (type != StrategyObjectType::player)
        return {};
    // Each entry pairs a property key with the text key of its label. The options are plain
    // English literals, and each default repeats one of its own options letter for letter, so
    // rename both together.
    return {
        textDropdown(QStringLiteral("position"), u"activities.properties.position",
            { "Shooter", "Pivot", "Defender", "Wing", "Center" }, QStringLiteral("Center")),
        textDropdown(QStringLiteral("playingRole"), u"activities.properties.playingRole",
            { "Attacker", "Defender", "All-rounder" }, QStringLiteral("All-rounder")),
        textDropdown(QStringLiteral("zone"), u"activities.properties.preferredZone",
            { "Front Court", "Back Court", "Left Wing", "Right Wing" },
            QStringLiteral("Front Court")),
    };
}

std::vector<ActivityTool> TchoukballActivity::getAvailableTools() const
{
    return sportTools(ballTool(MaterialIcons::sportsSoccer(), u"activities.tools.ball"));
}

double TchoukballActivity::defaultGlobalObjectScale() const
{
    return 0.6;
}

void TchoukballActivity::renderBallOnField(QPainter& canvas, const StrategyObject& ball,
    QPointF /*center*/, double radius, double scale) const
{
    drawGlyphBall(canvas, ball, radius, scale);
}

} // namespace velmora
