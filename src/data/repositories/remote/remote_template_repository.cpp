#include "data/repositories/remote/remote_template_repository.h"

#include "core/errors/backend_query_error.h"
#include "core/errors/network_exceptions.h"
#include "data/services/backend/backend_client.h"

#include <QSet>

#include <chrono>

namespace velmora {

using namespace remote_row_parsing;
using namespace remote_table;
using namespace std::chrono_literals;

namespace {

const QString kTable = QStringLiteral("templates");
const QString kMetadataColumns = QStringLiteral("id, user_id, version, last_modified_at, "
                                                "last_modified_by_device, checksum, "
                                                "data_size_bytes, deleted_at, status");
const QString kPageColumns = QStringLiteral("id, user_id, version, last_modified_at, updated_at, "
                                            "last_modified_by_device, checksum, data_size_bytes, "
                                            "deleted_at, status");
constexpr auto kPageTimeout = 30000ms;

QString addTemplatePrefix(const QString& id)
{
    if (id.startsWith(QLatin1String("strategy_")) || id.startsWith(QLatin1String("template_")))
        return id;
    return QStringLiteral("template_") + id;
}

SyncItemIds idsOf(const std::optional<QString>& id)
{
    return remote_table::idsOf(IdKind::templateItem, id);
}

SyncConflictException conflict(
    const QString& message, const EncryptedTemplateData& record, int64_t cloudVersion)
{
    return SyncConflictException(message,
        { .templateId = record.id, .localVersion = record.version, .cloudVersion = cloudVersion });
}

// Unlike play rows, template rows have no defaults for their sync columns.
RemoteTemplateMetadata metadataOf(const Json& row, bool withUpdatedAt)
{
    RemoteTemplateMetadata m;
    m.id = addTemplatePrefix(requiredText(row, "id"));
    m.userId = requiredText(row, "user_id");
    m.version = requiredInteger(row, "version");
    m.lastModifiedAt = requiredTimestamp(row, "last_modified_at");
    if (withUpdatedAt)
        m.updatedAt = parseTimestampColumn(row.value("updated_at", Json()));
    m.lastModifiedByDevice = requiredText(row, "last_modified_by_device");
    m.checksum = requiredText(row, "checksum");
    m.dataSizeBytes = requiredInteger(row, "data_size_bytes");
    m.deletedAt = parseTimestampColumn(row.value("deleted_at", Json()));
    m.status = textOr(row, "status", QStringLiteral("active"));
    return m;
}

Task<Json> fetchPage(const BackendClient* client, RowFilter filter, int64_t from, QString userId)
{
    RestQuery query = client->from(kTable);
    query.select(kPageColumns).eq(QStringLiteral("user_id"), userId.toStdString());
    filter.applyTo(query);
    query.order(QStringLiteral("updated_at"), false)
        .order(QStringLiteral("id"), true)
        .range(from, from + RemoteTemplateRepository::pageSize - 1);
    const RestResult result = co_await query.execute();
    co_return result.rows.is_array() ? result.rows : Json::array();
}

} // namespace

RemoteTemplateRepository::RemoteTemplateRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_backend(std::move(backend))
    , m_runner(std::move(executor))
{
}

Task<std::optional<RemoteTemplateMetadata>> RemoteTemplateRepository::readMetadata(
    QString templateId)
{
    const std::string bare = stripIdPrefix(templateId).toStdString();
    const BackendClient* client = m_backend.client;
    Task<Json> pending1 = m_runner.run<Json>(
        [client, bare]() {
            return client->from(kTable).select(kMetadataColumns).eq("id", bare).maybeSingle();
        },
        QStringLiteral("fetchTemplateMetadata"));
    const Json row = co_await pending1;
    if (row.is_null())
        co_return std::nullopt;
    co_return metadataOf(row, false);
}

Task<std::optional<RemoteTemplateMetadata>> RemoteTemplateRepository::fetchMetadata(
    QString templateId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        co_return co_await readMetadata(templateId);
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowRead(failure, "fetchMetadata", QStringLiteral("Failed to fetch template metadata"),
        idsOf(templateId), false);
}

Task<std::vector<RemoteTemplateMetadata>> RemoteTemplateRepository::fetchMetadataSince(
    QString userId, std::optional<DateTime> since)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const RowFilter filter = RowFilter::forSync(since);
        const BackendClient* client = m_backend.client;
        std::vector<RemoteTemplateMetadata> out;
        QSet<QString> seen;
        for (int64_t page = 0;; ++page) {
            const int64_t from = page * pageSize;
            Task<Json> pending2 = m_runner.run<Json>(
                [client, filter, from, userId]() {
                    return fetchPage(client, filter, from, userId);
                },
                QStringLiteral("fetchTemplateMetadataSince page ") + QString::number(page),
                RunOptions { .perAttemptTimeout = kPageTimeout,
                    .timeoutMessage = QStringLiteral("Template metadata fetch timed out") });
            const Json rows = co_await pending2;
            for (const Json& row : rows) {
                RemoteTemplateMetadata m = metadataOf(row, true);
                if (seen.contains(m.id))
                    continue;
                seen.insert(m.id);
                out.push_back(std::move(m));
            }
            if (static_cast<int64_t>(rows.size()) < pageSize)
                break;
        }
        co_return out;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowRead(failure, "fetchMetadataSince",
        QStringLiteral("Failed to fetch template metadata (delta sync)"), SyncItemIds {}, true);
}

Task<std::optional<EncryptedTemplateData>> RemoteTemplateRepository::fetchTemplate(
    QString templateId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const std::string bare = stripIdPrefix(templateId).toStdString();
        const BackendClient* client = m_backend.client;
        Task<Json> pending3 = m_runner.run<Json>(
            [client, bare]() { return client->from(kTable).select().eq("id", bare).maybeSingle(); },
            QStringLiteral("fetchTemplate"));
        const Json row = co_await pending3;
        if (row.is_null())
            co_return std::nullopt;
        EncryptedTemplateData d;
        d.encryptedData = bytesToBase64(row.value("encrypted_data", Json()));
        d.nonce = bytesToBase64(row.value("data_nonce", Json()));
        d.id = addTemplatePrefix(requiredText(row, "id"));
        d.groupId = optionalText(row, "group_id");
        if (d.groupId && d.groupId->isEmpty())
            d.groupId.reset();
        d.version = requiredInteger(row, "version");
        d.checksum = requiredText(row, "checksum");
        d.dataSizeBytes = requiredInteger(row, "data_size_bytes");
        d.lastModifiedByDevice = requiredText(row, "last_modified_by_device");
        d.lastModifiedAt = requiredTimestamp(row, "last_modified_at");
        d.encryptionAlgorithm = textOr(row, "encryption_algorithm", QStringLiteral("AES-256-GCM"));
        d.encryptionVersion = integerOr(row, "encryption_version", 2);
        co_return d;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowRead(failure, "fetchTemplate", QStringLiteral("Failed to download template"),
        idsOf(templateId), false);
}

Task<QString> RemoteTemplateRepository::insert(
    EncryptedTemplateData record, std::optional<QString> groupId)
{
    const std::optional<QString> userId = m_backend.currentUserId();
    if (!userId)
        throw SyncException(QStringLiteral("Cannot upload: not authenticated"),
            { .direction = QStringLiteral("upload") });
    Json row = Json::object();
    row["id"] = stripIdPrefix(record.id).toStdString();
    row["user_id"] = userId->toStdString();
    row["group_id"] = groupId ? Json(groupId->toStdString()) : Json(nullptr);
    row.update(payloadColumns(record));
    row["version"] = record.version;
    row["checksum"] = record.checksum.toStdString();
    row["last_modified_at"] = utcText(record.lastModifiedAt).toStdString();
    row["last_modified_by_device"] = record.lastModifiedByDevice.toStdString();
    row["data_size_bytes"] = record.dataSizeBytes;
    row["status"] = std::string("active");
    if (record.createdAt)
        row["created_at"] = utcText(*record.createdAt).toStdString();
    const BackendClient* client = m_backend.client;
    std::exception_ptr failure;
    try {
        Task<RestResult> pending4 = m_runner.run<RestResult>(
            [client, row]() { return client->from(kTable).insert(row).execute(); },
            QStringLiteral("uploadTemplate"), RunOptions { .direction = QStringLiteral("upload") });
        co_await pending4;
        co_return record.id;
    } catch (const BackendQueryError& e) {
        if (!SyncIdentityTakenException::isIdentityTaken(e))
            throw;
        failure = std::current_exception();
    }
    // As for plays: a row we can read is our own earlier insert whose answer was lost.
    const std::optional<RemoteTemplateMetadata> mine = co_await readMetadata(record.id);
    if (mine) {
        if (mine->checksum != record.checksum)
            co_await updateTemplate(record, groupId);
        co_return record.id;
    }
    throw SyncIdentityTakenException(
        record.id, QStringLiteral("template"), { .cause = ErrorCause::of(failure) });
}

Task<QString> RemoteTemplateRepository::uploadTemplate(
    EncryptedTemplateData record, std::optional<QString> groupId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        co_return co_await insert(record, groupId);
    } catch (const SyncIdentityTakenException&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrite(failure, "uploadTemplate", QStringLiteral("Failed to upload template"),
        idsOf(record.id), false);
}

Task<QString> RemoteTemplateRepository::updateTemplate(
    EncryptedTemplateData record, std::optional<QString> groupId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const std::optional<RemoteTemplateMetadata> cloud = co_await readMetadata(record.id);
        if (!cloud) {
            co_await insert(record, groupId);
            co_return record.checksum;
        }
        if (record.version < cloud->version)
            throw conflict(QStringLiteral("Version conflict: cloud has v%1, uploading v%2")
                               .arg(cloud->version)
                               .arg(record.version),
                record, cloud->version);
        if (record.version == cloud->version && record.checksum != cloud->checksum)
            throw conflict(
                QStringLiteral("Checksum mismatch at same version"), record, cloud->version);
        Json values = Json::object();
        values["group_id"] = groupId ? Json(groupId->toStdString()) : Json(nullptr);
        values.update(payloadColumns(record));
        values["version"] = record.version;
        values["checksum"] = record.checksum.toStdString();
        values["last_modified_at"] = utcText(record.lastModifiedAt).toStdString();
        values["last_modified_by_device"] = record.lastModifiedByDevice.toStdString();
        values["data_size_bytes"] = record.dataSizeBytes;
        const BackendClient* client = m_backend.client;
        const std::string bare = stripIdPrefix(record.id).toStdString();
        const int64_t cloudVersion = cloud->version;
        Task<RestResult> pending5 = m_runner.run<RestResult>(
            [client, values, bare, cloudVersion]() {
                return client->from(kTable)
                    .update(values)
                    .eq("id", bare)
                    .eq("version", cloudVersion)
                    .returning()
                    .execute();
            },
            QStringLiteral("updateTemplate"), RunOptions { .direction = QStringLiteral("upload") });
        const RestResult changed = co_await pending5;
        if (!changed.rows.is_array() || changed.rows.empty())
            throw conflict(
                QStringLiteral("Concurrent modification detected"), record, cloudVersion);
        co_return record.checksum;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrite(failure, "updateTemplate", QStringLiteral("Failed to update template"),
        idsOf(record.id), true);
}

Task<void> RemoteTemplateRepository::softDelete(QString templateId, QString deviceId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const std::optional<RemoteTemplateMetadata> cloud = co_await readMetadata(templateId);
        if (!cloud || cloud->deletedAt)
            co_return;
        const Json values = deletionMark(deviceId);
        const BackendClient* client = m_backend.client;
        const std::string bare = stripIdPrefix(templateId).toStdString();
        Task<RestResult> pending6 = m_runner.run<RestResult>(
            [client, values, bare]() {
                return client->from(kTable).update(values).eq("id", bare).returning().execute();
            },
            QStringLiteral("softDeleteTemplate"),
            RunOptions { .direction = QStringLiteral("upload") });
        co_await pending6;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrite(failure, "softDelete", QStringLiteral("Failed to soft delete template"),
        idsOf(templateId), false);
}

Task<void> RemoteTemplateRepository::restoreTemplate(QString templateId)
{
    m_backend.ensureOnline();
    Task<void> restoring
        = procedureOrTable(m_backend.client, &m_runner, stripIdPrefix(templateId).toStdString(),
            { kTable, QStringLiteral("restore_template"), "p_template_id", false,
                QStringLiteral("restoreTemplate"), "restoreTemplate",
                QStringLiteral("Failed to restore template"), idsOf(templateId) });
    co_await restoring;
}

Task<void> RemoteTemplateRepository::hardDelete(QString templateId)
{
    m_backend.ensureOnline();
    Task<void> deleting
        = procedureOrTable(m_backend.client, &m_runner, stripIdPrefix(templateId).toStdString(),
            { kTable, QStringLiteral("permanent_delete_template"), "p_template_id", true,
                QStringLiteral("hardDeleteTemplate"), "hardDelete",
                QStringLiteral("Failed to hard delete template"), idsOf(templateId) });
    co_await deleting;
}

} // namespace velmora
