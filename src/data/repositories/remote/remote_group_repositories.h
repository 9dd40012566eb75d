#pragma once

#include "data/models/sync_remote_models.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/internal/remote_table_support.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"
#include "core/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

namespace remote_table {

template<typename Metadata> class TableRecords;

// The names one folder table differs by.
struct FolderTableNames {
    const char* table;
    const char* kind; // "strategy group" or "template group"
    IdKind idKind;
    const char* metadataLabel;
    const char* sinceLabel;
    const char* fullReadLabel;
    const char* uploadLabel;
    const char* updateLabel;
    const char* softDeleteLabel;
    const char* restoreLabel;
    const char* restoreOperation;
    const char* hardDeleteLabel;
    const char* timeoutMessage;
};

// One folder table: ids in their cloud form (callers strip and add the kind prefix), the parent
// written as the argument gives it, no procedures. UI thread.
class FolderTable {
public:
    // Delta reads are paged so that a server row cap cannot cut them short.
    static constexpr int64_t pageSize = 500;

    FolderTable(
        FolderTableNames names, RemoteBackend backend, std::shared_ptr<RequestExecutor> executor);
    ~FolderTable();

    Task<std::optional<RemoteFolderRowFields>> fetchMetadata(QString groupId);
    Task<std::vector<RemoteFolderRowFields>> fetchMetadataSince(
        QString userId, std::optional<DateTime> since);
    Task<std::optional<EncryptedRowFields>> fetchGroup(QString groupId);
    Task<QString> upload(EncryptedRowFields record, std::optional<QString> parentId);
    Task<QString> update(EncryptedRowFields record, std::optional<QString> parentId);
    Task<void> softDelete(QString groupId, QString deviceId);
    Task<void> restore(QString groupId);
    Task<void> hardDelete(QString groupId);

private:
    Task<void> simpleWrite(QString groupId, Json values, bool removeRow, const char* label,
        const char* operation, QString message);
    SyncItemIds ids(const std::optional<QString>& id) const;
    QString message(const char* text) const;

    FolderTableNames m_names;
    RemoteBackend m_backend;
    RepositoryRunner m_runner;
    std::unique_ptr<TableRecords<RemoteFolderRowFields>> m_records;
};

} // namespace remote_table

// One folder table's repository: the folder records of one kind, ids in their cloud form (the
// callers strip and add the kind's prefix). UI thread.
template<typename Metadata, typename Data> class RemoteFolderRepository {
public:
    Task<std::optional<Metadata>> fetchMetadata(QString groupId);
    Task<std::vector<Metadata>> fetchMetadataSince(
        QString userId, std::optional<DateTime> since = {});
    Task<std::optional<Data>> fetchGroup(QString groupId);
    Task<QString> uploadGroup(Data record, std::optional<QString> parentId = {});
    // At equal versions nothing is written and the cloud's checksum is returned.
    Task<QString> updateGroup(Data record, std::optional<QString> parentId = {});
    Task<void> softDelete(QString groupId, QString deviceId);
    Task<void> restoreGroup(QString groupId);
    Task<void> hardDelete(QString groupId);

protected:
    RemoteFolderRepository(remote_table::FolderTableNames names, RemoteBackend backend,
        std::shared_ptr<RequestExecutor> executor);

private:
    remote_table::FolderTable m_table;
};

extern template class RemoteFolderRepository<RemoteStrategyGroupMetadata,
    EncryptedStrategyGroupData>;
extern template class RemoteFolderRepository<RemoteTemplateGroupMetadata,
    EncryptedTemplateGroupData>;

// The cloud table "strategy_groups". Ids without "strategygroup_".
class RemoteStrategyGroupRepository
    : public RemoteFolderRepository<RemoteStrategyGroupMetadata, EncryptedStrategyGroupData> {
public:
    RemoteStrategyGroupRepository(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor);

    // The play-folder names of the shared operations.
    auto fetchStrategyGroup(QString id) { return fetchGroup(std::move(id)); }
    auto uploadStrategyGroup(EncryptedStrategyGroupData record, std::optional<QString> parent = {})
    {
        return uploadGroup(std::move(record), std::move(parent));
    }
    auto updateStrategyGroup(EncryptedStrategyGroupData record, std::optional<QString> parent = {})
    {
        return updateGroup(std::move(record), std::move(parent));
    }
    auto restoreStrategyGroup(QString id) { return restoreGroup(std::move(id)); }
};

// The cloud table "template_groups". Ids without "templategroup_".
class RemoteTemplateGroupRepository
    : public RemoteFolderRepository<RemoteTemplateGroupMetadata, EncryptedTemplateGroupData> {
public:
    RemoteTemplateGroupRepository(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor);

    // The template-folder names of the shared operations.
    auto fetchTemplateGroup(QString id) { return fetchGroup(std::move(id)); }
    auto uploadTemplateGroup(EncryptedTemplateGroupData record, std::optional<QString> parent = {})
    {
        return uploadGroup(std::move(record), std::move(parent));
    }
    auto updateTemplateGroup(EncryptedTemplateGroupData record, std::optional<QString> parent = {})
    {
        return updateGroup(std::move(record), std::move(parent));
    }
    auto restoreTemplateGroup(QString id) { return restoreGroup(std::move(id)); }
};

} // namespace velmora
