#pragma once

#include "domain/editor/object_state_manager.h"

#include "core/state/component_notifier.h"
#include "core/state/provider.h"

#include <memory>

namespace velmora {

// The one object state component of the open play, writing through to the frame store holder's
// store. It lives as long as the container.
class ObjectStateManagerNotifier final
    : public state::ComponentNotifier<ObjectStateManagerComponent> {
protected:
    std::shared_ptr<ObjectStateManagerComponent> make() override;
};

inline const state::NotifierProvider<ObjectStateManagerNotifier> objectStateManagerProvider {
    state::Lifetime::kept
};

} // namespace velmora
