/*
 * Checks startup in two halves. The first runs a real DataInitializationService on folders and a
 * key storage from the shared fixture, covering migration, the sealed safe, moved boxes and
 * failures. The second swaps in a fake service whose two tasks the test completes by hand, and
 * checks how the startup providers turn those outcomes and elapsed virtual time into loading, done
 * or failed. Both fixtures build their main object on first use, so a test prepares files, keys or
 * overrides before it first asks for the service or the container.
 */
#include "startup_test_support.h"

#include "core/app_version.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/models/box/model_type_adapters.h"
#include "data/models/box/sync_type_adapters.h"
#include "data/models/sync_models.h"
#include "data/providers/init/startup_providers.h"
#include "data/services/init/data_initialization_service.h"

#include "box_store/crypto/box_aes_cipher.h"

using namespace velmora;
using namespace velmora::testing;
using namespace std::chrono_literals;
using box_store::BoxKey;
using box_store::BoxValue;

namespace {

// Builds on the engine, folders and key storage inherited from SafeTest and adds one lazily made
// service per test.
class DataInitializationTest : public SafeTest {
protected:
    std::shared_ptr<DataInitializationService> service()
    {
        // Later calls return the same instance, so a test that calls initialize() or openStorage()
        // twice meets the state the first call left.
        if (!m_service) {
            m_service = std::make_shared<DataInitializationService>(
                DataInitializationService::Config { &engine(), documents(), storage });
        }
        return m_service;
    }
    // Leaves a box in the safe folder that is encrypted with 32 bytes of 0x03. It has to run
    // before the service opens its storage, so that the service finds a box its own key does not
    // fit.
    void writeForeignSealedBox()
    {
        const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x03'));
        QDir().mkpath(safe());
        const auto box = engine().openBox(
            QStringLiteral("strategies"), { .path = safe(), .encryptionCipher = cipher });
        box->put(BoxKey(QStringLiteral("a")), BoxValue(1));
        // Closed here so that the service has to open the box itself, with its own cipher.
        box->close();
    }
    std::shared_ptr<DataInitializationService> m_service;
};

TEST_F(DataInitializationTest, InitializesOnceAndReportsItsResult)
{
    std::vector<QString> kinds;
    // The subscription is held in a variable so that it lasts for the whole test. It is declared
    // after kinds and so is destroyed first, while the vector its callback writes to still exists.
    const Subscription progress = service()->onProgress(
        [&](const DataInitializationProgress& p) { kinds.push_back(p.kind); });
    const DataInitializationResult result = settleMicrotasks(service()->initialize());
    EXPECT_TRUE(result.success);
    ASSERT_TRUE(result.migrationResult);
    // A new store has every step ahead of it, so versions 1, 2 and 3 are all reported, in that
    // order.
    EXPECT_EQ(result.migrationResult->migratedVersions, (std::vector<int64_t> { 1, 2, 3 }));
    ASSERT_TRUE(result.integrityReport);
    EXPECT_TRUE(result.integrityReport->overallSuccess());
    EXPECT_TRUE(DeviceSafe::isSealed());
    EXPECT_TRUE(QFile::exists(safe() + QStringLiteral("/metadata.box")));
    // Only the two ends are fixed; stages may be added between them without breaking this test.
    EXPECT_EQ(kinds.front(), QStringLiteral("started"));
    EXPECT_EQ(kinds.back(), QStringLiteral("completed"));

    // The keys are compared in the order they are written, not sorted: sorted, duration_ms would
    // come first. Readers of the JSON text get success first.
    const auto json = result.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : json.items())
        keys.push_back(k);
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "success", "duration_ms", "migration_result", "integrity_report", "error_message" }));

    // A repeated call still succeeds but does no work: there is no migration result, no report and
    // a duration of 0. The JSON below writes these absent parts as null instead of dropping their
    // keys.
    const DataInitializationResult again = settleMicrotasks(service()->initialize());
    EXPECT_FALSE(again.migrationResult);
    EXPECT_FALSE(again.integrityReport);
    EXPECT_EQ(again.duration.count(), 0);
    EXPECT_EQ(again.toJson().dump(),
        R"({"success":true,"duration_ms":0,"migration_result":null,"integrity_report":null,"error_message":null})");
}

// The box is sealed with one key and the storage holds another, so opening stops at a locked safe.
// The task stays pending instead of failing, until the user retries with success or resets.
TEST_F(DataInitializationTest, ConcurrentOpensShareOneAndLockedSafeWaitsForTheUser)
{
    writeForeignSealedBox();
    // The key entry is the base64 text of 32 bytes. Here they are 0x04, which cannot open the box
    // written with 0x03.
    storage->entries[QString::fromLatin1(kDeviceSafeKeyEntry)]
        = QString::fromLatin1(QByteArray(32, '\x04').toBase64());
    std::vector<bool> changes;
    const Subscription locked
        = service()->onDeviceSafeLockedChanged([&](bool value) { changes.push_back(value); });
    const Task<void> first = service()->openStorage();
    const Task<void> second = service()->openStorage();
    drainMicrotasks();
    // The second call joins the open already under way and gets an equal task, so the storage is
    // not opened twice at once.
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first.isReady());
    EXPECT_TRUE(service()->isDeviceSafeLocked());

    service()->retryDeviceSafe(); // still the wrong key
    drainMicrotasks();
    EXPECT_FALSE(first.isReady());
    // The failed retry adds nothing to the list: listeners hear neither a second true nor a brief
    // false.
    EXPECT_EQ(changes, std::vector<bool> { true });

    // Resetting releases the task that has been waiting since the first openStorage(), so its
    // callers need not ask again. The flag then changes to false, giving true, false in the list.
    settleMicrotasks(service()->resetDeviceSafe());
    drainMicrotasks();
    ASSERT_TRUE(first.isReady());
    EXPECT_FALSE(first.hasError());
    EXPECT_EQ(changes, (std::vector<bool> { true, false }));
    service()->retryDeviceSafe(); // no gate: nothing
    EXPECT_TRUE(service()->isStorageOpen());
}

TEST_F(DataInitializationTest, PlainSyncBoxesMoveIntoTheSafeWithTheirRecords)
{
    // An older start left the sync boxes unencrypted, holding a value of each sync type.
    SyncTypeAdapters::registerAdapters(engine());
    // Both boxes get the same six records, so each sync type is read back from each box.
    const QStringList syncBoxes { QStringLiteral("offline_sync_queue"),
        QStringLiteral("sync_metadata") };
    const SyncOperation queuedDelete = SyncOperation::create(
        QStringLiteral("strategy_a"), SyncEntityType::strategy, SyncOperationType::remove, 3);
    SyncMetadata cursors;
    cursors.userId = QStringLiteral("user_1");
    const std::vector<std::pair<QString, BoxValue>> values {
        { QStringLiteral("op"), BoxValue::object(queuedDelete) },
        { QStringLiteral("type"), BoxValue::object(SyncOperationType::restore) },
        { QStringLiteral("state"), BoxValue::object(SyncState::offline) },
        { QStringLiteral("strategy"), BoxValue::object(StrategySyncState::localAhead) },
        { QStringLiteral("entity"), BoxValue::object(SyncEntityType::templateItem) },
        { QStringLiteral("cursors"), BoxValue::object(cursors) },
    };
    for (const QString& name : syncBoxes) {
        const auto box = engine().openBox(name);
        for (const auto& [key, value] : values)
            box->put(BoxKey(key), value);
        box->close();
    }
    // Placed after the boxes are closed and before the first service() call, so the service starts
    // from what the earlier run left behind.
    restart();

    settleMicrotasks(service()->initialize());
    ASSERT_TRUE(DeviceSafe::isSealed());
    for (const QString& name : syncBoxes) {
        SCOPED_TRACE(name.toStdString());
        // The plain file must be gone from the home folder, otherwise the records would stay
        // readable beside the sealed copy.
        EXPECT_FALSE(QFile::exists(home() + QLatin1Char('/') + name + QStringLiteral(".box")));
        const auto sealed = service()->boxOpener().openBox(name);
        // The count is checked before the values: six records went in, so six must come out, with
        // none lost or added.
        ASSERT_EQ(sealed->length(), values.size());
        const auto read
            = [&](const char* key) { return sealed->get(BoxKey(QString::fromLatin1(key))); };
        const SyncOperation* op = read("op").objectAs<SyncOperation>();
        ASSERT_TRUE(op);
        EXPECT_EQ(op->entityId, queuedDelete.entityId);
        EXPECT_EQ(op->type, SyncOperationType::remove);
        EXPECT_EQ(op->version, 3);
        EXPECT_EQ(*read("type").objectAs<SyncOperationType>(), SyncOperationType::restore);
        EXPECT_EQ(*read("state").objectAs<SyncState>(), SyncState::offline);
        EXPECT_EQ(*read("strategy").objectAs<StrategySyncState>(), StrategySyncState::localAhead);
        EXPECT_EQ(*read("entity").objectAs<SyncEntityType>(), SyncEntityType::templateItem);
        EXPECT_EQ(read("cursors").objectAs<SyncMetadata>()->userId, cursors.userId);
    }
}

// The failure is wrapped twice: DATA_INITIALIZATION_FAILED holds MIGRATION_FAILED, which holds
// UNSUPPORTED_FUTURE_VERSION. The test walks down the causes and checks the code at each level.
TEST_F(DataInitializationTest, FutureVersionFailsThroughThreeLayers)
{
    // The storage is opened first so that the version can be written before initialize() reads it.
    // Version 9 lies beyond 3, the last migration a new store runs.
    settleMicrotasks(service()->openStorage());
    service()
        ->boxOpener()
        .openBox(QStringLiteral("metadata"))
        ->put(BoxKey(QStringLiteral("schema_version")), BoxValue(int64_t { 9 }));
    const auto error = failureOf<StorageException>(service()->initialize());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), QStringLiteral("DATA_INITIALIZATION_FAILED"));
    EXPECT_TRUE(error->message().startsWith(QStringLiteral("Data initialization failed: ")));
    const auto migration = std::dynamic_pointer_cast<const MigrationException>(
        [&]() -> std::shared_ptr<const MigrationException> {
            // The cause is kept as an exception pointer, so its type can be learned only by
            // rethrowing it. The copy keeps the exception usable after the handler ends, and any
            // other type becomes null, which the assertion below reports.
            try {
                std::rethrow_exception(error->cause()->exception());
            } catch (const MigrationException& e) {
                return std::make_shared<MigrationException>(e);
            } catch (...) {
                return nullptr;
            }
        }());
    ASSERT_TRUE(migration);
    EXPECT_EQ(migration->code(), QStringLiteral("MIGRATION_FAILED"));
    try {
        std::rethrow_exception(migration->cause()->exception());
    } catch (const MigrationException& inner) {
        EXPECT_EQ(inner.code(), QStringLiteral("UNSUPPORTED_FUTURE_VERSION"));
    }
}

TEST_F(DataInitializationTest, FailingEngineStartIsRetriedAfresh)
{
    // The home folder is a file: the engine cannot keep its boxes there.
    QDir(home()).removeRecursively();
    // An empty file takes the folder's path, so no folder can be made there while it exists.
    QFile blocker(home());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto error = failureOf<StorageException>([&] {
        Task<void> open = service()->openStorage();
        return open;
    }());
    ASSERT_TRUE(error);
    EXPECT_FALSE(service()->isStorageOpen());
    QFile::remove(home());
    // A failed open must not be remembered: with the blocking file gone, this call has to start a
    // new attempt rather than hand back the failed task.
    settleMicrotasks(service()->openStorage());
    EXPECT_TRUE(service()->isStorageOpen());
}

// ---- application initialisation (the holders), on virtual time

box_store::BoxStore& fakeEngine()
{
    // One engine serves all the fakes. It gives their Config a valid pointer that outlives each
    // test.
    static box_store::BoxStore engine;
    return engine;
}

// Both tasks stay pending until the test completes open or init. Each call returns the task of the
// same completer, so repeated calls share one outcome.
class FakeService final : public DataInitializationService {
public:
    explicit FakeService()
        : DataInitializationService({ &fakeEngine(), QDir::tempPath(), nullptr })
    {
    }
    Task<void> openStorage() override { return open.task(); }
    Task<DataInitializationResult> initialize() override { return init.task(); }
    // Goes through the base class's setter, so the providers see the change as they would with the
    // real service.
    void lock(bool value) { setDeviceSafeLocked(value); }
    Completer<void> open;
    Completer<DataInitializationResult> init;
};

class AppInitializationTest : public ::testing::Test {
protected:
    // The sealed state is static and outlives a test, so it is cleared in case an earlier test in
    // this process sealed the safe.
    void SetUp() override { DeviceSafe::unsealForTesting(); }
    // The overrides are moved into the container when it is first built. A test must add its own
    // before the first seen() or container() call, as later additions have no effect.
    state::ProviderContainer& container()
    {
        if (!m_container) {
            m_overrides.push_back(dataInitializationServiceProvider.overrideWithValue(fake));
            m_container = std::make_unique<state::ProviderContainer>(std::move(m_overrides));
        }
        return *m_container;
    }
    struct Seen {
        QString storage;
        bool locked;
        QString app;
    };
    template<typename T> static QString stateOf(const state::AsyncValue<T>& value)
    {
        // Loading is tested first, so a value that is loading again counts as loading even if it
        // still carries an error.
        if (value.isLoading())
            return QStringLiteral("loading");
        return value.hasError() ? QStringLiteral("failed") : QStringLiteral("done");
    }
    Seen seen()
    {
        // Watched from the start, as the root view does, so that it settles with the sequence.
        container().read(appInitializationProvider);
        // Reading the provider starts the sequence, and draining lets its ready steps run. The
        // states are read only after that, so they show where startup has settled at the current
        // virtual time.
        drainMicrotasks();
        return { stateOf(container().read(storageOpenedProvider)),
            container().read(deviceSafeLockedProvider),
            stateOf(container().read(appInitializationSequenceProvider)) };
    }
    // Call this only once the provider has failed, as rethrowing an empty exception pointer is
    // undefined.
    QString appError()
    {
        const auto value = container().read(appInitializationProvider);
        try {
            std::rethrow_exception(value.error());
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }

    // The order of these members matters. The scope refers to the scheduler and must follow it,
    // and the container comes last so that it is destroyed first, while the fake and the scheduler
    // still exist.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    std::shared_ptr<FakeService> fake = std::make_shared<FakeService>();
    std::vector<state::Override> m_overrides;
    std::unique_ptr<state::ProviderContainer> m_container;
};

// Calls seen() once, so all three checks look at the same moment. It also starts the sequence and
// runs waiting microtasks, and so is more than a plain read.
#define EXPECT_SEEN(storage_, locked_, app_)                                                       \
    do {                                                                                           \
        const Seen s = seen();                                                                     \
        EXPECT_EQ(s.storage, QStringLiteral(storage_));                                            \
        EXPECT_EQ(s.locked, locked_);                                                              \
        EXPECT_EQ(s.app, QStringLiteral(app_));                                                    \
    } while (false)

TEST_F(AppInitializationTest, OutcomeTable)
{
    EXPECT_SEEN("loading", false, "loading");
    fake->lock(true);
    scheduler.advance(10min); // a locked safe has no time limit
    EXPECT_SEEN("loading", true, "loading");
    fake->lock(false);
    // An open storage alone is not enough: the sequence stays loading until init completes as
    // well.
    fake->open.complete();
    EXPECT_SEEN("done", false, "loading");
    fake->init.complete(DataInitializationResult::alreadyInitialized());
    EXPECT_SEEN("done", false, "done");
    EXPECT_EQ(container().read(appInitializationProvider).isLoading(), false);
}

TEST_F(AppInitializationTest, EngineStartFailureFailsBoth)
{
    // Starts the sequence before the failure, so the error reaches a waiting startup. The init
    // task is left pending, so the failure must come from opening alone.
    seen();
    fake->open.completeError(
        StorageException(QStringLiteral("Failed to initialize the box store: x"),
            { .code = QStringLiteral("BOX_STORE_INIT_FAILED") }));
    EXPECT_SEEN("failed", false, "failed");
    EXPECT_TRUE(container().read(appInitializationProvider).hasError());
}

TEST_F(AppInitializationTest, InitializationTimesOutAfterThirtySecondsAndStaysFailed)
{
    seen();
    fake->open.complete();
    // One millisecond short of the limit, startup is still loading; the next step makes it 30000
    // ms and the limit strikes.
    scheduler.advance(29999ms);
    EXPECT_SEEN("done", false, "loading");
    scheduler.advance(1ms);
    EXPECT_SEEN("done", false, "failed");
    EXPECT_EQ(appError(),
        QStringLiteral("TimeoutException: Data initialization timed out after 30 seconds"));
    // A result that comes after the timeout must not turn the failure into success.
    fake->init.complete(DataInitializationResult::alreadyInitialized());
    EXPECT_SEEN("done", false, "failed");
}

TEST_F(AppInitializationTest, OfflineQueueBudgetFailsButNetworkAdaptersAreSwallowed)
{
    {
        // The lambda holds its own copy, yet completing this one later ends the task the provider
        // waits for, as copies share their state.
        const Completer<bool> never;
        m_overrides.push_back(
            offlineQueueInitProvider.overrideWith([never](state::Ref&) { return never.task(); }));
        seen();
        fake->open.complete();
        fake->init.complete(DataInitializationResult::alreadyInitialized());
        // The queue gets ten seconds of its own, and running out of them fails the whole startup,
        // even though storage and data are ready.
        scheduler.advance(10s);
        EXPECT_SEEN("done", false, "failed");
        EXPECT_EQ(appError(),
            QStringLiteral(
                "TimeoutException: Offline queue initialization timed out after 10 seconds"));
        // Its late end changes nothing (and lets the waiting frames go).
        never.complete(true);
        EXPECT_SEEN("done", false, "failed");
    }
}

// Unlike the offline queue, network adapters that do not finish hold startup back for ten seconds
// at most, and then it completes as done.
TEST_F(AppInitializationTest, NetworkAdaptersFailingStillCompletes)
{
    const Completer<bool> never;
    m_overrides.push_back(networkAdaptersBootstrapProvider.overrideWith(
        [never](state::Ref&) { return never.task(); }));
    seen();
    fake->open.complete();
    fake->init.complete(DataInitializationResult::alreadyInitialized());
    EXPECT_SEEN("done", false, "loading");
    scheduler.advance(10s);
    EXPECT_SEEN("done", false, "done");
    never.complete(true);
    EXPECT_SEEN("done", false, "done");
}

TEST_F(AppInitializationTest, LockedWatchedAnewStartsFromTheCurrentFlag)
{
    // The flag is set before anything reads the provider, so no change event can reach it and it
    // has to begin with the service's current value. The later unlock does arrive as a change,
    // once microtasks have run.
    fake->lock(true);
    EXPECT_TRUE(container().read(deviceSafeLockedProvider));
    fake->lock(false);
    drainMicrotasks();
    EXPECT_FALSE(container().read(deviceSafeLockedProvider));
}

} // namespace
