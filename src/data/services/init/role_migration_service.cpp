#include "data/services/init/role_migration_service.h"

#include "box_store/box/box.h"
#include "core/date_time.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/init/data_initialization_service.h"

namespace velmora {

namespace {

QString key(const char* text)
{
    return QString::fromLatin1(text);
}

// Copies every non-null value of `from` into `to`; with `onlyMissing` a key `to` holds with a
// value is left alone.
int64_t copyBox(const BoxOpener& opener, const QString& from, const QString& to, bool onlyMissing)
{
    const auto source = opener.openBox(from, StorageRepository::valueTypeOf(from));
    const auto target = opener.openBox(to, StorageRepository::valueTypeOf(to));
    int64_t copied = 0;
    for (const box_store::BoxKey& each : source->keys()) {
        const box_store::BoxValue value = source->get(each);
        if (value.isNull())
            continue;
        if (onlyMissing && !target->get(each).isNull())
            continue;
        target->put(each, value);
        ++copied;
    }
    return copied;
}

} // namespace

RoleMigrationService::RoleMigrationService(StorageRepository& storage, BoxOpener opener)
    : m_storage(&storage)
    , m_opener(std::move(opener))
{
}

Task<bool> RoleMigrationService::isMigrationCompleted()
{
    co_return (co_await m_storage->metadata().getValue<bool>(key("role_migration_completed")))
        .value_or(false);
}

Task<bool> RoleMigrationService::isGroupsMigrationCompleted()
{
    co_return (
        co_await m_storage->metadata().getValue<bool>(key("groups_role_migration_completed")))
        .value_or(false);
}

Task<void> RoleMigrationService::markDone(const char* flag, const char* stamp)
{
    co_await m_storage->metadata().setValue(key(flag), true);
    co_await m_storage->metadata().setValue(key(stamp), DateTime::now().toIso8601());
}

Task<int64_t> RoleMigrationService::migrateStrategiesToCoachBox()
{
    if (co_await isMigrationCompleted())
        co_return 0;
    // A player's copy waits: the test is made again at every start.
    if (co_await m_storage->metadata().getValue<QString>(key("user_role"))
        == std::optional(QStringLiteral("player")))
        co_return 0;
    const int64_t copied = copyBox(
        m_opener, QStringLiteral("strategies"), QStringLiteral("strategies_coach"), false);
    co_await markDone("role_migration_completed", "role_migration_timestamp");
    co_return copied;
}

Task<int64_t> RoleMigrationService::migrateGroupsToCoachBox()
{
    if (co_await isGroupsMigrationCompleted())
        co_return 0;
    int64_t copied = copyBox(
        m_opener, QStringLiteral("template_groups"), QStringLiteral("template_groups_coach"), true);
    copied += copyBox(
        m_opener, QStringLiteral("strategy_groups"), QStringLiteral("strategy_groups_coach"), true);
    co_await markDone("groups_role_migration_completed", "groups_role_migration_timestamp");
    co_return copied;
}

const state::FutureProvider<std::shared_ptr<RoleMigrationService>> roleMigrationServiceProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> Task<std::shared_ptr<RoleMigrationService>> {
        const state::Ref held = ref;
        const std::shared_ptr<StorageRepository> storage
            = co_await held.watchFuture(storageRepositoryProvider);
        const BoxOpener opener = held.read(dataInitializationServiceProvider)->boxOpener();
        // The service keeps the repository it reads alive.
        struct Holding : RoleMigrationService {
            Holding(std::shared_ptr<StorageRepository> kept, BoxOpener opener)
                : RoleMigrationService(*kept, std::move(opener))
                , storage(std::move(kept))
            {
            }
            std::shared_ptr<StorageRepository> storage;
        };
        co_return std::make_shared<Holding>(storage, opener);
    }
};

const state::FutureProvider<int64_t> runRoleMigrationProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> Task<int64_t> {
        const state::Ref held = ref;
        const std::shared_ptr<RoleMigrationService> service
            = co_await held.watchFuture(roleMigrationServiceProvider);
        int64_t copied = 0;
        if (!co_await service->isMigrationCompleted())
            copied += co_await service->migrateStrategiesToCoachBox();
        if (!co_await service->isGroupsMigrationCompleted())
            copied += co_await service->migrateGroupsToCoachBox();
        co_return copied;
    } };

} // namespace velmora
