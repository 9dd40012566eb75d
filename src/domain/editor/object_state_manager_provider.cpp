#include "domain/editor/object_state_manager_provider.h"

#include "domain/timeline/frame_store_provider.h"

namespace velmora {

std::shared_ptr<ObjectStateManagerComponent> ObjectStateManagerNotifier::make()
{
    auto component = std::make_shared<ObjectStateManagerComponent>();
    component->setFrameStoreAccessor([ref = ref()]() -> std::shared_ptr<BranchAwareFrameStore> {
        if (!ref.mounted())
            return nullptr;
        return ref.read(frameStoreProvider);
    });
    return component;
}

} // namespace velmora
