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
    m_listener.reset();
}

} // namespace velmora
