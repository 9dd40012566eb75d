/*
 * Presents volleyball to the application through the activity interface: texts, court data, the 2D
 * and 3D views, the ball, player properties and tools. VolleyballFieldConstants is the source of
 * the default configuration, which createPerspective3DScene also hands to the scene builder as its
 * fallback. The 2D path instead gives the caller's configuration alone to a new renderer. The
 * activity's methods here keep no state between calls, so each builds its result afresh.
 */
#include "activities/volleyball/volleyball_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/core/ball_objects.h"
#include "activities/kit/sport_lists.h"
#include "activities/volleyball/volleyball_field_constants.h"
#include "activities/volleyball/volleyball_field_renderer.h"
#include "activities/volleyball/volleyball_scene_3d.h"

#include "core/json.h"

#include <QPainter>

namespace velmora {

// The renderer and the 3D scene look settings up by these key strings, so renaming one here makes
// them miss it. Some numbers depend on others: totalLength 28 is the 18 m court plus 5 m of free
// zone at both ends, and totalWidth 19 is 9 plus the same two margins. Change free zone and totals
// together.
JsonMap VolleyballFieldConstants::sportSpecificDimensions() const
{
    // The attack colour is braced as int64_t because 0xFF80D4FF is too large for a signed 32-bit
    // integer.
    return JsonMap(Json {
        { "freeZoneMargin", 5.0 },
        { "totalLength", 28.0 },
        { "totalWidth", 19.0 },
        { "attackLineDistance", 3.0 },
        { "netWidth", 9.5 },
        { "netLineWidth", 0.1 },
        { "serviceZoneOffset", 0.2 },
        { "serviceZoneMarkerLength", 0.15 },
        { "serviceZoneWidth", 9.0 },
        { "lineWidth", 0.05 },
        { "attackZoneColor", int64_t { 0xFF80D4FF } },
        { "showCourtBoundary", true },
        { "showCenterLine", true },
        { "showNet", true },
        { "showAttackLines", true },
        { "showAttackZones", true },
        { "showServiceZone", true },
    });
}

QString VolleyballActivity::id() const
{
    return QStringLiteral("volleyball");
}

QString VolleyballActivity::displayName() const
{
    return activityText(u"activities.volleyball.name");
}

QString VolleyballActivity::description() const
{
    return activityText(u"activities.volleyball.description");
}

IconGlyph VolleyballActivity::icon() const
{
    return MaterialIcons::sportsVolleyball();
}

int64_t VolleyballActivity::primaryColor() const
{
    return 0xFFFFD700;
}

std::shared_ptr<const FieldConstantsBase> VolleyballActivity::fieldConstants() const
{
    return std::make_shared<VolleyballFieldConstants>();
}

std::unique_ptr<FieldRendererBase> VolleyballActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<VolleyballFieldRenderer>(configuration);
}

FieldConfiguration VolleyballActivity::createDefaultFieldConfiguration() const
{
    return VolleyballFieldConstants().toFieldConfiguration();
}

// The scene builder takes only the length and width from the default configuration; the attack
// zone colour has its own fallback there.
Perspective3DScene VolleyballActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    return buildVolleyballScene3D(configuration, createDefaultFieldConfiguration());
}

// A colour that is given is used as it stands, even zero; only an absent one becomes 0xFFFFD700,
// the value primaryColor() also returns.
StrategyObject VolleyballActivity::createBall(std::optional<int64_t> color) const
{
    return makeSportBall(id(), color.value_or(0xFFFFD700),
        activityText(u"activities.volleyball.ball"),
        BallSpec::round(QStringLiteral("volleyball"), 0.21, QStringLiteral("synthetic leather"),
            0.27, 0.65, 0.02));
}

std::vector<StrategyObjectType> VolleyballActivity::supportedObjectTypes() const
{
    return teamSportObjectTypes();
}

// Only players carry volleyball properties; other object types get an empty list. The last
// argument of each dropdown is its initial choice and has to match one of the listed options
// exactly.
std::vector<ObjectPropertyPtr> VolleyballActivity::getObjectProperties(
    StrategyObjectType type) const
{
    if (type != StrategyObjectType::player)
        return {};
    return {
        textDropdown(QStringLiteral("position"), u"activities.properties.position",
            { "S", "OH", "MB", "OP", "L", "DS" }, QStringLiteral("OH")),
        textDropdown(QStringLiteral("attackHand"), u"activities.properties.attackHand",
            { "Left", "Right", "Ambidextrous" }, QStringLiteral("Right")),
        textDropdown(QStringLiteral("zone"), u"activities.properties.courtZone",
            { "Front Row", "Back Row" }, QStringLiteral("Front Row")),
    };
}

std::vector<ActivityTool> VolleyballActivity::getAvailableTools() const
{
    return sportTools(ballTool(MaterialIcons::sportsVolleyball(), u"activities.tools.ball"));
}

double VolleyballActivity::defaultGlobalObjectScale() const
{
    return 0.5;
}

// Paints in layers around the ball's centre: a black disc, the coloured glyph, then the outline
// over the glyph's edge. The guard undoes the translation and hints for whatever is painted next.
void VolleyballActivity::renderBallOnField(
    QPainter& canvas, const StrategyObject& ball, QPointF center, double radius, double scale) const
{
    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    canvas.translate(center);
    // The 8 is added before scaling, so it shrinks with the ball: radius 12 at scale 0.5 gives r =
    // 10, a glyph size of 25 and an outline 0.75 wide.
    const double r = (radius + 8) * scale;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(Qt::black);
    canvas.drawEllipse(QPointF(0, 0), r, r);
    paintCentredGlyph(canvas, MaterialIcons::sportsVolleyball(), 2.5 * r,
        FieldRendererBase::toColor(ball.color()));
    canvas.setPen(QPen(Qt::black, 1.5 * scale));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(QPointF(0, 0), r, r);
}

} // namespace velmora
