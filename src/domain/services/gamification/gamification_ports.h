#pragma once

#include "data/models/gamification/gamification_models.h"

#include "core/async/task.h"

#include <QString>

#include <cstdint>

// What the unlock rule and its orchestration need of the backend and the local store; the data
// module implements them.
namespace velmora {

// The signed-in player's team counters.
class GamificationStatsRepository {
public:
    virtual ~GamificationStatsRepository() = default;
    virtual Task<GamificationStats> fetchStats(QString teamId) = 0;
};

// Records one unlock of the signed-in player; a repeated record changes nothing.
class AchievementUnlockRecorder {
public:
    virtual ~AchievementUnlockRecorder() = default;
    virtual Task<void> recordAchievementUnlock(
        QString achievementId, int64_t pointsAwarded, QString teamId)
        = 0;
};

// Replaces a user's stored profile whole.
class PlayerProfileRepository {
public:
    virtual ~PlayerProfileRepository() = default;
    virtual Task<void> saveProfile(PlayerProfile profile) = 0;
};

} // namespace velmora
