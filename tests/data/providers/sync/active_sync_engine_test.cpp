/*
 * Checks when the container offers a sync engine and how the status, revision, coordinator,
 * pending count, conflicts and item events follow it. The fixture replaces authentication with a
 * state the test sets and the engine factory with one whose handlers write to a log, so a test
 * changes the account and reads the providers and the log. An engine exists only for an
 * authenticated account with unlocked keys; a change of account replaces it, and signing out also
 * wipes the stored sync cursors. Later tests add a real offline queue and an engine whose sending
 * ends on command. Start-up syncs run as microtasks, so these must be drained before their effects
 * are compared.
 */
#include "data/providers/sync/active_sync_engine_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/providers/sync/sync_engine_factory.h"
#include "data/providers/sync/sync_events.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/cloud_share_service.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_coordinator_service.h"
#include "data/services/sync/sync_engine_service.h"

#include "../../services/sync/engine_fakes.h"
#include "../provider_test_support.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace sync_fakes;
using testing::await;

// An auth state the test sets.
class SettableAuth final : public Auth {
public:
    // Completes at once as signed out, so no test starts with an engine; it has to sign in first.
    Task<AuthState> build() override { return Task<AuthState>::ready(AuthState::signedOut()); }
    // Publishes the new state directly, with no loading state in between.
    void set(AuthState next) { setState(state::AsyncValue<AuthState>::data(std::move(next))); }
};

// Says nothing about the encryption keys. setAuth fills that flag in from its argument, and a test
// that calls set directly has to do it itself.
AuthState signedIn(const char* user, AuthStatus status = AuthStatus::authenticated)
{
    AuthState state;
    state.status = status;
    BackendUser account;
    account.id = QString::fromLatin1(user);
    state.user = account;
    return state;
}

class ActiveSyncEngineTest : public testing::ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        // Both overrides are registered before the container is first used, by the listener
        // further down.
        overrideWith(authProvider.overrideWith([] { return std::make_shared<SettableAuth>(); }));
        overrideWith(syncEngineFactoryProvider.overrideWith([this](state::Ref&) {
            SyncEngineFactory::Services services;
            // Together with isNetworkOffline below this reports a working connection, so
            // connectivity is never the reason why an engine does not sync.
            services.backend.isOnline = [] { return true; };
            services.keyManager = keys;
            services.isNetworkOffline = [] { return false; };
            // The handlers are bound to h by the fixture, so engines built one after another, for
            // different accounts too, write to the same log.
            services.makeHandlers = fakeHandlers(h);
            return std::make_shared<SyncEngineFactory>(std::move(services));
        }));
        // Attached before start-up, so that the statuses of the first engine are recorded from its
        // beginning.
        m_status = container().listen(
            syncStatusProvider, [this](const std::optional<SyncStatus>&, const SyncStatus& s) {
                statuses.push_back(s.state);
            });
        startUp();
    }
    void TearDown() override
    {
        // The subscription goes before its container, and the container goes here rather than in
        // the base class. The overrides capture this fixture and its handlers, which are members
        // of the derived class and would be destroyed before anything the base still held.
        m_status = {};
        dropContainer();
        ProviderTest::TearDown();
    }
    // The unlocked argument replaces whatever the given state says about its keys. Microtasks are
    // drained before returning, so the providers have had the chance to react to the new account.
    void setAuth(AuthState state, bool unlocked)
    {
        state.hasEncryptionKeys = unlocked;
        // The downcast relies on the override in SetUp, which makes every auth notifier of this
        // container a SettableAuth.
        std::static_pointer_cast<SettableAuth>(container().notifier(authProvider))->set(state);
        drainMicrotasks();
    }
    // Waits for the holder to settle; a null result means that the account may not sync, not that
    // the engine is still being built.
    std::shared_ptr<SyncEngineService> engine() { return valueOf(activeSyncEngineProvider); }
    long runs() const
    {
        // A sync run logs its template pass once, so the number of these entries is the number of
        // runs, added up over all engines of the test.
        return std::count(h.log.begin(), h.log.end(), QStringLiteral("templates"));
    }

    FakeHandlers h;
    // Holds an active key for the whole test. Locked keys are therefore played only through
    // hasEncryptionKeys in the auth state and never by taking the key away here.
    std::shared_ptr<KeyManager> keys = [] {
        auto unlocked = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
        unlocked->setActiveDek(QByteArray(32, 'k'));
        return unlocked;
    }();
    std::vector<SyncState> statuses;

private:
    state::ProviderSubscription<SyncStatus> m_status;
};

// The cases run in sequence on one container. The only one that yields an engine comes last, so
// the refusals before it show that none was built, not that an existing one was dropped.
// canSyncProvider must agree with the holder in each case.
TEST_F(ActiveSyncEngineTest, OnlyAnAuthenticatedUserWithUnlockedKeysGetsAnEngine)
{
    struct Case {
        const char* what;
        AuthState auth;
        bool unlocked;
        bool engine;
    };
    const Case cases[] = {
        { "signed out", AuthState::signedOut(), true, false },
        { "keys locked", signedIn("u1"), false, false },
        { "anonymous", signedIn("u1", AuthStatus::anonymous), true, false },
        { "unverified", signedIn("u1", AuthStatus::unverified), true, false },
        { "authenticated with keys", signedIn("u1"), true, true },
    };
    for (const Case& c : cases) {
        setAuth(c.auth, c.unlocked);
        EXPECT_EQ(engine() != nullptr, c.engine) << c.what;
        EXPECT_EQ(container().read(canSyncProvider), c.engine) << c.what;
    }
}

// The engine's share passes reach the container's share service when they need it.
TEST_F(ActiveSyncEngineTest, TheEngineReachesTheContainersShareService)
{
    setAuth(signedIn("u1"), true);
    ASSERT_TRUE(engine());
    // The context holds a callable and not the service itself, so the lookup happens when it is
    // called. The result must be the very instance the container holds, not a second one.
    const auto& lookup = engine()->context().services().cloudShares;
    ASSERT_TRUE(lookup);
    const std::shared_ptr<CloudShareService> links = container().read(cloudShareServiceProvider);
    ASSERT_TRUE(links);
    EXPECT_EQ(lookup(), links);
}

// Nobody has signed in, so the holder settles on null. A manual sync must then come back as an
// ordinary failed result with a message, and not throw or stay pending.
TEST_F(ActiveSyncEngineTest, WithoutAnEngineTheStatusIsIdleAndAManualSyncIsNotAvailable)
{
    EXPECT_FALSE(engine());
    EXPECT_EQ(container().read(syncStatusProvider), SyncStatus {});
    const SyncResult result
        = await(performActiveManualSync(container().readFuture(activeSyncEngineProvider)));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorMessage, QStringLiteral("Sync not available"));
}

TEST_F(ActiveSyncEngineTest, ANewEngineSyncsOnceAndEverySyncedStatusRaisesTheRevisionOnce)
{
    setAuth(signedIn("u1"), true);
    const auto first = engine();
    ASSERT_TRUE(first);
    drainMicrotasks();
    EXPECT_EQ(runs(), 1) << "the unified sync runs in the microtask after the engine is built";
    // One synced status in the run (after the template pass); the pass's own syncing status
    // raises nothing.
    EXPECT_EQ(container().read(syncRevisionProvider), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), SyncState::synced), 1);

    // The manual sync is the second run and ends in the second synced status, which takes the
    // revision from 1 to 2.
    const SyncResult manual
        = await(performActiveManualSync(container().readFuture(activeSyncEngineProvider)));
    EXPECT_TRUE(manual.success);
    EXPECT_EQ(runs(), 2);
    EXPECT_EQ(container().read(syncRevisionProvider), 2);
}

// Both accounts' engines write to one log, so a count of two below is one start-up run for each of
// them.
TEST_F(ActiveSyncEngineTest, AnAccountSwitchDisposesTheOldEngineAndBuildsANewOne)
{
    setAuth(signedIn("u1"), true);
    const auto first = engine();
    ASSERT_TRUE(first);
    drainMicrotasks();
    setAuth(signedIn("u2"), true);
    const auto second = engine();
    drainMicrotasks();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // Each engine ran its own start-up sync; the old one's tear-down left the new one working.
    EXPECT_EQ(runs(), 2);
    const SyncResult manual
        = await(performActiveManualSync(container().readFuture(activeSyncEngineProvider)));
    EXPECT_TRUE(manual.success);
    // The user stays the same and only the key flag changes, which shows that the keys alone
    // decide here.
    setAuth(signedIn("u2"), false);
    EXPECT_FALSE(engine()) << "locking the keys drops the engine";
}

TEST_F(ActiveSyncEngineTest, SignOutWipesTheCursorsWhileLockedKeysKeepThem)
{
    // A context of the test's own, opened over the fixture's boxes, plays the part of cursors left
    // by an earlier sync. It needs no engine, so it can still be asked after the account has gone.
    SyncEngineContext::Services services;
    services.opener = std::make_shared<const BoxOpener>(opener());
    SyncEngineContext cursors(services, {});
    await(cursors.initializeSyncMetadata());
    cursors.setLastStrategySync(testing::at("2024-05-01T00:00:00Z"));

    // The locked state has to be visited first, because signing out wipes the cursor and nothing
    // would be left to show that it had been kept.
    setAuth(signedIn("u1"), false);
    EXPECT_FALSE(engine());
    drainMicrotasks();
    EXPECT_TRUE(cursors.getLastStrategySync()) << "a signed-in user with locked keys keeps them";
    setAuth(AuthState::signedOut(), false);
    EXPECT_FALSE(engine());
    drainMicrotasks();
    EXPECT_FALSE(cursors.getLastStrategySync()) << "sign-out wipes them";
    // No engine owns this context, so the test closes its box itself.
    await(cursors.closeMetadataBox());
}

using ActiveSyncEngine = ActiveSyncEngineTest;

// Whether the engine's libraries answer now: a closed one refuses at once.
bool readsItsLibrary(SyncEngineService& engine)
{
    try {
        const Task<std::vector<StrategyGroup>> reading
            = engine.context().storage().getLocalStrategyGroups();
        // A refusal shows as a task that is already finished with an error. A task still pending
        // counts as open, since the library has accepted the read.
        return !(reading.isReady() && reading.error());
    } catch (...) {
        // Covers a closed engine that throws while its storage is reached or the read is started,
        // instead of returning a failed task.
        return false;
    }
}

// The holder says "no engine" only once the old engine is torn down (its libraries closed) and
// the cursors are wiped; a sign-in right after builds a working engine.
TEST_F(ActiveSyncEngine, SignOutAwaitsTheWipeAndTheOldEngine)
{
    SyncEngineContext::Services services;
    services.opener = std::make_shared<const BoxOpener>(opener());
    SyncEngineContext cursors(services, {});
    await(cursors.initializeSyncMetadata());
    setAuth(signedIn("u1"), true);
    // This pointer keeps the engine object alive after the holder lets go of it, so its libraries
    // can still be probed once it has been torn down.
    const std::shared_ptr<SyncEngineService> old = engine();
    ASSERT_TRUE(old);
    drainMicrotasks();
    cursors.setLastStrategySync(testing::at("2024-05-01T00:00:00Z"));
    // As the next engine would find them.
    const auto cursorsStored = [this] {
        // Opens the box through the fixture on each call and does not ask the cursors object, so
        // the answer rests on the box and not on values that object may keep. An empty box means
        // that the cursors are wiped.
        return !opener()
                    .openBox(QString::fromLatin1(SyncEngineContext::metadataBoxName))
                    ->isEmpty();
    };
    ASSERT_TRUE(cursorsStored());

    struct Seen {
        bool cursorsWiped = false;
        bool librariesClosed = false;
    };
    std::optional<Seen> atNone;
    auto watching = container().listen(activeSyncEngineProvider,
        [&](const auto&, const state::AsyncValue<std::shared_ptr<SyncEngineService>>& next) {
            // Skips loading states, states without a value and states with an engine, and keeps
            // only the first settled null. The snapshot is taken inside the listener because a
            // look after sign-out has finished could not tell whether the wipe came before or
            // after the publication.
            if (atNone || next.isLoading() || !next.value() || *next.value())
                return;
            atNone = Seen { .cursorsWiped = !cursorsStored(),
                .librariesClosed = !readsItsLibrary(*old) };
        });
    setAuth(AuthState::signedOut(), false);
    ASSERT_TRUE(atNone) << "the holder yields none after sign-out";
    EXPECT_TRUE(atNone->cursorsWiped);
    EXPECT_TRUE(atNone->librariesClosed);

    // Out and straight in again as another account, with no step between.
    setAuth(signedIn("u1"), true);
    const std::shared_ptr<SyncEngineService> second = engine();
    ASSERT_TRUE(second);
    drainMicrotasks();
    AuthState next = signedIn("u2");
    next.hasEncryptionKeys = true;
    // The notifier is used directly because setAuth drains microtasks after each change. Two calls
    // to set in a row bring the sign-in while the work started by the sign-out has had no chance
    // to run.
    const auto auth = std::static_pointer_cast<SettableAuth>(container().notifier(authProvider));
    auth->set(AuthState::signedOut());
    auth->set(next);
    drainMicrotasks();
    const std::shared_ptr<SyncEngineService> fresh = engine();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, second);
    EXPECT_FALSE(readsItsLibrary(*second));
    EXPECT_TRUE(readsItsLibrary(*fresh)) << "the old tear-down left the new libraries open";
    await(cursors.closeMetadataBox());
}

// The holders the library's screens read, over a real queue in the fixture's boxes.
class SyncHoldersTest : public ActiveSyncEngineTest {
protected:
    void SetUp() override
    {
        ActiveSyncEngineTest::SetUp();
        queue = std::make_shared<OfflineQueueService>(std::make_shared<const BoxOpener>(opener()));
        await(queue->initialize());
        // Installed only after initialize has finished, so no provider sees a queue that is not
        // ready.
        container().notifier(offlineQueueProvider)->setState(queue);
    }
    void TearDown() override
    {
        // The watch is dropped first so that it hears nothing of the queue's end; the queue is
        // then closed while the container is still there, and the base class drops the container
        // last.
        m_watch = {};
        await(queue->dispose());
        ActiveSyncEngineTest::TearDown();
    }
    std::shared_ptr<SyncCoordinatorService> coordinator()
    {
        return container().read(syncCoordinatorProvider);
    }
    // There is one slot, so a second call replaces the first watch, and only providers of a 64-bit
    // count fit it.
    template<typename P> void keepWatched(const P& provider)
    {
        m_watch = container().listen(provider, [](const auto&, const auto&) {});
    }
    static Strategy play(const char* id)
    {
        return testing::play(
            QString::fromLatin1(id), QStringLiteral("P"), testing::at("2024-01-01T00:00:00Z"));
    }

    std::shared_ptr<OfflineQueueService> queue;

private:
    state::ProviderSubscription<int64_t> m_watch;
};

// The first three states each fail one part of the condition: no account, no keys, or an account
// that is not fully authenticated. Only then does the test sign in with everything in place.
TEST_F(SyncHoldersTest, TheCoordinatorExistsWhileTheAccountCanSyncAndOutlivesARepublication)
{
    EXPECT_FALSE(coordinator()) << "signed out";
    setAuth(signedIn("u1"), false);
    EXPECT_FALSE(coordinator()) << "keys locked";
    setAuth(signedIn("u1", AuthStatus::anonymous), true);
    EXPECT_FALSE(coordinator()) << "anonymous";

    setAuth(signedIn("u1"), true);
    const auto first = coordinator();
    ASSERT_TRUE(first);
    setAuth(signedIn("u1"), true);
    EXPECT_EQ(coordinator(), first) << "an equal state (a token refresh) keeps its timers";

    await(first->queueUpdate(play("strategy_a")));
    EXPECT_EQ(queue->pendingCount(), 1) << "the change is stored in the installed queue";
    // Counted before the debounce has passed, so the comparison below isolates the one send that
    // the timer causes.
    const long before
        = std::count(h.log.begin(), h.log.end(), QStringLiteral("strategy:update:strategy_a"));
    // Virtual time moves by exactly the debounce, which starts the send; the drain then lets its
    // asynchronous steps reach the handler's log.
    scheduler().advance(SyncEngineService::debounceDelay);
    drainMicrotasks();
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), QStringLiteral("strategy:update:strategy_a")),
        before + 1)
        << "and the active engine drains it after its debounce";

    setAuth(AuthState::signedOut(), false);
    EXPECT_FALSE(coordinator());
}

TEST_F(SyncHoldersTest, ThePendingCountStartsFromTheQueueAndFollowsIt)
{
    // Locked keys mean that there is no engine to drain the queue, so the count changes only
    // through the test's own calls.
    setAuth(signedIn("u1"), false);
    await(queue->enqueue(SyncOperation::create(
        QStringLiteral("strategy_a"), SyncEntityType::strategy, SyncOperationType::update, 1)));
    await(queue->enqueue(SyncOperation::create(
        QStringLiteral("strategy_b"), SyncEntityType::strategy, SyncOperationType::update, 1)));
    keepWatched(currentPendingSyncCountProvider);
    // The two providers differ here. The watch started after both changes were queued, so the
    // stream has nothing to show yet, while the current count falls back on what the queue itself
    // holds, which is 2.
    EXPECT_EQ(container().read(currentPendingSyncCountProvider), 2)
        << "before the queue has published anything";
    EXPECT_FALSE(container().read(pendingSyncCountProvider).value()) << "no count streamed yet";
    await(queue->enqueue(SyncOperation::create(
        QStringLiteral("strategy_c"), SyncEntityType::strategy, SyncOperationType::update, 1)));
    EXPECT_EQ(container().read(pendingSyncCountProvider).value(), std::optional<int64_t>(3));
    EXPECT_EQ(container().read(currentPendingSyncCountProvider), 3);
    // The same entity and the same kind of operation again, so the queue folds it into the waiting
    // entry: three entries stay three.
    await(queue->enqueue(SyncOperation::create(
        QStringLiteral("strategy_c"), SyncEntityType::strategy, SyncOperationType::update, 2)));
    EXPECT_EQ(container().read(currentPendingSyncCountProvider), 3) << "merged into its entry";
    await(queue->clear());
    EXPECT_EQ(container().read(currentPendingSyncCountProvider), 0);
}

// An engine whose sending of the waiting changes ends only when the test says so.
class HeldSending final : public SyncEngineService {
public:
    Task<void> sendPendingChanges() override
    {
        // Counted when the call is made, so a test can see that sending was asked for even if it
        // never ends.
        ++sends;
        return gate.task();
    }
    // One gate serves all calls. Sends wait on it together until the test completes it, and
    // completing it ends every one of them.
    Completer<void> gate;
    int sends = 0;
};

// Sign-out lets the waiting changes travel for at most 10 s and then counts what still waits;
// without an engine or without anything waiting it asks nothing.
TEST_F(SyncHoldersTest, SendingTheWaitingChangesIsBoundedAndCountsWhatStillWaits)
{
    const auto held = std::make_shared<HeldSending>();
    // With an empty queue the engine must not be asked at all; otherwise this would wait on the
    // closed gate and never finish.
    EXPECT_EQ(await(sendWaitingChanges(held, queue)), 0);
    EXPECT_EQ(held->sends, 0) << "nothing waits";
    for (const char* id : { "strategy_a", "strategy_b" })
        await(queue->enqueue(SyncOperation::create(
            QString::fromLatin1(id), SyncEntityType::strategy, SyncOperationType::update, 1)));
    // Both entries are still queued and are reported as waiting. With no engine there is nothing
    // to wait for, so the answer comes without moving the clock.
    EXPECT_EQ(await(sendWaitingChanges(nullptr, queue)), 2) << "no engine: nothing goes";

    const Task<int64_t> sending = sendWaitingChanges(held, queue);
    // Stops one millisecond short of the limit and then crosses it, which pins the bound exactly.
    // The gate is still closed, so nothing has left the queue and both entries are counted.
    scheduler().advance(waitingChangesSendLimit - std::chrono::milliseconds(1));
    drainMicrotasks();
    EXPECT_FALSE(sending.isReady()) << "still within the limit";
    scheduler().advance(std::chrono::milliseconds(1));
    drainMicrotasks();
    ASSERT_TRUE(sending.isReady());
    EXPECT_EQ(sending.result(), 2);

    // Sent in time: only what the queue still holds afterwards is counted.
    const Task<int64_t> sent = sendWaitingChanges(held, queue);
    // Removing the entry plays the part of a send that succeeded. It happens before the gate opens
    // because the count is taken after sending ends: of two entries one is left.
    await(queue->removeForEntity(QStringLiteral("strategy_a"), SyncEntityType::strategy));
    held->gate.complete();
    EXPECT_EQ(await(sent), 1);
    // Only the two calls that had both an engine and waiting changes reached the engine; the empty
    // queue and the missing engine added nothing.
    EXPECT_EQ(held->sends, 2);
}

TEST_F(SyncHoldersTest, ConflictsAndItemEventsFollowWhicheverEngineIsActive)
{
    // An empty listener that keeps the provider alive and following the engine through the account
    // switch below.
    auto conflicts = container().listen(activeConflictsProvider,
        [](const std::optional<std::vector<SyncConflict>>&, const std::vector<SyncConflict>&) {});
    std::vector<QString> heard;
    // Subscribed once, before any engine exists. Events of later engines must reach this same
    // stream without a new subscription.
    const Subscription events
        = container().read(syncItemEventsProvider)->listen([&heard](const SyncItemEvent& event) {
              heard.push_back(event.id);
          });
    EXPECT_TRUE(container().read(activeConflictsProvider).empty()) << "no engine";
    // The outer optional matters: the stream must already hold a value, which is an empty list,
    // rather than have produced nothing yet.
    EXPECT_EQ(container().read(activeConflictsStreamProvider).value(),
        std::optional<std::vector<SyncConflict>>(std::vector<SyncConflict> {}))
        << "without an engine the stream holds one empty list";

    setAuth(signedIn("u1"), true);
    const auto first = engine();
    ASSERT_TRUE(first);
    SyncConflict conflict;
    conflict.strategyId = QStringLiteral("strategy_a");
    first->context().recordConflict(conflict);
    ASSERT_EQ(container().read(activeConflictsProvider).size(), 1u);
    EXPECT_EQ(container().read(activeConflictsProvider).front().strategyId, conflict.strategyId);
    EXPECT_EQ(container().read(activeConflictsStreamProvider).value()->size(), 1u);
    first->emitItemEvent(SyncItemEvent { .id = QStringLiteral("strategy_a") });

    setAuth(signedIn("u2"), true);
    const auto second = engine();
    drainMicrotasks();
    ASSERT_TRUE(second);
    EXPECT_TRUE(container().read(activeConflictsProvider).empty())
        << "the new account's engine has none";
    // The test's own pointer keeps the replaced engine alive, so it can still emit. Its event must
    // be dropped, which leaves strategy_old out of the list compared below.
    first->emitItemEvent(SyncItemEvent { .id = QStringLiteral("strategy_old") });
    second->emitItemEvent(SyncItemEvent { .id = QStringLiteral("strategy_b") });
    EXPECT_EQ(heard,
        (std::vector<QString> { QStringLiteral("strategy_a"), QStringLiteral("strategy_b") }))
        << "a disposed engine's events no longer reach the screens";
}

} // namespace
} // namespace velmora
