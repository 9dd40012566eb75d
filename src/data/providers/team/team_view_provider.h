#pragma once

#include "core/state/provider.h"

#include <memory>

namespace velmora {

class TeamViewService;

// Over the backend client service, the request executor and the box opener; rebuilt when any is
// replaced, disposed when nothing listens. A view tracker keeps its own reference to the service
// so that it can finish its view after the holder is gone.
extern const state::Provider<std::shared_ptr<TeamViewService>> teamViewServiceProvider;

} // namespace velmora
