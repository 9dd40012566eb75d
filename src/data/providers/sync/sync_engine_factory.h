#pragma once

#include "data/repositories/remote/remote_row_parsing.h"
#include "data/services/sync/sync_engine_context.h"
#include "data/services/sync/sync_engine_service.h"

#include <functional>
#include <memory>

namespace velmora {

class CloudShareService;
class DeviceIdService;
class KeyManager;
class OfflineQueueService;
class RemoteOwnedShareRepository;
class RemoteReceivedShareRepository;
class RemoteStrategyGroupRepository;
class RemoteStrategyRepository;
class RemoteTemplateGroupRepository;
class RemoteTemplateRepository;

// Builds the sync engine of one account over the services every engine shares. The local
// library comes in with each `create`: the engine reaches it only through those callbacks. UI
// thread.
class SyncEngineFactory {
public:
    struct Services {
        RemoteBackend backend {};
        std::shared_ptr<KeyManager> keyManager {};
        std::shared_ptr<RemoteStrategyRepository> strategies {};
        std::shared_ptr<RemoteTemplateRepository> templates {};
        std::shared_ptr<RemoteTemplateGroupRepository> templateGroups {};
        std::shared_ptr<RemoteStrategyGroupRepository> strategyGroups {};
        std::shared_ptr<OfflineQueueService> offlineQueue {};
        std::shared_ptr<RemoteReceivedShareRepository> receivedShares {};
        std::shared_ptr<RemoteOwnedShareRepository> ownedShares {};
        // The share service now (it may be installed after the engine is built).
        std::function<std::shared_ptr<CloudShareService>()> cloudShares {};
        std::shared_ptr<DeviceIdService> deviceIds {};
        // This device's id; none asks `deviceIds`.
        std::function<Task<QString>()> deviceId {};
        std::shared_ptr<const BoxOpener> opener {};
        // The network health judgement is offline.
        std::function<bool()> isNetworkOffline {};
        // The engine's handlers over its context; none builds the standard ones.
        std::function<SyncEngineService::Handlers(SyncEngineContext&)> makeHandlers {};
    };

    explicit SyncEngineFactory(Services services);

    // A new engine, not yet initialised (its owner awaits initializeSyncMetadata).
    std::shared_ptr<SyncEngineService> create(SyncEngineContext::Storage storage) const;

    const Services& services() const { return m_services; }

private:
    Services m_services;
};

} // namespace velmora
