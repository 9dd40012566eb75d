/*
 * Runs the requests share repositories have in common against whichever table a Table value
 * describes. The two writes check the online state before their try blocks, so that error reaches
 * the caller unwrapped; rowById and allRowsOf leave the check to their callers. A write keeps any
 * later failure as an exception_ptr and rethrows it after the handler, through rethrowAs, in the
 * shape callers expect. The coroutines hold backend and runner by reference, so both must outlive
 * the returned task.
 */
#include "data/repositories/sharing/internal/share_table_support.h"

#include "core/errors/backend_query_error.h"
#include "data/repositories/remote/internal/remote_table_support.h"
#include "data/repositories/remote/internal/table_records.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"

namespace velmora::share_table {

namespace {

// Of the calls below, only those for a backend refusal and for a duplicate share pass a code;
// elsewhere the code stays unset and the details are in the cause.
SyncException withCause(const QString& message, const char* direction, std::exception_ptr cause,
    std::optional<QString> code = {})
{
    return SyncException(message,
        { .code = std::move(code),
            .cause = ErrorCause::of(cause),
            .direction = QString::fromLatin1(direction) });
}

// Ordering by id gives successive requests the same sequence to cut pages from. The range includes
// both ends: from 200 asks for rows 200 to 399.
Task<Json> pageOf(const BackendClient* client, Table table, QString userId, int64_t from)
{
    RestQuery query = client->from(table.name);
    query.select(table.metadataColumns)
        .eq(QStringLiteral("user_id"), userId.toStdString())
        .order(QStringLiteral("id"), true)
        .range(from, from + pageSize - 1);
    const RestResult result = co_await query.execute();
    co_return result.rows.is_array() ? result.rows : Json::array();
}

// insertRow calls this inside its try block, so the caller gets insertRow's own message with this
// exception as the cause; the text and "INVALID_USER" are found there, not on the outer exception.
void requireRowOwner(const RemoteBackend& backend, const QString& rowUserId)
{
    const std::optional<QString> signedIn = backend.currentUserId();
    if (!signedIn)
        throw SyncException(QStringLiteral("Cannot upload: not authenticated"),
            { .direction = QStringLiteral("upload") });
    if (*signedIn != rowUserId)
        throw SyncException(QStringLiteral("Cannot upload share for different user"),
            { .code = QStringLiteral("INVALID_USER"), .direction = QStringLiteral("upload") });
}

} // namespace

void rethrowAs(
    std::exception_ptr failure, const QString& message, const char* direction, bool passSync)
{
    try {
        // Rethrown only to sort the failure by its type.
        std::rethrow_exception(failure);
    } catch (const BackendQueryError& e) {
        throw withCause(message + QStringLiteral(": ") + e.message(), direction, failure, e.code());
    } catch (const SyncException&) {
        // A bare throw passes on the original exception object, with its code and cause intact.
        if (passSync)
            throw;
        throw withCause(message, direction, failure);
    } catch (...) {
        throw withCause(message, direction, failure);
    }
}

void rethrowRowRead(std::exception_ptr failure, const QString& label, const QString& message)
{
    // The Latin-1 bytes are a temporary that lives until the end of this statement, so the pointer
    // is good for the duration of the call only.
    remote_table::rethrowRead(failure, label.toLatin1().constData(), message, {}, false);
}

Task<Json> rowById(const RemoteBackend& backend, const RepositoryRunner& runner, Table table,
    QString id, QString label)
{
    const BackendClient* client = backend.client;
    // The query is built inside the function given to the runner, so each run of it starts from a
    // fresh one. Its captures are copies, apart from the client pointer.
    Task<Json> reading = runner.run<Json>(
        [client, table, id]() {
            RestQuery query = client->from(table.name);
            query.select(table.rowColumns).eq(QStringLiteral("id"), id.toStdString());
            return query.maybeSingle();
        },
        label);
    co_return co_await reading;
}

Task<std::vector<Json>> allRowsOf(const RemoteBackend& backend, const RepositoryRunner& runner,
    Table table, QString userId, QString label, QString timeoutMessage)
{
    const BackendClient* client = backend.client;
    Task<std::vector<Json>> reading = remote_table::pagedRows(
        &runner, pageSize,
        [client, table, userId](int64_t from) { return pageOf(client, table, userId, from); },
        [label](int64_t) { return label; },
        RunOptions { .direction = QStringLiteral("download"), .timeoutMessage = timeoutMessage });
    co_return co_await reading;
}

Task<void> insertRow(const RemoteBackend& backend, const RepositoryRunner& runner, Table table,
    Json row, QString rowUserId, QString label, QString duplicateMessage, QString message)
{
    backend.ensureOnline();
    std::exception_ptr failure;
    try {
        requireRowOwner(backend, rowUserId);
        const BackendClient* client = backend.client;
        Task<RestResult> inserting = runner.run<RestResult>(
            [client, table, row]() { return client->from(table.name).insert(row).execute(); },
            label, RunOptions { .direction = QStringLiteral("upload") });
        co_await inserting;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        std::rethrow_exception(failure);
    } catch (const BackendQueryError& e) {
        // 23505 is PostgreSQL's code for a unique violation. The key's name is looked for as well,
        // because a clash on another unique key, such as that of the id, has the same code and
        // must not be reported as a duplicate share. An exception thrown in this handler is not
        // caught by the catch (...) beside it, so it leaves the function; anything that doesn't
        // match falls through to rethrowAs.
        if (e.code() == QStringLiteral("23505")
            && e.message().contains(QLatin1String(table.uniqueKey)))
            throw withCause(duplicateMessage, "upload", failure, QStringLiteral("DUPLICATE_SHARE"));
    } catch (...) {
    }
    rethrowAs(failure, message, "upload", false);
}

Task<void> writeRow(const RemoteBackend& backend, const RepositoryRunner& runner, Table table,
    QString id, std::function<void(RestQuery&)> change, QString label, QString message)
{
    backend.ensureOnline();
    std::exception_ptr failure;
    bool refused = false;
    try {
        const BackendClient* client = backend.client;
        Task<RestResult> writing = runner.run<RestResult>(
            [client, table, id, change]() {
                RestQuery query = client->from(table.name);
                change(query);
                // The id condition is added here, after `change`, so callers supply just the
                // operation. Asking for the id back is what shows whether a row was touched.
                query.eq(QStringLiteral("id"), id.toStdString()).returning(QStringLiteral("id"));
                return query.execute();
            },
            label, RunOptions { .direction = QStringLiteral("upload") });
        const RestResult written = co_await writing;
        if (written.rows.is_array() && !written.rows.empty())
            co_return;
        // The row rules answer a write they refuse with no row, as they answer one of an id
        // without a row: a row still there was refused.
        Task<Json> looking = rowById(backend, runner, table, id, label);
        const Json left = co_await looking;
        // Example: deleting an id that is already gone gives no rows above and null here, and
        // counts as done. If the look-up itself fails, the write is reported as failed, since its
        // outcome is then unknown.
        refused = !left.is_null();
        if (!refused)
            co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Thrown outside the try block, as the catch (...) above would otherwise take it and rethrowAs
    // would replace it with the plain message, without "WRITE_REFUSED".
    if (refused)
        throw SyncException(message + QStringLiteral(": Nothing was changed"),
            { .code = QStringLiteral("WRITE_REFUSED"), .direction = QStringLiteral("upload") });
    rethrowAs(failure, message, "upload", false);
}

} // namespace velmora::share_table
