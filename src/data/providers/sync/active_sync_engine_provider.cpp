/*
 * Builds and retires the sync engine of the signed-in account and offers its status, conflicts and
 * pending count as providers. The auth state is narrowed to a selection; when that allows an
 * engine, the build waits for earlier tear-downs, opens a coach and a player library, creates the
 * engine and queues a startup sync. A replaced build puts its tear-down on a shared list, which
 * the next build waits for before it opens its libraries. The notifiers follow whichever engine is
 * current and resubscribe when it changes. The conflict resolver works on a library pair of its
 * own, and the overrides at the end supply the offline queue.
 */
#include "data/providers/sync/active_sync_engine_provider.h"

#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/network_providers.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/sync/library_sync.h"
#include "data/providers/sync/sync_engine_factory.h"
#include "data/providers/sync/sync_events.h"
#include "data/providers/sync/sync_library_callbacks.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/remote/remote_group_repositories.h"
#include "data/repositories/remote/remote_strategy_repository.h"
#include "data/repositories/remote/remote_template_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/device_id_service.h"
#include "data/services/init/data_initialization_service.h"
#include "data/services/sync/conflict_resolver_service.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_coordinator_service.h"
#include "data/services/sync/sync_engine_service.h"

#include "core/async/microtask_queue.h"
#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/errors/base_exception.h"
#include "core/network/health/network_health_monitor.h"

#include "core/platform_errors.h"
#include <algorithm>
#include <array>

namespace velmora {

namespace {

using state::Lifetime;
using state::Ref;

// One build's engine and the two libraries it opened; a tear-down acts on its own build only.
struct EngineBuild {
    // Null until the libraries are open and the engine has been created. The conflict resolver's
    // builds leave it null, so tearDown tests it.
    std::shared_ptr<SyncEngineService> engine;
    std::shared_ptr<StorageRepository> coach;
    std::shared_ptr<StorageRepository> player;
    // The engine's item events passed on to the container's one stream.
    Subscription itemEvents;
    // Raised by the dispose callback before the tear-down starts, so that a startup sync still
    // waiting in the microtask queue sees it and does not begin.
    bool discarded = false;
};

// Ends one build in the reverse order of its making: events, engine, then libraries, because the
// engine's callbacks work on those libraries. The pointer is taken by value, so the coroutine
// frame keeps the build alive while it waits, even when the caller has let go of it. Failures are
// swallowed step by step: an engine that fails to dispose still has its libraries closed.
Task<void> tearDown(std::shared_ptr<EngineBuild> build)
{
    build->itemEvents.reset();
    try {
        if (build->engine) {
            Task<void> disposing = build->engine->dispose();
            co_await disposing;
        }
    } catch (...) {
    }
    build->engine.reset();
    const std::array<std::shared_ptr<StorageRepository>*, 2> libraries { &build->coach,
        &build->player };
    // Each library has its own try block, so a coach library that fails to close does not keep the
    // player library open.
    for (std::shared_ptr<StorageRepository>* library : libraries) {
        try {
            if (*library) {
                Task<void> closing = (*library)->close();
                co_await closing;
            }
        } catch (...) {
        }
        library->reset();
    }
}

// Opens both libraries side by side and reports at most one failure. It holds plain references, so
// the caller must keep both repositories alive until the task ends.
Task<void> initializeBoth(StorageRepository& coach, StorageRepository& player)
{
    // Both start at once and are awaited together.
    Task<void> first = coach.initialize();
    Task<void> second = player.initialize();
    // The first failure is held back until the second task has ended too; otherwise the caller
    // could drop a library that is still opening. If both fail, the coach's exception is the one
    // rethrown; if just the player fails, its own is.
    std::exception_ptr failure;
    try {
        co_await first;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await second;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// A coach and a player library of their own, both opened.
Task<std::shared_ptr<EngineBuild>> openLibraries(AppReady app)
{
    if (!app.boxOpener)
        throw StateError(QStringLiteral("The application's boxes are not open"));
    auto build = std::make_shared<EngineBuild>();
    build->coach = std::make_shared<StorageRepository>(*app.boxOpener, UserRole::coach);
    build->player = std::make_shared<StorageRepository>(*app.boxOpener, UserRole::player);
    Task<void> opening = initializeBoth(*build->coach, *build->player);
    co_await opening;
    co_return build;
}

// Starts the first sync from a microtask instead of inside buildEngine, which goes on to return
// the engine. The weak pointer means that the queued call does not prolong the life of a build
// that was dropped in the meantime.
void scheduleStartupSync(std::weak_ptr<EngineBuild> weak)
{
    scheduleMicrotask([weak] {
        const std::shared_ptr<EngineBuild> build = weak.lock();
        if (!build || build->discarded || !build->engine)
            return;
        // The engine is a parameter and not a capture: parameters are copied into the coroutine
        // frame, while captures would die with this temporary lambda at the end of the statement.
        // Nobody awaits the task, so it catches its own failures.
        Task<void> syncing = [](std::shared_ptr<SyncEngineService> engine) -> Task<void> {
            try {
                Task<SyncPhaseResults> running = engine->performUnifiedStartupSync();
                co_await running;
            } catch (...) {
                // The engine reports its own state on its status stream.
            }
        }(build->engine);
    });
}

// Falls back to coach when the role cannot be read. The library callbacks are given this as a
// function, not a fixed role, so a role change does not require a new engine.
UserRole currentRoleOf(const Ref& ref)
{
    try {
        return ref.read(requireUserRoleDataProvider);
    } catch (...) {
        return UserRole::coach;
    }
}

// Waits for the application's start before wiping, as the metadata can be reached only through the
// box opener. A failed start is caught here as well, so the task ends normally either way.
Task<void> wipeWhenOpen(Task<AppReady> initialization)
{
    try {
        const AppReady ready = co_await initialization;
        if (ready.boxOpener) {
            Task<void> wiping = SyncEngineContext::wipeMetadata(*ready.boxOpener);
            co_await wiping;
        }
    } catch (...) {
        // A failed wipe leaves cursors that the next account's engine re-homes or drops.
    }
}

// What earlier builds left running that the next build must not overtake: the tear-downs of
// discarded builds and the cursor wipe of a sign-out. One per container.
struct EngineSettling {
    // Ended tasks stay in the list until settle removes them.
    std::vector<Task<void>> running;
};

const state::Provider<std::shared_ptr<EngineSettling>> engineSettlingProvider { Lifetime::kept,
    [](Ref&) { return std::make_shared<EngineSettling>(); } };

// Waits until everything left running has ended, what is added meanwhile included.
Task<void> settle(std::shared_ptr<EngineSettling> settling)
{
    // The search starts again from the front after each wait, because the list may have grown
    // while this was suspended. With A ended and B running it waits for B; if C was added
    // meanwhile, the next pass finds C and waits for it too.
    for (;;) {
        const auto open = std::find_if(settling->running.begin(), settling->running.end(),
            [](const Task<void>& task) { return !task.isReady(); });
        if (open == settling->running.end())
            break;
        // A copy, not a reference into the vector: an element added during the wait may move the
        // storage and leave the iterator dangling.
        const Task<void> waiting = *open;
        try {
            co_await waiting;
        } catch (...) {
        }
    }
    std::erase_if(settling->running, [](const Task<void>& task) { return task.isReady(); });
}

// Makes the engine for the current selection, or null when none is allowed or the build was
// superseded. The Ref is taken by value because the coroutine outlives the call that started it.
Task<std::shared_ptr<SyncEngineService>> buildEngine(Ref ref)
{
    // Watched before the first suspension, so that a change of account during the waits below
    // supersedes this build; the mounted check further down finds that out.
    const SyncAuthSelection auth = ref.watch(syncAuthSelectionProvider);
    const std::shared_ptr<EngineSettling> settling = ref.read(engineSettlingProvider);
    if (!auth.allowsEngine()) {
        // A missing user id starts the wipe. A known user who may not have an engine keeps the
        // stored cursors.
        if (!auth.userId) {
            // Signed out: the next account starts from no cursors. Before the boxes are open
            // (signed out at start-up) the wipe waits for them on its own, and so does every
            // engine build.
            Task<void> wiping = wipeWhenOpen(ref.readFuture(appInitializationProvider));
            // The wipe joins the list only when the application has already started. Otherwise
            // settle would hold back the null result until the boxes open.
            if (ref.read(appInitializationProvider).hasValue())
                settling->running.push_back(wiping);
        }
        // "No engine" is said only once the old engine is gone and the cursors are wiped.
        Task<void> settled = settle(settling);
        co_await settled;
        co_return nullptr;
    }
    {
        // A sign-in right after a sign-out never meets the old engine or its cursors.
        Task<void> settled = settle(settling);
        co_await settled;
    }
    // Both futures are requested before either is awaited. The start of the application is
    // watched, so a new start rebuilds the engine; the queue's is only read.
    Task<AppReady> initialization = ref.watchFuture(appInitializationProvider);
    Task<bool> queueReady = ref.readFuture(offlineQueueInitProvider);
    co_await queueReady;
    const AppReady app = co_await initialization;
    Task<std::shared_ptr<EngineBuild>> opening = openLibraries(app);
    const std::shared_ptr<EngineBuild> build = co_await opening;

    const std::shared_ptr<SyncEngineFactory> factory = ref.read(syncEngineFactoryProvider);
    // A copy: what is filled in below belongs to this build, and the shared factory keeps its own
    // services unchanged.
    SyncEngineFactory::Services services = factory->services();
    services.opener = app.boxOpener;
    // The queue is chosen in order: the factory's, then the provider's, then a new one on the
    // application's boxes. Whichever it is, it is opened before the engine sees it.
    if (!services.offlineQueue) {
        services.offlineQueue = ref.read(offlineQueueProvider);
        if (!services.offlineQueue)
            services.offlineQueue = std::make_shared<OfflineQueueService>(app.boxOpener);
    }
    if (!services.offlineQueue->isInitialized()) {
        Task<void> starting = services.offlineQueue->initialize();
        co_await starting;
    }
    // The callbacks below outlive this coroutine and may be called after the provider is disposed.
    // Those that look up a sharing service therefore test mounted and answer null; the role lookup
    // falls back to coach.
    Ref roleRef = ref;
    // The sharing services install theirs whenever they are ready.
    if (!services.cloudShares)
        services.cloudShares = [roleRef]() -> std::shared_ptr<CloudShareService> {
            return roleRef.mounted() ? roleRef.read(cloudShareServiceProvider) : nullptr;
        };
    // The amended services go into a factory made for this one call. The role and the owned-share
    // service are passed as functions, to be looked up when they are needed.
    build->engine = SyncEngineFactory(services).create(syncLibraryCallbacks(
        build->coach, build->player, [roleRef] { return currentRoleOf(roleRef); },
        [roleRef]() -> std::shared_ptr<OwnedShareService> {
            return roleRef.mounted() ? roleRef.read(ownedShareServiceProvider) : nullptr;
        }));
    Task<void> metadata = build->engine->initializeSyncMetadata();
    co_await metadata;

    // The last suspension lies above, so the answer holds to the end of the function. Without this
    // test an engine finished too late would start syncing beside its successor.
    if (!ref.mounted()) {
        // Superseded while it was being built: nobody will see this engine.
        settling->running.push_back(tearDown(build));
        co_return nullptr;
    }
    // The subscription lives in the build, so tearDown can cut the events off before it disposes
    // the engine. The shared stream is read once, when the listener is made.
    build->itemEvents = build->engine->itemEventStream().listen(
        [events = ref.read(syncItemEventsProvider)](
            const SyncItemEvent& event) { events->add(event); });
    // The flag goes up before tearDown is called, and the tear-down is put on the list at once, so
    // the next build finds it there and waits.
    ref.onDispose([build, settling] {
        build->discarded = true;
        settling->running.push_back(tearDown(build));
    });
    scheduleStartupSync(build);
    co_return build->engine;
}

// Turns a failure into text for the sync status. AppException is caught first so that its own
// message is used; what is not an exception object gets a fixed text.
QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

// Copies out of the auth state only what decides about the engine. As long as there is no auth
// value, the default selection goes out, without a user id.
const state::Provider<SyncAuthSelection> syncAuthSelectionProvider { Lifetime::autoDispose,
    [](Ref& ref) {
        const state::AsyncValue<AuthState> auth = ref.watch(authProvider);
        SyncAuthSelection selection;
        if (!auth.value())
            return selection;
        const AuthState& state = *auth.value();
        selection.status = state.status;
        selection.isAnonymous = state.status == AuthStatus::anonymous;
        selection.hasEncryptionKeys = state.hasEncryptionKeys;
        if (state.user)
            selection.userId = state.user->id;
        return selection;
    } };

const state::Provider<bool> canSyncProvider { Lifetime::autoDispose,
    [](Ref& ref) { return ref.watch(syncAuthSelectionProvider).allowsEngine(); } };

const state::StateProvider<std::shared_ptr<SyncCoordinatorService>> syncCoordinatorProvider {
    Lifetime::kept,
    state::StateProvider<std::shared_ptr<SyncCoordinatorService>>::Initial(
        [](Ref& ref) -> std::shared_ptr<SyncCoordinatorService> {
            // Only a change of "can sync" makes a new one: a token refresh keeps the pending
            // deletion trigger.
            const bool canSync = ref.watch(canSyncProvider);
            const std::shared_ptr<OfflineQueueService> queue = ref.watch(offlineQueueProvider);
            if (!canSync || !queue)
                return nullptr;
            // The engine is looked up at each call and not captured, so the coordinator outlives
            // engine rebuilds. It gets null while an engine is being built or once the provider is
            // gone.
            return std::make_shared<SyncCoordinatorService>(
                queue, [ref]() -> std::shared_ptr<SyncEngineService> {
                    if (!ref.mounted())
                        return nullptr;
                    const state::AsyncValue<std::shared_ptr<SyncEngineService>> engine
                        = ref.read(activeSyncEngineProvider);
                    return engine.value() ? *engine.value() : nullptr;
                });
        })
};

// Gathers the remote repositories on one backend and one request executor. Everything is read, not
// watched, so the factory is not remade when a dependency changes; buildEngine fills in a queue
// that was still absent here.
const state::Provider<std::shared_ptr<SyncEngineFactory>> syncEngineFactoryProvider {
    Lifetime::kept,
    [](Ref& ref) {
        SupabaseClientService* service = ref.read(supabaseServiceProvider);
        const RemoteBackend backend = RemoteBackend::of(*service);
        const std::shared_ptr<RequestExecutor> executor = ref.read(requestExecutorProvider);
        const std::shared_ptr<NetworkHealthMonitor> health = ref.read(networkHealthMonitorProvider);
        SyncEngineFactory::Services services;
        services.backend = backend;
        services.keyManager = ref.read(backendKeyManagerProvider);
        services.strategies = std::make_shared<RemoteStrategyRepository>(backend, executor);
        services.templates = std::make_shared<RemoteTemplateRepository>(backend, executor);
        services.templateGroups
            = std::make_shared<RemoteTemplateGroupRepository>(backend, executor);
        services.strategyGroups
            = std::make_shared<RemoteStrategyGroupRepository>(backend, executor);
        services.offlineQueue = ref.read(offlineQueueProvider);
        services.receivedShares = ref.read(remoteReceivedShareRepositoryProvider);
        services.ownedShares = ref.read(remoteOwnedShareRepositoryProvider);
        services.deviceIds = ref.read(deviceIdServiceProvider);
        // Without a health monitor the network counts as online, and so does every state other
        // than offline.
        services.isNetworkOffline
            = [health] { return health && health->current().state == NetworkHealthState::offline; };
        return std::make_shared<SyncEngineFactory>(std::move(services));
    }
};

const state::FutureProvider<std::shared_ptr<SyncEngineService>> activeSyncEngineProvider {
    Lifetime::kept, [](Ref& ref) { return buildEngine(ref); }
};

// Tries to send what is queued within the limit and returns how many changes remain. Timeouts and
// send errors do not reach the caller but show in the count: if three of five changes have left
// the queue, it returns 2. A missing or unopened queue gives 0.
Task<int64_t> sendWaitingChanges(std::shared_ptr<SyncEngineService> engine,
    std::shared_ptr<OfflineQueueService> queue, std::chrono::milliseconds limit)
{
    if (!queue || !queue->isInitialized())
        co_return 0;
    // Without an engine nothing is sent, but the waiting changes are still counted below.
    if (engine && queue->hasPending()) {
        try {
            Task<void> sending = withTimeout(engine->sendPendingChanges(), limit, [] {
                return std::make_exception_ptr(
                    TimeoutError(QStringLiteral("The waiting changes did not go in time")));
            });
            co_await sending;
        } catch (...) {
            // What did not go is counted below.
        }
    }
    co_return queue->pendingCount();
}

// Takes the engine and queue as they are now, without waiting for an engine still being built. The
// engine is read first, so if that throws, the queue stays null as well and the result is 0.
Task<int64_t> sendWaitingChanges(state::ProviderContainer& container)
{
    std::shared_ptr<SyncEngineService> engine;
    std::shared_ptr<OfflineQueueService> queue;
    try {
        const state::AsyncValue<std::shared_ptr<SyncEngineService>> active
            = container.read(activeSyncEngineProvider);
        if (active.value())
            engine = *active.value();
        queue = container.read(offlineQueueProvider);
    } catch (...) {
        // No engine or queue to ask: nothing is sent and nothing counted.
    }
    return sendWaitingChanges(std::move(engine), std::move(queue));
}

// Waits for an engine that is still being built. A null engine becomes a failed result, whereas a
// failed build is thrown to the caller.
Task<SyncResult> performActiveManualSync(Task<std::shared_ptr<SyncEngineService>> lookup)
{
    const std::shared_ptr<SyncEngineService> engine = co_await lookup;
    if (!engine)
        co_return SyncResult::failure(QStringLiteral("Sync not available"));
    Task<SyncResult> syncing = engine->performManualSync();
    co_return co_await syncing;
}

// Runs again whenever the active engine changes. The old subscription goes first, so a replaced
// engine can no longer overwrite the status of its successor. While there is no engine the status
// is the default one; a failed build shows as an error with its text.
SyncStatus SyncStatusNotifier::build()
{
    m_subscription.reset();
    const state::AsyncValue<std::shared_ptr<SyncEngineService>> engine
        = ref().watch(activeSyncEngineProvider);
    ref().onDispose([this] { m_subscription.reset(); });
    if (engine.isLoading())
        return SyncStatus {};
    if (engine.hasError()) {
        SyncStatus failed;
        failed.state = SyncState::error;
        failed.errorMessage = failureText(engine.error());
        return failed;
    }
    if (!engine.value() || !*engine.value())
        return SyncStatus {};
    const std::shared_ptr<SyncEngineService> current = *engine.value();
    m_subscription = current->statusStream().listen([this](const SyncStatus& status) {
        if (!mounted())
            return;
        setState(status);
        // Each synced status raises the revision by one, say from 4 to 5, so that watchers of the
        // revision learn of every finished sync, even when two arrive in a row.
        if (status.state == SyncState::synced) {
            const auto revision = ref().notifier(syncRevisionProvider);
            revision->setState(revision->state() + 1);
        }
    });
    return current->currentStatus();
}

const state::NotifierProvider<SyncStatusNotifier> syncStatusProvider { Lifetime::autoDispose };

const state::StreamProvider<int64_t> pendingSyncCountProvider { Lifetime::autoDispose,
    state::StreamNotifier<int64_t>::from([](const Ref& ref) {
        const std::shared_ptr<OfflineQueueService> queue = ref.read(offlineQueueProvider);
        if (!queue)
            return Stream<int64_t>();
        // The queue's counts, relayed for as long as this build lasts.
        auto relay = std::make_shared<StreamController<int64_t>>();
        // Held through a shared pointer so that the dispose callback can end it; that callback is
        // also what keeps it alive after this function returns.
        auto heard = std::make_shared<Subscription>(queue->pendingCountStream().listen(
            [relay](const int64_t& count) { relay->add(count); }));
        // The subscription ends before the relay closes, so no count is added to a closed stream.
        ref.onDispose([relay, heard] {
            heard->reset();
            relay->close();
        });
        return relay->stream();
    }) };

// Gives a plain number at any moment: the latest count from the stream, before the first one the
// queue's own count, and 0 without a queue.
int64_t PendingSyncCountNotifier::build()
{
    const std::shared_ptr<OfflineQueueService> queue = ref().watch(offlineQueueProvider);
    const state::AsyncValue<int64_t> latest = ref().watch(pendingSyncCountProvider);
    if (latest.value())
        return *latest.value();
    return queue ? queue->pendingCount() : 0;
}

const state::NotifierProvider<PendingSyncCountNotifier> currentPendingSyncCountProvider {
    Lifetime::autoDispose
};

// Starts with the engine's present conflicts as a finished task, then replaces the whole list with
// each one the engine sends. The subscription belongs to one engine and is dropped at every
// rebuild.
Task<std::vector<SyncConflict>> ActiveConflictsStreamNotifier::build()
{
    m_subscription.reset();
    ref().onDispose([this] { m_subscription.reset(); });
    const state::AsyncValue<std::shared_ptr<SyncEngineService>> engine
        = ref().watch(activeSyncEngineProvider);
    // An engine that is loading, failed or absent gives an empty list, not an error; the failure
    // itself is shown by the sync status.
    if (!engine.value() || !*engine.value())
        return Task<std::vector<SyncConflict>>::ready({});
    const std::shared_ptr<SyncEngineService> current = *engine.value();
    m_subscription
        = current->conflictsStream().listen([this](const std::vector<SyncConflict>& conflicts) {
              if (mounted())
                  setState(state::AsyncValue<std::vector<SyncConflict>>::data(conflicts));
          });
    return Task<std::vector<SyncConflict>>::ready(current->activeConflicts());
}

const state::AsyncNotifierProvider<ActiveConflictsStreamNotifier> activeConflictsStreamProvider {
    Lifetime::autoDispose
};

// Flattens the stream's state for callers that want a plain list: loading and errors both read as
// no conflicts. The error is tested separately, so it wins over a value that may still be held.
std::vector<SyncConflict> ActiveConflictsNotifier::build()
{
    const state::AsyncValue<std::vector<SyncConflict>> latest
        = ref().watch(activeConflictsStreamProvider);
    if (latest.hasError() || !latest.value())
        return {};
    return *latest.value();
}

const state::NotifierProvider<ActiveConflictsNotifier> activeConflictsProvider {
    Lifetime::autoDispose
};

namespace {

// The queue's box opens once the application's storage is.
Task<bool> initializeQueue(Ref ref)
{
    const std::shared_ptr<OfflineQueueService> queue = ref.read(offlineQueueProvider);
    Task<bool> opened = ref.readFuture(storageOpenedProvider);
    co_await opened;
    // Tested after the wait, because the queue may have been opened in the meantime. With no queue
    // at all the result is still true: the value says only that the wait is over.
    if (queue && !queue->isInitialized()) {
        Task<void> starting = queue->initialize();
        co_await starting;
    }
    co_return true;
}

} // namespace

const state::Provider<std::shared_ptr<ConflictResolverFactory>> conflictResolverFactoryProvider {
    Lifetime::kept,
    [](Ref& ref) {
        SupabaseClientService* service = ref.read(supabaseServiceProvider);
        return std::make_shared<ConflictResolverFactory>(ref.read(backendKeyManagerProvider),
            std::make_shared<RemoteStrategyRepository>(
                RemoteBackend::of(*service), ref.read(requestExecutorProvider)));
    }
};

namespace {

// Makes a resolver with a coach and a player library of its own, so it does not depend on the
// engine's being open. It is null while syncing is not allowed, and is rebuilt when that changes
// or the application starts anew.
Task<std::shared_ptr<ConflictResolverService>> buildResolver(Ref ref)
{
    if (!ref.watch(canSyncProvider))
        co_return nullptr;
    Task<AppReady> initialization = ref.watchFuture(appInitializationProvider);
    const AppReady app = co_await initialization;
    Task<std::shared_ptr<EngineBuild>> opening = openLibraries(app);
    const std::shared_ptr<EngineBuild> build = co_await opening;
    if (!ref.mounted()) {
        // The task is not awaited; tearDown holds the build in its own frame and runs on. This
        // build has no engine, so only its libraries are closed.
        Task<void> discarding = tearDown(build);
        co_return nullptr;
    }
    ref.onDispose([build] { Task<void> closing = tearDown(build); });
    Ref roleRef = ref;
    const SyncEngineContext::Storage library = syncLibraryCallbacks(
        build->coach, build->player, [roleRef] { return currentRoleOf(roleRef); });
    const std::shared_ptr<DeviceIdService> devices = ref.read(deviceIdServiceProvider);
    ConflictResolverService::Callbacks callbacks;
    // The id is asked for when the resolver needs it. A missing service thus fails that one call
    // and not the building of the resolver.
    callbacks.deviceId = [devices]() -> Task<QString> {
        if (!devices)
            throw StateError(QStringLiteral("No device id service"));
        Task<QString> reading = devices->getDeviceId();
        co_return co_await reading;
    };
    // Only reading and saving a play are taken from the library callbacks, so the resolver finds
    // plays by the same role rules as the engine.
    callbacks.readPlay = library.getLocalStrategy;
    callbacks.savePlay = library.saveLocalStrategy;
    co_return ref.read(conflictResolverFactoryProvider)->create(std::move(callbacks));
}

} // namespace

const state::FutureProvider<std::shared_ptr<ConflictResolverService>>
    activeConflictResolverProvider { Lifetime::kept, [](Ref& ref) { return buildResolver(ref); } };

// Supplies the application's offline queue and its opening step, to be installed on the provider
// container.
std::vector<state::Override> syncApplicationOverrides()
{
    using QueueHolder = state::StateController<std::shared_ptr<OfflineQueueService>>;
    return {
        offlineQueueProvider.overrideWith([] {
            return std::make_shared<QueueHolder>([](Ref& ref) {
                const std::shared_ptr<DataInitializationService> boxes
                    = ref.read(dataInitializationServiceProvider);
                // The queue gets a function instead of an opener, so it can be created before the
                // boxes are open. The opener is fetched when the queue calls for it, which
                // initializeQueue puts off until storage has opened.
                auto queue = std::make_shared<OfflineQueueService>(
                    [boxes]() -> std::shared_ptr<const BoxOpener> {
                        return std::make_shared<const BoxOpener>(boxes->boxOpener());
                    });
                // The callback shares ownership of the queue, so the queue still exists when its
                // disposal begins, whoever else has released it.
                ref.onDispose([queue] { Task<void> closing = queue->dispose(); });
                return queue;
            });
        }),
        offlineQueueInitProvider.overrideWith([](Ref& ref) { return initializeQueue(ref); }),
    };
}

} // namespace velmora
