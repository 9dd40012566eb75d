#pragma once

#include "core/state/future_provider.h"

#include <memory>

namespace velmora {

class BackupService;

// The backup service over the current role's library, the user's personal plans, the crypto
// service and the signed-in user. Disposed when unwatched.
extern const state::FutureProvider<std::shared_ptr<BackupService>> backupServiceProvider;

} // namespace velmora
