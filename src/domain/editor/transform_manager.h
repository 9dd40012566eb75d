#pragma once

#include "domain/editor/coordinate_system.h"
#include "domain/editor/velocity_tracker.h"

#include "core/state/change_notifier.h"
#include "core/state/provider.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

namespace velmora {

// none when idle, zoom while a scale gesture runs.
enum class GestureType { none, zoom };

// The view transform of the canvas. Immutable value. Equality compares scale and rotation within
// 0.001 and pan, centre point and gesture exactly; velocity and matrix take no part.
struct TransformState {
    double scale = 1.0;
    QPointF panOffset;
    double rotationAngle = 0.0; // radians
    QPointF centerPoint { 400.0, 300.0 };
    GestureType activeGestureType = GestureType::none;
    QPointF velocity; // pixels per second at the end of the last gesture
    // Canvas point p maps to rotation(zoom x p + pan); the plane part of the 4 x 4 matrix.
    QTransform combinedMatrix;

    static TransformState defaultState(QSizeF size);
    static QTransform matrixFor(QPointF pan, double zoom, double rotation);

    struct Changes {
        std::optional<double> scale {};
        std::optional<QPointF> panOffset {};
        std::optional<double> rotationAngle {};
        std::optional<QPointF> centerPoint {};
        std::optional<GestureType> activeGestureType {};
        std::optional<QPointF> velocity {};
        std::optional<QTransform> combinedMatrix {};
    };
    TransformState copyWith(const Changes& changes) const;
    double rotationInDegrees() const;

    friend bool operator==(const TransformState& a, const TransformState& b);
    std::size_t hash() const;
};

struct TransformLimits {
    double minZoom = 0.2;
    double maxZoom = 5.0;
    QRectF panBounds;
    // Decimal values, not exact multiples of pi / 2: the nearest-rotation rule depends on them.
    std::array<double, 4> allowedRotations {};

    static TransformLimits defaultLimits();
    QPointF constrainPan(QPointF pan) const;
    // The allowed rotation nearest x: no wrap-around at a full turn, a tie keeps the earlier.
    double nearestAllowedRotation(double radians) const;
};

// Owns the canvas transform and tells its listeners when the state really changed (by the
// state's ==), so callers may call it on every pointer event. UI thread only.
class TransformManagerComponent : public state::ChangeNotifier {
public:
    explicit TransformManagerComponent(CoordinateSystemPtr coordinateSystem);

    const TransformState& state() const { return m_state; }
    const TransformLimits& limits() const { return m_limits; }
    const CoordinateSystemPtr& coordinateSystem() const { return m_coordinateSystem; }
    VelocityTracker& velocityTracker() { return m_velocityTracker; }
    bool isViewportRestored() const { return m_viewportRestored; }
    double rotationInDegrees() const { return m_state.rotationInDegrees(); }

    // Zoom about `focalPoint` (the origin when none), clamped to the limits.
    void setZoomLevel(double zoom, std::optional<QPointF> focalPoint = std::nullopt);
    void setPanOffset(QPointF offset);
    // To the allowed rotation nearest `degrees`; with adjustPan the field turns about the view
    // centre instead of its own origin.
    void setRotation(double degrees, bool adjustPan = true);

    // Gesture entry points: `focalPoint` relative to the view centre.
    void onScaleStart(QPointF focalPoint, std::chrono::microseconds time);
    // Returns the allowed rotation nearest the current one when the fling was slow (50 px/s or
    // less), without applying it.
    std::optional<double> onScaleEnd();

    // 0.9 of the optimal fit, pan (0, 0), rotation 0.
    void fitFieldToScreen();
    // Clears the restored flag and returns to the default state of the screen size.
    void resetTransform();
    void markViewportRestored() { m_viewportRestored = true; }

    // "TransformManagerComponent(scale: 1.25, pan: 10.0,-4.5, rotation: 90.0°)".
    QString toString() const;

private:
    void update(const TransformState& next);

    TransformState m_state;
    TransformLimits m_limits;
    CoordinateSystemPtr m_coordinateSystem;
    VelocityTracker m_velocityTracker;
    bool m_viewportRestored = false;
};

using TransformManagerPtr = std::shared_ptr<TransformManagerComponent>;

// The transform manager of the current coordinate system; a new one in its default state
// whenever the coordinate system is rebuilt. Kept.
extern const state::Provider<TransformManagerPtr> transformManagerProvider;

// Mirrors the manager's state into a holder that wakes its watchers on every change. Kept.
class TransformStateNotifier final : public state::Notifier<TransformState> {
public:
    TransformState build() override;
    void updateTransform(const TransformState& next) { setState(next); }
};

inline const state::NotifierProvider<TransformStateNotifier> transformStateProvider {
    state::Lifetime::kept
};

} // namespace velmora
