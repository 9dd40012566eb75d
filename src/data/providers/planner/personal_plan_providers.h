#pragma once

#include "core/state/provider.h"

#include <memory>

namespace velmora {

class PersonalPlanService;
class RemotePersonalPlanRepository;

// Kept for the container's life; a new key manager gives a new service.
extern const state::Provider<std::shared_ptr<PersonalPlanService>> personalPlanServiceProvider;
// Kept for the container's life, over the current backend client and request executor.
extern const state::Provider<std::shared_ptr<RemotePersonalPlanRepository>>
    remotePersonalPlanRepositoryProvider;

} // namespace velmora
