#pragma once

#include "core/async/task.h"
#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class BackendClient;

// The rows of a select and, when asked with count=exact, the total the server counted.
struct RestResult {
    Json rows; // an array, or one object for single()
    std::optional<int64_t> count;
};

// One table request of the REST interface, built like the wire form: filters (eq, neq, gt,
// gte, lt, lte, like, ilike, is, in, cs, ov, not, or), order, range, one row or none,
// count=exact; insert, upsert with on_conflict, update, delete, returning. Filter values are
// encoded into the query, never spliced into the path. A value object; UI thread.
class RestQuery {
public:
    RestQuery(const BackendClient& client, QString table);

    // The sent text of a body: the JSON library's compact text, byte for byte, with texts of
    // plain printable ASCII copied without the library's per-character pass (a synced row's
    // base64 payload is nearly all of its body).
    static std::string bodyText(const Json& body);

    // "*" or a column list, embedded rows included ("id, teams(*)").
    RestQuery& select(QString columns = QStringLiteral("*"));
    // A written body is turned into its sent text at once: copies of the query share it.
    RestQuery& insert(const Json& rows);
    // Insert or merge on the columns of `onConflict` (the primary key when empty).
    RestQuery& upsert(const Json& rows, QString onConflict = {}, bool ignoreDuplicates = false);
    RestQuery& update(const Json& values);
    RestQuery& remove();
    // Ask for the written rows back (writes answer nothing otherwise).
    RestQuery& returning(QString columns = QStringLiteral("*"));

    RestQuery& eq(const QString& column, const Json& value) { return filter(column, "eq", value); }
    RestQuery& neq(const QString& column, const Json& value)
    {
        return filter(column, "neq", value);
    }
    RestQuery& gt(const QString& column, const Json& value) { return filter(column, "gt", value); }
    RestQuery& gte(const QString& column, const Json& value)
    {
        return filter(column, "gte", value);
    }
    RestQuery& lt(const QString& column, const Json& value) { return filter(column, "lt", value); }
    RestQuery& lte(const QString& column, const Json& value)
    {
        return filter(column, "lte", value);
    }
    RestQuery& like(const QString& column, const QString& pattern);
    RestQuery& ilike(const QString& column, const QString& pattern);
    // null, true or false.
    RestQuery& is(const QString& column, const Json& value);
    RestQuery& in(const QString& column, const Json& values);
    // Array or JSON containment.
    RestQuery& contains(const QString& column, const Json& value);
    RestQuery& overlaps(const QString& column, const Json& values);
    // not.<op>.<value>, with op one of the above ("eq", "in", "is", ...).
    RestQuery& notFilter(const QString& column, const QString& op, const Json& value);
    // Filters in the wire syntax joined by or: "status.eq.a,owner_id.is.null".
    RestQuery& orFilter(const QString& filters);
    // One condition for orFilter whose value is always double-quoted, backslashes and quotes
    // escaped, so that no character of outside text can close it or add a condition:
    // `column.op."value"`.
    static QString quotedCondition(const QString& column, const QString& op, const QString& value);

    RestQuery& order(
        const QString& column, bool ascending = true, std::optional<bool> nullsFirst = {});
    RestQuery& limit(int64_t count);
    // Rows from..to, both included.
    RestQuery& range(int64_t from, int64_t to);
    RestQuery& countExact();

    // All rows (an array).
    Task<RestResult> execute() const;
    // Exactly one row; a BackendQueryError (code "PGRST116") otherwise.
    Task<Json> single() const;
    // One row or null.
    Task<Json> maybeSingle() const;

    // The value of a filter in the wire form: "eq.5", "in.(\"a,b\",c)", "is.null".
    static QString encodeFilter(const QString& op, const Json& value);

private:
    RestQuery& filter(const QString& column, const char* op, const Json& value);
    void setBody(const Json& body);
    // Takes its own copy: a query is often a temporary that ends before the answer comes.
    static Task<RestResult> send(RestQuery query, bool singleObject, bool maybe);

    const BackendClient* m_client;
    QString m_table;
    QByteArray m_method = "GET";
    std::optional<QByteArray> m_body;
    std::exception_ptr m_bodyFailure;
    QString m_select;
    std::vector<std::pair<QString, QString>> m_query;
    QStringList m_prefer;
    std::optional<std::pair<int64_t, int64_t>> m_range;
};

} // namespace velmora
