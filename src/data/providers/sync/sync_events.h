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

// What the live document and the library caches use of the cloud sync engine: the coordinator,
// a run counter and the stream of item events.

// The coordinator over the offline queue while an authenticated user has unlocked keys, made
// anew when that changes; none otherwise and while there is no queue. Kept.
extern const state::StateProvider<std::shared_ptr<SyncCoordinatorService>> syncCoordinatorProvider;

// Raised after each sync run.
inline const state::StateProvider<int> syncRevisionProvider { state::Lifetime::kept, 0 };

using SyncItemEventStream = EventStream<SyncItemEvent>;

// The item events of the active engine, whichever engine it is; one stream for the container's
// life.
inline const state::Provider<std::shared_ptr<SyncItemEventStream>> syncItemEventsProvider {
    state::Lifetime::kept, [](state::Ref&) { return std::make_shared<SyncItemEventStream>(); }
};

} // namespace velmora
