/*
 * Wraps one frame store and passes its change notices on, which makes the two providers below read
 * the index and the count afresh.
 */
#include "domain/timeline/frame_store_provider.h"

namespace velmora {

std::shared_ptr<BranchAwareFrameStore> FrameStoreNotifier::make()
{
    auto store = std::make_shared<BranchAwareFrameStore>();
    m_listener = store->addListener([this] {
        if (mounted())
            notifyListeners();
    });
    return store;
}

void FrameStoreNotifier::retire(BranchAwareFrameStore&)
{
    // Dropping the subscription ends the forwarding, so the retired store no longer calls back
    // into this holder.
    m_listener.reset();
}

const state::Provider<int> currentTimelineFrameProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) { return ref.watch(frameStoreProvider)->currentFrameIndex(); } };

const state::Provider<int> totalTimelineFramesProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) { return ref.watch(frameStoreProvider)->currentBranchFrameCount(); } };

} // namespace velmora
