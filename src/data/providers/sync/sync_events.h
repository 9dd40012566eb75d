#pragma once

#include "data/models/strategy.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_metadata.h"
#include "data/models/sync_models.h"
#include "data/services/sync/sync_coordinator_service.h"

#include "core/async/event_stream.h"
#include "core/async/task.h"
#include "core/state/provider.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace velmora {

// What the live document and the library caches use of the cloud sync engine: the coordinator
// (none until the sync state holders install one), a run counter and the stream of item events.

// None while the sync engine is not available.
inline const state::StateProvider<std::shared_ptr<SyncCoordinatorService>> syncCoordinatorProvider {
    state::Lifetime::kept, std::shared_ptr<SyncCoordinatorService>()
};

// Raised after each sync run.
inline const state::StateProvider<int> syncRevisionProvider { state::Lifetime::kept, 0 };

using SyncItemEventStream = EventStream<SyncItemEvent>;

// The engine's item events; one stream for the container's life.
inline const state::Provider<std::shared_ptr<SyncItemEventStream>> syncItemEventsProvider {
    state::Lifetime::kept, [](state::Ref&) { return std::make_shared<SyncItemEventStream>(); }
};

} // namespace velmora
