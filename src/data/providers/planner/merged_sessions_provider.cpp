/*
 * Merges the personal plans and the team's training plans into one list of dated sessions, ordered
 * by start. Both lists are awaited through `watchFuture`, so a change in either builds the merge
 * again and a failure of either fails it. `sessionOf` takes the outline type as a template
 * argument, which lets one body serve both plan models.
 */
#include "data/providers/planner/merged_sessions_provider.h"

#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/training_plans_provider.h"
#include "domain/planning/plan_outlines.h"

#include "core/state/ref.h"

#include <algorithm>

namespace velmora {

namespace {

// None for an outline without a single step, so "no steps" and "0 minutes" stay apart.
template<typename Outline, typename Plan> std::optional<int64_t> minutesOf(const Plan& plan)
{
    const auto outline = Outline::outline(plan);
    // `all_of` also holds for an outline without blocks, so that gives none as well. A single step
    // in any block is enough to report the total.
    const bool empty = std::all_of(outline.blocks.begin(), outline.blocks.end(),
        [](const auto& block) { return block.steps.empty(); });
    if (empty)
        return std::nullopt;
    return Outline::totalMinutes(plan);
}

// The plan must have a date: `scheduledAt()` is dereferenced unchecked, so callers filter undated
// plans out first.
template<typename Outline, typename Plan>
ScheduledSession sessionOf(const Plan& plan, PlanSource source, bool draft)
{
    ScheduledSession session;
    session.id = plan.id();
    session.name = plan.name();
    session.start = *plan.scheduledAt();
    session.source = source;
    session.type = plan.type();
    session.itemCount = int64_t(plan.items().size());
    session.minutes = minutesOf<Outline>(plan);
    session.isDraft = draft;
    return session;
}

} // namespace

const state::FutureProvider<std::vector<ScheduledSession>> mergedSessionsProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> Task<std::vector<ScheduledSession>> {
        Task<std::vector<PersonalPlan>> personal = ref.watchFuture(personalPlansProvider);
        const std::vector<PersonalPlan> plans = co_await personal;
        Task<std::vector<TrainingPlan>> team = ref.watchFuture(trainingPlansProvider);
        const std::vector<TrainingPlan> teamPlans = co_await team;
        const bool coach = ref.watch(isTeamCoachProvider);
        std::vector<ScheduledSession> sessions;
        for (const PersonalPlan& plan : plans) {
            if (plan.scheduledAt())
                sessions.push_back(
                    sessionOf<PersonalPlanOutline>(plan, PlanSource::personal, false));
        }
        for (const TrainingPlan& plan : TrainingPlanFilters::visibleTo(teamPlans, coach)) {
            // The draft flag needs both the coach role and the draft status, so a member's session
            // is never flagged.
            if (plan.scheduledAt())
                sessions.push_back(sessionOf<TrainingPlanOutline>(
                    plan, PlanSource::team, coach && plan.status() == TrainingPlanStatus::draft));
        }
        // Stable, so sessions with the same start keep the order they were added in. Personal
        // 18:00, team 17:00 and team 18:00 come out as team 17:00, personal 18:00, team 18:00.
        std::stable_sort(sessions.begin(), sessions.end(),
            [](const ScheduledSession& a, const ScheduledSession& b) {
                return a.start.isBefore(b.start);
            });
        co_return sessions;
    }
};

} // namespace velmora
