/*
 * Reads and writes check the initialized flag first and then work on one of two box handles, which
 * are set by initialize and dropped by close. Plans are stored as typed objects and pending
 * operations as plain text, both under the plan id. The boxes are changed independently: removing
 * a plan leaves its pending mark, and caching a plan sets none, so a caller that wants both
 * changes makes both calls.
 */
#include "data/repositories/planner/local_personal_plan_repository.h"

#include "data/repositories/planner/plan_cache_support.h"

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

namespace {

const QString cacheBoxName = QStringLiteral("personal_plans_cache");
const QString pendingBoxName = QStringLiteral("personal_plans_pending");

} // namespace

LocalPersonalPlanRepository::LocalPersonalPlanRepository(std::shared_ptr<const BoxOpener> opener)
    : m_opener(std::move(opener))
{
}

LocalPersonalPlanRepository::~LocalPersonalPlanRepository() = default;

void LocalPersonalPlanRepository::ensureInitialized() const
{
    if (!m_initialized)
        plan_cache::notInitialized("LocalPersonalPlanRepository");
}

void LocalPersonalPlanRepository::openBoxes()
{
    // A failure after the cache box opened leaves the flag clear; the next call opens again and
    // the engine hands out the box it already has.
    const BoxOpener& opener = plan_cache::readyOpener(m_opener.get());
    m_cache = opener.openBox(cacheBoxName, QStringLiteral("PersonalPlan"));
    m_pending = opener.openBox(pendingBoxName, QStringLiteral("String"));
    m_initialized = true;
}

Task<void> LocalPersonalPlanRepository::initialize()
{
    if (!m_initialized)
        openBoxes();
    co_return;
}

Task<std::vector<PersonalPlan>> LocalPersonalPlanRepository::getPlans(QString ownerId)
{
    ensureInitialized();
    // Scans the whole cache box and filters by owner, so plans of other owners stay stored but are
    // left out.
    co_return plan_cache::plansWhere<PersonalPlan>(
        *m_cache, ownerId, [](const PersonalPlan& plan) { return plan.ownerId(); });
}

Task<std::optional<PersonalPlan>> LocalPersonalPlanRepository::getPlan(QString planId)
{
    ensureInitialized();
    const BoxValue value = m_cache->get(BoxKey(planId));
    // A value that is not a PersonalPlan gives no pointer and reads as nullopt, not as an error.
    if (const auto* plan = value.objectAs<PersonalPlan>())
        co_return *plan;
    co_return std::nullopt;
}

Task<void> LocalPersonalPlanRepository::cachePlan(PersonalPlan plan)
{
    ensureInitialized();
    // The id is copied out first, because in the put call the plan could be moved from before its
    // id was read.
    const QString id = plan.id();
    m_cache->put(BoxKey(id), BoxValue::object(std::move(plan)));
    co_return;
}

Task<void> LocalPersonalPlanRepository::cachePlans(std::vector<PersonalPlan> plans)
{
    ensureInitialized();
    // For plans with ids a, b, a the batch holds two entries: a with the third plan's data, then
    // b.
    m_cache->putAll(plan_cache::entriesById(std::move(plans)));
    co_return;
}

Task<void> LocalPersonalPlanRepository::removePlan(QString planId)
{
    ensureInitialized();
    m_cache->deleteKey(BoxKey(planId));
    co_return;
}

Task<void> LocalPersonalPlanRepository::markPending(QString planId, QString operation)
{
    ensureInitialized();
    m_pending->put(BoxKey(planId), BoxValue(operation));
    co_return;
}

OrderedMap<QString, QString> LocalPersonalPlanRepository::pendingOps() const
{
    ensureInitialized();
    OrderedMap<QString, QString> ops;
    for (const BoxKey& key : m_pending->keys())
        ops.set(key.displayText(), m_pending->get(key).toString());
    return ops;
}

Task<void> LocalPersonalPlanRepository::clearPending(QString planId)
{
    ensureInitialized();
    m_pending->deleteKey(BoxKey(planId));
    co_return;
}

Task<void> LocalPersonalPlanRepository::clearAll()
{
    // Awaited in place of the usual check, since the handles below are null before the first
    // initialize and after close.
    co_await initialize();
    m_cache->clear();
    m_pending->clear();
}

Task<void> LocalPersonalPlanRepository::close()
{
    // The null tests let close run before initialize, or after an opening that got only as far as
    // the cache box.
    if (m_cache && m_cache->isOpen())
        m_cache->close();
    if (m_pending && m_pending->isOpen())
        m_pending->close();
    m_cache.reset();
    m_pending.reset();
    // With the flag clear, later calls stop in ensureInitialized before they reach the null
    // handles, and initialize opens the boxes again.
    m_initialized = false;
    co_return;
}

} // namespace velmora
