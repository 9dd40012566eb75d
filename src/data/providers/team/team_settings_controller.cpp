#include "data/providers/team/team_settings_controller.h"

#include "data/providers/gamification/gamification_state.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_data_providers.h"
#include "data/repositories/team/local_team_repository.h"
#include "data/repositories/team/remote_team_repository.h"

#include "core/state/ref.h"

namespace velmora {

using Value = state::AsyncValue<std::monostate>;

Task<void> TeamSettingsController::setLeaderboardEnabled(QString teamId, bool enabled)
{
    const auto alive = keepAlive();
    setState(Value::loading().withPrevious(state()));
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    const std::shared_ptr<LocalTeamRepository> cache = ref().read(localTeamRepositoryProvider);
    try {
        Task<void> writing = remote->updateTeam(teamId, enabled);
        co_await writing;
    } catch (...) {
        if (mounted())
            setState(Value::failed(std::current_exception()));
        co_return;
    }
    std::exception_ptr cacheFailure;
    try {
        Task<void> opening = cache->initialize();
        co_await opening;
        Task<void> caching = cache->updateTeam(teamId, enabled);
        co_await caching;
    } catch (...) {
        cacheFailure = std::current_exception();
    }
    if (!mounted())
        co_return;
    try {
        Task<void> refreshing = ref().notifier(currentTeamProvider)->refreshTeam();
        co_await refreshing;
    } catch (...) {
        // The current team shows its own failure.
    }
    if (!mounted())
        co_return;
    ref().invalidate(teamLeaderboardProvider);
    setState(cacheFailure ? Value::failed(cacheFailure) : Value::data({}));
}

const state::AsyncNotifierProvider<TeamSettingsController> teamSettingsControllerProvider {
    state::Lifetime::autoDispose
};

} // namespace velmora
