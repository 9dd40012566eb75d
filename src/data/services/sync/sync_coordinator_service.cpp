/*
 * Turns each library change into a queued operation and then nudges the sync engine. The public
 * entry points only choose entity kind, operation type, version and trigger, and all of them go
 * through queue(), which stores first and triggers second. Delayed triggers share a single timer,
 * so a run of deletions ends in one sync request.
 */
#include "data/services/sync/sync_coordinator_service.h"

#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_engine_service.h"

namespace velmora {

using Type = SyncOperationType;
using Entity = SyncEntityType;

SyncCoordinatorService::SyncCoordinatorService(
    std::shared_ptr<OfflineQueueService> queue, EngineLookup engine)
    : m_queue(std::move(queue))
    , m_engine(std::move(engine))
{
}

SyncCoordinatorService::~SyncCoordinatorService()
{
    // The timer's callback captures this, so it must not fire after destruction.
    m_delayedTrigger.cancel();
}

Task<void> SyncCoordinatorService::queue(QString entityId, SyncEntityType entityType,
    SyncOperationType type, int64_t version, Trigger trigger)
{
    if (!m_queue)
        co_return;
    Task<void> storing
        = m_queue->enqueue(SyncOperation::create(std::move(entityId), entityType, type, version));
    // Waiting here means the engine is asked only once the change is stored. If storing throws,
    // the exception goes to the caller and no sync is triggered.
    co_await storing;
    // An immediate trigger leaves a running delay alone: an update made 2 s after a deletion asks
    // for a sync at once, and the timer still asks again 4 s later.
    if (trigger == Trigger::delayed)
        triggerBackgroundSyncDelayed();
    else
        triggerBackgroundSync();
}

void SyncCoordinatorService::triggerBackgroundSync() const
{
    // The change stays queued for the next sync when there is no engine or it cannot take it.
    try {
        if (!m_engine)
            return;
        // The engine is looked up at each trigger, so a delayed one reaches the engine present
        // when the timer fires, not when the deletion was queued.
        if (const std::shared_ptr<SyncEngineService> engine = m_engine())
            engine->triggerBackgroundSync();
    } catch (...) {
    }
}

void SyncCoordinatorService::triggerBackgroundSyncDelayed()
{
    // Each deletion restarts the wait: deletions at 0 s and 4 s give one trigger at 10 s.
    m_delayedTrigger.cancel();
    m_delayedTrigger = Scheduler::current().singleShot(deleteTriggerDelay, [this] {
        // Drops the handle of the timer that has just fired before asking for the sync.
        m_delayedTrigger = {};
        triggerBackgroundSync();
    });
}

Task<void> SyncCoordinatorService::queueCreate(Strategy strategy)
{
    return queue(
        strategy.id(), Entity::strategy, Type::create, strategy.version(), Trigger::immediate);
}

Task<void> SyncCoordinatorService::queueUpdate(Strategy strategy)
{
    return queue(
        strategy.id(), Entity::strategy, Type::update, strategy.version(), Trigger::immediate);
}

Task<void> SyncCoordinatorService::queueDelete(QString strategyId, int64_t version)
{
    return queue(strategyId, Entity::strategy, Type::remove, version, Trigger::delayed);
}

// If the play's deletion is still queued, coalesceOperations turns the pair into one update, sent
// without the deletion's delay.
Task<void> SyncCoordinatorService::queueRestore(QString strategyId, int64_t version)
{
    return queue(strategyId, Entity::strategy, Type::restore, version, Trigger::immediate);
}

// The caller passes no version, so 0 is stored; the operation replaces whatever is queued for the
// play.
Task<void> SyncCoordinatorService::queuePermanentDelete(QString strategyId)
{
    return queue(strategyId, Entity::strategy, Type::permanentDelete, 0, Trigger::immediate);
}

Task<void> SyncCoordinatorService::queueTemplateCreate(Template item)
{
    return queue(item.id(), Entity::templateItem, Type::create, item.version(), Trigger::immediate);
}

// The document is a Strategy, but it must be queued as templateItem: the queue matches on id and
// type together, so another type would miss the template's waiting entry.
Task<void> SyncCoordinatorService::queueTemplateUpdate(Strategy document)
{
    return queue(
        document.id(), Entity::templateItem, Type::update, document.version(), Trigger::immediate);
}

Task<void> SyncCoordinatorService::queueTemplateDelete(QString templateId, int64_t version)
{
    return queue(templateId, Entity::templateItem, Type::remove, version, Trigger::delayed);
}

Task<void> SyncCoordinatorService::queueTemplateRestore(QString templateId, int64_t version)
{
    return queue(templateId, Entity::templateItem, Type::restore, version, Trigger::immediate);
}

Task<void> SyncCoordinatorService::queueTemplatePermanentDelete(QString templateId)
{
    return queue(templateId, Entity::templateItem, Type::permanentDelete, 0, Trigger::immediate);
}

Task<void> SyncCoordinatorService::queueStrategyGroupCreate(StrategyGroup group)
{
    return queue(
        group.id(), Entity::strategyGroup, Type::create, group.version(), Trigger::immediate);
}

Task<void> SyncCoordinatorService::queueStrategyGroupUpdate(StrategyGroup group)
{
    return queue(
        group.id(), Entity::strategyGroup, Type::update, group.version(), Trigger::immediate);
}

Task<void> SyncCoordinatorService::queueStrategyGroupDelete(QString groupId)
{
    // Folder deletions trigger at once, unlike those of plays and templates.
    return queue(groupId, Entity::strategyGroup, Type::remove, 1, Trigger::immediate);
}

Task<void> SyncCoordinatorService::queueTemplateGroupCreate(TemplateGroup group)
{
    return queue(
        group.id(), Entity::templateGroup, Type::create, group.version(), Trigger::immediate);
}

Task<void> SyncCoordinatorService::queueTemplateGroupUpdate(TemplateGroup group)
{
    return queue(
        group.id(), Entity::templateGroup, Type::update, group.version(), Trigger::immediate);
}

// The caller gives only the id, so the version is a fixed 1, and the trigger is immediate as for
// strategy groups.
Task<void> SyncCoordinatorService::queueTemplateGroupDelete(QString groupId)
{
    return queue(groupId, Entity::templateGroup, Type::remove, 1, Trigger::immediate);
}

} // namespace velmora
