/*
 * Turns a BallSpec into the property map stored on a ball, builds a sport's ball object around
 * that map, and draws the plain glyph ball. The oval flag set by the two BallSpec factories
 * decides which dimensions reach the map. Drawing is independent of the spec: it uses the ball's
 * colour and the radius and scale given by the caller.
 */
#include "activities/core/ball_objects.h"

#include "activities/core/argb_color.h"
#include "activities/core/icon_glyph.h"
#include "activities/core/icon_glyph_painter.h"

#include "data/models/id_utils.h"

#include "core/json.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

BallSpec BallSpec::round(QString ballType, double diameter, QString texture, double mass,
    double bounceFactor, double rollingResistance)
{
    BallSpec ballSpec;
    ballSpec.ballType = std::move(ballType);
    ballSpec.diameter = diameter;
    ballSpec.texture = std::move(texture);
    ballSpec.mass = mass;
    ballSpec.bounceFactor = bounceFactor;
    ballSpec.rollingResistance = rollingResistance;
    return ballSpec;
}

BallSpec BallSpec::ovalBall(QString ballType, double length, double width, double height,
    QString texture, double mass, double bounceFactor, double rollingResistance)
{
    // The diameter is passed as 0.0 because an oval ball never has it written: ballPropertyMap
    // reads length, width and height once the flag below is set.
    BallSpec ballSpec = round(
        std::move(ballType), 0.0, std::move(texture), mass, bounceFactor, rollingResistance);
    ballSpec.oval = true;
    ballSpec.length = length;
    ballSpec.width = width;
    ballSpec.height = height;
    return ballSpec;
}

JsonMap ballPropertyMap(const BallSpec& ballSpec)
{
    Json dimensions = Json::object();
    // Only the keys that fit the shape are written, so a reader has to check ballShape before
    // picking a dimension. A round ball of 0.22 gives just {"diameter": 0.22}.
    if (ballSpec.oval) {
        dimensions["length"] = ballSpec.length;
        dimensions["width"] = ballSpec.width;
        dimensions["height"] = ballSpec.height;
    } else {
        dimensions["diameter"] = ballSpec.diameter;
    }
    Json map = Json::object();
    map["ballType"] = toJson(ballSpec.ballType);
    map["ballShape"] = ballSpec.oval ? "oval" : "round";
    map["ballDimensions"] = std::move(dimensions);
    map["ballTexture"] = toJson(ballSpec.texture);
    map["isSelectable"] = true;
    map["isMovable"] = true;
    map["isEditable"] = true;
    map["mass"] = ballSpec.mass;
    map["bounceFactor"] = ballSpec.bounceFactor;
    map["rollingResistance"] = ballSpec.rollingResistance;
    map["airResistance"] = 0.01;
    map["isMagnetized"] = false;
    map["linkedPlayerId"] = nullptr;
    map["linkOffset"] = Json { { "x", 0.0 }, { "y", 0.0 } };
    map["linkStrength"] = 1.0;
    map["autoLinkRules"] = Json::array();
    return JsonMap(std::move(map));
}

StrategyObject makeSportBall(
    QStringView activityId, int64_t color, QString name, const BallSpec& ballSpec)
{
    // The prefix is built from the activity id, so "soccer" yields an object id starting with
    // "soccer_ball". The properties follow through copyWith, as the ball is const.
    const StrategyObject ball = StrategyObject::ball(color,
        IdUtils::generateObjectId(activityId.toString() + QStringLiteral("_ball")),
        std::move(name));
    StrategyObject::Changes changes;
    changes.properties = ballPropertyMap(ballSpec);
    return ball.copyWith(changes);
}

void drawGlyphBall(QPainter& canvas, const StrategyObject& ball, double radius, double scale)
{
    // Saved and restored so that the hints, pen and brush set here do not carry over to whatever
    // the caller draws next.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    // The 4 is added before scaling, so the margin grows with the scale: radius 10 at scale 2
    // gives (10 + 4) x 2 = 28, not 24.
    const double r = (radius + 4) * scale;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(argbColor(ball.color()));
    canvas.drawEllipse(QPointF(0, 0), r, r);

    // Drawn after the disc so that it lies on top. The size follows r: with r = 28 the glyph is
    // asked for at 72.8, against a disc 56 across.
    drawCentredIconGlyph(canvas, MaterialIcons::ballGlyph().codePoint, 2.6 * r, Qt::black);
    canvas.restore();
}

} // namespace velmora
