#include "data/providers/storage_providers.h"

#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/recovery/trash_cleanup_service.h"
#include "data/repositories/storage/storage_repository.h"

#include "core/async/scheduler.h"

#include <exception>
#include <vector>

namespace velmora {

using state::AsyncValue;
using state::Lifetime;
using state::Ref;

namespace {

using Repository = std::shared_ptr<StorageRepository>;

// Closing only forgets the boxes and never fails; nothing waits for it.
void closeLater(const Repository& repository)
{
    repository->close();
}

// Keeps the repository alive while its clean-up runs; the clean-up never fails.
Task<void> runTrashCleanup(Repository repository)
{
    co_await TrashCleanupService::cleanup(*repository);
}

// Cleans up a moment later: reading the whole trash of both libraries is no reason to hold back
// the first screen. The wait holds the repository weakly and its holder cancels it, so that a
// disposed pair is neither cleaned nor kept alive (with what its boxes hold) until then. A
// repository closed meanwhile is left alone.
TimerHandle scheduleTrashCleanup(const Repository& repository)
{
    return Scheduler::current().singleShot(
        kTrashCleanupDelay, [weak = std::weak_ptr<StorageRepository>(repository)] {
            const Repository held = weak.lock();
            if (held && held->isInitialized())
                runTrashCleanup(held);
        });
}

Task<void> initializeBoth(Repository coach, Repository player)
{
    // Both run together; the first failure is reported once both have finished, so that the
    // other's outcome is not left unobserved.
    const Task<void> coachDone = coach->initialize();
    const Task<void> playerDone = player->initialize();
    std::exception_ptr failure;
    try {
        co_await coachDone;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await playerDone;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

const std::shared_ptr<StorageRepository>& DualStorageRepository::forRole(UserRole role) const
{
    return role == UserRole::player ? player : coach;
}

const state::FutureProvider<Repository> storageRepositoryProvider { Lifetime::kept,
    [](Ref ref) -> Task<Repository> {
        const AppReady ready = co_await ref.watchFuture(appInitializationProvider);
        const auto repository = std::make_shared<StorageRepository>(*ready.boxOpener);
        ref.onDispose([repository] { closeLater(repository); });
        co_await repository->initialize();
        co_return repository;
    } };

const state::FutureProvider<DualStorageRepository> dualStorageRepositoryProvider { Lifetime::kept,
    [](Ref ref) -> Task<DualStorageRepository> {
        const AppReady ready = co_await ref.watchFuture(appInitializationProvider);
        // Asked at every list, without subscribing: the instances are not rebuilt when the
        // viewer changes. Repositories that outlive this build see only records without owner.
        const RecordViewer viewer([ref]() -> std::optional<QString> {
            if (!ref.mounted())
                return std::nullopt;
            return ref.read(libraryViewerIdProvider);
        });
        DualStorageRepository pair {
            std::make_shared<StorageRepository>(*ready.boxOpener, UserRole::coach, viewer),
            std::make_shared<StorageRepository>(*ready.boxOpener, UserRole::player, viewer),
        };
        const auto cleanups = std::make_shared<std::vector<TimerHandle>>();
        ref.onDispose([pair, cleanups] {
            for (const TimerHandle& cleanup : *cleanups)
                cleanup.cancel();
            closeLater(pair.coach);
            closeLater(pair.player);
        });
        co_await initializeBoth(pair.coach, pair.player);
        if (ref.mounted()) {
            cleanups->push_back(scheduleTrashCleanup(pair.coach));
            cleanups->push_back(scheduleTrashCleanup(pair.player));
        }
        co_return pair;
    } };

Task<Repository> RoleAwareStorageRepository::build()
{
    const auto alive = keepAlive();
    const Ref ref = this->ref();
    const DualStorageRepository pair = co_await ref.watchFuture(dualStorageRepositoryProvider);

    m_followedDuringBuild = false;
    ref.listen(userRoleDataProvider,
        [this, weak = std::weak_ptr<const void>(alive), pair](
            const std::optional<AsyncValue<std::optional<UserRole>>>&,
            const AsyncValue<std::optional<UserRole>>& next) {
            // While the role reloads or has failed, the value it held before still counts.
            if (weak.lock() && next.value() && *next.value())
                follow(pair, **next.value());
        });

    std::optional<UserRole> stored;
    try {
        stored = co_await ref.readFuture(userRoleDataProvider);
    } catch (...) {
        stored = std::nullopt;
    }
    // A role the listener took while the read was waiting to resume is newer than the read.
    const UserRole role
        = m_followedDuringBuild && m_lastRole ? *m_lastRole : stored.value_or(UserRole::coach);
    m_lastRole = role;
    co_return pair.forRole(role);
}

void RoleAwareStorageRepository::follow(const DualStorageRepository& pair, UserRole role)
{
    if (!mounted())
        return;
    m_followedDuringBuild = true;
    if (m_lastRole == role)
        return;
    m_lastRole = role;
    setState(AsyncValue<Repository>::data(pair.forRole(role)));
}

const state::AsyncNotifierProvider<RoleAwareStorageRepository> roleAwareStorageRepositoryProvider {
    Lifetime::kept
};

const state::Provider<std::optional<QString>> libraryViewerIdProvider { Lifetime::autoDispose,
    [](Ref& ref) -> std::optional<QString> {
        const AsyncValue<AuthState> auth = ref.watch(authProvider);
        if (auth.isLoading())
            return QStringLiteral("*");
        if (auth.value() && auth.value()->user)
            return auth.value()->user->id;
        return std::nullopt;
    } };

} // namespace velmora
