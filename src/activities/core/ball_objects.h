#pragma once

#include "data/models/json_map.h"
#include "data/models/strategy_object.h"

#include <QString>
#include <QStringView>

#include <cstdint>

class QPainter;

namespace velmora {

// The physical description of a sport's ball, from which its property map is built.
struct BallSpec {
    QString ballType;
    bool oval = false;
    double diameter = 0.0; // metres, round balls
    double length = 0.0, width = 0.0, height = 0.0; // metres, oval balls
    QString texture;
    double mass = 0.0; // kilograms
    double bounceFactor = 0.0;
    double rollingResistance = 0.0;

    static BallSpec round(QString ballType, double diameter, QString texture, double mass,
        double bounceFactor, double rollingResistance);
    static BallSpec ovalBall(QString ballType, double length, double width, double height,
        QString texture, double mass, double bounceFactor, double rollingResistance);
};

// The ball property map, keys in this order: ballType, ballShape ("round"/"oval"),
// ballDimensions, ballTexture, isSelectable, isMovable, isEditable, mass, bounceFactor,
// rollingResistance, airResistance (0.01), and the starting state of the ball-to-player link:
// isMagnetized false, linkedPlayerId null, linkOffset {x 0.0, y 0.0}, linkStrength 1.0,
// autoLinkRules [].
JsonMap ballPropertyMap(const BallSpec& ballSpec);

// A new ball of a sport: the colour, an object id with the prefix activityId + "_ball", the
// given name, and the property map of `ballSpec` (the rest as StrategyObject::ball makes it).
StrategyObject makeSportBall(
    QStringView activityId, int64_t color, QString name, const BallSpec& ballSpec);

// The plain glyph ball several sports draw top-down: a disc of radius (radius + 4) x scale in the
// ball's colour with the ball glyph in black over it, at the origin.
void drawGlyphBall(QPainter& canvas, const StrategyObject& ball, double radius, double scale);

} // namespace velmora
