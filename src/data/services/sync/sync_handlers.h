#pragma once

#include "data/models/strategy.h"
#include "data/models/sync_models.h"

#include "core/async/task.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace velmora {

class SyncEngineContext;

// The result of a unified sync run, by phase: "receivedShares", "ownedShares", "templates",
// "strategies".
using SyncPhaseResults = std::map<QString, SyncResult>;
using SyncStatusPublisher = std::function<void(const SyncStatus&)>;

// The engine's handler of plays and play folders over the shared context. The pass, the single
// play transfers and the folder work are the implementation's; the manual sync's preparation
// and the clearing of conflicts are common. UI thread.
class SyncStrategyHandler {
public:
    explicit SyncStrategyHandler(SyncEngineContext& context);
    SyncStrategyHandler(const SyncStrategyHandler&) = delete;
    SyncStrategyHandler& operator=(const SyncStrategyHandler&) = delete;
    virtual ~SyncStrategyHandler();

    virtual Task<void> processStrategySyncOperation(SyncOperation operation) = 0;
    virtual Task<void> processStrategyGroupSyncOperation(SyncOperation operation) = 0;
    virtual Task<void> repairOrphanedGroups() = 0;
    // The play pass; publishes its statuses through `publish`.
    virtual Task<SyncResult> performStartupSync(SyncStatusPublisher publish) = 0;
    // Uploads the play now, or queues its creation while offline.
    virtual Task<void> uploadStrategy(Strategy strategy) = 0;
    // The cloud play, opened; stored over the local one when `store`.
    virtual Task<std::optional<Strategy>> downloadStrategy(QString strategyId, bool store) = 0;

    // Resets every cursor, lets the next play pass retry quarantined downloads, repairs
    // orphaned folders, runs `cycle` and merges its play and template results.
    Task<SyncResult> performManualSync(std::function<Task<SyncPhaseResults>()> cycle);
    // Drops the play's open conflicts and publishes the list; the last one gone while `current`
    // is the conflict state publishes a synced status.
    void clearConflict(
        const QString& strategyId, const SyncStatus& current, const SyncStatusPublisher& publish);

    // Set by a manual sync; the next play pass reads and clears it.
    bool takeQuarantineBypass();

protected:
    SyncEngineContext& context() const { return m_context; }

private:
    SyncEngineContext& m_context;
    bool m_quarantineBypass = false;
};

// Templates and template folders. UI thread.
class SyncTemplateHandler {
public:
    virtual ~SyncTemplateHandler() = default;
    virtual Task<void> processTemplateSyncOperation(SyncOperation operation) = 0;
    virtual Task<void> processTemplateGroupSyncOperation(SyncOperation operation) = 0;
    virtual Task<SyncResult> performTemplateStartupSync() = 0;
};

// Owned and received share records. UI thread.
class SyncShareHandler {
public:
    virtual ~SyncShareHandler() = default;
    virtual Task<void> processReceivedShareSyncOperation(SyncOperation operation) = 0;
    virtual Task<void> syncReceivedShares() = 0;
    virtual Task<void> syncOwnedShares() = 0;
};

// Merges a manual run's play and template results: the first unsuccessful one as it is, else
// the sums of their counts and the longer duration.
SyncResult mergeManualResults(const SyncPhaseResults& results);

} // namespace velmora
