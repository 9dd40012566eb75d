#pragma once

#include "data/models/sync_remote_models.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/internal/remote_table_support.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"
#include "core/json.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

namespace remote_table {
template<typename Metadata> class TableRecords;
}

// The one door to the cloud table "strategies": one sealed row per play. Ids are taken with or
// without the "strategy_" prefix and handed back with it. Every operation first fails with
// "Device is offline" while the backend's online flag is down, sending nothing. A backend
// refusal of a write's own request is a SupabaseException named after the write; what a write
// meets in the read or insert it makes on the way is wrapped as its own SyncException ("Failed
// to update strategy"), conflicts and taken ids passing the checked update unchanged. UI thread.
class RemoteStrategyRepository {
public:
    static constexpr int64_t pageSize = 50;

    RemoteStrategyRepository(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor);
    ~RemoteStrategyRepository();

    // ---- reads ----

    // None when no row of that id is visible to the signed-in user.
    Task<std::optional<RemoteStrategyMetadata>> fetchMetadata(QString strategyId);
    // The user's rows updated after `since`, deleted ones included; without `since` every row
    // not deleted 30 days ago or earlier. Read page by page, newest update first, each row once.
    Task<std::vector<RemoteStrategyMetadata>> fetchMetadataSince(
        QString userId, std::optional<DateTime> since = {});
    Task<std::optional<EncryptedStrategyData>> fetchStrategy(QString strategyId);

    // ---- writes ----

    // Inserts the row for the signed-in user; `groupId` is the play's folder. The id as given.
    // SyncIdentityTakenException when another account holds the id.
    Task<QString> uploadStrategy(EncryptedStrategyData record, std::optional<QString> groupId = {});
    // Writes over the cloud row only while it still has the version read first; inserts when
    // there is no row. SyncConflictException when the cloud is ahead, differs at the same
    // version, or changed in between. `listedAbsent`: the caller's listing of the user's rows
    // shows none of this id, so the insert goes first and the read only follows a row made
    // since, with the same outcome. The checksum the cloud holds afterwards.
    Task<QString> updateStrategy(EncryptedStrategyData record, std::optional<QString> groupId = {},
        bool listedAbsent = false);
    // Makes the record win: version above both, no version condition.
    Task<void> forceUpdateStrategy(EncryptedStrategyData record);
    Task<void> softDelete(QString strategyId, QString deviceId);
    Task<void> restoreStrategy(QString strategyId);
    Task<void> hardDelete(QString strategyId);

    // The page route once known: true for direct REST requests.
    std::optional<bool> useDirectPageFetch() const { return m_useDirectPageFetch; }

private:
    Task<Json> fetchPageSmart(
        remote_table::RowFilter filter, int64_t from, int64_t to, QString userId);
    Task<Json> probeThenRoute(
        remote_table::RowFilter filter, int64_t from, int64_t to, QString userId);
    Task<Json> fetchPageViaClient(
        remote_table::RowFilter filter, int64_t from, int64_t to, QString userId) const;
    Task<Json> fetchPageDirect(
        remote_table::RowFilter filter, int64_t from, int64_t to, QString userId) const;

    RemoteBackend m_backend;
    RepositoryRunner m_runner;
    std::unique_ptr<remote_table::TableRecords<RemoteStrategyMetadata>> m_records;
    std::optional<bool> m_useDirectPageFetch;
};

} // namespace velmora
