#include "data/repositories/remote/remote_strategy_repository.h"

#include "data/repositories/remote/internal/table_records.h"

#include "core/async/with_timeout.h"
#include "core/errors/backend_query_error.h"
#include "core/errors/network_exceptions.h"
#include "core/errors/storage_exceptions.h"
#include "core/platform_errors.h"
#include "core/utf8.h"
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

const QString kStrategiesTable = QStringLiteral("strategies");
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

SyncItemIds idsOf(const std::optional<QString>& id)
{
    return remote_table::idsOf(remote_table::IdKind::strategy, id);
}

RemoteStrategyMetadata metadataOf(const Json& row)
{
    return rowMetadataOf<RemoteStrategyMetadata>(row, addStrategyPrefix);
}

QString bareGroup(const QString& groupId)
{
    return stripPrefix(groupId, "strategygroup_");
}

TableTraits<RemoteStrategyMetadata> strategyTraits()
{
    return { .table = kStrategiesTable,
        .idKind = IdKind::strategy,
        .kind = QStringLiteral("strategy"),
        .metadataColumns = kMetadataColumns,
        .metadataLabel = QStringLiteral("fetchStrategyMetadata"),
        .fullReadLabel = QStringLiteral("fetchStrategy"),
        .uploadLabel = QStringLiteral("uploadStrategy"),
        .updateLabel = QStringLiteral("updateStrategy"),
        .softDeleteLabel = QStringLiteral("softDeleteStrategy"),
        .cloudId = stripIdPrefix,
        .localId = addStrategyPrefix,
        .metadataOf = metadataOf,
        .groupColumn = "group_id",
        .groupValue = bareGroup,
        .insertsStatus = false,
        .sendsCreatedAt = true,
        .requiresCreatedAt = false,
        .comparesAtEqualVersion = true };
}

} // namespace

RemoteStrategyRepository::RemoteStrategyRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_backend(backend)
    , m_runner(executor)
    , m_records(std::make_unique<TableRecords<RemoteStrategyMetadata>>(
          strategyTraits(), std::move(backend), std::move(executor)))
{
}

RemoteStrategyRepository::~RemoteStrategyRepository() = default;

// ---- reads ----

Task<std::optional<RemoteStrategyMetadata>> RemoteStrategyRepository::fetchMetadata(
    QString strategyId)
{
    return m_records->fetchMetadata(strategyId);
}

Task<std::vector<RemoteStrategyMetadata>> RemoteStrategyRepository::fetchMetadataSince(
    QString userId, std::optional<DateTime> since)
{
    const RowFilter filter = RowFilter::forSync(since);
    // Page rows leave out the owner, and their device and checksum may still be empty.
    const auto parse = [userId](const Json& row) {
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
        return m;
    };
    return m_records->fetchMetadataSince(
        pageSize,
        [this, filter, userId](
            int64_t from) { return fetchPageSmart(filter, from, from + pageSize - 1, userId); },
        [](int64_t page) { return QStringLiteral("Q page ") + QString::number(page); },
        RunOptions { .perAttemptTimeout = kPageTimeout,
            .timeoutMessage = QStringLiteral("Strategy metadata fetch timed out") },
        parse);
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
    RestQuery query = m_backend.client->from(kStrategiesTable);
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
    HttpRequest request
        = m_backend.client->request("GET", QStringLiteral("/rest/v1/") + kStrategiesTable);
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
    // The body is read whole as UTF-8; bytes that are not fail the page here.
    const QString body = decodeUtf8Strict(QByteArrayView(response.body));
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
    const std::optional<EncryptedRowFields> row = co_await m_records->fetchRow(strategyId);
    if (!row)
        co_return std::nullopt;
    co_return rowAs<EncryptedStrategyData>(*row);
}

// ---- writes ----

Task<QString> RemoteStrategyRepository::uploadStrategy(
    EncryptedStrategyData record, std::optional<QString> groupId)
{
    return m_records->upload(record, groupId);
}

Task<QString> RemoteStrategyRepository::updateStrategy(
    EncryptedStrategyData record, std::optional<QString> groupId, bool listedAbsent)
{
    return m_records->update(record, groupId, listedAbsent);
}

Task<void> RemoteStrategyRepository::forceUpdateStrategy(EncryptedStrategyData record)
{
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        // The nested read and insert fail as their own operations do; this write wraps them.
        const std::optional<RemoteStrategyMetadata> cloud
            = co_await m_records->fetchMetadata(record.id);
        if (!cloud) {
            co_await m_records->upload(record, std::nullopt);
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
                return client->from(kStrategiesTable)
                    .update(values)
                    .eq("id", bare)
                    .returning()
                    .execute();
            },
            QStringLiteral("forceUpdateStrategy"),
            RunOptions { .direction = QStringLiteral("upload") });
        const RestResult changed = co_await pending8;
        if (!changed.rows.is_array() || changed.rows.empty())
            co_await m_records->upload(record, std::nullopt);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrite(failure, "forceUpdateStrategy", QStringLiteral("Failed to force update strategy"),
        idsOf(record.id), false);
}

Task<void> RemoteStrategyRepository::softDelete(QString strategyId, QString deviceId)
{
    return m_records->softDeleteRead(strategyId, deviceId);
}

Task<void> RemoteStrategyRepository::restoreStrategy(QString strategyId)
{
    m_backend.ensureOnline();
    Task<void> restoring
        = procedureOrTable(m_backend.client, &m_runner, stripIdPrefix(strategyId).toStdString(),
            { kStrategiesTable, QStringLiteral("restore_strategy"), "p_strategy_id", false,
                QStringLiteral("restoreStrategy"), "restoreStrategy",
                QStringLiteral("Failed to restore strategy"), idsOf(strategyId) });
    co_await restoring;
}

Task<void> RemoteStrategyRepository::hardDelete(QString strategyId)
{
    m_backend.ensureOnline();
    Task<void> deleting
        = procedureOrTable(m_backend.client, &m_runner, stripIdPrefix(strategyId).toStdString(),
            { kStrategiesTable, QStringLiteral("permanent_delete_strategy"), "p_strategy_id", true,
                QStringLiteral("hardDeleteStrategy"), "hardDelete",
                QStringLiteral("Failed to hard delete strategy"), idsOf(strategyId) });
    co_await deleting;
}

} // namespace velmora
