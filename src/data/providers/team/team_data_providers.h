#pragma once

#include "core/state/provider.h"

#include <memory>

namespace velmora {

class LocalTeamFolderRepository;
class LocalTeamRepository;
class LocalTeamStrategyRepository;
class RemoteTeamRepository;
class TeamCommentService;
class TeamCryptoService;
class TeamInviteService;
class TeamSharingService;
class TrainingPlanService;

// One uninitialised store each over the current box opener, kept for the life of the
// container; the teams store is closed when its entry goes. Owners call initialize first.
extern const state::Provider<std::shared_ptr<LocalTeamRepository>> localTeamRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalTeamFolderRepository>>
    localTeamFolderRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalTeamStrategyRepository>>
    localTeamStrategyRepositoryProvider;
// Over the crypto service, the key manager and the secure store; a replaced input builds a new
// service. Kept.
extern const state::Provider<std::shared_ptr<TeamCryptoService>> teamCryptoServiceProvider;
// Over the backend client service and the request executor. Kept.
extern const state::Provider<std::shared_ptr<RemoteTeamRepository>> remoteTeamRepositoryProvider;

// Over the crypto service and the strategy encoder; rebuilt when either is replaced. Kept.
extern const state::Provider<std::shared_ptr<TeamSharingService>> teamSharingServiceProvider;
// Over the crypto service, the request executor, the key manager, the backend client service
// and the team crypto service; rebuilt when any is replaced. Kept.
extern const state::Provider<std::shared_ptr<TeamInviteService>> teamInviteServiceProvider;
// Over the crypto service; rebuilt when it is replaced. Kept.
extern const state::Provider<std::shared_ptr<TrainingPlanService>> trainingPlanServiceProvider;
// Over the crypto service; rebuilt when it is replaced. Kept.
extern const state::Provider<std::shared_ptr<TeamCommentService>> teamCommentServiceProvider;

} // namespace velmora
