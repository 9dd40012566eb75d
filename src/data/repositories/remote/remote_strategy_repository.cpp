#include "data/repositories/remote/remote_strategy_repository.h"

#include "data/repositories/remote/internal/remote_table_support.h"

#include "core/async/with_timeout.h"
#include "core/errors/backend_query_error.h"
#include "core/errors/network_exceptions.h"
#include "core/errors/storage_exceptions.h"
#include "core/platform_errors.h"
#include "core/utils/math_utils.h"
#include "data/network/transport/resilient_http_client.h"
#include "data/services/backend/backend_client.h"

#include <QSet>
#include <QUrlQuery>

#include <chrono>

namespace velmora {

using namespace remote_row_parsing;
using namespace remote_table;
using namespace std::chrono_literals;

namespace {

const QString kTable = QStringLiteral("strategies");
const QString kMetadataColumns = QStringLiteral("id, user_id, version, last_modified_at, "
                                                "last_modified_by_device, checksum, "
                                                "data_size_bytes, deleted_at, status");
const QString kPageColumns = QStringLiteral("id, version, last_modified_at, updated_at, "
                                            "deleted_at, status, last_modified_by_device, "
                                            "checksum, data_size_bytes");
constexpr auto kClientPageLimit = 2000ms;
constexpr auto kPageTimeout = 30000ms;

// The client route of a page missed its limit.
struct PageTooSlow : std::exception {
    const char* what() const noexcept override { return "page too slow"; }
};

QString addStrategyPrefix(const QString& id)
{
    if (id.startsWith(QLatin1String("strategy_")) || id.startsWith(QLatin1String("template_")))
        return id;
    return QStringLiteral("strategy_") + id;
}

QString bareGroupId(const std::optional<QString>& groupId)
{
    return groupId ? stripPrefix(*groupId, "strategygroup_") : QString();
}

SyncItemIds idsOf(const std::optional<QString>& id)
{
    return remote_table::idsOf(remote_table::IdKind::strategy, id);
}

SyncConflictException conflict(
    const QString& message, const EncryptedStrategyData& record, int64_t cloudVersion)
{
    return SyncConflictException(message,
        { .strategyId = record.id, .localVersion = record.version, .cloudVersion = cloudVersion });
}

} // namespace

RemoteStrategyRepository::RemoteStrategyRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_backend(std::move(backend))
    , m_runner(std::move(executor))
{
}

// ---- reads ----

Task<std::optional<RemoteStrategyMetadata>> RemoteStrategyRepository::readMetadata(
    QString strategyId)
{
    const QString bare = stripIdPrefix(strategyId);
    const BackendClient* client = m_backend.client;
    Task<Json> pending1 = m_runner.run<Json>(
        [client, bare]() {
            return client->from(kTable)
                .select(kMetadataColumns)
                .eq("id", bare.toStdString())
                .maybeSingle();
        },
        QStringLiteral("fetchStrategyMetadata"));
    const Json row = co_await pending1;
    if (row.is_null())
        co_return std::nullopt;
    RemoteStrategyMetadata m;
    m.id = addStrategyPrefix(requiredText(row, "id"));
    m.userId = requiredText(row, "user_id");
    m.version = requiredInteger(row, "version");
    m.lastModifiedAt = requiredTimestamp(row, "last_modified_at");
    m.lastModifiedByDevice = requiredText(row, "last_modified_by_device");
    m.checksum = requiredText(row, "checksum");
    m.dataSizeBytes = requiredInteger(row, "data_size_bytes");
    m.deletedAt = parseTimestampColumn(row.value("deleted_at", Json()));
    m.status = textOr(row, "status", QStringLiteral("active"));
    co_return m;
}

Task<std::optional<RemoteStrategyMetadata>> RemoteStrategyRepository::fetchMetadata(
    QString strategyId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        co_return co_await readMetadata(strategyId);
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowRead(failure, "fetchMetadata", QStringLiteral("Failed to fetch strategy metadata"),
        idsOf(strategyId), false);
}

Task<std::vector<RemoteStrategyMetadata>> RemoteStrategyRepository::fetchMetadataSince(
    QString userId, std::optional<DateTime> since)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        RowFilter filter = RowFilter::forSync(since);
        const std::vector<Json> rows = co_await paginatedQuery(std::move(filter), userId);
        std::vector<RemoteStrategyMetadata> out;
        out.reserve(rows.size());
        for (const Json& row : rows) {
            RemoteStrategyMetadata m;
            m.id = addStrategyPrefix(requiredText(row, "id"));
            m.userId = userId;
            m.version = requiredInteger(row, "version");
            m.lastModifiedAt = requiredTimestamp(row, "last_modified_at");
            m.updatedAt = parseTimestampColumn(row.value("updated_at", Json()));
            m.lastModifiedByDevice = textOr(row, "last_modified_by_device");
            m.checksum = textOr(row, "checksum");
            m.dataSizeBytes = integerOr(row, "data_size_bytes", 0);
            m.deletedAt = parseTimestampColumn(row.value("deleted_at", Json()));
            m.status = textOr(row, "status", QStringLiteral("active"));
            out.push_back(std::move(m));
        }
        co_return out;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowRead(failure, "fetchMetadataSince",
        QStringLiteral("Failed to fetch strategy metadata (delta sync)"), SyncItemIds {}, true);
}

Task<std::vector<Json>> RemoteStrategyRepository::paginatedQuery(RowFilter filter, QString userId)
{
    std::vector<Json> rows;
    QSet<QString> seen;
    for (int64_t page = 0;; ++page) {
        const int64_t from = page * pageSize;
        const int64_t to = from + pageSize - 1;
        Task<Json> pending2 = m_runner.run<Json>(
            [this, filter, from, to, userId]() { return fetchPageSmart(filter, from, to, userId); },
            QStringLiteral("Q page ") + QString::number(page),
            RunOptions { .perAttemptTimeout = kPageTimeout,
                .timeoutMessage = QStringLiteral("Strategy metadata fetch timed out") });
        const Json pageRows = co_await pending2;
        for (const Json& row : pageRows) {
            // A row whose update moved it to a later page while the read ran keeps its first
            // copy.
            const QString id = requiredText(row, "id");
            if (seen.contains(id))
                continue;
            seen.insert(id);
            rows.push_back(row);
        }
        if (static_cast<int64_t>(pageRows.size()) < pageSize)
            break;
    }
    co_return rows;
}

Task<Json> RemoteStrategyRepository::fetchPageSmart(
    RowFilter filter, int64_t from, int64_t to, QString userId)
{
    if (m_useDirectPageFetch == true)
        co_return co_await fetchPageDirect(filter, from, to, userId);
    if (!m_useDirectPageFetch)
        co_return co_await probeThenRoute(filter, from, to, userId);
    bool slow = false;
    try {
        auto pending3 = withTimeout(fetchPageViaClient(filter, from, to, userId), kClientPageLimit,
            [] { return std::make_exception_ptr(PageTooSlow()); });
        co_return co_await pending3;
    } catch (const PageTooSlow&) {
        slow = true;
    }
    if (slow)
        m_useDirectPageFetch = true;
    co_return co_await fetchPageDirect(filter, from, to, userId);
}

Task<Json> RemoteStrategyRepository::probeThenRoute(
    RowFilter filter, int64_t from, int64_t to, QString userId)
{
    if (!m_backend.sharedHttp) {
        Json rows = co_await fetchPageViaClient(filter, from, to, userId);
        m_useDirectPageFetch = false;
        co_return rows;
    }
    bool slow = false;
    try {
        auto pending4 = withTimeout(fetchPageViaClient(filter, from, to, userId), kClientPageLimit,
            [] { return std::make_exception_ptr(PageTooSlow()); });
        Json rows = co_await pending4;
        m_useDirectPageFetch = false;
        co_return rows;
    } catch (const PageTooSlow&) {
        slow = true;
    }
    if (slow)
        m_useDirectPageFetch = true;
    co_return co_await fetchPageDirect(filter, from, to, userId);
}

Task<Json> RemoteStrategyRepository::fetchPageViaClient(
    RowFilter filter, int64_t from, int64_t to, QString userId) const
{
    RestQuery query = m_backend.client->from(kTable);
    query.select(kPageColumns).eq(QStringLiteral("user_id"), userId.toStdString());
    filter.applyTo(query);
    query.order(QStringLiteral("updated_at"), false).order(QStringLiteral("id"), true);
    query.range(from, to);
    const RestResult result = co_await query.execute();
    co_return result.rows.is_array() ? result.rows : Json::array();
}

Task<Json> RemoteStrategyRepository::fetchPageDirect(
    RowFilter filter, int64_t from, int64_t to, QString userId) const
{
    if (!m_backend.sharedHttp)
        throw StateError(QStringLiteral(
            "Direct page fetch requires a shared ResilientHttpClient — none available"));
    HttpRequest request = m_backend.client->request("GET", QStringLiteral("/rest/v1/") + kTable);
    QUrlQuery params;
    QString select = kPageColumns;
    select.remove(u' ');
    params.addQueryItem(QStringLiteral("select"), select);
    params.addQueryItem(QStringLiteral("user_id"), QStringLiteral("eq.") + userId);
    params.addQueryItem(QStringLiteral("order"), QStringLiteral("updated_at.desc,id.asc"));
    for (const auto& [name, value] : filter.restParameters())
        params.addQueryItem(name, value);
    QUrl url = request.url;
    url.setQuery(params.query(QUrl::FullyEncoded), QUrl::StrictMode);
    request.url = url;
    request.setHeader("Range", QByteArray::number(from) + '-' + QByteArray::number(to));
    request.setHeader("Range-Unit", "items");
    request.setHeader("Accept", "application/json");
    request.setHeader("Accept-Profile", "public");
    const HttpResponse response = co_await m_backend.sharedHttp->send(std::move(request));
    const QString body = QString::fromUtf8(response.body);
    if (!response.isSuccess())
        throw NetworkException(
            QStringLiteral("PostgREST returned %1 — %2").arg(response.statusCode).arg(body),
            { .statusCode = response.statusCode });
    const Json decoded = Json::parse(response.body.toStdString(), nullptr, false);
    if (!decoded.is_array())
        throw FormatError(QStringLiteral("Expected JSON array from PostgREST, got ")
            + QString::fromLatin1(decoded.type_name()));
    co_return decoded;
}

Task<std::optional<EncryptedStrategyData>> RemoteStrategyRepository::fetchStrategy(
    QString strategyId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const QString bare = stripIdPrefix(strategyId);
        const BackendClient* client = m_backend.client;
        Task<Json> pending5 = m_runner.run<Json>(
            [client, bare]() {
                return client->from(kTable).select().eq("id", bare.toStdString()).maybeSingle();
            },
            QStringLiteral("fetchStrategy"));
        const Json row = co_await pending5;
        if (row.is_null())
            co_return std::nullopt;
        EncryptedStrategyData d;
        d.encryptedData = bytesToBase64(row.value("encrypted_data", Json()));
        d.nonce = bytesToBase64(row.value("data_nonce", Json()));
        d.id = addStrategyPrefix(requiredText(row, "id"));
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
    rethrowRead(failure, "fetchStrategy", QStringLiteral("Failed to download strategy"),
        idsOf(strategyId), false);
}

// ---- writes ----

Task<QString> RemoteStrategyRepository::insert(
    EncryptedStrategyData record, std::optional<QString> groupId)
{
    const std::optional<QString> userId = m_backend.currentUserId();
    if (!userId)
        throw SyncException(QStringLiteral("Cannot upload: not authenticated"),
            { .direction = QStringLiteral("upload") });
    Json row = Json::object();
    row["id"] = stripIdPrefix(record.id).toStdString();
    row["user_id"] = userId->toStdString();
    row["group_id"] = nullableText(bareGroupId(groupId));
    row.update(payloadColumns(record));
    row["version"] = record.version;
    row["checksum"] = record.checksum.toStdString();
    row["last_modified_at"] = utcText(record.lastModifiedAt).toStdString();
    row["last_modified_by_device"] = record.lastModifiedByDevice.toStdString();
    row["data_size_bytes"] = record.dataSizeBytes;
    if (record.createdAt)
        row["created_at"] = utcText(*record.createdAt).toStdString();
    const BackendClient* client = m_backend.client;
    std::exception_ptr failure;
    try {
        Task<RestResult> pending6 = m_runner.run<RestResult>(
            [client, row]() { return client->from(kTable).insert(row).execute(); },
            QStringLiteral("uploadStrategy"), RunOptions { .direction = QStringLiteral("upload") });
        co_await pending6;
        co_return record.id;
    } catch (const BackendQueryError& e) {
        if (!SyncIdentityTakenException::isIdentityTaken(e))
            throw;
        failure = std::current_exception();
    }
    // An insert whose answer was lost after it committed meets its own row when retried. Row
    // rules hide other accounts' rows, so a row we can read is ours: the same payload is done,
    // another one goes on as the version-checked update.
    const std::optional<RemoteStrategyMetadata> mine = co_await readMetadata(record.id);
    if (mine) {
        if (mine->checksum == record.checksum)
            co_return record.id;
        co_await updateStrategy(record, groupId);
        co_return record.id;
    }
    throw SyncIdentityTakenException(
        record.id, QStringLiteral("strategy"), { .cause = ErrorCause::of(failure) });
}

Task<QString> RemoteStrategyRepository::uploadStrategy(
    EncryptedStrategyData record, std::optional<QString> groupId)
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
    rethrowWrite(failure, "uploadStrategy", QStringLiteral("Failed to upload strategy"),
        idsOf(record.id), false);
}

Task<QString> RemoteStrategyRepository::updateStrategy(
    EncryptedStrategyData record, std::optional<QString> groupId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const std::optional<RemoteStrategyMetadata> cloud = co_await readMetadata(record.id);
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
        values["group_id"] = nullableText(bareGroupId(groupId));
        values.update(payloadColumns(record));
        values["version"] = record.version;
        values["checksum"] = record.checksum.toStdString();
        values["last_modified_at"] = utcText(record.lastModifiedAt).toStdString();
        values["last_modified_by_device"] = record.lastModifiedByDevice.toStdString();
        values["data_size_bytes"] = record.dataSizeBytes;
        const BackendClient* client = m_backend.client;
        const std::string bare = stripIdPrefix(record.id).toStdString();
        const int64_t cloudVersion = cloud->version;
        Task<RestResult> pending7 = m_runner.run<RestResult>(
            [client, values, bare, cloudVersion]() {
                return client->from(kTable)
                    .update(values)
                    .eq("id", bare)
                    .eq("version", cloudVersion)
                    .returning()
                    .execute();
            },
            QStringLiteral("updateStrategy"), RunOptions { .direction = QStringLiteral("upload") });
        const RestResult changed = co_await pending7;
        if (!changed.rows.is_array() || changed.rows.empty())
            throw conflict(
                QStringLiteral("Concurrent modification detected"), record, cloudVersion);
        co_return record.checksum;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrite(failure, "updateStrategy", QStringLiteral("Failed to update strategy"),
        idsOf(record.id), true);
}

Task<void> RemoteStrategyRepository::forceUpdateStrategy(EncryptedStrategyData record)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const std::optional<RemoteStrategyMetadata> cloud = co_await readMetadata(record.id);
        if (!cloud) {
            co_await insert(record, std::nullopt);
            co_return;
        }
        Json values = payloadColumns(record);
        values["version"] = std::max(record.version, cloud->version) + 1;
        values["checksum"] = record.checksum.toStdString();
        values["last_modified_at"] = utcText(DateTime::now()).toStdString();
        values["last_modified_by_device"] = record.lastModifiedByDevice.toStdString();
        values["data_size_bytes"] = record.dataSizeBytes;
        const BackendClient* client = m_backend.client;
        const std::string bare = stripIdPrefix(record.id).toStdString();
        Task<RestResult> pending8 = m_runner.run<RestResult>(
            [client, values, bare]() {
                return client->from(kTable).update(values).eq("id", bare).returning().execute();
            },
            QStringLiteral("forceUpdateStrategy"),
            RunOptions { .direction = QStringLiteral("upload") });
        const RestResult changed = co_await pending8;
        if (!changed.rows.is_array() || changed.rows.empty())
            co_await insert(record, std::nullopt);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrite(failure, "forceUpdateStrategy", QStringLiteral("Failed to force update strategy"),
        idsOf(record.id), false);
}

Task<void> RemoteStrategyRepository::softDelete(QString strategyId, QString deviceId)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const std::optional<RemoteStrategyMetadata> cloud = co_await readMetadata(strategyId);
        if (!cloud || cloud->deletedAt)
            co_return;
        const Json values = deletionMark(deviceId);
        const BackendClient* client = m_backend.client;
        const std::string bare = stripIdPrefix(strategyId).toStdString();
        Task<RestResult> pending9 = m_runner.run<RestResult>(
            [client, values, bare]() {
                return client->from(kTable).update(values).eq("id", bare).returning().execute();
            },
            QStringLiteral("softDeleteStrategy"),
            RunOptions { .direction = QStringLiteral("upload") });
        co_await pending9;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrite(failure, "softDelete", QStringLiteral("Failed to soft delete strategy"),
        idsOf(strategyId), false);
}

Task<void> RemoteStrategyRepository::restoreStrategy(QString strategyId)
{
    m_backend.ensureOnline();
    Task<void> restoring
        = procedureOrTable(m_backend.client, &m_runner, stripIdPrefix(strategyId).toStdString(),
            { kTable, QStringLiteral("restore_strategy"), "p_strategy_id", false,
                QStringLiteral("restoreStrategy"), "restoreStrategy",
                QStringLiteral("Failed to restore strategy"), idsOf(strategyId) });
    co_await restoring;
}

Task<void> RemoteStrategyRepository::hardDelete(QString strategyId)
{
    m_backend.ensureOnline();
    Task<void> deleting
        = procedureOrTable(m_backend.client, &m_runner, stripIdPrefix(strategyId).toStdString(),
            { kTable, QStringLiteral("permanent_delete_strategy"), "p_strategy_id", true,
                QStringLiteral("hardDeleteStrategy"), "hardDelete",
                QStringLiteral("Failed to hard delete strategy"), idsOf(strategyId) });
    co_await deleting;
}

} // namespace velmora
