#pragma once

#include "data/models/personal_plan_models.h"
#include "data/models/training_plan_models.h"
#include "domain/planning/plan_outline.h"

#include <cstdint>

namespace velmora {

using TrainingOutline = PlanOutline<TrainingPlanItem>;
using PersonalOutline = PlanOutline<PersonalPlanItem>;

// The item functions of each plan kind: key = uid, minutes = estimated minutes, renumber = a
// copy with the new order.
struct TrainingItemFunctions {
    static QString key(const TrainingPlanItem& item) { return item.uid(); }
    static int64_t order(const TrainingPlanItem& item) { return item.order(); }
    static int64_t minutes(const TrainingPlanItem& item) { return item.estimatedMinutes(); }
    static TrainingPlanItem renumber(const TrainingPlanItem& item, int64_t order)
    {
        return item.copyWith({ .order = order });
    }
};
struct PersonalItemFunctions {
    static QString key(const PersonalPlanItem& item) { return item.uid(); }
    static int64_t order(const PersonalPlanItem& item) { return item.order(); }
    static int64_t minutes(const PersonalPlanItem& item) { return item.estimatedMinutes(); }
    static PersonalPlanItem renumber(const PersonalPlanItem& item, int64_t order)
    {
        return item.copyWith({ .order = order });
    }
};

struct TrainingPlanOutline {
    static TrainingOutline outline(const TrainingPlan& plan);
    // Items and layout taken from the outline (a flat outline removes the layout); all else kept.
    static TrainingPlan withOutline(const TrainingPlan& plan, const TrainingOutline& outline);
    static int64_t totalMinutes(const TrainingPlan& plan);
};

struct PersonalPlanOutline {
    static PersonalOutline outline(const PersonalPlan& plan);
    static PersonalPlan withOutline(const PersonalPlan& plan, const PersonalOutline& outline);
    static int64_t totalMinutes(const PersonalPlan& plan);
};

} // namespace velmora
