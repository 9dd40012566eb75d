#pragma once

#include "domain/editor/object_state_manager.h"

#include "core/state/provider.h"

#include <memory>

namespace velmora {

// The one object state component of the open play, writing through to the frame store holder's
// store. It lives as long as the container.
class ObjectStateManagerNotifier final
    : public state::Notifier<std::shared_ptr<ObjectStateManagerComponent>> {
public:
    std::shared_ptr<ObjectStateManagerComponent> build() override;

private:
    std::shared_ptr<ObjectStateManagerComponent> m_component;
};

inline const state::NotifierProvider<ObjectStateManagerNotifier> objectStateManagerProvider {
    state::Lifetime::kept
};

} // namespace velmora
