#pragma once

// The record operations the four sync tables share, over one table's traits: the single-row
// reads, the paged delta read, the insert with its lost-answer settling, the version-checked
// update and the soft delete of a row read first. Included by the repositories' sources only.

#include "data/repositories/remote/internal/remote_table_support.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/errors/backend_query_error.h"
#include "core/errors/network_exceptions.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"

#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::remote_table {

// What one table's records differ by.
template<typename Metadata> struct TableTraits {
    QString table;
    IdKind idKind;
    // "strategy", "template", "strategy group" or "template group": messages and taken ids.
    QString kind;
    QString metadataColumns;
    // Call labels; the write labels double as the operation of a backend refusal.
    QString metadataLabel;
    QString fullReadLabel;
    QString uploadLabel;
    QString updateLabel;
    QString softDeleteLabel;
    // The table's form of a local id.
    QString (*cloudId)(const QString& id);
    // The local form of a row's id.
    QString (*localId)(const QString& id);
    Metadata (*metadataOf)(const Json& row);
    // The folder column of a write: "group_id" of a play, "parent_group_id" of a folder.
    const char* groupColumn;
    // The folder id as the table stores it.
    QString (*groupValue)(const QString& groupId);
    // Folders are stamped "active" on insert; templates too.
    bool insertsStatus;
    // Plays and templates keep their own creation time; a folder row gets the server's.
    bool sendsCreatedAt;
    // Folder rows always carry their creation time.
    bool requiresCreatedAt;
    // Plays and templates refuse a different payload at the cloud's version; folders take the
    // cloud's checksum then.
    bool comparesAtEqualVersion;
};

// The sync columns every full row carries, read from `row` with the table's id and folder
// column.
template<typename Metadata>
EncryptedRowFields encryptedRowOf(const Json& row, const TableTraits<Metadata>& traits)
{
    using namespace remote_row_parsing;
    EncryptedRowFields d;
    d.encryptedData = bytesToBase64(row.value("encrypted_data", Json()));
    d.nonce = bytesToBase64(row.value("data_nonce", Json()));
    d.id = traits.localId(requiredText(row, "id"));
    d.groupId = optionalText(row, traits.groupColumn);
    if (d.groupId && d.groupId->isEmpty())
        d.groupId.reset();
    d.version = requiredInteger(row, "version");
    d.checksum = requiredText(row, "checksum");
    d.dataSizeBytes = requiredInteger(row, "data_size_bytes");
    d.lastModifiedByDevice = requiredText(row, "last_modified_by_device");
    d.lastModifiedAt = requiredTimestamp(row, "last_modified_at");
    if (traits.requiresCreatedAt)
        d.createdAt = requiredTimestamp(row, "created_at");
    d.encryptionAlgorithm = textOr(row, "encryption_algorithm", QStringLiteral("AES-256-GCM"));
    d.encryptionVersion = integerOr(row, "encryption_version", 2);
    return d;
}

// The sync columns every cloud row has, each required but the update and deletion times.
template<typename Metadata> void readSyncColumns(const Json& row, Metadata& m)
{
    using namespace remote_row_parsing;
    m.userId = requiredText(row, "user_id");
    m.version = requiredInteger(row, "version");
    m.lastModifiedAt = requiredTimestamp(row, "last_modified_at");
    m.updatedAt = parseTimestampColumn(row.value("updated_at", Json()));
    m.lastModifiedByDevice = requiredText(row, "last_modified_by_device");
    m.checksum = requiredText(row, "checksum");
    m.deletedAt = parseTimestampColumn(row.value("deleted_at", Json()));
}

// The sync columns of a play or template row, every one required but the times and the status.
template<typename Metadata>
Metadata rowMetadataOf(const Json& row, QString (*localId)(const QString& id))
{
    using namespace remote_row_parsing;
    Metadata m;
    m.id = localId(requiredText(row, "id"));
    readSyncColumns(row, m);
    m.dataSizeBytes = requiredInteger(row, "data_size_bytes");
    m.status = textOr(row, "status", QStringLiteral("active"));
    return m;
}

// The written columns of a record other than its id and owner, added to `values` (an object).
template<typename Metadata>
void addWrittenColumns(Json& values, const EncryptedRowFields& record,
    const std::optional<QString>& groupId, const TableTraits<Metadata>& traits)
{
    const QString group = groupId ? traits.groupValue(*groupId) : QString();
    values[traits.groupColumn]
        = groupId && !group.isEmpty() ? Json(group.toStdString()) : Json(nullptr);
    addPayloadColumns(values, record);
    values["version"] = record.version;
    values["checksum"] = record.checksum.toStdString();
    values["last_modified_at"] = utcText(record.lastModifiedAt).toStdString();
    values["last_modified_by_device"] = record.lastModifiedByDevice.toStdString();
    values["data_size_bytes"] = record.dataSizeBytes;
}

template<typename Metadata>
Json writtenColumns(const EncryptedRowFields& record, const std::optional<QString>& groupId,
    const TableTraits<Metadata>& traits)
{
    Json values = Json::object();
    addWrittenColumns(values, record, groupId, traits);
    return values;
}

// The record of one kind over the shared fields.
template<typename Data> Data rowAs(const EncryptedRowFields& fields)
{
    Data data;
    static_cast<EncryptedRowFields&>(data) = fields;
    return data;
}

SyncConflictException conflictOf(
    const QString& message, IdKind kind, const QString& id, int64_t local, int64_t cloud);

// Reads the rows of a delta read page by page until a short page; a row whose update moved it
// to a later page while the read ran keeps its first copy.
Task<std::vector<Json>> pagedRows(const RepositoryRunner* runner, int64_t pageSize,
    std::function<Task<Json>(int64_t from)> fetchPage, std::function<QString(int64_t page)> label,
    RunOptions options);

// One table's record operations. Ids are taken in any form `cloudId` accepts. UI thread.
template<typename Metadata> class TableRecords {
public:
    TableRecords(TableTraits<Metadata> traits, RemoteBackend backend,
        std::shared_ptr<RequestExecutor> executor)
        : m_traits(std::move(traits))
        , m_backend(std::move(backend))
        , m_runner(std::move(executor))
    {
    }

    const TableTraits<Metadata>& traits() const { return m_traits; }
    const RemoteBackend& backend() const { return m_backend; }
    const RepositoryRunner& runner() const { return m_runner; }

    SyncItemIds ids(const std::optional<QString>& id) const { return idsOf(m_traits.idKind, id); }
    QString message(const char* text) const { return QString::fromLatin1(text).arg(m_traits.kind); }

    // The row's sync columns, without the offline check and the mapping of failures.
    Task<std::optional<Metadata>> readMetadata(QString id) const
    {
        const BackendClient* client = m_backend.client;
        const QString table = m_traits.table;
        const QString columns = m_traits.metadataColumns;
        const std::string cloud = m_traits.cloudId(id).toStdString();
        Task<Json> reading = m_runner.run<Json>(
            [client, table, columns, cloud]() {
                return client->from(table).select(columns).eq("id", cloud).maybeSingle();
            },
            m_traits.metadataLabel);
        const Json row = co_await reading;
        if (row.is_null())
            co_return std::nullopt;
        co_return m_traits.metadataOf(row);
    }

    Task<std::optional<Metadata>> fetchMetadata(QString id) const
    {
        m_backend.ensureOnline();
        std::exception_ptr failure;
        try {
            co_return co_await readMetadata(id);
        } catch (...) {
            failure = std::current_exception();
        }
        rethrowRead(
            failure, "fetchMetadata", message("Failed to fetch %1 metadata"), ids(id), false);
    }

    // The user's rows by pages of `pageSize`, read by `fetchPage`; `label` names each page call.
    // Rows are parsed by `parse`, by default the table's metadata reader.
    Task<std::vector<Metadata>> fetchMetadataSince(int64_t pageSize,
        std::function<Task<Json>(int64_t from)> fetchPage,
        std::function<QString(int64_t page)> label, RunOptions options,
        std::function<Metadata(const Json&)> parse = {}) const
    {
        if (!parse)
            parse = m_traits.metadataOf;
        m_backend.ensureOnline();
        std::exception_ptr failure;
        try {
            const std::vector<Json> rows = co_await pagedRows(
                &m_runner, pageSize, std::move(fetchPage), std::move(label), std::move(options));
            std::vector<Metadata> out;
            out.reserve(rows.size());
            for (const Json& row : rows)
                out.push_back(parse(row));
            co_return out;
        } catch (...) {
            failure = std::current_exception();
        }
        rethrowRead(failure, "fetchMetadataSince",
            message("Failed to fetch %1 metadata (delta sync)"), SyncItemIds {}, true);
    }

    // The full row with its sealed payload.
    Task<std::optional<EncryptedRowFields>> fetchRow(QString id) const
    {
        m_backend.ensureOnline();
        std::exception_ptr failure;
        try {
            const BackendClient* client = m_backend.client;
            const QString table = m_traits.table;
            const std::string cloud = m_traits.cloudId(id).toStdString();
            Task<Json> reading = m_runner.run<Json>(
                [client, table, cloud]() {
                    return client->from(table).select().eq("id", cloud).maybeSingle();
                },
                m_traits.fullReadLabel);
            const Json row = co_await reading;
            if (row.is_null())
                co_return std::nullopt;
            co_return encryptedRowOf(row, m_traits);
        } catch (...) {
            failure = std::current_exception();
        }
        rethrowRead(failure, m_traits.fullReadLabel.toLatin1().constData(),
            message("Failed to download %1"), ids(id), false);
    }

    // Inserts the row for the signed-in user; the record's id.
    Task<QString> upload(EncryptedRowFields record, std::optional<QString> groupId) const
    {
        co_await uploadChecked(record, groupId, false);
        co_return record.id;
    }

    // The upload with its own failures, as the writes that fall back to it report them inside
    // theirs; the checksum the cloud holds afterwards. An insert that met our own row goes on as
    // the version-checked update: its conflict passes unchanged when `passConflicts`.
    Task<QString> uploadChecked(
        EncryptedRowFields record, std::optional<QString> groupId, bool passConflicts) const
    {
        m_backend.ensureOnline();
        std::exception_ptr failure;
        try {
            co_return co_await insert(record, groupId);
        } catch (const SyncIdentityTakenException&) {
            throw;
        } catch (const SyncConflictException&) {
            if (passConflicts)
                throw;
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        rethrowWrite(failure, m_traits.uploadLabel.toLatin1().constData(),
            message("Failed to upload %1"), ids(record.id), false);
    }

    // Writes over the cloud row only while it still has the version read first; inserts when
    // there is no row. A row `listedAbsent` from the caller's listing is inserted unread: a row
    // made since then meets the insert's key and takes the read and the checks from there. The
    // checksum the cloud holds afterwards.
    Task<QString> update(
        EncryptedRowFields record, std::optional<QString> groupId, bool listedAbsent = false) const
    {
        m_backend.ensureOnline();
        std::exception_ptr failure;
        try {
            // The nested read and insert report their failures as their own operations do;
            // this write wraps them, so the caller sees the update failing with them as cause.
            if (listedAbsent)
                co_return co_await uploadChecked(record, groupId, true);
            const std::optional<Metadata> cloud = co_await fetchMetadata(record.id);
            if (!cloud)
                co_return co_await uploadChecked(record, groupId, true);
            if (record.version < cloud->version)
                throw conflictOf(QStringLiteral("Version conflict: cloud has v%1, uploading v%2")
                                     .arg(cloud->version)
                                     .arg(record.version),
                    m_traits.idKind, record.id, record.version, cloud->version);
            if (record.version == cloud->version) {
                // A deleted row holds nothing we would send: writing it is the user's choice.
                if (cloud->deletedAt)
                    throw conflictOf(QStringLiteral("The cloud's row was deleted"), m_traits.idKind,
                        record.id, record.version, cloud->version);
                if (!m_traits.comparesAtEqualVersion)
                    co_return cloud->checksum;
                // This device's own write of this version whose answer or local stamp never
                // came (a lost answer, a kill): sealed afresh, the same version differs only in
                // its nonce. Every save moves the version on, so it holds what we would send.
                if (!record.lastModifiedByDevice.isEmpty()
                    && cloud->lastModifiedByDevice == record.lastModifiedByDevice)
                    co_return cloud->checksum;
                if (record.checksum != cloud->checksum)
                    throw conflictOf(QStringLiteral("Checksum mismatch at same version"),
                        m_traits.idKind, record.id, record.version, cloud->version);
            }
            const BackendClient* client = m_backend.client;
            const QString table = m_traits.table;
            const Json values = writtenColumns(record, groupId, m_traits);
            const std::string id = m_traits.cloudId(record.id).toStdString();
            const int64_t cloudVersion = cloud->version;
            Task<RestResult> writing = m_runner.run<RestResult>(
                [client, table, values, id, cloudVersion]() {
                    return client->from(table)
                        .update(values)
                        .eq("id", id)
                        .eq("version", cloudVersion)
                        .returning()
                        .execute();
                },
                m_traits.updateLabel, RunOptions { .direction = QStringLiteral("upload") });
            const RestResult changed = co_await writing;
            if (!changed.rows.is_array() || changed.rows.empty()) {
                // A retry of a write that committed but lost its answer finds the version moved
                // on by itself: the row holding exactly this payload is that write.
                const std::optional<Metadata> now = co_await fetchMetadata(record.id);
                if (now && now->version == record.version && now->checksum == record.checksum)
                    co_return record.checksum;
                throw conflictOf(QStringLiteral("Concurrent modification detected"),
                    m_traits.idKind, record.id, record.version, cloudVersion);
            }
            co_return record.checksum;
        } catch (...) {
            failure = std::current_exception();
        }
        rethrowWrite(failure, m_traits.updateLabel.toLatin1().constData(),
            message("Failed to update %1"), ids(record.id), true);
    }

    // Marks the row deleted by `deviceId` unless there is none or it is deleted already.
    Task<void> softDeleteRead(QString id, QString deviceId) const
    {
        m_backend.ensureOnline();
        std::exception_ptr failure;
        try {
            const std::optional<Metadata> cloud = co_await fetchMetadata(id);
            if (!cloud || cloud->deletedAt)
                co_return;
            const Json values = deletionMark(deviceId);
            const BackendClient* client = m_backend.client;
            const QString table = m_traits.table;
            const std::string cloudId = m_traits.cloudId(id).toStdString();
            Task<RestResult> writing = m_runner.run<RestResult>(
                [client, table, values, cloudId]() {
                    return client->from(table)
                        .update(values)
                        .eq("id", cloudId)
                        .returning()
                        .execute();
                },
                m_traits.softDeleteLabel, RunOptions { .direction = QStringLiteral("upload") });
            co_await writing;
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        rethrowWrite(failure, "softDelete", message("Failed to soft delete %1"), ids(id), false);
    }

    // The insert under the upload label, without the offline check and the mapping of failures.
    // The checksum the cloud holds afterwards.
    Task<QString> insert(EncryptedRowFields record, std::optional<QString> groupId) const
    {
        const std::optional<QString> userId = m_backend.currentUserId();
        if (!userId)
            throw SyncException(QStringLiteral("Cannot upload: not authenticated"),
                { .direction = QStringLiteral("upload") });
        // Shared by the attempts: the row carries the whole sealed payload.
        const auto row = std::make_shared<Json>(Json::object());
        (*row)["id"] = m_traits.cloudId(record.id).toStdString();
        (*row)["user_id"] = userId->toStdString();
        addWrittenColumns(*row, record, groupId, m_traits);
        if (m_traits.insertsStatus)
            (*row)["status"] = std::string("active");
        if (m_traits.sendsCreatedAt && record.createdAt)
            (*row)["created_at"] = utcText(*record.createdAt).toStdString();
        const BackendClient* client = m_backend.client;
        const QString table = m_traits.table;
        std::exception_ptr failure;
        try {
            Task<RestResult> writing = m_runner.run<RestResult>(
                [client, table, row = std::shared_ptr<const Json>(row)]() {
                    return client->from(table).insert(*row).execute();
                },
                m_traits.uploadLabel, RunOptions { .direction = QStringLiteral("upload") });
            co_await writing;
            co_return record.checksum;
        } catch (const BackendQueryError& e) {
            if (!SyncIdentityTakenException::isIdentityTaken(e))
                throw;
            failure = std::current_exception();
        }
        // An insert whose answer was lost after it committed meets its own row when retried.
        // Row rules hide other accounts' rows, so a row we can read is ours: the same payload is
        // done, another one goes on as the version-checked update.
        const std::optional<Metadata> mine = co_await readMetadata(record.id);
        if (mine) {
            if (mine->checksum == record.checksum && !mine->deletedAt)
                co_return record.checksum;
            co_return co_await update(record, groupId);
        }
        throw SyncIdentityTakenException(
            record.id, m_traits.kind, { .cause = ErrorCause::of(failure) });
    }

private:
    TableTraits<Metadata> m_traits;
    RemoteBackend m_backend;
    RepositoryRunner m_runner;
};

} // namespace velmora::remote_table
