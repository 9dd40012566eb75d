/*
 * Combines the current team, its members, plans, plays and unread threads into the counts of the
 * team hub. Each source is watched, so a change in one of them computes the summary again.
 */
#include "data/providers/team/team_hub_summary.h"

#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_threads.h"
#include "data/providers/team/training_plans_provider.h"

#include "core/state/ref.h"

#include <algorithm>

namespace velmora {

const state::Provider<std::optional<TeamHubSummary>> teamHubSummaryProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::optional<TeamHubSummary> {
        const state::AsyncValue<std::optional<Team>> current = ref.watch(currentTeamProvider);
        if (!current.value() || !*current.value())
            return std::nullopt;
        const QString teamId = (*current.value())->id();
        // Also false while the user's role is still unknown, so the plan count may change once the
        // role arrives.
        const bool coach = ref.watch(isTeamCoachProvider);
        const auto plans = ref.watch(trainingPlansProvider);
        const auto plays = ref.watch(teamStrategiesProvider);
        const auto members = ref.watch(teamMembersProvider(teamId));
        // Tested only after all three are watched, so that their loads start together and not one
        // after another.
        if (!plans.value() || !plays.value() || !members.value())
            return std::nullopt;
        TeamHubSummary summary;
        summary.memberCount = static_cast<int64_t>(members.value()->size());
        summary.playerCount = std::count_if(members.value()->begin(), members.value()->end(),
            [](const TeamMember& member) { return member.role() == TeamRole::player; });
        summary.planCount
            = static_cast<int64_t>(TrainingPlanFilters::visibleTo(*plans.value(), coach).size());
        // Five plays with two archived add 1 three times and 0 twice, giving 3.
        for (const TeamStrategy& play : *plays.value())
            summary.strategyCount += play.status() == TeamStrategyStatus::archived ? 0 : 1;
        summary.unreadQuestions = ref.watch(unreadThreadCountProvider);
        return summary;
    }
};

} // namespace velmora
