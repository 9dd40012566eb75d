#include "data/providers/gamification/gamification_providers.h"

#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/network_providers.h"
#include "data/repositories/gamification/gamification_repository.h"
#include "data/repositories/gamification/leaderboard_repository.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/gamification/player_profile_service.h"

#include "domain/services/gamification/achievement_service.h"

#include "core/state/ref.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::Provider<std::shared_ptr<PlayerProfileService>> playerProfileServiceProvider {
    Lifetime::autoDispose,
    [](Ref& ref) { return std::make_shared<PlayerProfileService>(ref.watch(boxOpenerProvider)); }
};

const state::Provider<std::shared_ptr<GamificationRepository>> gamificationRepositoryProvider {
    Lifetime::autoDispose,
    [](Ref& ref) {
        SupabaseClientService* service = ref.watch(supabaseServiceProvider);
        return std::make_shared<GamificationRepository>(
            RemoteBackend::of(*service), ref.watch(requestExecutorProvider));
    }
};

const state::Provider<std::shared_ptr<LeaderboardRepository>> leaderboardRepositoryProvider {
    Lifetime::autoDispose,
    [](Ref& ref) {
        SupabaseClientService* service = ref.watch(supabaseServiceProvider);
        return std::make_shared<LeaderboardRepository>(
            RemoteBackend::of(*service), ref.watch(requestExecutorProvider));
    }
};

const state::Provider<std::shared_ptr<gamification::AchievementService>>
    achievementServiceProvider { Lifetime::autoDispose, [](Ref& ref) {
                                    return std::make_shared<gamification::AchievementService>(
                                        ref.watch(gamificationRepositoryProvider));
                                } };

const state::Provider<std::shared_ptr<gamification::GamificationOrchestrator>>
    gamificationOrchestratorProvider { Lifetime::autoDispose,
        [](Ref& ref) {
            return std::make_shared<gamification::GamificationOrchestrator>(
                ref.watch(gamificationRepositoryProvider), ref.watch(achievementServiceProvider),
                ref.watch(playerProfileServiceProvider));
        } };

} // namespace velmora
