/*
 * Supplies the fixed geometry of the baseball field and everything the application needs to offer
 * the sport: texts, default configuration, ball, player properties, tools, renderer and 3D scene.
 * Positions are metres on a square with y growing downwards, so "towards the outfield" means a
 * smaller y. The default configuration takes its property map from the activity's constants, and
 * the 3D scene receives that configuration next to the current one.
 */
#include "activities/baseball/baseball_activity.h"

#include "activities/baseball/baseball_field_renderer.h"
#include "activities/baseball/baseball_scene_3d.h"
#include "activities/core/activity_texts.h"
#include "activities/kit/court_sport_kit.h"

#include "data/models/id_utils.h"

#include "core/json.h"

#include <QPainter>

#include <cmath>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Distances from home plate to the corners of the fence, and their angles.
constexpr double foulLineFence = 99.06;
// Both angles are measured from the x axis in the usual upward sense, 45 and 135 degrees. The
// fence points therefore subtract the sine term, because y grows downwards here.
constexpr double rightFieldAngle = 0.7853981633974483;
constexpr double leftFieldAngle = 2.356194490192345;

} // namespace

JsonMap BaseballFieldConstants::sportSpecificDimensions() const
{
    // Feet converted at 0.3048 m; the decimal noise is part of the stored numbers.
    Json map = Json::object();
    // The position getters below carry their own numbers and do not read this map, so changing a
    // distance here moves no base, mound or fence point.
    map["basePathDistance"] = 27.432000000000002;
    map["pitchingDistance"] = 18.4404;
    map["infieldArcRadius"] = 28.956000000000003;
    map["moundDiameter"] = 5.486400000000001;
    map["moundHeight"] = 0.254;
    map["fenceDistanceLeft"] = 99.06;
    map["fenceDistanceCenter"] = 121.92;
    map["fenceDistanceRight"] = 99.06;
    map["lineWidth"] = 0.1;
    return JsonMap(std::move(map));
}

// Centred across the 140 m width and 20 m above the bottom edge. The box and fence getters are
// computed from this point, but the bases and the mound are literals and have to be changed along
// with it.
QPointF BaseballFieldConstants::getHomePlatePosition() const
{
    return { 70.0, 120.0 };
}

// The 27.432 m base path runs at 45 degrees, so each axis gets 27.432 / sqrt(2) = 19.397: x = 70 +
// 19.397 and y = 120 - 19.397. Third base mirrors this about x = 70.
QPointF BaseballFieldConstants::getFirstBasePosition() const
{
    return { 89.39735325405874, 100.60264674594126 };
}

// Straight above home plate by the diagonal of the base square: 120 - 27.432 * sqrt(2) = 81.205.
QPointF BaseballFieldConstants::getSecondBasePosition() const
{
    return { 70.0, 81.20529362207999 };
}

QPointF BaseballFieldConstants::getThirdBasePosition() const
{
    return { 50.60264674594126, 100.60264674594126 };
}

// The pitching distance measured straight up from home plate: 120 - 18.4404 = 101.5596.
QPointF BaseballFieldConstants::getPitcherMoundPosition() const
{
    return { 70.0, 101.5596 };
}

// Returns the centre of the box, not a corner. 0.5461 is half of the 1.0922 m side the renderer
// draws, so the upper edge lies 0.8 m below the tip of home plate, at y = 120.8.
QPointF BaseballFieldConstants::getCatcherBoxPosition() const
{
    const QPointF h = getHomePlatePosition();
    return { h.x(), h.y() + 0.5461 + 0.8 };
}

// Also a centre. With the 1.2192 m box width used for drawing, the inner edge is at 70.9755 -
// 0.6096 = 70.3659, which leaves 0.15 m to the side of the plate at 70.2159.
QPointF BaseballFieldConstants::getRightBatterBoxPosition() const
{
    const QPointF h = getHomePlatePosition();
    return { h.x() + 0.9755, h.y() - 0.6096 + 0.5 };
}

QPointF BaseballFieldConstants::getLeftBatterBoxPosition() const
{
    const QPointF h = getHomePlatePosition();
    return { h.x() - 0.9755, h.y() - 0.6096 + 0.5 };
}

// At 45 degrees 99.06 m gives 70.046 m on each axis, so the point is about (140.046, 49.954); the
// left one is about (-0.046, 49.954).
QPointF BaseballFieldConstants::getRightFieldFencePoint() const
{
    const QPointF h = getHomePlatePosition();
    return { h.x() + foulLineFence * std::cos(rightFieldAngle),
        h.y() - foulLineFence * std::sin(rightFieldAngle) };
}

QPointF BaseballFieldConstants::getLeftFieldFencePoint() const
{
    const QPointF h = getHomePlatePosition();
    return { h.x() + foulLineFence * std::cos(leftFieldAngle),
        h.y() - foulLineFence * std::sin(leftFieldAngle) };
}

BaseballActivity::BaseballActivity()
    : m_constants(std::make_shared<BaseballFieldConstants>())
{
}

QString BaseballActivity::id() const
{
    return QStringLiteral("baseball");
}

QString BaseballActivity::displayName() const
{
    return activityText(u"activities.baseball.name");
}

QString BaseballActivity::description() const
{
    return activityText(u"activities.baseball.description");
}

IconGlyph BaseballActivity::icon() const
{
    return MaterialIcons::sportsBaseball();
}

std::shared_ptr<const FieldConstantsBase> BaseballActivity::fieldConstants() const
{
    return m_constants;
}

// The renderer gets a constants object of its own and shares ownership of it, so it does not
// depend on how long this activity lives.
std::unique_ptr<FieldRendererBase> BaseballActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<BaseballFieldRenderer>(
        configuration, std::make_shared<BaseballFieldConstants>());
}

FieldConfiguration BaseballActivity::createDefaultFieldConfiguration() const
{
    return FieldConfiguration({ .fieldType = FieldType::baseball,
        .length = 140.0,
        .width = 140.0,
        .pixelsPerMeter = 20.0,
        .fieldColor = 0x00000000,
        .markingColor = FieldConstantsBase::white,
        .canvasBackgroundColor = FieldConstantsBase::black,
        .showGridLines = true,
        .gridSpacing = 5.0,
        .sportSpecificProperties = m_constants->sportSpecificDimensions() });
}

Perspective3DScene BaseballActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    return buildBaseballScene3D(configuration, createDefaultFieldConfiguration());
}

// The base object is created with a fresh id and white as the fallback colour; the property map is
// then attached through copyWith, and that copy is what the caller receives.
StrategyObject BaseballActivity::createBall(std::optional<int64_t> color) const
{
    const StrategyObject ball = StrategyObject::ball(color.value_or(0xFFFFFFFF),
        IdUtils::generateObjectId(u"baseball_ball"), activityText(u"activities.baseball.ball"));
    Json map = Json::object();
    map["ballType"] = "baseball";
    map["ballShape"] = "round";
    map["ballDimensions"] = Json { { "diameter", 0.073 } };
    map["ballTexture"] = "leather with stitching";
    map["isSelectable"] = true;
    map["isMovable"] = true;
    map["isEditable"] = true;
    map["mass"] = 0.145;
    map["bounceFactor"] = 0.55;
    map["rollingResistance"] = 0.03;
    map["airResistance"] = 0.015;
    map["hasStitching"] = true;
    map["stitchingColor"] = "red";
    map["sport"] = "baseball";
    return ball.copyWith({ .properties = JsonMap(std::move(map)) });
}

std::vector<StrategyObjectType> BaseballActivity::supportedObjectTypes() const
{
    using T = StrategyObjectType;
    return { T::player, T::ball, T::cone, T::crossMark, T::annotation, T::polygonAnnotation,
        T::lining, T::measure };
}

std::vector<ObjectPropertyPtr> BaseballActivity::getObjectProperties(StrategyObjectType type) const
{
    // Only players have editable properties here; each other type, the ball included, gets an
    // empty list.
    if (type != StrategyObjectType::player)
        return {};
    return { ObjectProperty::dropdown(u"position"_s,
                 activityText(u"activities.properties.position"),
                 { u"P"_s, u"C"_s, u"1B"_s, u"2B"_s, u"3B"_s, u"SS"_s, u"LF"_s, u"CF"_s, u"RF"_s },
                 u"P"_s),
        ObjectProperty::dropdown(u"battingHand"_s,
            activityText(u"activities.properties.battingHand"),
            { u"Right"_s, u"Left"_s, u"Switch"_s }, u"Right"_s),
        ObjectProperty::dropdown(u"throwingHand"_s,
            activityText(u"activities.properties.throwingHand"), { u"Right"_s, u"Left"_s },
            u"Right"_s) };
}

std::vector<ActivityTool> BaseballActivity::getAvailableTools() const
{
    return courtSportTools(CommonTools::player(),
        ballTool(MaterialIcons::sportsBaseball(), u"activities.baseball.ball"));
}

// The guard confines the translation, pen and brush to this call. Moving the origin to the ball's
// centre lets the disc be drawn around (0, 0). The 4 is added before scaling, so the margin
// shrinks with the ball: radius 10 at scale 0.6 gives r = 8.4 and a glyph size of 21.
void BaseballActivity::renderBallOnField(
    QPainter& canvas, const StrategyObject& ball, QPointF center, double radius, double scale) const
{
    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(center);
    const double r = (radius + 4) * scale;
    const double luminance = ActivityIconColor::relativeLuminance(ball.color());
    // The test turns at a luminance of about 0.337, since sqrt(0.15) - 0.05 = 0.337. White gives
    // 1.05 squared = 1.1025 and so gets the black disc; black gives 0.0025 and gets the white one.
    const bool light = (luminance + 0.05) * (luminance + 0.05) > 0.15;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(light ? Qt::black : Qt::white);
    canvas.drawEllipse(QPointF(0, 0), r, r);
    paintCentredGlyph(canvas, MaterialIcons::sportsBaseball().codePoint, 2.5 * r,
        FieldRendererBase::toColor(ball.color()));
}

} // namespace velmora
