#pragma once

#include "data/models/sharing/cloud_received_share.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The table user_received_shares: one row per live copy the user took, so that the user's
// other devices can rebuild it. Static copies have no row. Every operation fails with "Device
// is offline" ("OFFLINE") while offline, sending nothing; the repository holds no state and
// touches nothing local. UI thread.
class RemoteReceivedShareRepository {
public:
    RemoteReceivedShareRepository(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor);

    // The row of an id, both key columns as the base64 texts written; none without such a row.
    Task<std::optional<CloudReceivedShare>> fetchReceivedShare(QString id);
    // Every row of the user.
    Task<std::vector<RemoteReceivedShareMetadata>> fetchReceivedShareMetadata(QString userId);
    // Inserts the row of the signed-in user; "DUPLICATE_SHARE" for a second row of the share.
    Task<void> uploadReceivedShare(CloudReceivedShare share);
    // Removes the row of an id; an id without row succeeds.
    Task<void> deleteReceivedShare(QString id);

private:
    RemoteBackend m_backend;
    RepositoryRunner m_runner;
};

} // namespace velmora
