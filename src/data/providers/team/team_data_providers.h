#pragma once

#include "core/state/provider.h"

#include <memory>

namespace velmora {

class LocalTeamFolderRepository;
class LocalTeamRepository;
class LocalTeamStrategyRepository;
class RemoteTeamRepository;
class TeamCryptoService;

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

} // namespace velmora
