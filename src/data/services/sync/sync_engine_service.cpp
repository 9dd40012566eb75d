/*
 * Runs the sync passes of one engine and hands the actual transfers to the play, template and
 * share handlers. Local changes leave through processOfflineQueue, which the debounced trigger,
 * sendPendingChanges and the startup pass all use. m_isSyncing admits one queue pass at a time,
 * and m_runningStartup does the same for startup passes. The context holds what the handlers
 * share, and its item events come back out through this engine's stream. dispose cancels the
 * debounce, silences the streams and closes the metadata.
 */
#include "data/services/sync/sync_engine_service.h"

#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_failures.h"
#include "data/services/sync/sync_share_handler.h"
#include "data/services/sync/sync_template_handler.h"

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// The answer when a startup pass is skipped, so success here means that nothing was tried. It
// lacks the two share entries that a full pass adds.
SyncPhaseResults twoEmptySuccesses()
{
    return { { QStringLiteral("strategies"), SyncResult::succeeded() },
        { QStringLiteral("templates"), SyncResult::succeeded() } };
}

// Folders before the plays and templates that live in them.
int writeRank(SyncEntityType type)
{
    switch (type) {
    case SyncEntityType::templateGroup:
    case SyncEntityType::strategyGroup:
        return 0;
    case SyncEntityType::strategy:
    case SyncEntityType::templateItem:
        return 1;
    default:
        // Received shares and team records follow the folders, plays and templates.
        return 2;
    }
}

bool isDeletion(SyncOperationType type)
{
    return type == SyncOperationType::remove || type == SyncOperationType::permanentDelete;
}

// The same change as the one sent, whatever its retry record says.
bool sameChange(const SyncOperation& a, const SyncOperation& b)
{
    return a.id == b.id && a.entityId == b.entityId && a.entityType == b.entityType
        && a.type == b.type && a.version == b.version && a.queuedAt == b.queuedAt;
}

} // namespace

SyncEngineService::SyncEngineService() = default;

// The context gets a copy of m_services.context, because isOnline still reads the engine's own
// copy. Handlers are made last, from a context that already forwards item events.
SyncEngineService::SyncEngineService(Services services, SyncEngineContext::Storage storage)
    : m_services(std::move(services))
    , m_context(std::make_unique<SyncEngineContext>(m_services.context, std::move(storage)))
{
    m_context->foreignCount = 0;
    m_context->onItemEvent = [this](const SyncItemEvent& event) { emitItemEvent(event); };
    if (m_services.makeHandlers)
        m_handlers = m_services.makeHandlers(*m_context);
}

SyncEngineService::~SyncEngineService()
{
    // Both the debounced callback and onItemEvent capture this engine, so both are cut off before
    // its members go.
    m_debounce.cancel();
    if (m_context)
        m_context->onItemEvent = {};
}

Task<void> SyncEngineService::initializeSyncMetadata()
{
    if (!m_context)
        co_return;
    // The task is a named local, so it stays in this coroutine's frame until the await is over.
    Task<void> opening = m_context->initializeSyncMetadata();
    co_await opening;
}

EventStream<std::vector<SyncConflict>>& SyncEngineService::conflictsStream()
{
    return m_context ? m_context->conflictsController() : m_noConflicts;
}

std::vector<SyncConflict> SyncEngineService::activeConflicts() const
{
    return m_context ? m_context->activeConflicts : std::vector<SyncConflict> {};
}

// Without an online function the engine counts as offline, and no queue pass starts.
bool SyncEngineService::isOnline() const
{
    const auto& online = m_services.context.isOnline;
    return online && online();
}

void SyncEngineService::updateStatus(const SyncStatus& status)
{
    // The status is stored even after dispose, when the stream no longer carries it; clearConflict
    // reads the stored value.
    m_status = status;
    if (!m_disposed)
        m_statusStream.add(status);
}

void SyncEngineService::emitItemEvent(const SyncItemEvent& event)
{
    if (!m_disposed)
        m_itemEvents.add(event);
}

void SyncEngineService::triggerBackgroundSync()
{
    if (m_disposed)
        return;
    // Nobody awaits the pass: a failure reaches the unhandled-error handler.
    m_debounce.schedule([this] { Task<void> pass = processOfflineQueue(); });
}

// Works through a snapshot of the queue, so entries added meanwhile wait for a later pass. One
// entry's failure is counted against that entry and does not stop the rest.
Task<void> SyncEngineService::processOfflineQueue()
{
    // Being offline or without a data key costs the entries no retry: they simply stay queued.
    if (!m_context || m_isSyncing || !isOnline() || !m_context->isDekAvailable())
        co_return;
    const std::shared_ptr<OfflineQueueService> queue = m_context->services().offlineQueue;
    if (!queue)
        co_return;
    const std::vector<SyncOperation> pending = queue->getPending();
    if (pending.empty())
        co_return;
    // Nothing suspends between the test of this flag and setting it, so two calls on one thread
    // cannot both get through.
    m_isSyncing = true;
    try {
        std::vector<SyncOperation> writes;
        std::vector<SyncOperation> deletions;
        for (const SyncOperation& op : pending)
            (isDeletion(op.type) ? deletions : writes).push_back(op);
        // Stable sorting keeps the queue order within a rank: play P1, folder F, play P2 are sent
        // as F, P1, P2.
        std::stable_sort(
            writes.begin(), writes.end(), [](const SyncOperation& a, const SyncOperation& b) {
                return writeRank(a.entityType) < writeRank(b.entityType);
            });
        std::vector<SyncOperation> ordered = std::move(writes);
        // Deletions go last in their queue order, so a play moved out of a folder is sent before
        // that folder's deletion.
        ordered.insert(ordered.end(), deletions.begin(), deletions.end());
        for (const SyncOperation& op : ordered) {
            // The exception is carried out of the handler because C++ does not allow co_await
            // inside a catch block.
            std::exception_ptr failure;
            try {
                Task<void> sending = processSyncOperation(op);
                co_await sending;
            } catch (...) {
                failure = std::current_exception();
            }
            if (!failure) {
                // A change merged into the entry while this one was on its way is still to
                // send: only the entry as it was sent is done.
                const std::vector<SyncOperation> now = queue->getPending();
                const auto stored = std::find_if(
                    now.begin(), now.end(), [&](const SyncOperation& s) { return s.id == op.id; });
                // If version 3 was sent and the stored entry now holds version 4, it stays queued
                // for the next pass.
                if (stored == now.end() || sameChange(*stored, op)) {
                    Task<void> removing = queue->markCompleted(op.id);
                    co_await removing;
                }
                continue;
            }
            Task<std::optional<SyncOperation>> counting = queue->incrementRetry(
                op.id, syncFailureText(failure), isPermanentSyncFailure(failure));
            const std::optional<SyncOperation> kept = co_await counting;
            // No returned entry means no further attempt, but it may still be stored, so the queue
            // is read again and the entry removed if found.
            if (!kept) {
                const std::vector<SyncOperation> now = queue->getPending();
                const bool stored = std::any_of(
                    now.begin(), now.end(), [&](const SyncOperation& s) { return s.id == op.id; });
                if (stored) {
                    Task<void> dropping = queue->markCompleted(op.id);
                    co_await dropping;
                }
            }
        }
        if (m_handlers.strategies) {
            Task<void> repairing = m_handlers.strategies->repairOrphanedGroups();
            co_await repairing;
        }
    } catch (...) {
        // Both exits must end the pass: otherwise m_isSyncing would block later passes and the
        // waiters would never resume.
        endQueuePass();
        throw;
    }
    endQueuePass();
}

// The flag falls before the waiters are completed, so a resumed waiter can start a pass. The list
// is swapped out first because a waiter may add itself again while the loop runs.
void SyncEngineService::endQueuePass()
{
    m_isSyncing = false;
    const std::vector<Completer<void>> waiting = std::exchange(m_queuePassWaiters, {});
    for (const Completer<void>& waiter : waiting)
        waiter.complete();
}

Task<void> SyncEngineService::sendPendingChanges()
{
    // A loop, not a single wait: with two callers waiting, the first to resume may start a new
    // pass, and the second then has to wait for that one too.
    while (m_isSyncing && !m_disposed) {
        const Completer<void> ended;
        m_queuePassWaiters.push_back(ended);
        Task<void> waiting = ended.task();
        co_await waiting;
    }
    if (m_disposed)
        co_return;
    Task<void> sending = processOfflineQueue();
    co_await sending;
}

// Exceptions from the handlers pass through to processOfflineQueue, which turns them into a
// counted retry.
Task<void> SyncEngineService::processSyncOperation(SyncOperation operation)
{
    switch (operation.entityType) {
    case SyncEntityType::strategy:
        co_await m_handlers.strategies->processStrategySyncOperation(operation);
        break;
    case SyncEntityType::templateItem:
        co_await m_handlers.templates->processTemplateSyncOperation(operation);
        break;
    case SyncEntityType::templateGroup:
        co_await m_handlers.templates->processTemplateGroupSyncOperation(operation);
        break;
    case SyncEntityType::strategyGroup:
        co_await m_handlers.strategies->processStrategyGroupSyncOperation(operation);
        break;
    case SyncEntityType::receivedShare:
        co_await m_handlers.shares->processReceivedShareSyncOperation(operation);
        break;
    case SyncEntityType::teamStrategy:
    case SyncEntityType::teamTrainingPlan:
        // Team records do not sync through this queue; the entry is simply done.
        break;
    }
}

// A second caller does not wait for the running pass; it gets the empty successes at once.
// performManualSync is the one that waits.
Task<SyncPhaseResults> SyncEngineService::performUnifiedStartupSync()
{
    if (m_runningStartup)
        co_return twoEmptySuccesses();
    Task<SyncPhaseResults> tracked = track(runUnifiedStartupSync());
    co_return co_await tracked;
}

// Keeps a handle to the run so that others can await it, and drops the handle on success and on
// failure alike, or no later startup pass could begin.
Task<SyncPhaseResults> SyncEngineService::track(Task<SyncPhaseResults> run)
{
    m_runningStartup = run;
    try {
        SyncPhaseResults results = co_await run;
        m_runningStartup.reset();
        co_return results;
    } catch (...) {
        m_runningStartup.reset();
        throw;
    }
}

Task<SyncPhaseResults> SyncEngineService::runUnifiedStartupSync()
{
    // The guard is set by track() only once this first step has returned its task: yield so
    // that a second call made meanwhile sees it.
    co_await Task<void>::ready();
    if (m_services.isNetworkOffline && m_services.isNetworkOffline())
        co_return twoEmptySuccesses();
    // Folders are repaired even with an empty queue; a queue pass that had entries repeats this
    // after sending.
    Task<void> repairing = m_handlers.strategies->repairOrphanedGroups();
    co_await repairing;
    const std::shared_ptr<OfflineQueueService> queue = m_context->services().offlineQueue;
    if (queue && queue->hasPending()) {
        // This may return without sending, for example when a queue pass is already running or no
        // data key is there; the startup pass goes on regardless.
        Task<void> draining = processOfflineQueue();
        co_await draining;
    }
    m_context->foreignCount = 0;
    SyncPhaseResults results;
    // The share steps return no result, so reaching the next line is their success. If one throws,
    // the later phases are skipped and the error goes to the caller through track.
    Task<void> received = m_handlers.shares->syncReceivedShares();
    co_await received;
    results[QStringLiteral("receivedShares")] = SyncResult::succeeded();
    Task<void> owned = m_handlers.shares->syncOwnedShares();
    co_await owned;
    results[QStringLiteral("ownedShares")] = SyncResult::succeeded();
    Task<SyncResult> templates = performTemplateStartupSync();
    results[QStringLiteral("templates")] = co_await templates;
    // Published before the plays are synced; the play phase then reports its own states through
    // the callback that performStartupSync passes.
    updateStatus(SyncStatus::synced());
    Task<SyncResult> strategies = performStartupSync();
    results[QStringLiteral("strategies")] = co_await strategies;
    co_return results;
}

Task<SyncResult> SyncEngineService::performStartupSync()
{
    return m_handlers.strategies->performStartupSync(
        [this](const SyncStatus& status) { updateStatus(status); });
}

Task<SyncResult> SyncEngineService::performTemplateStartupSync()
{
    return m_handlers.templates->performTemplateStartupSync();
}

Task<SyncResult> SyncEngineService::performManualSync()
{
    if (m_runningStartup) {
        // A copy of the task, because track resets m_runningStartup while this call is still
        // waiting.
        const Task<SyncPhaseResults> running = *m_runningStartup;
        try {
            // How the earlier pass ended does not matter here, since the manual sync runs either
            // way.
            co_await running;
        } catch (...) {
        }
    }
    // The handler can ask for a full pass through this callback, which still respects the startup
    // guard.
    Task<SyncResult> syncing = m_handlers.strategies->performManualSync(
        [this]() { return performUnifiedStartupSync(); });
    const SyncResult result = co_await syncing;
    Task<void> checking = runLibraryCheck();
    co_await checking;
    co_return result;
}

// Errors from the check stay in here, so they cannot spoil the result of the manual sync that has
// just finished.
Task<void> SyncEngineService::runLibraryCheck()
{
    const std::optional<QString> userId = m_context->currentUserId();
    if (!userId || !isOnline() || !m_services.libraryCheck)
        co_return;
    try {
        Task<LibraryCheckReport> checking = m_services.libraryCheck(*m_context, *userId);
        m_lastLibraryCheck = co_await checking;
    } catch (...) {
        // The previous report stays.
    }
}

void SyncEngineService::clearConflict(const QString& strategyId)
{
    m_handlers.strategies->clearConflict(
        strategyId, m_status, [this](const SyncStatus& status) { updateStatus(status); });
}

Task<void> SyncEngineService::uploadStrategy(Strategy strategy)
{
    return m_handlers.strategies->uploadStrategy(std::move(strategy));
}

Task<std::optional<Strategy>> SyncEngineService::downloadStrategy(QString strategyId)
{
    return m_handlers.strategies->downloadStrategy(std::move(strategyId), true);
}

// The same handler call as downloadStrategy, with the flag turned off.
Task<std::optional<Strategy>> SyncEngineService::fetchStrategyPreview(QString strategyId)
{
    return m_handlers.strategies->downloadStrategy(std::move(strategyId), false);
}

Task<void> SyncEngineService::dispose()
{
    m_debounce.cancel();
    // Set before the first suspension, so a pass still under way publishes no more status or item
    // events, and sendPendingChanges leaves its loop.
    m_disposed = true;
    if (!m_context)
        co_return;
    m_context->closeConflicts();
    Task<void> closing = m_context->closeMetadataBox();
    co_await closing;
}

} // namespace velmora
