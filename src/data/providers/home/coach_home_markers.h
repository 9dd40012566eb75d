#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <QString>

#include <optional>

namespace velmora {

// How far the prompt to keep a guest's plays has gone; it never goes back.
enum class ClaimPromptState { none, pending, shown, dismissed, accepted };
QString claimPromptStateName(ClaimPromptState state);
// The state named `name`; none for a missing or unknown name.
ClaimPromptState parseClaimPromptState(const std::optional<QString>& name);

// What the coach home remembers across launches.
struct CoachHomeMarkers {
    ClaimPromptState claim = ClaimPromptState::none;
    bool discoverTipShown = false;
    bool tutorialsSkipped = false;
    friend bool operator==(const CoachHomeMarkers&, const CoachHomeMarkers&) = default;
};

// The markers "coach_claim_prompt", "coach_discover_tip_shown" and "coach_tutorials_skipped" of
// the metadata box, loaded once; every change is stored before it is published, and a failed
// write keeps the state as it was. The operations never fail. Kept; UI thread.
class CoachHomeMarkersManager : public state::AsyncNotifier<CoachHomeMarkers> {
public:
    Task<CoachHomeMarkers> build() override;

    // A guest reached a moment worth keeping: `none` becomes `pending` once loaded.
    Task<void> markClaimEligible(bool eligible);
    Task<void> markClaimShown();
    Task<void> dismissClaim();
    Task<void> acceptClaim();
    Task<void> markDiscoverTipShown();
    Task<void> skipTutorials();
    Task<void> restoreTutorials();

private:
    Task<CoachHomeMarkers> load();
    Task<void> setClaim(ClaimPromptState next, std::optional<ClaimPromptState> onlyFrom,
        std::optional<CoachHomeMarkers> known = std::nullopt);
    Task<void> setSkipped(bool skipped);
    // The loaded markers, waiting for the load in flight; none when it failed.
    Task<std::optional<CoachHomeMarkers>> settled();

    std::optional<Task<CoachHomeMarkers>> m_loading;
};

extern const state::AsyncNotifierProvider<CoachHomeMarkersManager> coachHomeMarkersManagerProvider;

} // namespace velmora
