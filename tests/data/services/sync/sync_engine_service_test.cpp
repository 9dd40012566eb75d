/*
 * Runs the sync engine and its coordinator on a virtual clock, with a real offline queue and key
 * manager but fake handlers that log what they are asked to do. Queued changes reach the handlers
 * through debounced background passes, or through unified and manual runs that work through the
 * queue and then the shares, templates and plays. The tests compare the log, the entries left in
 * the queue and the published statuses. The coordinator tests replace the engine with one that
 * counts triggers, so they look only at what is queued and when a pass is asked for.
 */
#include "data/services/sync/sync_engine_service.h"

#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_coordinator_service.h"
#include "data/services/sync/sync_failures.h"

#include "engine_fakes.h"

#include "../../repositories/storage_test_support.h"

#include "core/async/timeout_error.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/backend_query_error.h"
#include "core/errors/network_exceptions.h"
#include "core/errors/storage_exceptions.h"
#include "core/network/socket_exception.h"
#include "data/network/executor/request_executor.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace sync_fakes;

using namespace std::chrono_literals;
using testing::await;
using Op = SyncOperationType;
using Kind = SyncEntityType;

SyncOperation queued(const char* entityId, Op type, Kind kind = Kind::strategy, int64_t version = 1)
{
    return SyncOperation::create(QString::fromLatin1(entityId), kind, type, version);
}

// Holds one queue that outlives the engine, so a test can look at what a pass left behind. The
// engine is not built in SetUp but by start(), which lets derived fixtures do without it.
class SyncEngineTest : public testing::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        keys->setActiveDek(QByteArray(32, 'k'));
        queue = std::make_shared<OfflineQueueService>(std::make_shared<const BoxOpener>(opener()));
        await(queue->initialize());
    }
    // The engine goes before the queue because it works on that queue. It may be absent, either
    // because start() was not called or because the test has already disposed of it.
    void TearDown() override
    {
        if (engine)
            await(engine->dispose());
        engine.reset();
        await(queue->dispose());
        queue.reset();
        StorageTest::TearDown();
    }

    // Builds the engine over the fixture's queue and keys and initialises its metadata. The two
    // network callbacks read the fixture's flags at each call, so a test can change them after
    // this returns. Storage is left empty, since the handlers that would use it are fakes.
    SyncEngineService& start()
    {
        SyncEngineService::Services services;
        services.context.opener = std::make_shared<const BoxOpener>(opener());
        services.context.keyManager = keys;
        services.context.offlineQueue = queue;
        services.context.currentUserId
            = [] { return std::optional<QString>(QStringLiteral("u1")); };
        services.context.deviceId = []() -> Task<QString> { co_return QStringLiteral("device-1"); };
        services.context.isOnline = [this] { return online; };
        services.isNetworkOffline = [this] { return healthOffline; };
        services.makeHandlers = fakeHandlers(h);
        // Logs the account it is given, so a test can see that the check ran, for whom and after
        // which phases.
        services.libraryCheck
            = [this](SyncEngineContext&, QString user) -> Task<LibraryCheckReport> {
            h.log.push_back(QStringLiteral("check:") + user);
            co_return LibraryCheckReport {};
        };
        engine = std::make_unique<SyncEngineService>(
            std::move(services), SyncEngineContext::Storage {});
        await(engine->initializeSyncMetadata());
        return *engine;
    }

    // The step of the clock is far below the two-second debounce, so queuing a few entries does
    // not set off a pass that is waiting.
    void enqueue(const SyncOperation& op)
    {
        await(queue->enqueue(op));
        scheduler.advance(1ms); // distinct queue times
    }

    std::vector<QString> pendingEntities() const
    {
        std::vector<QString> out;
        for (const auto& op : queue->getPending())
            out.push_back(op.entityId);
        return out;
    }

    VirtualScheduler scheduler;
    // Installs the scheduler above as the current one. It has to be declared after it, so that it
    // is destroyed first and no destroyed scheduler stays current.
    ScopedCurrentScheduler current { scheduler };
    std::shared_ptr<KeyManager> keys
        = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
    std::shared_ptr<OfflineQueueService> queue;
    std::unique_ptr<SyncEngineService> engine;
    FakeHandlers h;
    // Separate from healthOffline: this one answers the context's online check, the other the
    // engine's own check of network health, and tests switch them one at a time.
    bool online = true;
    bool healthOffline = false;
};

// ---- background queue passes ----

TEST_F(SyncEngineTest, TriggersWithinTheDebounceMakeOnePassTwoSecondsAfterTheLast)
{
    start();
    enqueue(queued("strategy_a", Op::update));
    // Triggers come at 0, 1000 and 2000 ms and the loop ends at 3000 ms. Nothing may run at 3999
    // ms; the pass comes at 4000 ms, two seconds after the last trigger.
    for (int i = 0; i < 3; ++i) {
        engine->triggerBackgroundSync();
        scheduler.advance(1000ms);
    }
    EXPECT_TRUE(h.log.empty()) << "one second after the third trigger";
    scheduler.advance(999ms);
    EXPECT_TRUE(h.log.empty());
    scheduler.advance(1ms);
    EXPECT_EQ(h.log, (std::vector<QString> { "strategy:update:strategy_a", "repair" }));
    EXPECT_TRUE(queue->getPending().empty());
}

TEST_F(SyncEngineTest, FoldersGoFirstAndDeletionsLastInQueueOrder)
{
    start();
    enqueue(queued("strategy_a", Op::update));
    enqueue(queued("strategy_gone", Op::remove));
    enqueue(queued("strategygroup_f", Op::create, Kind::strategyGroup));
    enqueue(queued("template_t", Op::create, Kind::templateItem));
    enqueue(queued("strategy_erased", Op::permanentDelete));
    enqueue(queued("templategroup_g", Op::update, Kind::templateGroup));
    engine->triggerBackgroundSync();
    scheduler.advance(2000ms);
    // Within each of the three groups the queue order holds. The play precedes the template, and
    // the trashed play precedes the erased one, because each was queued first. The repair step
    // closes the pass.
    EXPECT_EQ(h.log,
        (std::vector<QString> { "strategyGroup:create:strategygroup_f",
            "templateGroup:update:templategroup_g", "strategy:update:strategy_a",
            "template:create:template_t", "strategy:delete:strategy_gone",
            "strategy:permanentDelete:strategy_erased", "repair" }));
}

TEST_F(SyncEngineTest, TeamOperationsAreDoneWithoutAHandler)
{
    start();
    enqueue(queued("team_x", Op::update, Kind::teamStrategy));
    enqueue(queued("plan_y", Op::create, Kind::teamTrainingPlan));
    engine->triggerBackgroundSync();
    scheduler.advance(2000ms);
    // Both entries leave the queue although no handler was called, so they cannot pile up there;
    // the pass still ends with its repair step.
    EXPECT_EQ(h.log, (std::vector<QString> { "repair" }));
    EXPECT_TRUE(queue->getPending().empty());
}

TEST_F(SyncEngineTest, NothingRunsOfflineWithoutTheKeyOrWithAnEmptyQueue)
{
    start();
    engine->triggerBackgroundSync();
    scheduler.advance(2000ms);
    EXPECT_TRUE(h.log.empty()) << "empty queue";

    enqueue(queued("strategy_a", Op::update));
    // The conditions are tried one at a time: first offline with the key present, then online with
    // the key cleared. The entry must outlast both, as a skipped pass is not a failed one.
    online = false;
    engine->triggerBackgroundSync();
    scheduler.advance(2000ms);
    online = true;
    keys->clearKeys();
    engine->triggerBackgroundSync();
    scheduler.advance(2000ms);
    EXPECT_TRUE(h.log.empty());
    EXPECT_EQ(pendingEntities(), (std::vector<QString> { "strategy_a" }));
}

TEST_F(SyncEngineTest, PermanentRefusalsDropAtTheThirdPassTransientFailuresNever)
{
    start();
    enqueue(queued("strategy_refused", Op::update));
    enqueue(queued("strategy_unreachable", Op::update));
    enqueue(queued("strategy_fine", Op::update));
    // One failure of each sort, with an entry after them that succeeds. That one is gone after the
    // first pass, which shows that a failing entry does not hold up those behind it.
    h.failing[QStringLiteral("strategy_refused")] = std::make_exception_ptr(
        SupabaseException(QStringLiteral("row rule"), { .statusCode = 403 }));
    h.failing[QStringLiteral("strategy_unreachable")]
        = std::make_exception_ptr(TimeoutError(QStringLiteral("Future not completed (timed out)")));
    // The refused entry is still queued after passes 1 and 2 and is dropped by the third. The
    // timed-out one is there after all three.
    for (int pass = 1; pass <= 3; ++pass) {
        engine->triggerBackgroundSync();
        scheduler.advance(2000ms);
        if (pass < 3) {
            EXPECT_EQ(pendingEntities(),
                (std::vector<QString> { "strategy_refused", "strategy_unreachable" }))
                << "pass " << pass;
        }
    }
    EXPECT_EQ(pendingEntities(), (std::vector<QString> { "strategy_unreachable" }));
    const SyncOperation left = queue->getPending().front();
    // A transient failure does not count as a retry, which is why the entry cannot reach the
    // limit; its error is still recorded on it.
    EXPECT_EQ(left.retryCount, 0);
    ASSERT_TRUE(left.lastError);
    EXPECT_TRUE(left.lastError->contains(QLatin1String("timed out")));
}

TEST_F(SyncEngineTest, AChangeQueuedWhileItsEntryIsSentStaysQueued)
{
    start();
    enqueue(queued("strategy_a", Op::create, Kind::strategy, 1));
    enqueue(queued("strategy_b", Op::update, Kind::strategy, 4));
    // While the create is on its way the user trashes the play: the merged entry must survive
    // the create's success, or the next pass would download the play over the trash.
    h.duringSend = [this] { Task<void> t = queue->enqueue(queued("strategy_a", Op::remove)); };
    engine->triggerBackgroundSync();
    scheduler.advance(2000ms);
    // The sent create is finished, yet an entry for the same play remains, and it now carries the
    // deletion. Removing by play alone after the send would have lost it.
    ASSERT_EQ(pendingEntities(), (std::vector<QString> { "strategy_a" }));
    EXPECT_EQ(queue->getPending().front().type, Op::remove);
    engine->triggerBackgroundSync();
    scheduler.advance(2000ms);
    EXPECT_EQ(h.log.back(), QStringLiteral("repair"));
    // The second pass sends the deletion just before its closing repair step.
    EXPECT_EQ(h.log[h.log.size() - 2], QStringLiteral("strategy:delete:strategy_a"));
    EXPECT_TRUE(queue->getPending().empty());
}

TEST(SyncFailures, OnlyRefusalsThatRetryingCannotChangeArePermanent)
{
    // A write's failure as the repositories report it, over the cause the request met.
    const auto wrapped = [](const auto& cause) {
        // The cause is thrown and caught again so that current_exception() can hand it to
        // ErrorCause::of; outside a handler it would return null.
        try {
            throw cause;
        } catch (...) {
            return std::make_exception_ptr(
                SyncException(QStringLiteral("Failed to update strategy"),
                    { .cause = ErrorCause::of(std::current_exception()) }));
        }
    };
    // The status alone does not decide by its hundreds: 403 is permanent, while 408 and 429 are
    // transient like the 5xx answers. A SyncException around another error is judged by that
    // cause, so a wrapped time-out stays transient. Conflicts, taken ids and undecodable payloads
    // would fail the same way each time and count as permanent.
    const struct {
        const char* name;
        std::exception_ptr failure;
        bool permanent;
    } cases[] = {
        { "row rule refusal",
            std::make_exception_ptr(
                BackendQueryError(QStringLiteral("denied"), QStringLiteral("42501"), {}, {}, 403)),
            true },
        { "server error",
            std::make_exception_ptr(
                BackendQueryError(QStringLiteral("boom"), QStringLiteral("XX000"), {}, {}, 503)),
            false },
        { "throttled",
            std::make_exception_ptr(
                BackendQueryError(QStringLiteral("slow down"), {}, {}, {}, 429)),
            false },
        { "request time-out status",
            std::make_exception_ptr(BackendQueryError(QStringLiteral("late"), {}, {}, {}, 408)),
            false },
        { "time-out", std::make_exception_ptr(TimeoutError(QStringLiteral("late"))), false },
        { "wrapped time-out", wrapped(TimeoutError(QStringLiteral("late"))), false },
        { "offline",
            std::make_exception_ptr(SyncException(
                QStringLiteral("Device is offline"), { .code = QStringLiteral("OFFLINE") })),
            false },
        { "offline wait", std::make_exception_ptr(RequestOfflineException(QStringLiteral("x"))),
            false },
        { "budget", std::make_exception_ptr(RequestBudgetExceeded(QStringLiteral("x"), 60s, {})),
            false },
        { "runner time-out",
            std::make_exception_ptr(SyncException(QStringLiteral("Request timed out"))), false },
        { "transport", std::make_exception_ptr(NetworkException(QStringLiteral("reset"))), false },
        { "refused connection",
            std::make_exception_ptr(SocketException(QStringLiteral("Connection refused"))), false },
        // Retries that met a server taking no connection.
        { "wrapped refused connection",
            wrapped(SocketException(QStringLiteral("Connection refused"))), false },
        { "gateway 502",
            std::make_exception_ptr(
                NetworkException(QStringLiteral("bad gateway"), { .statusCode = 502 })),
            false },
        { "conflict", std::make_exception_ptr(SyncConflictException(QStringLiteral("ahead"), {})),
            true },
        { "taken id",
            std::make_exception_ptr(SyncIdentityTakenException(
                QStringLiteral("strategy_a"), QStringLiteral("strategy"))),
            true },
        { "undecodable payload",
            std::make_exception_ptr(FormatError(QStringLiteral("bad payload"))), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPermanentSyncFailure(c.failure), c.permanent) << c.name;
}

// ---- unified runs ----

TEST_F(SyncEngineTest, AUnifiedRunTakesItsPhasesInOrderWithSyncedBeforeThePlays)
{
    start();
    enqueue(queued("strategy_a", Op::update));
    std::vector<QString> statuses;
    // Each status is noted with the length of the log at that moment, which dates it against the
    // phases: "synced@6" came when six entries were logged, the sixth being the templates.
    const auto subscription = engine->statusStream().listen([&](const SyncStatus& s) {
        statuses.push_back(enumName(s.state) + u'@' + QString::number(h.log.size()));
    });
    const SyncPhaseResults results = await(engine->performUnifiedStartupSync());
    EXPECT_EQ(h.log,
        (std::vector<QString> { "repair", "strategy:update:strategy_a", "repair", "receivedShares",
            "ownedShares", "templates", "plays" }));
    // synced after the template pass, then the play pass's own statuses.
    EXPECT_EQ(statuses, (std::vector<QString> { "synced@6", "syncing@7" }));
    // Only the four phases report a result; the queue pass and the repairs appear in the log but
    // not here.
    EXPECT_EQ(results.size(), 4u);
    for (const char* phase : { "receivedShares", "ownedShares", "templates", "strategies" })
        EXPECT_TRUE(results.at(QString::fromLatin1(phase)).success) << phase;
    EXPECT_FALSE(engine->hasSyncInFlight());
}

TEST_F(SyncEngineTest, ASecondRunWhileOneRunsGetsTwoEmptySuccessesAtOnce)
{
    start();
    // Holds the first run inside its template pass until the gate completes, so that the second
    // call meets a run in progress.
    h.templateGate.emplace();
    const Task<SyncPhaseResults> first = engine->performUnifiedStartupSync();
    scheduler.advance(1ms);
    ASSERT_TRUE(engine->hasSyncInFlight());
    const Task<SyncPhaseResults> second = engine->performUnifiedStartupSync();
    // The second call is answered without any step of the clock, so it neither waits for the first
    // run nor queues behind it. Its two empty results count as success, unlike the four a full run
    // returns.
    ASSERT_TRUE(second.isReady());
    const SyncPhaseResults& empty = second.result();
    EXPECT_EQ(empty.size(), 2u);
    EXPECT_TRUE(empty.at(QStringLiteral("strategies")).success);
    EXPECT_EQ(empty.at(QStringLiteral("templates")).uploaded, 0);
    h.templateGate->complete();
    EXPECT_EQ(await(first).size(), 4u);
    // The second call did not start a template pass of its own, not even after the first run was
    // let go.
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), QStringLiteral("templates")), 1);
    EXPECT_FALSE(engine->hasSyncInFlight());
}

TEST_F(SyncEngineTest, WhileTheNetworkIsJudgedOfflineARunTouchesNothing)
{
    start();
    enqueue(queued("strategy_a", Op::update));
    // The online flag stays true, so this judgement alone has to stop the run. Not even the repair
    // step is logged, and the queued entry is kept.
    healthOffline = true;
    const SyncPhaseResults results = await(engine->performUnifiedStartupSync());
    EXPECT_EQ(results.size(), 2u);
    EXPECT_TRUE(h.log.empty());
    EXPECT_EQ(pendingEntities(), (std::vector<QString> { "strategy_a" }));
}

TEST_F(SyncEngineTest, AFailingSharePhaseEndsTheRunAndClearsTheGuard)
{
    start();
    h.ownedSharesFailure = std::make_exception_ptr(StateError(QStringLiteral("share table")));
    // The exception leaves the run itself and is not turned into a failed phase result. The owned
    // shares are the last thing logged, so templates and plays were not reached. The guard must
    // still be cleared, or later runs would be answered as if this one were going on.
    const Task<SyncPhaseResults> run = engine->performUnifiedStartupSync();
    EXPECT_THROW(await(run), StateError);
    EXPECT_EQ(h.log.back(), QStringLiteral("ownedShares"));
    EXPECT_FALSE(engine->hasSyncInFlight());
}

TEST_F(SyncEngineTest, AManualSyncWaitsForTheRunningRunThenSyncsFromResetCursors)
{
    start();
    // Gives the cursor a value, so that the test can see when the manual sync resets it.
    engine->context().setLastStrategySync(DateTime::nowUtc());
    h.templateGate.emplace();
    const Task<SyncPhaseResults> first = engine->performUnifiedStartupSync();
    scheduler.advance(1ms);
    const Task<SyncResult> manual = engine->performManualSync();
    scheduler.advance(1ms);
    // Still one template pass: the manual sync is waiting and has neither started its own nor
    // touched the cursor that the running one may be using.
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), QStringLiteral("templates")), 1);
    EXPECT_TRUE(engine->context().getLastStrategySync()) << "not reset before the run ended";
    h.templateGate->complete();
    // Without this the manual sync's own template pass would meet the gate as well. The results
    // set next are the ones it merges.
    h.templateGate.reset();
    h.strategyResult = SyncResult::completed(2, 1, 0, 0, 5ms);
    h.templateResult = SyncResult::completed(1, 0, 1, 0, 9ms);
    await(first);
    const SyncResult merged = await(manual);
    EXPECT_FALSE(engine->context().getLastStrategySync());
    // The library check comes last, after the plays were synced with the bypass that a manual sync
    // asks for.
    EXPECT_EQ(h.log.back(), QStringLiteral("check:u1"));
    EXPECT_NE(std::find(h.log.begin(), h.log.end(), QStringLiteral("plays(bypass)")), h.log.end());
    EXPECT_TRUE(merged.success);
    // Uploads add up to 2 + 1 = 3, with one download from the plays and one deletion from the
    // templates. The duration is the longer of 5 and 9 ms, not their sum.
    EXPECT_EQ(merged.uploaded, 3);
    EXPECT_EQ(merged.downloaded, 1);
    EXPECT_EQ(merged.deleted, 1);
    EXPECT_EQ(merged.duration, std::chrono::microseconds(9ms));
}

TEST(ManualSyncResults, MergeAsTheFirstFailureOrTheSums)
{
    const SyncResult playFailure = SyncResult::failure(QStringLiteral("Device offline"));
    const SyncResult templateFailure = SyncResult::failure(QStringLiteral("templates broke"));
    const SyncResult ok = SyncResult::completed(1, 2, 3, 0, 4ms);
    // When both failed, the plays' failure is the one reported. A missing phase counts as a
    // failure with a message of its own, so a short result map cannot pass for a success.
    EXPECT_EQ(
        mergeManualResults({ { "strategies", playFailure }, { "templates", templateFailure } }),
        playFailure);
    EXPECT_EQ(mergeManualResults({ { "strategies", ok }, { "templates", templateFailure } }),
        templateFailure);
    EXPECT_EQ(mergeManualResults({ { "templates", ok } }).errorMessage,
        QStringLiteral("No strategy result"));
    EXPECT_EQ(mergeManualResults({ { "strategies", ok } }).errorMessage,
        QStringLiteral("No template result"));
    // Counts are added, so 3 and 3 deletions give 6, while two durations of 4 ms stay 4 ms.
    const SyncResult sum = mergeManualResults({ { "strategies", ok }, { "templates", ok } });
    EXPECT_EQ(sum.uploaded, 2);
    EXPECT_EQ(sum.deleted, 6);
    EXPECT_EQ(sum.duration, std::chrono::microseconds(4ms));
}

// ---- conflicts, events, dispose ----

TEST_F(SyncEngineTest, ClearingTheLastConflictInTheConflictStatePublishesSynced)
{
    start();
    std::vector<SyncState> states;
    std::vector<size_t> lists;
    const auto s1
        = engine->statusStream().listen([&](const SyncStatus& s) { states.push_back(s.state); });
    const auto s2 = engine->conflictsStream().listen(
        [&](const std::vector<SyncConflict>& l) { lists.push_back(l.size()); });
    engine->context().recordConflict({ .strategyId = QStringLiteral("strategy_a") });
    engine->context().recordConflict({ .strategyId = QStringLiteral("strategy_b") });
    // Taken while two conflicts are open and compared at the end, to show that callers get their
    // own copy and not a view of the live list.
    const std::vector<SyncConflict> before = engine->activeConflicts();
    // Makes the pass end in the conflict state, because clearing the last conflict publishes
    // synced only from there.
    h.passStatus = SyncStatus::conflict(2);
    await(engine->performUnifiedStartupSync());
    ASSERT_EQ(engine->currentStatus().state, SyncState::conflict);
    // Drops the statuses of the run, so that what follows records only what the clearings publish.
    states.clear();

    engine->clearConflict(QStringLiteral("strategy_none"));
    engine->clearConflict(QStringLiteral("strategy_a"));
    EXPECT_TRUE(states.empty()) << "one conflict is still open";
    engine->clearConflict(QStringLiteral("strategy_b"));
    EXPECT_EQ(states, (std::vector<SyncState> { SyncState::synced }));
    // Recording gives 1 and 2, and clearing the two open conflicts gives 1 and 0. In between, the
    // unchanged list of two is published once more.
    EXPECT_EQ(lists, (std::vector<size_t> { 1, 2, 2, 1, 0 }));
    EXPECT_EQ(before.size(), 2u) << "a copy taken before is unchanged";

    // Outside the conflict state the last clearing publishes no status.
    engine->context().recordConflict({ .strategyId = QStringLiteral("strategy_c") });
    states.clear();
    engine->clearConflict(QStringLiteral("strategy_c"));
    EXPECT_TRUE(states.empty());
}

TEST_F(SyncEngineTest, AfterDisposeNothingIsDeliveredAndNothingRaises)
{
    start();
    int events = 0;
    int statuses = 0;
    const auto s1 = engine->itemEventStream().listen([&](const SyncItemEvent&) { ++events; });
    const auto s2 = engine->statusStream().listen([&](const SyncStatus&) { ++statuses; });
    // Sent before dispose, this is the one event that may be counted; those sent afterwards,
    // through the engine or through the context's callback, must be dropped quietly.
    engine->emitItemEvent({});
    await(engine->dispose());
    engine->emitItemEvent({});
    engine->context().onItemEvent({});
    // The clock runs past the debounce, so a pass armed by this trigger would have had time to
    // start.
    engine->triggerBackgroundSync();
    scheduler.advance(2000ms);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(statuses, 0);
    // Leaves nothing for TearDown to dispose of a second time.
    engine.reset();
}

// ---- the coordinator ----

// An engine that counts its background triggers and the time of each.
class CountingEngine final : public SyncEngineService {
public:
    explicit CountingEngine(VirtualScheduler& scheduler)
        : m_scheduler(scheduler)
    {
    }
    void triggerBackgroundSync() override { times.push_back(m_scheduler.now()); }
    std::vector<std::chrono::microseconds> times;

private:
    VirtualScheduler& m_scheduler;
};

// Reuses the queue and clock of the engine fixture but does not call start(), so nothing takes
// entries out of the queue and each test can read what the coordinator put in.
class SyncCoordinatorTest : public SyncEngineTest {
protected:
    void SetUp() override
    {
        SyncEngineTest::SetUp();
        // The coordinator gets a lookup and not an engine, so a test can make the engine absent
        // through present after the coordinator has been built.
        coordinator = std::make_unique<SyncCoordinatorService>(
            queue, [this] { return present ? counting : nullptr; });
    }
    void TearDown() override
    {
        // Released before the base fixture disposes of the queue it was given.
        coordinator.reset();
        SyncEngineTest::TearDown();
    }
    // Turns an offset from the start of the test into a reading of the scheduler, the form in
    // which the trigger times are recorded.
    std::chrono::microseconds at(std::chrono::milliseconds offset) const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(offset) + m_start;
    }

    std::shared_ptr<CountingEngine> counting = std::make_shared<CountingEngine>(scheduler);
    std::unique_ptr<SyncCoordinatorService> coordinator;
    bool present = true;
    // Read when the fixture is built, before any test moves the clock, so offsets count from the
    // test's beginning.
    std::chrono::microseconds m_start = scheduler.now();
};

TEST_F(SyncCoordinatorTest, EveryEntryPointQueuesItsOperationAndTriggers)
{
    const Strategy play
        = testing::play(QStringLiteral("strategy_p"), QStringLiteral("P"), DateTime::now());
    const Template item({ .id = QStringLiteral("template_t"), .version = 3 });
    const Strategy templateDocument
        = testing::play(QStringLiteral("template_t"), QStringLiteral("T"), DateTime::now())
              .copyWith({ .version = 3 });
    const StrategyGroup folder({ .id = QStringLiteral("strategygroup_f"), .version = 4 });
    const TemplateGroup templateFolder({ .id = QStringLiteral("templategroup_g"), .version = 5 });
    // Each row names a call and the entry it must leave. Versions come from the document or from
    // the caller where one is given; otherwise a permanent deletion queues 0 and a folder deletion
    // 1. Only the deletions of plays and templates are delayed, while those of folders trigger at
    // once.
    const struct {
        std::function<Task<void>()> call;
        Kind kind;
        Op type;
        int64_t version;
        bool delayed;
    } cases[] = {
        { [&] { return coordinator->queueCreate(play); }, Kind::strategy, Op::create, 1, false },
        { [&] { return coordinator->queueUpdate(play); }, Kind::strategy, Op::update, 1, false },
        { [&] { return coordinator->queueDelete(play.id(), 7); }, Kind::strategy, Op::remove, 7,
            true },
        { [&] { return coordinator->queueRestore(play.id(), 8); }, Kind::strategy, Op::restore, 8,
            false },
        { [&] { return coordinator->queuePermanentDelete(play.id()); }, Kind::strategy,
            Op::permanentDelete, 0, false },
        { [&] { return coordinator->queueTemplateCreate(item); }, Kind::templateItem, Op::create, 3,
            false },
        { [&] { return coordinator->queueTemplateUpdate(templateDocument); }, Kind::templateItem,
            Op::update, 3, false },
        { [&] { return coordinator->queueTemplateDelete(item.id(), 9); }, Kind::templateItem,
            Op::remove, 9, true },
        { [&] { return coordinator->queueTemplateRestore(item.id(), 2); }, Kind::templateItem,
            Op::restore, 2, false },
        { [&] { return coordinator->queueTemplatePermanentDelete(item.id()); }, Kind::templateItem,
            Op::permanentDelete, 0, false },
        { [&] { return coordinator->queueStrategyGroupCreate(folder); }, Kind::strategyGroup,
            Op::create, 4, false },
        { [&] { return coordinator->queueStrategyGroupUpdate(folder); }, Kind::strategyGroup,
            Op::update, 4, false },
        { [&] { return coordinator->queueStrategyGroupDelete(folder.id()); }, Kind::strategyGroup,
            Op::remove, 1, false },
        { [&] { return coordinator->queueTemplateGroupCreate(templateFolder); },
            Kind::templateGroup, Op::create, 5, false },
        { [&] { return coordinator->queueTemplateGroupUpdate(templateFolder); },
            Kind::templateGroup, Op::update, 5, false },
        { [&] { return coordinator->queueTemplateGroupDelete(templateFolder.id()); },
            Kind::templateGroup, Op::remove, 1, false },
    };
    int row = 0;
    for (const auto& c : cases) {
        // Adds the row number to any failure below, since the rows have no names.
        SCOPED_TRACE(row++);
        // Both are emptied for each row: an earlier entry for the same play would otherwise merge
        // with the new one or add to the count.
        await(queue->clear());
        counting->times.clear();
        await(c.call());
        const std::vector<SyncOperation> pending = queue->getPending();
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0].entityType, c.kind);
        EXPECT_EQ(pending[0].type, c.type);
        EXPECT_EQ(pending[0].version, c.version);
        EXPECT_EQ(counting->times.size(), c.delayed ? 0u : 1u);
        scheduler.advance(6000ms);
        // Six seconds later each row stands at exactly one trigger: the delayed ones have fired,
        // and the immediate ones have not fired again.
        EXPECT_EQ(counting->times.size(), 1u);
    }
}

TEST_F(SyncCoordinatorTest, ABurstOfDeletionsTriggersOnceSixSecondsAfterTheLast)
{
    // Deletions come at 0, 1000 and 2000 ms, and the loop ends at 3000 ms. At 7999 ms nothing has
    // fired; at 8000 ms, six seconds after the last deletion, the single trigger comes with all
    // three entries still queued.
    for (const char* id : { "strategy_a", "strategy_b", "strategy_c" }) {
        await(coordinator->queueDelete(QString::fromLatin1(id), 1));
        scheduler.advance(1000ms);
    }
    scheduler.advance(4999ms);
    EXPECT_TRUE(counting->times.empty());
    scheduler.advance(1ms);
    ASSERT_EQ(counting->times.size(), 1u);
    EXPECT_EQ(counting->times[0], at(8000ms));
    EXPECT_EQ(queue->getPending().size(), 3u);
}

TEST_F(SyncCoordinatorTest, AnUndoneDeletionLeavesNoEntryAndTheTimerStillFires)
{
    await(coordinator->queueDelete(QStringLiteral("strategy_a"), 2));
    scheduler.advance(3000ms);
    // Takes back the deletion halfway through the six seconds, straight in the queue, so the
    // coordinator is not told and its timer keeps running.
    await(queue->removeForEntity(QStringLiteral("strategy_a"), Kind::strategy));
    // An immediate change within the pause does not cancel the delayed trigger.
    await(coordinator->queueUpdate(
        testing::play(QStringLiteral("strategy_b"), QStringLiteral("P"), DateTime::now())));
    EXPECT_EQ(counting->times.size(), 1u);
    scheduler.advance(3000ms);
    // The first trigger came from the update at 3000 ms, the second from the deletion's timer at
    // 6000 ms. It fires although its entry is gone, and the update is all that is left to send.
    EXPECT_EQ(counting->times.size(), 2u);
    EXPECT_EQ(pendingEntities(), (std::vector<QString> { "strategy_b" }));
}

TEST_F(SyncCoordinatorTest, WithoutAnEngineTheChangeIsStoredAndNothingTriggers)
{
    // The lookup now returns null. An immediate and a delayed change are both tried, because the
    // delayed one asks for its trigger only when its timer fires.
    present = false;
    await(coordinator->queueUpdate(
        testing::play(QStringLiteral("strategy_a"), QStringLiteral("P"), DateTime::now())));
    await(coordinator->queueDelete(QStringLiteral("strategy_b"), 1));
    scheduler.advance(6000ms);
    EXPECT_TRUE(counting->times.empty());
    EXPECT_EQ(queue->getPending().size(), 2u);
}

TEST_F(SyncCoordinatorTest, AQueueFailureReachesTheCallerATriggerFailureDoesNot)
{
    // Built without a box opener and not initialised, so storing the operation fails. The caller
    // has to hear of that, since the change would otherwise be lost, and no trigger may follow.
    auto unopened = std::make_shared<OfflineQueueService>();
    SyncCoordinatorService broken(unopened, [this] { return counting; });
    EXPECT_ANY_THROW(await(broken.queuePermanentDelete(QStringLiteral("strategy_a"))));
    EXPECT_TRUE(counting->times.empty());

    SyncCoordinatorService throwing(queue, []() -> std::shared_ptr<SyncEngineService> {
        throw StateError(QStringLiteral("container gone"));
    });
    // Here the lookup throws after the operation has been stored. The change is not lost, so the
    // caller sees no error and a later pass can still send the entry.
    EXPECT_NO_THROW(await(throwing.queuePermanentDelete(QStringLiteral("strategy_a"))));
    EXPECT_EQ(queue->getPending().size(), 1u);
}

} // namespace
} // namespace velmora
