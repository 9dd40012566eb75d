/*
 * Sets up an activity on a plain 400 x 400 m field with a metric grid and no particular sport. The
 * default configuration comes from OtherFieldConstants; its grid entries are read back by the 2D
 * renderer, and the major spacing by the 3D scene as well. The ball is a shared round-ball
 * property map with one entry changed, and it is painted here from plain ellipses.
 */
#include "activities/other/other_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/core/ball_objects.h"
#include "activities/kit/court_sport_kit.h"
#include "activities/other/other_field_renderer.h"
#include "activities/other/other_scene_3d.h"

#include "data/models/id_utils.h"

#include "core/json.h"

#include <QPainter>

namespace velmora {

using namespace Qt::StringLiterals;

// The keys must match the names that OtherFieldRenderer::drawFieldMarkings looks up, and that
// method names the same values as its defaults, so change both together. Spacings are in metres:
// on the default field 10 gives 39 inner lines each way and 50 gives 7.
JsonMap OtherFieldConstants::sportSpecificDimensions() const
{
    Json map = Json::object();
    map["minorGridSpacing"] = 10.0;
    map["majorGridSpacing"] = 50.0;
    for (const char* key :
        { "showBorder", "showMinorGrid", "showMajorGrid", "showDistanceLabels", "showCentreMark" })
        map[key] = true;
    return JsonMap(std::move(map));
}

QString OtherActivity::id() const
{
    return QStringLiteral("other");
}

QString OtherActivity::displayName() const
{
    return activityText(u"activities.other.name");
}

QString OtherActivity::description() const
{
    return activityText(u"activities.other.description");
}

IconGlyph OtherActivity::icon() const
{
    return { u"grid_4x4"_s, 0xf016 };
}

std::shared_ptr<const FieldConstantsBase> OtherActivity::fieldConstants() const
{
    return std::make_shared<OtherFieldConstants>();
}

std::unique_ptr<FieldRendererBase> OtherActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<OtherFieldRenderer>(
        configuration, std::make_shared<OtherFieldConstants>());
}

FieldConfiguration OtherActivity::createDefaultFieldConfiguration() const
{
    return OtherFieldConstants().toFieldConfiguration();
}

Perspective3DScene OtherActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    return buildGenericScene3D(configuration, createDefaultFieldConfiguration());
}

StrategyObject OtherActivity::createBall(std::optional<int64_t> color) const
{
    const StrategyObject object = StrategyObject::ball(color.value_or(0xFF616161),
        IdUtils::generateObjectId(u"other_object"), activityText(u"activities.other.ball"));
    Json map
        = ballPropertyMap(BallSpec::round(u"object"_s, 0.3, u"generic"_s, 1.0, 0.0, 1.0)).json();
    // Overwritten afterwards because the arguments given to BallSpec::round here carry no air
    // resistance.
    map["airResistance"] = 1.0;
    return object.copyWith({ .properties = JsonMap(std::move(map)) });
}

std::vector<StrategyObjectType> OtherActivity::supportedObjectTypes() const
{
    using T = StrategyObjectType;
    return { T::player, T::ball, T::cone, T::triangleCone, T::crossMark, T::tacklingBag, T::marker,
        T::areaHighlight, T::polygonAnnotation, T::lining, T::measure };
}

std::vector<ObjectPropertyPtr> OtherActivity::getObjectProperties(StrategyObjectType type) const
{
    // Only players have an extra property. Its label follows the language, while the choices are
    // fixed strings, so a chosen role reads the same in every language.
    if (type != StrategyObjectType::player)
        return {};
    return { ObjectProperty::dropdown(u"role"_s, activityText(u"activities.properties.role"),
        { u"Person"_s, u"Leader"_s, u"Vehicle"_s, u"Observer"_s, u"Target"_s }, u"Person"_s) };
}

std::vector<ActivityTool> OtherActivity::getAvailableTools() const
{
    return courtSportTools(CommonTools::player(),
        ballTool(MaterialIcons::circle(), u"activities.other.ball"),
        tacklingBagTool(u"activities.other.obstacle"));
}

void OtherActivity::renderBallOnField(
    QPainter& canvas, const StrategyObject& ball, QPointF center, double radius, double scale) const
{
    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(center);
    const double r = radius;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(FieldRendererBase::toColor(ball.color()));
    canvas.drawEllipse(QPointF(0, 0), r, r);
    canvas.setBrush(QColor(255, 255, 255, qRound(0.45 * 255)));
    // The highlight stays inside the disc: with a radius of 10 it is centred at (-3, -3) with a
    // radius of 2.8, so it reaches about 7 from the centre.
    canvas.drawEllipse(QPointF(-0.3 * r, -0.3 * r), 0.28 * r, 0.28 * r);
    // The rim comes last so that neither fill covers it. Its pen is centred on the outline, so
    // half of its width lies outside `radius`.
    canvas.setPen(QPen(QColor(0, 0, 0, qRound(0.7 * 255)), scale));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(QPointF(0, 0), r, r);
}

std::vector<double> OtherActivity::measurePresetsMeters() const
{
    return { 10.0, 25.0, 50.0, 100.0 };
}

} // namespace velmora
