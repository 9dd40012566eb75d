#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "data/repositories/storage/box_opener.h"

#include <cstdint>
#include <memory>

namespace velmora {

class StorageRepository;

// Copies the library of the times before roles ("strategies", "template_groups",
// "strategy_groups") into the coach's boxes, once per installation: the plays copy replaces
// what the coach box held under the same key and waits while the stored role is "player"; the
// folders copy adds only the folders the coach boxes lack. Each copy is marked done with a flag
// and a local time-stamp in the metadata box; neither empties its source. Storage failures
// pass on unchanged ("NOT_INITIALIZED" before the repository is initialised). UI thread.
class RoleMigrationService {
public:
    // Both must outlive the service; the repository reaches the metadata box, the opener the
    // other boxes through the device safe.
    RoleMigrationService(StorageRepository& storage, BoxOpener opener);

    Task<bool> isMigrationCompleted();
    // The number of plays copied; 0 when done before or while the role is "player".
    Task<int64_t> migrateStrategiesToCoachBox();
    Task<bool> isGroupsMigrationCompleted();
    // The number of folders added.
    Task<int64_t> migrateGroupsToCoachBox();

private:
    Task<void> markDone(const char* flag, const char* stamp);

    StorageRepository* m_storage;
    BoxOpener m_opener;
};

// Each yields once the storage repository has; auto-disposed.
extern const state::FutureProvider<std::shared_ptr<RoleMigrationService>>
    roleMigrationServiceProvider;
// One run of both copies: the total number of records copied.
extern const state::FutureProvider<int64_t> runRoleMigrationProvider;

} // namespace velmora
