/*
 * Brings the local store up in a fixed order: box engine and adapters, then the device safe, then
 * version migrations, id migration, an integrity check and backup clean-up. The opening half can
 * be awaited on its own and is shared by callers that arrive while it runs; the full
 * initialisation awaits it first. While the safe is locked, the opening coroutine parks on a gate
 * that a retry or a successful reset releases. Listeners hear about lock changes and progress
 * through one shared registry.
 */
#include "data/services/init/data_initialization_service.h"

#include "box_store/box_store.h"
#include "core/errors/app_exception.h"
#include "core/platform/secure_storage.h"
#include "core/platform_errors.h"
#include "core/utf8.h"
#include "data/data_helpers.h"
#include "data/models/box/model_type_adapters.h"
#include "data/models/box/plan_type_adapters.h"
#include "data/models/box/sync_type_adapters.h"
#include "data/models/box/team_type_adapters.h"
#include "data/repositories/migrations/id_migration_service.h"
#include "data/services/init/migration_service.h"
#include "data/services/safe/device_safe.h"

#include <QDir>
#include <QStandardPaths>

namespace velmora {

namespace {
} // namespace

// Lives behind a shared pointer so that a Subscription can hold it weakly and outlive the service.
// Both lists draw ids from one counter: a lock listener added first gets 0, a progress listener
// added next gets 1.
struct DataInitializationService::Listeners {
    std::vector<std::pair<int, std::function<void(bool)>>> locked;
    std::vector<std::pair<int, std::function<void(const DataInitializationProgress&)>>> progress;
    int nextId = 0;
};

DataInitializationResult DataInitializationResult::successful(std::chrono::microseconds duration,
    std::optional<DataIntegrityReport> report, std::optional<MigrationResult> migration)
{
    // `success` and `errorMessage` keep their defaults, true and empty.
    DataInitializationResult result;
    result.duration = duration;
    result.integrityReport = std::move(report);
    result.migrationResult = std::move(migration);
    return result;
}

DataInitializationResult DataInitializationResult::alreadyInitialized()
{
    // The defaults read as a success with zero duration and no reports, so a repeated call can be
    // told apart by its missing migration and integrity results.
    return {};
}

nlohmann::ordered_json DataInitializationResult::toJson() const
{
    nlohmann::ordered_json json;
    json["success"] = success;
    // Truncates to whole milliseconds: 1999 microseconds become 1.
    json["duration_ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    // An absent part is written as null, so all five keys are present in every result.
    json["migration_result"]
        = migrationResult ? migrationResult->toJson() : nlohmann::ordered_json();
    json["integrity_report"]
        = integrityReport ? integrityReport->toJson() : nlohmann::ordered_json();
    json["error_message"] = errorMessage.isEmpty()
        ? nlohmann::ordered_json()
        : nlohmann::ordered_json(utf8String(errorMessage));
    return json;
}

DataInitializationService::DataInitializationService(Config config)
    : m_config(std::move(config))
    , m_listeners(std::make_shared<Listeners>())
{
}

std::shared_ptr<DataInitializationService> DataInitializationService::instance()
{
    // Built on the first call and kept for the rest of the process. The null secure storage makes
    // the safe fall back to SecureStorage::instance() when it is needed.
    static const std::shared_ptr<DataInitializationService> service
        = std::make_shared<DataInitializationService>(Config {
            &box_store::BoxStore::instance(),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
            nullptr,
        });
    return service;
}

QString DataInitializationService::nativeBoxHome() const
{
    return QDir(m_config.documentsFolder).filePath(QStringLiteral("velmora_data"));
}

BoxOpener DataInitializationService::boxOpener() const
{
    return DeviceSafe::opener(*m_config.engine);
}

Subscription DataInitializationService::onDeviceSafeLockedChanged(
    std::function<void(bool)> listener)
{
    const int id = m_listeners->nextId++;
    m_listeners->locked.emplace_back(id, std::move(listener));
    // The weak pointer turns a cancellation after the service's destruction into a no-op.
    return Subscription([weak = std::weak_ptr(m_listeners), id] {
        if (const auto listeners = weak.lock())
            std::erase_if(listeners->locked, [id](const auto& e) { return e.first == id; });
    });
}

Subscription DataInitializationService::onProgress(
    std::function<void(const DataInitializationProgress&)> listener)
{
    const int id = m_listeners->nextId++;
    m_listeners->progress.emplace_back(id, std::move(listener));
    return Subscription([weak = std::weak_ptr(m_listeners), id] {
        if (const auto listeners = weak.lock())
            std::erase_if(listeners->progress, [id](const auto& e) { return e.first == id; });
    });
}

void DataInitializationService::setDeviceSafeLocked(bool locked)
{
    // Only real changes are announced: a first install that succeeds at once, or a retry that
    // finds the safe still locked, notifies nobody.
    if (m_locked == locked)
        return;
    m_locked = locked;
    // Iterates over a copy, because a listener may subscribe or cancel during the call. One
    // cancelled midway is still called in this round; one added midway waits for the next change.
    const auto listeners = m_listeners->locked;
    for (const auto& [id, listener] : listeners)
        listener(locked);
}

void DataInitializationService::report(DataInitializationProgress progress)
{
    progress.time = DateTime::now();
    const auto listeners = m_listeners->progress;
    for (const auto& [id, listener] : listeners) {
        // A throwing progress listener must not abort the initialisation or keep the remaining
        // listeners from being called.
        try {
            listener(progress);
        } catch (...) {
        }
    }
}

Task<void> DataInitializationService::openStorage()
{
    if (m_storageOpen)
        return Task<void>::ready();
    if (m_runningOpen)
        return *m_runningOpen;
    Task<void> open = runOpen();
    // Stores only an open that is still waiting. One that has already finished has passed its own
    // reset of `m_runningOpen`; storing it now would hand the finished task, even a failed one, to
    // later callers.
    if (!open.isReady())
        m_runningOpen = open;
    return open;
}

Task<void> DataInitializationService::runOpen()
{
    std::exception_ptr failure;
    try {
        // The inner block gives only engine set-up failures the BOX_STORE_INIT_FAILED code; a
        // failure of the safe leaves with its own type.
        try {
            initializeBoxStore();
        } catch (...) {
            throw StorageException(
                QStringLiteral("Failed to initialize the box store: ") + causeText(),
                { .code = QStringLiteral("BOX_STORE_INIT_FAILED"),
                    .cause = ErrorCause::of(std::current_exception()) });
        }
        co_await openDeviceSafe();
        // Set only once the safe is installed, so a locked safe keeps the storage reported as
        // closed.
        m_storageOpen = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared on success and failure alike, and before the rethrow, so that the next call after a
    // failure starts a new run instead of joining this one.
    m_runningOpen.reset();
    if (failure)
        std::rethrow_exception(failure);
}

void DataInitializationService::initializeBoxStore()
{
    box_store::BoxStore& engine = *m_config.engine;
    box_store::BoxStoreSetup::initForApp(engine);
    // An engine whose home cannot be made would fail on the first box; fail the start instead.
    if (!QDir().mkpath(nativeBoxHome()))
        throw StateError(QStringLiteral("Cannot create the folder ") + nativeBoxHome());
    engine.init(nativeBoxHome());
    // Each registration adds only ids still free, so running them again registers nothing.
    // Every type a local box may hold is known before the safe moves the plain boxes in: a box
    // with an unknown type id cannot be read, so it would stay behind unsealed at every start.
    ModelTypeAdapters::registerAdapters(engine);
    TeamTypeAdapters::registerAdapters(engine);
    TeamStrategyTypeAdapters::registerAdapters(engine);
    TrainingPlanTypeAdapters::registerAdapters(engine);
    PersonalPlanTypeAdapters::registerAdapters(engine);
    PlanLayoutTypeAdapters::registerAdapters(engine);
    MemberPositionTypeAdapters::registerAdapters(engine);
    PlanStudyTypeAdapters::registerAdapters(engine);
    ExerciseTypeAdapters::registerAdapters(engine);
    TeamCommentTypeAdapters::registerAdapters(engine);
    TeamFolderTypeAdapters::registerAdapters(engine);
    SyncTypeAdapters::registerAdapters(engine);
}

Task<void> DataInitializationService::openDeviceSafe()
{
    const std::shared_ptr<SecureStorage> storage
        = m_config.secureStorage ? m_config.secureStorage : SecureStorage::instance();
    DeviceSafeInstaller installer(
        *m_config.engine, nativeBoxHome(), std::make_shared<DeviceSafeKeyStore>(storage));
    // Each pass tries the install again. Only the locked exception leads to waiting; any other
    // failure leaves the loop and fails the open.
    for (;;) {
        bool locked = false;
        try {
            co_await installer.install();
        } catch (const DeviceSafeLockedException&) {
            locked = true;
        }
        if (!locked) {
            setDeviceSafeLocked(false);
            co_return;
        }
        const Completer<void> gate;
        // The gate is stored before listeners hear of the lock, so a listener that calls
        // retryDeviceSafe() straight away finds it and the wait below ends.
        m_retryGate = gate;
        setDeviceSafeLocked(true);
        co_await gate.task();
    }
}

void DataInitializationService::retryDeviceSafe()
{
    // Does nothing unless an open is waiting at the gate.
    if (!m_retryGate || m_retryGate->isCompleted())
        return;
    const Completer<void> gate = *m_retryGate;
    // The member is emptied before completing, since completion may resume the waiting loop, which
    // can store a fresh gate if the safe is still locked; resetting afterwards would drop that
    // one.
    m_retryGate.reset();
    gate.complete();
}

Task<void> DataInitializationService::resetDeviceSafe()
{
    const std::shared_ptr<SecureStorage> storage
        = m_config.secureStorage ? m_config.secureStorage : SecureStorage::instance();
    DeviceSafeInstaller installer(
        *m_config.engine, nativeBoxHome(), std::make_shared<DeviceSafeKeyStore>(storage));
    // If the reset throws, the gate stays closed and a waiting open keeps waiting. After success
    // the retry makes that open run its install again.
    co_await installer.reset();
    retryDeviceSafe();
}

Task<DataInitializationResult> DataInitializationService::initialize()
{
    if (m_initialized)
        co_return DataInitializationResult::alreadyInitialized();
    // Taken before the storage opens, so the duration includes time spent waiting on a locked
    // safe: 30 seconds locked adds 30 seconds.
    const auto start = std::chrono::steady_clock::now();
    std::exception_ptr failure;
    try {
        report({ QStringLiteral("started"), std::nullopt, {}, {} });
        report({ QStringLiteral("step"), std::nullopt, {}, {} });
        // Has to come first, as the later steps reach their boxes through the safe's opener.
        co_await openStorage();

        report({ QStringLiteral("running_migrations"), std::nullopt, {}, {} });
        const QString documents = m_config.documentsFolder;
        std::optional<MigrationResult> migration;
        try {
            MigrationService migrations(boxOpener(), documents,
                { {}, [this](const MigrationProgress& p) {
                     report({ QStringLiteral("migration_progress"), p.message,
                         { { "migration_phase", utf8String(p.phase) },
                             { "current_version", p.currentVersion },
                             { "target_version", p.targetVersion } },
                         {} });
                 } });
            migration = co_await migrations.migrateIfNeeded();
        } catch (...) {
            // The outer handler wraps this again, so callers receive DATA_INITIALIZATION_FAILED
            // with this exception as its cause.
            throw MigrationException(QStringLiteral("Database migration failed: ") + causeText(),
                { .code = QStringLiteral("MIGRATION_FAILED"),
                    .cause = ErrorCause::of(std::current_exception()) });
        }
        report({ QStringLiteral("step"), std::nullopt, {}, {} });

        co_await IdMigrationService(boxOpener()).executeMigration();
        report({ QStringLiteral("step"), std::nullopt, {}, {} });

        std::optional<DataIntegrityReport> integrity;
        try {
            MigrationService checker(boxOpener(), documents);
            // Only a check that throws stops the initialisation; what the report says is not
            // examined here but handed to the caller in the result.
            integrity = co_await checker.validateDataIntegrity();
        } catch (...) {
            throw DataIntegrityException(
                QStringLiteral("Data integrity validation failed: ") + causeText(),
                { .code = QStringLiteral("INTEGRITY_VALIDATION_FAILED"),
                    .cause = ErrorCause::of(std::current_exception()) });
        }
        report({ QStringLiteral("step"), std::nullopt, {}, {} });

        // Clean-up is optional: its failure is dropped and the data layer still counts as
        // initialised.
        try {
            MigrationService cleaner(boxOpener(), documents);
            co_await cleaner.cleanupOldBackups();
        } catch (...) {
        }

        // Reached only after the required steps, so a call after a failure repeats the migrations
        // and checks, while storage that is already open is not opened again.
        m_initialized = true;
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        DataInitializationResult result = DataInitializationResult::successful(
            elapsed, std::move(integrity), std::move(migration));
        report(
            { QStringLiteral("completed"), std::nullopt, { { "result", result.toJson() } }, {} });
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = ErrorCause::of(failure).text();
    // Listeners get the failure before the caller sees the exception.
    report({ QStringLiteral("failed"), QStringLiteral("Data layer initialization failed: ") + text,
        { { "error", utf8String(text) } }, {} });
    throw StorageException(QStringLiteral("Data initialization failed: ") + text,
        { .code = QStringLiteral("DATA_INITIALIZATION_FAILED"), .cause = ErrorCause::of(failure) });
}

} // namespace velmora
