#pragma once

#include "data/models/sync_remote_models.h"
#include "data/providers/sync/sync_events.h"
#include "data/services/sync/offline_queue_service.h"

#include "core/async/task.h"
#include "core/date_time.h"
#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// What the library screens use of the cloud besides the coordinator, in its least form until
// the sync engine lands: the can-sync flag (false), no offline queue and no remote rows. The
// application, or a test, installs the real ones. UI thread.

// True only for a signed-in user whose encryption keys are unlocked.
inline const state::StateProvider<bool> canSyncProvider { state::Lifetime::kept, false };

// The queue of operations waiting for the cloud (none until the sync state holders install it).
inline const state::StateProvider<std::shared_ptr<OfflineQueueService>> offlineQueueProvider {
    state::Lifetime::kept, std::shared_ptr<OfflineQueueService>()
};

// The cloud's plays: their rows, a copy without storing it, and a copy stored over the local one.
class CloudPlayService {
public:
    virtual ~CloudPlayService() = default;
    // None when the cloud has no row for the play.
    virtual Task<std::optional<RemoteStrategyMetadata>> fetchMetadata(QString strategyId) = 0;
    // The cloud play, not stored; none when the cloud has no such play.
    virtual Task<std::optional<Strategy>> fetchStrategyPreview(QString strategyId) = 0;
    // Downloads the play and stores it over the local copy.
    virtual Task<void> downloadStrategy(QString strategyId) = 0;
};
inline const state::StateProvider<std::shared_ptr<CloudPlayService>> cloudPlayServiceProvider {
    state::Lifetime::kept, std::shared_ptr<CloudPlayService>()
};

} // namespace velmora
