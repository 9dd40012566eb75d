#pragma once

#include "data/models/community/community_moderation_models.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <vector>

namespace velmora {

// The reports the signed-in user filed, in the backend's order; an empty list while signed out.
// Rebuilt when the user changes; invalidate to load again. Disposed when unwatched. UI thread.
extern const state::FutureProvider<std::vector<CommunityReport>> myReportsProvider;

} // namespace velmora
