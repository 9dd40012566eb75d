#include "data/services/sync/sync_handlers.h"

#include "data/services/sync/sync_engine_context.h"

namespace velmora {

SyncStrategyHandler::SyncStrategyHandler(SyncEngineContext& context)
    : m_context(context)
{
}

SyncStrategyHandler::~SyncStrategyHandler() = default;

bool SyncStrategyHandler::takeQuarantineBypass()
{
    return std::exchange(m_quarantineBypass, false);
}

Task<SyncResult> SyncStrategyHandler::performManualSync(
    std::function<Task<SyncPhaseResults>()> cycle)
{
    m_context.resetSyncCursors();
    m_quarantineBypass = true;
    Task<void> repairing = repairOrphanedGroups();
    co_await repairing;
    Task<SyncPhaseResults> running = cycle();
    const SyncPhaseResults results = co_await running;
    co_return mergeManualResults(results);
}

void SyncStrategyHandler::clearConflict(
    const QString& strategyId, const SyncStatus& current, const SyncStatusPublisher& publish)
{
    std::erase_if(m_context.activeConflicts,
        [&](const SyncConflict& c) { return c.strategyId == strategyId; });
    m_context.publishConflicts();
    if (m_context.activeConflicts.empty() && current.state == SyncState::conflict && publish)
        publish(SyncStatus::synced());
}

SyncResult mergeManualResults(const SyncPhaseResults& results)
{
    const auto find = [&](const char* key, const char* missing) {
        const auto it = results.find(QString::fromLatin1(key));
        return it != results.end() ? it->second : SyncResult::failure(QString::fromLatin1(missing));
    };
    const SyncResult plays = find("strategies", "No strategy result");
    const SyncResult templates = find("templates", "No template result");
    if (!plays.success)
        return plays;
    if (!templates.success)
        return templates;
    std::chrono::microseconds duration {};
    if (plays.duration && templates.duration)
        duration = std::max(*plays.duration, *templates.duration);
    else if (plays.duration || templates.duration)
        duration = plays.duration ? *plays.duration : *templates.duration;
    SyncResult merged = SyncResult::completed(plays.uploaded + templates.uploaded,
        plays.downloaded + templates.downloaded, plays.deleted + templates.deleted,
        plays.failed + templates.failed, duration);
    if (!plays.duration && !templates.duration)
        merged.duration.reset();
    return merged;
}

} // namespace velmora
