/*
 * Picks one next step for a player and works out the counts and progress behind it. pickLeadPlan,
 * countNewTeamPlays, countTeamPlays and setupProgressOf turn raw lists into values of the kind
 * resolvePlayerHomeFocus takes, which then walks a fixed ladder and returns at the first rung that
 * applies. The functions share no state, and the current time comes in as an argument.
 */
#include "domain/home/player_home_focus.h"

#include "domain/home/coach_home_focus.h"
#include "domain/home/home_rules.h"

#include <algorithm>

namespace velmora {

namespace {

// A play without a modification time counts from its creation, so a new play can outrank an old
// one edited earlier.
int64_t changedAt(const StrategyMetadata& play)
{
    return play.modifiedAt().value_or(play.createdAt()).microsecondsSinceEpoch;
}

std::vector<StrategyMetadata> active(const std::vector<StrategyMetadata>& plays)
{
    std::vector<StrategyMetadata> kept;
    for (const StrategyMetadata& play : plays) {
        if (!play.deletedAt())
            kept.push_back(play);
    }
    return kept;
}

} // namespace

QString PlayerSetupProgress::toString() const
{
    const auto flag
        = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("PlayerSetupProgress(learned: ") + flag(learned)
        + QStringLiteral(", collected: ") + flag(collected) + u')';
}

PlayerHomeFocus resolvePlayerHomeFocus(int64_t completed,
    const std::optional<QString>& lastOpenedStrategyId, const std::optional<TrainingPlan>& leadPlan,
    const std::optional<StudyStanding>& standing, int64_t newTeamPlays,
    const std::optional<QString>& suggestionId, const PlayerSetupProgress& setup,
    const std::vector<StrategyMetadata>& plays, int64_t teamPlays, int64_t total,
    const std::optional<ExercisesDue>& leadPlanExercises)
{
    if (leadPlan) {
        // The standing's total wins over the plan's own item count. With no standing, a plan of 5
        // items leads to a study session; an empty or finished plan falls through to its
        // exercises, and past those to the rungs below.
        const int64_t size = standing ? standing->total : int64_t(leadPlan->items().size());
        const bool finished = standing && standing->stage == StudyStage::finished;
        if (size > 0 && !finished)
            return player::FocusStudySession { *leadPlan, standing };
        if (leadPlanExercises && leadPlanExercises->count > 0)
            return player::FocusExercisesDue { *leadPlan, leadPlanExercises->count,
                leadPlanExercises->dueBy };
    }
    if (newTeamPlays > 0)
        return player::FocusNewTeamPlays { newTeamPlays };
    const std::vector<StrategyMetadata> kept = active(plays);
    // The candidate is a reference into `kept` and is copied into the focus before `kept` goes
    // away. Passing `kept` rather than `plays` also stops a last opened play in the trash from
    // being resumed.
    if (!kept.empty())
        return player::FocusResumePlay { resumeCandidate(kept, lastOpenedStrategyId) };
    if (teamPlays > 0)
        return player::FocusTeamPlaybook { teamPlays };
    // Reached with no play in the library and none from the team, so a player who has learned is
    // sent to collect some.
    if (setup.learned)
        return player::FocusCollect {};
    return player::FocusLearn { suggestionId.value_or(QStringLiteral("explore_strategy")),
        completed, total };
}

std::optional<TrainingPlan> pickLeadPlan(
    const std::vector<TrainingPlan>& plans, const DateTime& now)
{
    // Even one hour is 3,600,000,000 microseconds, more than a 32-bit int holds, hence the int64_t
    // factor.
    const DateTime windowStart
        = now.addMicroseconds(-kSessionGraceHours * int64_t(3600) * 1000 * 1000);
    const TrainingPlan* upcoming = nullptr;
    const TrainingPlan* latest = nullptr;
    for (const TrainingPlan& plan : plans) {
        if (plan.status() != TrainingPlanStatus::published)
            continue;
        // Both comparisons are strict: of two plans at the same time the first listed stays.
        if (plan.scheduledAt() && plan.scheduledAt()->isAfter(windowStart)
            && (!upcoming || plan.scheduledAt()->isBefore(*upcoming->scheduledAt())))
            upcoming = &plan;
        const DateTime published = plan.publishedAt().value_or(plan.createdAt());
        if (!latest || published.isAfter(latest->publishedAt().value_or(latest->createdAt())))
            latest = &plan;
    }
    if (upcoming)
        return *upcoming;
    if (latest)
        return *latest;
    return std::nullopt;
}

int64_t countTeamPlays(const std::vector<TeamStrategy>& plays)
{
    return std::count_if(plays.begin(), plays.end(),
        [](const TeamStrategy& play) { return play.status() != TeamStrategyStatus::archived; });
}

int64_t countNewTeamPlays(
    const std::vector<TeamStrategy>& plays, const std::optional<DateTime>& seenAt)
{
    if (!seenAt)
        return 0;
    return std::count_if(plays.begin(), plays.end(), [&seenAt](const TeamStrategy& play) {
        if (play.status() == TeamStrategyStatus::archived)
            return false;
        // The later of sharing and update counts: shared on day 3, updated on day 5 and seen on
        // day 4 is new. A change exactly at `seenAt` is not.
        DateTime changed = play.sharedAt();
        if (play.updatedAt() && play.updatedAt()->isAfter(changed))
            changed = *play.updatedAt();
        return changed.isAfter(*seenAt);
    });
}

const StrategyMetadata& resumeCandidate(
    const std::vector<StrategyMetadata>& plays, const std::optional<QString>& id)
{
    if (id) {
        for (const StrategyMetadata& play : plays) {
            if (play.id() == *id)
                return play;
        }
    }
    const StrategyMetadata* best = &plays.front();
    for (const StrategyMetadata& play : plays) {
        if (changedAt(play) > changedAt(*best))
            best = &play;
    }
    return *best;
}

std::vector<StrategyMetadata> recentStrategies(
    const std::vector<StrategyMetadata>& plays, const std::optional<QString>& leaveOut)
{
    return recentActivePlays(plays, 6, leaveOut);
}

PlayerSetupProgress setupProgressOf(bool tutorialsSkipped, int64_t completed, int64_t total,
    const std::vector<StrategyMetadata>& plays, int64_t teamPlays)
{
    PlayerSetupProgress progress;
    // Without total >= 1 an empty lesson list, 0 of 0, would pass as learned.
    progress.learned = tutorialsSkipped || (total >= 1 && completed >= total);
    progress.collected = teamPlays > 0
        || std::any_of(plays.begin(), plays.end(),
            [](const StrategyMetadata& play) { return !play.deletedAt(); });
    return progress;
}

} // namespace velmora
