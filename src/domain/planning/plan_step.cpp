#include "domain/planning/plan_step.h"

#include "domain/planning/plan_labels.h"

#include "core/text.h"

namespace velmora {

QString PlanFreeStepX::label(const PlanFreeStep& step)
{
    return trimText(step.title()).isEmpty() ? planText(u"training.outline.freeStep") : step.title();
}

PlanStep PlanFreeStepX::step(const PlanFreeStep& step)
{
    return PlanStep { .title = step.title(),
        .notes = step.notes(),
        .difficulty = 3,
        .minutes = step.minutes(),
        .presetId = std::nullopt };
}

PlanFreeStep PlanFreeStepX::withStep(const PlanFreeStep& step, const PlanStep& edited)
{
    return step.copyWith(
        { .title = edited.title, .minutes = edited.minutes, .notes = edited.notes });
}

} // namespace velmora
