/*
 * Turns positions and elevations into pixels of a first-person view. An offset from the eye is
 * scaled to metres, turned by the yaw and tilted by the pitch into right, up and forward; right
 * and up are then multiplied by the focal length and divided by forward. Projections take their
 * angles from basis(), which calls refreshBasis when a kept angle or size no longer matches, so
 * the fields may change between calls.
 */
#include "presentation/painters/perspective/perspective_camera.h"

#include "core/json.h"
#include "data/models/json_map.h"

#include <cmath>

namespace velmora {

namespace {

// A numeric progress wins over the flag, even at 0, and is not clamped: 0.25 beside a true flag
// gives 0.25.
double progress(const JsonMap& properties, const char* progressKey, const char* flagKey)
{
    const Json& map = properties.json();
    if (!map.is_object())
        return 0.0;
    const auto value = map.find(progressKey);
    if (value != map.end() && value->is_number())
        return value->get<double>();
    const auto flag = map.find(flagKey);
    return flag != map.end() && flag->is_boolean() && flag->get<bool>() ? 1.0 : 0.0;
}

} // namespace

double PerspectiveCamera::inAirOf(const JsonMap& customProperties)
{
    return progress(customProperties, "inAirProgress", "inAir");
}

double PerspectiveCamera::onGroundOf(const JsonMap& customProperties)
{
    return progress(customProperties, "onGroundProgress", "onGround");
}

double PerspectiveCamera::eyeHeightFor(const JsonMap& customProperties)
{
    // Fully on the ground gives 1.7 * 0.3 = 0.51 m, fully in the air 1.7 + 1.5 = 3.2 m.
    return 1.7 * (1 - 0.7 * onGroundOf(customProperties)) + 1.5 * inAirOf(customProperties);
}

double PerspectiveCamera::focalLength(QSizeF size, double fov)
{
    return (size.width() / 2) / std::tan(fov / 2);
}

CameraSpacePoint PerspectiveCamera::toCameraSpace(
    double dx, double dy, double height, double pitch) const
{
    const double t = yaw + lookOffsetYaw;
    const double ahead = std::cos(t) * dx + std::sin(t) * dy;
    const double right = -std::sin(t) * dx + std::cos(t) * dy;
    const double rel = height - eyeHeight;
    // A positive pitch lifts ground ahead in the view: 10 m ahead with the eye at 1.7 m, up goes
    // from -1.7 at pitch 0 to about -0.69 at 0.1.
    return { right, std::sin(pitch) * ahead + std::cos(pitch) * rel,
        std::cos(pitch) * ahead - std::sin(pitch) * rel };
}

double PerspectiveCamera::basePitch(QSizeF size) const
{
    // Puts the horizon at 35 % of the height from the top.
    return std::atan2(0.15 * size.height(), focalLength(size));
}

const PerspectiveCamera::Basis& PerspectiveCamera::refreshBasis(QSizeF size) const
{
    Basis& b = m_basis;
    // The very expressions of focalLength, totalPitch and toCameraSpace, so that a projection
    // through the kept values gives the same bits.
    const double t = yaw + lookOffsetYaw;
    b.cosYaw = std::cos(t);
    b.sinYaw = std::sin(t);
    b.focal = focalLength(size, fov);
    // Written out because basePitch asks basis(), which would call back here without end while the
    // keys below are stale.
    b.pitch = std::atan2(0.15 * size.height(), b.focal) + lookOffsetPitch;
    b.cosPitch = std::cos(b.pitch);
    b.sinPitch = std::sin(b.pitch);
    // These keys must match the comparison in basis(); eye position and height are read afresh for
    // each point, so they are not among them.
    b.yaw = yaw;
    b.lookOffsetYaw = lookOffsetYaw;
    b.fov = fov;
    b.lookOffsetPitch = lookOffsetPitch;
    b.size = size;
    return b;
}

std::optional<ProjectedPoint> PerspectiveCamera::projectToScreen(
    const Position& position, QSizeF size, double elevation) const
{
    const Basis& b = basis(size);
    const CameraSpacePoint c = toCameraSpace((position.x() - eyePosition.x()) * metersPerUnitX,
        (position.y() - eyePosition.y()) * metersPerUnitY, elevation, b);
    // Negated so that a NaN depth is refused too.
    if (!(c.forward > nearPlane))
        return std::nullopt;
    const double f = b.focal;
    const QPointF screen(
        size.width() / 2 + c.right * f / c.forward, size.height() / 2 - c.up * f / c.forward);
    const bool visible = -100 < screen.x() && screen.x() < size.width() + 100 && -100 < screen.y()
        && screen.y() < size.height() + 100;
    return ProjectedPoint { screen, c.forward, f / c.forward, visible };
}

ProjectedPoint PerspectiveCamera::projectToScreenClamped(
    const Position& position, QSizeF size, double elevation) const
{
    const Basis& b = basis(size);
    const CameraSpacePoint c = toCameraSpace((position.x() - eyePosition.x()) * metersPerUnitX,
        (position.y() - eyePosition.y()) * metersPerUnitY, elevation, b);
    // A point behind the eye keeps its right and up, so it stays on its own side of the view.
    const double depth = c.forward > nearPlane ? c.forward : nearPlane;
    const double f = b.focal;
    return { QPointF(size.width() / 2 + c.right * f / depth, size.height() / 2 - c.up * f / depth),
        depth, f / depth, true };
}

double PerspectiveCamera::getPitchedForwardDepth(const Position& position, QSizeF size) const
{
    return toCameraSpace((position.x() - eyePosition.x()) * metersPerUnitX,
        (position.y() - eyePosition.y()) * metersPerUnitY, 0.0, basis(size))
        .forward;
}

double PerspectiveCamera::getDistanceOpacity(double distance)
{
    if (distance <= 15)
        return 1.0;
    if (distance >= 80)
        return 0.3;
    // At 47.5 m this gives 1 - 0.5 * 0.7 = 0.65.
    return 1 - (distance - 15) / 65 * 0.7;
}

double PerspectiveCamera::clipNearPlanePitchedT(
    const Position& a, const Position& b, QSizeF size) const
{
    const double da = getPitchedForwardDepth(a, size);
    if (da > nearPlane)
        return 0.0;
    const double db = getPitchedForwardDepth(b, size);
    // Depth changes linearly along the segment, so depths of -1.5 and 2.5 give 2 / 4 = 0.5; db
    // exceeds da here, so the divisor is positive.
    if (db > nearPlane)
        return (nearPlane - da) / (db - da);
    return 1.0;
}

} // namespace velmora
