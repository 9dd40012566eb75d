#pragma once

#include "data/models/position.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <limits>
#include <optional>

namespace velmora {

class JsonMap;

// A point projected by the first-person camera.
struct ProjectedPoint {
    QPointF screen; // logical pixels, origin top-left, y down
    double depth = 0.0; // metres along the pitched forward axis
    double scale = 0.0; // pixels per metre at that depth
    bool isVisible = false; // within the view enlarged by 100 px on every side
};

// Camera coordinates of a point, metres.
struct CameraSpacePoint {
    double right = 0.0;
    double up = 0.0;
    double forward = 0.0;
};

// The first-person camera of the 3D view: an immutable value made anew on every build, standing
// at the viewpoint object at eye height and looking along its rotation. The near plane lies at
// a depth of 0.5 m.
struct PerspectiveCamera {
    static constexpr double nearPlane = 0.5;

    Position eyePosition;
    double yaw = 0.0; // 0 looks along +x; +y is then to the right
    double fov = 1.2; // horizontal, radians
    double eyeHeight = 1.7; // metres
    double lookOffsetYaw = 0.0;
    double lookOffsetPitch = 0.0; // positive tilts the view down
    QString viewpointPlayerId;
    double metersPerUnitX = 100.0;
    double metersPerUnitY = 70.0;

    // 1.7 x (1 - 0.7 x onGround) + 1.5 x inAir from the viewpoint state's animation values.
    static double eyeHeightFor(const JsonMap& customProperties);
    // "inAirProgress" / "onGroundProgress" when numbers, else 1 for a true "inAir" / "onGround".
    static double inAirOf(const JsonMap& customProperties);
    static double onGroundOf(const JsonMap& customProperties);

    static double focalLength(QSizeF size, double fov);
    double focalLength(QSizeF size) const { return basis(size).focal; }
    CameraSpacePoint toCameraSpace(double dx, double dy, double height, double pitch) const;
    double basePitch(QSizeF size) const;
    double totalPitch(QSizeF size) const { return basePitch(size) + lookOffsetPitch; }
    // None at or behind the near plane.
    std::optional<ProjectedPoint> projectToScreen(
        const Position& position, QSizeF size, double elevation = 0.0) const;
    // The depth raised to the near plane; always visible.
    ProjectedPoint projectToScreenClamped(
        const Position& position, QSizeF size, double elevation = 0.0) const;
    double getPitchedForwardDepth(const Position& position, QSizeF size) const;
    // 1 up to 15 m, falling linearly to 0.3 at 80 m and beyond.
    static double getDistanceOpacity(double distance);
    // The fraction along a -> b from which the ground segment lies in front of the near plane.
    double clipNearPlanePitchedT(const Position& a, const Position& b, QSizeF size) const;

private:
    // The view's trigonometry for the last frame size asked: a frame projects thousands of
    // points through the same angles, so they are worked out once and again only when an angle
    // or the size changes (a NaN never matches, so it is always worked out afresh). Kept in the
    // value, which is used on one thread only.
    struct Basis {
        double yaw = std::numeric_limits<double>::quiet_NaN();
        double lookOffsetYaw = 0;
        double fov = 0;
        double lookOffsetPitch = 0;
        QSizeF size;
        double cosYaw = 1;
        double sinYaw = 0;
        double focal = 0;
        double pitch = 0;
        double cosPitch = 1;
        double sinPitch = 0;
    };
    // Inline: asked once for every point projected.
    const Basis& basis(QSizeF size) const
    {
        const Basis& b = m_basis;
        if (b.yaw == yaw && b.lookOffsetYaw == lookOffsetYaw && b.fov == fov
            && b.lookOffsetPitch == lookOffsetPitch && b.size.width() == size.width()
            && b.size.height() == size.height())
            return b;
        return refreshBasis(size);
    }
    const Basis& refreshBasis(QSizeF size) const;
    CameraSpacePoint toCameraSpace(double dx, double dy, double height, const Basis& b) const
    {
        const double ahead = b.cosYaw * dx + b.sinYaw * dy;
        const double right = -b.sinYaw * dx + b.cosYaw * dy;
        const double rel = height - eyeHeight;
        return { right, b.sinPitch * ahead + b.cosPitch * rel,
            b.cosPitch * ahead - b.sinPitch * rel };
    }

    mutable Basis m_basis;
};

} // namespace velmora
