#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <memory>

namespace velmora {

class SyncEngineService;

// The sync engine of the current account and role; null when sync is not available (as long as
// no engine is configured, always). Disposed when nothing watches it.
extern const state::FutureProvider<std::shared_ptr<SyncEngineService>> activeSyncEngineProvider;

} // namespace velmora
