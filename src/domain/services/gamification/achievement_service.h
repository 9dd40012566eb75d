#pragma once

#include "domain/services/gamification/achievement_definitions.h"
#include "domain/services/gamification/gamification_ports.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmora::gamification {

// The counter of a catalogue key, from the backend's stats or the local profile; the keys of
// the inactive rows (and any other) read 0.
int64_t counterFromStats(const GamificationStats& stats, const QString& key);
int64_t counterFromProfile(const PlayerProfile& profile, const QString& key);

// The unlock rule: which active achievements a player has newly earned, and their recording.
class AchievementService {
public:
    explicit AchievementService(std::shared_ptr<AchievementUnlockRecorder> recorder);

    // In catalogue order: the active rows not yet unlocked whose counter reached the target.
    std::vector<AchievementDefinition> checkNewUnlocks(const GamificationStats& stats) const;
    // One after another, in the given order, at their catalogue points; the first failure stops
    // the loop and passes on (the records before it stay).
    Task<void> persistUnlocks(std::vector<AchievementDefinition> unlocks, QString teamId);
    // (progress, target) of one achievement from the local profile.
    std::pair<int64_t, int64_t> getProgress(
        const PlayerProfile& profile, const AchievementDefinition& definition) const;

private:
    std::shared_ptr<AchievementUnlockRecorder> m_recorder;
};

// One refresh: the player's team stats, the new unlocks recorded, the stats again when any were,
// and the local profile rebuilt from them and saved. The profile is a cache of the backend:
// nothing accumulates locally.
class GamificationOrchestrator {
public:
    using Clock = std::function<DateTime()>;

    // `clock` gives the local time now (the wall clock when none).
    GamificationOrchestrator(std::shared_ptr<GamificationStatsRepository> stats,
        std::shared_ptr<AchievementService> achievements,
        std::shared_ptr<PlayerProfileRepository> profiles, Clock clock = {});

    // The achievements this run newly unlocked; fails when the backend or the store fails.
    Task<std::vector<AchievementDefinition>> refreshAndCheck(QString teamId, QString userId);

private:
    std::shared_ptr<GamificationStatsRepository> m_stats;
    std::shared_ptr<AchievementService> m_achievements;
    std::shared_ptr<PlayerProfileRepository> m_profiles;
    Clock m_clock;
};

} // namespace velmora::gamification
