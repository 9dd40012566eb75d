#pragma once

#include "data/models/strategy.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_metadata.h"
#include "data/models/sync_models.h"

#include "core/async/event_stream.h"
#include "core/async/task.h"
#include "core/state/provider.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace velmora {

// What the live document and the library caches use of the cloud sync engine, in its least
// form until the engine exists: no coordinator, a run counter and the stream of item events.

// Queues a play's update for the cloud sync. UI thread.
class SyncCoordinatorService {
public:
    virtual ~SyncCoordinatorService() = default;
    // Enqueues an update of the play (its id, its version) and triggers a background sync.
    virtual Task<void> queueUpdate(Strategy strategy) = 0;
    // The library's other operations; until the engine takes them they queue nothing.
    virtual Task<void> queueCreate(Strategy) { co_return; }
    virtual Task<void> queueDelete(QString /*strategyId*/, int64_t /*version*/) { co_return; }
    virtual Task<void> queuePermanentDelete(QString /*strategyId*/) { co_return; }
    virtual Task<void> queueRestore(QString /*strategyId*/, int64_t /*version*/) { co_return; }
    virtual Task<void> queueTemplatePermanentDelete(QString /*templateId*/) { co_return; }
    virtual Task<void> queueTemplateRestore(QString /*templateId*/, int64_t /*version*/)
    {
        co_return;
    }
    virtual Task<void> queueStrategyGroupCreate(StrategyGroup) { co_return; }
    virtual Task<void> queueStrategyGroupUpdate(StrategyGroup) { co_return; }
    virtual Task<void> queueStrategyGroupDelete(QString /*groupId*/) { co_return; }
    virtual Task<void> queueTemplateUpdate(Strategy) { co_return; }
    virtual Task<void> queueTemplateDelete(QString /*templateId*/, int64_t /*version*/)
    {
        co_return;
    }
    virtual Task<void> queueTemplateGroupCreate(TemplateGroup) { co_return; }
    virtual Task<void> queueTemplateGroupUpdate(TemplateGroup) { co_return; }
    virtual Task<void> queueTemplateGroupDelete(QString /*groupId*/) { co_return; }
};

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
