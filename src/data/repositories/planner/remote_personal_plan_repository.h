#pragma once

#include "data/models/json_fwd.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"

#include <QString>

#include <memory>

namespace velmora {

// The backend table "personal_plans": each operation is one labelled call through the runner;
// failures reach the caller as the runner reports them. Nothing is sent while the device is
// offline. UI thread.
class RemotePersonalPlanRepository {
public:
    RemotePersonalPlanRepository(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor);

    // Every row the backend lets the user read, by scheduled date, undated rows last.
    Task<Json> fetchPlanRows();
    // Replaces a row of the same id.
    Task<void> upsertPlan(Json row);
    Task<void> deletePlan(QString planId);

private:
    // Fails with "Device is offline" while offline, and when there is no client.
    void ensureReachable() const;

    RemoteBackend m_backend;
    RepositoryRunner m_runner;
};

} // namespace velmora
