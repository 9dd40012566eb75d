#include "activities/table_tennis/table_tennis_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/soccer/marking_units.h"
#include "activities/soccer/sport_lists.h"
#include "activities/table_tennis/table_tennis_field_constants.h"
#include "activities/table_tennis/table_tennis_field_renderer.h"

#include "core/json.h"

#include <QPainter>

namespace velmora {

JsonMap TableTennisFieldConstants::sportSpecificDimensions() const
{
    return JsonMap(Json {
        { "tableLength", 2.74 },
        { "tableWidth", 1.525 },
        { "tableHeight", 0.76 },
        { "netHeight", 0.1525 },
        { "netOverhang", 0.1525 },
        { "lineWidth", 0.02 },
        { "centreLineWidth", 0.003 },
        { "surroundHeight", 0.75 },
        { "ballDiameter", 0.04 },
        { "tableColor", int64_t { 0xFF1F4E9C } },
        { "showTable", true },
        { "showCentreLine", true },
        { "showNet", true },
        { "showSurrounds", true },
        { "courtType", "doubles" },
    });
}

QString TableTennisActivity::id() const
{
    return QStringLiteral("tableTennis");
}

QString TableTennisActivity::displayName() const
{
    return activityText(u"activities.tableTennis.name");
}

QString TableTennisActivity::description() const
{
    return activityText(u"activities.tableTennis.description");
}

int64_t TableTennisActivity::primaryColor() const
{
    return 0xFFFF8C00;
}

IconViewPtr TableTennisActivity::buildIconWidget(int64_t color, double size) const
{
    return std::make_shared<TableTennisIcon>(size, color);
}

std::shared_ptr<const FieldConstantsBase> TableTennisActivity::fieldConstants() const
{
    return std::make_shared<TableTennisFieldConstants>();
}

std::unique_ptr<FieldRendererBase> TableTennisActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<TableTennisFieldRenderer>(configuration, TableTennisFieldConstants());
}

FieldConfiguration TableTennisActivity::createDefaultFieldConfiguration() const
{
    return TableTennisFieldConstants().toFieldConfiguration();
}

void TableTennisActivity::addCourtStructures(
    Perspective3DScene& scene, const FieldConfiguration& configuration) const
{
    const double length = configuration.length() > 0 ? configuration.length() : 14.0;
    const double width = configuration.width() > 0 ? configuration.width() : 7.0;
    const double halfTable = 2.74 / 2 / length;
    const double halfNet = (1.525 / 2 + 0.1525) / width;
    scene.structures.push_back({ .kind = QStringLiteral("table"),
        .from = { 0.5 - halfTable, 0.5 },
        .to = { 0.5 + halfTable, 0.5 },
        .height = 0.76,
        .thickness = 1.525,
        .color = 0xFF1F4E9C });
    scene.structures.push_back({ .kind = QStringLiteral("net"),
        .from = { 0.5, 0.5 - halfNet },
        .to = { 0.5, 0.5 + halfNet },
        .baseHeight = 0.76,
        .height = 0.1525,
        .thickness = 0.01,
        .color = 0xFF263238 });
}

StrategyObject TableTennisActivity::createBall(std::optional<int64_t> color) const
{
    return makeBall(color, 0xFFFF8C00,
        { .ballType = QStringLiteral("tableTennis"),
            .ballShape = QStringLiteral("round"),
            .dimensions = { { QStringLiteral("diameter"), 0.04 } },
            .texture = QStringLiteral("plastic"),
            .mass = 0.0027,
            .bounceFactor = 0.77,
            .rollingResistance = 0.01,
            .airResistance = 0.05 });
}

std::vector<ObjectPropertyPtr> TableTennisActivity::getObjectProperties(
    StrategyObjectType type) const
{
    if (type != StrategyObjectType::player)
        return {};
    return {
        textDropdown(QStringLiteral("position"), u"activities.properties.position",
            { "Close to table", "Mid-distance", "Far from table" },
            QStringLiteral("Close to table")),
        textDropdown(QStringLiteral("handedness"), u"activities.properties.handedness",
            { "Right-handed", "Left-handed" }, QStringLiteral("Right-handed")),
        textDropdown(QStringLiteral("grip"), u"activities.properties.grip",
            { "Shakehand", "Penhold" }, QStringLiteral("Shakehand")),
        textDropdown(QStringLiteral("playingStyle"), u"activities.properties.playingStyle",
            { "Attacker", "All-round", "Blocker", "Chopper" }, QStringLiteral("All-round")),
    };
}

std::vector<ActivityTool> TableTennisActivity::getAvailableTools() const
{
    return sportTools(ballTool(MaterialIcons::circle(), u"activities.tableTennis.ball"));
}

double TableTennisActivity::defaultGlobalObjectScale() const
{
    return 0.3;
}

double TableTennisActivity::objectSizeMultiplier(StrategyObjectType type) const
{
    return type == StrategyObjectType::ball ? 0.6 : 1.0;
}

double TableTennisActivity::ballInAirElevation() const
{
    return 0.5;
}

double TableTennisActivity::ballGroundElevation() const
{
    return 0.76; // the table top
}

void TableTennisActivity::renderBallOnField(
    QPainter& canvas, const StrategyObject& ball, QPointF center, double radius, double scale) const
{
    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(center);
    const double r = radius;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(FieldRendererBase::toColor(ball.color()));
    canvas.drawEllipse(QPointF(0, 0), r, r);
    canvas.setBrush(withOpacity(Qt::white, 0.55));
    canvas.drawEllipse(QPointF(-0.3 * r, -0.3 * r), 0.3 * r, 0.3 * r);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(withOpacity(Qt::black, 0.7), scale));
    canvas.drawEllipse(QPointF(0, 0), r, r);
}

} // namespace velmora
