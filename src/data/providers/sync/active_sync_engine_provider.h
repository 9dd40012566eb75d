#pragma once

#include "data/models/sync_models.h"
#include "data/providers/auth_provider.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "core/state/stream_provider.h"
#include "core/subscription.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class ConflictResolverFactory;
class ConflictResolverService;
class KeyManager;
class OfflineQueueService;
class SyncEngineFactory;
class SyncEngineService;

// What the engine's existence depends on in the authentication state, compared by value so the
// engine is rebuilt only when one of the four changes. Without a state: anonymous, no keys.
struct SyncAuthSelection {
    bool hasEncryptionKeys = false;
    bool isAnonymous = true;
    std::optional<AuthStatus> status {};
    std::optional<QString> userId {};

    // An authenticated, non-anonymous user with unlocked keys.
    bool allowsEngine() const
    {
        return status == AuthStatus::authenticated && !isAnonymous && hasEncryptionKeys;
    }
    friend bool operator==(const SyncAuthSelection&, const SyncAuthSelection&) = default;
};
// From authProvider. Disposed when unwatched.
extern const state::Provider<SyncAuthSelection> syncAuthSelectionProvider;

// The services every engine shares, built over the backend client service, the key manager,
// the device id service and the network health monitor. Kept.
extern const state::Provider<std::shared_ptr<SyncEngineFactory>> syncEngineFactoryProvider;

// The sync engine of the signed-in account, or none. It exists only for an authenticated,
// non-anonymous user with unlocked keys once the application has initialised; it is built over
// a coach and a player library of its own and runs its unified sync in the microtask after it
// is yielded. A change of the authentication selection or of the initialisation disposes it
// (and closes its libraries) and builds anew; sign-out also wipes the sync cursors. Kept.
extern const state::FutureProvider<std::shared_ptr<SyncEngineService>> activeSyncEngineProvider;

// How long sign-out lets the waiting changes travel before it goes on without them.
inline constexpr std::chrono::milliseconds waitingChangesSendLimit { 10000 };

// Sends what waits in `queue` through `engine` (none: nothing is sent) for at most `limit`, and
// gives the number of changes still waiting then: 0 without an opened queue. Never fails.
Task<int64_t> sendWaitingChanges(std::shared_ptr<SyncEngineService> engine,
    std::shared_ptr<OfflineQueueService> queue,
    std::chrono::milliseconds limit = waitingChangesSendLimit);
// The same with the container's active engine (when it is built) and offline queue.
Task<int64_t> sendWaitingChanges(state::ProviderContainer& container);

// The engine's manual sync once `engine` resolves; "Sync not available" without one.
Task<SyncResult> performActiveManualSync(Task<std::shared_ptr<SyncEngineService>> engine);

// The engine's status, mirrored: the default status while there is no engine (or it is being
// built), an error status with the failure's text when building failed, else the engine's
// current status and each one after it. Every synced status raises syncRevisionProvider by one,
// after the status is set. The root view listens to it to report sync failures. Disposed when
// unwatched. UI thread.
class SyncStatusNotifier : public state::Notifier<SyncStatus> {
public:
    SyncStatus build() override;

private:
    Subscription m_subscription;
};
extern const state::NotifierProvider<SyncStatusNotifier> syncStatusProvider;

// Each count the offline queue publishes (loading until its first). Disposed when unwatched.
extern const state::StreamProvider<int64_t> pendingSyncCountProvider;

// The number of operations waiting in the offline queue: the latest count of
// pendingSyncCountProvider, the queue's own count before the first; 0 without a queue. Disposed
// when unwatched. UI thread.
class PendingSyncCountNotifier : public state::Notifier<int64_t> {
public:
    int64_t build() override;
};
extern const state::NotifierProvider<PendingSyncCountNotifier> currentPendingSyncCountProvider;

// The lists of open conflicts of the active engine: one empty list without one (or while it is
// built or failed), else its list now and each list it publishes. Disposed when unwatched. UI
// thread.
class ActiveConflictsStreamNotifier : public state::AsyncNotifier<std::vector<SyncConflict>> {
public:
    Task<std::vector<SyncConflict>> build() override;

private:
    Subscription m_subscription;
};
extern const state::AsyncNotifierProvider<ActiveConflictsStreamNotifier>
    activeConflictsStreamProvider;

// The latest list of activeConflictsStreamProvider; empty while it has none or has failed.
// Disposed when unwatched. UI thread.
class ActiveConflictsNotifier : public state::Notifier<std::vector<SyncConflict>> {
public:
    std::vector<SyncConflict> build() override;
};
extern const state::NotifierProvider<ActiveConflictsNotifier> activeConflictsProvider;

// The resolver factory over the key manager and a play repository of its own. Kept.
extern const state::Provider<std::shared_ptr<ConflictResolverFactory>>
    conflictResolverFactoryProvider;

// A resolver over a coach and a player library of its own while an authenticated user has
// unlocked keys, else none; the libraries close when the account or its keys change. Kept.
extern const state::FutureProvider<std::shared_ptr<ConflictResolverService>>
    activeConflictResolverProvider;

// What the application installs over a bare container so that its window syncs: the offline
// queue over the application's boxes (opened, and closed with the container) and its readiness
// step in the start-up sequence.
std::vector<state::Override> syncApplicationOverrides();

} // namespace velmora
