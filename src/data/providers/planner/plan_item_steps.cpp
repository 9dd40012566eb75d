/*
 * Converts between a team plan item and the step that the shared views edit, and offers a team
 * play's presets to those views.
 */
#include "data/providers/planner/plan_item_steps.h"

namespace velmora {

PlanStep TrainingPlanItemStep::step(const TrainingPlanItem& item)
{
    PlanStep step;
    step.notes = item.notes();
    step.difficulty = item.difficulty();
    step.minutes = item.estimatedMinutes();
    step.presetId = item.presetId();
    return step;
}

TrainingPlanItem TrainingPlanItemStep::withStep(const TrainingPlanItem& item, const PlanStep& step)
{
    // A step without a preset passes an explicit `clear()`, so that taking the preset off in the
    // editor also takes it off the item.
    return item.copyWith({ .notes = step.notes,
        .difficulty = step.difficulty,
        .estimatedMinutes = step.minutes,
        .presetId = step.presetId ? CopyArg<QString>(*step.presetId) : CopyArg<QString>::clear() });
}

PlanStepViews teamStepViews(const TeamStrategyBrief& brief)
{
    return { .presets = brief.presets, .ready = brief.name.has_value() };
}

} // namespace velmora
