#include "data/providers/sharing/share_provider.h"

#include "data/providers/network_providers.h"
#include "data/repositories/sharing/remote_owned_share_repository.h"
#include "data/repositories/sharing/remote_received_share_repository.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/sharing/cloud_share_service.h"

namespace velmora {

namespace {

template<typename Repository> std::shared_ptr<Repository> repositoryOf(state::Ref& ref)
{
    SupabaseClientService* service = ref.watch(supabaseServiceProvider);
    return std::make_shared<Repository>(
        RemoteBackend::of(*service), ref.watch(requestExecutorProvider));
}

} // namespace

const state::Provider<std::shared_ptr<RemoteOwnedShareRepository>>
    remoteOwnedShareRepositoryProvider { state::Lifetime::kept,
        [](state::Ref& ref) { return repositoryOf<RemoteOwnedShareRepository>(ref); } };

const state::Provider<std::shared_ptr<RemoteReceivedShareRepository>>
    remoteReceivedShareRepositoryProvider { state::Lifetime::kept,
        [](state::Ref& ref) { return repositoryOf<RemoteReceivedShareRepository>(ref); } };

const state::StateProvider<std::shared_ptr<CloudShareService>> cloudShareServiceProvider {
    state::Lifetime::kept, std::shared_ptr<CloudShareService>()
};

} // namespace velmora
