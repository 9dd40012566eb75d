/*
 * Supplies the common parts of reading and writing remote tables: row filters, column values,
 * error translation, a write with a fallback, and a paged read. Failures given to rethrowRead or
 * rethrowWrite come out as a SupabaseException when the backend refused the query, and otherwise
 * as a SyncException with the item's id, unless the caller lets certain sync errors pass.
 * procedureOrTable sends its own failures through that translation, while pagedRows lets them out
 * as they are.
 */
#include "data/repositories/remote/internal/remote_table_support.h"

#include "core/errors/backend_query_error.h"
#include "core/errors/storage_exceptions.h"
#include "core/utf8.h"
#include "core/utils/math_utils.h"
#include "data/repositories/remote/internal/table_records.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"

namespace velmora::remote_table {

namespace {

// 2,592,000 seconds are 30 days of 86,400 seconds, here in microseconds.
constexpr int64_t kThirtyDaysMicros = 2'592'000LL * 1'000'000LL;

} // namespace

// Fills the one slot that matches the kind and leaves the others empty, so an error names the item
// under the right field.
SyncItemIds idsOf(IdKind kind, const std::optional<QString>& id)
{
    SyncItemIds ids;
    switch (kind) {
    case IdKind::strategy:
        ids.strategyId = id;
        break;
    case IdKind::templateItem:
        ids.templateId = id;
        break;
    case IdKind::strategyGroup:
        ids.strategyGroupId = id;
        break;
    case IdKind::templateGroup:
        ids.templateGroupId = id;
        break;
    }
    return ids;
}

// With a start time the filter asks for rows changed since then. Without one it asks for all live
// rows plus those deleted within the last 30 days. Readers of the filter branch on since alone, so
// the cutoff matters only when since is empty.
RowFilter RowFilter::forSync(const std::optional<DateTime>& since)
{
    if (since)
        return { utcText(*since), {} };
    return { std::nullopt, utcText(DateTime::nowUtc().addMicroseconds(-kThirtyDaysMicros)) };
}

void RowFilter::applyTo(RestQuery& query) const
{
    // The comparison is strict, so a row stamped exactly at since is not fetched again. No
    // deletion condition is added here, which lets deleted rows through as changes.
    if (since)
        query.gt(QStringLiteral("updated_at"), since->toStdString());
    else
        query.orFilter(QStringLiteral("deleted_at.is.null,deleted_at.gt.") + deletedCutoff);
}

// The same conditions as applyTo, written as raw query parameters; a change to one has to be made
// in the other. Here the alternatives need their own enclosing parentheses.
std::vector<std::pair<QString, QString>> RowFilter::restParameters() const
{
    if (since)
        return { { QStringLiteral("updated_at"), QStringLiteral("gt.") + *since } };
    return { { QStringLiteral("or"),
        QStringLiteral("(deleted_at.is.null,deleted_at.gt.") + deletedCutoff + u')' } };
}

QString utcText(const DateTime& time)
{
    return DateTimeExtensions::toUtcIso8601(time);
}

QString asGiven(const QString& id)
{
    return id;
}

// Empty text is sent as JSON null, so the column does not receive an empty string.
Json nullableText(const QString& text)
{
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

// Sets these four columns and leaves the object's other keys alone, so it can extend a row that is
// already partly built.
void addPayloadColumns(Json& columns, const EncryptedRowFields& record)
{
    columns["encrypted_data"] = utf8String(record.encryptedData);
    columns["data_nonce"] = utf8String(record.nonce);
    columns["encryption_algorithm"] = record.encryptionAlgorithm.toStdString();
    columns["encryption_version"] = record.encryptionVersion;
}

Json payloadColumns(const EncryptedRowFields& record)
{
    Json columns = Json::object();
    addPayloadColumns(columns, record);
    return columns;
}

// Values for marking a row as deleted while keeping it; the time comes from the local clock and is
// written in UTC.
Json deletionMark(const QString& deviceId)
{
    Json values = Json::object();
    values["deleted_at"] = utcText(DateTime::now()).toStdString();
    values["deleted_by_device"] = deviceId.toStdString();
    return values;
}

// The nulls are explicit because an update leaves columns it does not mention unchanged.
Json clearedDeletion()
{
    Json values = Json::object();
    values["deleted_at"] = nullptr;
    values["deleted_by_device"] = nullptr;
    return values;
}

// Rethrowing is how the type behind an exception_ptr is found out; the pointer must not be null.
bool isBackendRefusal(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendQueryError&) {
        return true;
    } catch (...) {
        return false;
    }
}

SyncException wrapped(
    const QString& message, const char* direction, const SyncItemIds& ids, std::exception_ptr cause)
{
    return SyncException(message,
        { .cause = ErrorCause::of(cause),
            .direction = QString::fromLatin1(direction),
            .strategyId = ids.strategyId,
            .templateId = ids.templateId,
            .templateGroupId = ids.templateGroupId,
            .strategyGroupId = ids.strategyGroupId });
}

// Leaves only by throwing. With passSync a SyncException goes on unchanged, which avoids wrapping
// an error that is already in the caller's terms; without it, that error becomes the cause of a
// new one.
void rethrowRead(std::exception_ptr failure, const char* operation, const QString& message,
    const SyncItemIds& ids, bool passSync)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendQueryError& e) {
        throw SupabaseException::fromPostgrest(e, QString::fromLatin1(operation));
    } catch (const SyncException&) {
        if (passSync)
            throw;
        throw wrapped(message, "download", ids, failure);
    } catch (...) {
        throw wrapped(message, "download", ids, failure);
    }
}

// Narrower than the read version: passSync lets through only a conflict or a taken identity, so a
// caller can still catch those by type. Any other sync error is wrapped even when passSync is set.
void rethrowWrite(std::exception_ptr failure, const char* operation, const QString& message,
    const SyncItemIds& ids, bool passSync)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendQueryError& e) {
        throw SupabaseException::fromPostgrest(e, QString::fromLatin1(operation));
    } catch (const SyncConflictException&) {
        if (passSync)
            throw;
        throw wrapped(message, "upload", ids, failure);
    } catch (const SyncIdentityTakenException&) {
        if (passSync)
            throw;
        throw wrapped(message, "upload", ids, failure);
    } catch (...) {
        throw wrapped(message, "upload", ids, failure);
    }
}

namespace {

// Built outside the coroutine: GCC 12 cannot hold braced JSON with literals in its frame.
Json procedureParams(const char* idParameter, const std::string& bareId, bool restore)
{
    Json params = Json::object();
    params[idParameter] = bareId;
    // Only a restore sends the device parameter; a removal passes the id alone.
    if (restore)
        params["p_device_id"] = std::string("client");
    return params;
}

} // namespace

// Tries the stored procedure first and writes to the table directly only if the backend refused
// the call. Other failures, such as a lost connection, skip the fallback and are reported at once.
// The client and runner are plain pointers and must outlive the task.
Task<void> procedureOrTable(const BackendClient* client, const RepositoryRunner* runner,
    std::string bareId, ProcedureWrite write)
{
    std::exception_ptr failure;
    try {
        Task<Json> calling = client->rpc(
            write.procedure, procedureParams(write.idParameter, bareId, !write.removeRow));
        co_await calling;
        co_return;
    } catch (...) {
        // The failure is stored because the fallback has to co_await, which a handler does not
        // allow.
        failure = std::current_exception();
    }
    if (isBackendRefusal(failure)) {
        // From here the refusal is forgotten: if the table write fails as well, its error is the
        // one reported.
        failure = nullptr;
        try {
            const QString table = write.table;
            const bool removeRow = write.removeRow;
            Task<RestResult> writing = runner->run<RestResult>(
                [client, table, bareId, removeRow]() {
                    RestQuery query = client->from(table);
                    if (removeRow)
                        query.remove();
                    else
                        query.update(clearedDeletion());
                    // Applies to both branches, limiting the removal or update to the one row.
                    return query.eq("id", bareId).execute();
                },
                write.label, RunOptions { .direction = QStringLiteral("upload") });
            co_await writing;
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Reached only with a failure held, since both successful paths have returned. Passing false
    // wraps conflicts too.
    rethrowWrite(failure, write.operation, write.message, write.ids, false);
}

// Builds the exception without throwing it; both versions go along so that the receiver can
// compare them.
SyncConflictException conflictOf(
    const QString& message, IdKind kind, const QString& id, int64_t local, int64_t cloud)
{
    const SyncItemIds i = idsOf(kind, id);
    return SyncConflictException(message,
        { .strategyId = i.strategyId,
            .templateId = i.templateId,
            .templateGroupId = i.templateGroupId,
            .strategyGroupId = i.strategyGroupId,
            .localVersion = local,
            .cloudVersion = cloud });
}

// Reads pages until one comes back short. With a page size of 100 and 250 rows the offsets are 0,
// 100 and 200, and the third page's 50 rows end the loop; with 200 rows an empty third page does.
// The page size must be positive and no larger than what the backend returns at once, or the loop
// would not end or would stop early.
Task<std::vector<Json>> pagedRows(const RepositoryRunner* runner, int64_t pageSize,
    std::function<Task<Json>(int64_t from)> fetchPage, std::function<QString(int64_t page)> label,
    RunOptions options)
{
    std::vector<Json> rows;
    QSet<QString> seen;
    for (int64_t page = 0;; ++page) {
        const int64_t from = page * pageSize;
        Task<Json> reading = runner->run<Json>(
            [fetchPage, from]() { return fetchPage(from); }, label(page), options);
        const Json pageRows = co_await reading;
        for (const Json& row : pageRows) {
            const QString id = remote_row_parsing::requiredText(row, "id");
            // Rows can shift between requests and turn up on two pages; the first copy is kept.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            rows.push_back(row);
        }
        // Counts the rows received, not those kept, so duplicates on a full page do not end the
        // reading.
        if (static_cast<int64_t>(pageRows.size()) < pageSize)
            break;
    }
    co_return rows;
}

} // namespace velmora::remote_table
