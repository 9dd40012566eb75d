#include "data/providers/user_role_provider.h"

#include "data/providers/storage_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/sync/sync_engine_service.h"

#include "core/async/scheduler.h"
#include "core/async/with_timeout.h"
#include "core/date_time.h"
#include "core/platform_errors.h"

namespace velmora {

using state::AsyncValue;
using state::Lifetime;
using state::Ref;

namespace {

using OptionalRole = std::optional<UserRole>;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The repository for a write: any failure to obtain it reads as "not initialised".
Task<std::shared_ptr<StorageRepository>> storageForWrite(Ref ref)
{
    std::shared_ptr<StorageRepository> storage;
    try {
        storage = co_await ref.readFuture(storageRepositoryProvider);
    } catch (...) {
        storage = nullptr;
    }
    if (!storage)
        throw storageNotInitializedError();
    co_return storage;
}

void requireInitialized(const StorageRepository& storage)
{
    if (!storage.isInitialized())
        throw storageNotInitializedError();
}

// The role of an async role state: a known role, else coach (none, loading or failed). While a
// holder reloads it keeps its previous role, so that dependents do not flip to coach and back.
UserRole roleOrCoach(const AsyncValue<OptionalRole>& state)
{
    if (state.hasError() && !state.isLoading())
        return UserRole::coach;
    if (state.value() && *state.value())
        return **state.value();
    return UserRole::coach;
}

// Lets a running sync finish before the role (and with it the library boxes) changes: polls
// every 50 ms for at most 1 s. Nothing here ever fails the role change.
Task<void> letRunningSyncFinish(Ref ref)
{
    try {
        const std::shared_ptr<SyncEngineService> engine
            = co_await ref.readFuture(activeSyncEngineProvider);
        Scheduler& scheduler = Scheduler::current();
        const int maxWaits
            = static_cast<int>(UserRoleManager::syncWaitLimit / UserRoleManager::syncPollInterval);
        for (int waits = 0; engine && engine->hasSyncInFlight() && waits < maxWaits; ++waits)
            co_await scheduler.delay(UserRoleManager::syncPollInterval);
    } catch (...) {
        // The role change goes ahead whether or not the sync could be waited for.
    }
}

} // namespace

UserRole userRoleFromName(const QString& name)
{
    if (name == userRoleName(UserRole::coach))
        return UserRole::coach;
    if (name == userRoleName(UserRole::player))
        return UserRole::player;
    return UserRole::coach;
}

Task<OptionalRole> UserRoleData::build()
{
    const Ref ref = this->ref();
    try {
        const Task<std::shared_ptr<StorageRepository>> opening
            = withTimeout(ref.watchFuture(storageRepositoryProvider), storageWait, [] {
                  return std::make_exception_ptr(
                      StateError(QStringLiteral("The storage repository did not open in time")));
              });
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        if (!storage || !storage->isInitialized())
            co_return std::nullopt;
        const std::optional<QString> name
            = co_await storage->metadata().getValue<QString>(key(user_role_keys::userRole));
        if (!name)
            co_return std::nullopt;
        co_return userRoleFromName(*name);
    } catch (...) {
        co_return std::nullopt;
    }
}

Task<void> UserRoleData::persistRole(UserRole role)
{
    const auto alive = keepAlive();
    const std::shared_ptr<StorageRepository> storage = co_await storageForWrite(ref());
    requireInitialized(*storage);
    co_await storage->metadata().setValue(key(user_role_keys::userRole), userRoleName(role));
    requireInitialized(*storage);
    co_await storage->metadata().setValue(
        key(user_role_keys::lastRoleUpdate), DateTime::now().toIso8601());
    if (!mounted())
        co_return;
    setState(AsyncValue<OptionalRole>::data(role));
}

Task<void> UserRoleData::clearRole()
{
    const auto alive = keepAlive();
    const std::shared_ptr<StorageRepository> storage = co_await storageForWrite(ref());
    requireInitialized(*storage);
    co_await storage->metadata().removeValue(key(user_role_keys::userRole));
    requireInitialized(*storage);
    co_await storage->metadata().removeValue(key(user_role_keys::lastRoleUpdate));
    if (!mounted())
        co_return;
    setState(AsyncValue<OptionalRole>::data(std::nullopt));
}

const state::AsyncNotifierProvider<UserRoleData> userRoleDataProvider { Lifetime::kept };

Task<OptionalRole> UserRoleManager::build()
{
    const Ref ref = this->ref();
    // Watching the state (not only the result) rebuilds this holder on every change of the
    // stored role, persistRole's and clearRole's included.
    ref.watch(userRoleDataProvider);
    const Task<OptionalRole> stored = ref.readFuture(userRoleDataProvider);
    co_return co_await stored;
}

Task<void> UserRoleManager::setRole(UserRole role)
{
    const auto alive = keepAlive();
    co_await letRunningSyncFinish(ref());
    if (!mounted())
        co_return;
    co_await ref().notifier(userRoleDataProvider)->persistRole(role);
    if (!mounted())
        co_return;
    setState(AsyncValue<OptionalRole>::data(role));
}

Task<void> UserRoleManager::switchRole()
{
    return setRole(UserRole::player);
}

Task<void> UserRoleManager::clearRole()
{
    const auto alive = keepAlive();
    co_await ref().notifier(userRoleDataProvider)->clearRole();
    if (!mounted())
        co_return;
    setState(AsyncValue<OptionalRole>::data(std::nullopt));
}

const state::AsyncNotifierProvider<UserRoleManager> userRoleManagerProvider { Lifetime::kept };

const state::Provider<UserRole> requireUserRoleProvider { Lifetime::autoDispose,
    [](Ref& ref) { return roleOrCoach(ref.watch(userRoleManagerProvider)); } };

const state::Provider<UserRole> requireUserRoleDataProvider { Lifetime::autoDispose,
    [](Ref& ref) { return roleOrCoach(ref.watch(userRoleDataProvider)); } };

} // namespace velmora
