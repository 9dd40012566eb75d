/*
 * Takes the first team the remote repository lists for the user as the current one, and gives none
 * when the list is empty.
 */
#include "data/providers/team/current_team_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/team_data_providers.h"
#include "data/repositories/team/remote_team_repository.h"

namespace velmora {

const state::FutureProvider<std::optional<Team>> currentTeamProvider { state::Lifetime::kept,
    [](state::Ref& ref) -> Task<std::optional<Team>> {
        const std::optional<QString> userId = ref.watch(currentUserIdProvider);
        const std::shared_ptr<RemoteTeamRepository> teams = ref.watch(remoteTeamRepositoryProvider);
        // Both dependencies are watched before this early exit, so a later sign-in or repository
        // runs the read again.
        if (!userId || !teams)
            co_return std::nullopt;
        const std::vector<Team> mine = co_await teams->getUserTeams();
        if (mine.empty())
            co_return std::nullopt;
        co_return mine.front();
    } };

} // namespace velmora
