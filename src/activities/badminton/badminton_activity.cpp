#include "activities/badminton/badminton_activity.h"

#include "activities/badminton/badminton_field_constants.h"
#include "activities/badminton/badminton_field_renderer.h"
#include "activities/core/activity_texts.h"
#include "activities/soccer/marking_units.h"
#include "activities/soccer/sport_lists.h"

#include "core/json.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace velmora {

JsonMap BadmintonFieldConstants::sportSpecificDimensions() const
{
    return JsonMap(Json {
        { "singlesWidth", 5.18 },
        { "sideAlleyWidth", 0.46 },
        { "shortServiceLineDistance", 1.98 },
        { "doublesLongServiceLineInset", 0.76 },
        { "netHeightAtPosts", 1.55 },
        { "netHeightAtCentre", 1.524 },
        { "netDepth", 0.76 },
        { "lineWidth", 0.04 },
        { "showShortServiceLines", true },
        { "showLongServiceLines", true },
        { "showCentreLines", true },
        { "showSinglesSidelines", true },
        { "showDoublesSidelines", true },
        { "showNet", true },
        { "courtType", "doubles" },
    });
}

QString BadmintonActivity::id() const
{
    return QStringLiteral("badminton");
}

QString BadmintonActivity::displayName() const
{
    return activityText(u"activities.badminton.name");
}

QString BadmintonActivity::description() const
{
    return activityText(u"activities.badminton.description");
}

int64_t BadmintonActivity::primaryColor() const
{
    return 0xFF00897B;
}

IconViewPtr BadmintonActivity::buildIconWidget(int64_t color, double size) const
{
    return std::make_shared<BadmintonIcon>(size, color);
}

std::shared_ptr<const FieldConstantsBase> BadmintonActivity::fieldConstants() const
{
    return std::make_shared<BadmintonFieldConstants>();
}

std::unique_ptr<FieldRendererBase> BadmintonActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<BadmintonFieldRenderer>(configuration, BadmintonFieldConstants());
}

FieldConfiguration BadmintonActivity::createDefaultFieldConfiguration() const
{
    return BadmintonFieldConstants().toFieldConfiguration();
}

void BadmintonActivity::addCourtStructures(
    Perspective3DScene& scene, const FieldConfiguration& /*configuration*/) const
{
    scene.structures.push_back({ .kind = QStringLiteral("net"),
        .from = { 0.5, 0.0 },
        .to = { 0.5, 1.0 },
        .baseHeight = 1.55 - 0.76,
        .height = 0.76,
        .thickness = 0.02,
        .color = 0xFFFFFFFF });
}

StrategyObject BadmintonActivity::createBall(std::optional<int64_t> color) const
{
    return makeBall(color, 0xFFF5F5F5,
        { .ballType = QStringLiteral("shuttlecock"),
            .ballShape = QStringLiteral("shuttlecock"),
            .dimensions
            = { { QStringLiteral("diameter"), 0.065 }, { QStringLiteral("length"), 0.085 } },
            .texture = QStringLiteral("feather"),
            .mass = 0.005,
            .bounceFactor = 0.0,
            .rollingResistance = 0.5,
            .airResistance = 0.6 });
}

std::vector<ObjectPropertyPtr> BadmintonActivity::getObjectProperties(StrategyObjectType type) const
{
    if (type != StrategyObjectType::player)
        return {};
    return {
        textDropdown(QStringLiteral("position"), u"activities.properties.position",
            { "Front court", "Mid court", "Rear court" }, QStringLiteral("Mid court")),
        textDropdown(QStringLiteral("handedness"), u"activities.properties.handedness",
            { "Right-handed", "Left-handed" }, QStringLiteral("Right-handed")),
        textDropdown(QStringLiteral("playingStyle"), u"activities.properties.playingStyle",
            { "Attacking", "Defensive", "All-round", "Doubles specialist" },
            QStringLiteral("All-round")),
    };
}

std::vector<ActivityTool> BadmintonActivity::getAvailableTools() const
{
    return sportTools(ActivityTool::custom(QStringLiteral("ball"), MaterialIcons::sportsTennis(),
        activityText(u"activities.badminton.ball"),
        std::make_shared<BadmintonIcon>(18.0, 0xFF9E9E9E)));
}

double BadmintonActivity::defaultGlobalObjectScale() const
{
    return 0.5;
}

double BadmintonActivity::objectSizeMultiplier(StrategyObjectType type) const
{
    return type == StrategyObjectType::ball ? 0.8 : 1.0;
}

double BadmintonActivity::ballInAirElevation() const
{
    return 2.5;
}

double BadmintonActivity::ballGroundElevation() const
{
    return 0.0;
}

void BadmintonActivity::renderBallOnField(
    QPainter& canvas, const StrategyObject& ball, QPointF center, double radius, double scale) const
{
    // A shuttlecock seen from above; its size does not follow the scale, its outlines do.
    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(center);
    const double r = radius;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(FieldRendererBase::toColor(ball.color()));
    canvas.drawEllipse(QPointF(0, 0), r, r);

    canvas.setPen(QPen(withOpacity(Qt::black, 0.35), 0.8 * scale));
    for (int i = 0; i < 8; ++i) {
        const double theta = i * 2 * std::numbers::pi / 8;
        const QPointF direction(std::cos(theta), std::sin(theta));
        canvas.drawLine(0.35 * r * direction, 0.95 * r * direction);
    }
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(withOpacity(Qt::black, 0.7), scale));
    canvas.drawEllipse(QPointF(0, 0), r, r);

    canvas.setPen(Qt::NoPen);
    canvas.setBrush(QColor(0xC8, 0xA1, 0x65));
    canvas.drawEllipse(QPointF(0, 0), 0.32 * r, 0.32 * r);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(withOpacity(Qt::black, 0.5), 0.8 * scale));
    canvas.drawEllipse(QPointF(0, 0), 0.32 * r, 0.32 * r);
}

} // namespace velmora
