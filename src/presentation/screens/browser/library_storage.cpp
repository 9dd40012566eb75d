/*
 * Waits for the storage that belongs to the current role and hands it out only when it is
 * initialised.
 */
#include "presentation/screens/browser/library_storage.h"

#include "data/providers/storage_providers.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"

namespace velmora {

Task<std::shared_ptr<StorageRepository>> openLibraryStorage(state::ProviderContainer& container)
{
    std::shared_ptr<StorageRepository> repository
        = co_await container.readFuture(roleAwareStorageRepositoryProvider);
    // A null repository and an uninitialised one fail alike, so callers can use the result without
    // a check of their own.
    if (!repository || !repository->isInitialized())
        throw storageNotInitializedError();
    co_return repository;
}

} // namespace velmora
