#include "domain/timeline/frame_store_provider.h"

namespace velmora {

std::shared_ptr<BranchAwareFrameStore> FrameStoreNotifier::build()
{
    if (m_store)
        return m_store;
    m_store = std::make_shared<BranchAwareFrameStore>();
    auto listener = std::make_shared<Subscription>(m_store->addListener([this] {
        if (mounted())
            notifyListeners();
    }));
    // Disposal and a reset (invalidation) both end this store; a rebuild makes a fresh one.
    ref().onDispose([this, store = m_store, listener] {
        listener->reset();
        store->dispose();
        if (m_store == store)
            m_store.reset();
    });
    return m_store;
}

const state::Provider<int> currentTimelineFrameProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) { return ref.watch(frameStoreProvider)->currentFrameIndex(); } };

const state::Provider<int> totalTimelineFramesProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) { return ref.watch(frameStoreProvider)->currentBranchFrameCount(); } };

} // namespace velmora
