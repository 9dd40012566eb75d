/*
 * Lays out a team plan as a row of pages for a player and finds where to resume. Building walks
 * the outline once, filling two lists that share the same step objects: the steps alone, and all
 * stops with section pages and the closing gate. Progress is passed in with each query and not
 * stored, so one route can serve changing progress.
 */
#include "domain/planning/study_route.h"

#include "data/models/team/plan_study_models.h"

namespace velmora {

bool StudyStep::doneIn(const PlanStudyProgress* progress) const
{
    if (!progress)
        return false;
    // The kind decides the cast, so a new kind of step needs its own branch here.
    if (kind() == Kind::play)
        return progress->completedStrategyIds().contains(
            static_cast<const PlayStop*>(this)->playKey());
    return progress->seenSteps().contains(static_cast<const FreeStepStop*>(this)->step().id());
}

QString PlayStop::playKey() const
{
    return m_item.uid().isEmpty() ? m_item.teamStrategyId() : m_item.uid();
}

const std::shared_ptr<const GateStop>& GateStop::instance()
{
    // Shared by all routes, so the gate never makes two routes unequal. The private constructor
    // rules out make_shared.
    static const std::shared_ptr<const GateStop> gate(new GateStop());
    return gate;
}

StudyRoute StudyRoute::of(
    const TrainingOutline& outline, const std::vector<TrainingPlanItem>& studyable)
{
    StudyRoute route;
    std::size_t cursor = 0;
    for (const auto& ob : outline.blocks) {
        const bool plain = ob.isPlain();
        const std::optional<PlanBlock> ref = plain ? std::nullopt : std::optional(ob.block);
        std::vector<std::shared_ptr<const StudyStep>> own;
        for (const auto& step : ob.steps) {
            const int64_t number = int64_t(route.m_steps.size()) + 1;
            std::shared_ptr<const StudyStep> made;
            if (const auto* item = step.item()) {
                // With A, B, C in the outline and A, C studyable, B is skipped while the cursor
                // waits at C; A and C become numbers 1 and 2. The studyable items must therefore
                // follow outline order.
                if (cursor >= studyable.size() || !(*item == studyable[cursor]))
                    continue;
                made = std::make_shared<PlayStop>(ref, number, *item, int64_t(cursor));
                ++cursor;
            } else {
                made = std::make_shared<FreeStepStop>(ref, number, *step.freeStep());
            }
            route.m_steps.push_back(made);
            own.push_back(std::move(made));
        }
        if (own.empty())
            continue;
        // The section page goes directly before its first step, which resumeStop relies on. It
        // takes a copy of the list, still needed below.
        if (!plain)
            route.m_stops.push_back(std::make_shared<SectionStop>(
                ob.block, own, ob.minutes(&TrainingItemFunctions::minutes)));
        route.m_stops.insert(route.m_stops.end(), own.begin(), own.end());
    }
    route.m_stops.push_back(GateStop::instance());
    return route;
}

int StudyRoute::stopOf(const StudyStop* stop) const
{
    for (std::size_t i = 0; i < m_stops.size(); ++i) {
        if (m_stops[i].get() == stop)
            return int(i);
    }
    return -1;
}

const PlayStop* StudyRoute::playOf(const QString& playKey) const
{
    for (const auto& step : m_steps) {
        if (step->kind() != StudyStop::Kind::play)
            continue;
        const auto* play = static_cast<const PlayStop*>(step.get());
        if (play->playKey() == playKey)
            return play;
    }
    return nullptr;
}

// Goes by route order: with only step 3 done, step 1 is returned.
const StudyStep* StudyRoute::firstUndone(const PlanStudyProgress* progress) const
{
    for (const auto& step : m_steps) {
        if (!step->doneIn(progress))
            return step.get();
    }
    return nullptr;
}

const StudyStep* StudyRoute::resumeAt(const PlanStudyProgress* progress) const
{
    for (const auto& step : m_steps) {
        if (step->doneIn(progress))
            return firstUndone(progress);
    }
    return nullptr;
}

int StudyRoute::resumeStop(const PlanStudyProgress* progress) const
{
    const StudyStep* at = resumeAt(progress);
    if (!at)
        return 0;
    const int i = stopOf(at);
    // Covers a stop not found as well as the first one, and keeps i - 1 from going below zero.
    if (i <= 0)
        return 0;
    return m_stops[std::size_t(i - 1)]->kind() == StudyStop::Kind::section ? i - 1 : i;
}

} // namespace velmora
