/*
 * Answers table and function requests by turning them into one SQL statement, running it as the
 * caller and shaping the result as HTTP. A path under /rpc/ is matched to a catalog function;
 * other paths name a table, and the method picks select, insert, update or delete. The statement
 * builders return a fixed column order that the code here relies on: JSON text first, then a row
 * count for tables or an asked status for functions. Request errors are thrown and become
 * responses at the end of handle, while database errors are returned through the SQLSTATE mapping.
 */
#include "standin/rest_api.h"
#include "standin/outside_json.h"

#include "standin/catalog.h"
#include "standin/pg.h"
#include "standin/query_parser.h"
#include "standin/rest_sql.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace velmora::standin {

namespace {

using Json = nlohmann::ordered_json;

// What the Prefer header asks for. The defaults hold when it is absent: no rows returned, no
// conflict clause, no total, and NULL for missing keys.
struct Preferences {
    bool representation = false;
    Conflict conflict = Conflict::None;
    bool exactCount = false;
    bool missingDefault = false; // keys a row leaves out take the column default, not NULL
};

// Tokens it does not know are skipped. When two tokens set the resolution, the later one wins.
Preferences parsePrefer(const QByteArray& header)
{
    Preferences p;
    for (const QByteArray& raw : header.split(',')) {
        const QByteArray token = raw.trimmed();
        if (token == "return=representation") {
            p.representation = true;
        } else if (token == "resolution=merge-duplicates") {
            p.conflict = Conflict::Merge;
        } else if (token == "resolution=ignore-duplicates") {
            p.conflict = Conflict::Ignore;
        } else if (token == "count=exact" || token == "count=planned"
            || token == "count=estimated") {
            // Planned and estimated counts are answered with an exact count too, so there is a
            // single way to get a total.
            p.exactCount = true;
        } else if (token == "missing=default") {
            p.missingDefault = true;
        }
    }
    return p;
}

HttpResponse errorResponse(const RestError& e)
{
    return HttpResponse::json(e.status, errorBody(e.code, e.what(), e.details, e.hint));
}

// "Range: 0-49" with "Range-Unit: items" narrows limit and offset.
void applyRangeHeader(const HttpRequest& request, ParsedQuery& q)
{
    const QByteArray range = request.header("range");
    if (range.isEmpty()) {
        return;
    }
    const QByteArray unit = request.header("range-unit");
    // A range in another unit is ignored and not refused, so the query's own limit and offset
    // stand.
    if (!unit.isEmpty() && unit != "items") {
        return;
    }
    QByteArray rangeText = range;
    if (rangeText.startsWith("items=")) {
        rangeText = rangeText.mid(6);
    }
    const qsizetype dash = rangeText.indexOf('-');
    bool okFirst = false;
    // "0-49" gives 0 here. "-5" has nothing before the dash, so the conversion fails and the range
    // is refused with 416.
    const qlonglong first = rangeText.left(dash).toLongLong(&okFirst);
    if (dash < 0 || !okFirst || first < 0) {
        throw RestError(
            416, "PGRST103", "Requested range not satisfiable", "The range header is malformed");
    }
    const QByteArray lastText = rangeText.mid(dash + 1);
    // The range and the query may both give a start; the larger one wins.
    const std::int64_t offset = std::max<std::int64_t>(first, q.offset.value_or(0));
    q.offset = offset;
    if (!lastText.isEmpty()) {
        bool okLast = false;
        const qlonglong last = lastText.toLongLong(&okLast);
        if (!okLast || last < first) {
            throw RestError(416, "PGRST103", "Requested range not satisfiable",
                "The range header is malformed");
        }
        // The end is inclusive, so 10-19 means 10 rows. A smaller limit from the query is kept.
        // With an open end, as in "10-", this block is skipped and the limit stays as it was.
        const std::int64_t count = last - first + 1;
        q.limit = q.limit ? std::min<std::int64_t>(*q.limit, count) : count;
    }
}

// The keys come in the order in which the object has them, because ordered_json keeps insertion
// order. That order later becomes the column order of the statement.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

// Depth is tested first so that a too deeply nested body gets its own details text; both failures
// share the same code and status.
Json parseBody(const QByteArray& body)
{
    bool tooDeep = false;
    Json json = parseOutsideJson(body.toStdString(), &tooDeep);
    if (tooDeep) {
        throw RestError(400, "PGRST102", "Empty or invalid json",
            "The body is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    if (json.is_discarded()) {
        throw RestError(400, "PGRST102", "Empty or invalid json");
    }
    return json;
}

// A substring test, so the media type is also found in a list of types or with parameters after
// it.
bool wantsObject(const HttpRequest& request)
{
    return request.header("accept").contains("application/vnd.pgrst.object+json");
}

QByteArray contentRange(long long offset, long long rows, std::optional<long long> total)
{
    const QByteArray totalText = total ? QByteArray::number(*total) : QByteArray("*");
    if (rows == 0) {
        return "*/" + totalText;
    }
    return QByteArray::number(offset) + "-" + QByteArray::number(offset + rows - 1) + "/"
        + totalText;
}

// The rows of a statement answered as an array or, when asked for, as a single object.
HttpResponse rowsResponse(
    const HttpRequest& request, int status, const std::string& rowsJson, long long rows)
{
    if (wantsObject(request)) {
        // A single object can stand for exactly one row; none or several are answered with 406 and
        // the number found.
        if (rows != 1) {
            return HttpResponse::json(406,
                errorBody("PGRST116", "JSON object requested, multiple (or no) rows returned",
                    "The result contains " + std::to_string(rows) + " rows"));
        }
        // The database sends an array even for one row, so its only element is taken out here.
        const Json array = Json::parse(rowsJson);
        HttpResponse r = HttpResponse::json(status, QByteArray::fromStdString(array[0].dump()));
        r.setHeader("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8");
        return r;
    }
    return HttpResponse::json(status, QByteArray::fromStdString(rowsJson));
}

// The status a function set through response.status, when it is a valid one.
std::optional<int> askedStatus(const std::optional<std::string>& setting)
{
    // An unset or empty setting ends here. Three plain digits are required before the conversion,
    // so stoi can neither throw nor accept a sign or blanks.
    if (!setting || setting->size() != 3
        || !std::all_of(
            setting->begin(), setting->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int status = std::stoi(*setting);
    // "204" is used as it is, while "100" or "700" counts as not asked for.
    if (status < 200 || status > 599) {
        return std::nullopt;
    }
    return status;
}

} // namespace

// Empty details and hint become JSON null, so the four keys are present in the body whether or not
// there is something to say.
QByteArray errorBody(const std::string& code, const std::string& message,
    const std::string& details, const std::string& hint)
{
    Json body = { { "code", code }, { "details", details.empty() ? Json() : Json(details) },
        { "hint", hint.empty() ? Json() : Json(hint) }, { "message", message } };
    return QByteArray::fromStdString(body.dump());
}

// Exact codes are tested before the two-character classes they belong to, and that order matters:
// P0001 must give 400 before P0 gives 500, and 25006 must give 405 before class 25 gives 500. What
// no test matches, such as 22P02, ends as 400.
int statusForSqlState(const std::string& s, bool signedIn)
{
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    auto starts = [&](const char* p) { return s.rfind(p, 0) == 0; };
    if (s == "42501") {
        // A denied privilege is 403 for a known user; for one who is not signed in it is 401,
        // since signing in may help.
        return signedIn ? 403 : 401;
    }
    if (s == "23505" || s == "23503") {
        return 409;
    }
    if (s == "P0001") {
        return 400;
    }
    if (s == "42883" || s == "42P01") {
        return 404;
    }
    if (s == "25006") {
        return 405;
    }
    if (starts("08") || starts("53")) {
        return 503;
    }
    if (starts("54")) {
        return 413;
    }
    if (starts("28") || starts("0L") || starts("0P")) {
        return 403;
    }
    if (starts("09") || starts("25") || starts("2D") || starts("38") || starts("39") || starts("3B")
        || starts("40") || starts("55") || starts("57") || starts("58") || starts("F0")
        || starts("HV") || starts("P0") || starts("XX") || s == "42P17") {
        return 500;
    }
    return 400;
}

// The SQLSTATE itself becomes the code in the body, next to the HTTP status derived from it.
HttpResponse databaseErrorResponse(const PgError& error, bool signedIn)
{
    return HttpResponse::json(statusForSqlState(error.sqlState, signedIn),
        errorBody(error.sqlState, error.message, error.detail, error.hint));
}

// Runs at most one statement per request. Checks that need no database come first and throw; a
// failed statement is returned as a response from the branch that ran it.
HttpResponse RestApi::handle(const HttpRequest& request, const QByteArray& path,
    const Caller& caller, long long clockOffsetMs)
{
    try {
        // Both headers are checked whatever the method is, and an absent one means the public
        // schema.
        for (const char* header : { "accept-profile", "content-profile" }) {
            const QByteArray profile = request.header(header);
            if (!profile.isEmpty() && profile != "public") {
                throw RestError(406, "PGRST106", "The schema must be one of the following: public");
            }
        }
        const PgSession session { caller.role, caller.claimsJson, clockOffsetMs };
        const QByteArray method = request.method;
        if (path.startsWith("/rpc/")) {
            const std::string name = path.mid(5).toStdString();
            // Starting from an empty object lets a POST without a body call a function that needs
            // no arguments.
            Json arguments = Json::object();
            if (method == "POST") {
                if (!request.body.trimmed().isEmpty()) {
                    arguments = parseBody(request.body);
                }
            } else if (method == "GET" || method == "HEAD") {
                for (const auto& [key, value] : splitQueryString(request.query.toStdString())) {
                    // The key travels in the query string next to the arguments. Passed on, it
                    // would count as an unknown argument and no function would fit.
                    if (key != "apikey") {
                        // Values from the query string stay strings; the cast that buildCall adds
                        // gives them the argument's type.
                        arguments[key] = value;
                    }
                }
            } else {
                throw RestError(
                    405, "PGRST117", "Unsupported HTTP method: " + method.toStdString());
            }
            // A body such as [1] is valid JSON but has no names to match with the function's
            // arguments.
            if (!arguments.is_object()) {
                throw RestError(400, "PGRST102", "Function arguments must be a JSON object");
            }
            const CatalogFunction& function = resolveFunction(m_catalog, name, arguments);
            const SqlStatement statement = buildCall(function, arguments);
            const PgResult result = m_db.execAs(session, statement.sql, statement.params);
            if (!result.ok()) {
                return databaseErrorResponse(result.error(), caller.signedIn());
            }
            // A function that keeps its work yet answers as a refusal sets response.status.
            const std::optional<int> asked = askedStatus(result.optionalValue(0, 1));
            // Tested before the void case, so that a function without a result can choose its
            // status too.
            if (asked) {
                return HttpResponse::json(
                    *asked, QByteArray::fromStdString(result.optionalValue(0, 0).value_or("null")));
            }
            if (function.returnsVoid) {
                HttpResponse r;
                r.status = 204;
                return r;
            }
            const std::string body = result.optionalValue(0, 0).value_or("null");
            // buildCall collects a row result into an array, so a function that returns one row
            // has it unwrapped here: [{"id":1}] becomes {"id":1}, and an empty array becomes null.
            if (function.returnsRow && !function.returnsSet) {
                const Json rows = Json::parse(body);
                return HttpResponse::json(
                    200, QByteArray::fromStdString(rows.empty() ? "null" : rows[0].dump()));
            }
            return HttpResponse::json(200, QByteArray::fromStdString(body));
        }

        // Drops the leading slash, so "/items" looks up "items". The lookup comes before the
        // method test, which means an unknown table answers 404 for any method.
        const std::string tableName = path.mid(1).toStdString();
        const CatalogTable* table = m_catalog.table(tableName);
        if (!table) {
            throw RestError(404, "PGRST205",
                "Could not find the table 'public." + tableName + "' in the schema cache");
        }
        ParsedQuery query = parseQuery(request.query.toStdString());
        const Preferences prefer = parsePrefer(request.header("prefer"));

        if (method == "GET" || method == "HEAD") {
            // The range must be applied before the cap. With a cap of 1000, "0-4999" first sets a
            // limit of 5000, which is then cut to 1000; the other way round it could escape the
            // cap. A cap of 0 or less turns it off.
            applyRangeHeader(request, query);
            if (m_maxRows > 0 && (!query.limit || *query.limit > m_maxRows)) {
                query.limit = m_maxRows;
            }
            const SqlStatement statement = buildSelect(*table, query, prefer.exactCount);
            const PgResult result = m_db.execAs(session, statement.sql, statement.params);
            if (!result.ok()) {
                return databaseErrorResponse(result.error(), caller.signedIn());
            }
            // Column 0 holds the rows as JSON, column 1 the rows of this page, and column 2 the
            // total, which exists only when buildSelect was asked for it.
            const long long rows = std::stoll(result.value(0, 1));
            std::optional<long long> total;
            if (prefer.exactCount) {
                total = std::stoll(result.value(0, 2));
            }
            const long long offset = query.offset.value_or(0);
            // An offset equal to the total is let through and gives an empty page; only one beyond
            // it is an error.
            if (total && offset > *total) {
                HttpResponse r = HttpResponse::json(416,
                    errorBody("PGRST103", "Requested range not satisfiable",
                        "An offset of " + std::to_string(offset)
                            + " was requested, but there are only " + std::to_string(*total)
                            + " rows."));
                r.setHeader("Content-Range", "*/" + QByteArray::number(*total));
                return r;
            }
            // Rows 0 to 49 of 95 are partial and give 206, while all 95 give 200. Without a
            // counted total the answer is 200, as nothing shows that rows were left out.
            const bool partial = total && (offset > 0 || rows < *total);
            HttpResponse r = rowsResponse(request, partial ? 206 : 200, result.value(0, 0), rows);
            r.setHeader("Content-Range", contentRange(offset, rows, total));
            // HEAD runs the same query as GET, so status and headers agree, and only the body is
            // held back.
            r.sendBody = method != "HEAD";
            return r;
        }

        if (method == "POST" || method == "PATCH") {
            Json body = parseBody(request.body);
            std::vector<std::string> columns;
            std::string rowsJson;
            if (method == "POST") {
                if (body.is_object()) {
                    // One object is treated as an array of one, so the checks and the insert below
                    // deal with a single shape.
                    body = Json::array({ body });
                }
                if (!body.is_array()) {
                    throw RestError(400, "PGRST102", "Empty or invalid json");
                }
                for (const auto& row : body) {
                    if (!row.is_object()) {
                        throw RestError(400, "PGRST102", "Empty or invalid json");
                    }
                }
                // Columns named in the query win over the keys in the body. Then neither key check
                // below runs, and keys outside that list are not inserted.
                columns = query.columns.empty() && !body.empty() ? keysOf(body[0]) : query.columns;
                // Here rows may differ, so the columns are the union in order of first appearance:
                // {"a":1} and {"b":2} give a, b.
                if (query.columns.empty() && prefer.missingDefault) {
                    for (const auto& row : body) {
                        for (const auto& key : keysOf(row)) {
                            if (std::find(columns.begin(), columns.end(), key) == columns.end()) {
                                columns.push_back(key);
                            }
                        }
                    }
                } else if (query.columns.empty()) {
                    for (const auto& row : body) {
                        auto keys = keysOf(row);
                        // Sorted copies are compared, so rows may list the same keys in different
                        // orders while the columns keep the order of the first row.
                        auto sorted = columns;
                        std::sort(keys.begin(), keys.end());
                        std::sort(sorted.begin(), sorted.end());
                        if (keys != sorted) {
                            throw RestError(400, "PGRST102", "All object keys must match");
                        }
                    }
                }
                // Nothing to insert is a success, answered without a statement.
                if (body.empty()) {
                    HttpResponse r = HttpResponse::json(201, prefer.representation ? "[]" : "");
                    return r;
                }
            } else if (!body.is_object()) {
                throw RestError(400, "PGRST102", "Empty or invalid json");
            } else {
                columns = keysOf(body);
            }
            // Dumped after the wrapping above, so the insert gets an array and the update a single
            // object.
            rowsJson = body.dump();
            SqlStatement statement;
            if (method == "POST") {
                statement = buildInsert(*table, query, rowsJson, columns, prefer.conflict,
                    prefer.representation, prefer.missingDefault);
            } else {
                // An UPDATE needs at least one assignment. An empty object in a POST is fine, as
                // buildInsert turns it into a row of defaults.
                if (columns.empty()) {
                    throw RestError(400, "PGRST102", "Empty or invalid json");
                }
                statement = buildUpdate(*table, query, rowsJson, columns, prefer.representation);
            }
            const PgResult result = m_db.execAs(session, statement.sql, statement.params);
            if (!result.ok()) {
                return databaseErrorResponse(result.error(), caller.signedIn());
            }
            // The count is in column 1 whether or not the rows themselves were asked for.
            const long long rows = std::stoll(result.value(0, 1));
            const int status = method == "POST" ? 201 : (prefer.representation ? 200 : 204);
            HttpResponse r;
            if (prefer.representation) {
                r = rowsResponse(request, status, result.value(0, 0), rows);
            } else {
                r.status = status;
            }
            r.setHeader("Content-Range", "*/" + QByteArray::number(rows));
            return r;
        }

        if (method == "DELETE") {
            const SqlStatement statement = buildDelete(*table, query, prefer.representation);
            const PgResult result = m_db.execAs(session, statement.sql, statement.params);
            if (!result.ok()) {
                return databaseErrorResponse(result.error(), caller.signedIn());
            }
            const long long rows = std::stoll(result.value(0, 1));
            HttpResponse r;
            if (prefer.representation) {
                r = rowsResponse(request, 200, result.value(0, 0), rows);
            } else {
                r.status = 204;
            }
            r.setHeader("Content-Range", "*/" + QByteArray::number(rows));
            return r;
        }
        throw RestError(405, "PGRST117", "Unsupported HTTP method: " + method.toStdString());
    } catch (const QueryError& e) {
        // A QueryError is answered with 400, whereas a RestError brings its own status.
        return HttpResponse::json(400, errorBody(e.code, e.what(), e.details));
    } catch (const RestError& e) {
        return errorResponse(e);
    }
}

} // namespace velmora::standin
