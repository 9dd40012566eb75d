/*
 * Drives the storage holders through a test container and checks which repository instance each
 * one hands out, when it becomes ready and what it lets a caller see. Data is seeded through
 * separate repositories or through the unfiltered instance and then read back through the coach
 * and player pair, so the tests cover shared boxes as well as object identity. Start-up, the
 * stored role, the sign-in state and the timers are each moved by hand, with microtasks drained
 * where queued work must finish before a check. Several tests keep their own pointers across
 * disposal to look at the closed instances.
 */
#include "data/providers/auth_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/box/box_strategy_repository.h"

#include "provider_test_support.h"

#include <algorithm>

namespace velmora::testing {
namespace {

using state::AsyncValue;

using StorageProvidersTest = ProviderTest;

// Sorts the ids so that comparisons do not depend on the order in which a repository lists its
// plays. Expected lists therefore have to be written in sorted order too, as "strategy_c" before
// "strategy_u".
QStringList idsOf(const std::vector<Strategy>& plays)
{
    QStringList ids;
    for (const Strategy& play : plays)
        ids << play.id();
    ids.sort();
    return ids;
}

TEST_F(StorageProvidersTest, HoldersWaitForStartUpThenShareTheBoxes)
{
    EXPECT_TRUE(container().read(storageRepositoryProvider).isLoading());
    EXPECT_TRUE(container().read(dualStorageRepositoryProvider).isLoading());
    EXPECT_TRUE(container().read(roleAwareStorageRepositoryProvider).isLoading());
    // Lets queued builds run as far as they can. Without this, the closed box would only show that
    // no build had had a turn yet, not that the builds wait for start-up.
    drainMicrotasks();
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("metadata"))) << "nothing opens before start-up";

    startUp();
    const auto unfiltered = valueOf(storageRepositoryProvider);
    const DualStorageRepository pair = valueOf(dualStorageRepositoryProvider);
    EXPECT_TRUE(unfiltered->isInitialized());
    EXPECT_EQ(unfiltered->userRole(), UserRole::coach);
    EXPECT_EQ(pair.coach->userRole(), UserRole::coach);
    EXPECT_EQ(pair.player->userRole(), UserRole::player);
    EXPECT_TRUE(pair.coach->isInitialized() && pair.player->isInitialized());
    // Both work for the coach role, yet they must be separate objects: the unfiltered one lists
    // plays whoever the viewer is, while the coach one filters by viewer.
    EXPECT_NE(unfiltered, pair.coach);

    // The unfiltered instance and the coach instance use one box, in both directions.
    await(unfiltered->strategies().createStrategy(
        play(QStringLiteral("strategy_u"), QStringLiteral("U"), at("2024-01-01"))));
    await(pair.coach->strategies().createStrategy(
        play(QStringLiteral("strategy_c"), QStringLiteral("C"), at("2024-01-02"))));
    const QStringList both { QStringLiteral("strategy_c"), QStringLiteral("strategy_u") };
    EXPECT_EQ(idsOf(await(unfiltered->strategies().getAllStrategies())), both);
    EXPECT_EQ(idsOf(await(pair.coach->strategies().getAllStrategies())), both);
    EXPECT_TRUE(await(pair.player->strategies().getAllStrategies()).empty());

    // Disposal closes every instance; the boxes stay open in the engine.
    dropContainer();
    // The test's own shared pointers keep the instances alive after the container is gone, so
    // their closed state can still be read.
    EXPECT_FALSE(unfiltered->isInitialized());
    EXPECT_FALSE(pair.coach->isInitialized());
    EXPECT_FALSE(pair.player->isInitialized());
    EXPECT_TRUE(engine().isBoxOpen(QStringLiteral("strategies_coach")));
}

TEST_F(StorageProvidersTest, InitialisationRunningAgainReplacesTheInstances)
{
    startUp();
    const auto unfiltered = valueOf(storageRepositoryProvider);
    const DualStorageRepository pair = valueOf(dualStorageRepositoryProvider);
    EXPECT_EQ(valueOf(roleAwareStorageRepositoryProvider), pair.coach);

    // Invalidating the initialisation makes the holders that depend on it build again. The drain
    // lets the old instances close before they are checked.
    container().invalidate(appInitializationProvider);
    drainMicrotasks();
    EXPECT_FALSE(unfiltered->isInitialized());
    EXPECT_FALSE(pair.coach->isInitialized() || pair.player->isInitialized());
    const auto newUnfiltered = valueOf(storageRepositoryProvider);
    const DualStorageRepository newPair = valueOf(dualStorageRepositoryProvider);
    // The old instances are still held here, so a new one cannot be placed at the same address and
    // the pointer comparison really tells old from new.
    EXPECT_NE(newUnfiltered, unfiltered);
    EXPECT_TRUE(newUnfiltered->isInitialized());
    EXPECT_NE(newPair.coach, pair.coach);
    EXPECT_EQ(valueOf(roleAwareStorageRepositoryProvider), newPair.coach);
}

TEST_F(StorageProvidersTest, StoredRoleSelectsTheInstance)
{
    // One stored state of the role entry and the role whose instance must be chosen for it. The
    // store step runs before start-up, on the metadata box itself.
    struct Case {
        const char* name;
        std::function<void(BoxMetadataRepository&)> store;
        UserRole expected;
    };
    // Builds a store step that writes the given text under the role key. The inner lambda copies
    // the pointer, which stays valid because the callers pass string literals.
    const auto text = [](const char* value) {
        return [value](BoxMetadataRepository& metadata) {
            await(metadata.setValue(QStringLiteral("user_role"), QString::fromLatin1(value)));
        };
    };
    const Case cases[] = {
        { "no role stored", [](BoxMetadataRepository&) {}, UserRole::coach },
        { "player", text("player"), UserRole::player },
        { "unreadable entry",
            [](BoxMetadataRepository& metadata) {
                // A boolean where the role's text is expected. It must count as no role and lead
                // to the coach instance instead of failing the holder.
                await(metadata.setValue(QStringLiteral("user_role"), true));
            },
            UserRole::coach },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The seeding repository lives in its own block and is released before start-up. The
            // key is removed first because boxes outlive a container, so an earlier round's entry
            // could otherwise decide the "no role stored" case.
            auto seed = storage();
            await(seed->metadata().removeValue(QStringLiteral("user_role")));
            c.store(seed->metadata());
        }
        startUp();
        const auto chosen = valueOf(roleAwareStorageRepositoryProvider);
        // Compares pointers, not just roles: the chosen repository must be one of the existing
        // pair, not a further instance opened for that role.
        EXPECT_EQ(chosen, valueOf(dualStorageRepositoryProvider).forRole(c.expected));
        EXPECT_EQ(chosen->userRole(), c.expected);
        dropContainer();
    }
}

TEST_F(StorageProvidersTest, RoleSwitchesBetweenTheSameTwoInstances)
{
    startUp();
    const DualStorageRepository pair = valueOf(dualStorageRepositoryProvider);
    EXPECT_EQ(valueOf(roleAwareStorageRepositoryProvider), pair.coach);
    std::vector<std::shared_ptr<StorageRepository>> published;
    // Records every published change. A state without a value would be recorded as null, so a
    // loading gap between two roles would make the list comparison below fail.
    auto subscription = container().listen(roleAwareStorageRepositoryProvider,
        [&](const auto&, const AsyncValue<std::shared_ptr<StorageRepository>>& next) {
            published.push_back(next.value().value_or(nullptr));
        });
    const auto manager = container().notifier(userRoleManagerProvider);

    await(manager->setRole(UserRole::player));
    EXPECT_EQ(subscription.read().value(), pair.player);
    await(manager->setRole(UserRole::coach));
    EXPECT_EQ(subscription.read().value(), pair.coach);
    // Clearing the role keeps the instance in use.
    await(manager->clearRole());
    EXPECT_EQ(subscription.read().value(), pair.coach);

    // Three role calls but two entries: player, then coach. Clearing the role publishes nothing,
    // since the instance in use stays the same.
    EXPECT_EQ(published, (std::vector { pair.player, pair.coach }));
    EXPECT_FALSE(subscription.read().isLoading());
    EXPECT_EQ(valueOf(dualStorageRepositoryProvider), pair) << "no new instances";
}

TEST_F(StorageProvidersTest, RoleStoredWhileTheHolderLoadsIsFollowed)
{
    // The stored role changes after the holder's own read of it has finished but before its
    // build has taken that (now stale) result.
    await(storage()->metadata().setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
    auto aware
        = container().listen(roleAwareStorageRepositoryProvider, [](const auto&, const auto&) {});
    // Started but not awaited, because it is expected to finish in the course of start-up. The
    // listener above has already set the holder's build going, which gives the two operations the
    // overlap this test needs.
    const Task<void> stored
        = container().notifier(userRoleDataProvider)->persistRole(UserRole::player);
    startUp();
    ASSERT_TRUE(stored.isReady());
    stored.result();
    ASSERT_EQ(valueOf(userRoleDataProvider), UserRole::player);
    EXPECT_EQ(
        valueOf(roleAwareStorageRepositoryProvider), valueOf(dualStorageRepositoryProvider).player);
}

TEST_F(StorageProvidersTest, ViewerFollowsTheSignInState)
{
    startUp();
    const auto unfiltered = valueOf(storageRepositoryProvider);
    // One play of the viewer, one of somebody else and one without an owner. The empty string
    // stands for no owner and is turned into nullopt, so it is not stored as an owner with an
    // empty id.
    for (const auto& [id, owner] : { std::pair { "strategy_mine", "u1" },
             std::pair { "strategy_theirs", "u2" }, std::pair { "strategy_nobody", "" } }) {
        const QString ownerId = QString::fromLatin1(owner);
        await(unfiltered->strategies().createStrategy(
            play(QString::fromLatin1(id), QStringLiteral("P"), at("2024-01-01"),
                ownerId.isEmpty() ? std::nullopt : std::optional(ownerId))));
    }
    const DualStorageRepository pair = valueOf(dualStorageRepositoryProvider);
    const auto auth = container().notifier(authProvider);
    auto viewer = container().listen(libraryViewerIdProvider, [](const auto&, const auto&) {});

    struct Case {
        const char* name;
        AsyncValue<AuthState> auth;
        // No id when signed out, which leaves the plays without an owner visible. "*" while the
        // state is loading lets every play through, so nothing vanishes before the user is known.
        // A real id shows that user's plays and the ones without an owner.
        std::optional<QString> viewerId;
        QStringList visible;
    };
    AuthState signedIn;
    signedIn.status = AuthStatus::authenticated;
    signedIn.user.emplace().id = QStringLiteral("u1");
    const Case cases[] = {
        { "signed out", AsyncValue<AuthState>::data(AuthState::signedOut()), std::nullopt,
            { "strategy_nobody" } },
        { "loading", AsyncValue<AuthState>::loading(), QStringLiteral("*"),
            { "strategy_mine", "strategy_nobody", "strategy_theirs" } },
        { "signed in", AsyncValue<AuthState>::data(signedIn), QStringLiteral("u1"),
            { "strategy_mine", "strategy_nobody" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auth->setState(c.auth);
        EXPECT_EQ(viewer.read(), c.viewerId);
        for (const auto& filtered : { pair.coach, valueOf(roleAwareStorageRepositoryProvider) })
            EXPECT_EQ(idsOf(await(filtered->strategies().getAllStrategies())), c.visible);
        // The unfiltered instance lists all three plays whatever the sign-in state, so a shorter
        // list above comes from filtering and not from lost data.
        EXPECT_EQ(idsOf(await(unfiltered->strategies().getAllStrategies())).size(), 3);
    }
    EXPECT_EQ(valueOf(dualStorageRepositoryProvider), pair) << "filtered without a rebuild";
}

TEST_F(StorageProvidersTest, ABoxThatCannotOpenFailsAllThreeHolders)
{
    // Someone holds "strategies" open for another kind of value, so it cannot be taken.
    opener().openBox(QStringLiteral("strategies"), QStringLiteral("StrategyGroup"));
    startUp();
    // A generic lambda, because the pair provider has another value type than the two repository
    // providers. It checks both ways a failure arrives: through the awaited future and in the
    // state that is read directly.
    const auto expectInitializationFailed = [&](const auto& provider) {
        const StorageException error = awaitStorageError(container().readFuture(provider));
        EXPECT_EQ(error.code(), QStringLiteral("INITIALIZATION_FAILED"));
        EXPECT_TRUE(container().read(provider).hasError());
    };
    expectInitializationFailed(storageRepositoryProvider);
    expectInitializationFailed(dualStorageRepositoryProvider);
    expectInitializationFailed(roleAwareStorageRepositoryProvider);
}

TEST_F(StorageProvidersTest, FailedStartUpFailsTheHolders)
{
    // Fails the start-up signal instead of calling startUp(). The holders must pass this error on
    // with its own code, not replace it with INITIALIZATION_FAILED as they do for a box they
    // cannot open themselves.
    container()
        .read(appStartupSignalProvider)
        ->fail(std::make_exception_ptr(StorageException(
            QStringLiteral("locked"), { .code = QStringLiteral("BOX_OPEN_FAILED") })));
    EXPECT_EQ(awaitStorageError(container().readFuture(storageRepositoryProvider)).code(),
        QStringLiteral("BOX_OPEN_FAILED"));
    EXPECT_EQ(awaitStorageError(container().readFuture(roleAwareStorageRepositoryProvider)).code(),
        QStringLiteral("BOX_OPEN_FAILED"));
}

TEST_F(StorageProvidersTest, TrashCleanupRunsOnBothFilteredInstances)
{
    // 31 days in microseconds is 2,678,400,000,000, far beyond 32 bits, so the multiplication has
    // to start from a 64-bit value.
    const DateTime longAgo = DateTime::now().addMicroseconds(-int64_t { 31 } * 86'400'000'000);
    // Both roles get the same two ids, so each instance has to clean its own box. Just
    // "strategy_old" gets a deletion time; "strategy_kept" shows that the clean-up leaves ordinary
    // plays alone.
    for (const UserRole role : { UserRole::coach, UserRole::player }) {
        auto seed = storage(role);
        for (const char* id : { "strategy_old", "strategy_kept" }) {
            Strategy trashed = play(QString::fromLatin1(id), QStringLiteral("T"), at("2024-01-01"));
            if (QLatin1String(id) == QLatin1String("strategy_old"))
                trashed = trashed.copyWith({ .deletedAt = longAgo });
            await(seed->strategies().updateStrategy(trashed, true));
        }
    }
    startUp();
    const DualStorageRepository pair = valueOf(dualStorageRepositoryProvider);
    // Runs whatever is already queued, so that the play still being there means the clean-up waits
    // for its timer.
    drainMicrotasks();
    // Not before the first screen had its moment.
    EXPECT_TRUE(await(pair.coach->strategies().getStrategy(QStringLiteral("strategy_old"))));
    // Advancing the scheduler fires the timers, and the drain then completes the tasks they
    // queued. Both are needed before the result can be read.
    scheduler().advance(kTrashCleanupDelay);
    drainMicrotasks();
    for (const auto& instance : { pair.coach, pair.player }) {
        SCOPED_TRACE(userRoleName(instance->userRole()).toStdString());
        EXPECT_FALSE(await(instance->strategies().getStrategy(QStringLiteral("strategy_old"))));
        EXPECT_TRUE(await(instance->strategies().getStrategy(QStringLiteral("strategy_kept"))));
    }
}

TEST_F(StorageProvidersTest, TrashCleanupGoesWithItsHolder)
{
    // Disposed before the clean-up's moment: the pending clean-up neither runs later nor keeps
    // the closed pair (and what its boxes hold) alive until then.
    startUp();
    // Weak pointers watch the instances without owning them. The pair itself is held in an inner
    // block, because a strong reference left in the test would keep both from expiring.
    std::weak_ptr<StorageRepository> coach;
    std::weak_ptr<StorageRepository> player;
    {
        const DualStorageRepository pair = valueOf(dualStorageRepositoryProvider);
        coach = pair.coach;
        player = pair.player;
    }
    drainMicrotasks();
    const int pendingBefore = scheduler().pendingTimerCount();
    // A lower bound, as other parts may have timers waiting too. The check after disposal is
    // relative for the same reason: at least two timers fewer than before.
    EXPECT_GE(pendingBefore, 2) << "one clean-up waits per instance";
    dropContainer();
    EXPECT_TRUE(coach.expired());
    EXPECT_TRUE(player.expired());
    EXPECT_LE(scheduler().pendingTimerCount(), pendingBefore - 2);
}

} // namespace
} // namespace velmora::testing
