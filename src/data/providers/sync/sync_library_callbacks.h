#pragma once

#include "data/repositories/storage/user_role.h"
#include "data/services/sync/sync_engine_context.h"

#include <functional>
#include <memory>

namespace velmora {

class OwnedShareService;
class StorageRepository;

// The engine's way into both role libraries: reads go to the coach library first, then the
// player library; writes go to the library of the record's role ("player" names the player
// library, anything else the coach one); deletions reach both and never fail. A play received
// as a share and stored under another role than `currentRole` is written under the current one.
// The repositories must outlive the callbacks' use; a closed one fails the reads and writes
// that need it with "NOT_INITIALIZED". Share records are written to both libraries. After an
// upload, a play that is not a received copy refreshes its share links through the service
// `ownedShares` gives (none: no refresh); that never fails. UI thread.
SyncEngineContext::Storage syncLibraryCallbacks(std::shared_ptr<StorageRepository> coach,
    std::shared_ptr<StorageRepository> player, std::function<UserRole()> currentRole,
    std::function<std::shared_ptr<OwnedShareService>()> ownedShares = {});

} // namespace velmora
