#include "data/providers/sharing/share_provider.h"

#include "core/state/provider_container.h"
#include "data/models/id_utils.h"
#include "data/network/adapters/connectivity.h"
#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/sync/sync_events.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/sharing/remote_owned_share_repository.h"
#include "data/repositories/sharing/remote_received_share_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/sharing/cloud_share_service.h"
#include "data/services/sharing/owned_share_service.h"
#include "data/services/sync/sync_coordinator_service.h"

#include "core/errors/business_exceptions.h"
#include "core/network/error_text.h"

namespace velmora {

namespace {

template<typename Repository> std::shared_ptr<Repository> repositoryOf(state::Ref& ref)
{
    SupabaseClientService* service = ref.watch(supabaseServiceProvider);
    return std::make_shared<Repository>(
        RemoteBackend::of(*service), ref.watch(requestExecutorProvider));
}

std::shared_ptr<CloudShareService> serviceOrOffline(const state::Ref& ref)
{
    std::shared_ptr<CloudShareService> service = ref.read(cloudShareServiceProvider);
    return service ? service : std::make_shared<CloudShareService>();
}

} // namespace

const state::Provider<std::shared_ptr<RemoteOwnedShareRepository>>
    remoteOwnedShareRepositoryProvider { state::Lifetime::kept,
        [](state::Ref& ref) { return repositoryOf<RemoteOwnedShareRepository>(ref); } };

const state::Provider<std::shared_ptr<RemoteReceivedShareRepository>>
    remoteReceivedShareRepositoryProvider { state::Lifetime::kept,
        [](state::Ref& ref) { return repositoryOf<RemoteReceivedShareRepository>(ref); } };

const state::Provider<std::shared_ptr<CloudShareService>> cloudShareServiceProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) -> std::shared_ptr<CloudShareService> {
        CloudShareService::Parts parts;
        parts.findBackend = []() -> std::optional<RemoteBackend> {
            if (!SupabaseClientService::isInitialized())
                return std::nullopt;
            return RemoteBackend::of(SupabaseClientService::instance());
        };
        parts.isReachable = [] {
            if (!SupabaseClientService::isInitialized())
                return false;
            SupabaseClientService& service = SupabaseClientService::instance();
            return service.isConfigured()
                && !service.connectivity()->current().contains(QStringLiteral("none"));
        };
        parts.keys = ref.watch(backendKeyManagerProvider);
        parts.crypto = ref.watch(cryptoServiceProvider);
        parts.executor = ref.watch(requestExecutorProvider);
        return std::make_shared<CloudShareService>(std::move(parts));
    }
};

std::shared_ptr<OwnedShareService> makeOwnedShareService(state::ProviderContainer& container)
{
    OwnedShareService::Parts parts;
    parts.cloud = container.read(cloudShareServiceProvider);
    parts.keys = container.read(backendKeyManagerProvider);
    parts.crypto = container.read(cryptoServiceProvider);
    state::ProviderContainer* owner = &container;
    parts.local = [owner]() -> OwnedShareRepository* {
        if (!owner->exists(roleAwareStorageRepositoryProvider))
            return nullptr;
        const auto storage = owner->read(roleAwareStorageRepositoryProvider);
        if (!storage.hasValue() || !*storage.value() || !(*storage.value())->isInitialized())
            return nullptr;
        return &(*storage.value())->ownedShares();
    };
    parts.remote = [owner]() -> std::shared_ptr<RemoteOwnedShareRepository> {
        if (!SupabaseClientService::isInitialized())
            return nullptr;
        return owner->read(remoteOwnedShareRepositoryProvider);
    };
    parts.userId = []() -> std::optional<QString> {
        if (!SupabaseClientService::isInitialized())
            return std::nullopt;
        return RemoteBackend::of(SupabaseClientService::instance()).currentUserId();
    };
    return std::make_shared<OwnedShareService>(std::move(parts));
}

// ---- CreateShare

Task<ShareResult> CreateShare::create(Strategy strategy, ShareOptions options)
{
    const auto alive = keepAlive();
    setState({ .isLoading = true });
    const std::shared_ptr<CloudShareService> service = serviceOrOffline(ref());
    const std::shared_ptr<OwnedShareService> owned = ref().read(ownedShareServiceProvider);
    std::optional<QByteArray> contentKey;
    std::exception_ptr failure;
    ShareResult result;
    try {
        Task<ShareResult> creating = service->createShare(
            strategy, options, [&contentKey](QByteArray key) { contentKey = std::move(key); });
        result = co_await creating;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (mounted())
            setState({ .error = userErrorText(failure) });
        std::rethrow_exception(failure);
    }
    if (contentKey && owned) {
        try {
            Task<OwnedShare> tracking
                = owned->trackOwnedShare(result.shareId, result.shareKeyFragment(), options.name,
                    std::move(*contentKey), strategy.id(), strategy.name());
            co_await tracking;
        } catch (...) {
            // The link exists on the backend; only this device's record of it is missing.
        }
    }
    if (contentKey)
        contentKey->fill('\0');
    if (mounted()) {
        setState({ .result = result });
        ref().invalidate(sharesProvider);
    }
    co_return result;
}

const state::NotifierProvider<CreateShare> createShareProvider { state::Lifetime::autoDispose };

// ---- RetrieveShare

ShareError RetrieveShare::errorKindOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ShareAccessException& e) {
        if (e.code() == QStringLiteral("OFFLINE"))
            return ShareError::networkError;
        if (e.wasRevoked().value_or(false))
            return ShareError::revoked;
        if (e.wasExpired().value_or(false))
            return ShareError::expired;
        if (e.viewLimitReached().value_or(false))
            return ShareError::viewLimitReached;
        if (e.accessDeniedReason() == QStringLiteral("not_found"))
            return ShareError::notFound;
        if (e.accessDeniedReason() == QStringLiteral("paused"))
            return ShareError::paused;
        return ShareError::unknown;
    } catch (const ShareDecryptionException&) {
        return ShareError::decryptionFailed;
    } catch (const ShareException& e) {
        return e.code() == QStringLiteral("OFFLINE") ? ShareError::networkError
                                                     : ShareError::unknown;
    } catch (...) {
        return ShareError::unknown;
    }
}

Task<bool> RetrieveShare::stillServes(QString shareId)
{
    try {
        Task<std::optional<ShareChecksumResult>> reading
            = serviceOrOffline(ref())->getShareChecksum(shareId);
        const std::optional<ShareChecksumResult> result = co_await reading;
        co_return result && result->isValid;
    } catch (...) {
        // A link whose state cannot be read keeps being shown.
        co_return true;
    }
}

Task<std::optional<Strategy>> RetrieveShare::retrieve(QString shareId, QString linkKey)
{
    const auto alive = keepAlive();
    if (state().shareId == shareId && state().strategy) {
        const Strategy kept = *state().strategy;
        Task<bool> asking = stillServes(shareId);
        const bool serves = co_await asking;
        if (!mounted())
            co_return std::nullopt;
        if (serves)
            co_return kept;
    }
    setState({ .isLoading = true });
    const std::shared_ptr<CloudShareService> service = serviceOrOffline(ref());
    std::exception_ptr failure;
    try {
        Task<RetrievedShareData> retrieving = service->retrieveShare(shareId, linkKey, true);
        linkKey.fill(QChar(0));
        RetrievedShareData data = co_await retrieving;
        service->logAccess(shareId, QStringLiteral("view")).then([](const Task<void>& done) {
            (void)done.error();
        });
        if (mounted())
            setState({ .strategy = data.strategy,
                .shareId = shareId,
                .allowCopying = data.allowCopying,
                .allowEditing = data.allowEditing,
                .shareName = data.shareName });
        co_return data.strategy;
    } catch (...) {
        failure = std::current_exception();
    }
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const ShareException& e) {
        message = e.message();
    } catch (...) {
        message = errorText(failure);
    }
    if (mounted())
        setState({ .error = message, .errorType = errorKindOf(failure) });
    co_return std::nullopt;
}

Task<bool> RetrieveShare::importStrategy(Strategy strategy, QString shareId)
{
    const auto alive = keepAlive();
    try {
        Task<std::shared_ptr<StorageRepository>> opening
            = ref().readFuture(roleAwareStorageRepositoryProvider);
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        if (!mounted())
            co_return false;
        Json metadata
            = strategy.metadata().json().is_object() ? strategy.metadata().json() : Json::object();
        metadata["originalId"] = strategy.id().toStdString();
        metadata["originalGroupId"]
            = strategy.groupId() ? Json(strategy.groupId()->toStdString()) : Json(nullptr);
        metadata["isImported"] = true;
        metadata["importedFrom"] = "cloud_share";
        metadata["shareId"] = shareId.toStdString();
        metadata["importedAt"] = DateTime::now().toIso8601().toStdString();
        Strategy::Changes changes;
        changes.id = IdUtils::generateStrategyId();
        changes.metadata = JsonMap(std::move(metadata));
        changes.groupId = CopyArg<QString>::clear();
        // The copy is the recipient's own new play: not the sender's, and never synced yet.
        changes.ownerUserId = CopyArg<QString>::clear();
        changes.checksum = CopyArg<QString>::clear();
        const Strategy copy = strategy.copyWith(changes);
        Task<QString> storing = storage->strategies().createStrategy(copy);
        co_await storing;
        if (!mounted())
            co_return false;
        // The library lists the copy at once, not after its next reload.
        ref().invalidate(strategiesMetadataCacheProvider);
        // The copy is stored: answering false now would make a retry store a second one. A
        // failed queueing is caught up by the sync's next pass over the library.
        if (const auto coordinator = ref().read(syncCoordinatorProvider)) {
            try {
                Task<void> queueing = coordinator->queueCreate(copy);
                co_await queueing;
            } catch (...) {
            }
        }
        co_return true;
    } catch (...) {
        co_return false;
    }
}

const state::NotifierProvider<RetrieveShare> retrieveShareProvider { state::Lifetime::kept };

// ---- Shares

int64_t ShareState::liveCountAt(const DateTime& now) const
{
    int64_t count = 0;
    for (const ShareInfo& info : known) {
        const ShareLifecycle state = info.lifecycleAt(now);
        if (state == ShareLifecycle::active || state == ShareLifecycle::viewLimit)
            ++count;
    }
    return count;
}

bool Shares::hasAccount() const
{
    const state::AsyncValue<AuthState> auth = ref().read(authProvider);
    return auth.hasValue() && auth.value()->status == AuthStatus::authenticated;
}

Task<ShareState> Shares::load(std::vector<ShareInfo> keep)
{
    try {
        Task<std::vector<ShareInfo>> listing = serviceOrOffline(ref())->listMyShares();
        std::vector<ShareInfo> listed = co_await listing;
        co_return ShareState { .known = std::move(listed) };
    } catch (...) {
        co_return ShareState { .known = std::move(keep),
            .error = userErrorText(std::current_exception()) };
    }
}

Task<ShareState> Shares::build()
{
    ++m_generation;
    const state::AsyncValue<AuthState> auth = ref().watch(authProvider);
    if (!(auth.hasValue() && auth.value()->status == AuthStatus::authenticated))
        co_return ShareState {};
    Task<ShareState> loading = load({});
    co_return co_await loading;
}

Task<void> Shares::refresh()
{
    if (m_refreshInFlight) {
        m_refreshAgain = true;
        return *m_refreshInFlight;
    }
    Task<void> pass = refreshUntilSettled();
    if (pass.isReady())
        return pass;
    m_refreshInFlight = pass;
    const auto alive = keepAlive();
    pass.then([this, alive](const Task<void>&) { m_refreshInFlight.reset(); });
    return pass;
}

Task<void> Shares::refreshUntilSettled()
{
    const auto alive = keepAlive();
    do {
        m_refreshAgain = false;
        if (!mounted())
            co_return;
        if (state().isLoading()) {
            try {
                Task<ShareState> building = ref().readFuture(sharesProvider);
                co_await building;
            } catch (...) {
            }
            if (!mounted())
                co_return;
        }
        if (!hasAccount())
            co_return;
        const int64_t generation = m_generation;
        std::vector<ShareInfo> current
            = state().hasValue() ? state().value()->known : std::vector<ShareInfo> {};
        setState(state::AsyncValue<ShareState>::data(ShareState { .known = current }));
        Task<ShareState> loading = load(std::move(current));
        ShareState next = co_await loading;
        if (!mounted())
            co_return;
        if (generation == m_generation)
            setState(state::AsyncValue<ShareState>::data(std::move(next)));
    } while (m_refreshAgain);
}

Task<void> Shares::revokeShare(QString id)
{
    const auto alive = keepAlive();
    Task<void> revoking = serviceOrOffline(ref())->revokeShare(id);
    co_await revoking;
    if (!mounted())
        co_return;
    Task<void> reloading = refresh();
    co_await reloading;
}

Task<void> Shares::deleteShare(QString id)
{
    const auto alive = keepAlive();
    std::optional<QString> shareId;
    if (state().hasValue())
        for (const ShareInfo& info : state().value()->known)
            if (info.id == id) {
                shareId = info.shareId;
                break;
            }
    const std::shared_ptr<OwnedShareService> owned = ref().read(ownedShareServiceProvider);
    Task<void> deleting = serviceOrOffline(ref())->deleteShare(id);
    co_await deleting;
    if (shareId && owned) {
        Task<void> forgetting = owned->removeOwnedShare(*shareId);
        co_await forgetting;
    }
    if (!mounted())
        co_return;
    Task<void> reloading = refresh();
    co_await reloading;
}

const state::AsyncNotifierProvider<Shares> sharesProvider { state::Lifetime::kept };

const state::FutureProviderFamily<std::vector<ShareAccessEntry>, QString> shareAccessLogProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref, const QString& shareId) -> Task<std::vector<ShareAccessEntry>> {
        std::shared_ptr<CloudShareService> service = ref.watch(cloudShareServiceProvider);
        if (!service)
            service = std::make_shared<CloudShareService>();
        Task<std::vector<ShareAccessEntry>> reading = service->getAccessLog(shareId);
        co_return co_await reading;
    }
};

const state::FutureProvider<int64_t> serverTimeOffsetProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> Task<int64_t> {
        const std::shared_ptr<CloudShareService> service = ref.watch(cloudShareServiceProvider);
        if (!service)
            co_return 0;
        Task<int64_t> measuring = service->getServerTimeOffset();
        co_return co_await measuring;
    } };

} // namespace velmora
