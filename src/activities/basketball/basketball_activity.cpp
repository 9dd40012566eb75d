/*
 * Supplies what sets basketball apart from the other sports: court measurements and colours, texts
 * and icon, the ball, the player properties, and the factories for the flat and the 3D court. The
 * constants class produces the default FieldConfiguration, and a configuration is in turn what
 * both court factories take as input. The activity keeps no state here; constants, renderer, scene
 * and ball are built afresh on each call.
 */
#include "activities/basketball/basketball_activity.h"

#include "activities/basketball/basketball_field_renderer.h"
#include "activities/basketball/basketball_scene_3d.h"
#include "activities/core/activity_texts.h"
#include "activities/core/ball_objects.h"
#include "activities/kit/court_sport_kit.h"

#include "core/json.h"

#include <QPainter>

namespace velmora {

using namespace Qt::StringLiterals;

// BasketballFieldRenderer looks measurements up by these key names, so a key renamed on one side
// only makes it use its own fallback. backboardFromBaseline + freeThrowLineDistance = 1.2 + 4.4 =
// 5.6 equals keyDepth, which puts the free-throw line on the inner edge of the key; change those
// values together.
JsonMap BasketballFieldConstants::sportSpecificDimensions() const
{
    Json map = Json::object();
    map["courtMargin"] = 2.0;
    map["totalLength"] = totalLength;
    map["totalWidth"] = totalWidth;
    map["threePointArcRadius"] = 6.75;
    map["threePointCornerDistance"] = 6.6;
    map["threePointCornerOffsetFromSideline"] = 0.9;
    map["freeThrowLineDistance"] = 4.4;
    map["freeThrowLineLength"] = 3.6;
    map["freeThrowCircleRadius"] = 1.8;
    map["keyWidth"] = 4.8;
    map["keyDepth"] = 5.6;
    map["noChargeZoneRadius"] = 1.25;
    map["centerCircleRadius"] = 1.8;
    map["centerCircleDotRadius"] = 0.15;
    map["backboardFromBaseline"] = 1.2;
    map["basketRimFromBaseline"] = 1.6;
    map["basketHeight"] = 3.05;
    map["rimDiameter"] = 0.45;
    map["backboardWidth"] = 1.8;
    map["backboardHeight"] = 1.05;
    map["lineWidth"] = 0.05;
    map["keyPaintColor"] = int64_t { 0xFFE8E8E8 }; // stored as an ARGB integer
    for (const char* key : { "showCourtBoundary", "showCenterLine", "showCenterCircle",
             "showThreePointLines", "showKeyAreas", "showFreeThrowLines", "showFreeThrowCircles",
             "showNoChargeZones", "showBaskets", "supportsHalfField" })
        map[key] = true;
    map["halfFieldMode"] = false;
    return JsonMap(std::move(map));
}

FieldConfiguration BasketballFieldConstants::toFieldConfiguration() const
{
    return FieldConstantsBase::toFieldConfiguration().copyWith(
        { .markingColor = defaultMarkingColor(), .canvasBackgroundColor = 0xFFCC6633 });
}

QString BasketballActivity::id() const
{
    return QStringLiteral("basketball");
}

QString BasketballActivity::displayName() const
{
    return activityText(u"activities.basketball.name");
}

QString BasketballActivity::description() const
{
    return activityText(u"activities.basketball.description");
}

IconGlyph BasketballActivity::icon() const
{
    return MaterialIcons::sportsBasketball();
}

std::shared_ptr<const FieldConstantsBase> BasketballActivity::fieldConstants() const
{
    return std::make_shared<BasketballFieldConstants>();
}

std::unique_ptr<FieldRendererBase> BasketballActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<BasketballFieldRenderer>(configuration);
}

FieldConfiguration BasketballActivity::createDefaultFieldConfiguration() const
{
    return BasketballFieldConstants().toFieldConfiguration();
}

Perspective3DScene BasketballActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    // The defaults go along as a second argument because the scene takes its reference length and
    // width from them, even when the configuration describes a court of another size.
    return buildBasketballScene3D(configuration, createDefaultFieldConfiguration());
}

StrategyObject BasketballActivity::createBall(std::optional<int64_t> color) const
{
    // Without a requested colour the ball gets 0xFFFF7F00, the same orange that primaryColor()
    // returns.
    return makeSportBall(id(), color.value_or(0xFFFF7F00),
        activityText(u"activities.basketball.ball"),
        BallSpec::round(u"basketball"_s, 0.24, u"leather/synthetic"_s, 0.62, 0.75, 0.02));
}

std::vector<StrategyObjectType> BasketballActivity::supportedObjectTypes() const
{
    return teamCourtObjectTypes();
}

std::vector<ObjectPropertyPtr> BasketballActivity::getObjectProperties(
    StrategyObjectType type) const
{
    // Types other than player get an empty list, so the ball has no editable properties from here.
    if (type != StrategyObjectType::player)
        return {};
    return { ObjectProperty::dropdown(u"position"_s,
                 activityText(u"activities.properties.position"),
                 { u"PG"_s, u"SG"_s, u"SF"_s, u"PF"_s, u"C"_s }, u"PG"_s),
        ObjectProperty::dropdown(u"shootingHand"_s,
            activityText(u"activities.properties.shootingHand"),
            { u"Left"_s, u"Right"_s, u"Ambidextrous"_s }, u"Right"_s) };
}

std::vector<ActivityTool> BasketballActivity::getAvailableTools() const
{
    return courtSportTools(CommonTools::player(),
        ballTool(MaterialIcons::sportsBasketball(), u"activities.tools.ball"));
}

// The centre argument is ignored and everything is drawn round (0, 0), so the painter's origin
// must already lie on the ball. With radius 10 and scale 0.5, r is 8, the glyph size is 20 and the
// rim pen is 0.75 wide.
void BasketballActivity::renderBallOnField(
    QPainter& canvas, const StrategyObject& ball, QPointF, double radius, double scale) const
{
    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    const double r = (radius + 6) * scale;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(Qt::black);
    canvas.drawEllipse(QPointF(0, 0), r, r);
    paintCentredGlyph(canvas, MaterialIcons::sportsBasketball().codePoint, 2.5 * r,
        FieldRendererBase::toColor(ball.color()));
    QPen rim(Qt::black, 1.5 * scale);
    canvas.setPen(rim);
    // The black fill has to be off by now, or this last ellipse would cover the glyph just
    // painted.
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(QPointF(0, 0), r, r);
}

} // namespace velmora
