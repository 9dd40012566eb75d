/*
 * Builds two independent objects for member positions: a service over the crypto service, and a
 * local cache over the box opener. A change of one dependency leaves the other object alone.
 */
#include "data/providers/team/member_position_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/team/local_member_position_repository.h"
#include "data/services/team/member_position_service.h"

#include "core/state/ref.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::Provider<std::shared_ptr<MemberPositionService>> memberPositionServiceProvider {
    Lifetime::kept,
    [](Ref& ref) {
        return std::make_shared<MemberPositionService>(ref.watch(cryptoServiceProvider));
    }
};

// A new box opener leads to a new cache object; code that kept the earlier pointer still has the
// earlier cache.
const state::Provider<std::shared_ptr<LocalMemberPositionRepository>>
    localMemberPositionRepositoryProvider { Lifetime::kept,
        [](Ref& ref) {
            return std::make_shared<LocalMemberPositionRepository>(ref.watch(boxOpenerProvider));
        } };

} // namespace velmora
