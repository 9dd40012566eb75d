#pragma once

#include "data/models/training_plan_models.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "domain/planning/plan_step.h"

namespace velmora {

// A team plan item as the shared step views edit it, and back.
struct TrainingPlanItemStep {
    // No title; the item's notes, difficulty, minutes and view preset.
    static PlanStep step(const TrainingPlanItem& item);
    // The item's play, order and uid with the step's notes, difficulty, minutes and preset; the
    // step's title is not kept.
    static TrainingPlanItem withStep(const TrainingPlanItem& item, const PlanStep& step);
};

// The step views of a team play: the brief's presets, ready once the brief has a name.
PlanStepViews teamStepViews(const TeamStrategyBrief& brief);

} // namespace velmora
