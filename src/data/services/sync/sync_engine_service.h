#pragma once

#include "data/models/strategy.h"
#include "data/models/sync_models.h"
#include "data/services/sync/sync_engine_context.h"
#include "data/services/sync/sync_handlers.h"
#include "data/services/sync/sync_library_verifier.h"

#include "core/async/debouncer.h"
#include "core/async/event_stream.h"
#include "core/async/task.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The sync engine of one signed-in account with unlocked keys: it owns the shared context and
// the three handlers, runs the sync cycle in its fixed order, drains the offline queue 2 s after
// the last background trigger, and publishes the status, item events and open conflicts. Two
// flags keep work from overlapping: a queue pass in progress and a unified run in progress.
// Created by the sync state holders, disposed at sign-out or when the keys lock. UI thread.
class SyncEngineService {
public:
    static constexpr std::chrono::milliseconds debounceDelay { 2000 };

    struct Handlers {
        std::shared_ptr<SyncStrategyHandler> strategies {};
        std::shared_ptr<SyncTemplateHandler> templates {};
        std::shared_ptr<SyncShareHandler> shares {};
    };

    struct Services {
        // Its isOnline is the backend client's online flag.
        SyncEngineContext::Services context {};
        // The network health judgement is offline.
        std::function<bool()> isNetworkOffline {};
        // Builds the three handlers over the engine's context; called once, in the constructor.
        std::function<Handlers(SyncEngineContext&)> makeHandlers {};
        // The library check after a manual sync, for the signed-in user; a failure keeps the
        // previous report.
        std::function<Task<LibraryCheckReport>(SyncEngineContext&, QString userId)> libraryCheck {};
    };

    SyncEngineService(Services services, SyncEngineContext::Storage storage);
    SyncEngineService(const SyncEngineService&) = delete;
    SyncEngineService& operator=(const SyncEngineService&) = delete;
    virtual ~SyncEngineService();

    // Opens the per-user cursor store; once, right after construction.
    Task<void> initializeSyncMetadata();

    // Statuses, item events and conflict lists published after subscription; nothing after
    // dispose.
    EventStream<SyncStatus>& statusStream() { return m_statusStream; }
    EventStream<SyncItemEvent>& itemEventStream() { return m_itemEvents; }
    EventStream<std::vector<SyncConflict>>& conflictsStream();
    // A copy of the open conflicts now.
    std::vector<SyncConflict> activeConflicts() const;
    const SyncStatus& currentStatus() const { return m_status; }
    // The report of the last manual sync's library check; none before one succeeded.
    const std::optional<LibraryCheckReport>& lastLibraryCheck() const { return m_lastLibraryCheck; }

    // (Re)starts the debounce after which the offline queue is processed.
    virtual void triggerBackgroundSync();
    // Sends what waits in the offline queue now, after the pass already under way: what was
    // queued during that pass goes too. Does nothing offline, with locked keys or once disposed;
    // a failed operation is counted as in every pass.
    virtual Task<void> sendPendingChanges();
    // The whole cycle; while one runs, at once two empty successes ("strategies", "templates").
    Task<SyncPhaseResults> performUnifiedStartupSync();
    Task<SyncResult> performStartupSync();
    Task<SyncResult> performTemplateStartupSync();
    // A full sync from reset cursors after any running unified run, then the library check.
    virtual Task<SyncResult> performManualSync();
    void emitItemEvent(const SyncItemEvent& event);
    virtual void clearConflict(const QString& strategyId);
    Task<void> uploadStrategy(Strategy strategy);
    Task<std::optional<Strategy>> downloadStrategy(QString strategyId);
    Task<std::optional<Strategy>> fetchStrategyPreview(QString strategyId);
    // Stops the timer, closes the streams and the cursor box. Work still running afterwards
    // publishes nothing.
    Task<void> dispose();

    // True while a unified run is under way.
    virtual bool hasSyncInFlight() const { return m_runningStartup.has_value(); }
    // True while the offline queue is being processed.
    bool isProcessingQueue() const { return m_isSyncing; }

    SyncEngineContext& context() { return *m_context; }

protected:
    // For stand-ins that answer hasSyncInFlight only: no context, no handlers.
    SyncEngineService();

private:
    Task<void> processOfflineQueue();
    void endQueuePass();
    Task<void> processSyncOperation(SyncOperation operation);
    Task<SyncPhaseResults> runUnifiedStartupSync();
    Task<SyncPhaseResults> track(Task<SyncPhaseResults> run);
    void updateStatus(const SyncStatus& status);
    Task<void> runLibraryCheck();
    bool isOnline() const;

    Services m_services;
    std::unique_ptr<SyncEngineContext> m_context;
    Handlers m_handlers;
    SyncStatus m_status;
    EventStream<SyncStatus> m_statusStream;
    EventStream<SyncItemEvent> m_itemEvents;
    EventStream<std::vector<SyncConflict>> m_noConflicts;
    Debouncer m_debounce { debounceDelay };
    std::optional<Task<SyncPhaseResults>> m_runningStartup;
    bool m_isSyncing = false;
    // Woken when the pass under way ends.
    std::vector<Completer<void>> m_queuePassWaiters;
    bool m_disposed = false;
    std::optional<LibraryCheckReport> m_lastLibraryCheck;
};

} // namespace velmora
