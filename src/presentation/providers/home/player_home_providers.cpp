#include "presentation/providers/home/player_home_providers.h"

#include "data/providers/home/home_clock.h"
#include "data/providers/home/player_home_markers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/training_plans_provider.h"
#include "presentation/providers/team/exercises/exercise_seed_providers.h"
#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include "core/state/ref.h"

namespace velmora {

const state::Provider<PlayerSetupProgress> playerSetupProgressProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> PlayerSetupProgress {
        const auto markers = ref.watch(playerHomeMarkersManagerProvider);
        const TutorialProgress progress = ref.watch(tutorialProgressProvider);
        const auto plays = ref.watch(strategiesMetadataCacheProvider);
        if (!markers.value() || !plays.value())
            return {};
        // The team's shared plays count once the team is known; until then only the library's.
        int64_t teamPlays = 0;
        const auto team = ref.watch(currentTeamProvider);
        if (team.value() && team.value()->has_value()) {
            const auto shared = ref.watch(teamStrategiesProvider);
            if (shared.value())
                teamPlays = countTeamPlays(*shared.value());
        }
        return setupProgressOf(markers.value()->tutorialsSkipped, progress.completed,
            progress.total, *plays.value(), teamPlays);
    }
};

namespace {

// The team's lead plan with its standing and, once studied, the questions due, and the count
// of the team's plays and of those new since the player last looked; none without a team or a
// plan to lead with. Loading while any of these loads.
struct LeadPlanFocus {
    bool loading = false;
    std::optional<TrainingPlan> plan;
    std::optional<StudyStanding> standing;
    std::optional<ExercisesDue> due;
    int64_t newTeamPlays = 0;
    int64_t teamPlays = 0;
};

LeadPlanFocus leadPlanFocus(
    state::Ref& ref, bool hasTeam, const std::optional<DateTime>& teamContentSeenAt)
{
    LeadPlanFocus out;
    if (!hasTeam)
        return out;
    const auto plans = ref.watch(trainingPlansProvider);
    const auto teamPlays = ref.watch(teamStrategiesProvider);
    // Plans or plays that never had a value, loading or failed, leave the focus waiting.
    if (!plans.value() || !teamPlays.value()) {
        out.loading = true;
        return out;
    }
    out.newTeamPlays = countNewTeamPlays(*teamPlays.value(), teamContentSeenAt);
    out.teamPlays = countTeamPlays(*teamPlays.value());
    const DateTime now = ref.watch(homeFixedNowProvider).value_or(DateTime::now());
    out.plan = pickLeadPlan(*plans.value(), now);
    if (!out.plan)
        return out;
    const auto standing = ref.watch(planStudyStandingProvider(out.plan->id()));
    if (standing.isLoading() && !standing.hasValue()) {
        out.loading = true;
        return out;
    }
    // A plan whose plays cannot be read leads as one not studied yet.
    out.standing = standing.value();
    if (!out.standing || out.standing->stage != StudyStage::finished)
        return out;
    const auto due = ref.watch(exercisesDueProvider(out.plan->id()));
    if (!due.value()) {
        out.loading = true;
        return out;
    }
    out.due = ExercisesDue { due.value()->count, due.value()->dueBy };
    return out;
}

} // namespace

const state::Provider<PlayerHomeFocus> playerHomeFocusProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> PlayerHomeFocus {
        const auto plays = ref.watch(strategiesMetadataCacheProvider);
        const auto markers = ref.watch(playerHomeMarkersManagerProvider);
        const auto team = ref.watch(currentTeamProvider);
        if (!plays.value() || !markers.value() || !team.value())
            return player::FocusLoading {};
        const LeadPlanFocus lead
            = leadPlanFocus(ref, team.value()->has_value(), markers.value()->teamContentSeenAt);
        if (lead.loading)
            return player::FocusLoading {};
        const PlayerSetupProgress setup = ref.watch(playerSetupProgressProvider);
        const TutorialProgress progress = ref.watch(tutorialProgressProvider);
        return resolvePlayerHomeFocus(progress.completed, markers.value()->lastOpenedStrategyId,
            lead.plan, lead.standing, lead.newTeamPlays, progress.suggestionId, setup,
            *plays.value(), lead.teamPlays, progress.total, lead.due);
    } };

} // namespace velmora
