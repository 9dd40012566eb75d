/*
 * Works out what the step editor shows: the duration slider's range for a number of minutes, and
 * how a step's chosen view reads. Free steps are turned into the shared editable form and back, so
 * one editor can serve them too.
 */
#include "domain/planning/plan_step.h"

#include "domain/planning/plan_labels.h"

#include "core/text.h"

#include <algorithm>

namespace velmora {

PlanDurationRange PlanDurationRange::of(int64_t minutes)
{
    // 32 minutes give (32 + 4) / 5 * 5 = 35, hence 6 divisions and the thumb at 32.
    const int64_t ceiling = minutes <= 30 ? 30 : (minutes + 4) / 5 * 5;
    return { .ceiling = ceiling,
        .divisions = (ceiling - 5) / 5,
        .thumb = std::clamp<int64_t>(minutes, 5, ceiling) };
}

PlanStepView PlanStepView::of(const PlanStep& step, const std::optional<PlanStepViews>& views)
{
    if (!views)
        return {};
    if (step.presetId) {
        for (const VisibilityPreset& preset : views->presets) {
            if (preset.id() == *step.presetId)
                return { .kind = Kind::preset, .presetName = preset.name() };
        }
        // Until the presets are ready, an unmatched id ends up hidden, not missing.
        if (views->ready)
            return { .kind = Kind::missing };
    }
    if (views->ready && !views->presets.empty())
        return { .kind = Kind::defaultView };
    return {};
}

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
