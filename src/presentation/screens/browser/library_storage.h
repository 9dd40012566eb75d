#pragma once

#include "core/async/task.h"

#include <memory>

namespace velmora {

namespace state {
class ProviderContainer;
}

class StorageRepository;

// The current role's open storage; fails with "NOT_INITIALIZED" while it is not open. UI thread.
Task<std::shared_ptr<StorageRepository>> openLibraryStorage(state::ProviderContainer& container);

} // namespace velmora
