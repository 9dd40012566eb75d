#pragma once

#include "data/models/json_fwd.h"

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QString>

#include <memory>

namespace velmora {

class Strategy;
class TeamStrategy;
class TeamViewRecorder;

// What study and the quiz need of the team's backend and keys, behind one small interface so the
// sessions are exercised without a network. The default goes through the remote team repository
// for the rows and through the team's shared plays (`TeamStrategies`) for opening a play. UI
// thread.
class StudyBackend {
public:
    virtual ~StudyBackend() = default;
    // One row of "team_plan_progress" per plan and user.
    virtual Task<void> upsertPlanProgress(Json row) = 0;
    // The rows of "get_team_plan_progress" for the plan.
    virtual Task<Json> fetchTeamPlanProgress(QString planId) = 0;
    // The rows of "get_team_plan_readiness" (owner and coaches only).
    virtual Task<Json> fetchTeamPlanReadiness(QString planId) = 0;
    // One row of "team_exercise_results".
    virtual Task<void> insertExerciseResult(Json row) = 0;
    // The decrypted play of a shared record; fails when the team's key is not at hand.
    virtual Task<Strategy> obtainPlay(TeamStrategy record) = 0;
};

// Kept; rebuilt when the repositories it goes through are replaced.
extern const state::Provider<std::shared_ptr<StudyBackend>> studyBackendProvider;

// Where the study's view trackers record their views: the team's view service. Disposed when
// unwatched; a tracker keeps its own reference.
extern const state::Provider<std::shared_ptr<TeamViewRecorder>> studyViewRecorderProvider;

} // namespace velmora
