/*
 * Wires the in-app messages to the backend, the secure storage and a replaceable clock. The API
 * object gets two lookups instead of ready objects, so it can be made before the backend is
 * initialised; each lookup answers null while its target cannot be had.
 */
#include "data/providers/messages/app_messages_providers.h"

#include "data/network/executor/request_executor.h"
#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/messages/app_messages_api.h"

namespace velmora {

const state::Provider<std::shared_ptr<AppMessagesApi>> appMessagesApiProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) -> std::shared_ptr<AppMessagesApi> {
        // Read at each call: the backend may be initialised after the first use.
        auto executor = [ref]() -> RequestExecutor* {
            try {
                // The bare pointer leaves ownership with the executor's provider entry.
                return ref.read(requestExecutorProvider).get();
            } catch (...) {
                return nullptr;
            }
        };
        return std::make_shared<SupabaseAppMessagesApi>(
            []() -> BackendClient* {
                // Asked first because instance() raises before initialisation.
                if (!SupabaseClientService::isInitialized())
                    return nullptr;
                return &SupabaseClientService::instance().client();
            },
            std::move(executor));
    }
};

const state::Provider<std::shared_ptr<AppMessageVoterId>> appMessageVoterIdProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) {
        std::shared_ptr<SecureStorage> storage;
        // A failed read leaves the pointer null, and the voter id object is made without storage
        // rather than the provider failing.
        try {
            storage = ref.read(secureStorageProvider);
        } catch (...) {
        }
        return std::make_shared<AppMessageVoterId>(std::move(storage));
    }
};

const state::StateProvider<std::shared_ptr<const EpochClock>> appMessagesClockProvider {
    state::Lifetime::kept, std::shared_ptr<const EpochClock>()
};

} // namespace velmora
