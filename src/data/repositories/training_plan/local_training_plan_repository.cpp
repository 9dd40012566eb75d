#include "data/repositories/training_plan/local_training_plan_repository.h"

#include "data/repositories/planner/plan_cache_support.h"

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

LocalTrainingPlanRepository::LocalTrainingPlanRepository(std::shared_ptr<const BoxOpener> opener)
    : m_opener(std::move(opener))
{
}

LocalTrainingPlanRepository::~LocalTrainingPlanRepository() = default;

void LocalTrainingPlanRepository::ensureInitialized() const
{
    if (!m_initialized)
        plan_cache::notInitialized("LocalTrainingPlanRepository");
}

Task<void> LocalTrainingPlanRepository::initialize()
{
    if (!m_initialized) {
        const BoxOpener& opener = plan_cache::readyOpener(m_opener.get());
        m_cache = opener.openBox(
            QStringLiteral("training_plans_cache"), QStringLiteral("TrainingPlan"));
        m_initialized = true;
    }
    co_return;
}

Task<std::vector<TrainingPlan>> LocalTrainingPlanRepository::getTrainingPlans(QString teamId)
{
    ensureInitialized();
    co_return plan_cache::plansWhere<TrainingPlan>(
        *m_cache, teamId, [](const TrainingPlan& plan) { return plan.teamId(); });
}

Task<void> LocalTrainingPlanRepository::cacheTrainingPlans(std::vector<TrainingPlan> plans)
{
    ensureInitialized();
    m_cache->putAll(plan_cache::entriesById(std::move(plans)));
    co_return;
}

Task<void> LocalTrainingPlanRepository::removeTrainingPlan(QString planId)
{
    ensureInitialized();
    m_cache->deleteKey(BoxKey(planId));
    co_return;
}

Task<void> LocalTrainingPlanRepository::clearCache(QString teamId)
{
    ensureInitialized();
    std::vector<BoxKey> keys;
    for (const BoxKey& key : m_cache->keys()) {
        const BoxValue value = m_cache->get(key);
        const auto* plan = value.objectAs<TrainingPlan>();
        if (plan && plan->teamId() == teamId)
            keys.push_back(key);
    }
    for (const BoxKey& key : keys)
        m_cache->deleteKey(key);
    co_return;
}

Task<void> LocalTrainingPlanRepository::clearAll()
{
    co_await initialize();
    m_cache->clear();
}

Task<void> LocalTrainingPlanRepository::close()
{
    if (m_cache && m_cache->isOpen())
        m_cache->close();
    m_cache.reset();
    m_initialized = false;
    co_return;
}

} // namespace velmora
