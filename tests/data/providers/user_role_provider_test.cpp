#include "data/providers/storage_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/services/sync/sync_engine_service.h"

#include "provider_test_support.h"

#include <stdexcept>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using state::AsyncValue;

using OptionalRole = std::optional<UserRole>;

class UserRoleTest : public ProviderTest {
protected:
    std::shared_ptr<UserRoleData> data() { return container().notifier(userRoleDataProvider); }
    std::shared_ptr<UserRoleManager> manager()
    {
        return container().notifier(userRoleManagerProvider);
    }
    BoxMetadataRepository& metadata() { return valueOf(storageRepositoryProvider)->metadata(); }
    std::optional<QString> entry(const char* key)
    {
        return await(metadata().getValue<QString>(QString::fromLatin1(key)));
    }
};

class FakeSyncEngine final : public SyncEngineService {
public:
    bool hasSyncInFlight() const override { return inFlight; }
    bool inFlight = false;
};

TEST_F(UserRoleTest, StoredNameIsMatchedExactly)
{
    struct Case {
        const char* stored;
        OptionalRole expected;
    };
    const Case cases[] = {
        { nullptr, std::nullopt },
        { "coach", UserRole::coach },
        { "player", UserRole::player },
        { "Player", UserRole::coach },
        { "PLAYER", UserRole::coach },
        { "", UserRole::coach },
        { "referee", UserRole::coach },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        {
            auto seed = storage();
            await(seed->metadata().removeValue(QStringLiteral("user_role")));
            if (c.stored)
                await(seed->metadata().setValue(
                    QStringLiteral("user_role"), QString::fromLatin1(c.stored)));
        }
        startUp();
        EXPECT_EQ(valueOf(userRoleDataProvider), c.expected);
        EXPECT_EQ(valueOf(userRoleManagerProvider), c.expected);
        EXPECT_EQ(container().read(requireUserRoleProvider), c.expected.value_or(UserRole::coach));
        dropContainer();
    }
    EXPECT_EQ(toString(UserRole::player), QStringLiteral("UserRole.player"));
}

TEST_F(UserRoleTest, StorageNotOpenWithinFiveSecondsReadsAsNoRole)
{
    auto role = container().listen(userRoleDataProvider, [](const auto&, const auto&) {});
    scheduler().advance(4999ms);
    EXPECT_TRUE(role.read().isLoading());
    EXPECT_EQ(container().read(requireUserRoleDataProvider), UserRole::coach);
    scheduler().advance(1ms);
    ASSERT_FALSE(role.read().isLoading());
    EXPECT_EQ(role.read().value(), std::optional<OptionalRole>(OptionalRole {}));
}

TEST_F(UserRoleTest, StorageThatFailedReadsAsNoRole)
{
    opener().openBox(QStringLiteral("metadata"), QStringLiteral("StrategyGroup"));
    startUp();
    EXPECT_EQ(valueOf(userRoleDataProvider), std::nullopt);
    EXPECT_EQ(container().read(requireUserRoleProvider), UserRole::coach);
    // Writing needs an initialised repository.
    const StorageException error = awaitStorageError(data()->persistRole(UserRole::player));
    EXPECT_EQ(error.code(), QStringLiteral("NOT_INITIALIZED"));
}

TEST_F(UserRoleTest, RequireUserRoleIsCoachUntilTheStoredRoleHasLoaded)
{
    await(storage()->metadata().setValue(QStringLiteral("user_role"), QStringLiteral("player")));
    startUp();
    std::vector<UserRole> seen;
    auto role = container().listen(
        requireUserRoleProvider, [&](const auto&, UserRole next) { seen.push_back(next); });
    EXPECT_EQ(role.read(), UserRole::coach);
    drainMicrotasks();
    EXPECT_EQ(role.read(), UserRole::player);
    EXPECT_EQ(seen, std::vector { UserRole::player });
}

TEST_F(UserRoleTest, PersistAndClearWriteTheEntriesAndPublish)
{
    startUp();
    EXPECT_EQ(valueOf(userRoleManagerProvider), std::nullopt);
    auto required = container().listen(requireUserRoleDataProvider, [](const auto&, auto) {});

    await(data()->persistRole(UserRole::player));
    EXPECT_EQ(entry("user_role"), QStringLiteral("player"));
    const std::optional<QString> stamp = entry("last_role_update");
    ASSERT_TRUE(stamp);
    EXPECT_FALSE(stamp->endsWith(u'Z')) << "local time, no zone";
    const std::optional<DateTime> stamped = DateTime::tryParse(*stamp);
    ASSERT_TRUE(stamped);
    EXPECT_FALSE(stamped->isUtc);
    EXPECT_EQ(required.read(), UserRole::player);
    EXPECT_EQ(valueOf(userRoleManagerProvider), UserRole::player) << "the manager follows";

    await(manager()->clearRole());
    EXPECT_EQ(entry("user_role"), std::nullopt);
    EXPECT_EQ(entry("last_role_update"), std::nullopt);
    EXPECT_EQ(valueOf(userRoleDataProvider), std::nullopt);
    EXPECT_EQ(valueOf(userRoleManagerProvider), std::nullopt);
    EXPECT_EQ(required.read(), UserRole::coach);

    await(manager()->switchRole());
    EXPECT_EQ(valueOf(userRoleManagerProvider), UserRole::player);
    // A new container reads the stored role back.
    dropContainer();
    startUp();
    EXPECT_EQ(valueOf(userRoleManagerProvider), UserRole::player);
}

TEST_F(UserRoleTest, WriteFailuresReachTheCallerAndKeepThePublishedRole)
{
    struct Case {
        const char* name;
        std::function<void(StorageRepository&)> breakStorage;
        std::function<Task<void>()> action;
        const char* code;
        QString messageStart;
    };
    const auto closeRepository = [](StorageRepository& storage) { await(storage.close()); };
    const auto closeMetadataBox
        = [this](StorageRepository&) { engine().box(QStringLiteral("metadata"))->close(); };
    const auto set = [this] { return manager()->setRole(UserRole::player); };
    const auto persist = [this] { return data()->persistRole(UserRole::player); };
    const auto clear = [this] { return manager()->clearRole(); };
    const QString notInitialized
        = QStringLiteral("Storage repository not initialized. Call initialize() first.");
    const Case cases[] = {
        { "set on a closed repository", closeRepository, set, "NOT_INITIALIZED", notInitialized },
        { "clear on a closed repository", closeRepository, clear, "NOT_INITIALIZED",
            notInitialized },
        { "persist into a closed box", closeMetadataBox, persist, "METADATA_SET_FAILED",
            QStringLiteral("Failed to set metadata value for key user_role: ") },
        { "clear in a closed box", closeMetadataBox, clear, "METADATA_REMOVE_FAILED",
            QStringLiteral("Failed to remove metadata value for key user_role: ") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        await(storage()->metadata().setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
        startUp();
        EXPECT_EQ(valueOf(userRoleManagerProvider), UserRole::coach);
        c.breakStorage(*valueOf(storageRepositoryProvider));

        const StorageException error = awaitStorageError(c.action());
        EXPECT_EQ(error.code(), QString::fromLatin1(c.code));
        EXPECT_TRUE(error.message().startsWith(c.messageStart)) << error.message().toStdString();
        EXPECT_EQ(valueOf(userRoleDataProvider), UserRole::coach);
        EXPECT_EQ(valueOf(userRoleManagerProvider), UserRole::coach);
        dropContainer();
        restart();
    }
}

TEST_F(UserRoleTest, RoleChangeWaitsForARunningSyncAtMostOneSecond)
{
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> syncEndsAfter; // none: never ends
        bool lookupFails;
        bool clear;
        std::chrono::milliseconds expectedWait;
    };
    const Case cases[] = {
        { "sync that never ends", std::nullopt, false, false, 1000ms },
        { "sync that ends after 120 ms", 120ms, false, false, 150ms },
        { "no sync in flight", 0ms, false, false, 0ms },
        { "engine lookup fails", std::nullopt, true, false, 0ms },
        { "clearing does not wait", std::nullopt, false, true, 0ms },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        await(storage()->metadata().removeValue(QStringLiteral("user_role")));
        const auto engine = std::make_shared<FakeSyncEngine>();
        engine->inFlight = c.syncEndsAfter != 0ms;
        if (c.lookupFails) {
            overrideWith(activeSyncEngineProvider.overrideWith(
                [](state::Ref&) -> Task<std::shared_ptr<SyncEngineService>> {
                    throw std::runtime_error("sync unavailable");
                }));
        } else {
            overrideWith(activeSyncEngineProvider.overrideWithValue(engine));
        }
        startUp();
        EXPECT_EQ(valueOf(userRoleManagerProvider), std::nullopt);
        if (c.syncEndsAfter)
            scheduler().singleShot(*c.syncEndsAfter, [engine] { engine->inFlight = false; });

        const auto start = scheduler().now();
        const Task<void> change
            = c.clear ? manager()->clearRole() : manager()->setRole(UserRole::player);
        drainMicrotasks();
        while (!change.isReady() && scheduler().now() - start < 5s)
            scheduler().advance(10ms);
        EXPECT_NO_THROW(change.result());
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(scheduler().now() - start),
            c.expectedWait);
        EXPECT_EQ(valueOf(userRoleManagerProvider), c.clear ? OptionalRole {} : UserRole::player);
        dropContainer();
    }
}

} // namespace
} // namespace velmora::testing
