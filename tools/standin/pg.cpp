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
    return std::move(execBatchAs({ { session, sql, params } }).front());
}

std::vector<PgResult> PgConnection::execBatchAs(const std::vector<PgStatementAs>& batch)
{
    std::vector<PgResult> results(batch.size());
    if (batch.empty()) {
        return results;
    }
    if (!reconnectIfLost()) {
        for (PgResult& r : results) {
            r = PgResult::failure(errorOf(nullptr, m_conn));
        }
        return results;
    }
    constexpr size_t kMaxPrepared = 2000; // guards against endless distinct statement shapes
    if (m_prepared.size() + batch.size() + 1 >= kMaxPrepared) {
        PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
        m_prepared.clear();
    }
    // Each statement runs in the implicit transaction that its pipeline sync ends: committed
    // when all went well, rolled back otherwise, and the next statement of the batch starts
    // afresh. The settings are transaction-local, so nothing of one caller reaches the next.
    // Statements are prepared inside that transaction, after the role switch, so that the
    // preparation is checked with the caller role's rights; the plan cache re-checks rights and
    // row rules when a later caller runs it under another role.
    static const std::string kSettings = "SELECT set_config('role', $1, true), "
                                         "set_config('request.jwt.claims', $2, true), "
                                         "set_config('standin.clock_offset_ms', $3, true)";
    std::unordered_map<std::string, std::string> preparing; // this batch's new statements
    auto nameFor = [&](const std::string& sql, bool* prepares) {
        const auto known = m_prepared.find(sql);
        if (known != m_prepared.end()) {
            *prepares = false;
            return known->second;
        }
        const auto planned = preparing.find(sql);
        if (planned != preparing.end()) {
            *prepares = false;
            return planned->second;
        }
        std::string name = "s" + std::to_string(m_preparedSerial++);
        preparing.emplace(sql, name);
        *prepares = true;
        return name;
    };
    enum class Step { PrepareSettings, Settings, Prepare, Main };
    struct Plan {
        std::vector<Step> steps;
        std::string name;
        std::optional<PgError> error;
        bool preparedOk = false;
    };
    std::vector<Plan> plans(batch.size());
    if (PQenterPipelineMode(m_conn) != 1) {
        for (PgResult& r : results) {
            r = PgResult::failure(errorOf(nullptr, m_conn));
        }
        return results;
    }
    bool sent = true;
    size_t sentCount = 0; // statements sent with their sync
    for (size_t i = 0; i < batch.size() && sent; ++i) {
        const PgStatementAs& statement = batch[i];
        Plan& plan = plans[i];
        bool prepareSettings = false;
        const std::string settingsName = nameFor(kSettings, &prepareSettings);
        bool prepareMain = false;
        plan.name = nameFor(statement.sql, &prepareMain);
        const std::string offset = std::to_string(statement.session.clockOffsetMs);
        const PgParams settings { statement.session.role, statement.session.claimsJson, offset };
        const ParamArrays sp(settings);
        const ParamArrays mp(statement.params);
        if (prepareSettings) {
            plan.steps.push_back(Step::PrepareSettings);
            sent = PQsendPrepare(m_conn, settingsName.c_str(), kSettings.c_str(), 3, nullptr);
        }
        plan.steps.push_back(Step::Settings);
        sent = sent
            && PQsendQueryPrepared(
                m_conn, settingsName.c_str(), 3, sp.values.data(), nullptr, nullptr, 0);
        if (prepareMain) {
            plan.steps.push_back(Step::Prepare);
            sent = sent
                && PQsendPrepare(m_conn, plan.name.c_str(), statement.sql.c_str(),
                    static_cast<int>(statement.params.size()), nullptr);
        }
        plan.steps.push_back(Step::Main);
        sent = sent
            && PQsendQueryPrepared(m_conn, plan.name.c_str(),
                static_cast<int>(statement.params.size()), mp.values.data(), nullptr, nullptr, 0)
            && PQpipelineSync(m_conn);
        if (sent) {
            ++sentCount;
        }
    }
    bool settingsPrepared = false;
    for (size_t i = 0; i < batch.size(); ++i) {
        Plan& plan = plans[i];
        if (i >= sentCount) {
            plan.error = errorOf(nullptr, m_conn);
            continue;
        }
        size_t index = 0;
        for (;;) {
            PGresult* r = PQgetResult(m_conn);
            if (!r) {
                // A dead connection yields no sync result, ever: without this check the loop
                // spins.
                if (PQstatus(m_conn) != CONNECTION_OK) {
                    if (!plan.error) {
                        plan.error = errorOf(nullptr, m_conn);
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
            if (status == PGRES_FATAL_ERROR && !plan.error) {
                plan.error = errorOf(r, m_conn);
            }
            const Step step = index < plan.steps.size() ? plan.steps[index] : Step::Settings;
            if (step == Step::PrepareSettings && status == PGRES_COMMAND_OK) {
                settingsPrepared = true;
            }
            if (step == Step::Prepare && status == PGRES_COMMAND_OK) {
                plan.preparedOk = true;
            }
            if (step == Step::Main && status != PGRES_PIPELINE_ABORTED
                && status != PGRES_FATAL_ERROR) {
                results[i] = PgResult(r);
            } else {
                PQclear(r);
            }
        }
        if (PQstatus(m_conn) != CONNECTION_OK) {
            break;
        }
    }
    const auto failAll = [&] {
        for (size_t i = 0; i < batch.size(); ++i) {
            results[i]
                = PgResult::failure(plans[i].error ? *plans[i].error : errorOf(nullptr, m_conn));
        }
        return results;
    };
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The server-side statements died with the connection; the next request reconnects.
        m_prepared.clear();
        return failAll();
    }
    if (PQexitPipelineMode(m_conn) != 1) {
        // A statement went out without its sync: start over on a fresh connection.
        PQreset(m_conn);
        m_prepared.clear();
        return failAll();
    }
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
        PQclear(PQexec(m_conn, "ROLLBACK"));
    }
    if (settingsPrepared && preparing.count(kSettings)) {
        m_prepared.emplace(kSettings, preparing.at(kSettings));
    }
    for (size_t i = 0; i < batch.size(); ++i) {
        if (plans[i].preparedOk) {
            m_prepared.emplace(batch[i].sql, plans[i].name);
        }
        if (plans[i].error) {
            results[i] = PgResult::failure(*plans[i].error);
        }
    }
    return results;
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
