#pragma once

#include "standin/caller.h"
#include "standin/http_server.h"

namespace velmora::standin {

class Catalog;
class PgConnection;
struct PgError;

// The table and function endpoints under /rest/v1, in PostgREST's dialect.
class RestApi {
public:
    RestApi(Catalog& catalog, PgConnection& connection)
        : m_catalog(catalog)
        , m_db(connection)
    {
    }

    // path is the part after "/rest/v1".
    HttpResponse handle(const HttpRequest& request, const QByteArray& path, const Caller& caller,
        long long clockOffsetMs);
    // The most rows one read answers; a larger or absent limit is cut to it.
    void setMaxRows(long long rows) { m_maxRows = rows; }

private:
    Catalog& m_catalog;
    PgConnection& m_db;
    long long m_maxRows = 1000;
};

// {code, message, details, hint} with nulls for empty fields.
QByteArray errorBody(const std::string& code, const std::string& message,
    const std::string& details = {}, const std::string& hint = {});
// The HTTP status PostgREST gives a database error.
int statusForSqlState(const std::string& sqlState, bool signedIn);
HttpResponse databaseErrorResponse(const PgError& error, bool signedIn);

} // namespace velmora::standin
