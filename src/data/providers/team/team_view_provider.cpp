/*
 * Builds the view service from watched dependencies, so a replaced backend client, request
 * executor or box opener leads to a fresh service, while the instance already handed out stays as
 * it was.
 */
#include "data/providers/team/team_view_provider.h"

#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/network_providers.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/team/team_view_service.h"

#include "core/state/ref.h"

namespace velmora {

const state::Provider<std::shared_ptr<TeamViewService>> teamViewServiceProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        return std::make_shared<TeamViewService>(
            RemoteBackend::of(*ref.watch(supabaseServiceProvider)),
            ref.watch(requestExecutorProvider), ref.watch(boxOpenerProvider));
    }
};

} // namespace velmora
