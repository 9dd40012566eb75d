/*
 * Runs the crash recovery scan over the current storage's strategies once that storage has opened,
 * and holds the flag for the banner.
 */
#include "data/providers/recovery_providers.h"

#include "data/providers/storage_providers.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"

namespace velmora {

const state::FutureProvider<CrashRecoveryResult> crashRecoveryProvider { state::Lifetime::kept,
    [](state::Ref ref) -> Task<CrashRecoveryResult> {
        // Watched, so a new repository scans again; its own failure to open is passed on.
        const std::shared_ptr<StorageRepository> repository
            = co_await ref.watchFuture(roleAwareStorageRepositoryProvider);
        // Checked before the scan, which needs an opened library.
        if (!repository || !repository->isInitialized())
            throw storageNotInitializedError();
        co_return co_await CrashRecoveryService::scanAndRecover(repository->strategies());
    } };

const state::NotifierProvider<RecoveryBannerShown> recoveryBannerShownProvider {
    state::Lifetime::kept
};

} // namespace velmora
