/*
 * Defines the car-football activity: its field data, tools, object types and properties, and the
 * painting of its logo, ball and cars. The field constants produce the default configuration,
 * which is also handed to the 3D scene builder beside the actual configuration. Cars are drawn
 * here from rounded rectangles and ellipses sized in multiples of the radius, while the ball is
 * left to a shared glyph painter. The logo is a separate icon view that scales with its own size.
 */
#include "activities/rocket_league/rocket_league_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/core/ball_objects.h"
#include "activities/kit/court_sport_kit.h"
#include "activities/rocket_league/rocket_league_field_renderer.h"
#include "activities/rocket_league/rocket_league_scene_3d.h"

#include "core/json.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// One pad position in metres. The lists below are mirrored about (0, 0) on both axes, and their
// values stay within 51.2 along x and 40.96 along y, half the length and width of the field.
Json pad(double x, double y)
{
    return Json { { "x", x }, { "y", y } };
}

// Shared by every dimensions map: the pads never change.
const Json& largeBoostPads()
{
    // A local static is built on the first call and reused afterwards, and its initialisation is
    // thread-safe.
    static const Json pads = Json::array({ pad(0.0, -37.84), pad(0.0, 37.84), pad(-40.96, -30.72),
        pad(-40.96, 30.72), pad(40.96, -30.72), pad(40.96, 30.72) });
    return pads;
}

const Json& smallBoostPads()
{
    static const Json pads = Json::array({ pad(-42.4, 0.0), pad(-41.84, -17.92), pad(-41.84, 17.92),
        pad(-33.08, -9.4), pad(-33.08, 9.4), pad(-28.16, 0.0), pad(-24.84, -35.84),
        pad(-24.84, 35.84), pad(-23.0, -17.88), pad(-23.0, 17.88), pad(-10.36, -20.48),
        pad(-10.36, 20.48), pad(0.0, -10.24), pad(0.0, 10.24), pad(-10.24, 0.0), pad(10.24, 0.0),
        pad(10.36, -20.48), pad(10.36, 20.48), pad(23.0, -17.88), pad(23.0, 17.88),
        pad(24.84, -35.84), pad(24.84, 35.84), pad(28.16, 0.0), pad(33.08, -9.4), pad(33.08, 9.4),
        pad(41.84, -17.92), pad(41.84, 17.92), pad(42.4, 0.0) });
    return pads;
}

// Takes two opposite corners, since the shapes here are given by their edges. The radius is an
// absolute length, not a percentage of the sides.
QPainterPath roundedRect(QPointF topLeft, QPointF bottomRight, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(topLeft, bottomRight), radius, radius);
    return path;
}

// The sport's logo: a single-colour car with its boost flame, drawn in the requested colour.
class CarLogoIcon : public IconView {
public:
    CarLogoIcon(double size, int64_t color)
        : m_size(size)
        , m_color(color)
    {
    }
    QSizeF size() const override { return { m_size, m_size }; }

    void paint(QPainter& painter, const IconContext&) const override
    {
        const double s = m_size;
        PainterStateGuard guard(painter);
        painter.setRenderHint(QPainter::Antialiasing);
        // Intersecting keeps any clip the caller has already set, where replacing it could let the
        // logo paint outside that area.
        painter.setClipRect(QRectF(0, 0, s, s), Qt::IntersectClip);
        const QColor color = FieldRendererBase::toColor(m_color);
        // All coordinates are fractions of the size. At 100 the body spans (30, 38) to (92, 66),
        // and the cabin reaches down to 42, so the two overlap by 4.
        QPainterPath body = roundedRect({ 0.30 * s, 0.38 * s }, { 0.92 * s, 0.66 * s }, 0.08 * s);
        body.addRoundedRect(
            QRectF(QPointF(0.45 * s, 0.26 * s), QPointF(0.78 * s, 0.42 * s)), 0.06 * s, 0.06 * s);
        body.addEllipse(QPointF(0.44 * s, 0.68 * s), 0.08 * s, 0.08 * s);
        body.addEllipse(QPointF(0.80 * s, 0.68 * s), 0.08 * s, 0.08 * s);
        QPainterPath flame(QPointF(0.28 * s, 0.44 * s));
        flame.lineTo(0.06 * s, 0.52 * s);
        flame.lineTo(0.28 * s, 0.60 * s);
        flame.closeSubpath();
        // The cabin and wheels overlap the body. Under the default odd-even rule those overlaps
        // would become holes, so the rule has to change before the paths are united.
        body.setFillRule(Qt::WindingFill);
        // One fill of the united outline gives a translucent colour the same strength everywhere;
        // separate fills would darken the overlaps.
        painter.fillPath(body.united(flame), color);
    }

    // Colour and size are all that paint() depends on, so an equal pair needs no repaint. A
    // previous view of another type fails the cast and forces one.
    bool shouldRepaint(const IconView& previous) const override
    {
        const auto* old = dynamic_cast<const CarLogoIcon*>(&previous);
        return old == nullptr || old->m_color != m_color || old->m_size != m_size;
    }

private:
    double m_size;
    int64_t m_color;
};

} // namespace

// Lengths are in metres. The loop turns on each listed switch, while "halfFieldMode" is set apart
// because it starts off even though half fields are supported.
JsonMap RocketLeagueFieldConstants::sportSpecificDimensions() const
{
    Json map = Json::object();
    map["cornerCutLength"] = 11.52;
    map["goalWidth"] = 17.86;
    map["goalDepth"] = 8.8;
    map["centerCircleRadius"] = 10.0;
    map["centerCircleDotRadius"] = 0.3;
    map["endMargin"] = 11.0;
    map["sideMargin"] = 2.0;
    map["lineWidth"] = 0.15;
    map["blueTeamColor"] = int64_t { 0xFF1565C0 }; // stored as ARGB integers
    map["orangeTeamColor"] = int64_t { 0xFFE65100 };
    map["largeBoostPads"] = largeBoostPads();
    map["smallBoostPads"] = smallBoostPads();
    for (const char* key : { "showBoundary", "showCenterLine", "showCenterCircle", "showGoals",
             "showLargeBoostPads", "showSmallBoostPads", "supportsHalfField" })
        map[key] = true;
    map["halfFieldMode"] = false;
    return JsonMap(std::move(map));
}

FieldConfiguration RocketLeagueFieldConstants::toFieldConfiguration() const
{
    // Starts from the base configuration and overrides just the marking and canvas colours, so the
    // remaining values stay as the base class set them.
    return FieldConstantsBase::toFieldConfiguration().copyWith(
        { .markingColor = defaultMarkingColor(), .canvasBackgroundColor = 0xFF1A1A1A });
}

QString RocketLeagueActivity::id() const
{
    return QStringLiteral("rocketLeague");
}

QString RocketLeagueActivity::displayName() const
{
    return activityText(u"activities.rocketLeague.name");
}

QString RocketLeagueActivity::description() const
{
    return activityText(u"activities.rocketLeague.description");
}

IconGlyph RocketLeagueActivity::icon() const
{
    return { u"rocket_launch"_s, 0xeb9b };
}

IconViewPtr RocketLeagueActivity::buildIconWidget(int64_t color, double size) const
{
    // The constructor takes the size first, the reverse of this method's parameters. Both are
    // numbers that convert to each other, so a swap would still compile.
    return std::make_shared<CarLogoIcon>(size, color);
}

std::shared_ptr<const FieldConstantsBase> RocketLeagueActivity::fieldConstants() const
{
    return std::make_shared<RocketLeagueFieldConstants>();
}

std::unique_ptr<FieldRendererBase> RocketLeagueActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<RocketLeagueFieldRenderer>(configuration);
}

FieldConfiguration RocketLeagueActivity::createDefaultFieldConfiguration() const
{
    return RocketLeagueFieldConstants().toFieldConfiguration();
}

Perspective3DScene RocketLeagueActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    return buildRocketLeagueScene3D(configuration, createDefaultFieldConfiguration());
}

StrategyObject RocketLeagueActivity::createBall(std::optional<int64_t> color) const
{
    const StrategyObject ball = makeSportBall(id(), color.value_or(0xFFFFFFFF),
        activityText(u"activities.rocketLeague.ball"),
        BallSpec::round(u"rocketLeague"_s, 1.83, u"synthetic"_s, 30.0, 0.6, 0.01));
    // The finished ball's properties are copied, two entries are changed, and a new object is made
    // from the result; the other physical values stay as given above.
    Json map = ball.properties().json();
    map["mass"] = 30; // a whole number, as stored plays have it
    map["airResistance"] = 0.03;
    return ball.copyWith({ .properties = JsonMap(std::move(map)) });
}

std::vector<StrategyObjectType> RocketLeagueActivity::supportedObjectTypes() const
{
    return teamCourtObjectTypes();
}

std::vector<ObjectPropertyPtr> RocketLeagueActivity::getObjectProperties(
    StrategyObjectType type) const
{
    // Other types get an empty list. A player has two independent choices, position and role, and
    // neither limits the other.
    if (type != StrategyObjectType::player)
        return {};
    return { ObjectProperty::dropdown(u"position"_s,
                 activityText(u"activities.properties.position"),
                 { u"Striker"_s, u"Second Man"_s, u"Last Man"_s }, u"Striker"_s),
        ObjectProperty::dropdown(u"role"_s, activityText(u"activities.properties.role"),
            { u"Attacker"_s, u"Midfielder"_s, u"Defender"_s, u"Goalkeeper"_s }, u"Attacker"_s) };
}

std::vector<ActivityTool> RocketLeagueActivity::getAvailableTools() const
{
    // Only the icon and label are those of a car. The tool's identifier remains "player", in line
    // with the object type that the car stands for.
    return courtSportTools(ActivityTool::standard(u"player"_s, MaterialIcons::directionsCar(),
                               activityText(u"activities.tools.car")),
        ballTool(MaterialIcons::sportsSoccer(), u"activities.tools.ball"));
}

void RocketLeagueActivity::renderBallOnField(
    QPainter& canvas, const StrategyObject& ball, QPointF, double radius, double scale) const
{
    // The centre is not passed on, so the ball is placed by the canvas's current origin.
    drawGlyphBall(canvas, ball, radius, scale);
}

void RocketLeagueActivity::renderPlayerOnField(
    QPainter& canvas, const StrategyObject& player, double radius, double scale) const
{
    // The car is built around the origin, so the canvas must already be moved to its position.
    // With a radius of 10 the body is 28 long and 16 wide.
    const double s = radius;
    const double k = scale;
    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);

    const QPainterPath body = roundedRect({ -1.4 * s, -0.8 * s }, { 1.4 * s, 0.8 * s }, 0.35 * s);
    canvas.fillPath(body, FieldRendererBase::toColor(player.color()));
    canvas.strokePath(body, QPen(Qt::black, k));
    // The larger, darker panel lies towards +x and the smaller, lighter one below towards the
    // rear, which shows at a glance which way the car faces.
    canvas.fillPath(roundedRect({ 0.21 * s, -0.576 * s }, { 0.98 * s, 0.576 * s }, 0.15 * s),
        withOpacity(Qt::black, 0.55));
    canvas.fillPath(roundedRect({ -1.19 * s, -0.4 * s }, { -0.7 * s, 0.4 * s }, 0.1 * s),
        withOpacity(Qt::black, 0.35));

    // Wheels: a fifth of the body long, just outside its sides.
    const double halfLength = 0.616 * s / 2;
    const double halfWidth = 0.288 * s / 2;
    // With a radius of 10 a wheel spans 7.424 to 10.304 from the centre line while the body ends
    // at 8, so it covers a little of the body edge and must be painted after it.
    for (const double x : { -0.77 * s, 0.77 * s }) {
        for (const double y : { -0.8864 * s, 0.8864 * s }) {
            const QPainterPath wheel = roundedRect(
                { x - halfLength, y - halfWidth }, { x + halfLength, y + halfWidth }, 0.0864 * s);
            canvas.fillPath(wheel, QColor::fromRgba(0xFF222222));
            canvas.strokePath(wheel, QPen(Qt::black, 0.8 * k));
        }
    }

    // The stripe sits between the front panel, which ends at 0.98, and the nose at 1.4. Round caps
    // lengthen it by half its width at both ends.
    QPen stripe(withOpacity(Qt::white, 0.25), 1.5 * k);
    stripe.setCapStyle(Qt::RoundCap);
    canvas.setPen(stripe);
    canvas.drawLine(QPointF(1.092 * s, -0.4 * s), QPointF(1.092 * s, 0.4 * s));

    // Without this the stripe's pen would still be active and would outline both glow discs.
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(withOpacity(QColor::fromRgba(0xFFFF6600), 0.4));
    // The outer disc straddles the rear edge at -1.4, reaching from -1.63 to -1.03. The smaller,
    // more opaque one is painted over it to form a brighter core.
    canvas.drawEllipse(QPointF(-1.33 * s, 0), 0.3 * s, 0.3 * s);
    canvas.setBrush(withOpacity(QColor::fromRgba(0xFFFFCC00), 0.6));
    canvas.drawEllipse(QPointF(-1.33 * s, 0), 0.15 * s, 0.15 * s);
}

double RocketLeagueActivity::objectSizeMultiplier(StrategyObjectType type) const
{
    switch (type) {
    case StrategyObjectType::player:
        return 2.0;
    case StrategyObjectType::ball:
        return 4.0;
    // A type added to the enumeration later also lands here and keeps the usual size.
    default:
        return 1.0;
    }
}

} // namespace velmora
