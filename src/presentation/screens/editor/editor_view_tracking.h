#pragma once

#include "data/models/json_fwd.h"

#include "core/async/task.h"
#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "core/subscription.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class TeamViewRecorder;
class TeamViewTracker;

// The view service the editor records a team play's viewings with; replaced in tests.
extern const state::Provider<std::shared_ptr<TeamViewRecorder>> editorViewRecorderProvider;

// The team strategy a viewing is recorded under: the route's id, else the one a team copy's
// metadata names.
std::optional<QString> trackedTeamStrategyId(
    const std::optional<QString>& routeId, const Json* document);

// One editor screen's record of a team play's viewing: started once the play is ready, told of
// every frame change, paused while the application is not in front, finished on the way out.
// The tracker keeps its recorder, so a finish still lands after the screen's holders are gone.
// The container must outlive it. UI thread.
class EditorViewTracking {
public:
    explicit EditorViewTracking(state::ProviderContainer& container);
    ~EditorViewTracking();
    EditorViewTracking(const EditorViewTracking&) = delete;
    EditorViewTracking& operator=(const EditorViewTracking&) = delete;

    // With both ids and a signed-in user, and only the first time: makes the tracker, starts
    // the view and follows the frames and the application's lifecycle.
    void startIfNeeded(const std::optional<QString>& teamId,
        const std::optional<QString>& teamStrategyId, const Json* document);
    bool tracking() const { return m_tracker != nullptr; }
    const std::shared_ptr<TeamViewTracker>& tracker() const { return m_tracker; }

    // Reports the frame reached and finishes an open view, then refreshes the player's
    // achievements and the team leaderboard without waiting for them.
    Task<void> finish();
    // Flags the view on the backend and, only when that worked, in the tracker. False without
    // a tracker or when the backend refused.
    Task<bool> markNeedsClarification(std::optional<QString> question);

private:
    void reportFrame();

    state::ProviderContainer* m_container;
    std::shared_ptr<TeamViewRecorder> m_recorder;
    std::shared_ptr<TeamViewTracker> m_tracker;
    state::ProviderSubscription<int> m_frameListener;
    Subscription m_lifecycle;
};

} // namespace velmora
