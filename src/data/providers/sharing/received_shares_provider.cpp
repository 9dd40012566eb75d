/*
 * Holds the list of shares the user has received, with the update status of each one checked, and
 * passes the work on them to `ReceivedShareService`. The methods that change stored shares let the
 * service finish and then call `refresh`, which reads the list from storage again.
 * `checkForUpdates` only records a status in the held state. The service is built over the current
 * role's storage and cannot be had while that is closed.
 */
#include "data/providers/sharing/received_shares_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/remote/remote_row_parsing.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/sharing/cloud_share_service.h"
#include "data/services/sharing/received_share_service.h"

#include "core/network/error_text.h"
#include "core/platform_errors.h"

namespace velmora {

// Goes by the id of the locally stored copy, not the share's own id. The first match wins, and it
// is returned as a copy.
std::optional<ReceivedShare> ReceivedSharesState::getByStrategyId(const QString& strategyId) const
{
    for (const ReceivedShare& share : shares)
        if (share.cachedStrategyId() == strategyId)
            return share;
    return std::nullopt;
}

std::optional<ShareUpdateStatus> ReceivedSharesState::getUpdateStatus(
    const QString& strategyId) const
{
    // Statuses are kept by share id while the screens know the strategy id, so the share is looked
    // up first. None means either no such share or one not checked since the last reload.
    const std::optional<ReceivedShare> share = getByStrategyId(strategyId);
    if (!share)
        return std::nullopt;
    const ShareUpdateStatus* status = updateStatuses.find(share->id());
    return status ? std::optional<ShareUpdateStatus>(*status) : std::nullopt;
}

Task<ReceivedSharesState> ReceivedSharesCache::build()
{
    // Watched for its effect alone: another user signing in or out builds the list again.
    ref().watch(currentUserIdProvider);
    // A role switch changes the storage without rebuilding this holder: the list must follow,
    // or the screens offer copies of the other role's box.
    ref().listen(roleAwareStorageRepositoryProvider,
        [this](const std::optional<state::AsyncValue<std::shared_ptr<StorageRepository>>>& before,
            const state::AsyncValue<std::shared_ptr<StorageRepository>>& after) {
            // Compares the repositories by address, so a notification that carries the same
            // storage again does not reload.
            const auto pointer
                = [](const state::AsyncValue<std::shared_ptr<StorageRepository>>& v) {
                      return v.hasValue() ? v.value()->get() : nullptr;
                  };
            // Nobody awaits this refresh, so its outcome is taken and dropped here. Before the
            // first state exists there is nothing to replace and no refresh starts.
            if (before && before->hasValue() && after.hasValue()
                && pointer(*before) != pointer(after) && hasState())
                refresh().then([](const Task<void>& done) { (void)done.error(); });
        });
    // `build` is no coroutine itself: the watch and the listener are in place before the load's
    // task is handed on.
    return loadShares();
}

// Turns every failure into a state with an error text, so neither `build` nor `refresh` fails over
// storage. Storage that is not open gives an empty list without an error.
Task<ReceivedSharesState> ReceivedSharesCache::loadShares()
{
    const auto alive = keepAlive();
    try {
        // Read, not watched: the listener set up in `build` deals with changes of storage.
        const state::AsyncValue<std::shared_ptr<StorageRepository>> storage
            = ref().read(roleAwareStorageRepositoryProvider);
        if (!storage.hasValue() || !*storage.value())
            co_return ReceivedSharesState {};
        const std::shared_ptr<StorageRepository> repository = *storage.value();
        Task<std::vector<ReceivedShare>> reading
            = repository->receivedShares().getAllReceivedShares();
        std::vector<ReceivedShare> shares = co_await reading;
        // Holds no update statuses, so a reload also forgets the results of earlier checks.
        co_return ReceivedSharesState { .shares = std::move(shares) };
    } catch (...) {
        co_return ReceivedSharesState { .error = userErrorText(std::current_exception()) };
    }
}

// Waits for the list if it is still loading. A load that failed yields an empty list here, as its
// error stays in the state.
Task<std::vector<ReceivedShare>> ReceivedSharesCache::receivedShares()
{
    const auto alive = keepAlive();
    Task<ReceivedSharesState> reading = ref().readFuture(receivedSharesCacheProvider);
    const ReceivedSharesState state = co_await reading;
    co_return state.shares;
}

Task<void> ReceivedSharesCache::refresh()
{
    const auto alive = keepAlive();
    ReceivedSharesState loading;
    // Starts from the shares now shown, so that they stay visible while loading; without a state
    // it starts from an empty list.
    if (hasState() && state().hasValue())
        loading = *state().value();
    loading.isLoading = true;
    loading.error.reset();
    setState(state::AsyncValue<ReceivedSharesState>::data(std::move(loading)));
    Task<ReceivedSharesState> reading = loadShares();
    ReceivedSharesState next = co_await reading;
    // Replaces the whole state, which also ends `isLoading`.
    if (mounted())
        setState(state::AsyncValue<ReceivedSharesState>::data(std::move(next)));
}

std::shared_ptr<ReceivedShareService> ReceivedSharesCache::service() const
{
    return ref().read(receivedShareServiceProvider);
}

// Stores a shared strategy and returns its record. Errors from the service go to the caller, and
// the list is then left as it was.
Task<ReceivedShare> ReceivedSharesCache::importShare(bool liveUpdating, QString shareId,
    std::optional<QByteArray> linkKey, std::optional<QString> shareName, Strategy strategy)
{
    const auto alive = keepAlive();
    const std::shared_ptr<ReceivedShareService> shares = service();
    ReceivedShare record;
    // Live updating needs the link key as well: asked for without one, the share is imported
    // anonymously.
    if (liveUpdating && linkKey) {
        Task<ReceivedShare> importing
            = shares->importShareAuthenticated(shareId, std::move(*linkKey), shareName, strategy);
        // Moving the value out leaves the optional engaged, so it is reset to hold no key during
        // the wait.
        linkKey.reset();
        record = co_await importing;
    } else {
        // The anonymous import takes no key, so the bytes are overwritten before the wait begins.
        if (linkKey)
            linkKey->fill('\0');
        Task<ReceivedShare> importing = shares->importShareAnonymous(shareId, shareName, strategy);
        record = co_await importing;
    }
    if (mounted()) {
        // The stored copy is listed by the library at once, not after its next reload.
        ref().invalidate(strategiesMetadataCacheProvider);
        Task<void> reloading = refresh();
        co_await reloading;
    }
    co_return record;
}

Task<ShareUpdateResult> ReceivedSharesCache::checkForUpdates(ReceivedShare share)
{
    const auto alive = keepAlive();
    Task<ShareUpdateResult> checking = service()->checkForUpdates(share);
    const ShareUpdateResult result = co_await checking;
    // The state is copied after the wait, so shares that arrived meanwhile are kept. Only this
    // share's status changes, and storage is not read again.
    if (mounted() && hasState() && state().hasValue()) {
        ReceivedSharesState next = *state().value();
        next.updateStatuses.set(share.id(), result.status);
        next.error.reset();
        setState(state::AsyncValue<ReceivedSharesState>::data(std::move(next)));
    }
    co_return result;
}

// The refresh is awaited before returning, so the caller finds the list already reloaded. If the
// service fails, the error goes out before any refresh.
Task<Strategy> ReceivedSharesCache::applyUpdate(ReceivedShare share)
{
    const auto alive = keepAlive();
    Task<Strategy> applying = service()->applyUpdate(share);
    Strategy updated = co_await applying;
    if (mounted()) {
        Task<void> reloading = refresh();
        co_await reloading;
    }
    co_return updated;
}

// Leaves the handling of a share that has ended to the service, then reloads so that the list
// shows what storage now holds.
Task<void> ReceivedSharesCache::handleTerminalStatus(ReceivedShare share)
{
    const auto alive = keepAlive();
    Task<void> removing = service()->handleTerminalShareStatus(share);
    co_await removing;
    if (mounted()) {
        Task<void> reloading = refresh();
        co_await reloading;
    }
}

// The key is taken by value and moved on to the service. Should the upgrade fail, the caller gets
// the error and the list is not reloaded.
Task<ReceivedShare> ReceivedSharesCache::upgradeToLiveUpdating(
    ReceivedShare share, QByteArray linkKey)
{
    const auto alive = keepAlive();
    Task<ReceivedShare> upgrading = service()->upgradeToLiveUpdating(share, std::move(linkKey));
    const ReceivedShare updated = co_await upgrading;
    if (mounted()) {
        Task<void> reloading = refresh();
        co_await reloading;
    }
    co_return updated;
}

const state::AsyncNotifierProvider<ReceivedSharesCache> receivedSharesCacheProvider {
    state::Lifetime::kept
};

// Assembles the service from what is available now; a change in anything watched builds a new one.
const state::Provider<std::shared_ptr<ReceivedShareService>> receivedShareServiceProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) {
        ReceivedShareService::Parts parts;
        parts.cloud = ref.watch(cloudShareServiceProvider);
        // A default-constructed service takes the place of an absent one, so `parts.cloud` is
        // never null.
        if (!parts.cloud)
            parts.cloud = std::make_shared<CloudShareService>();
        parts.keys = ref.watch(backendKeyManagerProvider);
        parts.crypto = ref.watch(cryptoServiceProvider);
        // The remote repository is asked for only once the backend client is initialised; until
        // then the part stays null.
        parts.remote = SupabaseClientService::isInitialized()
            ? ref.watch(remoteReceivedShareRepositoryProvider)
            : nullptr;
        if (SupabaseClientService::isInitialized()) {
            SupabaseClientService* backend = ref.watch(supabaseServiceProvider);
            // A function and not a fixed id, so each call gives the user signed in at that moment.
            parts.userId = [backend] { return RemoteBackend::of(*backend).currentUserId(); };
        }
        const state::AsyncValue<std::shared_ptr<StorageRepository>> storage
            = ref.watch(roleAwareStorageRepositoryProvider);
        // Storage is watched before this throws, so its opening builds the provider again.
        if (!storage.hasValue() || !*storage.value())
            throw StateError(QStringLiteral("Storage repository not initialized"));
        const std::shared_ptr<StorageRepository> repository = *storage.value();
        // Both are plain addresses inside the repository. `parts.owner` shares its ownership, so
        // they stay valid as long as the service holds the parts.
        parts.local = &repository->receivedShares();
        parts.strategies = &repository->strategies();
        parts.owner = repository;
        return std::make_shared<ReceivedShareService>(std::move(parts));
    }
};

const state::ProviderFamily<std::optional<ShareUpdateStatus>, QString> shareUpdateStatusProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref, const QString& strategyId) {
        const state::AsyncValue<ReceivedSharesState> cache = ref.watch(receivedSharesCacheProvider);
        // None while the list has no value yet, just as for a strategy that is no received share.
        return cache.hasValue() ? cache.value()->getUpdateStatus(strategyId) : std::nullopt;
    }
};

} // namespace velmora
