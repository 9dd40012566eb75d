#pragma once

#include "core/state/future_provider.h"
#include "data/services/account/account_deletion_service.h"

#include <variant>

namespace velmora {

// Runs account deletions: loading while one runs, then the plain value or its error. Each call
// makes its own service over the open library and the request executor. UI thread.
class AccountDeletionManager : public state::AsyncNotifier<std::monostate> {
public:
    Task<std::monostate> build() override;

    Task<AccountDeletionInfo> checkRequirements();
    // Raises the failure after publishing it; the device data stay when the server refused.
    Task<void> deleteAccount(bool unpublishPosts);
    // Never fails.
    Task<void> signOutAfterDeletion();

private:
    Task<std::unique_ptr<AccountDeletionService>> createService();
};

// Kept for the life of the container.
extern const state::AsyncNotifierProvider<AccountDeletionManager> accountDeletionManagerProvider;

} // namespace velmora
