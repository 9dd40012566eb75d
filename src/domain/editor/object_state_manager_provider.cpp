#include "domain/editor/object_state_manager_provider.h"

#include "domain/timeline/frame_store_provider.h"

namespace velmora {

std::shared_ptr<ObjectStateManagerComponent> ObjectStateManagerNotifier::build()
{
    if (m_component)
        return m_component;
    m_component = std::make_shared<ObjectStateManagerComponent>();
    m_component->setFrameStoreAccessor([ref = ref()]() -> std::shared_ptr<BranchAwareFrameStore> {
        if (!ref.mounted())
            return nullptr;
        return ref.read(frameStoreProvider);
    });
    return m_component;
}

} // namespace velmora
