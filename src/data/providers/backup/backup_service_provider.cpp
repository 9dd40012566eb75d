/*
 * Builds the backup service from providers it watches, so a change of user or of storage leads to
 * a new service rather than one that still holds the former library.
 */
#include "data/providers/backup/backup_service_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/planner/local_personal_plan_repository.h"
#include "data/services/backup/backup_service.h"
#include "data/services/backup/storage_backup_library.h"

#include "core/async/sliced_pause.h"
#include "core/state/ref.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::FutureProvider<std::shared_ptr<BackupService>> backupServiceProvider {
    Lifetime::autoDispose,
    [](Ref ref) -> Task<std::shared_ptr<BackupService>> {
        const auto plans = ref.watch(localPersonalPlanRepositoryProvider);
        const std::shared_ptr<const CryptoService> crypto = ref.watch(cryptoServiceProvider);
        // None while nobody is signed in; it is passed on to the library as it is.
        const std::optional<QString> userId = ref.watch(currentUserIdProvider);
        const auto storage = co_await ref.watchFuture(roleAwareStorageRepositoryProvider);
        // Awaited before the service is handed out, so no backup starts on plans still being
        // initialised; a failure here fails the provider.
        co_await plans->initialize();
        // The window keeps its thread while a large library is read for a backup.
        co_return std::make_shared<BackupService>(
            std::make_shared<StorageBackupLibrary>(storage, plans, userId, slicedPause()), crypto);
    }
};

} // namespace velmora
