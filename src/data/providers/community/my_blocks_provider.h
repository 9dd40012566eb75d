#pragma once

#include "data/models/community/community_moderation_models.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <vector>

namespace velmora {

// The members the signed-in user blocked, in the backend's order; an empty list while signed out.
// Rebuilt when the user changes; invalidate to load again. After a block is applied or an unblock
// is answered, the list, the community feed and the search results load again from the backend and
// the local community cache is emptied: the blocked member's posts leave every view. UI thread.
class MyBlocks : public state::AsyncNotifier<std::vector<BlockedUser>> {
public:
    Task<std::vector<BlockedUser>> build() override;
    // Blocks the member of `handle` (without "@"); a refusal changes nothing.
    Task<BlockOutcome> block(QString handle);
    // Takes the member off the list at once, then unblocks on the backend and loads the list
    // again; answers whether the backend removed a block (none when it was lifted elsewhere).
    // A failure puts the list back as it was and raises.
    Task<bool> unblock(BlockedUser user);

private:
    Task<void> afterChange();
};

// Kept.
extern const state::AsyncNotifierProvider<MyBlocks> myBlocksProvider;

} // namespace velmora
