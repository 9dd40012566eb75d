#include "data/providers/sync/active_sync_engine_provider.h"

#include "data/services/sync/sync_engine_service.h"

namespace velmora {

const state::FutureProvider<std::shared_ptr<SyncEngineService>> activeSyncEngineProvider {
    state::Lifetime::autoDispose,
    [](state::Ref&) { return Task<std::shared_ptr<SyncEngineService>>::ready(nullptr); }
};

} // namespace velmora
