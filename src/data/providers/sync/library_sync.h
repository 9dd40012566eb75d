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

// What the library screens use of the cloud besides the coordinator: whether the account can
// sync, the offline queue and the cloud's plays. UI thread.

// True only for an authenticated (not anonymous) user whose encryption keys are unlocked; from
// the authentication state. Disposed when unwatched.
extern const state::Provider<bool> canSyncProvider;

// The queue of operations waiting for the cloud: none in a bare container; the application
// installs the one over its boxes (syncApplicationOverrides).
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
