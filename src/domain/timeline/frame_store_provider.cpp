#include "domain/timeline/frame_store_provider.h"

namespace velmora {

std::shared_ptr<BranchAwareFrameStore> FrameStoreNotifier::build()
{
    if (m_store)
        return m_store;
    m_store = std::make_shared<BranchAwareFrameStore>();
    auto listener = m_store->addListener([this] {
        if (mounted())
            notifyListeners();
    });
    ref().onDispose([store = m_store, listener] {
        store->removeListener(listener);
        store->dispose();
    });
    return m_store;
}

} // namespace velmora
