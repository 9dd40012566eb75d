/*
 * Builds the two objects the personal plan holder works with: the service that turns plans into
 * backend rows and back, and the repository that sends and fetches those rows.
 */
#include "data/providers/planner/personal_plan_providers.h"

#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/repositories/planner/remote_personal_plan_repository.h"
#include "data/services/planner/personal_plan_service.h"

#include "core/state/ref.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

// The key manager is watched, not read, so a service never goes on using one that has been
// replaced.
const state::Provider<std::shared_ptr<PersonalPlanService>> personalPlanServiceProvider {
    Lifetime::kept,
    [](Ref& ref) {
        return std::make_shared<PersonalPlanService>(ref.watch(backendKeyManagerProvider));
    }
};

const state::Provider<std::shared_ptr<RemotePersonalPlanRepository>>
    remotePersonalPlanRepositoryProvider { Lifetime::kept,
        [](Ref& ref) {
            // Without a backend client (storage-only set-ups) every call fails as offline.
            SupabaseClientService* service = ref.watch(supabaseServiceProvider);
            // An empty `RemoteBackend` stands in for the absent client, so callers get a
            // repository either way and need no null check.
            return std::make_shared<RemotePersonalPlanRepository>(
                service ? RemoteBackend::of(*service) : RemoteBackend {},
                ref.watch(requestExecutorProvider));
        } };

} // namespace velmora
