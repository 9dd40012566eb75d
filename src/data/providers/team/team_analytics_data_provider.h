#pragma once

#include "core/state/provider.h"

#include <memory>

namespace velmora {

class TeamAnalyticsRepository;

// Over the backend client service and the request executor; a replaced input or an
// invalidation gives a new repository with empty caches. Disposed when nothing listens.
extern const state::Provider<std::shared_ptr<TeamAnalyticsRepository>>
    teamAnalyticsRepositoryProvider;

} // namespace velmora
