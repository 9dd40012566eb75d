#pragma once

#include "data/models/community/community_moderation_models.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <vector>

namespace velmora {

// The members the signed-in user blocked, in the backend's order. Invalidate to load again.
// UI thread.
class MyBlocks : public state::AsyncNotifier<std::vector<BlockedUser>> {
public:
    Task<std::vector<BlockedUser>> build() override;
    // Takes the member off the list at once, then unblocks on the backend; a failure (or a
    // backend that removed nothing) puts the list back as it was and raises.
    Task<void> unblock(BlockedUser user);
};

// Disposed when unwatched.
extern const state::AsyncNotifierProvider<MyBlocks> myBlocksProvider;

} // namespace velmora
