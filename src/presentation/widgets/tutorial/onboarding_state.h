#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <optional>

namespace velmora {

// The onboarding flags of the current role.
struct OnboardingFlags {
    // The role has not completed onboarding; false without a role.
    bool needsOnboarding = false;
    // The library's tour is done for the role; none without a role.
    std::optional<bool> browser;
    friend bool operator==(const OnboardingFlags&, const OnboardingFlags&) = default;
};

// The stored onboarding flags ("onboarding_<role>_completed", "onboarding_<role>_browser") of
// the current role, read from the open storage's metadata and again whenever the role changes.
// An unreadable entry fails the state. UI thread.
class OnboardingState : public state::AsyncNotifier<OnboardingFlags> {
public:
    Task<OnboardingFlags> build() override;
    // Marks the library's tour done for both roles and, the tour being the role's last one,
    // onboarding complete for the current role; then reads the flags again. Nothing without a
    // role. Storage failures propagate.
    Task<void> completeTour();
    // Removes the onboarding flags of both roles, then the version and the time last shown, and
    // reads the flags again. Storage failures propagate; flags already removed stay removed.
    Task<void> reset();
};

// Kept.
extern const state::AsyncNotifierProvider<OnboardingState> onboardingStateProvider;

} // namespace velmora
