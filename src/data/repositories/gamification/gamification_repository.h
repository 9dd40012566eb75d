#pragma once

#include "domain/services/gamification/gamification_ports.h"

#include "data/models/gamification/gamification_models.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"

#include <QString>

#include <memory>

namespace velmora {

// The signed-in player's team counters (`get_player_gamification_stats`) and achievement unlocks
// (`team_player_achievements`). Every failure of the request executor or of reading passes to
// the caller unchanged. UI thread.
class GamificationRepository : public GamificationStatsRepository,
                               public AchievementUnlockRecorder {
public:
    GamificationRepository(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor);

    // Fails with a type error when the result is not an object.
    Task<GamificationStats> fetchStats(QString teamId) override;
    // One row per team, player and achievement: a second unlock updates the points. Signed out:
    // completes at once, nothing sent.
    Task<void> recordAchievementUnlock(
        QString achievementId, int64_t pointsAwarded, QString teamId) override;

private:
    RemoteBackend m_backend;
    RepositoryRunner m_runner;
};

} // namespace velmora
