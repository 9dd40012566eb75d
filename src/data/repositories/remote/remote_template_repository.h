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
}

// The one door to the cloud table "templates", the twin of RemoteStrategyRepository: ids taken
// with or without "template_" and handed back with it, the folder id written as given, pages of
// 200 rows always through the backend client, no forced update. Every operation first fails
// with "Device is offline" while offline, sending nothing. UI thread.
class RemoteTemplateRepository {
public:
    static constexpr int64_t pageSize = 200;

    RemoteTemplateRepository(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor);
    ~RemoteTemplateRepository();

    Task<std::optional<RemoteTemplateMetadata>> fetchMetadata(QString templateId);
    Task<std::vector<RemoteTemplateMetadata>> fetchMetadataSince(
        QString userId, std::optional<DateTime> since = {});
    Task<std::optional<EncryptedTemplateData>> fetchTemplate(QString templateId);

    Task<QString> uploadTemplate(EncryptedTemplateData record, std::optional<QString> groupId = {});
    Task<QString> updateTemplate(EncryptedTemplateData record, std::optional<QString> groupId = {});
    Task<void> softDelete(QString templateId, QString deviceId);
    Task<void> restoreTemplate(QString templateId);
    Task<void> hardDelete(QString templateId);

private:
    RemoteBackend m_backend;
    RepositoryRunner m_runner;
    std::unique_ptr<remote_table::TableRecords<RemoteTemplateMetadata>> m_records;
};

} // namespace velmora
