#include "presentation/providers/home/player_home_providers.h"

#include "data/providers/home/player_home_markers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/team/current_team.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include "core/state/ref.h"

namespace velmora {

const state::Provider<PlayerSetupProgress> playerSetupProgressProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> PlayerSetupProgress {
        const auto markers = ref.watch(playerHomeMarkersManagerProvider);
        const TutorialProgress progress = ref.watch(tutorialProgressProvider);
        const auto plays = ref.watch(strategiesMetadataCacheProvider);
        if (!markers.value() || !plays.value())
            return {};
        return setupProgressOf(
            markers.value()->tutorialsSkipped, progress.completed, progress.total, *plays.value());
    }
};

const state::Provider<PlayerHomeFocus> playerHomeFocusProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> PlayerHomeFocus {
        const auto plays = ref.watch(strategiesMetadataCacheProvider);
        const auto markers = ref.watch(playerHomeMarkersManagerProvider);
        const auto team = ref.watch(currentTeamProvider);
        if (!plays.value() || !markers.value() || !team.value())
            return player::FocusLoading {};
        const PlayerSetupProgress setup = ref.watch(playerSetupProgressProvider);
        const TutorialProgress progress = ref.watch(tutorialProgressProvider);
        return resolvePlayerHomeFocus(progress.completed, markers.value()->lastOpenedStrategyId,
            std::nullopt, std::nullopt, 0, progress.suggestionId, setup, *plays.value(), 0,
            progress.total);
    } };

} // namespace velmora
