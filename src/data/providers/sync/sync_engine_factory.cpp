/*
 * Builds a sync engine from the shared services in m_services and the storage passed for that
 * engine. create copies the services into the engine's context and wraps what is asked for later
 * (user, online state, device id, library check, handlers) in callables. The device id and the
 * handlers can be supplied through m_services; defaults are made here only when those are empty.
 */
#include "data/providers/sync/sync_engine_factory.h"

#include "data/services/device_id_service.h"
#include "data/services/sync/sync_encoding_helper.h"
#include "data/services/sync/sync_engine_service.h"
#include "data/services/sync/sync_handlers.h"
#include "data/services/sync/sync_library_verifier.h"
#include "data/services/sync/sync_share_handler.h"
#include "data/services/sync/sync_template_handler.h"

#include "core/platform_errors.h"

namespace velmora {

SyncEngineFactory::SyncEngineFactory(Services services)
    : m_services(std::move(services))
{
}

std::shared_ptr<SyncEngineService> SyncEngineFactory::create(
    SyncEngineContext::Storage storage) const
{
    SyncEngineService::Services services;
    SyncEngineContext::Services& context = services.context;
    context.opener = m_services.opener;
    context.keyManager = m_services.keyManager;
    context.strategies = m_services.strategies;
    context.templates = m_services.templates;
    context.templateGroups = m_services.templateGroups;
    context.strategyGroups = m_services.strategyGroups;
    context.offlineQueue = m_services.offlineQueue;
    context.receivedShares = m_services.receivedShares;
    context.ownedShares = m_services.ownedShares;
    context.cloudShares = m_services.cloudShares;
    // The callables capture copies of the backend, the device id service and the key manager, not
    // `this`, so an engine can outlive the factory.
    const RemoteBackend backend = m_services.backend;
    context.currentUserId
        = [backend] { return backend.client ? backend.currentUserId() : std::optional<QString>(); };
    // Without an isOnline function the engine counts as offline.
    context.isOnline = [backend] { return backend.isOnline && backend.isOnline(); };
    const std::shared_ptr<DeviceIdService> deviceIds = m_services.deviceIds;
    context.deviceId = m_services.deviceId;
    // The missing service is reported when an id is requested, not here, so create still succeeds
    // without one.
    if (!context.deviceId)
        context.deviceId = [deviceIds]() -> Task<QString> {
            if (!deviceIds)
                throw StateError(QStringLiteral("No device id service"));
            Task<QString> reading = deviceIds->getDeviceId();
            co_return co_await reading;
        };
    services.isNetworkOffline = m_services.isNetworkOffline;
    // The verifier lives in this coroutine's frame, so its task is awaited here; returning that
    // task directly would destroy the verifier before the run ends.
    services.libraryCheck = [](SyncEngineContext& c, QString userId) -> Task<LibraryCheckReport> {
        SyncLibraryVerifier verifier(c);
        Task<LibraryCheckReport> checking = verifier.run(std::move(userId));
        co_return co_await checking;
    };
    const std::shared_ptr<KeyManager> keys = m_services.keyManager;
    services.makeHandlers = m_services.makeHandlers;
    // Handlers need a SyncEngineContext, which create does not have, so the engine gets a function
    // to make them. All three share one encoding helper.
    if (!services.makeHandlers)
        services.makeHandlers = [keys](SyncEngineContext& c) {
            const auto encoding = std::make_shared<SyncEncodingHelper>(keys);
            return SyncEngineService::Handlers {
                .strategies = std::make_shared<SyncStrategyHandler>(c, encoding),
                .templates = std::make_shared<SyncTemplateHandler>(c, encoding),
                .shares = std::make_shared<SyncShareHandler>(c, encoding),
            };
        };
    return std::make_shared<SyncEngineService>(std::move(services), std::move(storage));
}

} // namespace velmora
