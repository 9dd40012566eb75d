/*
 * Keeps the canvas scale, pan and rotation as one value and changes it through a manager that
 * limits zoom and pan and snaps rotation to a short list of angles. Each setter derives a new
 * state with a matching matrix and passes it to one update step, which stores it and wakes the
 * listeners if it differs. Gesture calls also feed a velocity tracker, whose result decides
 * whether a settling angle is offered. A provider creates the manager for the coordinate system,
 * and a notifier mirrors its state for watchers.
 */
#include "domain/editor/transform_manager.h"

#include "core/numbers.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// The bound is inclusive and applies to both scale and radians. Such equality does not chain: 1.0,
// 1.0008 and 1.0016 are equal in neighbouring pairs, but the first and last are not.
bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) <= 0.001;
}

} // namespace

TransformState TransformState::defaultState(QSizeF size)
{
    // Scale 1, no pan and no rotation belong to the identity matrix the state starts with, so just
    // the centre is computed. A size of 800 x 600 gives (400, 300).
    TransformState s;
    s.centerPoint = QPointF(size.width() * 0.5, size.height() * 0.5);
    return s;
}

QTransform TransformState::matrixFor(QPointF pan, double zoom, double rotation)
{
    // identity x rotate(z) x scale(zoom, zoom, 1) x translate(pan / zoom), for column vectors.
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    // QTransform multiplies row vectors, so the sine terms stand transposed to the formula above.
    // With zoom 2, pan (10, 0) and a quarter turn, point (1, 0) becomes (12, 0) after zoom and pan
    // and (0, 12) after the turn.
    return QTransform(zoom * c, zoom * s, -zoom * s, zoom * c, c * pan.x() - s * pan.y(),
        s * pan.x() + c * pan.y());
}

// Fields left empty keep their value. The matrix is not derived here: whoever changes scale, pan
// or rotation must pass the matching combinedMatrix too, or the two drift apart.
TransformState TransformState::copyWith(const Changes& c) const
{
    TransformState next = *this;
    if (c.scale)
        next.scale = *c.scale;
    if (c.panOffset)
        next.panOffset = *c.panOffset;
    if (c.rotationAngle)
        next.rotationAngle = *c.rotationAngle;
    if (c.centerPoint)
        next.centerPoint = *c.centerPoint;
    if (c.activeGestureType)
        next.activeGestureType = *c.activeGestureType;
    if (c.velocity)
        next.velocity = *c.velocity;
    if (c.combinedMatrix)
        next.combinedMatrix = *c.combinedMatrix;
    return next;
}

double TransformState::rotationInDegrees() const
{
    return rotationAngle * 180.0 / std::numbers::pi;
}

bool operator==(const TransformState& a, const TransformState& b)
{
    return nearlyEqual(a.scale, b.scale) && nearlyEqual(a.rotationAngle, b.rotationAngle)
        && a.panOffset.x() == b.panOffset.x() && a.panOffset.y() == b.panOffset.y()
        && a.centerPoint.x() == b.centerPoint.x() && a.centerPoint.y() == b.centerPoint.y()
        && a.activeGestureType == b.activeGestureType;
}

std::size_t TransformState::hash() const
{
    // Scale and rotation compare with a tolerance, so they cannot take part in the hash.
    return qHashMulti(0, panOffset.x(), panOffset.y(), centerPoint.x(), centerPoint.y(),
        static_cast<int>(activeGestureType));
}

TransformLimits TransformLimits::defaultLimits()
{
    TransformLimits l;
    l.panBounds = QRectF(QPointF(-16000, -12000), QPointF(16000, 12000));
    l.allowedRotations = { 0.0, 1.5708, 3.14159, 4.71239 };
    return l;
}

QPointF TransformLimits::constrainPan(QPointF pan) const
{
    // std::clamp needs the lower bound not to exceed the upper one, so panBounds must have no
    // negative width or height. With the default limits (20000, -5) becomes (16000, -5).
    return QPointF(std::clamp(pan.x(), panBounds.left(), panBounds.right()),
        std::clamp(pan.y(), panBounds.top(), panBounds.bottom()));
}

double TransformLimits::nearestAllowedRotation(double x) const
{
    // Zero is the first candidate, so it is returned unless a listed angle is strictly nearer.
    // Without wrap-around 350 degrees, about 6.109 radians, goes to 4.71239 and not to 0, and
    // negative angles give 0.
    double best = std::abs(x);
    double result = 0.0;
    for (double r : allowedRotations) {
        if (std::abs(x - r) < best) {
            best = std::abs(x - r);
            result = r;
        }
    }
    return result;
}

TransformManagerComponent::TransformManagerComponent(CoordinateSystemPtr coordinateSystem)
    : m_state(TransformState::defaultState(CoordinateSystemComponent::referenceScreenSize))
    , m_limits(TransformLimits::defaultLimits())
    , m_coordinateSystem(std::move(coordinateSystem))
{
}

void TransformManagerComponent::update(const TransformState& next)
{
    // A change inside the equality tolerance is neither stored nor announced. The state is
    // replaced before the listeners run, so they read the new one.
    if (next == m_state)
        return;
    m_state = next;
    notifyListeners();
}

void TransformManagerComponent::setZoomLevel(double zoom, std::optional<QPointF> focalPoint)
{
    const double newZoom = std::clamp(zoom, m_limits.minZoom, m_limits.maxZoom);
    // Uses the clamped zoom, so the pan fits the zoom that is really applied.
    const double ratio = newZoom / m_state.scale;
    const QPointF focal = focalPoint.value_or(QPointF());
    // Scales the pan about the focal point so that this point stays put. From scale 1 to 2 with
    // focal (100, 0) and no pan, the pan becomes (-100, 0), and canvas point 100 still lands on 2
    // x 100 - 100 = 100. Constraining the pan at its bounds can shift it.
    const QPointF pan = m_limits.constrainPan(focal + (m_state.panOffset - focal) * ratio);
    update(m_state.copyWith({ .scale = newZoom,
        .panOffset = pan,
        .combinedMatrix = TransformState::matrixFor(pan, newZoom, m_state.rotationAngle) }));
}

void TransformManagerComponent::setPanOffset(QPointF offset)
{
    const QPointF pan = m_limits.constrainPan(offset);
    update(m_state.copyWith({ .panOffset = pan,
        .combinedMatrix = TransformState::matrixFor(pan, m_state.scale, m_state.rotationAngle) }));
}

void TransformManagerComponent::setRotation(double degrees, bool adjustPan)
{
    const double target = m_limits.nearestAllowedRotation(degrees * std::numbers::pi / 180.0);
    QPointF pan = m_state.panOffset;
    if (adjustPan) {
        const double delta = target - m_state.rotationAngle;
        if (std::abs(delta) > 0.01) {
            const double c = std::cos(delta);
            const double s = std::sin(delta);
            // Turns the pan by the same angle as the view: (10, 0) with a quarter turn becomes
            // about (0, 10).
            pan = m_limits.constrainPan(
                QPointF(pan.x() * c - pan.y() * s, pan.x() * s + pan.y() * c));
        }
    }
    update(m_state.copyWith({ .panOffset = pan,
        .rotationAngle = target,
        .combinedMatrix = TransformState::matrixFor(pan, m_state.scale, target) }));
}

void TransformManagerComponent::onScaleStart(QPointF focalPoint, std::chrono::microseconds time)
{
    // Adds a single sample. Unless more arrive through velocityTracker(), onScaleEnd finds too few
    // and takes the velocity as zero.
    m_velocityTracker.addPosition(time, focalPoint);
    update(m_state.copyWith({ .centerPoint = focalPoint, .activeGestureType = GestureType::zoom }));
}

std::optional<double> TransformManagerComponent::onScaleEnd()
{
    const QPointF velocity = m_velocityTracker.velocity().value_or(QPointF());
    std::optional<double> settle;
    // An unknown velocity counts as zero and therefore as slow. The bound is inclusive: (30, 40)
    // has length 50 and still settles. The velocity has to be read before the tracker is reset
    // below.
    if (std::hypot(velocity.x(), velocity.y()) <= 50.0)
        settle = m_limits.nearestAllowedRotation(m_state.rotationAngle);
    m_velocityTracker.reset();
    // The velocity takes no part in equality: keep it even when nothing else changes.
    m_state.velocity = velocity;
    update(m_state.copyWith({ .activeGestureType = GestureType::none }));
    return settle;
}

void TransformManagerComponent::fitFieldToScreen()
{
    // The margin is applied before the clamp, so an optimal fit of 0.1 gives 0.09 and ends at the
    // minimum zoom of 0.2.
    const double zoom = std::clamp(
        0.9 * m_coordinateSystem->calculateOptimalFieldFit(), m_limits.minZoom, m_limits.maxZoom);
    update(m_state.copyWith({ .scale = zoom,
        .panOffset = QPointF(),
        .rotationAngle = 0.0,
        .combinedMatrix = TransformState::matrixFor(QPointF(), zoom, 0.0) }));
}

void TransformManagerComponent::resetTransform()
{
    // Cleared even when the state is already the default and no listener is told.
    m_viewportRestored = false;
    update(TransformState::defaultState(m_coordinateSystem->screenSize()));
}

const state::Provider<TransformManagerPtr> transformManagerProvider { state::Lifetime::kept,
    [](state::Ref& ref) {
        auto manager
            = std::make_shared<TransformManagerComponent>(ref.watch(coordinateSystemProvider));
        ref.onDispose([manager] { manager->dispose(); });
        return manager;
    } };

TransformState TransformStateNotifier::build()
{
    const TransformManagerPtr manager = ref().watch(transformManagerProvider);
    // The manager stores the listener, so capturing a shared pointer to it there would make it
    // keep itself alive.
    std::weak_ptr<TransformManagerComponent> weak = manager;
    auto listener = std::make_shared<Subscription>(manager->addListener([this, weak] {
        if (const auto m = weak.lock(); m && mounted())
            setState(m->state());
    }));
    // Ends the subscription when this build is disposed, so the old manager stops calling into the
    // notifier.
    ref().onDispose([listener] { listener->reset(); });
    return manager->state();
}

QString TransformManagerComponent::toString() const
{
    return QStringLiteral("TransformManagerComponent(scale: ") + toStringAsFixed(m_state.scale, 2)
        + QStringLiteral(", pan: ") + toStringAsFixed(m_state.panOffset.x(), 1) + u','
        + toStringAsFixed(m_state.panOffset.y(), 1) + QStringLiteral(", rotation: ")
        + toStringAsFixed(rotationInDegrees(), 1) + QStringLiteral("\u00B0)");
}

} // namespace velmora
