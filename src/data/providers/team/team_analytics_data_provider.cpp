#include "data/providers/team/team_analytics_data_provider.h"

#include "data/providers/network_providers.h"
#include "data/repositories/team_analytics/team_analytics_repository.h"

#include "core/state/ref.h"

namespace velmora {

const state::Provider<std::shared_ptr<TeamAnalyticsRepository>> teamAnalyticsRepositoryProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        return std::make_shared<TeamAnalyticsRepository>(
            RemoteBackend::of(*ref.watch(supabaseServiceProvider)),
            ref.watch(requestExecutorProvider));
    }
};

} // namespace velmora
