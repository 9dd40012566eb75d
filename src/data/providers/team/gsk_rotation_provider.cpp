/*
 * Assembles the key rotation service from six parts, each taken from its own provider. Watching
 * them ties the service to the current parts.
 */
#include "data/providers/team/gsk_rotation_provider.h"

#include "data/providers/team/member_position_provider.h"
#include "data/providers/team/team_data_providers.h"
#include "data/services/team/gsk_rotation_service.h"

#include "core/state/ref.h"

namespace velmora {

const state::Provider<std::shared_ptr<GskRotationService>> gskRotationServiceProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) {
        // Designated initialisers must keep the order in which Parts declares its members, so a
        // new part has to be inserted here at the matching place.
        return std::make_shared<GskRotationService>(
            GskRotationService::Parts { .remote = ref.watch(remoteTeamRepositoryProvider),
                .teamCrypto = ref.watch(teamCryptoServiceProvider),
                .sharing = ref.watch(teamSharingServiceProvider),
                .plans = ref.watch(trainingPlanServiceProvider),
                .positions = ref.watch(memberPositionServiceProvider),
                .comments = ref.watch(teamCommentServiceProvider) });
    }
};

} // namespace velmora
