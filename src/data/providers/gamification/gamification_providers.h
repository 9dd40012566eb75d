#pragma once

#include "core/state/provider.h"

#include <memory>

namespace velmora {

namespace gamification {
class AchievementService;
class GamificationOrchestrator;
} // namespace gamification

class GamificationRepository;
class LeaderboardRepository;
class PlayerProfileService;

// Rebuilt whenever what they watch changes, disposed when nothing watches them.
extern const state::Provider<std::shared_ptr<PlayerProfileService>> playerProfileServiceProvider;
extern const state::Provider<std::shared_ptr<GamificationRepository>>
    gamificationRepositoryProvider;
extern const state::Provider<std::shared_ptr<LeaderboardRepository>> leaderboardRepositoryProvider;
extern const state::Provider<std::shared_ptr<gamification::AchievementService>>
    achievementServiceProvider;
extern const state::Provider<std::shared_ptr<gamification::GamificationOrchestrator>>
    gamificationOrchestratorProvider;

} // namespace velmora
