#pragma once

#include "core/state/provider.h"

#include <memory>

namespace velmora {

class GskRotationService;

// Over the remote team repository and the team crypto, sharing, plan, position and comment
// services; rebuilt when one of them is replaced. Kept.
extern const state::Provider<std::shared_ptr<GskRotationService>> gskRotationServiceProvider;

} // namespace velmora
