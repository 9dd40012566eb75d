#pragma once

// What the two repositories of share records have in common: one row by id, every row of one
// user page by page, the insert of the signed-in user's row, and the shape of their failures.

#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"
#include "core/errors/network_exceptions.h"
#include "core/json.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {
class BackendClient;
class RestQuery;
} // namespace velmora

namespace velmora::share_table {

// Rows per request of a read of all of a user's rows: under the server's row cap, so a full
// page means there may be more.
constexpr int64_t pageSize = 200;

struct Table {
    QString name;
    QString rowColumns; // of a whole row
    QString metadataColumns; // of the summaries
    const char* uniqueKey; // one row per user and share
};

// `message` + ": " + the backend's message with its code for a refusal; `message` with the
// failure as cause otherwise. A SyncException passes unchanged when `passSync`.
[[noreturn]] void rethrowAs(
    std::exception_ptr failure, const QString& message, const char* direction, bool passSync);
// A read of one row: a refusal as the SupabaseException of `label`, else `message`.
[[noreturn]] void rethrowRowRead(
    std::exception_ptr failure, const QString& label, const QString& message);

// The row of `id`, or null.
Task<Json> rowById(const RemoteBackend& backend, const RepositoryRunner& runner, Table table,
    QString id, QString label);
// Every row of `userId`, ordered by id, in pages until a short one.
Task<std::vector<Json>> allRowsOf(const RemoteBackend& backend, const RepositoryRunner& runner,
    Table table, QString userId, QString label, QString timeoutMessage);
// Inserts a row of the signed-in user. Refusals before sending ("Cannot upload: not
// authenticated"; "Cannot upload share for different user", "INVALID_USER") and failures reach
// the caller as `message`, except the unique key met ("DUPLICATE_SHARE", `duplicateMessage`)
// and the backend's own refusals (its code, `message` + ": " + its message).
Task<void> insertRow(const RemoteBackend& backend, const RepositoryRunner& runner, Table table,
    Json row, QString rowUserId, QString label, QString duplicateMessage, QString message);

// The update or delete that `change` makes of the row of `id`, its row asked back. An id
// without a row changes nothing and succeeds; a row the row rules keep as it is fails with
// `message` + ": Nothing was changed" ("WRITE_REFUSED"); other failures as rethrowAs.
Task<void> writeRow(const RemoteBackend& backend, const RepositoryRunner& runner, Table table,
    QString id, std::function<void(RestQuery&)> change, QString label, QString message);

template<typename Row>
Task<std::optional<Row>> fetchRow(const RemoteBackend& backend, const RepositoryRunner& runner,
    Table table, QString id, QString label, QString message, Row (*rowOf)(Json))
{
    backend.ensureOnline();
    std::exception_ptr failure;
    try {
        Task<Json> reading = rowById(backend, runner, table, id, label);
        Json row = co_await reading;
        if (row.is_null())
            co_return std::nullopt;
        co_return rowOf(std::move(row));
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowRowRead(failure, label, message);
}

template<typename Summary>
Task<std::vector<Summary>> fetchSummaries(const RemoteBackend& backend,
    const RepositoryRunner& runner, Table table, QString userId, QString label,
    QString timeoutMessage, QString message, Summary (*summaryOf)(const Json&))
{
    backend.ensureOnline();
    std::exception_ptr failure;
    try {
        Task<std::vector<Json>> reading
            = allRowsOf(backend, runner, table, userId, label, timeoutMessage);
        const std::vector<Json> rows = co_await reading;
        std::vector<Summary> out;
        out.reserve(rows.size());
        for (const Json& row : rows)
            out.push_back(summaryOf(row));
        co_return out;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAs(failure, message, "download", true);
}

} // namespace velmora::share_table
