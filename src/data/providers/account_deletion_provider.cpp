#include "data/providers/account_deletion_provider.h"

#include "core/platform/secure_storage.h"
#include "core/platform_errors.h"
#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/backend/supabase_client.h"

namespace velmora {

using state::AsyncValue;

Task<std::monostate> AccountDeletionManager::build()
{
    return Task<std::monostate>::ready({});
}

Task<std::unique_ptr<AccountDeletionService>> AccountDeletionManager::createService()
{
    if (!SupabaseClientService::isInitialized()) {
        throw StateError(QStringLiteral("SupabaseClientService not initialized"));
    }
    std::shared_ptr<RequestExecutor> executor = ref().read(requestExecutorProvider);
    if (!executor) {
        throw StateError(QStringLiteral("No request executor"));
    }
    Task<std::shared_ptr<StorageRepository>> opening = ref().readFuture(storageRepositoryProvider);
    std::shared_ptr<StorageRepository> storage = co_await opening;
    co_return std::make_unique<AccountDeletionService>(&SupabaseClientService::instance().client(),
        std::move(storage), ref().read(secureStorageProvider), std::move(executor));
}

Task<AccountDeletionInfo> AccountDeletionManager::checkRequirements()
{
    Task<std::unique_ptr<AccountDeletionService>> creating = createService();
    const std::unique_ptr<AccountDeletionService> service = co_await creating;
    Task<AccountDeletionInfo> checking = service->checkRequirements();
    co_return co_await checking;
}

Task<void> AccountDeletionManager::deleteAccount(bool unpublishPosts)
{
    const std::shared_ptr<const void> keep = keepAlive();
    setState(AsyncValue<std::monostate>::loading().withPrevious(state()));
    std::exception_ptr failure;
    try {
        Task<std::unique_ptr<AccountDeletionService>> creating = createService();
        const std::unique_ptr<AccountDeletionService> service = co_await creating;
        Task<void> deleting = service->deleteAccount(unpublishPosts);
        co_await deleting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (mounted()) {
        setState(failure ? AsyncValue<std::monostate>::failed(failure)
                         : AsyncValue<std::monostate>::data({}));
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

Task<void> AccountDeletionManager::signOutAfterDeletion()
{
    try {
        Task<void> signingOut = ref().notifier(authProvider)->signOut();
        co_await signingOut;
    } catch (...) {
        // The account is gone; a failed sign-out at the server changes nothing for the user.
    }
}

const state::AsyncNotifierProvider<AccountDeletionManager> accountDeletionManagerProvider {
    state::Lifetime::kept
};

} // namespace velmora
