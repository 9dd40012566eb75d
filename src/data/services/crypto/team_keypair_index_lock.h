#pragma once

#include "core/async/async_mutex.h"

namespace velmora {

// The one lock of the read-change-write of "team_kp_index", shared by the team key store and
// the key manager's restore: interleaved updates would lose an id, and sign-out would then never
// wipe its pair. UI thread.
AsyncMutex& teamKeypairIndexLock();

} // namespace velmora
