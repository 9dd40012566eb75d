#pragma once

#include "data/models/sharing/cloud_owned_share.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The table user_owned_shares: the mirror of the share links this user made, one row per user
// and share. Every operation fails with "Device is offline" ("OFFLINE") while offline, sending
// nothing. Failures are SyncExceptions except where a read's refusal is a SupabaseException.
// UI thread.
class RemoteOwnedShareRepository {
public:
    RemoteOwnedShareRepository(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor);

    // Inserts the row of the signed-in user; "DUPLICATE_SHARE" for a second row of the same
    // share, the backend's code otherwise ("23503" when the share no longer exists).
    Task<void> uploadOwnedShare(CloudOwnedShare share);
    // The row of a bare id, sealed columns as the texts stored and the play id prefixed; none
    // without such a row.
    Task<std::optional<CloudOwnedShare>> fetchOwnedShare(QString id);
    // Every row of the user.
    Task<std::vector<RemoteOwnedShareMetadata>> fetchOwnedShareMetadata(QString userId);
    // The checksum and the device's time now; an id without row changes nothing.
    Task<void> updateSyncMetadata(QString id, QString checksum);

private:
    RemoteBackend m_backend;
    RepositoryRunner m_runner;
};

} // namespace velmora
