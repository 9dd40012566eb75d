/*
 * Sets up badminton as data for a shared racket-court class, and builds the map of court
 * dimensions. The constructor hands over colours, ball properties, choice lists and sizes, along
 * with three functions that make the ball tool, paint the shuttlecock and build the 3D scene.
 * Those functions are only passed on here, not called.
 */
#include "activities/badminton/badminton_activity.h"

#include "activities/badminton/badminton_scene_3d.h"
#include "activities/core/activity_texts.h"
#include "activities/kit/marking_units.h"
#include "activities/kit/sport_lists.h"

#include "core/json.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace velmora {

JsonMap BadmintonFieldConstants::sportSpecificDimensions() const
{
    // The widths agree with the court: 5.18 + 2 * 0.46 = 6.1 m. The flat renderer looks up
    // courtType and the show switches by these names but keeps its line positions as constants of
    // its own.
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

namespace {

ActivityTool shuttlecockTool()
{
    return ActivityTool::custom(QStringLiteral("ball"), MaterialIcons::sportsTennis(),
        activityText(u"activities.badminton.ball"),
        std::make_shared<BadmintonIcon>(18.0, 0xFF9E9E9E));
}

void paintShuttlecock(QPainter& canvas, const StrategyObject& ball, double radius, double scale)
{
    // A shuttlecock seen from above; its size does not follow the scale, its outlines do.
    const double r = radius;
    // Everything is drawn around the origin, so the canvas must already be moved to the ball. The
    // pen and brush are left changed on return.
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(FieldRendererBase::toColor(ball.color()));
    canvas.drawEllipse(QPointF(0, 0), r, r);

    canvas.setPen(QPen(withOpacity(Qt::black, 0.35), 0.8 * scale));
    for (int i = 0; i < 8; ++i) {
        // Eight spokes 45 degrees apart start at 0.35 r, just beyond the inner disc of 0.32 r.
        // With r = 10, i = 0 runs from (3.5, 0) to (9.5, 0).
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

} // namespace

// Designated initialisers must follow the order in which the fields are declared, so a new one
// goes in at its declared place. Each default choice repeats an entry of its list, such as "Mid
// court", so the two must be renamed together.
BadmintonActivity::BadmintonActivity()
    : RacketCourtSport({ .id = QStringLiteral("badminton"),
        .primaryColor = 0xFF00897B,
        .ballColor = 0xFFF5F5F5,
        .ball = { .ballType = QStringLiteral("shuttlecock"),
            .ballShape = QStringLiteral("shuttlecock"),
            .dimensions
            = { { QStringLiteral("diameter"), 0.065 }, { QStringLiteral("length"), 0.085 } },
            .texture = QStringLiteral("feather"),
            .mass = 0.005,
            .bounceFactor = 0.0,
            .rollingResistance = 0.5,
            .airResistance = 0.6 },
        .positions = { { "Front court", "Mid court", "Rear court" }, QStringLiteral("Mid court") },
        .grips = std::nullopt,
        .playingStyles = { { "Attacking", "Defensive", "All-round", "Doubles specialist" },
            QStringLiteral("All-round") },
        .ballTool = shuttlecockTool,
        .paintBall = paintShuttlecock,
        .buildScene3D = buildBadmintonScene3D,
        .defaultGlobalObjectScale = 0.5,
        .ballSizeMultiplier = 0.8,
        .ballInAirElevation = 2.5,
        .ballGroundElevation = 0.0 })
{
}

} // namespace velmora
