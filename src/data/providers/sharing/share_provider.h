#pragma once

#include "core/state/provider.h"

#include <memory>

namespace velmora {

class CloudShareService;
class RemoteOwnedShareRepository;
class RemoteReceivedShareRepository;

// The repositories of the user's share records, over the backend client service and the
// request executor; kept for the container's life.
extern const state::Provider<std::shared_ptr<RemoteOwnedShareRepository>>
    remoteOwnedShareRepositoryProvider;
extern const state::Provider<std::shared_ptr<RemoteReceivedShareRepository>>
    remoteReceivedShareRepositoryProvider;

// The backend service of live links, installed by the sharing services; none until then, and
// whatever needs it (rebuilding a received share's play on a new device) waits for a later
// pass.
extern const state::StateProvider<std::shared_ptr<CloudShareService>> cloudShareServiceProvider;

} // namespace velmora
