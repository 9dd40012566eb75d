#include "data/providers/home/coach_home_focus_provider.h"

#include "data/providers/home/home_clock.h"
#include "data/providers/planner/merged_sessions_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_hub_summary.h"

#include "core/state/ref.h"

#include <algorithm>

namespace velmora {

PlannerWeek FocusedWeek::build()
{
    return PlannerWeek::containing(homeNow(ref()));
}

void FocusedWeek::reset()
{
    setState(PlannerWeek::containing(homeNow(ref())));
}

const state::NotifierProvider<FocusedWeek> focusedWeekProvider { state::Lifetime::autoDispose };

const state::Provider<CoachHomeFocus> coachHomeFocusProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> CoachHomeFocus {
        const auto sessions = ref.watch(mergedSessionsProvider);
        const auto plays = ref.watch(strategiesMetadataCacheProvider);
        const auto team = ref.watch(currentTeamProvider);
        if (!sessions.value() || !plays.value() || !team.value())
            return coach::FocusLoading {};
        const std::optional<Team>& current = *team.value();
        const bool hasTeam = current.has_value();
        std::optional<int64_t> memberCount;
        std::optional<int64_t> playerCount;
        if (hasTeam) {
            // A summary still loading only leaves the squad size out.
            if (const std::optional<TeamHubSummary>& summary = ref.watch(teamHubSummaryProvider)) {
                memberCount = summary->memberCount;
                playerCount = summary->playerCount;
            }
        }
        const int64_t active = std::count_if(plays.value()->begin(), plays.value()->end(),
            [](const StrategyMetadata& play) { return !play.deletedAt(); });
        return resolveCoachHomeFocus(
            hasTeam, homeNow(ref), *sessions.value(), active, memberCount, playerCount);
    } };

const state::Provider<std::vector<ScheduledSession>> focusedWeekSessionsProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::vector<ScheduledSession> {
        const auto sessions = ref.watch(mergedSessionsProvider);
        if (!sessions.value())
            return {};
        const PlannerWeek week = ref.watch(focusedWeekProvider);
        return sessionsInWeek(*sessions.value(), week.start, week.end);
    }
};

} // namespace velmora
