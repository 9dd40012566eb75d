#include "standin/pg.h"

#include <libpq-fe.h>

namespace velmora::standin {

namespace {

PgError errorOf(const PGresult* result, const PGconn* conn)
{
    PgError e;
    auto field = [&](int code) {
        const char* v = result ? PQresultErrorField(result, code) : nullptr;
        return std::string(v ? v : "");
    };
    e.sqlState = field(PG_DIAG_SQLSTATE);
    e.message = field(PG_DIAG_MESSAGE_PRIMARY);
    e.detail = field(PG_DIAG_MESSAGE_DETAIL);
    e.hint = field(PG_DIAG_MESSAGE_HINT);
    if (e.message.empty()) {
        e.message = conn ? PQerrorMessage(conn) : "database connection failed";
    }
    if (e.sqlState.empty()) {
        e.sqlState = "08006";
    }
    return e;
}

struct ParamArrays {
    std::vector<const char*> values;
    explicit ParamArrays(const PgParams& params)
    {
        values.reserve(params.size());
        for (const auto& p : params) {
            values.push_back(p ? p->c_str() : nullptr);
        }
    }
};

} // namespace

PgResult::PgResult(pg_result* result)
    : m_result(result, PQclear)
{
    const auto status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        m_error = errorOf(result, nullptr);
    }
}

PgResult PgResult::failure(PgError error)
{
    PgResult r;
    r.m_error = std::move(error);
    return r;
}

int PgResult::rows() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}
int PgResult::columns() const
{
    return m_result ? PQnfields(m_result.get()) : 0;
}
bool PgResult::isNull(int row, int column) const
{
    return !m_result || PQgetisnull(m_result.get(), row, column);
}
std::string PgResult::value(int row, int column) const
{
    if (!m_result || row >= rows() || column >= columns()) {
        return {};
    }
    return std::string(PQgetvalue(m_result.get(), row, column),
        static_cast<size_t>(PQgetlength(m_result.get(), row, column)));
}
std::optional<std::string> PgResult::optionalValue(int row, int column) const
{
    if (row >= rows() || column >= columns() || isNull(row, column)) {
        return std::nullopt;
    }
    return value(row, column);
}
long long PgResult::affectedRows() const
{
    if (!m_result) {
        return 0;
    }
    const char* n = PQcmdTuples(m_result.get());
    return n && *n ? std::stoll(n) : 0;
}

PgConnection::~PgConnection()
{
    if (m_conn) {
        PQfinish(m_conn);
    }
}

bool PgConnection::open(const std::string& socketDir, const std::string& database,
    const std::string& user, std::string* error)
{
    const char* keys[]
        = { "host", "dbname", "user", "application_name", "client_encoding", nullptr };
    const char* values[]
        = { socketDir.c_str(), database.c_str(), user.c_str(), "velmora-standin", "UTF8", nullptr };
    m_conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        if (error) {
            *error = PQerrorMessage(m_conn);
        }
        PQfinish(m_conn);
        m_conn = nullptr;
        return false;
    }
    return true;
}

bool PgConnection::connected() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

bool PgConnection::reconnectIfLost()
{
    if (!m_conn) {
        return false;
    }
    if (PQstatus(m_conn) == CONNECTION_OK) {
        return true;
    }
    PQreset(m_conn);
    m_prepared.clear();
    return PQstatus(m_conn) == CONNECTION_OK;
}

PgResult PgConnection::exec(const std::string& sql, const PgParams& params)
{
    if (!m_conn) {
        return PgResult::failure({ "08003", "no database connection", "", "" });
    }
    ParamArrays p(params);
    PGresult* r = PQexecParams(m_conn, sql.c_str(), static_cast<int>(params.size()), nullptr,
        p.values.data(), nullptr, nullptr, 0);
    if (!r) {
        return PgResult::failure(errorOf(nullptr, m_conn));
    }
    return PgResult(r);
}

PgResult PgConnection::execAs(
    const PgSession& session, const std::string& sql, const PgParams& params)
{
    if (!reconnectIfLost()) {
        return PgResult::failure(errorOf(nullptr, m_conn));
    }
    // Statements are prepared inside the request's transaction, after the role switch, so that
    // the preparation is checked with the request role's rights; the plan cache re-checks
    // rights and row rules when a later request runs it under another role.
    constexpr size_t kMaxPrepared = 2000; // guards against endless distinct statement shapes
    if (m_prepared.size() >= kMaxPrepared) {
        PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
        m_prepared.clear();
    }
    const auto found = m_prepared.find(sql);
    const bool known = found != m_prepared.end();
    std::string name;
    if (known) {
        name = found->second;
    } else {
        name = std::to_string(m_preparedSerial++);
        name.insert(0, 1, 's');
    }
    if (PQenterPipelineMode(m_conn) != 1) {
        return PgResult::failure(errorOf(nullptr, m_conn));
    }
    const std::string offset = std::to_string(session.clockOffsetMs);
    const PgParams settings { session.role, session.claimsJson, offset };
    ParamArrays sp(settings);
    ParamArrays mp(params);
    const int count = static_cast<int>(params.size());
    bool sent = PQsendQueryParams(m_conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0)
        && PQsendQueryParams(m_conn,
            "SELECT set_config('role', $1, true), "
            "set_config('request.jwt.claims', $2, true), "
            "set_config('standin.clock_offset_ms', $3, true)",
            3, nullptr, sp.values.data(), nullptr, nullptr, 0)
        && (known || PQsendPrepare(m_conn, name.c_str(), sql.c_str(), count, nullptr))
        && PQsendQueryPrepared(m_conn, name.c_str(), count, mp.values.data(), nullptr, nullptr, 0)
        && PQsendQueryParams(m_conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0)
        && PQpipelineSync(m_conn);
    const int mainIndex = known ? 2 : 3;
    std::optional<PgError> firstError;
    PgResult mainResult;
    bool preparedOk = false;
    if (!sent) {
        firstError = errorOf(nullptr, m_conn);
    }
    int index = 0;
    for (;;) {
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            // A dead connection yields no sync result, ever: without this check the loop spins.
            if (!sent || PQstatus(m_conn) != CONNECTION_OK) {
                if (!firstError) {
                    firstError = errorOf(nullptr, m_conn);
                }
                break;
            }
            ++index;
            continue;
        }
        const auto status = PQresultStatus(r);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        if (status == PGRES_FATAL_ERROR && !firstError) {
            firstError = errorOf(r, m_conn);
        }
        if (!known && index == 2 && status == PGRES_COMMAND_OK) {
            preparedOk = true;
        }
        if (index == mainIndex && status != PGRES_PIPELINE_ABORTED && status != PGRES_FATAL_ERROR) {
            mainResult = PgResult(r);
        } else {
            PQclear(r);
        }
    }
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The server-side statements died with the connection; the next request reconnects.
        m_prepared.clear();
        return PgResult::failure(firstError ? *firstError : errorOf(nullptr, m_conn));
    }
    PQexitPipelineMode(m_conn);
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
        PQclear(PQexec(m_conn, "ROLLBACK"));
    }
    if (preparedOk) {
        m_prepared.emplace(sql, name);
    }
    if (firstError) {
        return PgResult::failure(*firstError);
    }
    return mainResult;
}

int PgConnection::socket() const
{
    return m_conn ? PQsocket(m_conn) : -1;
}

std::vector<std::string> PgConnection::consumeNotifications()
{
    std::vector<std::string> out;
    if (!m_conn) {
        return out;
    }
    PQconsumeInput(m_conn);
    while (PGnotify* n = PQnotifies(m_conn)) {
        out.emplace_back(n->extra ? n->extra : "");
        PQfreemem(n);
    }
    return out;
}

} // namespace velmora::standin
