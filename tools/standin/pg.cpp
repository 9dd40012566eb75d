/*
 * Runs SQL over one libpq connection, either directly or as a batch in which each statement has
 * its own role, claims and clock offset. A batch passes through three stages: sendBatchAs queues
 * it in pipeline mode, takeResults matches the replies to statements, and finishBatch leaves
 * pipeline mode and settles errors. execBatchAs does all three and blocks, while readBatch lets an
 * event loop collect replies as they arrive. The map of prepared statements lasts across batches
 * and must be emptied whenever the server session is replaced.
 */
#include "standin/pg.h"

#include <libpq-fe.h>

namespace velmora::standin {

namespace {

// Copies the error text, so the result may be cleared afterwards. Without a server result the
// message comes from the connection and the state falls back to 08006; with neither, the message
// is "database connection failed".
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

// The caller's settings, run before each statement of a batch.
const std::string kSettings = "SELECT set_config('role', $1, true), "
                              "set_config('request.jwt.claims', $2, true), "
                              "set_config('standin.clock_offset_ms', $3, true)";

// Holds pointers into the caller's strings, so the PgParams must outlive it. An empty optional
// becomes a null pointer, which libpq sends as SQL NULL.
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

// Takes ownership of the result and frees it with PQclear. A null pointer counts as a fatal error
// in libpq, so it also sets m_error.
PgResult::PgResult(pg_result* result)
    : m_result(result, PQclear)
{
    const auto status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        m_error = errorOf(result, nullptr);
    }
}

// Makes a result with an error but no libpq data: rows and columns are 0, and isNull is true.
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
// Reads by length, so embedded zero bytes survive. SQL NULL and a position past the end both come
// back empty; optionalValue tells NULL from an empty string.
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
    // libpq gives an empty string for commands without a row count, which becomes 0; after an
    // UPDATE of three rows it gives "3".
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
    const std::string& user, std::string* error, const std::string& options)
{
    // keys and values are parallel arrays, matched by position and ended by nullptr, so an
    // addition must go into both at the same place.
    const char* keys[]
        = { "host", "dbname", "user", "application_name", "client_encoding", "options", nullptr };
    const char* values[] = { socketDir.c_str(), database.c_str(), user.c_str(), "velmora-standin",
        "UTF8", options.c_str(), nullptr };
    // The final 0 keeps libpq from expanding the database name as a connection string.
    m_conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        if (error) {
            *error = PQerrorMessage(m_conn);
        }
        // libpq returns an object even when connecting fails, and it must be freed. The null
        // afterwards sends later calls into their no-connection branches.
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

// Only revives a connection that was opened before; PQreset reuses the original parameters.
bool PgConnection::reconnectIfLost()
{
    if (!m_conn) {
        return false;
    }
    if (PQstatus(m_conn) == CONNECTION_OK) {
        return true;
    }
    PQreset(m_conn);
    // Prepared statements belong to one server session, so names from the lost one would be
    // unknown in the new one.
    m_prepared.clear();
    return PQstatus(m_conn) == CONNECTION_OK;
}

// Runs outside the batch machinery: no caller settings are applied and nothing is prepared.
// Parameters and results use text format.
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
    // A batch gives one result per statement, on failure too, so front() exists.
    return std::move(execBatchAs({ { session, sql, params } }).front());
}

// The blocking path: it waits until the replies are in before it finishes the batch.
std::vector<PgResult> PgConnection::execBatchAs(const std::vector<PgStatementAs>& batch)
{
    PgBatch sent = sendBatchAs(batch);
    takeResults(sent, true);
    return finishBatch(sent);
}

// Queues the whole batch and returns without waiting for replies. The returned batch must go to
// finishBatch, which takes the connection out of pipeline mode.
PgBatch PgConnection::sendBatchAs(const std::vector<PgStatementAs>& batch)
{
    PgBatch out;
    out.m_plans.resize(batch.size());
    out.m_results.resize(batch.size());
    // Used when nothing could be queued: each statement gets the connection's error and the batch
    // counts as complete.
    const auto failed = [&] {
        for (PgResult& r : out.m_results) {
            r = PgResult::failure(errorOf(nullptr, m_conn));
        }
        out.m_complete = true;
        return std::move(out);
    };
    if (batch.empty()) {
        out.m_complete = true;
        return out;
    }
    if (!reconnectIfLost()) {
        return failed();
    }
    constexpr size_t kMaxPrepared = 2000; // guards against endless distinct statement shapes
    // The extra 1 is for the settings statement: 1990 known plus a batch of 9 plus 1 reaches 2000
    // and clears the map. This has to happen here, because PQexec is not allowed in pipeline mode.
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
    auto nameFor = [&](const std::string& sql, bool* prepares) {
        const auto known = m_prepared.find(sql);
        if (known != m_prepared.end()) {
            *prepares = false;
            return known->second;
        }
        // Statements queued earlier in this batch are not yet in m_prepared; this lookup keeps SQL
        // that occurs twice from being prepared twice.
        const auto planned = out.m_preparing.find(sql);
        if (planned != out.m_preparing.end()) {
            *prepares = false;
            return planned->second;
        }
        // The serial is not reset when the map is cleared, so a new name cannot collide with an
        // older one.
        std::string name = "s" + std::to_string(m_preparedSerial++);
        out.m_preparing.emplace(sql, name);
        *prepares = true;
        return name;
    };
    if (PQenterPipelineMode(m_conn) != 1) {
        return failed();
    }
    out.m_inPipeline = true;
    using Step = PgBatch::Step;
    bool sent = true;
    for (size_t i = 0; i < batch.size() && sent; ++i) {
        const PgStatementAs& statement = batch[i];
        // The plan records the steps in the order they are sent, and takeResults relies on that
        // order to tell which reply it holds. A new kind of message needs its own step here.
        PgBatch::Plan& plan = out.m_plans[i];
        plan.sql = statement.sql;
        bool prepareSettings = false;
        const std::string settingsName = nameFor(kSettings, &prepareSettings);
        bool prepareMain = false;
        plan.name = nameFor(statement.sql, &prepareMain);
        const std::string offset = std::to_string(statement.session.clockOffsetMs);
        const PgParams settings { statement.session.role, statement.session.claimsJson, offset };
        // settings must stay a named variable: sp points into its strings until the sends below
        // have copied them.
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
        // Counts only statements whose sync was queued too. If the second of three fails to send,
        // m_sent is 1 and the loop below gives the other two an error.
        if (sent) {
            ++out.m_sent;
        }
    }
    for (size_t i = out.m_sent; i < batch.size(); ++i) {
        out.m_plans[i].error = errorOf(nullptr, m_conn);
    }
    out.m_complete = out.m_sent == 0;
    return out;
}

// Meant for when the socket has input: takes in what has arrived and stops before it would block.
// Call it again until the batch is complete.
void PgConnection::readBatch(PgBatch& batch)
{
    if (!batch.m_complete && PQconsumeInput(m_conn) != 1) {
        batch.m_complete = true; // the connection is gone; finishBatch tells each statement
        return;
    }
    takeResults(batch, false);
}

// m_current is the statement being answered and m_step its position in the plan. libpq ends each
// step's results with a null and each statement with a sync result. A plan of Settings and Main
// thus reads rows, null, rows, null, sync: m_step goes 0, 1, 2, then returns to 0 for the next
// statement.
void PgConnection::takeResults(PgBatch& batch, bool wait)
{
    using Step = PgBatch::Step;
    while (!batch.m_complete) {
        if (batch.m_current >= batch.m_sent || PQstatus(m_conn) != CONNECTION_OK) {
            batch.m_complete = true;
            return;
        }
        if (!wait && PQisBusy(m_conn)) {
            return; // the rest comes in a later read
        }
        PgBatch::Plan& plan = batch.m_plans[batch.m_current];
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            // A dead connection yields no sync result, ever: without this check the loop
            // spins.
            if (PQstatus(m_conn) != CONNECTION_OK) {
                if (!plan.error) {
                    plan.error = errorOf(nullptr, m_conn);
                }
                batch.m_complete = true;
                return;
            }
            ++batch.m_step;
            continue;
        }
        const auto status = PQresultStatus(r);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            ++batch.m_current;
            batch.m_step = 0;
            continue;
        }
        // The first error is the cause; the steps after it come back as aborted and must not
        // replace it.
        if (status == PGRES_FATAL_ERROR && !plan.error) {
            plan.error = errorOf(r, m_conn);
        }
        // A result beyond the last planned step counts as Settings, so it is cleared and not
        // stored, though a fatal one still sets the error above.
        const Step step
            = batch.m_step < plan.steps.size() ? plan.steps[batch.m_step] : Step::Settings;
        if (step == Step::PrepareSettings && status == PGRES_COMMAND_OK) {
            batch.m_settingsPrepared = true;
        }
        if (step == Step::Prepare && status == PGRES_COMMAND_OK) {
            plan.preparedOk = true;
        }
        if (step == Step::Main && status != PGRES_PIPELINE_ABORTED && status != PGRES_FATAL_ERROR) {
            // PgResult now owns r; in the other branch it is freed here, so each result is
            // released exactly once.
            batch.m_results[batch.m_current] = PgResult(r);
        } else {
            PQclear(r);
        }
    }
}

// Returns one result per statement, in batch order. It moves the results out of the batch, so it
// is called once.
std::vector<PgResult> PgConnection::finishBatch(PgBatch& batch)
{
    std::vector<PgResult> results = std::move(batch.m_results);
    if (!batch.m_inPipeline) {
        return results; // failed before anything was sent
    }
    batch.m_inPipeline = false;
    const auto failAll = [&] {
        for (size_t i = 0; i < results.size(); ++i) {
            results[i] = PgResult::failure(
                batch.m_plans[i].error ? *batch.m_plans[i].error : errorOf(nullptr, m_conn));
        }
        return std::move(results);
    };
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The server-side statements died with the connection; the next request reconnects.
        m_prepared.clear();
        // Fails the whole batch, including statements whose rows had already arrived; a
        // statement's own error is preferred to the connection's.
        return failAll();
    }
    if (PQexitPipelineMode(m_conn) != 1) {
        // A statement went out without its sync: start over on a fresh connection.
        PQreset(m_conn);
        m_prepared.clear();
        return failAll();
    }
    // Later calls must not start inside a transaction left open, for example by a BEGIN in a
    // statement.
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
        PQclear(PQexec(m_conn, "ROLLBACK"));
    }
    const auto settings = batch.m_preparing.find(kSettings);
    // Names become reusable only once the server has confirmed the preparation; recording them at
    // send time would leave names that might not exist.
    if (batch.m_settingsPrepared && settings != batch.m_preparing.end()) {
        m_prepared.emplace(kSettings, settings->second);
    }
    for (size_t i = 0; i < results.size(); ++i) {
        // Checked separately from the error: a statement that was prepared but failed to run keeps
        // its name, since prepared statements survive a rollback.
        if (batch.m_plans[i].preparedOk) {
            m_prepared.emplace(batch.m_plans[i].sql, batch.m_plans[i].name);
        }
        // An error replaces rows already stored, so a caller does not take a failed statement for
        // a success.
        if (batch.m_plans[i].error) {
            results[i] = PgResult::failure(*batch.m_plans[i].error);
        }
    }
    return results;
}

// For watching the connection in an event loop; -1 without a connection. A reconnect can change
// the descriptor.
int PgConnection::socket() const
{
    return m_conn ? PQsocket(m_conn) : -1;
}

// Returns the payloads that have arrived, without waiting; channel names are not passed on and a
// missing payload becomes an empty string.
std::vector<std::string> PgConnection::consumeNotifications()
{
    std::vector<std::string> out;
    if (!m_conn) {
        return out;
    }
    PQconsumeInput(m_conn);
    while (PGnotify* n = PQnotifies(m_conn)) {
        out.emplace_back(n->extra ? n->extra : "");
        // libpq hands over each notification, so it is freed here after its payload was copied.
        PQfreemem(n);
    }
    return out;
}

} // namespace velmora::standin
