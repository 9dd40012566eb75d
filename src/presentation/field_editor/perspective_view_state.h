#pragma once

#include "core/copy_arg.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace velmora {

// Whether the first-person view is on, whose eyes it uses, its field of view and the temporary
// look offset. Immutable value.
struct PerspectiveViewState {
    static constexpr double defaultFov = 1.5707963267948966; // 90 degrees
    static constexpr double minFov = 1.0471975511965976; // 60 degrees
    static constexpr double maxFov = 2.443460952792061; // 140 degrees
    static constexpr double maxLookYaw = 1.0471975511965976; // 60 degrees either way
    static constexpr double maxLookPitch = 0.3490658503988659; // 20 degrees either way

    bool isEnabled = false;
    std::optional<QString> viewpointPlayerId;
    double fov = defaultFov; // horizontal, radians
    double lookOffsetYaw = 0.0;
    double lookOffsetPitch = 0.0; // positive tilts the view down

    struct Changes {
        std::optional<bool> isEnabled {};
        CopyArg<QString> viewpointPlayerId {};
        std::optional<double> fov {};
        std::optional<double> lookOffsetYaw {};
        std::optional<double> lookOffsetPitch {};
    };
    PerspectiveViewState copyWith(const Changes& changes) const;

    friend bool operator==(const PerspectiveViewState&, const PerspectiveViewState&) = default;
    std::size_t hash() const;
    // "PerspectiveViewState(isEnabled: false, viewpointPlayerId: null, fov: 1.5707963267948966,
    // lookOffsetYaw: 0.0, lookOffsetPitch: 0.0)"
    QString toString() const;
};

// The holder of the first-person view's state; starts from the defaults and is disposed when
// no view watches it, so a newly opened editor starts from the defaults again. UI thread.
class PerspectiveViewNotifier final : public state::Notifier<PerspectiveViewState> {
public:
    PerspectiveViewState build() override { return {}; }

    // Flips isEnabled; keeps viewpoint and fov; both look offsets 0.
    void toggleEnabled();
    // Keeps isEnabled and fov; both look offsets 0.
    void setViewpointPlayer(std::optional<QString> id);
    // Back to the defaults.
    void disable();
    // Clamped to 60..140 degrees.
    void setFov(double fov);
    void resetLookOffset();
    // Yaw clamped to +-60 degrees, pitch to +-20 degrees.
    void adjustLookOffset(double yawChange, double pitchChange);
};

inline const state::NotifierProvider<PerspectiveViewNotifier> perspectiveViewProvider {
    state::Lifetime::autoDispose
};

} // namespace velmora
