#pragma once

#include "domain/editor/object_geometry.h"

#include "data/models/object_state.h"
#include "data/models/strategy_object.h"

#include <QPointF>
#include <QString>

#include <cstdint>

class QPainter;

namespace velmora {

class Activity;

// Players, balls and the soft shadow they cast in the air. `scale` is the play's object scale;
// a body radius missing from the geometry is 15 for a player and 11 for a ball.
namespace PlayerPainter {

// Opacity 0.3 x "inAirProgress" when present, else 0.3 when "inAir" is true, else nothing: an
// oval 2.4 r by 1.8 r in black blurred with sigma 8.
void renderInAirShadow(QPainter& canvas, QPointF center, const ObjectState& state, double radius);
double inAirShadowOpacity(const ObjectState& state);

// Body, arms behind the facing, the shield ahead of it, and the number upright on screen.
void renderPlayer(QPainter& canvas, const ObjectGeometry& geometry, bool hasTacklingShield,
    const QString& jerseyNumber, int64_t numberColor, double scale, double viewRotation,
    const ObjectState& state, int64_t color);
// The activity's own drawing, then the number when the player has one.
void renderCustomPlayer(QPainter& canvas, const Activity& activity, const ObjectGeometry& geometry,
    const StrategyObject& player, const ObjectState& state, double scale, double viewRotation);
// The shadow, then the sport's ball when there is an activity.
void renderBall(QPainter& canvas, const Activity* activity, const ObjectGeometry& geometry,
    const StrategyObject& ball, const ObjectState& state, double scale);
// The jersey text centred on the player, upright on screen; nothing for an empty text.
void renderJerseyNumber(QPainter& canvas, QPointF center, const QString& text, int64_t color,
    double scale, double viewRotation);

} // namespace PlayerPainter

} // namespace velmora
