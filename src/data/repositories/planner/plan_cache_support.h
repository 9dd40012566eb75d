#pragma once

// What the two local plan caches share: opening a box, listing plans by time and storing many
// plans in one batch.

#include "data/repositories/storage/box_opener.h"

#include "data/models/box/plan_type_adapters.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "core/date_time.h"
#include "core/ordered_map.h"
#include "core/platform_errors.h"

#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

namespace velmora::plan_cache {

// The opener, with the plan adapters on its engine (so a cache reads its records even before
// start-up registers them; registering again changes nothing). StateError when storage has not
// handed out an opener yet.
inline const BoxOpener& readyOpener(const BoxOpener* opener)
{
    if (!opener)
        throw StateError(QStringLiteral("The box opener is not set: storage has not been opened."));
    TrainingPlanTypeAdapters::registerAdapters(opener->engine());
    PersonalPlanTypeAdapters::registerAdapters(opener->engine());
    return *opener;
}

[[noreturn]] inline void notInitialized(const char* repository)
{
    throw StateError(
        QLatin1String(repository) + QStringLiteral(" not initialized. Call initialize() first."));
}

// The time a plan is listed by: its schedule, or its creation for an unscheduled plan.
template<typename Plan> int64_t listingTime(const Plan& plan)
{
    return (plan.scheduledAt() ? *plan.scheduledAt() : plan.createdAt()).microsecondsSinceEpoch;
}

// The plans of the box whose `selector` equals `wanted`, taken in key order and then sorted by
// time, equal times keeping key order.
template<typename Plan, typename Selector>
std::vector<Plan> plansWhere(const box_store::Box& box, const QString& wanted, Selector selector)
{
    std::vector<Plan> plans;
    for (const box_store::BoxValue& value : box.values()) {
        const Plan* plan = value.objectAs<Plan>();
        if (plan && selector(*plan) == wanted)
            plans.push_back(*plan);
    }
    std::stable_sort(plans.begin(), plans.end(),
        [](const Plan& a, const Plan& b) { return listingTime(a) < listingTime(b); });
    return plans;
}

// One entry per id in list order; a later plan with an id already seen replaces the earlier one
// in its place.
template<typename Plan> std::vector<box_store::Box::Entry> entriesById(std::vector<Plan> plans)
{
    OrderedMap<QString, Plan> byId;
    for (Plan& plan : plans) {
        const QString id = plan.id(); // the plan is moved from below
        byId.set(id, std::move(plan));
    }
    std::vector<box_store::Box::Entry> entries;
    entries.reserve(byId.size());
    for (const auto& [id, plan] : byId)
        entries.emplace_back(box_store::BoxKey(id), box_store::BoxValue::object(plan));
    return entries;
}

} // namespace velmora::plan_cache
