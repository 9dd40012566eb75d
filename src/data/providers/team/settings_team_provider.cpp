/*
 * Passes the current team's future through unchanged, its errors included, and follows it when the
 * team provider is rebuilt.
 */
#include "data/providers/team/settings_team_provider.h"

#include "data/providers/team/current_team.h"

namespace velmora {

const state::FutureProvider<std::optional<Team>> settingsTeamProvider { state::Lifetime::kept,
    [](state::Ref& ref) -> Task<std::optional<Team>> {
        co_return co_await ref.watchFuture(currentTeamProvider);
    } };

} // namespace velmora
