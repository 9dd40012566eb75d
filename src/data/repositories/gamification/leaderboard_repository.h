#pragma once

#include "data/models/gamification/gamification_models.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// The current week's leaderboard of a team (`get_team_leaderboard`). The last board read is
// remembered: used without asking the backend for 300 s after its fetch, and as its team's
// fallback while the repository lives. UI thread.
class LeaderboardRepository {
public:
    using Clock = std::function<DateTime()>;

    // `clock` gives the time now (the local wall clock when none).
    LeaderboardRepository(
        RemoteBackend backend, std::shared_ptr<RequestExecutor> executor, Clock clock = {});

    // Fails only with LeaderboardDisabledException (the team's leaderboard is switched off);
    // any other failure gives the team's remembered board, or an empty board for the week from
    // now.
    Task<LeaderboardData> getLeaderboard(QString teamId);

private:
    RemoteBackend m_backend;
    RepositoryRunner m_runner;
    Clock m_clock;
    std::optional<LeaderboardData> m_remembered;
};

} // namespace velmora
