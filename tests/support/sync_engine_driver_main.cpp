// sync_engine_driver PROFILE URL ANON_KEY EMAIL PASSWORD DEVICE_ID: one device's sync engine as
// the application runs it, in a process of its own so that tests can kill it anywhere. It opens
// the library and the offline queue in PROFILE (boxes sealed with the test key), signs in,
// unlocks the test data key, runs one unified start-up sync and exits 0 once it has ended and
// everything is closed; 1 with the failure on stderr. Standard output: one line "PHASE success"
// or "PHASE failure" per phase of the sync, then "open conflicts N".
#include "data/network/transport/resilient_http_client.h"
#include "data/providers/sync/sync_engine_factory.h"
#include "data/providers/sync/sync_library_callbacks.h"
#include "data/repositories/remote/remote_group_repositories.h"
#include "data/repositories/remote/remote_strategy_repository.h"
#include "data/repositories/remote/remote_template_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_engine_service.h"
#include "support/sync_engine_driver.h"

#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/draining_application.h"
#include "core/network/error_text.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace velmora {
namespace {

struct Arguments {
    QString profile;
    QString url;
    QString anonKey;
    QString email;
    QString password;
    QString deviceId;
};

Task<void> runOnce(Arguments args)
{
    box_store::BoxStore boxes;
    boxes.init(args.profile);
    const auto opener
        = std::make_shared<const BoxOpener>(boxes, args.profile + QStringLiteral("/safe"),
            std::make_shared<box_store::BoxAesCipher>(test::SyncDriverProfile::boxKey()));
    auto coach = std::make_shared<StorageRepository>(*opener, UserRole::coach);
    auto player = std::make_shared<StorageRepository>(*opener, UserRole::player);
    Task<void> openingCoach = coach->initialize();
    co_await openingCoach;
    Task<void> openingPlayer = player->initialize();
    co_await openingPlayer;
    auto queue = std::make_shared<OfflineQueueService>(opener);
    Task<void> openingQueue = queue->initialize();
    co_await openingQueue;

    ResilientHttpClient http;
    BackendClient client(QUrl(args.url), args.anonKey, http);
    Task<AuthResponse> signingIn = client.auth().signInWithPassword(args.email, args.password);
    co_await signingIn;

    SyncEngineFactory::Services services;
    services.backend = { &client, [] { return true; }, &http };
    services.keyManager = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
    services.keyManager->setActiveDek(test::SyncDriverProfile::dataKey());
    services.strategies = std::make_shared<RemoteStrategyRepository>(services.backend, nullptr);
    services.templates = std::make_shared<RemoteTemplateRepository>(services.backend, nullptr);
    services.templateGroups
        = std::make_shared<RemoteTemplateGroupRepository>(services.backend, nullptr);
    services.strategyGroups
        = std::make_shared<RemoteStrategyGroupRepository>(services.backend, nullptr);
    services.opener = opener;
    services.offlineQueue = queue;
    const QString deviceId = args.deviceId;
    services.deviceId = [deviceId]() -> Task<QString> { co_return deviceId; };
    services.isNetworkOffline = [] { return false; };
    const std::shared_ptr<SyncEngineService> engine = SyncEngineFactory(services).create(
        syncLibraryCallbacks(coach, player, [] { return UserRole::coach; }));
    Task<void> starting = engine->initializeSyncMetadata();
    co_await starting;
    Task<SyncPhaseResults> syncing = engine->performUnifiedStartupSync();
    const SyncPhaseResults results = co_await syncing;
    // One line per phase, then the open conflicts: what the tests read of the run.
    for (const auto& [phase, result] : results)
        std::printf("%s %s\n", qPrintable(phase), result.success ? "success" : "failure");
    std::printf("open conflicts %zu\n", engine->activeConflicts().size());
    Task<void> stopping = engine->dispose();
    co_await stopping;
    Task<void> closingQueue = queue->dispose();
    co_await closingQueue;
    Task<void> closingPlayer = player->close();
    co_await closingPlayer;
    Task<void> closingCoach = coach->close();
    co_await closingCoach;
}

} // namespace
} // namespace velmora

// The crypto library keeps per-thread state (its random generators) that it frees only when the
// thread ends before its own clean-up at exit; a pool thread that ends later leaves it behind, and
// the leak check would fail a run that did nothing wrong.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libcrypto.so\n";
}

int main(int argc, char** argv)
{
    velmora::DrainingApplication<QCoreApplication> app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 7) {
        std::fprintf(stderr,
            "usage: sync_engine_driver PROFILE URL ANON_KEY EMAIL PASSWORD "
            "DEVICE_ID\n");
        return 2;
    }
    velmora::Task<void> run = velmora::runOnce({ a[1], a[2], a[3], a[4], a[5], a[6] });
    while (!run.isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The workers that sealed plays end here, while the crypto library can still free what each
    // thread holds: a worker outliving its clean-up at exit leaves that state behind.
    QThreadPool::globalInstance()->waitForDone();
    if (run.hasError()) {
        std::fprintf(
            stderr, "sync_engine_driver: %s\n", qPrintable(velmora::errorText(run.error())));
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
