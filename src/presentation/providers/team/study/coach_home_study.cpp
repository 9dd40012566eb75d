#include "presentation/providers/team/study/coach_home_study.h"

#include "presentation/providers/team/study/plan_readiness_providers.h"
#include "presentation/providers/team/study/plan_study_providers.h"

#include "data/models/team/team_models.h"
#include "data/providers/home/coach_home_focus_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"

#include "core/state/ref.h"

#include <QSet>

namespace velmora {

namespace {

// The user ids of the team's active players, none while the team or its members are unknown.
std::optional<QSet<QString>> activePlayerIds(state::Ref& ref)
{
    const auto team = ref.watch(currentTeamProvider);
    if (!team.value() || !team.value()->has_value())
        return std::nullopt;
    const auto members = ref.watch(teamMembersProvider((*team.value())->id()));
    if (!members.value())
        return std::nullopt;
    QSet<QString> ids;
    for (const TeamMember& member : *members.value())
        if (member.role() == TeamRole::player && member.status() == TeamMemberStatus::active)
            ids.insert(member.userId());
    return ids;
}

} // namespace

const state::Provider<CoachHomeFocus> coachHomeStudyFocusProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> CoachHomeFocus {
        const CoachHomeFocus focus = ref.watch(coachHomeFocusProvider);
        const auto* soon = std::get_if<coach::FocusSessionSoon>(&focus);
        if (!soon || soon->session.source != PlanSource::team)
            return focus;
        const QString planId = soon->session.id;
        std::optional<int64_t> ready;
        const auto readiness = ref.watch(teamPlanReadinessProvider(planId));
        if (readiness.value() && readiness.value()->has_value())
            ready = readyCount(**readiness.value(), activePlayerIds(ref));
        std::optional<coach::StudyTally> tally;
        const auto counted = ref.watch(teamPlanTallyProvider(planId));
        if (counted.value() && counted.value()->has_value())
            tally = coach::StudyTally { (*counted.value())->studied, (*counted.value())->total };
        return withStudyTally(*soon, tally, ready);
    } };

void refreshStudyTally(state::ProviderContainer& container)
{
    if (!container.exists(coachHomeFocusProvider))
        return;
    const CoachHomeFocus focus = container.read(coachHomeFocusProvider);
    if (const auto* soon = std::get_if<coach::FocusSessionSoon>(&focus);
        soon && soon->session.source == PlanSource::team) {
        container.invalidate(teamPlanTallyProvider(soon->session.id));
        container.invalidate(teamPlanReadinessProvider(soon->session.id));
    }
}

} // namespace velmora
