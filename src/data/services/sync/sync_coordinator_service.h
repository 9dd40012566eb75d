#pragma once

#include "data/models/strategy.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_template.h"
#include "data/models/sync_models.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

class OfflineQueueService;
class SyncEngineService;

// The one door through which local library changes enter cloud sync: each entry point stores
// the change in the offline queue (merged with the record's queued one), then asks the active
// engine for a background sync, at once or, for deletions of plays and templates, 6 s after the
// last such deletion. A failure of the queue reaches the caller; a failure of the trigger is
// swallowed. Entry points are virtual so a screen's test can record them. UI thread.
class SyncCoordinatorService {
public:
    static constexpr std::chrono::milliseconds deleteTriggerDelay { 6000 };

    // The engine as it is at the moment of a trigger; none while there is no engine.
    using EngineLookup = std::function<std::shared_ptr<SyncEngineService>()>;

    // Without a queue nothing is stored and nothing triggered.
    explicit SyncCoordinatorService(
        std::shared_ptr<OfflineQueueService> queue = {}, EngineLookup engine = {});
    SyncCoordinatorService(const SyncCoordinatorService&) = delete;
    SyncCoordinatorService& operator=(const SyncCoordinatorService&) = delete;
    virtual ~SyncCoordinatorService();

    virtual Task<void> queueCreate(Strategy strategy);
    virtual Task<void> queueUpdate(Strategy strategy);
    virtual Task<void> queueDelete(QString strategyId, int64_t version);
    virtual Task<void> queueRestore(QString strategyId, int64_t version);
    virtual Task<void> queuePermanentDelete(QString strategyId);

    virtual Task<void> queueTemplateCreate(Template item);
    // A template's document as the play store keeps it.
    virtual Task<void> queueTemplateUpdate(Strategy document);
    virtual Task<void> queueTemplateDelete(QString templateId, int64_t version);
    virtual Task<void> queueTemplateRestore(QString templateId, int64_t version);
    virtual Task<void> queueTemplatePermanentDelete(QString templateId);

    virtual Task<void> queueStrategyGroupCreate(StrategyGroup group);
    virtual Task<void> queueStrategyGroupUpdate(StrategyGroup group);
    virtual Task<void> queueStrategyGroupDelete(QString groupId);

    virtual Task<void> queueTemplateGroupCreate(TemplateGroup group);
    virtual Task<void> queueTemplateGroupUpdate(TemplateGroup group);
    virtual Task<void> queueTemplateGroupDelete(QString groupId);

private:
    enum class Trigger { immediate, delayed };

    Task<void> queue(QString entityId, SyncEntityType entityType, SyncOperationType type,
        int64_t version, Trigger trigger);
    void triggerBackgroundSync() const;
    void triggerBackgroundSyncDelayed();

    std::shared_ptr<OfflineQueueService> m_queue;
    EngineLookup m_engine;
    TimerHandle m_delayedTrigger;
};

} // namespace velmora
