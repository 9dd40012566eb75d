/*
 * Every change to the perspective view goes through copyWith: the notifier's methods build a
 * complete new state from the current one and hand it to setState, so no field is edited in place.
 * Fields left out of a change keep their values. Changing whose eyes are used, or switching the
 * view on or off, also returns the look offsets to zero, while a new fov leaves them alone.
 */
#include "presentation/field_editor/perspective_view_state.h"

#include "core/numbers.h"

#include <QHashFunctions>

#include <algorithm>
#include <functional>

namespace velmora {

PerspectiveViewState PerspectiveViewState::copyWith(const Changes& changes) const
{
    PerspectiveViewState next = *this;
    next.isEnabled = changes.isEnabled.value_or(isEnabled);
    next.viewpointPlayerId = changes.viewpointPlayerId.apply(viewpointPlayerId);
    next.fov = changes.fov.value_or(fov);
    next.lookOffsetYaw = changes.lookOffsetYaw.value_or(lookOffsetYaw);
    next.lookOffsetPitch = changes.lookOffsetPitch.value_or(lookOffsetPitch);
    return next;
}

std::size_t PerspectiveViewState::hash() const
{
    std::size_t h = std::hash<bool> {}(isEnabled);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    // An absent viewpoint still mixes in a fixed number, so equal states hash alike. Mixing
    // depends on order, so yaw and pitch are not interchangeable.
    mix(viewpointPlayerId ? qHash(*viewpointPlayerId) : 0x51ed27);
    mix(std::hash<double> {}(fov));
    mix(std::hash<double> {}(lookOffsetYaw));
    mix(std::hash<double> {}(lookOffsetPitch));
    return h;
}

QString PerspectiveViewState::toString() const
{
    // All five values go into one arg call, so a player id that itself contains "%3" is not taken
    // for a placeholder.
    return QStringLiteral("PerspectiveViewState(isEnabled: %1, viewpointPlayerId: %2, fov: %3, "
                          "lookOffsetYaw: %4, lookOffsetPitch: %5)")
        .arg(isEnabled ? QStringLiteral("true") : QStringLiteral("false"),
            viewpointPlayerId.value_or(QStringLiteral("null")), formatDouble(fov),
            formatDouble(lookOffsetYaw), formatDouble(lookOffsetPitch));
}

void PerspectiveViewNotifier::toggleEnabled()
{
    setState(state().copyWith(
        { .isEnabled = !state().isEnabled, .lookOffsetYaw = 0.0, .lookOffsetPitch = 0.0 }));
}

void PerspectiveViewNotifier::setViewpointPlayer(std::optional<QString> id)
{
    // CopyArg can tell a field left out, which keeps the viewpoint, from an explicit nullopt,
    // which clears it; a plain optional could not.
    setState(state().copyWith({ .viewpointPlayerId = id ? CopyArg<QString>(*id) : std::nullopt,
        .lookOffsetYaw = 0.0,
        .lookOffsetPitch = 0.0 }));
}

void PerspectiveViewNotifier::disable()
{
    setState({});
}

void PerspectiveViewNotifier::setFov(double fov)
{
    setState(state().copyWith(
        { .fov = std::clamp(fov, PerspectiveViewState::minFov, PerspectiveViewState::maxFov) }));
}

void PerspectiveViewNotifier::resetLookOffset()
{
    setState(state().copyWith({ .lookOffsetYaw = 0.0, .lookOffsetPitch = 0.0 }));
}

void PerspectiveViewNotifier::adjustLookOffset(double yawChange, double pitchChange)
{
    // The clamped sum is stored, so excess is not remembered: yaw 1.0 plus 0.2 stops at about
    // 1.047, and a following -0.2 gives about 0.847.
    const PerspectiveViewState& s = state();
    setState(s.copyWith({ .lookOffsetYaw = std::clamp(s.lookOffsetYaw + yawChange,
                              -PerspectiveViewState::maxLookYaw, PerspectiveViewState::maxLookYaw),
        .lookOffsetPitch = std::clamp(s.lookOffsetPitch + pitchChange,
            -PerspectiveViewState::maxLookPitch, PerspectiveViewState::maxLookPitch) }));
}

} // namespace velmora
