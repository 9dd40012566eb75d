#pragma once

#include "core/state/provider.h"

#include <memory>

namespace velmora {

class LocalMemberPositionRepository;
class MemberPositionService;

// Over the crypto service, which it watches. Kept.
extern const state::Provider<std::shared_ptr<MemberPositionService>> memberPositionServiceProvider;
// One uninitialised cache over the current box opener. Kept.
extern const state::Provider<std::shared_ptr<LocalMemberPositionRepository>>
    localMemberPositionRepositoryProvider;

} // namespace velmora
