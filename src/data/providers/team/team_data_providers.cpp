/*
 * Wires the team feature's local stores, backend repository and services together. Each factory
 * watches what it passes to a constructor, so replacing a low-level input such as the crypto
 * service rebuilds the objects that hold it, and through them the ones built on top. Construction
 * does no opening or loading; the stores in particular come out unopened. Consumers should
 * therefore take these objects from their provider again instead of holding on to one across a
 * rebuild.
 */
#include "data/providers/team/team_data_providers.h"

#include "data/providers/auth_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/network_providers.h"
#include "data/providers/sync/sync_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/team/local_team_folder_repository.h"
#include "data/repositories/team/local_team_repository.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/repositories/team_strategy/local_team_strategy_repository.h"
#include "data/services/crypto/team_crypto_service.h"
#include "data/services/team/team_comment_service.h"
#include "data/services/team/team_invite_service.h"
#include "data/services/team/team_sharing_service.h"
#include "data/services/team/training_plan_service.h"

#include "core/state/ref.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

namespace {

// The store of the current opener; its close never fails, so the task is not awaited.
template<typename Repository> std::shared_ptr<Repository> closedOnDispose(Ref& ref)
{
    // Watching the opener means that a replaced one leads to a new store, since the old store
    // keeps the opener it was built with.
    auto repository = std::make_shared<Repository>(ref.watch(boxOpenerProvider));
    // The callback holds its own reference, so the store still exists when it has to be closed,
    // even if no consumer kept it.
    ref.onDispose([repository] { repository->close(); });
    return repository;
}

} // namespace

const state::Provider<std::shared_ptr<LocalTeamRepository>> localTeamRepositoryProvider {
    Lifetime::kept, [](Ref& ref) { return closedOnDispose<LocalTeamRepository>(ref); }
};

const state::Provider<std::shared_ptr<LocalTeamStrategyRepository>>
    localTeamStrategyRepositoryProvider { Lifetime::kept,
        [](Ref& ref) { return closedOnDispose<LocalTeamStrategyRepository>(ref); } };

const state::Provider<std::shared_ptr<LocalTeamFolderRepository>>
    localTeamFolderRepositoryProvider { Lifetime::kept, [](Ref& ref) {
                                           return std::make_shared<LocalTeamFolderRepository>(
                                               ref.watch(boxOpenerProvider));
                                       } };

const state::Provider<std::shared_ptr<TeamCryptoService>> teamCryptoServiceProvider {
    Lifetime::kept,
    [](Ref& ref) {
        return std::make_shared<TeamCryptoService>(ref.watch(cryptoServiceProvider),
            ref.watch(backendKeyManagerProvider), ref.watch(secureStorageProvider));
    }
};

const state::Provider<std::shared_ptr<RemoteTeamRepository>> remoteTeamRepositoryProvider {
    Lifetime::kept,
    [](Ref& ref) {
        // The watched client service is dereferenced at once, so its provider has to hold a
        // non-null pointer before this one is first read.
        return std::make_shared<RemoteTeamRepository>(
            RemoteBackend::of(*ref.watch(supabaseServiceProvider)),
            ref.watch(requestExecutorProvider));
    }
};

const state::Provider<std::shared_ptr<TeamSharingService>> teamSharingServiceProvider {
    Lifetime::kept,
    [](Ref& ref) {
        return std::make_shared<TeamSharingService>(
            ref.watch(cryptoServiceProvider), ref.watch(strategyEncoderServiceProvider));
    }
};

const state::Provider<std::shared_ptr<TeamInviteService>> teamInviteServiceProvider {
    Lifetime::kept,
    [](Ref& ref) {
        // The team crypto service is itself built over the crypto service and the key manager.
        // Replacing either reaches this factory both directly and through that service, so the
        // invite service does not end up mixing an old instance with a new one.
        return std::make_shared<TeamInviteService>(ref.watch(cryptoServiceProvider),
            ref.watch(requestExecutorProvider), ref.watch(backendKeyManagerProvider),
            RemoteBackend::of(*ref.watch(supabaseServiceProvider)),
            ref.watch(teamCryptoServiceProvider));
    }
};

const state::Provider<std::shared_ptr<TrainingPlanService>> trainingPlanServiceProvider {
    Lifetime::kept,
    [](Ref& ref) { return std::make_shared<TrainingPlanService>(ref.watch(cryptoServiceProvider)); }
};

// Depends on the crypto service alone, so a replaced backend client or request executor leaves
// this instance in place.
const state::Provider<std::shared_ptr<TeamCommentService>> teamCommentServiceProvider {
    Lifetime::kept,
    [](Ref& ref) { return std::make_shared<TeamCommentService>(ref.watch(cryptoServiceProvider)); }
};

} // namespace velmora
