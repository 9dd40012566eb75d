#include "data/repositories/remote/remote_group_repositories.h"

#include "core/errors/backend_query_error.h"
#include "core/errors/network_exceptions.h"
#include "data/services/backend/backend_client.h"

namespace velmora {

using namespace remote_row_parsing;

namespace remote_table {

namespace {

const QString kMetadataColumns = QStringLiteral("id, user_id, parent_group_id, version, "
                                                "last_modified_at, updated_at, "
                                                "last_modified_by_device, checksum, created_at, "
                                                "deleted_at");

RemoteFolderRowFields metadataOf(const Json& row)
{
    RemoteFolderRowFields m;
    m.id = requiredText(row, "id");
    m.userId = requiredText(row, "user_id");
    m.parentGroupId = optionalText(row, "parent_group_id");
    m.version = requiredInteger(row, "version");
    m.lastModifiedAt = requiredTimestamp(row, "last_modified_at");
    m.updatedAt = parseTimestampColumn(row.value("updated_at", Json()));
    m.lastModifiedByDevice = requiredText(row, "last_modified_by_device");
    m.checksum = requiredText(row, "checksum");
    m.createdAt = requiredTimestamp(row, "created_at");
    m.deletedAt = parseTimestampColumn(row.value("deleted_at", Json()));
    return m;
}

Task<Json> fetchPage(
    const BackendClient* client, QString table, RowFilter filter, int64_t from, QString userId)
{
    RestQuery query = client->from(table);
    query.select(kMetadataColumns).eq(QStringLiteral("user_id"), userId.toStdString());
    filter.applyTo(query);
    query.order(QStringLiteral("updated_at"), false)
        .order(QStringLiteral("id"), true)
        .range(from, from + FolderTable::pageSize - 1);
    const RestResult result = co_await query.execute();
    co_return result.rows.is_array() ? result.rows : Json::array();
}

Json rowColumns(const EncryptedRowFields& record, const std::optional<QString>& parentId)
{
    Json values = Json::object();
    values["parent_group_id"] = parentId ? Json(parentId->toStdString()) : Json(nullptr);
    values.update(payloadColumns(record));
    values["version"] = record.version;
    values["checksum"] = record.checksum.toStdString();
    values["last_modified_at"] = utcText(record.lastModifiedAt).toStdString();
    values["last_modified_by_device"] = record.lastModifiedByDevice.toStdString();
    values["data_size_bytes"] = record.dataSizeBytes;
    return values;
}

} // namespace

FolderTable::FolderTable(
    FolderTableNames names, RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_names(names)
    , m_backend(std::move(backend))
    , m_runner(std::move(executor))
{
}

SyncItemIds FolderTable::ids(const std::optional<QString>& id) const
{
    return idsOf(m_names.idKind, id);
}

QString FolderTable::message(const char* text) const
{
    return QString::fromLatin1(text).arg(QLatin1String(m_names.kind));
}

Task<std::optional<RemoteFolderRowFields>> FolderTable::readMetadata(QString groupId)
{
    const BackendClient* client = m_backend.client;
    const QString table = QString::fromLatin1(m_names.table);
    Task<Json> pending1 = m_runner.run<Json>(
        [client, table, groupId]() {
            return client->from(table)
                .select(kMetadataColumns)
                .eq("id", groupId.toStdString())
                .maybeSingle();
        },
        QString::fromLatin1(m_names.metadataLabel));
    const Json row = co_await pending1;
    if (row.is_null())
        co_return std::nullopt;
    co_return metadataOf(row);
}

Task<std::optional<RemoteFolderRowFields>> FolderTable::fetchMetadata(QString groupId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        co_return co_await readMetadata(groupId);
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowRead(
        failure, "fetchMetadata", message("Failed to fetch %1 metadata"), ids(groupId), false);
}

Task<std::vector<RemoteFolderRowFields>> FolderTable::fetchMetadataSince(
    QString userId, std::optional<DateTime> since)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const RowFilter filter = RowFilter::forSync(since);
        const BackendClient* client = m_backend.client;
        const QString table = QString::fromLatin1(m_names.table);
        std::vector<RemoteFolderRowFields> out;
        for (int64_t from = 0;; from += pageSize) {
            Task<Json> pending2 = m_runner.run<Json>(
                [client, table, filter, from, userId]() {
                    return fetchPage(client, table, filter, from, userId);
                },
                QString::fromLatin1(m_names.sinceLabel),
                RunOptions { .timeoutMessage = QString::fromLatin1(m_names.timeoutMessage) });
            const Json rows = co_await pending2;
            for (const Json& row : rows)
                out.push_back(metadataOf(row));
            if (static_cast<int64_t>(rows.size()) < pageSize)
                break;
        }
        co_return out;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowRead(failure, "fetchMetadataSince", message("Failed to fetch %1 metadata (delta sync)"),
        SyncItemIds {}, true);
}

Task<std::optional<EncryptedRowFields>> FolderTable::fetchGroup(QString groupId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const BackendClient* client = m_backend.client;
        const QString table = QString::fromLatin1(m_names.table);
        Task<Json> pending3 = m_runner.run<Json>(
            [client, table, groupId]() {
                return client->from(table).select().eq("id", groupId.toStdString()).maybeSingle();
            },
            QString::fromLatin1(m_names.fullReadLabel));
        const Json row = co_await pending3;
        if (row.is_null())
            co_return std::nullopt;
        EncryptedRowFields d;
        d.encryptedData = bytesToBase64(row.value("encrypted_data", Json()));
        d.nonce = bytesToBase64(row.value("data_nonce", Json()));
        d.id = requiredText(row, "id");
        d.version = requiredInteger(row, "version");
        d.checksum = requiredText(row, "checksum");
        d.dataSizeBytes = requiredInteger(row, "data_size_bytes");
        d.lastModifiedByDevice = requiredText(row, "last_modified_by_device");
        d.lastModifiedAt = requiredTimestamp(row, "last_modified_at");
        d.groupId = optionalText(row, "parent_group_id");
        d.createdAt = requiredTimestamp(row, "created_at");
        d.encryptionAlgorithm = textOr(row, "encryption_algorithm", QStringLiteral("AES-256-GCM"));
        d.encryptionVersion = integerOr(row, "encryption_version", 2);
        co_return d;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowRead(
        failure, m_names.fullReadLabel, message("Failed to download %1"), ids(groupId), false);
}

Task<QString> FolderTable::insert(EncryptedRowFields record, std::optional<QString> parentId)
{
    const std::optional<QString> userId = m_backend.currentUserId();
    if (!userId)
        throw SyncException(QStringLiteral("Cannot upload: not authenticated"),
            { .direction = QStringLiteral("upload") });
    Json row = Json::object();
    row["id"] = record.id.toStdString();
    row["user_id"] = userId->toStdString();
    row.update(rowColumns(record, parentId));
    row["status"] = std::string("active");
    const BackendClient* client = m_backend.client;
    const QString table = QString::fromLatin1(m_names.table);
    std::exception_ptr failure;
    try {
        Task<RestResult> pending4 = m_runner.run<RestResult>(
            [client, table, row]() { return client->from(table).insert(row).execute(); },
            QString::fromLatin1(m_names.uploadLabel),
            RunOptions { .direction = QStringLiteral("upload") });
        co_await pending4;
        co_return record.id;
    } catch (const BackendQueryError& e) {
        if (!SyncIdentityTakenException::isIdentityTaken(e))
            throw;
        failure = std::current_exception();
    }
    // A row we can read is our own earlier insert whose answer was lost (row rules hide other
    // accounts' rows): settle it as the version-checked update would.
    const std::optional<RemoteFolderRowFields> mine = co_await readMetadata(record.id);
    if (mine) {
        if (mine->checksum != record.checksum)
            co_await update(record, parentId);
        co_return record.id;
    }
    throw SyncIdentityTakenException(
        record.id, QString::fromLatin1(m_names.kind), { .cause = ErrorCause::of(failure) });
}

Task<QString> FolderTable::upload(EncryptedRowFields record, std::optional<QString> parentId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        co_return co_await insert(record, parentId);
    } catch (const SyncIdentityTakenException&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrite(
        failure, m_names.uploadLabel, message("Failed to upload %1"), ids(record.id), false);
}

Task<QString> FolderTable::update(EncryptedRowFields record, std::optional<QString> parentId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const std::optional<RemoteFolderRowFields> cloud = co_await readMetadata(record.id);
        if (!cloud) {
            co_await insert(record, parentId);
            co_return record.checksum;
        }
        const auto conflict = [&](const QString& text) {
            SyncConflictException::Options options { .localVersion = record.version,
                .cloudVersion = cloud->version };
            const SyncItemIds i = ids(record.id);
            options.strategyGroupId = i.strategyGroupId;
            options.templateGroupId = i.templateGroupId;
            return SyncConflictException(text, options);
        };
        if (record.version < cloud->version)
            throw conflict(QStringLiteral("Version conflict: cloud has v%1, uploading v%2")
                               .arg(cloud->version)
                               .arg(record.version));
        if (record.version == cloud->version)
            co_return cloud->checksum;
        const BackendClient* client = m_backend.client;
        const QString table = QString::fromLatin1(m_names.table);
        const Json values = rowColumns(record, parentId);
        const std::string id = record.id.toStdString();
        const int64_t cloudVersion = cloud->version;
        Task<RestResult> pending5 = m_runner.run<RestResult>(
            [client, table, values, id, cloudVersion]() {
                return client->from(table)
                    .update(values)
                    .eq("id", id)
                    .eq("version", cloudVersion)
                    .returning()
                    .execute();
            },
            QString::fromLatin1(m_names.updateLabel),
            RunOptions { .direction = QStringLiteral("upload") });
        const RestResult changed = co_await pending5;
        if (!changed.rows.is_array() || changed.rows.empty())
            throw conflict(QStringLiteral("Concurrent modification detected"));
        co_return record.checksum;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrite(
        failure, m_names.updateLabel, message("Failed to update %1"), ids(record.id), true);
}

Task<void> FolderTable::simpleWrite(QString groupId, Json values, bool removeRow, const char* label,
    const char* operation, QString text)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const BackendClient* client = m_backend.client;
        const QString table = QString::fromLatin1(m_names.table);
        const std::string id = groupId.toStdString();
        Task<RestResult> pending6 = m_runner.run<RestResult>(
            [client, table, values, id, removeRow]() {
                RestQuery query = client->from(table);
                if (removeRow)
                    query.remove();
                else
                    query.update(values);
                return query.eq("id", id).execute();
            },
            QString::fromLatin1(label), RunOptions { .direction = QStringLiteral("upload") });
        co_await pending6;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrite(failure, operation, text, ids(groupId), false);
}

Task<void> FolderTable::softDelete(QString groupId, QString deviceId)
{
    return simpleWrite(groupId, deletionMark(deviceId), false, m_names.softDeleteLabel,
        "softDelete", message("Failed to soft delete %1"));
}

Task<void> FolderTable::restore(QString groupId)
{
    return simpleWrite(groupId,
        Json { { "deleted_at", nullptr }, { "deleted_by_device", nullptr } }, false,
        m_names.restoreLabel, m_names.restoreOperation, message("Failed to restore %1"));
}

Task<void> FolderTable::hardDelete(QString groupId)
{
    return simpleWrite(groupId, Json(), true, m_names.hardDeleteLabel, "hardDelete",
        message("Failed to hard delete %1"));
}

} // namespace remote_table

namespace {

using remote_table::FolderTableNames;
using remote_table::IdKind;

constexpr FolderTableNames kStrategyGroups { "strategy_groups", "strategy group",
    IdKind::strategyGroup, "fetchGroupMetadata", "fetchGroupMetadataSince", "fetchStrategyGroup",
    "uploadStrategyGroup", "updateStrategyGroup", "softDeleteGroup", "restoreGroup",
    "restoreStrategyGroup", "hardDeleteGroup", "Strategy group metadata fetch timed out" };

constexpr FolderTableNames kTemplateGroups { "template_groups", "template group",
    IdKind::templateGroup, "fetchTemplateGroupMetadata", "fetchTemplateGroupMetadataSince",
    "fetchTemplateGroup", "uploadTemplateGroup", "updateTemplateGroup", "softDeleteTemplateGroup",
    "restoreTemplateGroup", "restoreTemplateGroup", "hardDeleteTemplateGroup",
    "Template group metadata fetch timed out" };

template<typename Meta> Meta metadataAs(const RemoteFolderRowFields& fields)
{
    Meta meta;
    static_cast<RemoteFolderRowFields&>(meta) = fields;
    return meta;
}

template<typename Data> Data dataAs(const EncryptedRowFields& fields)
{
    Data data;
    static_cast<EncryptedRowFields&>(data) = fields;
    return data;
}

template<typename Meta>
Task<std::optional<Meta>> oneMetadata(Task<std::optional<RemoteFolderRowFields>> read)
{
    const auto fields = co_await read;
    if (!fields)
        co_return std::nullopt;
    co_return metadataAs<Meta>(*fields);
}

template<typename Meta>
Task<std::vector<Meta>> allMetadata(Task<std::vector<RemoteFolderRowFields>> read)
{
    const auto rows = co_await read;
    std::vector<Meta> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(metadataAs<Meta>(row));
    co_return out;
}

template<typename Data>
Task<std::optional<Data>> oneGroup(Task<std::optional<EncryptedRowFields>> read)
{
    const auto fields = co_await read;
    if (!fields)
        co_return std::nullopt;
    co_return dataAs<Data>(*fields);
}

} // namespace

RemoteStrategyGroupRepository::RemoteStrategyGroupRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_table(kStrategyGroups, std::move(backend), std::move(executor))
{
}

Task<std::optional<RemoteStrategyGroupMetadata>> RemoteStrategyGroupRepository::fetchMetadata(
    QString groupId)
{
    return oneMetadata<RemoteStrategyGroupMetadata>(m_table.fetchMetadata(groupId));
}

Task<std::vector<RemoteStrategyGroupMetadata>> RemoteStrategyGroupRepository::fetchMetadataSince(
    QString userId, std::optional<DateTime> since)
{
    return allMetadata<RemoteStrategyGroupMetadata>(m_table.fetchMetadataSince(userId, since));
}

Task<std::optional<EncryptedStrategyGroupData>> RemoteStrategyGroupRepository::fetchStrategyGroup(
    QString groupId)
{
    return oneGroup<EncryptedStrategyGroupData>(m_table.fetchGroup(groupId));
}

Task<QString> RemoteStrategyGroupRepository::uploadStrategyGroup(
    EncryptedStrategyGroupData record, std::optional<QString> parentId)
{
    return m_table.upload(record, parentId);
}

Task<QString> RemoteStrategyGroupRepository::updateStrategyGroup(
    EncryptedStrategyGroupData record, std::optional<QString> parentId)
{
    return m_table.update(record, parentId);
}

Task<void> RemoteStrategyGroupRepository::softDelete(QString groupId, QString deviceId)
{
    return m_table.softDelete(groupId, deviceId);
}

Task<void> RemoteStrategyGroupRepository::restoreStrategyGroup(QString groupId)
{
    return m_table.restore(groupId);
}

Task<void> RemoteStrategyGroupRepository::hardDelete(QString groupId)
{
    return m_table.hardDelete(groupId);
}

RemoteTemplateGroupRepository::RemoteTemplateGroupRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_table(kTemplateGroups, std::move(backend), std::move(executor))
{
}

Task<std::optional<RemoteTemplateGroupMetadata>> RemoteTemplateGroupRepository::fetchMetadata(
    QString groupId)
{
    return oneMetadata<RemoteTemplateGroupMetadata>(m_table.fetchMetadata(groupId));
}

Task<std::vector<RemoteTemplateGroupMetadata>> RemoteTemplateGroupRepository::fetchMetadataSince(
    QString userId, std::optional<DateTime> since)
{
    return allMetadata<RemoteTemplateGroupMetadata>(m_table.fetchMetadataSince(userId, since));
}

Task<std::optional<EncryptedTemplateGroupData>> RemoteTemplateGroupRepository::fetchTemplateGroup(
    QString groupId)
{
    return oneGroup<EncryptedTemplateGroupData>(m_table.fetchGroup(groupId));
}

Task<QString> RemoteTemplateGroupRepository::uploadTemplateGroup(
    EncryptedTemplateGroupData record, std::optional<QString> parentId)
{
    return m_table.upload(record, parentId);
}

Task<QString> RemoteTemplateGroupRepository::updateTemplateGroup(
    EncryptedTemplateGroupData record, std::optional<QString> parentId)
{
    return m_table.update(record, parentId);
}

Task<void> RemoteTemplateGroupRepository::softDelete(QString groupId, QString deviceId)
{
    return m_table.softDelete(groupId, deviceId);
}

Task<void> RemoteTemplateGroupRepository::restoreTemplateGroup(QString groupId)
{
    return m_table.restore(groupId);
}

Task<void> RemoteTemplateGroupRepository::hardDelete(QString groupId)
{
    return m_table.hardDelete(groupId);
}

} // namespace velmora
