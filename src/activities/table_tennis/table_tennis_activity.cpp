#include "activities/table_tennis/table_tennis_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/kit/marking_units.h"
#include "activities/kit/sport_lists.h"
#include "activities/table_tennis/table_tennis_scene_3d.h"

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

namespace {

ActivityTool pingPongBallTool()
{
    return ballTool(MaterialIcons::circle(), u"activities.tableTennis.ball");
}

void paintPingPongBall(QPainter& canvas, const StrategyObject& ball, double radius, double scale)
{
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

} // namespace

TableTennisActivity::TableTennisActivity()
    : RacketCourtSport({
        .id = QStringLiteral("tableTennis"),
        .primaryColor = 0xFFFF8C00,
        .ballColor = 0xFFFF8C00,
        .ball = { .ballType = QStringLiteral("tableTennis"),
            .ballShape = QStringLiteral("round"),
            .dimensions = { { QStringLiteral("diameter"), 0.04 } },
            .texture = QStringLiteral("plastic"),
            .mass = 0.0027,
            .bounceFactor = 0.77,
            .rollingResistance = 0.01,
            .airResistance = 0.05 },
        .positions = { { "Close to table", "Mid-distance", "Far from table" },
            QStringLiteral("Close to table") },
        .grips = RacketChoices { { "Shakehand", "Penhold" }, QStringLiteral("Shakehand") },
        .playingStyles
        = { { "Attacker", "All-round", "Blocker", "Chopper" }, QStringLiteral("All-round") },
        .ballTool = pingPongBallTool,
        .paintBall = paintPingPongBall,
        .buildScene3D = buildTableTennisScene3D,
        .defaultGlobalObjectScale = 0.3,
        .ballSizeMultiplier = 0.6,
        .ballInAirElevation = 0.5,
        .ballGroundElevation = 0.76, // the table top
    })
{
}

} // namespace velmora
