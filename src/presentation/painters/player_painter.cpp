/*
 * Paints players and balls at the anchor of their geometry, in layers: the blurred in-air shadow
 * first so that it lies underneath, then the figure, then a player's jersey number. The standard
 * player is drawn here and kept as a sprite, while the custom player and the ball are drawn by the
 * activity on a canvas already moved and turned to the object. Rotations come in radians and are
 * converted to the degrees that Qt's painting calls take.
 */
#include "presentation/painters/player_painter.h"

#include "domain/editor/object_properties.h"
#include "presentation/painting/blur_cache.h"
#include "presentation/painting/sprite_cache.h"
#include "presentation/painting/text_painter_cache.h"

#include "activities/core/activity.h"
#include "activities/core/argb_color.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace velmora::PlayerPainter {

namespace {

constexpr double degreesPerRadian = 180 / std::numbers::pi;

// An arc of radius `radius` about `center`, from `start` sweeping `sweep` (radians, clockwise
// on screen).
QPainterPath arc(QPointF center, double radius, double start, double sweep)
{
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    // Qt measures arc angles counter-clockwise in degrees, so start and sweep are negated. Moving
    // to the arc's start first avoids a line from the path's origin.
    path.arcMoveTo(box, -start * degreesPerRadian);
    path.arcTo(box, -start * degreesPerRadian, -sweep * degreesPerRadian);
    return path;
}

} // namespace

double inAirShadowOpacity(const ObjectState& state)
{
    const JsonMap& props = state.customProperties();
    // The progress wins over the flag even when it is 0: 0.5 gives 0.15, and 0 gives no shadow
    // although inAir may be true.
    if (const std::optional<double> progress = ObjectProperties::number(props, "inAirProgress"))
        return 0.3 * *progress;
    return ObjectProperties::flag(props, "inAir").value_or(false) ? 0.3 : 0.0;
}

void renderInAirShadow(QPainter& canvas, QPointF center, const ObjectState& state, double radius)
{
    const double opacity = inAirShadowOpacity(state);
    // Negated comparisons, so that a NaN opacity or radius also ends here.
    if (!(opacity > 0) || !(radius > 0))
        return;
    const double R = 1.2 * radius;
    QPainterPath oval;
    oval.addEllipse(center, R, 0.75 * R);
    // The progress is not limited above, so the opacity is capped: a progress of 4 would give 1.2,
    // outside the range of fromRgbF.
    BlurCache::instance().fill(
        canvas, oval, QColor::fromRgbF(0, 0, 0, static_cast<float>(std::min(opacity, 1.0))), 8);
}

void renderJerseyNumber(QPainter& canvas, QPointF center, const QString& text, int64_t color,
    double scale, double viewRotation)
{
    if (text.isEmpty())
        return;
    canvas.save();
    canvas.translate(center);
    // Cancels the view rotation on the canvas. The origin is already the centre, so the text turns
    // about its own middle.
    canvas.rotate(-viewRotation * degreesPerRadian);
    const CachedText number = TextPainterCache::instance().text(color, text, 12 * scale, 700);
    paintCachedText(canvas, number,
        QPointF(-number.block->width() / 2, -number.block->height() / 2), argbColor(color));
    canvas.restore();
}

void renderPlayer(QPainter& canvas, const ObjectGeometry& geometry, bool hasTacklingShield,
    const QString& jerseyNumber, int64_t numberColor, double scale, double viewRotation,
    const ObjectState& state, int64_t color)
{
    const QPointF c = geometry.anchor;
    const double r = geometry.visualRadius.value_or(15.0);
    const QColor fill = argbColor(color);
    const QColor black = QColor::fromRgba(0xFF000000);
    renderInAirShadow(canvas, c, state, r);

    const double rotation = state.rotation();
    const auto body = [&](QPainter& target) {
        target.setRenderHint(QPainter::Antialiasing);
        target.setPen(Qt::NoPen);
        target.setBrush(fill);
        target.drawEllipse(QPointF(), r, r);
        target.setBrush(Qt::NoBrush);
        target.setPen(QPen(black, scale));
        target.drawEllipse(QPointF(), r, r);

        target.rotate(rotation * degreesPerRadian);
        const double H = 1.6 * r;
        const QPointF pivot(0.2 * r, 0);
        target.setPen(QPen(fill, 5 * scale, Qt::SolidLine, Qt::RoundCap));
        // Local x points where the player faces. The half circle runs from y +1.6 r round the back
        // to y -1.6 r, both ends at x 0.2 r.
        target.drawPath(arc(pivot, H, std::numbers::pi / 2, std::numbers::pi));
        target.setPen(QPen(black, scale, Qt::SolidLine, Qt::FlatCap));
        target.drawPath(arc(pivot, H + 2.5 * scale, std::numbers::pi / 2, std::numbers::pi));
        target.drawPath(arc(pivot, H - 2.5 * scale, std::numbers::pi / 2, std::numbers::pi));
        // Half circles bulging forward join the inner and outer outlines around the round caps of
        // the filled stroke.
        for (const QPointF end : { QPointF(0.2 * r, H), QPointF(0.2 * r, -H) })
            target.drawPath(arc(end, 2.5 * scale, 3 * std::numbers::pi / 2, std::numbers::pi));
        if (hasTacklingShield) {
            target.setPen(Qt::NoPen);
            target.setBrush(black);
            // The shield starts 5 scale ahead of the body: with r 15 and scale 1 it spans x 20 to
            // 32 and y -18.75 to 18.75.
            const double centerX = r + 5 * scale + 0.4 * r;
            target.drawRect(QRectF(centerX - 0.4 * r, -1.25 * r, 0.8 * r, 2.5 * r));
        }
    };
    // A dragged player moves its body unchanged: copied, not painted anew. Every part lies
    // within 2.5 r + 10 scale of the centre, however the player is turned.
    const double reach = 2.5 * std::abs(r) + 10 * std::abs(scale) + 2;
    // The look must list each value that the body lambda reads, or a sprite made for other values
    // could be reused.
    SpriteCache::instance().draw(canvas, c, QRectF(-reach, -reach, 2 * reach, 2 * reach),
        SpriteCache::lookOf("player",
            { r, static_cast<double>(fill.rgba()), scale, rotation,
                hasTacklingShield ? 1.0 : 0.0 }),
        body);
    // Kept out of the sprite, whose look holds neither the text nor the view rotation.
    renderJerseyNumber(canvas, c, jerseyNumber, numberColor, scale, viewRotation);
}

void renderCustomPlayer(QPainter& canvas, const Activity& activity, const ObjectGeometry& geometry,
    const StrategyObject& player, const ObjectState& state, double scale, double viewRotation)
{
    const QPointF c = geometry.anchor;
    const double r = geometry.visualRadius.value_or(15.0);
    renderInAirShadow(canvas, c, state, r);
    canvas.save();
    canvas.translate(c);
    canvas.rotate(state.rotation() * degreesPerRadian);
    activity.renderPlayerOnField(canvas, player, r, scale);
    canvas.restore();
    const QString number
        = ObjectProperties::text(player.properties(), "jerseyNumber").value_or(QString());
    // Follows the restore because renderJerseyNumber moves to the centre itself and must not
    // inherit the player's own rotation.
    if (!number.isEmpty())
        renderJerseyNumber(canvas, c, number,
            ObjectProperties::color(player.properties(), "numberColor").value_or(0xFFFFFFFF), scale,
            viewRotation);
}

void renderBall(QPainter& canvas, const Activity* activity, const ObjectGeometry& geometry,
    const StrategyObject& ball, const ObjectState& state, double scale)
{
    const double r = geometry.visualRadius.value_or(11.0);
    renderInAirShadow(canvas, geometry.anchor, state, r);
    if (!activity)
        return;
    canvas.save();
    canvas.translate(geometry.anchor);
    canvas.rotate(state.rotation() * degreesPerRadian);
    // The centre is the origin because the canvas has been moved to the anchor; passing the anchor
    // would shift the ball twice.
    activity->renderBallOnField(canvas, ball, QPointF(0, 0), r, scale);
    canvas.restore();
}

} // namespace velmora::PlayerPainter
