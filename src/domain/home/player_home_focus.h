#pragma once

#include "data/models/strategy_metadata.h"
#include "data/models/team/plan_study_models.h"
#include "data/models/team/team_strategy_models.h"
#include "data/models/training_plan_models.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace velmora {

// The exercises of a plan still to answer, and by when.
struct ExercisesDue {
    int64_t count = 0;
    std::optional<DateTime> dueBy {};
    friend bool operator==(const ExercisesDue&, const ExercisesDue&) = default;
};

// The player's two setup steps.
struct PlayerSetupProgress {
    bool learned = false;
    bool collected = false;
    friend bool operator==(const PlayerSetupProgress&, const PlayerSetupProgress&) = default;
    QString toString() const;
};

namespace player {

struct FocusLoading {
    friend bool operator==(const FocusLoading&, const FocusLoading&) = default;
};
// Plans compare by id.
struct FocusStudySession {
    TrainingPlan plan;
    std::optional<StudyStanding> standing {};
    friend bool operator==(const FocusStudySession& a, const FocusStudySession& b)
    {
        return a.plan.id() == b.plan.id() && a.standing == b.standing;
    }
};
struct FocusExercisesDue {
    TrainingPlan plan;
    int64_t count = 1;
    std::optional<DateTime> dueBy {};
    friend bool operator==(const FocusExercisesDue& a, const FocusExercisesDue& b)
    {
        return a.plan.id() == b.plan.id() && a.count == b.count && a.dueBy == b.dueBy;
    }
};
struct FocusNewTeamPlays {
    int64_t count = 1;
    friend bool operator==(const FocusNewTeamPlays&, const FocusNewTeamPlays&) = default;
};
// Plays compare by id.
struct FocusResumePlay {
    StrategyMetadata strategy;
    friend bool operator==(const FocusResumePlay& a, const FocusResumePlay& b)
    {
        return a.strategy.id() == b.strategy.id();
    }
};
struct FocusTeamPlaybook {
    int64_t count = 1;
    friend bool operator==(const FocusTeamPlaybook&, const FocusTeamPlaybook&) = default;
};
struct FocusLearn {
    QString tutorialId;
    int64_t completed = 0;
    int64_t total = 0;
    friend bool operator==(const FocusLearn&, const FocusLearn&) = default;
};
struct FocusCollect {
    friend bool operator==(const FocusCollect&, const FocusCollect&) = default;
};

} // namespace player

// What a player should do next.
using PlayerHomeFocus = std::variant<player::FocusLoading, player::FocusStudySession,
    player::FocusExercisesDue, player::FocusNewTeamPlays, player::FocusResumePlay,
    player::FocusTeamPlaybook, player::FocusLearn, player::FocusCollect>;

// Never FocusLoading.
PlayerHomeFocus resolvePlayerHomeFocus(int64_t completed,
    const std::optional<QString>& lastOpenedStrategyId, const std::optional<TrainingPlan>& leadPlan,
    const std::optional<StudyStanding>& standing, int64_t newTeamPlays,
    const std::optional<QString>& suggestionId, const PlayerSetupProgress& setup,
    const std::vector<StrategyMetadata>& plays, int64_t teamPlays, int64_t total,
    const std::optional<ExercisesDue>& leadPlanExercises = std::nullopt);

// The published plan coming next (started less than 6 hours ago counts), else the one published
// last; none without a published plan.
std::optional<TrainingPlan> pickLeadPlan(
    const std::vector<TrainingPlan>& plans, const DateTime& now);
int64_t countTeamPlays(const std::vector<TeamStrategy>& plays);
// The team plays changed after `seenAt`; none without a seen-at time.
int64_t countNewTeamPlays(
    const std::vector<TeamStrategy>& plays, const std::optional<DateTime>& seenAt);
// The play with `id` when listed, else the one changed last (the earlier of equals). `plays`
// must not be empty.
const StrategyMetadata& resumeCandidate(
    const std::vector<StrategyMetadata>& plays, const std::optional<QString>& id);
// At most 6 plays outside the trash, `leaveOut` left out, changed last first.
std::vector<StrategyMetadata> recentStrategies(
    const std::vector<StrategyMetadata>& plays, const std::optional<QString>& leaveOut);
// Learned: the lessons skipped or all done. Collected: a play of the library outside the trash,
// or a play the player's team shares (`teamPlays`, not archived): a member has the coach's plays.
PlayerSetupProgress setupProgressOf(bool tutorialsSkipped, int64_t completed, int64_t total,
    const std::vector<StrategyMetadata>& plays, int64_t teamPlays = 0);

} // namespace velmora
